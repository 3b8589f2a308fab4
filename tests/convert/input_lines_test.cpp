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
        {"a\r\nb\r\n", {"a\r", "b\r"}},  // the CR is white space to TrimSpace
        {"x\n  ", {"x", "  "}},          // a last line of white space is a line too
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
