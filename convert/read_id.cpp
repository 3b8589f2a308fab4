#include "convert/read_id.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "base/ascii.h"
#include "base/decimal.h"
#include "convert/text.h"
#include "identity/dayz_id.h"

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
constexpr std::string_view kNumberRange =
    "expected an account number (1 to 4294967295) or a SteamID64 (76561197960265729 to "
    "76561202255233023)";
constexpr std::string_view kTrailingText = "unexpected text after the number";
constexpr std::string_view kSteam2Shape = "expected STEAM_X:Y:Z, three numbers";
constexpr std::string_view kSteam2X = "X must be the universe, 0 to 4";
constexpr std::string_view kSteam2Y = "Y must be 0 or 1";
constexpr std::string_view kSteam2Z = "Z must be at most 2147483647";
constexpr std::string_view kShortShape = "expected X:Y, two numbers";
constexpr std::string_view kShortX = "X must be 0 or 1";
constexpr std::string_view kShortY = "Y must be at most 2147483647";
constexpr std::string_view kSteam3Shape =
    "expected [L:U:N] or [L:U:N:I]: a type letter, the universe, the account number";
constexpr std::string_view kSteam3Letter = "the type letter must be one of U M G A P C g T L c a";
constexpr std::string_view kSteam3Universe = "U must be the universe, 1 to 4";
constexpr std::string_view kSteam3N = "N must be at most 4294967295";
constexpr std::string_view kSteam3Instance = "the instance must be at most 1048575";
constexpr std::string_view kNotUtf8 = "the text is not UTF-8";
constexpr std::string_view kScheme = "an address starts with https://, http:// or its host";
constexpr std::string_view kHost = "the address's host must be steamcommunity.com or s.team";
constexpr std::string_view kCommunityPath =
    "expected /profiles/, /gid/, /user/ or /id/ after steamcommunity.com";
constexpr std::string_view kShortLinkPath = "expected /p/ after s.team";
constexpr std::string_view kProfileId = "expected a SteamID64 or [U:1:N] after /profiles/";
constexpr std::string_view kProfileKind = "a /profiles/ address holds an individual's id";
constexpr std::string_view kGroupId = "expected a SteamID64 or [g:1:N] after /gid/";
constexpr std::string_view kGroupKind = "a /gid/ address holds a clan id";
constexpr std::string_view kInviteLetter = "an invite code's letters are bcdfghjkmnpqrtvw";
constexpr std::string_view kInviteLength = "an invite code has 1 to 8 letters";
constexpr std::string_view kInviteLeadingB = "an invite code never starts with b";
constexpr std::string_view kBareInvite =
    "a bare invite code has four or more letters with a dash in the middle, as Steam shows "
    "it (qpn-pmn); give a shorter or undashed code as a link, https://s.team/p/CODE";
constexpr std::string_view kFriendLetter =
    "a friend code's letters are A to Z without I and O, and 2 to 9";
constexpr std::string_view kFriendCheck = "the friend code does not check out (a mistyped letter?)";
constexpr std::string_view kFiveMEmpty = "expected the SteamID64 in hex after steam:";
constexpr std::string_view kFiveMDigit = "a steam: id's digits are hex, 0-9 and a-f";
constexpr std::string_view kFiveMLength =
    "a steam: id is 15 hex digits, the SteamID64 in hex (110000100000001 for account 1)";

// Every SteamID64 of a universe from 1 to 15 has exactly this many hex digits, and no
// other has: a count that differs names no Steam account.
constexpr std::size_t kFiveMDigits = 15;

// A run of decimal digits at the front of a text. Digits past the 64-bit range are
// still consumed, so an overlong number is reported as too big, not as junk.
struct Digits {
    std::uint64_t value = 0;
    std::size_t length = 0;
    bool overflow = false;
};

Digits ReadDigits(std::string_view text) {
    const auto length = static_cast<std::size_t>(
        std::find_if_not(text.begin(), text.end(), IsAsciiDigit) - text.begin());
    const std::optional<std::uint64_t> value = ParseDecimal<std::uint64_t>(text.substr(0, length));
    return {value.value_or(0), length, length != 0 && !value};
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

// An id that passed its form's own checks, judged by the rules of its kind.
ParsedId Checked(const SteamIdParts& id) {
    return {id, SteamIdProblem(id)};
}

ParsedId As(ReadForm form, ParsedId parsed) {
    parsed.form = form;
    return parsed;
}

// The account number alone means a public individual on the desktop.
ParsedId Account(std::uint64_t account) {
    return Checked(SteamIdParts::Individual(static_cast<AccountNumber>(account)));
}

// Values below universe 1 are not ids at all and get `below_reason`.
ParsedId FromSteamId64(std::uint64_t id, std::string_view below_reason) {
    if ((id >> 56) == 0) return {{}, below_reason};
    return Checked(SteamIdParts::Of(id));
}

ParsedId FromDecimal(const Digits& d) {
    if (d.overflow) return {{}, kNumberRange};
    if (d.value <= kMaxAccount) return Account(d.value);
    return As(ReadForm::Id64, FromSteamId64(d.value, kNumberRange));
}

// "steam:" and 15 hex digits in either case: judged as the decimal SteamID64 of the
// same value would be.
ParsedId ParseFiveM(std::string_view hex) {
    if (hex.empty()) return {{}, kFiveMEmpty};
    if (!std::all_of(hex.begin(), hex.end(), IsAsciiHexDigit)) return {{}, kFiveMDigit};
    if (hex.size() != kFiveMDigits) return {{}, kFiveMLength};
    std::uint64_t value = 0;
    for (const char c : hex) {
        const char lower = LowerAscii(c);
        value =
            value << 4 | static_cast<std::uint64_t>(IsAsciiDigit(c) ? c - '0' : lower - 'a' + 10);
    }
    return As(ReadForm::FiveM, FromSteamId64(value, kFiveMLength));
}

// STEAM_X:Y:Z, an individual: X the universe (0 and 1 both public), Z * 2 + Y the account.
ParsedId ParseSteam2(std::string_view text) {
    std::array<Digits, 3> f;
    if (!SplitNumbers(text, f)) return {{}, kSteam2Shape};
    if (Above(f[0], 0xFF)) return {{}, kSteam2X};
    if (Above(f[1], 1)) return {{}, kSteam2Y};
    if (Above(f[2], kMaxHalfAccount)) return {{}, kSteam2Z};
    SteamIdParts id =
        SteamIdParts::Individual(static_cast<AccountNumber>(f[2].value * 2 + f[1].value));
    id.universe = f[0].value == 0 ? kPublicUniverse : static_cast<std::uint8_t>(f[0].value);
    return Checked(id);
}

ParsedId ParseShortText(std::string_view text) {
    std::array<Digits, 2> f;
    if (!SplitNumbers(text, f)) return {{}, kShortShape};
    if (Above(f[0], 1)) return {{}, kShortX};
    if (Above(f[1], kMaxHalfAccount)) return {{}, kShortY};
    return Account(f[1].value * 2 + f[0].value);
}

// The account type a Steam3 letter names, with the chat letters; 'u' too, as written
// by hand for an individual (no type has it as its own letter).
std::optional<AccountType> TypeOfLetter(char letter) {
    if (letter == 'u') return AccountType::Individual;
    if (letter == 'L' || letter == 'c') return AccountType::Chat;
    for (std::size_t type = 0; type < kAccountTypeNames.size(); ++type) {
        if (!kAccountTypeNames[type].name.empty() && kAccountTypeNames[type].letter == letter) {
            return static_cast<AccountType>(type);
        }
    }
    return std::nullopt;
}

// "[L:U:N]" or "[L:U:N:I]": type letter, universe, account number, instance. A chat's
// letter carries its kind's flag, which the instance keeps beside any number written.
ParsedId ParseSteam3(std::string_view text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']' || text[2] != ':') {
        return {{}, kSteam3Shape};
    }
    const char letter = text[1] == 'u' ? 'U' : text[1];
    const std::optional<AccountType> type = TypeOfLetter(letter);
    if (!type) return {{}, (IsAsciiDigit(letter) || letter == ':') ? kSteam3Shape : kSteam3Letter};
    const std::string_view numbers = text.substr(3, text.size() - 4);
    std::array<Digits, 3> f;
    const std::size_t colons =
        static_cast<std::size_t>(std::count(numbers.begin(), numbers.end(), ':'));
    const std::size_t count = colons + 1;
    if ((count != 2 && count != 3) || !SplitNumbers(numbers, std::span(f).first(count))) {
        return {{}, kSteam3Shape};
    }
    if (Above(f[0], 0xFF)) return {{}, kSteam3Universe};
    if (Above(f[1], kMaxAccount)) return {{}, kSteam3N};
    if (count == 3 && Above(f[2], kMaxInstance)) return {{}, kSteam3Instance};
    const std::uint32_t flag = letter == 'c' ? kClanChatFlag : letter == 'L' ? kLobbyChatFlag : 0;
    const std::uint32_t instance =
        count == 3 ? static_cast<std::uint32_t>(f[2].value) | flag : Steam3DefaultInstance(letter);
    return Checked({static_cast<std::uint8_t>(f[0].value), *type, instance,
                    static_cast<AccountNumber>(f[1].value)});
}

// Hex digits written with kInviteLetters; dashes are only for reading comfort.
ParsedId ParseInviteCode(std::string_view code) {
    std::uint64_t value = 0;
    std::size_t letters = 0;
    bool leading_zero = false;
    for (const char c : code) {
        if (c == '-') continue;
        const std::size_t digit = kInviteLetters.find(LowerAscii(c));
        if (digit == std::string_view::npos) return {{}, kInviteLetter};
        if (letters == 0) leading_zero = digit == 0;
        value = value << 4 | digit;
        if (++letters > 8) return {{}, kInviteLength};
    }
    if (letters == 0) return {{}, kInviteLength};
    // The code of an account never starts with a zero digit; only 0 itself would.
    if (leading_zero && letters > 1) return {{}, kInviteLeadingB};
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
    if (!account) return {{}, kFriendLetter};
    if (FriendCodeOf(*account) != upper) return {{}, kFriendCheck};
    return Account(*account);
}

bool HasFriendCodeShape(std::string_view text) {
    if (text.size() != kFriendCodeLength || text[5] != '-') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = UpperAscii(text[i]);
        if (i != 5 && !(IsAsciiDigit(c) || IsAsciiLetter(c))) return false;
    }
    return true;
}

// The id part of a path: whatever follows it after a '/', '?' or '#' (more path, a
// query, a fragment) is ignored, as a browser would.
std::string_view IdSegment(std::string_view path) {
    return path.substr(0, path.find_first_of("/?#"));
}

// The id after /profiles/ or /gid/: a SteamID64 or Steam3 text (Steam itself takes
// /profiles/[U:1:N]), which must be of the address's kind.
ParsedId ParseAddressId(std::string_view segment, AccountType kind, std::string_view shape,
                        std::string_view wrong_kind) {
    ParsedId parsed;
    if (!segment.empty() && segment.front() == '[') {
        parsed = ParseSteam3(segment);
    } else {
        const Digits d = ReadDigits(segment);
        if (d.length == 0 || d.length != segment.size() || d.overflow || d.value <= kMaxAccount) {
            return {{}, shape};
        }
        parsed = FromSteamId64(d.value, shape);
    }
    if (parsed.ok() && parsed.id.type != kind) return {{}, wrong_kind};
    return parsed;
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
        return {{}, kScheme};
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
        constexpr std::string_view kGroup = "/gid/";
        constexpr std::string_view kUser = "/user/";
        if (StartsWithNoCase(path, kProfiles)) {
            return As(ReadForm::Profile,
                      ParseAddressId(IdSegment(path.substr(kProfiles.size())),
                                     AccountType::Individual, kProfileId, kProfileKind));
        }
        if (StartsWithNoCase(path, kGroup)) {
            return As(ReadForm::Group, ParseAddressId(IdSegment(path.substr(kGroup.size())),
                                                      AccountType::Clan, kGroupId, kGroupKind));
        }
        if (StartsWithNoCase(path, kUser)) {
            return As(ReadForm::Invite, ParseInviteCode(IdSegment(path.substr(kUser.size()))));
        }
        if (StartsWithNoCase(path, "/id/")) return {{}, kProfileNameNeedsResolve};
        return {{}, kCommunityPath};
    }
    if (host_is(kShortLinkHost)) {
        constexpr std::string_view kInvite = "/p/";
        if (StartsWithNoCase(path, kInvite)) {
            return As(ReadForm::Invite, ParseInviteCode(IdSegment(path.substr(kInvite.size()))));
        }
        return {{}, kShortLinkPath};
    }
    return {{}, kHost};
}

// A bare code is taken only as Steam shows it, dashed in the middle and long enough
// not to be a stray word: every short word spelt with these letters is an account.
ParsedId ParseBareInviteCode(std::string_view text) {
    const std::size_t letters = text.size() - 1;
    if (text.size() < 5 || text.find('-') != letters / 2 ||
        text.find('-', letters / 2 + 1) != std::string_view::npos) {
        return {{}, kBareInvite};
    }
    return ParseInviteCode(text);
}

ParsedId ParseTrimmed(std::string_view text) {
    if (text.empty()) return {{}, kEmpty};
    // Plain numbers, the bulk of a batch, go first.
    if (IsAsciiDigit(text.front()) && !HasFriendCodeShape(text)) {
        // All digits and in range: one pass, no search for where the digits end.
        if (const auto value = ParseDecimal<std::uint64_t, DecimalReading::Fast>(text)) {
            return FromDecimal({*value, text.size(), false});
        }
        const Digits d = ReadDigits(text);
        if (d.length == text.size()) return FromDecimal(d);
        if (text[d.length] == ':') return As(ReadForm::SteamId, ParseShortText(text));
        return {{}, kTrailingText};
    }
    if (text.front() == '[') return As(ReadForm::Steam3, ParseSteam3(text));
    if (StartsWithNoCase(text, "steam_")) return As(ReadForm::Steam2, ParseSteam2(text.substr(6)));
    if (LooksLikeAddress(text)) return ParseAddress(text);
    // After the addresses, so that steam:// keeps its reason.
    if (StartsWithNoCase(text, kFiveMPrefix)) return ParseFiveM(text.substr(kFiveMPrefix.size()));
    if (HasFriendCodeShape(text)) return As(ReadForm::FriendCode, ParseFriendCode(text));
    if (IsInviteText(text)) return As(ReadForm::Invite, ParseBareInviteCode(text));
    return {{}, kUnknownForm};
}

constexpr std::string_view kNameRule = "a profile name has 2 to 32 letters, digits, '_' or '-'";

constexpr bool IsNameChar(char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '-';
}

bool IsProfileName(std::string_view name) {
    if (name.size() < kMinProfileName || name.size() > kMaxProfileName) return false;
    return std::all_of(name.begin(), name.end(), IsNameChar);
}

}  // namespace

ParsedId SteamIdOfNumber(std::uint64_t value) {
    return FromDecimal({value, 0, false});
}

ParsedId ParseSteamId(std::string_view text) {
    text = TrimSpace(text);
    ParsedId id = ParseTrimmed(text);
    // Only ASCII is ever an id, so the check costs nothing on the lines that are.
    if (!id.ok() && !IsValidUtf8(text)) id.reason = kNotUtf8;
    return id;
}

ProfileNameMatch MatchProfileName(std::string_view text) {
    text = TrimSpace(text);
    bool address = false;
    for (const std::string_view prefix : {"https://", "http://"}) {
        if (StartsWithNoCase(text, prefix)) {
            text.remove_prefix(prefix.size());
            address = true;
            break;
        }
    }
    if (StartsWithNoCase(text, "www.")) {
        text.remove_prefix(4);
        address = true;
    }
    constexpr std::string_view kSitePath = "steamcommunity.com/id/";
    constexpr std::string_view kShortPath = "id/";
    if (StartsWithNoCase(text, kSitePath)) {
        text.remove_prefix(kSitePath.size());
    } else if (!address && StartsWithNoCase(text, kShortPath)) {
        text.remove_prefix(kShortPath.size());
    } else {
        return {};
    }
    // As for /profiles/ addresses: more path, a query or a fragment may follow.
    const std::string_view name = text.substr(0, text.find_first_of("/?#"));
    if (!IsProfileName(name)) return {true, {}, kNameRule};
    return {true, name, {}};
}

bool IsGuidText(std::string_view text) {
    text = TrimSpace(text);
    return text.size() == 32 && std::all_of(text.begin(), text.end(), IsAsciiHexDigit);
}

std::string_view NearGuidProblem(std::string_view text) {
    text = TrimSpace(text);
    bool marked = false;
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, text.size() - 2);
        marked = true;
    }
    if (StartsWithNoCase(text, "0x")) {
        text.remove_prefix(2);
        marked = true;
    }
    std::size_t digits = 0;
    bool letter = false;
    for (const char c : text) {
        if (c == '-') {
            marked = true;
        } else if (IsAsciiHexDigit(c)) {
            ++digits;
            letter |= !IsAsciiDigit(c);
        } else {
            return {};
        }
    }
    if (digits < 24 || digits > 40 || !(letter || marked)) return {};
    if (digits == 32 && !marked) return {};  // a GUID itself
    return kNearGuid;
}

std::optional<DayzBytes> DayzOfText(std::string_view text) {
    const DayzText read = ReadDayzId(TrimSpace(text));
    if (read.problem != DayzTextProblem::None) return std::nullopt;
    return read.digest;
}

std::string_view NearDayzProblem(std::string_view text) {
    text = TrimSpace(text);
    if (std::all_of(text.begin(), text.end(), IsAsciiDigit)) return {};
    switch (ReadDayzId(text).problem) {
        case DayzTextProblem::None:
        case DayzTextProblem::Unlike:
            return {};
        case DayzTextProblem::Length:
            return "a DayZ id is 44 characters of Base64 ending in =, or the 43 before it";
        case DayzTextProblem::Character:
            return "a DayZ id's characters are A-Z, a-z, 0-9 and - and _ (or + and /), and = "
                   "last";
        case DayzTextProblem::Padding:
            return "a DayZ id has = only as its last character";
        case DayzTextProblem::Alphabets:
            return "a DayZ id is written with - and _ (URL-safe Base64) or with + and /, not both";
        case DayzTextProblem::LastDigit:
            return "a DayZ id's 43rd character is one of AEIMQUYcgkosw048: it holds the "
                   "digest's last 4 bits and two zero bits";
    }
    return {};
}

}  // namespace vessmark
