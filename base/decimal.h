#pragma once
// The one decimal-number reader for outside text.

#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/ascii.h"

namespace vessmark {

// text as a T: decimal digits only, at least one, a leading '-' for a signed T; no
// spaces, no '+'. Leading zeros are read ("007" is 7, "-0" is 0); callers that must
// reject them check first. A value outside T gives nothing, never a wrapped one.
template <class T>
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
