// The UTF-8/UTF-16 bridge every text crosses on its way to and from Win32.

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace vessmark {
namespace {

TEST(Utf8Utf16, RoundTripsEveryKindOfCharacter) {
    const std::string texts[] = {"",
                                 "ASCII",
                                 "Не запушен Steam",
                                 "Профиль: http://x/",
                                 "\xE2\x82\xAC",
                                 "\xF0\x9F\x98\x80 emoji",
                                 std::string(1, '\0')};
    for (const std::string& text : texts) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    EXPECT_EQ(Utf8ToUtf16("Обновить"), u"Обновить");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Utf8Utf16, MalformedInputBecomesReplacementCharacters) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\x80", u"\uFFFD"},              // stray continuation byte
        {"a\xC3", u"a\uFFFD"},            // truncated at the end
        {"\xC3(", u"\uFFFD("},            // continuation missing
        {"\xC0\xAF", u"\uFFFD"},          // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // past U+10FFFF
        {"\xFF\xFE", u"\uFFFD\uFFFD"},    // never valid
        {"\xE2\x82", u"\uFFFD"},          // short three-byte sequence
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    // Unpaired surrogates on the way back.
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00') + u"b"),
              "\xEF\xBF\xBD"
              "b");
}

}  // namespace
}  // namespace vessmark
