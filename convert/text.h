#pragma once
// Outside text made safe to read and to show: white space as people paste it, and
// quoting for a terminal, for JSON and for CSV. Portable, no platform calls.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/utf8.h"

namespace vessmark {

// The spaces that copying from web pages and chat brings besides ASCII's: no-break,
// U+2000-U+200A, zero-width, narrow no-break, zero-width no-break (the BOM), ideographic.
constexpr bool IsUnicodeSpace(char32_t code) {
    return code == 0xA0 || (code >= 0x2000 && code <= 0x200B) || code == 0x202F || code == 0xFEFF ||
           code == 0x3000;
}

// TrimSpace for text it cannot hand back as it is.
std::string_view TrimSpaceAtEnds(std::string_view text);

// Drops ASCII white space (space, tab, CR, LF, VT, FF) and the Unicode spaces above at
// both ends. Inline for its common case, a batch line that starts and ends with a
// printable ASCII character and so has nothing to drop, met twice per line.
inline std::string_view TrimSpace(std::string_view text) {
    const auto printable = [](char c) { return c > ' ' && c < '\x7F'; };
    if (!text.empty() && printable(text.front()) && printable(text.back())) return text;
    return TrimSpaceAtEnds(text);
}

// Characters that change nothing visible but can fool a reader or a terminal: C0 and
// C1 controls, DEL, the Unicode spaces and format characters (direction marks and
// overrides, joiners, the BOM, tags).
bool IsInvisible(char32_t code);

// The length in bytes of text's first `chars` characters (all of it if it has fewer).
// A byte that is not UTF-8 counts as a character.
std::size_t PrefixOfChars(std::string_view text, std::size_t chars);

// "…", U+2026, spelt as bytes whatever the compiler's character set.
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The longest quote AppendTerminalSafe writes, in characters, "…" included.
inline constexpr std::size_t kQuoteLimit = 80;

// Appends text so that a terminal shows it and does nothing else: ESC as \e, other
// controls and bytes that are not UTF-8 as \xNN, invisible characters as \uXXXX (or
// \UXXXXXXXX), a backslash as \\. At most max_chars characters are written; a longer
// text is cut to max_chars - 1 and ends in "…".
void AppendTerminalSafe(std::string& out, std::string_view text,
                        std::size_t max_chars = kQuoteLimit);

// Appends a name someone typed (a persona name) as they typed it, emoji sequences and
// all, escaping only what could act on a terminal or hide text: controls (C0, C1, DEL)
// and bytes that are not UTF-8 as AppendTerminalSafe does, the bidirectional marks,
// overrides and isolates and the line and paragraph separators as \uXXXX. A backslash
// is doubled, so that no escape can be faked. Cut as AppendTerminalSafe cuts.
void AppendShownName(std::string& out, std::string_view text, std::size_t max_chars);

// Appends text as one JSON string, quotes included. Invisible characters are written
// as \u escapes too, so the line is as safe on a terminal as in a parser; bytes that
// are not UTF-8 become U+FFFD, so the result is always valid JSON.
void AppendJsonString(std::string& out, std::string_view text);

// Appends text as one CSV field (RFC 4180): quoted when it holds a comma, a quote or a
// line end. Bytes that are not UTF-8 and control characters become U+FFFD; a text that
// a spreadsheet would run as a formula (= + - @ first) is kept as text with a leading '.
void AppendCsvField(std::string& out, std::string_view text);

}  // namespace vessmark
