// The batch loop driven in-process: however the input arrives in pieces, the output
// is the same, one line per input line.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "fixture.h"
#include "idtool/cli.h"
#include "memory_io.h"

namespace vessmark {
namespace {

struct Captured {
    int exit_code = -1;
    std::string out;
    std::string err;
    int output_writes = 0;
};

// Feeds input to the converter at most `piece` bytes per read.
Captured RunWithPieces(std::vector<std::string_view> args, std::string_view input,
                       std::size_t piece) {
    MemoryIo memory(input, piece);
    const int exit_code = memory.Run(args);
    return {exit_code, memory.out, memory.err, memory.output_writes};
}

std::size_t CountLines(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Batch, PiecesOfAnySizeGiveTheSameLines) {
    std::string input;
    std::string expected;
    for (const fixture::Row& row : fixture::kRows) {
        input.append(row.friend_code).append("\r\n").append("nonsense\n");
        input.append("  ").append(row.steam3).append("\n\n");
        expected.append(row.guid).append("\n\n").append(row.guid).append("\n\n");
    }
    input.append(fixture::kRows[0].friend_code);  // a last line without its line end
    expected.append(fixture::kRows[0].guid).append("\n");

    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, input.size()}) {
        SCOPED_TRACE(piece);
        const Captured result = RunWithPieces({"--field", "guid"}, input, piece);
        EXPECT_EQ(result.exit_code, kExitRejected);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(CountLines(result.err), std::size(fixture::kRows));  // "nonsense"
    }
}

// Lines longer than the read buffer, and output larger than one flush.
TEST(Batch, LongLinesAndLongOutputs) {
    std::string input(3 << 20, ' ');
    input.append("qpn-pmn\n");
    for (int i = 0; i < 40000; ++i) input.append("76561197972494985\n");
    const Captured result = RunWithPieces({"--json"}, input, input.size());
    EXPECT_EQ(result.exit_code, kExitConverted);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(CountLines(result.out), 40001u);
    EXPECT_GT(result.output_writes, 1);  // flushed along the way, not kept whole
    // The first and the last line differ only in the input they quote.
    std::string line = result.out.substr(0, result.out.find('\n'));
    ASSERT_EQ(line.rfind("{\"input\":\"qpn-pmn\",", 0), 0u);
    line.replace(10, 7, "76561197972494985");
    EXPECT_EQ(result.out.substr(result.out.size() - line.size() - 1), line + "\n");
}

TEST(Batch, EmptyInputGivesNothing) {
    const Captured result = RunWithPieces({}, "", 1);
    EXPECT_EQ(result.exit_code, kExitConverted);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace vessmark
