#include "idtool/steamid.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>

#include "idtool/text.h"

namespace vessmark {

namespace {

constexpr std::uint64_t kMaxAccount = 0xFFFFFFFFu;
constexpr std::uint64_t kMaxHalfAccount = 0x7FFFFFFFu;

// Why a text is not an id. Each names what was expected, for the message
// "'<input>' is not a Steam account id: <reason>".
constexpr std::string_view kEmpty = "expected an id, found an empty text";
constexpr std::string_view kUnknownForm =
    "expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, [U:1:N], a profile address, "
    "an invite code or a friend code";
constexpr std::string_view kZeroAccount = "the account number must not be 0";
constexpr std::string_view kNumberRange =
    "expected an account number (1 to 4294967295) or a SteamID64 (76561197960265729 to "
    "76561202255233023)";
constexpr std::string_view kTrailingText = "unexpected text after the number";
constexpr std::string_view kUniverse = "the universe must be 1 (public)";
constexpr std::string_view kAccountType = "the account type must be 1 (individual)";
constexpr std::string_view kInstance = "the instance must be 1 (desktop)";
constexpr std::string_view kSteam2Shape = "expected STEAM_X:Y:Z, three numbers";
constexpr std::string_view kSteam2X = "X must be 0 or 1";
constexpr std::string_view kSteam2Y = "Y must be 0 or 1";
constexpr std::string_view kSteam2Z = "Z must be at most 2147483647";
constexpr std::string_view kShortShape = "expected X:Y, two numbers";
constexpr std::string_view kShortX = "X must be 0 or 1";
constexpr std::string_view kShortY = "Y must be at most 2147483647";
constexpr std::string_view kSteam3Shape = "expected [U:1:N] or [U:1:N:1]";
constexpr std::string_view kSteam3Type = "the account type must be U (individual)";
constexpr std::string_view kSteam3N = "N must be at most 4294967295";
constexpr std::string_view kNotUtf8 = "the text is not UTF-8";
constexpr std::string_view kScheme = "an address starts with https://, http:// or its host";
constexpr std::string_view kHost = "the address's host must be steamcommunity.com or s.team";
constexpr std::string_view kCommunityPath =
    "expected /profiles/, /user/ or /id/ after steamcommunity.com";
constexpr std::string_view kShortLinkPath = "expected /p/ after s.team";
constexpr std::string_view kVanity =
    "a /id/ address is a chosen name; resolving it needs the network, which this program "
    "never uses";
constexpr std::string_view kProfileId = "expected a SteamID64 or [U:1:N] after /profiles/";
constexpr std::string_view kInviteLetter = "an invite code's letters are bcdfghjkmnpqrtvw";
constexpr std::string_view kInviteLength = "an invite code has 1 to 8 letters";
constexpr std::string_view kInviteLeadingB = "an invite code never starts with b";
constexpr std::string_view kBareInvite =
    "a bare invite code has four or more letters with a dash in the middle, as Steam shows "
    "it (qpn-pmn); give a shorter or undashed code as a link, https://s.team/p/CODE";
constexpr std::string_view kFriendLetter =
    "a friend code's letters are A to Z without I and O, and 2 to 9";
constexpr std::string_view kFriendCheck = "the friend code does not check out (a mistyped letter?)";

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// prefix is lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

// A run of decimal digits at the front of a text. Digits past the 64-bit range are
// still consumed, so an overlong number is reported as too big, not as junk.
struct Digits {
    std::uint64_t value = 0;
    std::size_t length = 0;
    bool overflow = false;
};

Digits ReadDigits(std::string_view text) {
    // 19 digits always fit in 64 bits; only longer runs need the overflow check.
    constexpr std::size_t kSafeDigits = 19;
    Digits d;
    while (d.length < text.size() && IsDigit(text[d.length])) {
        const auto digit = static_cast<std::uint64_t>(text[d.length] - '0');
        if (d.length >= kSafeDigits && d.value > (UINT64_MAX - digit) / 10) d.overflow = true;
        if (!d.overflow) d.value = d.value * 10 + digit;
        ++d.length;
    }
    return d;
}

// Exactly fields.size() non-empty runs of digits separated by ':' and nothing else.
bool SplitNumbers(std::string_view text, std::span<Digits> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i] = ReadDigits(text);
        if (fields[i].length == 0) return false;
        text.remove_prefix(fields[i].length);
        if (i + 1 < fields.size()) {
            if (text.empty() || text.front() != ':') return false;
            text.remove_prefix(1);
        }
    }
    return text.empty();
}

constexpr bool Above(const Digits& d, std::uint64_t max) {
    return d.overflow || d.value > max;
}

ParsedId Account(std::uint64_t account) {
    if (account == 0) return {0, kZeroAccount};
    return {static_cast<AccountNumber>(account), {}};
}

// A 64-bit id is universe (8 bits), account type (4), instance (20), account number (32).
// Values below universe 1 are not ids at all and get `below_reason`.
ParsedId FromSteamId64(std::uint64_t id, std::string_view below_reason) {
    if ((id >> 56) == 0) return {0, below_reason};
    if ((id >> 56) != 1) return {0, kUniverse};
    if (((id >> 52) & 0xF) != 1) return {0, kAccountType};
    if (((id >> 32) & 0xFFFFF) != 1) return {0, kInstance};
    return Account(id & kMaxAccount);
}

ParsedId FromDecimal(const Digits& d) {
    if (d.overflow) return {0, kNumberRange};
    if (d.value <= kMaxAccount) return Account(d.value);
    return FromSteamId64(d.value, kNumberRange);
}

ParsedId ParseSteam2(std::string_view text) {
    std::array<Digits, 3> f;
    if (!SplitNumbers(text, f)) return {0, kSteam2Shape};
    if (Above(f[0], 1)) return {0, kSteam2X};
    if (Above(f[1], 1)) return {0, kSteam2Y};
    if (Above(f[2], kMaxHalfAccount)) return {0, kSteam2Z};
    return Account(f[2].value * 2 + f[1].value);
}

ParsedId ParseShortText(std::string_view text) {
    std::array<Digits, 2> f;
    if (!SplitNumbers(text, f)) return {0, kShortShape};
    if (Above(f[0], 1)) return {0, kShortX};
    if (Above(f[1], kMaxHalfAccount)) return {0, kShortY};
    return Account(f[1].value * 2 + f[0].value);
}

// "[U:1:N]" or "[U:1:N:1]".
ParsedId ParseSteam3(std::string_view text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']' || text[2] != ':') {
        return {0, kSteam3Shape};
    }
    const char type = LowerAscii(text[1]);
    if (type < 'a' || type > 'z') return {0, kSteam3Shape};
    if (type != 'u') return {0, kSteam3Type};
    const std::string_view numbers = text.substr(3, text.size() - 4);
    std::array<Digits, 3> f;
    const std::size_t colons =
        static_cast<std::size_t>(std::count(numbers.begin(), numbers.end(), ':'));
    const std::size_t count = colons + 1;
    if ((count != 2 && count != 3) || !SplitNumbers(numbers, std::span(f).first(count))) {
        return {0, kSteam3Shape};
    }
    if (Above(f[0], 1) || f[0].value != 1) return {0, kUniverse};
    if (Above(f[1], kMaxAccount)) return {0, kSteam3N};
    if (count == 3 && (Above(f[2], 1) || f[2].value != 1)) return {0, kInstance};
    return Account(f[1].value);
}

// Hex digits written with kInviteLetters; dashes are only for reading comfort.
ParsedId ParseInviteCode(std::string_view code) {
    std::uint64_t value = 0;
    std::size_t letters = 0;
    bool leading_zero = false;
    for (const char c : code) {
        if (c == '-') continue;
        const std::size_t digit = kInviteLetters.find(LowerAscii(c));
        if (digit == std::string_view::npos) return {0, kInviteLetter};
        if (letters == 0) leading_zero = digit == 0;
        value = value << 4 | digit;
        if (++letters > 8) return {0, kInviteLength};
    }
    if (letters == 0) return {0, kInviteLength};
    // The code of an account never starts with a zero digit; only 0 itself would.
    if (leading_zero && letters > 1) return {0, kInviteLeadingB};
    return Account(value);
}

bool IsInviteText(std::string_view text) {
    for (const char c : text) {
        if (c != '-' && kInviteLetters.find(LowerAscii(c)) == std::string_view::npos) return false;
    }
    return true;
}

// "XXXXX-XXXX". The code carries 8 check bits, so it is decoded, encoded again and
// compared: a mistyped code is reported, not turned into some other account.
ParsedId ParseFriendCode(std::string_view text) {
    FriendCodeText upper{};
    for (std::size_t i = 0; i < upper.size(); ++i) upper[i] = UpperAscii(text[i]);
    const std::optional<AccountNumber> account = AccountInFriendCode(upper);
    if (!account) return {0, kFriendLetter};
    if (FriendCodeOf(*account) != upper) return {0, kFriendCheck};
    return Account(*account);
}

bool HasFriendCodeShape(std::string_view text) {
    if (text.size() != kFriendCodeLength || text[5] != '-') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = UpperAscii(text[i]);
        if (i != 5 && !(IsDigit(c) || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// The id part of a path: whatever follows it after a '/', '?' or '#' (more path, a
// query, a fragment) is ignored, as a browser would.
std::string_view IdSegment(std::string_view path) {
    return path.substr(0, path.find_first_of("/?#"));
}

ParsedId ParseProfileSegment(std::string_view segment) {
    // Steam itself takes /profiles/[U:1:N] too.
    if (!segment.empty() && segment.front() == '[') return ParseSteam3(segment);
    const Digits d = ReadDigits(segment);
    if (d.length == 0 || d.length != segment.size() || d.overflow || d.value <= kMaxAccount) {
        return {0, kProfileId};
    }
    return FromSteamId64(d.value, kProfileId);
}

constexpr std::string_view kShortLinkHost = "s.team";

// An address as pasted: with or without its scheme, "www." before the host, the host in
// any case, a query, fragment or more path after the id.
bool LooksLikeAddress(std::string_view text) {
    return text.find("://") != std::string_view::npos || StartsWithNoCase(text, "www.") ||
           StartsWithNoCase(text, kSteamCommunityHost) || StartsWithNoCase(text, kShortLinkHost);
}

ParsedId ParseAddress(std::string_view text) {
    if (StartsWithNoCase(text, "https://")) {
        text.remove_prefix(8);
    } else if (StartsWithNoCase(text, "http://")) {
        text.remove_prefix(7);
    } else if (text.find("://") != std::string_view::npos) {
        return {0, kScheme};
    }
    if (StartsWithNoCase(text, "www.")) text.remove_prefix(4);
    const std::size_t host_end = std::min(text.find_first_of("/?#"), text.size());
    const std::string_view host = text.substr(0, host_end);
    const std::string_view path = text.substr(host_end);
    const auto host_is = [host](std::string_view name) {
        return host.size() == name.size() && StartsWithNoCase(host, name);
    };
    if (host_is(kSteamCommunityHost)) {
        constexpr std::string_view kProfiles = "/profiles/";
        constexpr std::string_view kUser = "/user/";
        if (StartsWithNoCase(path, kProfiles)) {
            return ParseProfileSegment(IdSegment(path.substr(kProfiles.size())));
        }
        if (StartsWithNoCase(path, kUser)) {
            return ParseInviteCode(IdSegment(path.substr(kUser.size())));
        }
        if (StartsWithNoCase(path, "/id/")) return {0, kVanity};
        return {0, kCommunityPath};
    }
    if (host_is(kShortLinkHost)) {
        constexpr std::string_view kInvite = "/p/";
        if (StartsWithNoCase(path, kInvite)) {
            return ParseInviteCode(IdSegment(path.substr(kInvite.size())));
        }
        return {0, kShortLinkPath};
    }
    return {0, kHost};
}

// A bare code is taken only as Steam shows it, dashed in the middle and long enough
// not to be a stray word: every short word spelt with these letters is an account.
ParsedId ParseBareInviteCode(std::string_view text) {
    const std::size_t letters = text.size() - 1;
    if (text.size() < 5 || text.find('-') != letters / 2 ||
        text.find('-', letters / 2 + 1) != std::string_view::npos) {
        return {0, kBareInvite};
    }
    return ParseInviteCode(text);
}

// The forms only this program writes; the window's forms come from the identity core.
void AppendSteam2(std::string& out, AccountNumber account, int prefix) {
    out.append("STEAM_");
    AppendInt64Text(out, prefix);
    out.push_back(':');
    AppendSteamIdText(out, SteamId64Of(account));
}

void AppendSteam3(std::string& out, AccountNumber account) {
    out.append("[U:1:");
    AppendAccountNumberText(out, account);
    out.push_back(']');
}

void AppendInviteCode(std::string& out, AccountNumber account) {
    std::array<char, 8> letters;
    std::size_t count = 0;
    do {
        letters[count++] = kInviteLetters[account & 0xF];
        account >>= 4;
    } while (account != 0);
    const std::size_t dash = count > 3 ? count / 2 : count;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == dash) out.push_back('-');
        out.push_back(letters[count - 1 - i]);
    }
}

ParsedId ParseTrimmed(std::string_view text) {
    if (text.empty()) return {0, kEmpty};
    // Plain numbers, the bulk of a batch, go first.
    if (IsDigit(text.front()) && !HasFriendCodeShape(text)) {
        const Digits d = ReadDigits(text);
        if (d.length == text.size()) return FromDecimal(d);
        if (text[d.length] == ':') return ParseShortText(text);
        return {0, kTrailingText};
    }
    if (text.front() == '[') return ParseSteam3(text);
    if (StartsWithNoCase(text, "steam_")) return ParseSteam2(text.substr(6));
    if (LooksLikeAddress(text)) return ParseAddress(text);
    if (HasFriendCodeShape(text)) return ParseFriendCode(text);
    if (IsInviteText(text)) return ParseBareInviteCode(text);
    return {0, kUnknownForm};
}

}  // namespace

ParsedId ParseSteamId(std::string_view text) {
    text = TrimSpace(text);
    ParsedId id = ParseTrimmed(text);
    // Only ASCII is ever an id, so the check costs nothing on the lines that are.
    if (!id.ok() && !IsValidUtf8(text)) id.reason = kNotUtf8;
    return id;
}

std::optional<IdField> IdFieldByName(std::string_view name) {
    for (const IdFieldName& entry : kIdFieldNames) {
        if (entry.name == name) return entry.field;
    }
    return std::nullopt;
}

void AppendField(std::string& out, IdField field, AccountNumber account,
                 const FormatOptions& options) {
    const SteamId64 id = SteamId64Of(account);
    switch (field) {
        case IdField::Account:
            return AppendAccountNumberText(out, account);
        case IdField::Id64:
            return AppendInt64Text(out, id);
        case IdField::Guid:
            return AppendGuid(out, id);
        case IdField::SteamId:
            return AppendSteamIdText(out, id);
        case IdField::Profile:
            return AppendProfileAddress(out, id);
        case IdField::Steam2:
            return AppendSteam2(out, account, options.steam2_prefix);
        case IdField::Steam3:
            return AppendSteam3(out, account);
        case IdField::Invite:
            return AppendInviteCode(out, account);
        case IdField::FriendCode: {
            const FriendCodeText code = FriendCodeOf(account);
            return static_cast<void>(out.append(code.data(), code.size()));
        }
    }
}

}  // namespace vessmark
