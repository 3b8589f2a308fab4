// Outside text made safe: trimming as pasted, quoting for a terminal and for JSON.

#include "convert/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vessmark {
namespace {

std::string TerminalSafe(std::string_view text, std::size_t max_chars = kQuoteLimit) {
    std::string out;
    AppendTerminalSafe(out, text, max_chars);
    return out;
}

std::string Json(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

TEST(Text, TrimsAsciiAndPastedSpaces) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {" \t\r\n\v\f12 \r\n", "12"},
        {"\xC2\xA0"
         "12\xE2\x80\x8B",
         "12"},  // no-break, zero-width
        {"\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xAF\xEF\xBB\xBF\xE3\x80\x80"
         "a b\xE3\x80\x80",
         "a b"},
        {"\xE2\x80\x8C"
         "12",
         "\xE2\x80\x8C"
         "12"},                // a zero-width non-joiner is no space: kept, and so rejected
        {"12\xC2", "12\xC2"},  // a cut sequence at the end is left alone
        {"\xC2\xA0\xC2\xA0", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimSpace(c.in), c.out) << TerminalSafe(c.in);
}

TEST(Text, TerminalSafeShowsWhatWouldActOrHide) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"\x1b]0;pwned\x07", "\\e]0;pwned\\x07"},
        {std::string_view("a\0b", 3), "a\\x00b"},
        {"\x7f\t\r\n", "\\x7f\\x09\\x0d\\x0a"},
        {"back\\slash", "back\\\\slash"},
        {"\xEF\xBB\xBF"
         "1\xC2\xA0"
         "2",
         "\\ufeff1\\u00a02"},
        {"\xE2\x80\xAE"
         "evil",
         "\\u202eevil"},  // right-to-left override
        {"\xC2\x9B"
         "31m",
         "\\u009b31m"},                       // C1 control sequence introducer
        {"\xF3\xA0\x80\x81", "\\U000e0001"},  // language tag
        {"\xFF\xC3(", "\\xff\\xc3("},         // not UTF-8
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"Привет ✓", "Привет ✓"},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalSafe(c.in), c.out);
}

TEST(Text, TerminalSafeCutsToItsLimitInCharacters) {
    EXPECT_EQ(TerminalSafe(std::string(80, 'a')), std::string(80, 'a'));
    EXPECT_EQ(TerminalSafe(std::string(81, 'a')), std::string(79, 'a') + "\xE2\x80\xA6");
    std::string cyrillic;
    for (int i = 0; i < 100; ++i) cyrillic += "ж";
    std::string cut;
    for (int i = 0; i < 79; ++i) cut += "ж";
    EXPECT_EQ(TerminalSafe(cyrillic), cut + "\xE2\x80\xA6");
    EXPECT_EQ(TerminalSafe("abcdef", 4), "abc\xE2\x80\xA6");
}

TEST(Text, JsonStringsAreAlwaysValid) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"\n\r\t", "\"\\n\\r\\t\""},
        {std::string_view("\x1b\0\x7f", 3), "\"\\u001b\\u0000\\u007f\""},
        {"\xFF"
         "a\xC3",
         "\"\\ufffda\\ufffd\""},  // not UTF-8: replaced, never raw
        {"\xE2\x80\xAE", "\"\\u202e\""},
        {"\xF3\xA0\x80\x81", "\"\\udb40\\udc01\""},  // a surrogate pair
        {"nrt Привет", "\"nrt Привет\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Json(c.in), c.out) << TerminalSafe(c.in);
}

// A spreadsheet runs a cell that starts with = + - or @ as a formula: such a cell is kept
// as text behind a quote mark. Control characters and bytes that are not UTF-8 become
// U+FFFD; a comma, a quote or a line end has the cell quoted.
TEST(Text, CsvFieldsNeverRunAsFormulasAndAreAlwaysUtf8) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"=1+2", "\"'=1+2\""},
        {"+1", "\"'+1\""},
        {"-2+3", "\"'-2+3\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"1-2", "1-2"},  // only the first character counts
        {"#x", "#x"},
        {" =1", " =1"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a\nb", "\"a\nb\""},
        {std::string_view("\x1b\0\x7f", 3), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xFF"
         "a",
         "\xEF\xBF\xBD"
         "a"},
        {"Привет", "Привет"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendCsvField(out, c.in);
        EXPECT_EQ(out, c.out) << TerminalSafe(c.in);
    }
}

}  // namespace
}  // namespace vessmark
