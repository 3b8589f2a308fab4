// The application object's portable rules: the title from the executable's path and the
// error box's full stop.

#include <gtest/gtest.h>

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
        {u"C:\\A1_B-2.exe", u"A1_b-2"},  // digits and signs unchanged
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
