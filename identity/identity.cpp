#include "identity/identity.h"

#include <charconv>
#include <cstring>

#include "base/decimal.h"
#include "identity/hex_pairs.h"
#include "identity/md5.h"

namespace vessmark {

namespace {

template <typename Int>
void AppendDecimal(std::string& out, Int value) {
    std::array<char, 24> text;
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    out.append(text.data(), result.ptr);
}

template <typename Write>
std::string Written(Write write) {
    std::string text;
    write(text);
    return text;
}

// Written whole into a local array first, so the string grows once.
void AppendHex(std::string& out, const Md5Digest& digest) {
    std::array<char, 2 * std::tuple_size_v<Md5Digest>> hex;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        std::memcpy(&hex[2 * i], &kHexPairs[2 * std::size_t{digest[i]}], 2);
    }
    out.append(hex.data(), hex.size());
}

// "http://steamcommunity.com<path><id>/".
void AppendCommunityAddress(std::string& out, std::string_view path, SteamId64 id) {
    out.append("http://").append(kSteamCommunityHost).append(path);
    AppendDecimal(out, id);
    out.push_back('/');
}

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message.append("'").append(text).append("' is not a valid integer value");
    throw EConvertError(message);
}

// Written into each of its two callers: the window calls only AppendGuid, which stays
// the one function it always was, with no call between it and MD5.
#if defined(_MSC_VER) && !defined(__clang__)
__forceinline
#else
[[gnu::always_inline]] inline
#endif
    GuidBytes
    GuidDigest(SteamId64 id) {
    auto value = static_cast<std::uint64_t>(id);
    std::array<std::uint8_t, 10> input{'B', 'E'};
    for (std::size_t i = 2; i < input.size(); ++i) {
        input[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return Md5Of(input);
}

constexpr std::uint64_t ByteSwap(std::uint64_t v) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) {
        r = r << 8 | (v & 0xFF);
        v >>= 8;
    }
    return r;
}

}  // namespace

void AppendInt64Text(std::string& out, std::int64_t value) {
    AppendDecimal(out, value);
}

void AppendAccountNumberText(std::string& out, AccountNumber account) {
    AppendDecimal(out, account);
}

GuidBytes GuidDigestOf(SteamId64 id) {
    return GuidDigest(id);
}

void AppendGuid(std::string& out, SteamId64 id) {
    AppendHex(out, GuidDigest(id));
}

void AppendSteamIdText(std::string& out, SteamId64 id) {
    const std::int64_t x = id & 1;
    AppendDecimal(out, x);
    out.push_back(':');
    AppendDecimal(out, (id - SteamId64Base - x) / 2);
}

void AppendProfileAddress(std::string& out, SteamId64 id) {
    AppendCommunityAddress(out, "/profiles/", id);
}

void AppendGroupAddress(std::string& out, SteamId64 id) {
    AppendCommunityAddress(out, "/gid/", id);
}

std::string AccountNumberText(AccountNumber account) {
    return Written([account](std::string& out) { AppendAccountNumberText(out, account); });
}

std::string Int64ToText(std::int64_t value) {
    return Written([value](std::string& out) { AppendInt64Text(out, value); });
}

std::string SteamIdText(SteamId64 id) {
    return Written([id](std::string& out) { AppendSteamIdText(out, id); });
}

std::string ProfileAddress(SteamId64 id) {
    return Written([id](std::string& out) { AppendProfileAddress(out, id); });
}

std::string GuidFromSteamId64(std::string_view id_text) {
    const SteamId64 id = StrToInt64(id_text);
    return Written([id](std::string& out) { AppendGuid(out, id); });
}

std::int64_t StrToInt64(std::string_view text) {
    const std::optional<std::int64_t> value = ParseDecimal<std::int64_t>(text);
    if (!value) ThrowNotAnInteger(text);
    return *value;
}

std::string Md5HexLower(std::string_view text) {
    return Written([text](std::string& out) { AppendHex(out, Md5Of(text)); });
}

FriendCodeText FriendCodeOf(AccountNumber account) {
    const std::array<std::uint8_t, 8> check_input{static_cast<std::uint8_t>(account),
                                                  static_cast<std::uint8_t>(account >> 8),
                                                  static_cast<std::uint8_t>(account >> 16),
                                                  static_cast<std::uint8_t>(account >> 24),
                                                  'O',
                                                  'G',
                                                  'S',
                                                  'C'};
    const Md5Digest digest = Md5Of(check_input);
    const std::uint32_t h = static_cast<std::uint32_t>(digest[0]) | digest[1] << 8 |
                            digest[2] << 16 | static_cast<std::uint32_t>(digest[3]) << 24;
    const auto id = static_cast<std::uint64_t>(SteamId64Of(account));

    // Each nibble of the account number, low first, is interleaved with one check bit.
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t nibble = (id >> (4 * i)) & 0xF;
        const std::uint64_t bit = (h >> i) & 1;
        const std::uint64_t t = r << 4 | nibble;
        r = (r >> 28) << 32 | t;
        r = (r >> 31) << 32 | (t << 1 | bit);
    }
    r = ByteSwap(r);

    // 13 letters of 5 bits; the first four are always 'A' and are not written.
    FriendCodeText code{};
    std::size_t at = 0;
    for (int i = 0; i < 13; ++i) {
        const char letter = kFriendCodeLetters[r & 31];
        r >>= 5;
        if (i < 4) continue;
        if (i == 9) code[at++] = '-';
        code[at++] = letter;
    }
    return code;
}

std::optional<AccountNumber> AccountInFriendCode(const FriendCodeText& code) {
    std::uint64_t r = 0;
    int shift = 20;  // past the four leading 'A's, which are zero
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (i == 5) continue;
        const std::size_t index = kFriendCodeLetters.find(code[i]);
        if (index == std::string_view::npos) return std::nullopt;
        r |= static_cast<std::uint64_t>(index) << shift;
        shift += 5;
    }
    r = ByteSwap(r);
    AccountNumber account = 0;
    for (int i = 0; i < 8; ++i) {
        r >>= 1;
        account = account << 4 | static_cast<AccountNumber>(r & 0xF);
        r >>= 4;
    }
    return account;
}

}  // namespace vessmark
