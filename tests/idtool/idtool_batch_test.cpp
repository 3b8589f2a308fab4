// The batch loop driven in-process: however the input arrives in pieces, the output
// is the same, one line per input line. How bytes become lines (encodings, a character
// split between reads) is convert/'s, tested in tests/convert/input_lines_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "convert/input_lines.h"
#include "fixture.h"
#include "idtool/cli.h"
#include "memory_io.h"

namespace vessmark {
namespace {

using namespace std::string_literals;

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

// Every line end ends a line, a lone CR too; the output has one line per input line,
// however the input arrives.
TEST(Batch, EveryLineEndAndReadSizeGivesTheSameLines) {
    const std::string blanks(65530, ' ');
    const struct {
        std::string input;
        std::string out;
        int exit_code = kExitConverted;
    } cases[] = {
        {"76561197972494985\r12229257\r\r# c\r", "12229257\n12229257\n\n\n"},
        {"1\r\n2\n\r3", "1\n2\n\n3\n"},
        {"\xFF\xFE"
         "1\0\r\0"
         "2\0\r\0\n\0"
         "3\0"
         "\r\0"s,
         "1\n2\n3\n"},
        {blanks + "76561197972494985\n", "12229257\n"},
        {"5" + std::string(65535, ' ') + "x" + std::string(200000, ' '), "\n", kExitRejected},
        {"5\n" + std::string(kMaxLine + 1, ' '), "5\n\n"},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{5}, std::size_t{65537}, c.input.size()}) {
            SCOPED_TRACE(testing::Message() << c.input.substr(0, 20) << " in pieces of " << piece);
            const Captured result = RunWithPieces({"--field", "account"}, c.input, piece);
            EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
            EXPECT_EQ(result.out, c.out);
        }
    }
}

// Every write that fails ends the run with 3 and says so, the help's and the version's
// too.
TEST(Batch, EveryFailedWriteExitsWithThree) {
    const std::vector<std::string_view> cases[] = {
        {"--help"}, {"--version"}, {"12229257"}, {"--field", "guid"}, {"--json", "-"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        MemoryIo memory("12229257\n");
        memory.io.write_output = [](std::string_view) {
            throw EStreamError("cannot write the output: No space left on device");
        };
        EXPECT_EQ(memory.Run(args), kExitStreamFailed);
        EXPECT_EQ(memory.err, "vessmark-id: cannot write the output: No space left on device\n");
    }
}

TEST(Batch, EmptyInputGivesNothing) {
    const Captured result = RunWithPieces({}, "", 1);
    EXPECT_EQ(result.exit_code, kExitConverted);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace vessmark
