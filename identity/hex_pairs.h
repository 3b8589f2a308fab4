#pragma once
// The hex digits identity's writers share: with GUIDs written both from an id
// (identity.cpp) and from a digest computed elsewhere (guid_hex.cpp, which the window
// does not link).

#include <array>
#include <cstddef>
#include <string_view>

namespace vessmark {

// The two lower-case hex digits of every byte value, so that a digest byte is one copy:
// a batch of GUIDs spends noticeably less here than with a digit at a time.
inline constexpr std::array<char, 512> kHexPairs = [] {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::array<char, 512> pairs{};
    for (std::size_t i = 0; i < 256; ++i) {
        pairs[2 * i] = kHex[i >> 4];
        pairs[2 * i + 1] = kHex[i & 0xF];
    }
    return pairs;
}();

}  // namespace vessmark
