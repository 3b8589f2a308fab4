#include "identity/identity.h"

#include <array>
#include <charconv>
#include <limits>

#include "identity/errors.h"
#include "identity/md5.h"

namespace vessmark {

namespace {

template <typename Int>
std::string DecimalText(Int value) {
    std::array<char, 24> text;
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message.append("'").append(text).append("' is not a valid integer value");
    throw EConvertError(message);
}

}  // namespace

std::string AccountNumberText(AccountNumber account) {
    return DecimalText(account);
}

std::string Int64ToText(std::int64_t value) {
    return DecimalText(value);
}

std::int64_t StrToInt64(std::string_view text) {
    // Accumulate the magnitude unsigned so that INT64_MIN, whose magnitude int64 cannot
    // hold, parses like every other value.
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty()) ThrowNotAnInteger(text);

    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t limit = negative ? kMaxPositive + 1 : kMaxPositive;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') ThrowNotAnInteger(text);
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10) ThrowNotAnInteger(text);
        magnitude = magnitude * 10 + digit;
    }
    // Two's-complement negation in unsigned arithmetic is well defined for every magnitude.
    return static_cast<std::int64_t>(negative ? ~magnitude + 1 : magnitude);
}

std::string SteamIdText(SteamId64 id) {
    const std::int64_t x = id & 1;
    const std::int64_t y = (id - SteamId64Base - x) / 2;
    return Int64ToText(x) + ":" + Int64ToText(y);
}

std::string ProfileAddress(SteamId64 id) {
    std::string address = "http://";
    address.append(SteamCommunityHost).append("/profiles/").append(Int64ToText(id)).append("/");
    return address;
}

std::string GuidFromSteamId64(std::string_view id_text) {
    auto value = static_cast<std::uint64_t>(StrToInt64(id_text));
    std::array<char, 10> input{'B', 'E'};
    for (std::size_t i = 2; i < input.size(); ++i) {
        input[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return Md5HexLower({input.data(), input.size()});
}

std::string Md5HexLower(std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    const Md5Digest digest = Md5Of(text);
    std::string hex(digest.size() * 2, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace vessmark
