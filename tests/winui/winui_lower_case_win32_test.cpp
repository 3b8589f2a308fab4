// The title's lower case, under Wine: the portable rule (LowerCaseUnit, Unicode's simple
// mapping) against the system's own (CharLowerBuffW, as the program calls it) for every
// unit of the blocks the rule covers. Where the system's table and Unicode part, the unit
// is listed below with what each says, rather than left out of the comparison.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "winui/rules.h"

namespace vessmark {
namespace {

struct Block {
    const char* name;
    char16_t first, last;
};

constexpr Block kBlocks[] = {
    {"Basic Latin", 0x0000, 0x007F},
    {"Latin-1 Supplement", 0x0080, 0x00FF},
    {"Latin Extended-A", 0x0100, 0x017F},
    {"Latin Extended-B", 0x0180, 0x024F},
    {"Greek and Coptic", 0x0370, 0x03FF},
    {"Cyrillic", 0x0400, 0x04FF},
    {"Cyrillic Supplement", 0x0500, 0x052F},
    {"Armenian", 0x0530, 0x058F},
    {"Georgian", 0x10A0, 0x10FF},
    {"Georgian Extended", 0x1C90, 0x1CBF},
    {"Latin Extended Additional", 0x1E00, 0x1EFF},
    {"Halfwidth and Fullwidth Forms", 0xFF00, 0xFFEF},
};

// A unit whose lower case the system's table gives otherwise than Unicode's simple
// mapping, the portable rule's.
struct Disagreement {
    char16_t unit;
    char16_t system;  // what CharLowerBuffW gives
};

// Wine 8's table lower-cases only letters whose lower case has them as its upper case;
// Unicode also lower-cases these seven, whose lower case goes back up to another letter.
// Windows' own table was not compared here: where it parts from Wine's, this list is the
// place that says so. A title is never wrong by them: the system keeps the letter.
constexpr Disagreement kKnownDisagreements[] = {
    {0x0130, 0x0130},  // İ: Unicode i, whose upper case is I
    {0x01C5, 0x01C5},  // ǅ, title case: Unicode ǆ, whose upper case is Ǆ
    {0x01C8, 0x01C8},  // ǈ: Unicode ǉ (Ǉ)
    {0x01CB, 0x01CB},  // ǋ: Unicode ǌ (Ǌ)
    {0x01F2, 0x01F2},  // ǲ: Unicode ǳ (Ǳ)
    {0x03F4, 0x03F4},  // ϴ: Unicode θ (Θ)
    {0x1E9E, 0x1E9E},  // ẞ: Unicode ß, which has no single upper case
};

char16_t SystemLowerCase(char16_t unit) {
    wchar_t text[1] = {static_cast<wchar_t>(unit)};
    EXPECT_EQ(CharLowerBuffW(text, 1), 1u);
    return static_cast<char16_t>(text[0]);
}

std::string Hex(char16_t unit) {
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(unit));
    return text;
}

TEST(LowerCase, PortableRuleIsTheSystems) {
    // The first few differences, and how many there are.
    constexpr int kShown = 16;
    int count = 0;
    std::string differences;
    for (const Block& block : kBlocks) {
        for (unsigned unit = block.first; unit <= block.last; ++unit) {
            const auto u = static_cast<char16_t>(unit);
            const char16_t portable = LowerCaseUnit(u);
            const char16_t system = SystemLowerCase(u);
            if (portable == system) continue;
            bool known = false;
            for (const Disagreement& d : kKnownDisagreements) {
                known = known || (d.unit == u && d.system == system);
            }
            if (!known && ++count <= kShown) {
                differences += std::string(block.name) + ": " + Hex(u) + " portable " +
                               Hex(portable) + ", system " + Hex(system) + "\n";
            }
        }
    }
    EXPECT_EQ(count, 0) << differences;
}

TEST(LowerCase, TitleOfARenamedProgram) {
    // What the program does to its name, by the system's mapping, and by the rule.
    std::wstring title = L"\u0141\u00D3D\u0179-\u010CE\u0160K\u00DD";  // ŁÓDŹ-ČEŠKÝ
    CharLowerBuffW(title.data() + 1, static_cast<DWORD>(title.size() - 1));
    EXPECT_EQ(title, L"\u0141\u00F3d\u017A-\u010De\u0161k\u00FD");  // Łódź-češký
    EXPECT_EQ(ApplicationTitle(u"C:\\\u0141\u00D3D\u0179-\u010CE\u0160K\u00DD.EXE"),
              u"\u0141\u00F3d\u017A-\u010De\u0161k\u00FD");
}

}  // namespace
}  // namespace vessmark
