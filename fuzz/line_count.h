#pragma once
// How many lines the input decoder must cut from some bytes, counted the plain way,
// apart from it: a line ends at LF, CR LF or a lone CR, in UTF-8 or in UTF-16 with its
// mark; text after the last end is a line too.

#include <cstddef>
#include <string_view>

namespace fuzz {

inline std::size_t CountInputLines(std::string_view bytes) {
    const bool le = bytes.starts_with("\xFF\xFE");
    const bool be = bytes.starts_with("\xFE\xFF");
    std::size_t width = 1;
    if (le || be) {
        bytes.remove_prefix(2);
        width = 2;
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    // The character at i: a whole UTF-16 unit, or a lone last byte (U+FFFD).
    const auto at = [&](std::size_t i) -> unsigned {
        if (width == 1) return static_cast<unsigned char>(bytes[i]);
        if (i + 1 >= bytes.size()) return 0xFFFD;
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return le ? a | b << 8 : b | a << 8;
    };
    std::size_t lines = 0;
    bool in_line = false;
    for (std::size_t i = 0; i < bytes.size(); i += width) {
        const unsigned c = at(i);
        if (c == '\r' || c == '\n') {
            ++lines;
            in_line = false;
            if (c == '\r' && i + width < bytes.size() && at(i + width) == '\n') i += width;
        } else {
            in_line = true;
        }
    }
    return lines + (in_line ? 1 : 0);
}

}  // namespace fuzz
