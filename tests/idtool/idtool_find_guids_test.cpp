// --find-guids in-process: GUIDs among other ids and lines answered in their order after
// one search for all of them, GUIDs no public account has, the flag's absence, its
// usage errors, the progress line, and an interrupted search. The search itself is
// guidsearch's, over a small range of accounts here (tests/guidsearch covers the rest).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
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
        memory.io.find_guids = [this](std::span<const GuidBytes> guids,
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
        // JSON quotes the input as given.
        if (const std::size_t at = expected.find(id64); format.size() == 1 && at != expected.npos) {
            expected.replace(at, id64.size(), guid);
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

}  // namespace
}  // namespace vessmark
