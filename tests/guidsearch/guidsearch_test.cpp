// The GUID search: the steps run backwards against the forward MD5, every lane width
// this CPU offers against the plain-integer path on the same ranges, the range's ends,
// absent GUIDs, cancelling, and one pass over all 2^32 accounts.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "guidsearch/guidsearch.h"
#include "guidsearch/lanes.h"
#include "identity/identity.h"

namespace vessmark {
namespace {

GuidBytes GuidOf(AccountNumber account) {
    std::string text;
    AppendGuid(text, SteamId64Of(account));
    return *ParseGuidHex(text);
}

TEST(GuidSearch, ParsesGuidHexOfEitherCase) {
    const GuidBytes expected = GuidOf(2147483648u);  // 4f070128fd4a7ed014d494c1363fade1
    EXPECT_EQ(ParseGuidHex("4f070128fd4a7ed014d494c1363fade1"), expected);
    EXPECT_EQ(ParseGuidHex("4F070128FD4A7ED014D494C1363FADE1"), expected);
    for (std::string_view bad :
         {"", "4f070128fd4a7ed014d494c1363fade", "4f070128fd4a7ed014d494c1363fade1a",
          "4f070128fd4a7ed014d494c1363fadeg", " 4f070128fd4a7ed014d494c1363fade"}) {
        EXPECT_FALSE(ParseGuidHex(bad)) << bad;
    }
}

// The words a target is filtered on come from its digest run backwards, through steps
// 63..55 for many targets and on to step 48 for few, given the upper half: they must
// equal what the forward steps give for the account.
TEST(GuidSearch, StepsRunBackwardsMeetTheForwardSteps) {
    std::mt19937 random(7);
    std::vector<AccountNumber> accounts = {0,          1,           0xFFFF,     0x10000,
                                           0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    for (int i = 0; i < 200; ++i) accounts.push_back(static_cast<AccountNumber>(random()));
    for (AccountNumber account : accounts) {
        const GuidBytes guid = GuidOf(account);
        std::uint8_t digest[16];
        std::copy(guid.begin(), guid.end(), digest);
        const guidsearch::State55 state = guidsearch::ReverseToStep55(digest);
        EXPECT_EQ(guidsearch::ReverseToWord51(state), guidsearch::ForwardWord51(account))
            << account;
        EXPECT_EQ(guidsearch::ReverseToWord44(state, account >> 16),
                  guidsearch::ForwardWord44(account))
            << account;
        // Another account's digest gives other words (almost always; these do).
        const AccountNumber other = account ^ 0x00010001u;
        EXPECT_NE(guidsearch::ReverseToWord51(state), guidsearch::ForwardWord51(other));
        EXPECT_NE(guidsearch::ReverseToWord44(state, other >> 16),
                  guidsearch::ForwardWord44(other));
    }
}

struct RangeCase {
    const char* name;
    AccountNumber first, last;
    std::vector<AccountNumber> present;  // GUIDs of accounts in the range: found
    std::vector<AccountNumber> absent;   // GUIDs of accounts outside it: not found
};

std::vector<RangeCase> RangeCases() {
    std::vector<RangeCase> cases = {
        // The first account, two GUIDs of one range, and the accounts just outside.
        {"first accounts", 0, 150000, {0, 1, 70001, 131071, 131072, 150000}, {150001, 0xFFFFFFFFu}},
        // The last account; a range that starts mid-register and crosses an upper half.
        {"last accounts",
         0xFFFFFFFFu - 140001,
         0xFFFFFFFFu,
         {0xFFFFFFFFu, 0xFFFFFFFFu - 140001, 0xFFFF0000u, 0xFFFEFFFFu},
         {0xFFFFFFFFu - 140002, 0}},
        // One account alone.
        {"one account", 123456789, 123456789, {123456789}, {123456788, 123456790}},
    };
    // More targets than are compared directly: the bitmap filter, hits in every lane.
    RangeCase many{"many targets", 0x12345677, 0x12345677 + 200000, {}, {}};
    for (AccountNumber i = 0; i < 64; ++i) many.present.push_back(many.first + 3 + i * 3109);
    for (AccountNumber i = 0; i < 16; ++i) many.absent.push_back(many.last + 1 + i * 977);
    cases.push_back(many);
    return cases;
}

TEST(GuidSearch, EveryLaneWidthFindsWhatPlainIntegersFind) {
    const std::vector<GuidLanes> widths = SupportedGuidLanes();
    std::string offered;
    for (GuidLanes lanes : widths) offered.append(" ").append(GuidLanesName(lanes));
    std::printf("lane widths this CPU offers:%s\n", offered.c_str());
    for (const RangeCase& c : RangeCases()) {
        std::vector<GuidBytes> targets;
        for (AccountNumber a : c.present) targets.push_back(GuidOf(a));
        for (AccountNumber a : c.absent) targets.push_back(GuidOf(a));
        // A GUID no account has (MD5 of other input altogether).
        targets.push_back(*ParseGuidHex("d41d8cd98f00b204e9800998ecf8427e"));
        std::vector<std::optional<AccountNumber>> expected;
        for (AccountNumber a : c.present) expected.push_back(a);
        expected.resize(targets.size());

        std::optional<std::vector<std::optional<AccountNumber>>> scalar;
        for (GuidLanes lanes : widths) {
            GuidSearchOptions options;
            options.first = c.first;
            options.last = c.last;
            options.lanes = lanes;
            options.jobs = 2;
            const GuidSearchResult result = FindGuids(targets, options);
            EXPECT_EQ(result.lanes, lanes);
            EXPECT_FALSE(result.cancelled);
            EXPECT_EQ(result.accounts, expected) << c.name << ", " << GuidLanesName(lanes);
            if (!scalar) scalar = result.accounts;
            EXPECT_EQ(result.accounts, *scalar) << c.name << ", " << GuidLanesName(lanes);
            EXPECT_EQ(result.accounts_done, std::uint64_t{c.last} - c.first + 1);
        }
    }
}

TEST(GuidSearch, FindsAllOfAMillionTargetsInOnePass) {
    // A million GUIDs at once, of accounts spread one in 16 over 16 million: each must
    // come back at its own index.
    std::vector<GuidBytes> targets;
    constexpr AccountNumber kFirst = 0x20000000;
    for (AccountNumber i = 0; i < 1'000'000; ++i)
        targets.push_back(GuidOf(kFirst + i * 16 + i % 16));
    GuidSearchOptions options;
    options.first = kFirst;
    options.last = kFirst + 16'000'000 - 1;
    const GuidSearchResult result = FindGuids(targets, options);
    ASSERT_EQ(result.accounts.size(), targets.size());
    std::size_t wrong = 0;
    for (AccountNumber i = 0; i < targets.size(); ++i) {
        wrong += result.accounts[i] != std::optional<AccountNumber>(kFirst + i * 16 + i % 16);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(GuidSearch, StopsWhenCancelled) {
    const std::vector<GuidBytes> targets = {*ParseGuidHex("d41d8cd98f00b204e9800998ecf8427e")};
    std::atomic<bool> cancel{false};
    int calls = 0;
    GuidSearchOptions options;
    options.cancel = &cancel;
    options.progress_interval = std::chrono::milliseconds(10);
    options.progress = [&](const GuidSearchProgress& progress) {
        EXPECT_EQ(progress.accounts_total, std::uint64_t{1} << 32);
        if (++calls == 2) cancel = true;
    };
    const GuidSearchResult result = FindGuids(targets, options);
    EXPECT_TRUE(result.cancelled);
    EXPECT_LT(result.accounts_done, std::uint64_t{1} << 32);
    EXPECT_EQ(result.accounts, std::vector<std::optional<AccountNumber>>{std::nullopt});

    // Cancelled before it starts: nothing searched.
    const GuidSearchResult none = FindGuids(targets, options);
    EXPECT_TRUE(none.cancelled);
    EXPECT_EQ(none.accounts_done, 0u);
}

// The whole space, as vessmark-id searches it: accounts picked at random each run.
TEST(GuidSearch, WholePassFindsRandomAccounts) {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    std::vector<AccountNumber> accounts;
    for (int i = 0; i < 3; ++i) accounts.push_back(static_cast<AccountNumber>(random()));
    std::vector<GuidBytes> targets;
    for (AccountNumber a : accounts) targets.push_back(GuidOf(a));
    targets.push_back(*ParseGuidHex("00000000000000000000000000000000"));
    GuidSearchOptions options;
    const GuidSearchResult result = FindGuids(targets, options);
    std::printf("lanes %s, %llu accounts searched\n",
                std::string(GuidLanesName(result.lanes)).c_str(),
                static_cast<unsigned long long>(result.accounts_done));
    const std::vector<std::optional<AccountNumber>> expected = {accounts[0], accounts[1],
                                                                accounts[2], std::nullopt};
    EXPECT_EQ(result.accounts, expected) << "seed " << seed;
    EXPECT_EQ(result.accounts_done, std::uint64_t{1} << 32);
}

}  // namespace
}  // namespace vessmark
