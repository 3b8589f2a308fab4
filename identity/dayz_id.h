#pragma once
// DayZ's id of an account as text: the URL-safe Base64 of its digest (sha256.h's
// DayzDigestOf), with its '=', 44 characters. In a file of its own, so that the window,
// which shows no DayZ id, links none of it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "identity/sha256.h"

namespace vessmark {

inline constexpr std::size_t kDayzIdLength = 44;

// The digest as DayZ writes it, over the 44 characters at.
void WriteDayzId(std::span<char, kDayzIdLength> at, const DayzBytes& digest);
// The DayZ id of a SteamID64 (of any kind), appended to out.
void AppendDayzId(std::string& out, std::uint64_t id64);

// Why a text is not the Base64 of a digest, when it is close to one.
enum class DayzTextProblem {
    None,       // it is one: 44 characters ending in '=', or the 43 before it
    Length,     // 40 to 48 characters of Base64, but not 43 or 44 with its '=' last
    Padding,    // an '=' anywhere but last
    Character,  // 43 or 44 characters, one of them in no Base64 alphabet
    Alphabets,  // both the URL-safe '-' or '_' and the standard '+' or '/'
    LastDigit,  // the 43rd character holds bits past the digest's 256
    Unlike,     // nothing like one: other lengths, or a character Base64 has not
};

struct DayzText {
    DayzBytes digest{};
    DayzTextProblem problem = DayzTextProblem::Unlike;
};

// A DayZ id's text, nothing around it: 44 characters ending in '=' or the 43 before it,
// in the URL-safe alphabet (- and _) or the standard one (+ and /), not both. Its last
// digit must be one Base64 writes for 32 bytes, so that no two texts name one digest.
DayzText ReadDayzId(std::string_view text);

}  // namespace vessmark
