#pragma once
// Reads the answer steamcommunity.com gives for a profile asked with ?xml=1: either the
// profile, of which only its <steamID64> is wanted, or an <error> for a name nobody has.
// The answer comes from the network, so the reader is strict: a document that is not
// well-formed XML of one of those two shapes is refused, never searched for something
// that looks like an id.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vessmark {

// Longer answers are refused before they are read.
inline constexpr std::size_t kMaxCommunityAnswerBytes = std::size_t{1} << 20;

struct CommunityAnswer {
    enum class Kind { Profile, NoProfile, Unexpected };
    Kind kind = Kind::Unexpected;
    // For a profile: an individual account's SteamID64 in the public universe.
    std::uint64_t steam_id64 = 0;
    // For an unexpected answer: what is wrong with it, a fixed text that quotes nothing
    // of the answer ("it is not well-formed XML: ...").
    std::string_view problem;
};

CommunityAnswer ReadCommunityAnswer(std::string_view xml);

}  // namespace vessmark
