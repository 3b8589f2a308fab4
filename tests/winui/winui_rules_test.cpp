// The application object's portable rules: the title from the executable's path and the
// error box's full stop.

#include <gtest/gtest.h>

#include <ios>
#include <string>

#include "base/utf8.h"
#include "winui/rules.h"

namespace vessmark {
namespace {

TEST(ApplicationTitle, FileNameCutAtFirstDotRestLowerCase) {
    const struct {
        std::u16string path, title;
    } cases[] = {
        {u"C:\\Program Files\\Vessmark\\Vessmark.exe", u"Vessmark"},
        {u"Z:\\tmp\\VESSMARK.EXE", u"Vessmark"},
        {u"vessmark.exe", u"vessmark"},
        {u"C:\\a.b\\My.Tool.Backup.exe", u"My"},   // a dot in a directory does not count
        {u"/home/user/MixedCase", u"Mixedcase"},   // no extension: the whole name
        {u"C:VESSMARK.EXE", u"Vessmark"},          // drive-relative
        {u"D:\\Игры\\ВЕССМАРК.exe", u"Вессмарк"},  // Cyrillic lowered too
        {u"C:\\ЁЛКА.exe", u"Ёлка"},
        {u"C:\\ÀÉÎ.exe", u"Àéî"},
        {u"C:\\dir\\.hidden.exe", u""},  // cut at the first dot leaves nothing
        {u"", u""},
        {u"C:\\dir\\", u""},
        {u"C:\\A1_B-2.exe", u"A1_b-2"},                      // digits and signs unchanged
        {u"C:\\ŁÓDŹ-ČEŠKÝ.EXE", u"Łódź-češký"},              // Latin Extended-A
        {u"C:\\ՀԱՅԵՐԵՆ.exe", u"Հայերեն"},                    // Armenian
        {u"C:\\ＶＥＳＳＭＡＲＫ.exe", u"Ｖｅｓｓｍａｒｋ"},  // full-width
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplicationTitle(c.path), c.title) << Utf16ToUtf8(c.path);
    }
}

TEST(ApplicationTitle, OnlyCaseChangesLeaveOtherUnitsAlone) {
    // Surrogate pairs and unrelated scripts pass through unchanged.
    const std::u16string name = u"X\U0001F600\u00D7\u4E2D";
    EXPECT_EQ(ApplicationTitle(name + u".exe"), name);
    EXPECT_EQ(LowerCaseUnit(u'\u00D7'), u'\u00D7');  // the multiplication sign has no case
    EXPECT_EQ(LowerCaseUnit(u'\u03A3'), u'\u03C3');
    EXPECT_EQ(LowerCaseUnit(u'\u03A2'), u'\u03A2');  // no letter there
    EXPECT_EQ(LowerCaseUnit(u'@'), u'@');
    EXPECT_EQ(LowerCaseUnit(u'['), u'[');
}

TEST(LowerCaseUnit, EveryBlockAFileNameIsLikelyWrittenIn) {
    // Unicode's simple lower case: both ends of runs, the lower case of a pair (left
    // alone), and the units beside a run that have no case of their own. Under Wine,
    // winui_lower_case_win32_test compares every unit of these blocks with Windows' own
    // mapping.
    const struct {
        char16_t unit, lower;
    } cases[] = {
        // clang-format off
        // Basic Latin and Latin-1
        {0x0041, 0x0061}, {0x005A, 0x007A}, {0x0040, 0x0040}, {0x005B, 0x005B}, {0x0061, 0x0061},
        {0x00C0, 0x00E0}, {0x00D6, 0x00F6}, {0x00D7, 0x00D7}, {0x00D8, 0x00F8}, {0x00DE, 0x00FE},
        {0x00DF, 0x00DF}, {0x00FF, 0x00FF},
        // Latin Extended-A: pairs, and the letters that break them
        {0x0100, 0x0101}, {0x0101, 0x0101}, {0x012E, 0x012F}, {0x0130, 0x0069}, {0x0131, 0x0131},
        {0x0132, 0x0133}, {0x0138, 0x0138}, {0x0139, 0x013A}, {0x0141, 0x0142}, {0x0147, 0x0148},
        {0x0149, 0x0149}, {0x014A, 0x014B}, {0x0176, 0x0177}, {0x0178, 0x00FF}, {0x0179, 0x017A},
        {0x017D, 0x017E}, {0x017E, 0x017E}, {0x017F, 0x017F},
        // Latin Extended-B
        {0x0180, 0x0180}, {0x0181, 0x0253}, {0x0187, 0x0188}, {0x018E, 0x01DD}, {0x01C4, 0x01C6},
        {0x01C5, 0x01C6}, {0x01C6, 0x01C6}, {0x01CB, 0x01CC}, {0x01DB, 0x01DC}, {0x01DD, 0x01DD},
        {0x01F6, 0x0195}, {0x01F7, 0x01BF}, {0x0220, 0x019E}, {0x023A, 0x2C65}, {0x0243, 0x0180},
        {0x024E, 0x024F}, {0x024F, 0x024F},
        // Latin Extended Additional
        {0x1E00, 0x1E01}, {0x1E94, 0x1E95}, {0x1E9E, 0x00DF}, {0x1EA0, 0x1EA1}, {0x1EFE, 0x1EFF},
        // Greek
        {0x037F, 0x03F3}, {0x0386, 0x03AC}, {0x0388, 0x03AD}, {0x038C, 0x03CC}, {0x038F, 0x03CE},
        {0x0391, 0x03B1}, {0x03A1, 0x03C1}, {0x03A2, 0x03A2}, {0x03A3, 0x03C3}, {0x03AB, 0x03CB},
        {0x03CF, 0x03D7}, {0x03D8, 0x03D9}, {0x03EE, 0x03EF}, {0x03F4, 0x03B8}, {0x03F9, 0x03F2},
        {0x03FD, 0x037B}, {0x03FF, 0x037D},
        // Cyrillic and its supplement
        {0x0400, 0x0450}, {0x040F, 0x045F}, {0x0410, 0x0430}, {0x042F, 0x044F}, {0x0430, 0x0430},
        {0x0460, 0x0461}, {0x0480, 0x0481}, {0x0481, 0x0481}, {0x0482, 0x0482}, {0x048A, 0x048B},
        {0x04BE, 0x04BF}, {0x04C0, 0x04CF}, {0x04C1, 0x04C2}, {0x04CD, 0x04CE}, {0x04CF, 0x04CF},
        {0x04D0, 0x04D1}, {0x052E, 0x052F}, {0x052F, 0x052F},
        // Armenian
        {0x0531, 0x0561}, {0x0556, 0x0586}, {0x0557, 0x0557}, {0x0561, 0x0561},
        // Georgian: Asomtavruli to Nuskhuri, Mtavruli to Mkhedruli
        {0x10A0, 0x2D00}, {0x10C5, 0x2D25}, {0x10C6, 0x10C6}, {0x10C7, 0x2D27}, {0x10CD, 0x2D2D},
        {0x10D0, 0x10D0}, {0x1C90, 0x10D0}, {0x1CBA, 0x10FA}, {0x1CBB, 0x1CBB}, {0x1CBD, 0x10FD},
        {0x1CBF, 0x10FF},
        // full-width Latin
        {0xFF21, 0xFF41}, {0xFF3A, 0xFF5A}, {0xFF3B, 0xFF3B}, {0xFF41, 0xFF41},
        // no case
        {0x0030, 0x0030}, {0x002D, 0x002D}, {0x4E2D, 0x4E2D}, {0xD83D, 0xD83D}, {0xDE00, 0xDE00},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(LowerCaseUnit(c.unit)), static_cast<unsigned>(c.lower))
            << std::hex << static_cast<unsigned>(c.unit);
    }
}

TEST(ErrorBoxText, FullStopOnlyAfterACharacterAboveTheDot) {
    const struct {
        std::string message, shown;
    } cases[] = {
        {"Failed to get data for 'ActiveUser'", "Failed to get data for 'ActiveUser'"},
        {"Invalid data type for 'ActiveUser'", "Invalid data type for 'ActiveUser'"},
        {"Invalid class typecast", "Invalid class typecast."},
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        {"Done.", "Done."},     // "." itself is 0x2E: not above
        {"Wait-", "Wait-"},     // 0x2D
        {"Slash/", "Slash/."},  // 0x2F, the first code above
        {"digit 9", "digit 9."},
        {"Ошибка", "Ошибка."},  // non-ASCII last character
        {"", ""},
        {" ", " "},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace vessmark
