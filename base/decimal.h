#pragma once
// The one decimal-number reader for outside text.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/ascii.h"

namespace vessmark {

namespace decimal_detail {

// Eight ASCII digits as their value, or nothing when any byte is not a digit: one load and
// three multiplications, where a digit at a time is a chain of 16 dependent steps. The
// bytes are read first to last into a little-endian word, so the first digit is lowest.
constexpr std::optional<std::uint32_t> EightDigits(const char* text) {
    std::uint64_t word = 0;
    if (std::is_constant_evaluated() || std::endian::native != std::endian::little) {
        for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(text[i]);
    } else {
        std::memcpy(&word, text, sizeof word);
    }
    // A digit's high nibble is 3, and adding 6 leaves it 3 ('9' + 6 is 0x3F, ':' + 6 is 0x40).
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    if ((word & kHigh) != 0x3030303030303030 ||
        ((word + 0x0606060606060606) & kHigh) != 0x3030303030303030) {
        return std::nullopt;
    }
    word -= 0x3030303030303030;
    word = word * 10 + (word >> 8);  // pairs: byte 2k holds digits 2k and 2k+1 as 0..99
    constexpr std::uint64_t kPairs = 0x000000FF000000FF;
    word =
        ((word & kPairs) * 0x000F424000000064 + ((word >> 16) & kPairs) * 0x0000271000000001) >> 32;
    return static_cast<std::uint32_t>(word);
}

}  // namespace decimal_detail

// How ParseDecimal reads a long number: a digit at a time, the smallest code, or eight at a
// time, for the batch whose hot loop it is.
enum class DecimalReading { Small, Fast };

// text as a T: decimal digits only, at least one, a leading '-' for a signed T; no
// spaces, no '+'. Leading zeros are read ("007" is 7, "-0" is 0); callers that must
// reject them check first. A value outside T gives nothing, never a wrapped one.
template <class T, DecimalReading reading = DecimalReading::Small>
constexpr std::optional<T> ParseDecimal(std::string_view text) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    using Unsigned = std::make_unsigned_t<T>;
    bool negative = false;
    if constexpr (std::is_signed_v<T>) {
        negative = !text.empty() && text.front() == '-';
        if (negative) text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The magnitude is gathered unsigned, so the most negative T, whose magnitude T
    // cannot hold, is read like every other value.
    constexpr auto kMax = static_cast<Unsigned>(std::numeric_limits<T>::max());
    const Unsigned limit = negative ? static_cast<Unsigned>(kMax + 1) : kMax;
    Unsigned magnitude = 0;
    // Up to digits10 digits cannot wrap Unsigned: the ids of a batch, 17 digits, take
    // this loop without a division per digit.
    if (text.size() <= static_cast<std::size_t>(std::numeric_limits<Unsigned>::digits10)) {
        if constexpr (reading == DecimalReading::Fast && sizeof(Unsigned) == 8) {
            for (; text.size() >= 8; text.remove_prefix(8)) {
                const auto eight = decimal_detail::EightDigits(text.data());
                if (!eight) return std::nullopt;
                magnitude = magnitude * 100'000'000 + *eight;
            }
        }
        for (const char c : text) {
            if (!IsAsciiDigit(c)) return std::nullopt;
            magnitude = static_cast<Unsigned>(magnitude * 10 + static_cast<Unsigned>(c - '0'));
        }
        if (magnitude > limit) return std::nullopt;
        return static_cast<T>(negative ? static_cast<Unsigned>(0 - magnitude) : magnitude);
    }
    for (const char c : text) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        const auto digit = static_cast<Unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = static_cast<Unsigned>(magnitude * 10 + digit);
    }
    return static_cast<T>(negative ? static_cast<Unsigned>(0 - magnitude) : magnitude);
}

}  // namespace vessmark
