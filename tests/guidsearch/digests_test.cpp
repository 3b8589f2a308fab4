// The batch's GUID digests in every lane width this CPU runs, against GUIDs written out
// independently (Python's hashlib: md5(b"BE" + id.to_bytes(8, "little"))): ids of every
// kind, so that word 2 (the id's top bytes) differs from lane to lane, every id in every
// lane, and counts that leave a last group part filled.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "guidsearch/guidsearch.h"
#include "identity/identity.h"

namespace vessmark {
namespace {

struct DigestCase {
    std::uint64_t id;
    std::string_view guid;
};

// Twenty ids: more than the widest register's sixteen lanes.
constexpr DigestCase kDigestCases[] = {
    {0x0110000100000000ULL, "4fc867abf98b934e9e7eeaf15170258c"},  // public individual, account 0
    {0x0110000100BA9A89ULL, "8d3cb34e5ac9dc18d1971fa3378d3c0c"},  // public individual
    {0x01100001FFFFFFFFULL, "c6bcf755d1687164e88c3755eb045391"},  // account 2^32 - 1
    {0x0110000200000007ULL, "3d6b7fa5cd2b9ad2ffd5525f56b8d345"},  // console instance
    {0x0110000400000007ULL, "aefe833a83114cc748f6c003e9ece91f"},  // web instance
    {0x0210000100000010ULL, "1977c062fc877b6c1d6e16318bc09a35"},  // beta universe
    {0x0510000100000010ULL, "60154c90b0b7cc716a9a983f1b580f84"},  // dev universe
    {0x0000000100000001ULL, "4b1fe9d043b6be81c76158c2a0b01481"},  // invalid universe
    {0x0170000000000123ULL, "eef31dc60a9afe10b9acad52e2d9825b"},  // clan
    {0x01A0000000000001ULL, "747c95710dc942fe736a35dd7944de02"},  // anonymous user
    {0x0180000000000ABCULL, "99cd500b3e03149160f93c3ad87f99aa"},  // chat
    {0x0000000000000000ULL, "da8dca043e0af0ae31dfe3b5a11181ca"},  // zero
    {0x0000000000000001ULL, "ddc0ded9724e23cfd4b2082074c3ba68"},  // one
    {0xFFFFFFFFFFFFFFFFULL, "8539e01499f87083b3a25eb30041261c"},  // 2^64 - 1
    {0x8000000000000000ULL, "5be28a16347317ecec6d7c28be21d9ed"},  // the top bit alone
    {0x00FF000000000000ULL, "62f13cffe6079b3bc726d65751d515e5"},  // byte 6 alone
    {0xFF00000000000000ULL, "35b1f35d1080063e138ee5553dde7db3"},  // byte 7 alone
    {0x0000FFFF00000000ULL, "1a5bea0ecceaec20cc08a39b3cd00de0"},  // bytes 4 and 5
    {0x123456789ABCDEF0ULL, "2c653e563fe22a6d35a731e998d0a5a2"},  // every nibble
    {0x01100001025E4C01ULL, "77c8f104322269b21fa015c5ed6977f8"},  // public individual
};
constexpr std::size_t kCases = std::size(kDigestCases);

std::string Hex(const GuidBytes& digest) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) text.append({kHex[byte >> 4], kHex[byte & 15]});
    return text;
}

// Each width this CPU runs (the widths it lacks are named by GuidSearch's
// LaneWidthsThisCpuCannotRun); every rotation of the ids puts each in every lane, and each
// count leaves the digests past it as they were.
TEST(GuidDigests, EveryLaneWidthWritesEachIdsGuid) {
    const GuidBytes untouched{0xEE};
    for (const GuidLanes lanes : SupportedGuidLanes()) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{15},
                                        std::size_t{16}, std::size_t{17}, kCases}) {
            for (std::size_t rotation = 0; rotation < kCases; ++rotation) {
                std::vector<std::uint64_t> ids;
                for (std::size_t i = 0; i < count; ++i)
                    ids.push_back(kDigestCases[(rotation + i) % kCases].id);
                std::vector<GuidBytes> digests(count + 1, untouched);
                GuidDigests(lanes, ids, digests);
                for (std::size_t i = 0; i < count; ++i) {
                    const DigestCase& expected = kDigestCases[(rotation + i) % kCases];
                    ASSERT_EQ(Hex(digests[i]), expected.guid)
                        << GuidLanesName(lanes) << ", count " << count << ", rotation " << rotation
                        << ", lane " << i << ", id " << expected.id;
                }
                ASSERT_EQ(digests[count], untouched)
                    << GuidLanesName(lanes) << ", count " << count << ": written past the ids";
            }
        }
    }
}

// The one-at-a-time digest the window and the page use gives the same GUIDs.
TEST(GuidDigests, OneAtATimeDigestAgrees) {
    for (const DigestCase& c : kDigestCases) {
        EXPECT_EQ(Hex(GuidDigestOf(static_cast<SteamId64>(c.id))), c.guid) << c.id;
    }
}

}  // namespace
}  // namespace vessmark
