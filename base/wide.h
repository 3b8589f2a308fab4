#pragma once
// The bridge between the program's UTF-8 texts and the wide-character Win32 calls,
// whose wchar_t is a UTF-16 unit.

#include <string>
#include <string_view>

#include "base/utf8.h"

namespace vessmark {

inline std::wstring ToWide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

inline std::wstring ToWide(std::string_view utf8) {
    return ToWide(std::u16string_view(Utf8ToUtf16(utf8)));
}

inline std::string FromWide(std::wstring_view text) {
    return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace vessmark
