// The batch loop driven in-process: however the input arrives in pieces, the output
// is the same, one line per input line. How bytes become lines (encodings, a character
// split between reads) is convert/'s, tested in tests/convert/input_lines_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "convert/input_lines.h"
#include "convert/batch.h"
#include "convert/formats.h"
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
    line.replace(line.rfind("invite"), 6, "id64");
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

// Someone typing ids sees each answer before typing the next: everything a read brought
// is answered before the next read is asked for.
TEST(Batch, TypedIdsAreAnsweredBeforeTheNextRead) {
    // GUIDs too, which are hashed sixteen at a time: a group part filled at a read is
    // written before it. The GUIDs written out, as Python's hashlib gives them.
    const struct {
        std::string_view name;
        std::string_view of7, of12229257, of1;
    } fields[] = {
        {"account", "7", "12229257", "1"},
        {"guid", "cabaa34abfc19724ba200b01f0c016ec", "8d3cb34e5ac9dc18d1971fa3378d3c0c",
         "74ae012b5407e0a3cc2cd82ec1f8ba7d"},
    };
    for (const auto& field : fields) {
        for (const std::vector<std::string_view>& args :
             {std::vector<std::string_view>{"--field", field.name},
              std::vector<std::string_view>{"--field", field.name, "7", "-"}}) {
            SCOPED_TRACE(testing::PrintToString(args));
            const std::string before = args.size() > 2 ? std::string(field.of7) + "\n" : "";
            const std::string id = std::string(field.of12229257) + "\n";
            const struct {
                std::string_view typed;
                std::string shown;  // the output when the read after this one is asked for
            } reads[] = {
                {"12229257\n", before + id},
                {"qpn-pmn\nnonsense\n", before + id + id + "\n"},
                {"1", before + id + id + "\n"},  // a line not yet ended
                {"", before + id + id + "\n" + std::string(field.of1) + "\n"},
            };
            MemoryIo memory;
            std::size_t next = 0;
            memory.io.input_is_terminal = true;
            memory.io.read_input = [&](std::span<char> buffer) -> std::size_t {
                EXPECT_EQ(memory.out, next == 0 ? before : reads[next - 1].shown)
                    << "read " << next;
                const std::string_view typed = reads[next++].typed;
                std::copy(typed.begin(), typed.end(), buffer.begin());
                return typed.size();
            };
            EXPECT_EQ(memory.Run(args), kExitRejected);
            EXPECT_EQ(next, std::size(reads));
            EXPECT_EQ(memory.out, reads[std::size(reads) - 1].shown);
        }
    }
}

// out's and err's lines as one stream shows them, when `order` says which stream each
// next line comes from ('o' or 'e').
std::string Interleaved(std::string_view out, std::string_view err, std::string_view order) {
    std::string both;
    for (const char from : order) {
        std::string_view& text = from == 'o' ? out : err;
        const std::size_t end = std::min(text.find('\n'), text.size() - 1);
        both.append(text.substr(0, end + 1));
        text.remove_prefix(end + 1);
    }
    return both;
}

// Read as one stream (2>&1, a terminal), a message comes after the output of the lines
// before it, its own line's too: every path from a line to its output (arguments,
// standard input in pieces of any size, GUIDs hashed in groups, a CSV's header, the
// search's batch, output past one flush), each line's message in its place.
TEST(Batch, MessagesComeAfterTheOutputBeforeThem) {
    const std::string many_lines = [] {
        std::string lines;
        for (int i = 0; i < 70000; ++i) lines.append("1\n");
        return lines;
    }();
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty.append("2\n");
    const struct {
        std::vector<std::string_view> args;
        std::string input;
        std::string order;  // the streams' lines, in order
    } cases[] = {
        {{"--field", "account"}, "1\n2\n3\nbad\n5\n", "ooooeo"},
        {{"--json", "1", "bad", "2", "0"}, "", "ooeooe"},
        // Past a group of sixteen GUIDs hashed at once, and within one.
        {{"--field", "guid"}, "1\nbad\n" + twenty + "0\n2\n", "ooe" + std::string(20, 'o') + "oeo"},
        {{"--csv"}, "x\n1\n", "ooeo"},
        {{"--find-guids", "--field", "account"},
         "bad\n8d3cb34e5ac9dc18d1971fa3378d3c0c\n00000000000000000000000000000000\n1\n",
         "oeooeo"},
        {{"--field", "account"}, many_lines + "bad\n2\n", std::string(70001, 'o') + "eo"},
        {{"--field", "account", "bad", "-", "0"}, "1\n2\n", "oeoooe"},
    };
    for (const auto& c : cases) {
        // Pieces of one byte for the short inputs only.
        std::set<std::size_t> pieces = {std::min<std::size_t>(4096, c.input.size() + 1),
                                        c.input.size() + 1};
        if (c.input.size() < 1000) pieces.insert(1);
        for (const std::size_t piece : pieces) {
            SCOPED_TRACE(testing::PrintToString(c.args) + " in pieces of " + std::to_string(piece));
            MemoryIo memory(c.input, piece);
            // The stand-in search knows one GUID: 12229257's.
            memory.io.find_guids = [](std::span<const AccountDigest> guids,
                                      const GuidSearchOptions&) {
                GuidSearchResult found;
                found.accounts.resize(guids.size());
                found.accounts[0] = AccountNumber{12229257};
                return found;
            };
            EXPECT_EQ(memory.Run(c.args), kExitRejected);
            ASSERT_EQ(CountLines(memory.out) + CountLines(memory.err), c.order.size());
            EXPECT_TRUE(memory.both == Interleaved(memory.out, memory.err, c.order))
                << memory.both.substr(0, 300);
        }
    }

    // A table per id: the table of an id rejected after it comes first.
    MemoryIo one_bad;
    EXPECT_EQ(one_bad.Run({"1", "bad"}), kExitRejected);
    EXPECT_EQ(one_bad.both, one_bad.out + one_bad.err);
    MemoryIo bad_one;
    EXPECT_EQ(bad_one.Run({"bad", "1"}), kExitRejected);
    EXPECT_EQ(bad_one.both, bad_one.err + bad_one.out);
}

// Each message names its line of standard input as the input counts them: every line
// end (CR LF, LF, a lone CR), blank line, comment, GUID, DayZ id and overlong line is one
// line. An id given as an argument counts none and its message names none, before
// standard input or after it, a GUID's too; with the search or without it, and however
// the input arrives. An overlong line is rejected on both paths, whatever its head holds.
TEST(Batch, MessagesNameTheirLinesAndArgumentsNone) {
    const std::string guid_a = "8d3cb34e5ac9dc18d1971fa3378d3c0d";
    const std::string guid_b = "8d3cb34e5ac9dc18d1971fa3378d3c0e";
    // Its head, the first kMaxLine bytes, is an id and blanks: only the whole is overlong.
    const std::string overlong = "12229257" + std::string(kMaxLine, ' ') + "x";
    const std::string input = "1\r\nbad2\n\n# 4\r8d3cb34e5ac9dc18d1971fa3378d3c0c\r\n" + overlong +
                              "\nbad7\r00000000000000000000000000000000\n"
                              "zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=\nbad10";
    const std::string said[] = {
        "vessmark-id: 'bad-a'",
        "vessmark-id: '" + guid_a + "'",
        "vessmark-id: line 2: 'bad2'",
        "vessmark-id: line 5: '8d3cb34e",
        "vessmark-id: line 6: '12229257' is not a Steam account id: the line is longer",
        "vessmark-id: line 7: 'bad7'",
        "vessmark-id: line 8: '00000000",
        "vessmark-id: line 9: 'zKnFyBXs",
        "vessmark-id: line 10: 'bad10'",
        "vessmark-id: 'bad-b'",
        "vessmark-id: '" + guid_b + "'",
    };
    for (const bool search : {false, true}) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, input.size()}) {
            SCOPED_TRACE(testing::Message()
                         << (search ? "--find-guids" : "no search") << " in pieces of " << piece);
            std::vector<std::string_view> args = {"--field", "account", "bad-a", guid_a,
                                                  "-",       "bad-b",   guid_b};
            if (search) args.push_back("--find-guids");
            MemoryIo memory(input, piece);
            // No account has any of these GUIDs and DayZ ids.
            memory.io.find_guids = [](std::span<const AccountDigest> targets,
                                      const GuidSearchOptions&) {
                GuidSearchResult found;
                found.accounts.resize(targets.size());
                return found;
            };
            EXPECT_EQ(memory.Run(args), kExitRejected);
            // A line of output for each argument and each line, only "1" converted.
            EXPECT_EQ(memory.out, "\n\n1\n" + std::string(9, '\n') + "\n\n");
            std::vector<std::string_view> messages;
            for (std::string_view err = memory.err; !err.empty();) {
                const std::size_t end = std::min(err.find('\n'), err.size() - 1);
                messages.push_back(err.substr(0, end));
                err.remove_prefix(end + 1);
            }
            ASSERT_EQ(messages.size(), std::size(said)) << memory.err.substr(0, 2000);
            for (std::size_t i = 0; i < messages.size(); ++i) {
                EXPECT_EQ(messages[i].rfind(said[i], 0), 0u) << messages[i].substr(0, 100);
            }
        }
    }
}

// Typed input is told, once, how to end it; a file or a pipe is not.
TEST(Batch, ATerminalIsToldHowToEndTheInput) {
#ifdef _WIN32
    const std::string hint = "vessmark-id: type ids, one per line; end with Ctrl-Z then Enter\n";
#else
    const std::string hint = "vessmark-id: type ids, one per line; end with Ctrl-D\n";
#endif
    for (const std::vector<std::string_view>& args :
         {std::vector<std::string_view>{}, std::vector<std::string_view>{"--field", "guid", "-"},
          std::vector<std::string_view>{"--find-guids"}}) {
        for (const bool terminal : {true, false}) {
            SCOPED_TRACE(testing::PrintToString(args) + (terminal ? " terminal" : " file"));
            MemoryIo memory("12229257\n");
            memory.io.input_is_terminal = terminal;
            EXPECT_EQ(memory.Run(args), kExitConverted);
            EXPECT_EQ(memory.err, terminal ? hint : "");
        }
    }
    // Ids given as arguments read nothing: no hint.
    MemoryIo memory;
    memory.io.input_is_terminal = true;
    EXPECT_EQ(memory.Run({"12229257"}), kExitConverted);
    EXPECT_EQ(memory.err, "");
}

#ifdef _WIN32
const std::filesystem::path kSourceDir = "Z:" VESSMARK_SOURCE_DIR;
#else
const std::filesystem::path kSourceDir = VESSMARK_SOURCE_DIR;
#endif

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the page's CSV download holds for these bytes: its converter, with the options
// web/exports.cpp gives its CSV button.
std::string PagesCsv(std::string_view bytes) {
    return ConvertText(bytes, DownloadOptions(InfoOf(OutputFormat::Csv))).output;
}

// --csv writes, byte for byte, what the page's CSV holds for the same input: the page
// tests' file in its encodings, and lines a spreadsheet would misread.
TEST(Batch, CsvIsThePagesCsv) {
    const std::string every_form = ReadFile(kSourceDir / "tests/web/fixtures/every_form.txt");
    ASSERT_FALSE(every_form.empty());
    std::string crlf = "\xEF\xBB\xBF";
    for (const char c : every_form) crlf.append(c == '\n' ? "\r\n" : std::string(1, c));
    std::string utf16le = "\xFF\xFE";
    for (const char c : "=1+1\n12229257\n-2+3\r\n@x\n"s) utf16le.append({c, '\0'});
    utf16le.pop_back();  // the literal's own terminator
    utf16le.pop_back();
    const std::string hostile =
        "=HYPERLINK(\"http://x\")\n-2+3\n+1\n@SUM(A1)\n\"quoted\",x\n\x01ctl\n\xFF\xFE\n"
        "8d3cb34e5ac9dc18d1971fa3378d3c0c\nhttps://steamcommunity.com/id/gaben\n\n"
        "# a comment, with a comma\n\t[g:1:4]\n" +
        std::string(kMaxLine + 10, '7') + "\n12229257";
    for (const std::string& input : {every_form, crlf, utf16le, hostile, std::string()}) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, input.size() + 1}) {
            SCOPED_TRACE(testing::Message() << input.substr(0, 16) << " in pieces of " << piece);
            const Captured result = RunWithPieces({"--csv"}, input, piece);
            EXPECT_TRUE(result.out == PagesCsv(input)) << result.out.substr(0, 400);
        }
    }
}

// A few rows written out by hand, the page's code aside: the header, an id, a formula
// kept as text, an empty line, a control character.
TEST(Batch, CsvRows) {
    const std::string kReason =
        "\"expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, [U:1:N], a profile "
        "address, an invite code or a friend code\"";
    const std::string expected =
        "input,account,id64,guid,steamid,profile,steam2,steam3,invite,friend,fivem,dayz,group,"
        "type,universe,instance,form,error\r\n"
        "12229257,12229257,76561197972494985,8d3cb34e5ac9dc18d1971fa3378d3c0c,1:6114628,"
        "http://steamcommunity.com/profiles/76561197972494985/,STEAM_0:1:6114628,"
        "[U:1:12229257],qpn-pmn,ALQF4-BYCA,steam:110000100ba9a89,"
        "zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=,,individual,public,1,account,\r\n"
        "\"'-2+3\"" +
        std::string(17, ',') + kReason + "\r\n" + std::string(17, ',') + "\r\n" + "\xEF\xBF\xBDx" +
        std::string(17, ',') + kReason + "\r\n";
    const Captured result = RunWithPieces({"--csv"}, "12229257\n-2+3\n\n\x01x\n", 3);
    EXPECT_EQ(result.exit_code, kExitRejected);
    EXPECT_EQ(result.out, expected);

    // Arguments are rows too; no input at all is the header alone, as on the page.
    const std::string header = expected.substr(0, expected.find("\r\n") + 2);
    EXPECT_EQ(RunWithPieces({"--csv", "12229257"}, "", 1).out,
              expected.substr(0, expected.find("\"'-2")));
    EXPECT_EQ(RunWithPieces({"--csv"}, "", 1).out, header);

    // A GUID found is the row of its id; an interrupted search writes nothing, the header
    // neither.
    for (const bool cancelled : {false, true}) {
        MemoryIo memory("8d3cb34e5ac9dc18d1971fa3378d3c0c\n");
        memory.io.find_guids = [&](std::span<const AccountDigest> guids, const GuidSearchOptions&) {
            GuidSearchResult found;
            found.accounts.assign(guids.size(), AccountNumber{12229257});
            found.cancelled = cancelled;
            return found;
        };
        EXPECT_EQ(memory.Run({"--csv", "--find-guids"}),
                  cancelled ? kExitInterrupted : kExitConverted);
        std::string row =
            expected.substr(header.size() + 8, expected.find("\"'-2") - header.size() - 8);
        row.replace(row.rfind("account"), 7, "guid");  // the form it was read as
        EXPECT_EQ(memory.out, cancelled ? "" : header + "8d3cb34e5ac9dc18d1971fa3378d3c0c" + row);
    }
}

}  // namespace
}  // namespace vessmark
