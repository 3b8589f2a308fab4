// The input decoder: whatever the encoding and however the bytes arrive in pieces, the
// same lines, and a line too long for any id cut to its head.

#include "convert/input_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vessmark {
namespace {

struct Line {
    std::string text;
    bool overlong = false;
    bool operator==(const Line&) const = default;
};

std::vector<Line> LinesOf(std::string_view bytes, std::size_t piece) {
    std::vector<Line> lines;
    InputLines input([&](std::string_view text, bool overlong) {
        lines.push_back({std::string(text), overlong});
    });
    for (std::size_t at = 0; at < bytes.size(); at += piece) input.Feed(bytes.substr(at, piece));
    input.Finish();
    return lines;
}

using namespace std::string_literals;

TEST(InputLines, EveryEncodingInPiecesOfAnySize) {
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb", {"a", "b"}},
        // Any line end: LF, CR LF (one end, even split between two reads) and a lone CR.
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r\r# c\r", {"a", "b", "", "# c"}},
        {"a\n\rb\r\r\n", {"a", "", "b", ""}},
        {"\xFF\xFE"
         "a\0\r\0b\0\r\0\n\0\r\0"s,
         {"a", "b", ""}},
        {"x\n  ", {"x", ""}},  // a last line of white space is a line too, with no text
        {"\xEF\xBB\xBF"
         "a\n",
         {"a"}},  // the UTF-8 mark is dropped
        {"\xEF\xBB"
         "a\n",
         {"\xEF\xBB"
          "a"}},
        {"\xEF\xBB", {"\xEF\xBB"}},
        {"\xFF", {"\xFF"}},
        {"\xFF\xFE"
         "a\0\n\0b\0"s,
         {"a", "b"}},
        {"\xFE\xFF\0a\0\n\0b"s, {"a", "b"}},
        // U+1F600 as a surrogate pair, and the pair's halves alone.
        {"\xFF\xFE\x3D\xD8\x00\xDE\n\0"s, {"\xF0\x9F\x98\x80"}},
        {"\xFF\xFE\x3D\xD8"
         "a\0"s,
         {"\xEF\xBF\xBD"
          "a"}},
        {"\xFF\xFE\x00\xDE"s, {"\xEF\xBF\xBD"}},
        {"\xFF\xFE"
         "a\0b"s,
         {"a\xEF\xBF\xBD"}},                      // a lone last byte
        {"\xFF\xFE\x10\x04\n\0"s, {"\xD0\x90"}},  // Cyrillic А
    };
    for (const auto& c : cases) {
        std::vector<Line> expected;
        for (const std::string& line : c.lines) expected.push_back({line});
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                        std::max<std::size_t>(c.bytes.size(), 1)}) {
            EXPECT_EQ(LinesOf(c.bytes, piece), expected)
                << testing::PrintToString(c.bytes) << " in pieces of " << piece;
        }
    }
}

// However the bytes arrive, one at a time, in odd pieces or whole: the same lines.
TEST(InputLines, ReadSizesNeverChangeTheLines) {
    const std::string blanks(65530, ' ');
    const struct {
        std::string bytes;
        std::vector<Line> lines;
    } cases[] = {
        // White space before the text never counts against the limit.
        {blanks + "76561197972494985\n", {{"76561197972494985"}}},
        {"\t" + blanks + "qpn-pmn", {{"qpn-pmn"}}},
        // A short id, then more than the limit before the end of its text: too long.
        {"7" + std::string(65535, ' ') + "x" + std::string(200000, ' ') + "\n",
         {{"7" + std::string(65535, ' '), true}}},
        {"12229257" + std::string(65535, ' ') + "x" + std::string(200000, ' '),
         {{"12229257" + std::string(kMaxLine - 8, ' '), true}}},
        // U+1F600 in UTF-16, a byte a read: one character, not two U+FFFD.
        {"\xFF\xFE\x3D\xD8\x00\xDE\r\0\x3D\xD8\x00\xDE"s,
         {{"\xF0\x9F\x98\x80"}, {"\xF0\x9F\x98\x80"}}},
        // A last line of white space alone, longer than the limit, still is a line.
        {"1\n" + std::string(kMaxLine + 10, ' '), {{"1"}, {""}}},
        {std::string(kMaxLine, ' '), {{""}}},
        {std::string(kMaxLine * 2, '\t') + "\r", {{""}}},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4093},
                                        std::size_t{65535}, c.bytes.size()}) {
            const std::vector<Line> lines = LinesOf(c.bytes, piece);
            ASSERT_EQ(lines.size(), c.lines.size()) << piece;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].overlong, c.lines[i].overlong) << piece << ": line " << i;
                // Only the text counts: white space around it is the converter's to drop.
                const auto trim = [](const std::string& text) {
                    const std::size_t first = text.find_first_not_of(" \t");
                    if (first == std::string::npos) return std::string();
                    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
                };
                EXPECT_TRUE(trim(lines[i].text) == trim(c.lines[i].text))
                    << piece << ": line " << i << ": " << lines[i].text.size();
            }
        }
    }
}

TEST(InputLines, LinesLongerThanAnyIdAreCutToTheirHead) {
    const std::string head(kMaxLine, 'x');
    const struct {
        std::string bytes;
        std::vector<Line> lines;
    } cases[] = {
        {head + "yz\nnext", {{head, true}, {"next"}}},
        {head + "y", {{head, true}}},
        // Only white space past the head: the head is the whole text.
        {head + " \t \r\n", {{head}}},
        {head, {{head}}},
        // White space before the text never counts against the limit.
        {std::string(3 * kMaxLine, ' ') + "qpn-pmn\n", {{"qpn-pmn"}}},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, c.bytes.size()}) {
            const std::vector<Line> lines = LinesOf(c.bytes, piece);
            ASSERT_EQ(lines.size(), c.lines.size()) << piece;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                EXPECT_EQ(lines[i].overlong, c.lines[i].overlong) << piece;
                EXPECT_TRUE(lines[i].text == c.lines[i].text) << piece << ": line " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vessmark
