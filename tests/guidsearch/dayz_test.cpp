// DayZ's ids in the search: SHA-256 in every lane width this CPU runs against digests
// written out from Python's hashlib, the rounds run backwards against the rounds run
// forwards, planted targets found across shares and last digits by every width and every
// way of filtering, GUIDs and DayZ ids answered in the order given, and one whole pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "guidsearch/guidsearch.h"
#include "guidsearch/lanes.h"
#include "guidsearch/targets.h"
#include "identity/identity.h"
#include "identity/sha256.h"

namespace vessmark {
namespace {

// hashlib.sha256(str(id).encode()).hexdigest(). Accounts (id 76561197960265728 plus the
// account): 0, 1, the last ids of a share and of a last digit and the first after them
// (34271, 34272, 34279, 34280, 134271, 134272), the last two, and random ones. Then ids of
// other lengths, which the batch may hash though the search never does.
struct DayzCase {
    std::uint64_t id;
    const char* digest;
};
constexpr std::uint64_t kBase = 76561197960265728u;
constexpr DayzCase kDayzCases[] = {
    {kBase + 0u, "24235286eb06e3500b0472f0aa602ee7020d3143151a218e36352a71c61d8782"},
    {kBase + 1u, "71cb96229108ad7ff0983e55b2d844adfd6a3506c42bb21d1ba7cbd489782ae0"},
    {kBase + 34271u, "7b12ef0822dafb014e4a1d6c1fd6ca89f5158e3ca4e584f33c3e6b1fd6bdcde7"},
    {kBase + 34272u, "0c63ff240bf222cb01f1d4f01a2f4da2275c41b5c0ba2bd81bb3a8f4e79059f6"},
    {kBase + 34279u, "081006ea547617c73ef521116bd00dc973fd508b79eb88c218f0069c0c0f44ac"},
    {kBase + 34280u, "3a2e5127cd836c5a2e3906d309f074b6321f8075fcd29c0bdc10e6092a2bb7b5"},
    {kBase + 134271u, "c8093980b8be4c9624f46c92b691af9eda58a98b54fbbe8934b9b3792fed4646"},
    {kBase + 134272u, "e3faaad4443d5d95f087657bc5fb6f8a987a97e596053b4010614369a5f7863c"},
    {kBase + 4294967295u, "3d094cf1f40bb55790ee2598f9baa701cb9292f03465cbf7006f38aaa11d7344"},
    {kBase + 4294967294u, "f46a39f29317247cf9e2cd00032f0eed96310e49afe652c9ecfe5682db375324"},
    {kBase + 52734659u, "27d69e828875619d7b2888a27143a3d1ea672b5e991fe8ad857b9d697638c271"},
    {kBase + 1687223626u, "63165bcb102d672bedf46a5bd1435fade062244bae2b20e75dd8e296c9406fc2"},
    {kBase + 2937174705u, "4c88100ae8ee00d80eb4992fd35f77537d1abcb14649ea637fef99c5877c190a"},
    {kBase + 3253834971u, "6eb7d198d8e549621ca22000c9be9a3ceb9d91fd77d243c9410717c939619cb5"},
    {kBase + 3181089886u, "bed5ef5811a0e0f92ffe64772708846630c03b147544973486dc0a9d876a4ca4"},
    {kBase + 2843984136u, "75c2ce678954b8d99bd4cbedda616fa10d86c652ad8a09965df68edd5db16d10"},
    {0u, "5feceb66ffc86f38d952786c6d696c79c2dbc239dd4e91b46729d73a27fb57e9"},
    {7u, "7902699be42c8a8e46fbbb4501726517e86b22c56a189f7625a6da49081b2451"},
    {18446744073709551615u, "2cdb26265b4dc65e3b44d694f121fd6de99b9e4b8ae7f08d84bfa9537635ae43"},
    {76561197960265727u, "0c587251628b4934e80b973b18080150c614e4ca79b76fd98f36ed12e834deb8"},
    {103582791429521413u, "0d47610ba04d640702fe09e38c5ef302261a2db8117573d8928574e461a4ed13"},
};
constexpr std::size_t kCases = std::size(kDayzCases);
constexpr std::size_t kPublicCases = 16;

std::string Hex(const DayzBytes& digest) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) text.append({kHex[byte >> 4], kHex[byte & 15]});
    return text;
}

DayzBytes Bytes(std::string_view hex) {
    DayzBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        bytes[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    }
    return bytes;
}

DayzBytes DayzOf(AccountNumber account) {
    return DayzDigestOf(static_cast<std::uint64_t>(SteamId64Of(account)));
}

// Each width this CPU runs (GuidSearch.LaneWidthsThisCpuCannotRun names the others); every
// rotation puts each id in every lane, and each count leaves the digests past it alone.
TEST(DayzSearch, EveryLaneWidthWritesEachIdsDigest) {
    const DayzBytes untouched{0xEE};
    for (const GuidLanes lanes : SupportedGuidLanes()) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{15},
                                        std::size_t{16}, std::size_t{17}, kCases}) {
            for (std::size_t rotation = 0; rotation < kCases; ++rotation) {
                std::vector<std::uint64_t> ids;
                for (std::size_t i = 0; i < count; ++i)
                    ids.push_back(kDayzCases[(rotation + i) % kCases].id);
                std::vector<DayzBytes> digests(count + 1, untouched);
                DayzDigests(lanes, ids, digests);
                for (std::size_t i = 0; i < count; ++i) {
                    const DayzCase& expected = kDayzCases[(rotation + i) % kCases];
                    ASSERT_EQ(Hex(digests[i]), expected.digest)
                        << GuidLanesName(lanes) << ", count " << count << ", lane " << i;
                }
                ASSERT_EQ(digests[count], untouched) << GuidLanesName(lanes) << ", count " << count;
            }
        }
    }
}

TEST(DayzSearch, RoundsRunBackwardsMeetTheRoundsRunForwards) {
    std::vector<AccountNumber> accounts;
    for (std::size_t i = 0; i < kPublicCases; ++i)
        accounts.push_back(static_cast<AccountNumber>(kDayzCases[i].id - kBase));
    std::mt19937 random(31);
    for (int i = 0; i < 2000; ++i) accounts.push_back(static_cast<AccountNumber>(random()));
    for (const AccountNumber account : accounts) {
        const DayzBytes bytes = DayzOf(account);
        std::uint8_t digest[32];
        std::copy(bytes.begin(), bytes.end(), digest);
        ASSERT_EQ(guidsearch::ForwardWord57(account), guidsearch::ReverseToWord57(digest))
            << account;
    }
    // And they tell accounts apart.
    EXPECT_NE(guidsearch::ForwardWord57(34271), guidsearch::ForwardWord57(34272));
}

// Ranges that start and end mid-share and mid-digit, cross shares and last digits, and
// reach both ends of the accounts; each with targets planted at its ends and at the share
// and digit edges inside it, and targets no account of it has.
struct PlantedRange {
    std::uint64_t begin, end;
    std::vector<AccountNumber> planted;
};
const std::vector<PlantedRange>& Ranges() {
    static const std::vector<PlantedRange> ranges = {
        {0, 100, {0, 1, 9, 10, 57, 99}},
        {34265, 34300, {34265, 34271, 34272, 34279, 34280, 34299}},
        {4000, 140000, {4000, 34271, 34272, 100000, 134271, 134272, 139999}},
        {4294967000u, 4294967296u, {4294967000u, 4294967294u, 4294967295u}},
    };
    return ranges;
}

TEST(DayzSearch, EveryWidthAndWayOfFilteringFindsPlantedTargetsAndNothingElse) {
    // Compared directly; and in a bitmap so small (2^10 bits) that most words pass it.
    guidsearch::FilterPlan bitmap;
    bitmap.max_direct = 0;
    bitmap.bits_per_target = 1;
    const guidsearch::FilterPlan plans[] = {{}, bitmap};
    const auto table = guidsearch::LaneTable();
    for (const GuidLanes lanes : SupportedGuidLanes()) {
        for (const guidsearch::FilterPlan& plan : plans) {
            for (const PlantedRange& range : Ranges()) {
                std::vector<DayzBytes> digests;
                for (const AccountNumber account : range.planted)
                    digests.push_back(DayzOf(account));
                // Outside the range, and no account's at all.
                digests.push_back(DayzOf(static_cast<AccountNumber>(range.end % (1ull << 32))));
                digests.push_back(DayzOf(static_cast<AccountNumber>(range.begin - 1)));
                digests.push_back(Bytes(kDayzCases[kCases - 1].digest));
                guidsearch::DayzTargets targets(digests, plan);
                guidsearch::ScanDayzRange(targets, table[lanes.row].dayz_scan, range.begin,
                                          range.end);
                const std::string where = std::string(GuidLanesName(lanes)) + ", from " +
                                          std::to_string(range.begin) +
                                          (plan.max_direct == 0 ? ", bitmap" : ", direct");
                for (std::size_t i = 0; i < range.planted.size(); ++i) {
                    EXPECT_EQ(targets.AccountOf(i), range.planted[i]) << where;
                }
                for (std::size_t i = range.planted.size(); i < digests.size(); ++i) {
                    EXPECT_EQ(targets.AccountOf(i), std::nullopt) << where << ", target " << i;
                }
                EXPECT_EQ(targets.found(), range.planted.size()) << where;
            }
        }
    }
}

// The plan as it ships compares up to Filter::kMaxDirect (16) DayZ ids directly and more in
// a bitmap: 16 and 17 ids each take their way, and each finds every id (the last place
// one to find; the middle one outside the range, not found) across a share's end.
TEST(DayzSearch, ThePlansEdgeTakesItsWayAndFindsEveryTarget) {
    static_assert(guidsearch::Filter::kMaxDirect == 16);
    constexpr AccountNumber kFirst = 34200, kLast = 34400;  // 34272: a share's first
    for (const std::size_t size : {std::size_t{16}, std::size_t{17}}) {
        std::vector<std::optional<AccountNumber>> expected;
        for (std::size_t i = 0; i < size; ++i)
            expected.push_back(
                static_cast<AccountNumber>(kFirst + i * (kLast - kFirst) / (size - 1)));
        expected[size / 2] = std::nullopt;
        std::vector<DayzBytes> digests;
        for (const auto& account : expected) digests.push_back(DayzOf(account.value_or(kLast + 1)));
        const std::string name = std::to_string(size) + " ids";
        EXPECT_EQ(guidsearch::DayzTargets(digests).filter().bitmap == nullptr, size == 16) << name;
        for (const GuidLanes lanes : SupportedGuidLanes()) {
            guidsearch::DayzTargets targets(digests);
            guidsearch::ScanDayzRange(targets, guidsearch::LaneTable()[lanes.row].dayz_scan, kFirst,
                                      std::uint64_t{kLast} + 1);
            std::vector<std::optional<AccountNumber>> found;
            for (std::size_t i = 0; i < size; ++i) found.push_back(targets.AccountOf(i));
            EXPECT_EQ(found, expected) << name << ", " << GuidLanesName(lanes);
        }
    }
}

TEST(DayzSearch, GuidsAndDayzIdsAreAnsweredInTheOrderGiven) {
    const std::vector<AccountDigest> targets = {
        DayzOf(34272),
        GuidDigestOf(SteamId64Of(34271)),
        DayzOf(999999),  // outside the range
        DayzOf(34100),
        GuidDigestOf(SteamId64Of(999999)),  // outside the range
        GuidDigestOf(SteamId64Of(40000)),
        DayzOf(34272),  // twice
    };
    const std::vector<std::optional<AccountNumber>> expected = {
        34272, 34271, std::nullopt, 34100, std::nullopt, 40000, 34272};
    for (const GuidLanes lanes : SupportedGuidLanes()) {
        GuidSearchOptions options;
        options.first = 30000;
        options.last = 140000;
        options.jobs = 2;
        options.lanes = lanes;
        std::size_t last_found = 0;
        options.progress = [&](const GuidSearchProgress& p) { last_found = p.found; };
        const GuidSearchResult result = FindGuids(targets, options);
        EXPECT_EQ(result.accounts, expected) << GuidLanesName(lanes);
        EXPECT_EQ(last_found, 5u) << GuidLanesName(lanes);
        EXPECT_EQ(result.accounts_done, 110001u) << GuidLanesName(lanes);
    }
    // DayZ ids alone, and found before the end: the search stops.
    GuidSearchOptions options;
    options.last = 4000000;
    const std::vector<AccountDigest> dayz = {DayzOf(12), DayzOf(5)};
    const GuidSearchResult result = FindGuids(dayz, options);
    EXPECT_EQ(result.accounts, (std::vector<std::optional<AccountNumber>>{12, 5}));
    EXPECT_LT(result.accounts_done, 4000001u);
}

// The estimate's rate, from every width's DayZ scan: each row has one, and it runs.
TEST(DayzSearch, EveryWidthHasARate) {
    for (const GuidLanes lanes : SupportedGuidLanes()) {
        const double rate = DayzSearchRatePerThread(lanes);
        EXPECT_GT(rate, 1000.0) << GuidLanesName(lanes);
        EXPECT_LT(rate, 1e12) << GuidLanesName(lanes);
    }
}

// Every public individual account in one pass, GUIDs and DayZ ids together: random
// accounts found, and an id no account has searched for to the last account.
TEST(DayzSearch, WholePassFindsRandomAccountsBesideGuids) {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    std::vector<AccountNumber> accounts;
    for (int i = 0; i < 3; ++i) accounts.push_back(static_cast<AccountNumber>(random()));
    const std::vector<AccountDigest> targets = {
        DayzOf(accounts[0]), GuidDigestOf(SteamId64Of(accounts[1])),
        Bytes(kDayzCases[kCases - 1].digest), DayzOf(accounts[2])};
    const GuidSearchResult result = FindGuids(targets, {});
    std::printf("lanes %s, %llu accounts searched\n",
                std::string(GuidLanesName(result.lanes)).c_str(),
                static_cast<unsigned long long>(result.accounts_done));
    const std::vector<std::optional<AccountNumber>> expected = {accounts[0], accounts[1],
                                                                std::nullopt, accounts[2]};
    EXPECT_EQ(result.accounts, expected) << "seed " << seed;
    EXPECT_EQ(result.accounts_done, std::uint64_t{1} << 32);
}

}  // namespace
}  // namespace vessmark
