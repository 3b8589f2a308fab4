#pragma once
// SHA-256 (FIPS 180-4), and the digest DayZ names an account by. A file of its own: only
// the command line, the page and the search use it, so the window never links it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "identity/sha256_constants.h"

namespace vessmark {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> data);
inline Sha256Digest Sha256(std::string_view text) {
    return Sha256({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// DayZ's id of an account is the URL-safe Base64 of this: the SHA-256 of the SteamID64's
// decimal text (17 digits for every public individual account, so one block).
using DayzBytes = std::array<std::uint8_t, 32>;
DayzBytes DayzDigestOf(std::uint64_t id64);

}  // namespace vessmark
