// The GUID search: the steps run backwards against the forward MD5, the lane widths a
// CPU's features allow, every lane width this CPU offers against the plain-integer path
// on the same ranges, the range's ends, absent GUIDs, cancelling, threads that cannot
// start, and one pass over all 2^32 accounts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "guidsearch/guidsearch.h"
#include "guidsearch/lanes.h"
#include "guidsearch/targets.h"
#include "identity/identity.h"

namespace vessmark {
namespace guidsearch {

// A way of filtering by its name in a failure's message.
void PrintTo(Compare compare, std::ostream* out) {
    constexpr const char* kNames[] = {"Direct44", "Bitmap44", "Words51"};
    *out << kNames[static_cast<int>(compare)];
}

}  // namespace guidsearch

namespace {

GuidBytes GuidOf(AccountNumber account) {
    std::string text;
    AppendGuid(text, SteamId64Of(account));
    return *ParseGuidHex(text);
}

std::string Names(const std::vector<GuidLanes>& lanes) {
    std::string names;
    for (GuidLanes l : lanes) names.append(names.empty() ? "" : " ").append(GuidLanesName(l));
    return names;
}

// The widths this build has that this CPU cannot run: named, as the tests cannot check them.
std::vector<GuidLanes> NotRunHere() {
    const std::vector<GuidLanes> supported = SupportedGuidLanes();
    std::vector<GuidLanes> missing;
    for (GuidLanes lanes : AllGuidLanes()) {
        if (std::find(supported.begin(), supported.end(), lanes) == supported.end())
            missing.push_back(lanes);
    }
    return missing;
}

// What a search without lanes asked for must run with: the widest this CPU runs, or the
// one VESSMARK_GUID_LANES names.
GuidLanes ExpectedDefault() {
    if (const char* forced = std::getenv("VESSMARK_GUID_LANES")) {
        std::printf("VESSMARK_GUID_LANES=%s\n", forced);
        if (const auto lanes = GuidLanesNamed(forced)) return *lanes;
    }
    GuidLanes widest;
    for (GuidLanes lanes : SupportedGuidLanes()) {
        if (GuidLaneWidth(lanes) > GuidLaneWidth(widest)) widest = lanes;
    }
    return widest;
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
        EXPECT_EQ(guidsearch::ReverseToWord52(state), guidsearch::ForwardWord52(account))
            << account;
        EXPECT_EQ(guidsearch::ReverseToWord44(state, account >> 16),
                  guidsearch::ForwardWord44(account))
            << account;
        // Another account's digest gives other words (almost always; these do).
        const AccountNumber other = account ^ 0x00010001u;
        EXPECT_NE(guidsearch::ReverseToWord51(state), guidsearch::ForwardWord51(other));
        EXPECT_NE(guidsearch::ReverseToWord52(state), guidsearch::ForwardWord52(other));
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
    if (!NotRunHere().empty())
        std::printf("not run, this CPU lacks them: %s\n", Names(NotRunHere()).c_str());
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

// Every way of filtering the targets (by their number, FilterPlan) on every width: each
// target found at its account, none that is absent, over a range that crosses upper
// halves. The sets include two targets that share word 51 (the same directory entry's
// word), and bitmaps so small that nearly every word collides in them, so nearly every
// account is checked in full.
TEST(GuidSearch, EveryWayOfFilteringFindsEveryTargetOnEveryWidth) {
    using guidsearch::Compare;
    using guidsearch::FilterPlan;
    constexpr AccountNumber kFirst = 0x12340000u - 70000, kLast = 0x12340000u + 130000;
    // Two accounts of the range with the same word 51: some five pairs are expected among
    // 200,001 accounts.
    std::vector<std::pair<std::uint32_t, AccountNumber>> words;
    for (AccountNumber a = kFirst; a <= kLast; ++a)
        words.push_back({guidsearch::ForwardWord51(a), a});
    std::sort(words.begin(), words.end());
    const auto pair = std::adjacent_find(words.begin(), words.end(),
                                         [](auto& x, auto& y) { return x.first == y.first; });
    ASSERT_NE(pair, words.end());
    std::vector<AccountNumber> present = {kFirst, kFirst + 1,   0x1233FFFFu,       0x12340000u,
                                          kLast,  pair->second, (pair + 1)->second};
    for (AccountNumber i = 0; i < 40; ++i) present.push_back(kFirst + 17 + i * 4999);
    const std::vector<AccountNumber> absent = {kFirst - 1, kLast + 1, 0, 0xFFFFFFFFu};

    const struct {
        const char* name;
        FilterPlan plan;
        std::size_t size;  // of the first targets
        Compare compare;
    } ways[] = {
        {"word 44 directly", {}, 4, Compare::Direct44},
        {"word 44 directly, as many as it takes",
         {},
         guidsearch::Filter::kMaxDirect,
         Compare::Direct44},
        {"word 44's bitmap", {}, 100, Compare::Bitmap44},
        {"word 44's bitmap, colliding",
         {.max_direct = 0, .bits44_per_target = 1, .max_bits44 = 10},
         100,
         Compare::Bitmap44},
        {"words 51 and 52", {.max_word44 = 0}, 100, Compare::Words51},
        {"words 51 and 52, colliding",
         {.max_word44 = 0, .bits_per_target = 1, .max_bits51 = 10, .max_bits52 = 10},
         100,
         Compare::Words51},
    };
    // The pair first, so that every way has it, then the others to find, the absent ones
    // early among them (one in three): the last target, in the direct comparison's last
    // place too, is one to find, so that a fault that drops the last place shows.
    std::vector<AccountNumber> others = present;
    others.erase(others.begin() + 5, others.begin() + 7);
    for (const auto& way : ways) {
        std::vector<AccountNumber> accounts = {present[5], present[6]};
        std::vector<std::optional<AccountNumber>> expected = {present[5], present[6]};
        auto next_other = others.cbegin();
        auto next_absent = absent.cbegin();
        while (accounts.size() < way.size) {
            if (next_absent != absent.end() && accounts.size() % 3 == 2 &&
                accounts.size() + 1 < way.size) {
                accounts.push_back(*next_absent++);
                expected.push_back(std::nullopt);
            } else if (next_other != others.end()) {
                accounts.push_back(*next_other);
                expected.push_back(*next_other++);
            } else {
                break;
            }
        }
        std::vector<GuidBytes> digests;
        for (AccountNumber a : accounts) digests.push_back(GuidOf(a));
        for (GuidLanes lanes : SupportedGuidLanes()) {
            guidsearch::Targets targets(digests, way.plan);
            ASSERT_EQ(targets.compare(), way.compare) << way.name;
            guidsearch::ScanFilter filter(targets);
            guidsearch::ScanRange(targets, guidsearch::LaneTable()[lanes.row].scan, filter, kFirst,
                                  std::uint64_t{kLast} + 1);
            for (std::size_t i = 0; i < accounts.size(); ++i) {
                EXPECT_EQ(targets.AccountOf(i), expected[i])
                    << way.name << ", " << GuidLanesName(lanes) << ", target " << i << " of "
                    << accounts.size() << ", account " << accounts[i];
            }
        }
    }
}

// The plan as it ships changes its way of filtering at two sizes: past Filter::kMaxDirect
// (16) targets word 44 goes to a bitmap, past 4,096 to words 51 and 52. Each size at either
// side of each edge takes its own way, and finds every target (one of them outside the
// range: not found) over a range that crosses an upper half, on every width and through
// FindGuids.
TEST(GuidSearch, ThePlansEdgesTakeTheirWayAndFindEveryTarget) {
    using guidsearch::Compare;
    static_assert(guidsearch::Filter::kMaxDirect == 16);
    static_assert(guidsearch::FilterPlan{}.max_word44 == 4096);
    const struct {
        std::size_t size;
        Compare compare;
    } edges[] = {{16, Compare::Direct44},
                 {17, Compare::Bitmap44},
                 {4096, Compare::Bitmap44},
                 {4097, Compare::Words51}};
    constexpr AccountNumber kFirst = 0x5432FFFFu - 6000;
    for (const auto& edge : edges) {
        // Accounts evenly apart across the upper half's end, the middle one's GUID
        // replaced by one outside the range.
        const auto apart = static_cast<AccountNumber>(12288 / edge.size);
        std::vector<AccountNumber> accounts;
        for (AccountNumber i = 0; i < edge.size; ++i) accounts.push_back(kFirst + apart * i);
        const AccountNumber last = accounts.back();
        std::vector<std::optional<AccountNumber>> expected(accounts.begin(), accounts.end());
        accounts[edge.size / 2] = last + 1;
        expected[edge.size / 2] = std::nullopt;
        std::vector<GuidBytes> digests;
        for (AccountNumber a : accounts) digests.push_back(GuidOf(a));
        const std::string name = std::to_string(edge.size) + " targets";

        EXPECT_EQ(guidsearch::Targets(digests).compare(), edge.compare) << name;
        for (GuidLanes lanes : SupportedGuidLanes()) {
            guidsearch::Targets targets(digests);
            guidsearch::ScanFilter filter(targets);
            guidsearch::ScanRange(targets, guidsearch::LaneTable()[lanes.row].scan, filter, kFirst,
                                  std::uint64_t{last} + 1);
            std::vector<std::optional<AccountNumber>> found;
            for (std::size_t i = 0; i < edge.size; ++i) found.push_back(targets.AccountOf(i));
            EXPECT_EQ(found, expected) << name << ", " << GuidLanesName(lanes);
        }
        GuidSearchOptions options;
        options.first = kFirst;
        options.last = last;
        options.jobs = 2;
        const GuidSearchResult result = FindGuids(digests, options);
        EXPECT_EQ(result.accounts, expected) << name << ", FindGuids";
    }
}

// Says which widths the test above could not run here, rather than passing silently.
TEST(GuidSearch, LaneWidthsThisCpuCannotRun) {
    const std::vector<GuidLanes> missing = NotRunHere();
    if (!missing.empty()) GTEST_SKIP() << "not run, this CPU lacks them: " << Names(missing);
}

// Which widths a CPU's features allow: a width needs its instructions and the operating
// system's saving of its registers, or a thread switch would corrupt them.
TEST(GuidSearch, LaneWidthsFollowTheCpusFeatures) {
    if (!GuidLanesNamed("avx512")) GTEST_SKIP() << "no x86-64 widths in this build";
    guidsearch::CpuFeatures all;
    all.osxsave = all.avx = all.avx2 = true;
    all.avx512f = all.avx512bw = all.avx512vl = true;
    all.xcr0 = 0xE7;  // x87, XMM, YMM, opmask, both parts of ZMM
    const auto without = [&](auto change) {
        guidsearch::CpuFeatures cpu = all;
        change(cpu);
        return cpu;
    };
    using F = guidsearch::CpuFeatures;
    const struct {
        const char* name;
        guidsearch::CpuFeatures cpu;
        const char* widths;
    } cases[] = {
        {"everything", all, "scalar sse2 avx2 avx512"},
        {"nothing past SSE2", F{}, "scalar sse2"},
        {"AVX-512F alone, without BW or VL", without([](F& c) { c.avx512bw = c.avx512vl = false; }),
         "scalar sse2 avx2"},
        {"AVX-512 without BW", without([](F& c) { c.avx512bw = false; }), "scalar sse2 avx2"},
        {"AVX-512 without VL", without([](F& c) { c.avx512vl = false; }), "scalar sse2 avx2"},
        {"AVX-512 without F", without([](F& c) { c.avx512f = false; }), "scalar sse2 avx2"},
        {"ZMM state not saved", without([](F& c) { c.xcr0 = 0x7; }), "scalar sse2 avx2"},
        {"opmask state not saved", without([](F& c) { c.xcr0 = 0xC7; }), "scalar sse2 avx2"},
        {"upper ZMM state not saved", without([](F& c) { c.xcr0 = 0xA7; }), "scalar sse2 avx2"},
        {"YMM state not saved", without([](F& c) { c.xcr0 = 0x3; }), "scalar sse2"},
        {"no XGETBV (OSXSAVE clear)", without([](F& c) { c.osxsave = false; }), "scalar sse2"},
        {"AVX2 without AVX", without([](F& c) { c.avx = false; }), "scalar sse2"},
        {"AVX-512 without AVX2", without([](F& c) { c.avx2 = false; }), "scalar sse2"},
        {"AVX2 alone", without([](F& c) {
             c.avx512f = c.avx512bw = c.avx512vl = false;
             c.xcr0 = 0x7;
         }),
         "scalar sse2 avx2"},
    };
    for (const auto& c : cases) {
        const std::vector<GuidLanes> lanes = guidsearch::LanesFor(c.cpu);
        EXPECT_EQ(Names(lanes), c.widths) << c.name;
    }
}

// Plain integers are many times slower than the widest lanes (bench/README.md): a search
// left to choose must take the widest.
TEST(GuidSearch, DefaultLanesAreTheWidestThisCpuRuns) {
    const GuidLanes expected = ExpectedDefault();
    EXPECT_EQ(GuidLanesName(DefaultGuidLanes()), GuidLanesName(expected));
    std::vector<GuidBytes> targets = {GuidOf(5)};
    GuidSearchOptions options;
    options.first = 0;
    options.last = 9;
    const GuidSearchResult result = FindGuids(targets, options);
    EXPECT_EQ(GuidLanesName(result.lanes), GuidLanesName(expected));
    EXPECT_EQ(result.accounts, std::vector<std::optional<AccountNumber>>{5});
    // Asked for a width this CPU cannot run: the default too.
    for (GuidLanes lanes : NotRunHere()) {
        options.lanes = lanes;
        EXPECT_EQ(GuidLanesName(FindGuids(targets, options).lanes), GuidLanesName(expected));
    }
}

// std::thread's constructor throws std::system_error when a thread cannot be started;
// this one does so from the start numbered fail_from on (0: the first).
std::function<std::thread(std::function<void()>)> FailingStarts(unsigned fail_from,
                                                                std::atomic<unsigned>& starts) {
    return [fail_from, &starts](std::function<void()> work) {
        if (starts++ >= fail_from) {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                    "thread limit");
        }
        return std::thread(std::move(work));
    };
}

// A thread that cannot be started leaves the search to those that could, with the same
// answers.
TEST(GuidSearch, SearchesWithTheThreadsThatStarted) {
    const std::vector<AccountNumber> present = {0, 70001, 3000000, 4194303};
    std::vector<GuidBytes> targets;
    for (AccountNumber a : present) targets.push_back(GuidOf(a));
    targets.push_back(GuidOf(4194304));  // just past the range
    std::vector<std::optional<AccountNumber>> expected(present.begin(), present.end());
    expected.push_back(std::nullopt);
    const struct { unsigned jobs, fail_from, ran; } cases[] = {{4, 2, 2}, {4, 1, 1}, {3, 3, 3}};
    for (const auto& c : cases) {
        std::atomic<unsigned> starts{0};
        GuidSearchOptions options;
        options.first = 0;
        options.last = 4194303;  // four pieces: every thread may take one
        options.jobs = c.jobs;
        options.start_thread = FailingStarts(c.fail_from, starts);
        const GuidSearchResult result = FindGuids(targets, options);
        EXPECT_EQ(result.threads, c.ran) << c.jobs << " asked, failing from " << c.fail_from;
        EXPECT_EQ(result.accounts, expected) << c.jobs << " asked, failing from " << c.fail_from;
        EXPECT_EQ(result.accounts_done, 4194304u);
    }
}

TEST(GuidSearch, ThrowsWhenNoThreadStarts) {
    const std::vector<GuidBytes> targets = {GuidOf(7)};
    std::atomic<unsigned> starts{0};
    GuidSearchOptions options;
    options.first = 0;
    options.last = 100;
    options.jobs = 3;
    options.start_thread = FailingStarts(0, starts);
    bool progressed = false;
    options.progress = [&](const GuidSearchProgress&) { progressed = true; };
    EXPECT_THROW(FindGuids(targets, options), std::system_error);
    EXPECT_EQ(starts.load(), 1u);  // no second try after the first failed
    EXPECT_FALSE(progressed);
}

// Whatever leaves the search early joins its threads first: an exception passing a
// joinable std::thread ends the program.
TEST(GuidSearch, AThrowingProgressLeavesNoThreadBehind) {
    const std::vector<GuidBytes> targets = {*ParseGuidHex("d41d8cd98f00b204e9800998ecf8427e")};
    GuidSearchOptions options;
    options.jobs = 2;
    options.progress_interval = std::chrono::milliseconds(1);
    options.progress = [](const GuidSearchProgress&) { throw std::runtime_error("progress"); };
    EXPECT_THROW(FindGuids(targets, options), std::runtime_error);
}

// The caller bounds the threads (vessmark-id's --jobs); the search takes as many as asked.
TEST(GuidSearch, TakesMoreThreadsThanAThousand) {
    const std::vector<GuidBytes> targets = {GuidOf(4194303)};
    std::atomic<unsigned> starts{0};
    GuidSearchOptions options;
    options.first = 0;
    options.last = 4194303;
    options.jobs = 1025;
    options.start_thread = FailingStarts(2000, starts);
    options.stop_when_all_found = false;
    const GuidSearchResult result = FindGuids(targets, options);
    EXPECT_EQ(starts.load(), 1025u);
    EXPECT_EQ(result.threads, 1025u);
    EXPECT_EQ(result.accounts, std::vector<std::optional<AccountNumber>>{4194303});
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

// A cancel that comes once every account has been searched, as Ctrl-C can just as the
// last piece ends, cancels nothing: the search is complete and says so, with a target it
// did not find (one outside the range) reported as not there, not as unknown. The second
// thread starts only once the first has searched everything, sets the cancel, and then
// works: the search cannot end before it has seen the cancel.
TEST(GuidSearch, ACancelAfterTheLastPieceKeepsTheFinishedSearch) {
    const std::vector<GuidBytes> targets = {GuidOf(3000000), GuidOf(4194304)};
    std::atomic<bool> cancel{false};
    std::promise<void> first_done;
    std::shared_future<void> first_done_seen = first_done.get_future().share();
    unsigned starts = 0;
    GuidSearchOptions options;
    options.first = 0;
    options.last = 4194303;  // four pieces, all of them the first thread's
    options.jobs = 2;
    options.cancel = &cancel;
    options.start_thread = [&](std::function<void()> work) {
        if (starts++ == 0) {
            return std::thread([&first_done, work = std::move(work)] {
                work();
                first_done.set_value();
            });
        }
        return std::thread([&cancel, first_done_seen, work = std::move(work)] {
            first_done_seen.wait();
            cancel = true;
            work();
        });
    };
    const GuidSearchResult result = FindGuids(targets, options);
    EXPECT_EQ(result.threads, 2u);
    EXPECT_EQ(result.accounts_done, 4194304u);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.accounts, (std::vector<std::optional<AccountNumber>>{3000000, std::nullopt}));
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
    EXPECT_EQ(GuidLanesName(result.lanes), GuidLanesName(ExpectedDefault()));
    const std::vector<std::optional<AccountNumber>> expected = {accounts[0], accounts[1],
                                                                accounts[2], std::nullopt};
    EXPECT_EQ(result.accounts, expected) << "seed " << seed;
    EXPECT_EQ(result.accounts_done, std::uint64_t{1} << 32);
}

}  // namespace
}  // namespace vessmark
