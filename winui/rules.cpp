#include "winui/rules.h"

#include <cstdint>

namespace vessmark {

namespace {

// Upper-case letters and their lower case: unit + delta for each unit from first to
// last; a delta of 1 stands for alternating pairs, first, first + 2, ... each followed
// by its lower case. Unicode's simple lower-case mappings (scripts/lower_case_table.py
// writes this table) for Basic Latin, Latin-1, Latin Extended-A and B and Additional,
// Greek, Cyrillic and its supplement, Armenian, Georgian and full-width Latin.
struct CaseRange {
    char16_t first;
    char16_t last;
    std::int16_t delta;
};

constexpr CaseRange kLowerCaseRanges[] = {
    {0x0041, 0x005A, 32},     // A..Z
    {0x00C0, 0x00D6, 32},     // À..Ö
    {0x00D8, 0x00DE, 32},     // Ø..Þ
    {0x0100, 0x012E, 1},      // Ā..Į
    {0x0130, 0x0130, -199},   // İ
    {0x0132, 0x0136, 1},      // Ĳ..Ķ
    {0x0139, 0x0147, 1},      // Ĺ..Ň
    {0x014A, 0x0176, 1},      // Ŋ..Ŷ
    {0x0178, 0x0178, -121},   // Ÿ
    {0x0179, 0x017D, 1},      // Ź..Ž
    {0x0181, 0x0181, 210},    // Ɓ
    {0x0182, 0x0184, 1},      // Ƃ..Ƅ
    {0x0186, 0x0186, 206},    // Ɔ
    {0x0187, 0x0187, 1},      // Ƈ
    {0x0189, 0x018A, 205},    // Ɖ..Ɗ
    {0x018B, 0x018B, 1},      // Ƌ
    {0x018E, 0x018E, 79},     // Ǝ
    {0x018F, 0x018F, 202},    // Ə
    {0x0190, 0x0190, 203},    // Ɛ
    {0x0191, 0x0191, 1},      // Ƒ
    {0x0193, 0x0193, 205},    // Ɠ
    {0x0194, 0x0194, 207},    // Ɣ
    {0x0196, 0x0196, 211},    // Ɩ
    {0x0197, 0x0197, 209},    // Ɨ
    {0x0198, 0x0198, 1},      // Ƙ
    {0x019C, 0x019C, 211},    // Ɯ
    {0x019D, 0x019D, 213},    // Ɲ
    {0x019F, 0x019F, 214},    // Ɵ
    {0x01A0, 0x01A4, 1},      // Ơ..Ƥ
    {0x01A6, 0x01A6, 218},    // Ʀ
    {0x01A7, 0x01A7, 1},      // Ƨ
    {0x01A9, 0x01A9, 218},    // Ʃ
    {0x01AC, 0x01AC, 1},      // Ƭ
    {0x01AE, 0x01AE, 218},    // Ʈ
    {0x01AF, 0x01AF, 1},      // Ư
    {0x01B1, 0x01B2, 217},    // Ʊ..Ʋ
    {0x01B3, 0x01B5, 1},      // Ƴ..Ƶ
    {0x01B7, 0x01B7, 219},    // Ʒ
    {0x01B8, 0x01B8, 1},      // Ƹ
    {0x01BC, 0x01BC, 1},      // Ƽ
    {0x01C4, 0x01C4, 2},      // Ǆ
    {0x01C5, 0x01C5, 1},      // ǅ
    {0x01C7, 0x01C7, 2},      // Ǉ
    {0x01C8, 0x01C8, 1},      // ǈ
    {0x01CA, 0x01CA, 2},      // Ǌ
    {0x01CB, 0x01DB, 1},      // ǋ..Ǜ
    {0x01DE, 0x01EE, 1},      // Ǟ..Ǯ
    {0x01F1, 0x01F1, 2},      // Ǳ
    {0x01F2, 0x01F4, 1},      // ǲ..Ǵ
    {0x01F6, 0x01F6, -97},    // Ƕ
    {0x01F7, 0x01F7, -56},    // Ƿ
    {0x01F8, 0x021E, 1},      // Ǹ..Ȟ
    {0x0220, 0x0220, -130},   // Ƞ
    {0x0222, 0x0232, 1},      // Ȣ..Ȳ
    {0x023A, 0x023A, 10795},  // Ⱥ
    {0x023B, 0x023B, 1},      // Ȼ
    {0x023D, 0x023D, -163},   // Ƚ
    {0x023E, 0x023E, 10792},  // Ⱦ
    {0x0241, 0x0241, 1},      // Ɂ
    {0x0243, 0x0243, -195},   // Ƀ
    {0x0244, 0x0244, 69},     // Ʉ
    {0x0245, 0x0245, 71},     // Ʌ
    {0x0246, 0x024E, 1},      // Ɇ..Ɏ
    {0x0370, 0x0372, 1},      // Ͱ..Ͳ
    {0x0376, 0x0376, 1},      // Ͷ
    {0x037F, 0x037F, 116},    // Ϳ
    {0x0386, 0x0386, 38},     // Ά
    {0x0388, 0x038A, 37},     // Έ..Ί
    {0x038C, 0x038C, 64},     // Ό
    {0x038E, 0x038F, 63},     // Ύ..Ώ
    {0x0391, 0x03A1, 32},     // Α..Ρ
    {0x03A3, 0x03AB, 32},     // Σ..Ϋ
    {0x03CF, 0x03CF, 8},      // Ϗ
    {0x03D8, 0x03EE, 1},      // Ϙ..Ϯ
    {0x03F4, 0x03F4, -60},    // ϴ
    {0x03F7, 0x03F7, 1},      // Ϸ
    {0x03F9, 0x03F9, -7},     // Ϲ
    {0x03FA, 0x03FA, 1},      // Ϻ
    {0x03FD, 0x03FF, -130},   // Ͻ..Ͽ
    {0x0400, 0x040F, 80},     // Ѐ..Џ
    {0x0410, 0x042F, 32},     // А..Я
    {0x0460, 0x0480, 1},      // Ѡ..Ҁ
    {0x048A, 0x04BE, 1},      // Ҋ..Ҿ
    {0x04C0, 0x04C0, 15},     // Ӏ
    {0x04C1, 0x04CD, 1},      // Ӂ..Ӎ
    {0x04D0, 0x052E, 1},      // Ӑ..Ԯ
    {0x0531, 0x0556, 48},     // Ա..Ֆ
    {0x10A0, 0x10C5, 7264},   // Ⴀ..Ⴥ
    {0x10C7, 0x10C7, 7264},   // Ⴧ
    {0x10CD, 0x10CD, 7264},   // Ⴭ
    {0x1C90, 0x1CBA, -3008},  // Ა..Ჺ
    {0x1CBD, 0x1CBF, -3008},  // Ჽ..Ჿ
    {0x1E00, 0x1E94, 1},      // Ḁ..Ẕ
    {0x1E9E, 0x1E9E, -7615},  // ẞ
    {0x1EA0, 0x1EFE, 1},      // Ạ..Ỿ
    {0xFF21, 0xFF3A, 32},     // Ａ..Ｚ
};

// Sorted and apart, so the search can stop at the first range past the unit; a run of
// pairs ends on an upper-case letter.
static_assert([] {
    char16_t after = 0;
    for (const CaseRange& range : kLowerCaseRanges) {
        if (range.first < after || range.last < range.first) return false;
        if (range.delta == 1 && (range.last - range.first) % 2 != 0) return false;
        after = static_cast<char16_t>(range.last + 1);
    }
    return true;
}());

}  // namespace

char16_t LowerCaseUnit(char16_t unit) {
    for (const CaseRange& range : kLowerCaseRanges) {
        if (unit < range.first) break;
        if (unit > range.last) continue;
        if (range.delta == 1 && (unit - range.first) % 2 != 0) return unit;
        return static_cast<char16_t>(unit + range.delta);
    }
    return unit;
}

std::u16string_view ApplicationName(std::u16string_view exe_path) {
    // npos + 1 is 0: with no separator the whole path is the name.
    exe_path.remove_prefix(exe_path.find_last_of(u"\\/:") + 1);
    return exe_path.substr(0, exe_path.find(u'.'));
}

std::u16string ApplicationTitle(std::u16string_view exe_path) {
    std::u16string title(ApplicationName(exe_path));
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
