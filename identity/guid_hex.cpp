// Reading a GUID's hex text, and writing a digest computed elsewhere: in a file of its
// own, so that the window, which only writes GUIDs from ids, links none of it.

#include "identity/identity.h"

#include "identity/hex_pairs.h"

namespace vessmark {

std::optional<GuidBytes> ParseGuidHex(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    GuidBytes bytes{};
    for (std::size_t i = 0; i < 32; ++i) {
        const char ch = text[i];
        unsigned digit;
        if (ch >= '0' && ch <= '9') {
            digit = static_cast<unsigned>(ch - '0');
        } else if (ch >= 'a' && ch <= 'f') {
            digit = static_cast<unsigned>(ch - 'a' + 10);
        } else if (ch >= 'A' && ch <= 'F') {
            digit = static_cast<unsigned>(ch - 'A' + 10);
        } else {
            return std::nullopt;
        }
        bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] << 4 | digit);
    }
    return bytes;
}

void WriteGuidHex(std::span<char, 32> at, const GuidBytes& digest) {
    for (std::size_t i = 0; i < digest.size(); ++i) {
        at[2 * i] = kHexPairs[2 * std::size_t{digest[i]}];
        at[2 * i + 1] = kHexPairs[2 * std::size_t{digest[i]} + 1];
    }
}

}  // namespace vessmark
