// Outside text made safe: trimming as pasted, quoting for a terminal and for JSON.

#include "convert/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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

// A code point as UTF-8, written here rather than by the code under test.
std::string Utf8(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return out;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Hex(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// One JSON string (RFC 8259) read back as a parser reads it, independently of the
// writer: its code points, or nothing when it is not valid JSON (a raw control
// character, a bad escape, a lone surrogate, bytes that are not UTF-8).
std::optional<std::u32string> ReadJsonString(std::string_view json) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
    json = json.substr(1, json.size() - 2);
    std::u32string out;
    std::size_t at = 0;
    const auto hex4 = [&]() -> std::optional<char32_t> {
        if (json.size() - at < 4) return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = json[at++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return std::nullopt;
            value = value << 4 | static_cast<char32_t>(digit);
        }
        return value;
    };
    while (at < json.size()) {
        const auto byte = static_cast<unsigned char>(json[at++]);
        if (byte < 0x20 || byte == '"') return std::nullopt;
        if (byte == '\\') {
            if (at == json.size()) return std::nullopt;
            const char letter = json[at++];
            const std::string_view letters = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (letters.find(letter) != std::string_view::npos) {
                out.push_back(static_cast<unsigned char>(meant[letters.find(letter)]));
                continue;
            }
            if (letter != 'u') return std::nullopt;
            const auto unit = hex4();
            if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) return std::nullopt;
            if (*unit < 0xD800 || *unit > 0xDBFF) {
                out.push_back(*unit);
                continue;
            }
            if (json.substr(at, 2) != "\\u") return std::nullopt;
            at += 2;
            const auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
            out.push_back(0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
            continue;
        }
        // Raw UTF-8: the lead byte says the length; no overlong form, surrogate or value
        // past U+10FFFF.
        const int length = byte < 0x80                   ? 1
                           : byte >= 0xC2 && byte < 0xE0 ? 2
                           : byte >= 0xE0 && byte < 0xF0 ? 3
                           : byte >= 0xF0 && byte < 0xF5 ? 4
                                                         : 0;
        if (length == 0 || json.size() - at < static_cast<std::size_t>(length - 1)) {
            return std::nullopt;
        }
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(json[at++]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return std::nullopt;
        }
        out.push_back(code);
    }
    return out;
}

// What the writers hide behind escapes, range by range (text.cpp's kInvisible), with the
// code points just outside each: visible characters, written as they are. 0 outside: none
// to test (no code point there, or one no font shows, being unassigned).
const struct InvisibleRange {
    char32_t first, last, before, after;
} kInvisibleRanges[] = {
    {0x00, 0x1F, 0, 0x20},                 // C0 controls; space
    {0x7F, 0xA0, 0x7E, 0xA1},              // DEL, C1 controls, no-break space; ~, ¡
    {0xAD, 0xAD, 0xAC, 0xAE},              // soft hyphen; ¬, ®
    {0x34F, 0x34F, 0x34E, 0x350},          // combining grapheme joiner; combining arrows
    {0x61C, 0x61C, 0x61B, 0x61D},          // Arabic letter mark; Arabic punctuation
    {0x115F, 0x1160, 0x115E, 0x1161},      // Hangul fillers; Hangul letters
    {0x17B4, 0x17B5, 0x17B3, 0x17B6},      // Khmer inherent vowels; Khmer vowels
    {0x180B, 0x180F, 0x180A, 0x1810},      // Mongolian selectors; nirugu, digit zero
    {0x2000, 0x200F, 0, 0x2010},           // spaces, zero-width, direction marks; hyphen
    {0x2028, 0x202F, 0x2027, 0x2030},      // separators, overrides, narrow no-break space; ‧, ‰
    {0x205F, 0x206F, 0x205E, 0x2070},      // word joiner to nominal digit shapes; ⁞, ⁰
    {0x3000, 0x3000, 0, 0x3001},           // ideographic space; ideographic comma
    {0x3164, 0x3164, 0x3163, 0x3165},      // Hangul filler; Hangul letters
    {0xFE00, 0xFE0F, 0xFDFF, 0xFE10},      // variation selectors; Arabic ligature, vertical comma
    {0xFEFF, 0xFEFF, 0, 0},                // zero-width no-break space, the BOM
    {0xFFA0, 0xFFA0, 0xFF9F, 0xFFA1},      // half-width Hangul filler; half-width kana, Hangul
    {0xFFF0, 0xFFFB, 0, 0xFFFC},           // interlinear annotation; object replacement
    {0x1BCA0, 0x1BCA3, 0x1BC9F, 0},        // shorthand format controls; Duployan full stop
    {0x1D173, 0x1D17A, 0x1D172, 0x1D17B},  // musical format controls; combining flag, accent
    {0xE0000, 0xE0FFF, 0, 0},              // tags, variation selectors supplement
};

bool InInvisibleRange(char32_t code) {
    return std::any_of(
        std::begin(kInvisibleRanges), std::end(kInvisibleRanges),
        [code](const InvisibleRange& r) { return code >= r.first && code <= r.last; });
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

// A message quotes what it rejects: a character that shows nothing must show as an escape,
// or "1222<U+202F>9257" reads as a good id with no reason to reject it. Each range to both
// its ends, and the visible characters just outside it as they are.
TEST(Text, TerminalSafeEscapesEveryInvisibleRangeToItsEnds) {
    for (const InvisibleRange& range : kInvisibleRanges) {
        for (const char32_t code : {range.first, range.last}) {
            const std::string shown = TerminalSafe("1" + Utf8(code) + "2");
            EXPECT_TRUE(shown.size() > 3 && shown[1] == '\\' && IsAscii(shown))
                << Hex(code) << " shown as " << shown;
            EXPECT_TRUE(IsInvisible(code)) << Hex(code);
        }
        for (const char32_t code : {range.before, range.after}) {
            if (code == 0) continue;
            EXPECT_EQ(TerminalSafe("1" + Utf8(code) + "2"), "1" + Utf8(code) + "2") << Hex(code);
            EXPECT_FALSE(IsInvisible(code)) << Hex(code);
        }
    }
    EXPECT_EQ(TerminalSafe("1222\xE2\x80\xAF"
                           "9257"),
              "1222\\u202f9257");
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

// What AppendJsonString writes, read back by a JSON parser, is its input: at both ends of
// every range it writes as escapes (the controls, the ASCII with short escapes, each
// invisible range), past U+FFFF where it writes surrogate pairs (the ends of the high and
// the low surrogate's ranges), and over every code point there is. Whatever it escapes is
// written in ASCII alone.
TEST(Text, JsonStringsReadBackAsTheirInput) {
    std::vector<char32_t> codes = {0x20,    '"',     '\\',    '/',      '\b',    '\f',    '\n',
                                   '\r',    '\t',    0x7E,    0xD7FF,   0xE000,  0xFFFD,  0xFFFF,
                                   0x10000, 0x103FF, 0x10400, 0xE03FF,  0xE0400, 0xE07FF, 0xE0800,
                                   0xE0BFF, 0xE0C00, 0xE0FFF, 0x10FC00, 0x10FFFF};
    for (const InvisibleRange& range : kInvisibleRanges) {
        codes.insert(codes.end(), {range.first, range.last});
        if (range.before != 0) codes.push_back(range.before);
        if (range.after != 0) codes.push_back(range.after);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (const char32_t code : codes) {
        const std::string json = Json("a" + Utf8(code) + "z");
        EXPECT_EQ(ReadJsonString(json), (std::u32string{U'a', code, U'z'}))
            << Hex(code) << " written as " << TerminalSafe(json);
        if (code == 0xFFFD || InInvisibleRange(code)) {
            EXPECT_TRUE(IsAscii(json)) << Hex(code) << " written raw: " << TerminalSafe(json);
        }
    }
    // Every code point there is, in one string.
    std::string all;
    std::u32string expected;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        all += Utf8(code);
        expected.push_back(code);
    }
    const std::optional<std::u32string> read = ReadJsonString(Json(all));
    ASSERT_TRUE(read) << "not valid JSON";
    const auto differ = std::mismatch(read->begin(), read->end(), expected.begin(), expected.end());
    EXPECT_TRUE(differ.first == read->end() && differ.second == expected.end())
        << (differ.second == expected.end()
                ? std::string("more read than written")
                : Hex(*differ.second) + " read back as " +
                      (differ.first == read->end() ? std::string("nothing") : Hex(*differ.first)));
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
