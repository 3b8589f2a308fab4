// --find-guids in-process: GUIDs among other ids and lines answered in their order after
// one search for all of them, GUIDs no public account has, the flag's absence, its
// usage errors, the progress line, and an interrupted search. The search itself is
// guidsearch's, over a small range of accounts here (tests/guidsearch covers the rest).

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "guidsearch/guidsearch.h"
#include "idtool/cli.h"
#include "idtool/options.h"
#include "idtool/progress.h"
#include "memory_io.h"

namespace vessmark {
namespace {

constexpr AccountNumber kFirst = 12200000;  // the accounts the test search covers
constexpr AccountNumber kLast = 12300000;

std::string GuidText(AccountNumber account) {
    std::string text;
    AppendGuid(text, SteamId64Of(account));
    return text;
}

std::string Id64Text(AccountNumber account) {
    return std::to_string(SteamId64Of(account));
}

// The real search, over kFirst..kLast only, noting how it was asked.
struct SmallSearch {
    explicit SmallSearch(MemoryIo& memory) {
        memory.io.find_guids = [this](std::span<const AccountDigest> guids,
                                      const GuidSearchOptions& options) {
            ++calls;
            targets = guids.size();
            jobs = options.jobs;
            GuidSearchOptions small = options;
            small.first = kFirst;
            small.last = kLast;
            if (before) before(small);
            return FindGuids(guids, small);
        };
    }
    int calls = 0;
    std::size_t targets = 0;
    unsigned jobs = 0;
    std::function<void(const GuidSearchOptions&)> before;
};

TEST(FindGuids, LinesKeepTheirOrderAndGuidsAreAnsweredAsTheirIds) {
    const std::string a = GuidText(12229257);
    std::string b = GuidText(kLast);
    for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string absent = GuidText(kLast + 1);  // outside the range searched
    const std::string input = "12229257\n" + a + "\n# a comment\n\nnonsense\n  " + b + "\t\n" +
                              absent + "\r\n" + a + "\n";
    MemoryIo memory(input, 5);
    SmallSearch search(memory);
    EXPECT_EQ(memory.Run({"--find-guids", "--field", "id64"}), kExitRejected);
    EXPECT_EQ(memory.out, Id64Text(12229257) + "\n" + Id64Text(12229257) + "\n\n\n\n" +
                              Id64Text(kLast) + "\n\n" + Id64Text(12229257) + "\n");
    EXPECT_EQ(search.calls, 1);
    EXPECT_EQ(search.targets, 4u);  // every GUID line, in one pass
    EXPECT_NE(memory.err.find("line 5: 'nonsense' is not a Steam account id"), std::string::npos)
        << memory.err;
    EXPECT_NE(memory.err.find("line 7: '" + absent +
                              "' was not found: no public Steam account has this GUID"),
              std::string::npos)
        << memory.err;
}

TEST(FindGuids, AnswersAreWhatTheirIdsWouldGive) {
    for (const std::vector<std::string_view>& format :
         {std::vector<std::string_view>{}, {"--json"}, {"--field", "friend"}}) {
        const std::string guid = GuidText(12229257);
        const std::string id64 = Id64Text(12229257);
        MemoryIo by_id;
        std::vector<std::string_view> args = format;
        args.push_back(id64);
        ASSERT_EQ(by_id.Run(args), kExitConverted);

        MemoryIo by_guid;
        SmallSearch search(by_guid);
        args = format;
        args.push_back("--find-guids");
        args.push_back(guid);
        ASSERT_EQ(by_guid.Run(args), kExitConverted) << by_guid.err;
        std::string expected = by_id.out;
        // JSON quotes the input as given; the table and JSON say what it was read as.
        if (const std::size_t at = expected.find(id64); format.size() == 1 && at != expected.npos) {
            expected.replace(at, id64.size(), guid);
        }
        if (const std::size_t at = expected.rfind("id64"); format.size() < 2) {
            expected.replace(at, 4, "guid");
        }
        EXPECT_EQ(by_guid.out, expected);
        EXPECT_EQ(by_guid.err, "");
    }
}

TEST(FindGuids, WithoutTheFlagAGuidIsRejectedAndNothingSearched) {
    const std::string input = GuidText(12229257) + "\n12229257\n";
    MemoryIo memory(input);
    SmallSearch search(memory);
    EXPECT_EQ(memory.Run({"--field", "account"}), kExitRejected);
    EXPECT_EQ(memory.out, "\n12229257\n");
    EXPECT_EQ(search.calls, 0);
    EXPECT_NE(memory.err.find("a GUID names no account by itself; vessmark-id --find-guids "
                              "searches every public account for it, about "),
              std::string::npos)
        << memory.err;
    EXPECT_NE(memory.err.find(" on this computer\n"), std::string::npos) << memory.err;
}

// DayZ ids among GUIDs and other lines: one search for all of them, each answered in its
// line's place, whichever alphabet and with or without its '='; a near miss told what is
// wrong, one no account has rejected as a GUID would be.
TEST(FindGuids, DayzIdsAreFoundWithTheGuidsInOnePass) {
    // Written out from Python's hashlib and base64: 12229257's, kLast's in the standard
    // alphabet without its '=' (URL-safe: dgJV1_AvGNr5qFHEkT-4...), and kLast + 1's.
    const std::string dayz = "zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=";
    const std::string standard = "dgJV1/AvGNr5qFHEkT+4pO1BHkDTZJ16bDav2WkGoak";
    const std::string absent = "RG0y10xb8VyXo6p1oiAP--kyg2Tqg50aGqE44gMHaVQ=";
    const std::string input = dayz + "\n" + GuidText(kFirst) + "\n" + standard + "\n" +
                              dayz.substr(0, 42) + "\n" + absent + "\nSTEAM:110000100BA9A89\n";
    MemoryIo memory(input, 7);
    SmallSearch search(memory);
    EXPECT_EQ(memory.Run({"--find-guids", "--csv"}), kExitRejected);
    EXPECT_EQ(search.calls, 1);
    EXPECT_EQ(search.targets, 4u);  // the GUID and three DayZ ids, in one pass
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < memory.out.size();) {
        const std::size_t end = memory.out.find("\r\n", at);
        lines.push_back(memory.out.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 7u) << memory.out;
    EXPECT_TRUE(lines[1].starts_with(dayz + ",12229257,")) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(",dayz,")) << lines[1];
    EXPECT_NE(lines[2].find("," + Id64Text(kFirst) + ","), std::string::npos) << lines[2];
    EXPECT_TRUE(lines[2].ends_with(",guid,")) << lines[2];
    EXPECT_NE(lines[3].find("," + Id64Text(kLast) + ","), std::string::npos) << lines[3];
    EXPECT_TRUE(lines[6].starts_with("STEAM:110000100BA9A89,12229257,")) << lines[6];
    EXPECT_TRUE(lines[6].ends_with(",,individual,public,1,fivem,")) << lines[6];
    EXPECT_EQ(memory.err,
              "vessmark-id: line 4: '" + dayz.substr(0, 42) +
                  "' is not a Steam account id: a DayZ id is 44 characters of Base64 ending in =, "
                  "or the 43 before it\n"
                  "vessmark-id: line 5: '" +
                  absent + "' was not found: no public Steam account has this DayZ id\n");
}

TEST(FindGuids, WithoutTheFlagADayzIdGetsTheGuidsHint) {
    MemoryIo memory("zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=\n");
    SmallSearch search(memory);
    EXPECT_EQ(memory.Run({"--field", "form"}), kExitRejected);
    EXPECT_EQ(memory.out, "\n");
    EXPECT_EQ(search.calls, 0);
    EXPECT_NE(memory.err.find("a DayZ id names no account by itself; vessmark-id --find-guids "
                              "searches every public account for it, about "),
              std::string::npos)
        << memory.err;
    EXPECT_NE(memory.err.find(" on this computer\n"), std::string::npos) << memory.err;
}

TEST(FindGuids, UsageErrors) {
    const struct {
        std::vector<std::string_view> args;
        std::string_view problem;
    } cases[] = {
        {{"--find-guids", "--local"}, "--find-guids and --local cannot be combined"},
        {{"--active", "--find-guids"}, "--find-guids and --active cannot be combined"},
        {{"--find-guids", "--jobs", "0"}, "--jobs must be a whole number from 1 to 1024"},
        {{"--find-guids", "--jobs=1025"}, "--jobs must be a whole number from 1 to 1024"},
        {{"--find-guids", "--jobs", "two"}, "--jobs must be a whole number from 1 to 1024"},
        {{"--find-guids", "--jobs"}, "--jobs must be a whole number from 1 to 1024"},
        {{"--jobs", "2", "12229257"}, "--jobs is for --find-guids"},
    };
    for (const auto& c : cases) {
        MemoryIo memory;
        SmallSearch search(memory);
        EXPECT_EQ(memory.Run(c.args), kExitUsage);
        EXPECT_EQ(memory.err.substr(0, memory.err.find('\n')),
                  "vessmark-id: " + std::string(c.problem));
        EXPECT_EQ(memory.out, "");
        EXPECT_EQ(search.calls, 0);
    }
    // --resolve answers its own lines beside the GUIDs'.
    const std::string_view both[] = {"--find-guids", "--resolve"};
    const ParsedOptions parsed = ParseOptions(both, std::nullopt);
    EXPECT_EQ(parsed.usage_problem, "");
    EXPECT_TRUE(parsed.options.find_guids && parsed.options.resolve);
}

TEST(FindGuids, ThreadsAreJobsOrEveryUsableProcessor) {
    const std::string guid = GuidText(12229257);
    MemoryIo given;
    SmallSearch search_given(given);
    given.io.usable_processors = 5;
    EXPECT_EQ(given.Run({"--find-guids", "--jobs", "3", guid}), kExitConverted);
    EXPECT_EQ(search_given.jobs, 3u);

    MemoryIo usable;
    SmallSearch search_usable(usable);
    usable.io.usable_processors = 5;
    EXPECT_EQ(usable.Run({"--find-guids", guid}), kExitConverted);
    EXPECT_EQ(search_usable.jobs, 5u);
}

TEST(FindGuids, ProgressLineOnlyOnATerminal) {
    for (const bool terminal : {false, true}) {
        MemoryIo memory;
        SmallSearch search(memory);
        memory.io.error_is_terminal = terminal;
        search.before = [](const GuidSearchOptions& options) {
            ASSERT_EQ(static_cast<bool>(options.progress), false);
        };
        if (terminal) {
            search.before = [](const GuidSearchOptions& options) {
                ASSERT_TRUE(options.progress);
                options.progress({std::uint64_t{1} << 31, std::uint64_t{1} << 32, 0});
            };
        }
        EXPECT_EQ(memory.Run({"--find-guids", GuidText(12229257)}), kExitConverted);
        if (terminal) {
            EXPECT_NE(memory.err.find("\rvessmark-id: 50% searched, "), std::string::npos);
            EXPECT_TRUE(memory.err.ends_with("\r")) << "the line is erased at the end";
        } else {
            EXPECT_EQ(memory.err, "");
        }
    }
    EXPECT_EQ(SearchProgressText({std::uint64_t{1} << 31, std::uint64_t{1} << 32, 1}, 10.0, 3),
              "50% searched, 215 million accounts/s, 0:10 left, 1 of 3 GUIDs found");
    EXPECT_EQ(SearchProgressText({0, std::uint64_t{1} << 32, 0}, 0.0, 1),
              "0% searched, starting, 0 of 1 GUID found");
    EXPECT_EQ(SearchProgressText({0, std::uint64_t{1} << 32, 0}, 0.0, {0, 1}),
              "0% searched, starting, 0 of 1 DayZ id found");
    EXPECT_EQ(SearchProgressText({0, std::uint64_t{1} << 32, 2}, 0.0, {1, 2}),
              "0% searched, starting, 2 of 3 GUIDs and DayZ ids found");
}

TEST(FindGuids, InterruptedSearchWritesNoOutputAndExits130) {
    std::atomic<bool> interrupted{false};
    std::vector<bool> catching;
    const std::string input = "12229257\n" + GuidText(12229257) + "\n" + GuidText(kLast + 5) + "\n";
    MemoryIo memory(input);
    SmallSearch search(memory);
    memory.io.interrupted = &interrupted;
    memory.io.catch_interrupts = [&](bool on) { catching.push_back(on); };
    search.before = [&](const GuidSearchOptions& options) {
        EXPECT_EQ(options.cancel, &interrupted);
        interrupted = true;  // as Ctrl-C would, before the first piece of work
    };
    EXPECT_EQ(memory.Run({"--find-guids"}), kExitInterrupted);
    EXPECT_EQ(memory.out, "");
    EXPECT_EQ(memory.err,
              "vessmark-id: interrupted: 0% of the accounts searched, 0 of 2 GUIDs found; "
              "nothing written\n");
    EXPECT_EQ(catching, (std::vector<bool>{true, false}));
}

// A failure that is not the input's (no memory, a thread that cannot start) is said
// plainly, with its own status, and nothing of the batch is written.
TEST(FindGuids, InternalFailuresSayWhatAndExitWithTheirOwnStatus) {
    const struct {
        const char* what;
        std::function<void()> fail;
        std::string err_start;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "vessmark-id: out of memory\n"},
        {"a vector past its limit", [] { throw std::length_error("vector::_M_realloc_insert"); },
         "vessmark-id: out of memory\n"},
        {"no thread could start",
         [] {
             throw std::system_error(
                 std::make_error_code(std::errc::resource_unavailable_try_again));
         },
         "vessmark-id: cannot start a thread: "},
        {"anything else", [] { throw std::runtime_error("lanes table empty"); },
         "vessmark-id: internal failure: lanes table empty\n"},
        {"not even an exception", [] { throw 7; }, "vessmark-id: internal failure\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string input = "12229257\n" + GuidText(12229257) + "\n";
        MemoryIo memory(input);
        memory.io.find_guids = [&](std::span<const AccountDigest>, const GuidSearchOptions&) {
            c.fail();
            return GuidSearchResult{};
        };
        EXPECT_EQ(memory.Run({"--find-guids", "--jobs", "1024"}), kExitInternal);
        EXPECT_EQ(memory.out, "");
        EXPECT_EQ(memory.err.rfind(c.err_start, 0), 0u) << memory.err;
        // One line, and no type's name in it.
        EXPECT_EQ(std::count(memory.err.begin(), memory.err.end(), '\n'), 1) << memory.err;
        EXPECT_GT(memory.err.size(), c.err_start.size() - 1) << memory.err;
        EXPECT_EQ(memory.err.find("std::"), std::string::npos) << memory.err;
    }
}

// The progress line on a terminal 80 columns wide, a thousand GUIDs searched: at most 79
// characters, what is cut away first the rate, then the time left.
TEST(FindGuids, ProgressLineFitsTheTerminal) {
    constexpr std::uint64_t kAll = std::uint64_t{1} << 32;
    const GuidSearchProgress half{kAll / 2, kAll, 103};
    const struct {
        GuidSearchProgress progress;
        double seconds;
        std::size_t guids;
        std::size_t columns;
        std::string_view line;
    } cases[] = {
        // 84 characters: whole on 85 columns, without the rate on 84.
        {half, 10.0, 300, 85,
         "vessmark-id: 50% searched, 215 million accounts/s, 0:10 left, 103 of 300 GUIDs found"},
        {half, 10.0, 300, 84, "vessmark-id: 50% searched, 0:10 left, 103 of 300 GUIDs found"},
        {half, 10.0, 1000, 80, "vessmark-id: 50% searched, 0:10 left, 103 of 1000 GUIDs found"},
        // 61 characters: with the time left on 62 columns, without it on 61.
        {half, 10.0, 1000, 62, "vessmark-id: 50% searched, 0:10 left, 103 of 1000 GUIDs found"},
        {half, 10.0, 1000, 61, "vessmark-id: 50% searched, 103 of 1000 GUIDs found"},
        {half, 10.0, 1000, 30, "vessmark-id: 50% searched, 10"},
        {half, 10.0, 1000, 0, "vessmark-id: 50% searched, 0:10 left, 103 of 1000 GUIDs found"},
        {{0, kAll, 0}, 0.0, 1000, 80, "vessmark-id: 0% searched, starting, 0 of 1000 GUIDs found"},
        {{0, kAll, 0}, 0.0, 1000, 50, "vessmark-id: 0% searched, 0 of 1000 GUIDs found"},
        // Over an hour: hours, then minutes of the hour.
        {half, 3723.0, 1, 200,
         "vessmark-id: 50% searched, 1 million accounts/s, 1:02:03 left, 0 of 1 GUID found"},
        {half, 36000.0 + 59 * 60 + 59, 1, 200,
         "vessmark-id: 50% searched, 0 million accounts/s, 10:59:59 left, 0 of 1 GUID found"},
    };
    for (const auto& c : cases) {
        GuidSearchProgress progress = c.progress;
        if (c.guids == 1) progress.found = 0;
        EXPECT_EQ(FittedProgressText(progress, c.seconds, c.guids, c.columns), c.line)
            << c.columns << " columns";
    }
}

// Redrawn in place: a shorter line blanks what the longer one left, within the width, and
// the end erases the line.
TEST(FindGuids, ProgressRedrawsBlankWhatTheLastOneLeft) {
    constexpr std::uint64_t kAll = std::uint64_t{1} << 32;
    std::size_t columns = 200;
    std::vector<std::string> writes;
    ProgressLine line([&](std::string_view text) { writes.emplace_back(text); }, 1000,
                      [&] { return columns; });
    const struct {
        GuidSearchProgress progress;
        double seconds;
        std::size_t columns;
        std::string written;
    } steps[] = {
        {{0, kAll, 0}, 0.0, 200, "\rvessmark-id: 0% searched, starting, 0 of 1000 GUIDs found"},
        {{kAll / 2, kAll, 10},
         10.0,
         200,
         "\rvessmark-id: 50% searched, 215 million accounts/s, 0:10 left, 10 of 1000 GUIDs "
         "found"},
        // The rate down to two digits: one character shorter, one blank ("...foundd").
        {{kAll / 2, kAll, 10},
         22.6,
         200,
         "\rvessmark-id: 50% searched, 95 million accounts/s, 0:23 left, 10 of 1000 GUIDs "
         "found "},
        // A terminal made narrower: cut, and nothing blanked past its last column but one.
        {{kAll, kAll, 1000}, 20.0, 40, "\rvessmark-id: 100% searched, 1000 of 100"},
        {{kAll, kAll, 1000},
         20.0,
         80,
         "\rvessmark-id: 100% searched, 0:00 left, 1000 of 1000 GUIDs found"},
        {{kAll, kAll, 1000},
         20.0,
         60,
         "\rvessmark-id: 100% searched, 1000 of 1000 GUIDs found" + std::string(7, ' ')},
    };
    for (const auto& step : steps) {
        columns = step.columns;
        line.Draw(step.progress, step.seconds);
        EXPECT_EQ(writes.back(), step.written) << step.columns << " columns";
    }
    columns = 80;
    line.Erase();
    EXPECT_EQ(writes.back(), "\r" + std::string(52, ' ') + "\r");
    // Drawn again after the erase: nothing left to blank.
    line.Draw({kAll, kAll, 1000}, 20.0);
    EXPECT_EQ(writes.back(), "\rvessmark-id: 100% searched, 0:00 left, 1000 of 1000 GUIDs found");
}

// Each side of where the words change. An hour left is "1:00:00", never "60:00". A whole
// search is counted in seconds below 90 of them and in minutes from there, "about 2
// minutes" at 90 as the page says it (web/page/search.js, rounding half up as
// std::lround does), so that both say the same of the same computer.
TEST(FindGuids, DurationsOnEachSideOfTheirEdges) {
    constexpr std::uint64_t kAll = std::uint64_t{1} << 32;
    const struct {
        double seconds;
        std::string_view left;
    } lefts[] = {
        {59.4, "0:59"},      {59.5, "1:00"},      {3599.0, "59:59"},   {3599.4, "59:59"},
        {3599.5, "1:00:00"}, {3600.0, "1:00:00"}, {3601.0, "1:00:01"},
    };
    for (const auto& c : lefts) {
        // Half searched in this long: as long again left.
        const std::string text = SearchProgressText({kAll / 2, kAll, 0}, c.seconds, 1);
        EXPECT_NE(text.find(", " + std::string(c.left) + " left, "), std::string::npos)
            << c.seconds << " s: " << text;
    }
    const struct {
        double seconds;
        std::string_view said;
    } wholes[] = {
        {1.0, "about 1 second"},    {1.5, "about 2 seconds"},   {89.0, "about 89 seconds"},
        {89.4, "about 89 seconds"}, {89.5, "about 90 seconds"}, {90.0, "about 2 minutes"},
        {91.0, "about 2 minutes"},  {149.9, "about 2 minutes"}, {150.0, "about 3 minutes"},
    };
    for (const auto& c : wholes) {
        // The rate at which the whole space takes this long, on one thread.
        EXPECT_EQ(SearchTimeEstimate(static_cast<double>(kAll) / c.seconds, 1), c.said)
            << c.seconds << " s";
    }
}

// How long a whole search would take, as a GUID's rejection says it.
TEST(FindGuids, SearchTimeEstimate) {
    const struct {
        double rate_per_thread;
        unsigned threads;
        std::string_view said;
    } cases[] = {
        {100e6, 4, "about 11 seconds"},  // 2^32 / 4e8 = 10.7
        {100e6, 0, "about 43 seconds"},  // 0 threads: one
        {50e6, 1, "about 86 seconds"},
        {47e6, 1, "about 2 minutes"},  // 91.4 s
        {1e6, 1, "about 72 minutes"},  // 71.6 min
        {4e9, 8, "about 1 second"},
        {0, 1, "about 71582788 minutes"},  // no rate measured: one account a second
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchTimeEstimate(c.rate_per_thread, c.threads), c.said)
            << c.rate_per_thread << " x " << c.threads;
    }
}

}  // namespace
}  // namespace vessmark
