#pragma once
// UTF-8 and UTF-16 text: decoding, validation and the conversions between the two.
// Portable; the Win32 wide-character bridge over it is base/wide.h.

#include <cstddef>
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

}  // namespace vessmark
