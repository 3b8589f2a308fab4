#include "winui/rules.h"

namespace vessmark {

char16_t LowerCaseUnit(char16_t unit) {
    const auto shifted = [unit](int by) { return static_cast<char16_t>(unit + by); };
    if (unit >= u'A' && unit <= u'Z') return shifted(0x20);
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) return shifted(0x20);     // Latin-1
    if (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2) return shifted(0x20);  // Greek
    if (unit >= 0x410 && unit <= 0x42F) return shifted(0x20);                   // Cyrillic А..Я
    if (unit >= 0x400 && unit <= 0x40F) return shifted(0x50);                   // Cyrillic Ѐ..Џ
    return unit;
}

std::u16string ApplicationTitle(std::u16string_view exe_path) {
    const std::size_t separator = exe_path.find_last_of(u"\\/:");
    std::u16string_view name =
        separator == std::u16string_view::npos ? exe_path : exe_path.substr(separator + 1);
    name = name.substr(0, name.find(u'.'));
    std::u16string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) title[i] = LowerCaseUnit(title[i]);
    return title;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // In UTF-8 every byte of a non-ASCII character is above 0x7F, so testing the last
    // byte gives the same answer as testing the last character.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E) text.push_back('.');
    return text;
}

}  // namespace vessmark
