#include "convert/text.h"

#include <algorithm>
#include <array>

namespace vessmark {

namespace {

constexpr bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

struct CodeRange {
    char32_t first, last;
};

// Sorted, so that a code point is looked up by binary search.
constexpr std::array<CodeRange, 20> kInvisible{{
    {0x00, 0x1F},        // C0 controls
    {0x7F, 0xA0},        // DEL, C1 controls, no-break space
    {0xAD, 0xAD},        // soft hyphen
    {0x34F, 0x34F},      // combining grapheme joiner
    {0x61C, 0x61C},      // Arabic letter mark
    {0x115F, 0x1160},    // Hangul fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian selectors and vowel separator
    {0x2000, 0x200F},    // spaces, zero-width space and joiners, direction marks
    {0x2028, 0x202F},    // line and paragraph separators, embeddings and overrides
    {0x205F, 0x206F},    // word joiner, invisible operators, isolates
    {0x3000, 0x3000},    // ideographic space
    {0x3164, 0x3164},    // Hangul filler
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // zero-width no-break space, the BOM
    {0xFFA0, 0xFFA0},    // half-width Hangul filler
    {0xFFF0, 0xFFFB},    // interlinear annotation
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical format controls
    {0xE0000, 0xE0FFF},  // tags, variation selectors supplement
}};

constexpr std::string_view kHexDigits = "0123456789abcdef";

void AppendHex(std::string& out, char32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out.push_back(kHexDigits[(value >> shift) & 0xF]);
    }
}

// The code point that ends at text[end - 1], if text ends in a well-formed sequence.
std::optional<char32_t> LastCodePoint(std::string_view text, std::size_t& start) {
    start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           IsContinuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    std::size_t at = start;
    const auto code = DecodeUtf8(text, at);
    if (!code || at != text.size()) return std::nullopt;
    return code;
}

}  // namespace

std::string_view TrimSpaceAtEnds(std::string_view text) {
    // ASCII first: a batch line is nearly always plain ASCII.
    for (;;) {
        if (text.empty()) return text;
        if (IsAsciiSpace(text.front())) {
            text.remove_prefix(1);
            continue;
        }
        if (static_cast<unsigned char>(text.front()) < 0x80) break;
        std::size_t at = 0;
        const auto code = DecodeUtf8(text, at);
        if (!code || !IsUnicodeSpace(*code)) break;
        text.remove_prefix(at);
    }
    for (;;) {
        if (IsAsciiSpace(text.back())) {
            text.remove_suffix(1);
            if (text.empty()) return text;
            continue;
        }
        if (static_cast<unsigned char>(text.back()) < 0x80) break;
        std::size_t start = 0;
        const auto code = LastCodePoint(text, start);
        if (!code || !IsUnicodeSpace(*code)) break;
        text = text.substr(0, start);
        if (text.empty()) return text;
    }
    return text;
}

bool IsInvisible(char32_t code) {
    const auto range =
        std::upper_bound(kInvisible.begin(), kInvisible.end(), code,
                         [](char32_t value, const CodeRange& r) { return value < r.first; });
    return range != kInvisible.begin() && code <= std::prev(range)->last;
}

std::size_t PrefixOfChars(std::string_view text, std::size_t chars) {
    std::size_t at = 0;
    for (; chars > 0 && at < text.size(); --chars) DecodeUtf8(text, at);
    return at;
}

namespace {

// What can act on a terminal or hide the text around it, beyond controls: the marks,
// embeddings, overrides and isolates of bidirectional text, and the line and paragraph
// separators.
constexpr bool ActsOrHides(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// The text with controls, DEL, bytes that are not UTF-8 and the characters `escaped`
// picks written as escapes, a backslash doubled, cut to max_chars.
template <typename Escaped>
void AppendEscaped(std::string& out, std::string_view text, std::size_t max_chars,
                   Escaped escaped) {
    const bool cut = max_chars > 0 && PrefixOfChars(text, max_chars) < text.size();
    if (cut) text = text.substr(0, PrefixOfChars(text, max_chars - 1));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const auto code = DecodeUtf8(text, at);
        if (!code) {
            for (std::size_t i = start; i < at; ++i) {
                out.append("\\x");
                AppendHex(out, static_cast<unsigned char>(text[i]), 2);
            }
        } else if (*code == 0x1B) {
            out.append("\\e");
        } else if (*code == '\\') {
            out.append("\\\\");
        } else if (*code < 0x20 || *code == 0x7F) {
            out.append("\\x");
            AppendHex(out, *code, 2);
        } else if ((*code >= 0x80 && *code < 0xA0) || escaped(*code)) {
            out.append(*code > 0xFFFF ? "\\U" : "\\u");
            AppendHex(out, *code, *code > 0xFFFF ? 8 : 4);
        } else {
            out.append(text.substr(start, at - start));
        }
    }
    if (cut) out.append(kEllipsis);
}

}  // namespace

void AppendTerminalSafe(std::string& out, std::string_view text, std::size_t max_chars) {
    AppendEscaped(out, text, max_chars, IsInvisible);
}

void AppendShownName(std::string& out, std::string_view text, std::size_t max_chars) {
    AppendEscaped(out, text, max_chars, ActsOrHides);
}

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t code = DecodeUtf8(text, at).value_or(0xFFFD);
        // JSON's short escapes (pairs of character and letter): \n reads better than \u000a.
        constexpr std::string_view kShort = "\"\"\\\\\nn\rr\tt";
        const std::size_t short_at =
            code < 0x80 ? kShort.find(static_cast<char>(code)) : kShort.npos;
        if (short_at != kShort.npos && short_at % 2 == 0) {
            out.push_back('\\');
            out.push_back(kShort[short_at + 1]);
        } else if (code == 0xFFFD || IsInvisible(code)) {
            // JSON writes code points past U+FFFF as a surrogate pair.
            const auto escape = [&out](char32_t unit) {
                out.append("\\u");
                AppendHex(out, unit, 4);
            };
            if (code > 0xFFFF) {
                escape(0xD800 + ((code - 0x10000) >> 10));
                escape(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                escape(code);
            }
        } else {
            out.append(text.substr(start, at - start));
        }
    }
    out.push_back('"');
}

void AppendCsvField(std::string& out, std::string_view text) {
    const bool formula =
        !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
    const bool quoted = formula || text.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) out.push_back('"');
    if (formula) out.push_back('\'');
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t code = DecodeUtf8(text, at).value_or(0xFFFD);
        if (code == '"') {
            out.append("\"\"");
        } else if (code == 0xFFFD || ((code < 0x20 || (code >= 0x7F && code < 0xA0)) &&
                                      code != '\t' && code != '\r' && code != '\n')) {
            out.append("\xEF\xBF\xBD");
        } else {
            out.append(text.substr(start, at - start));
        }
    }
    if (quoted) out.push_back('"');
}

}  // namespace vessmark
