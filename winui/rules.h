#pragma once
// The rules of the application object that do not need Windows: the title taken from
// the executable's name, the full stop of the error box, and the UTF-8/UTF-16 bridge
// between the program's texts and the Win32 wide-character calls.

#include <optional>
#include <string>
#include <string_view>

namespace vessmark {

// Decodes the UTF-8 sequence at text[at] (at < text.size()) and moves at past it. A
// malformed sequence (stray or overlong bytes, a surrogate, a value past U+10FFFF, a
// truncated sequence) gives nothing and is skipped as one unit.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);

// Strict UTF-8: every sequence well formed.
bool IsValidUtf8(std::string_view text);

// UTF-8 to UTF-16. Malformed input (stray or overlong bytes, surrogates, values past
// U+10FFFF, a truncated tail) becomes U+FFFD, one per bad sequence; never throws on it.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Lower case of one UTF-16 unit for the scripts a file name is likely to be written in
// (ASCII, Latin-1, Greek, Cyrillic); every other unit is returned as it is.
char16_t LowerCaseUnit(char16_t unit);

// The application title: the executable's file name without its directory (either
// slash, or a drive colon), cut at its first ".", every character after the first in
// lower case. "C:\\Apps\\VESSMARK.EXE" gives "Vessmark".
std::u16string ApplicationTitle(std::u16string_view exe_path);

// The error box text: the message, with "." appended when it is not empty and its last
// character's code is above that of "." (0x2E). A message ending in "'" stays as it is.
std::string ErrorBoxText(std::string_view message);

}  // namespace vessmark
