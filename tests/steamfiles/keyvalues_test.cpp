// The KeyValues reader: each part of the text format it accepts, the lookups over the
// result, and the exact message, with file and line, for each kind of broken file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "steamfiles/keyvalues.h"

namespace vessmark {
namespace {

using Index = KeyValues::Index;

// The value at a path of keys from the top, or "<missing>" / "<block>".
std::string At(const KeyValues& file, std::initializer_list<std::string_view> path) {
    Index at = KeyValues::kFile;
    for (const std::string_view key : path) {
        at = file.Find(at, key);
        if (at == KeyValues::kNotFound) return "<missing>";
    }
    return file.IsBlock(at) ? "<block>" : std::string(file.Value(at));
}

std::string Failure(std::string_view text) {
    try {
        ParseKeyValues(text, "test.vdf");
    } catch (const ESteamFileError& e) {
        return e.what();
    }
    return "no exception";
}

std::string Nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "k {\n";
    text += "leaf 1\n";
    for (std::size_t i = 0; i < depth; ++i) text += "}\n";
    return text;
}

TEST(KeyValues, TokensEscapesAndComments) {
    const KeyValues file = ParseKeyValues(
        "// Written by a client\n"
        "\"root\"\n"
        "{\n"
        "\t\"quoted\"\t\t\"line\\nnext\\ttab \\\\ and \\\"quote\\\"\"\n"
        "\tunquoted value // a comment after it\n"
        "\turl http://example.test/a//b\n"
        "\t\"other escapes\"\t\"C:\\Steam\\q\"\n"
        "\t\"empty\"\t\"\"\n"
        "\t\"multi\"\t\"one\n"
        "two\"\n"
        "\t\"after\"{}\n"
        "\tjoined\"x\"\n"
        "\tpath /home/u/x\n"
        "}\n",
        "test.vdf");
    EXPECT_EQ(At(file, {"root", "quoted"}), "line\nnext\ttab \\ and \"quote\"");
    EXPECT_EQ(At(file, {"root", "unquoted"}), "value");
    EXPECT_EQ(At(file, {"root", "url"}), "http://example.test/a//b");
    EXPECT_EQ(At(file, {"root", "other escapes"}), "C:\\Steam\\q");
    EXPECT_EQ(At(file, {"root", "empty"}), "");
    EXPECT_EQ(At(file, {"root", "multi"}), "one\ntwo");
    EXPECT_EQ(At(file, {"root", "after"}), "<block>");
    EXPECT_EQ(At(file, {"root", "joined"}), "x");
    EXPECT_EQ(At(file, {"root", "path"}), "/home/u/x");
    // Lines count those inside strings.
    EXPECT_EQ(file.Line(file.Find(file.Find(KeyValues::kFile, "root"), "after")), 11u);
}

TEST(KeyValues, ConditionsByteOrderMarkAndCrLf) {
    const KeyValues file = ParseKeyValues(
        "\xEF\xBB\xBF\"root\"\r\n"
        "{\r\n"
        "\t\"a\"\t\"win\"\t[$WIN32]\r\n"
        "\t\"b\"\t[$X360]\r\n"
        "\t{\r\n"
        "\t\t\"c\"\t\"1\"\r\n"
        "\t}\r\n"
        "\t\"d\"\t\"last\" [!$OSX && !$LINUX]\r\n"
        "}\r\n",
        "test.vdf");
    EXPECT_EQ(file.Key(1), "root");  // the byte-order mark is not part of the first key
    EXPECT_EQ(At(file, {"root", "a"}), "win");
    EXPECT_EQ(At(file, {"root", "b", "c"}), "1");
    EXPECT_EQ(At(file, {"root", "d"}), "last");
    EXPECT_EQ(file.Line(file.Find(file.Find(KeyValues::kFile, "root"), "d")), 8u);
}

// text in UTF-16 with its byte-order mark, little- or big-endian, as Windows' editors
// save "Unicode".
std::string Utf16WithMark(std::u16string_view text, bool little_endian) {
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes.push_back(little_endian ? low : high);
        bytes.push_back(little_endian ? high : low);
    }
    return bytes;
}

TEST(KeyValues, Utf16WithByteOrderMark) {
    constexpr std::u16string_view kText =
        u"\"users\"\r\n{\r\n\t\"76561197969249708\"\r\n\t{\r\n"
        u"\t\t\"PersonaName\"\t\t\"Волк 🐺\"\r\n\t}\r\n}\r\n";
    for (const bool little_endian : {true, false}) {
        const KeyValues file = ParseKeyValues(Utf16WithMark(kText, little_endian), "test.vdf");
        EXPECT_EQ(At(file, {"users", "76561197969249708", "PersonaName"}), "Волк 🐺");
        EXPECT_EQ(file.Line(file.Find(KeyValues::kFile, "users")), 1u);
    }
    // An unpaired surrogate and a lone last byte each become U+FFFD; the file is still
    // read, and its errors are still found by line.
    const KeyValues odd = ParseKeyValues(Utf16WithMark(u"a \"\xD800\" //", true) + "x", "test.vdf");
    EXPECT_EQ(At(odd, {"a"}), "\uFFFD");
    EXPECT_EQ(Failure(Utf16WithMark(u"a {\n b\n}\n", true)),
              "test.vdf:2: a key with no value or block");
}

TEST(KeyValues, CaseAndDuplicates) {
    const KeyValues file = ParseKeyValues(
        "Users {\n"
        "  one { Name first }\n"
        "  TWO { Name second }\n"
        "  One { Name again }\n"
        "  Three value\n"
        "  ñ a\n"
        "  Ñ b\n"
        "}\n",
        "test.vdf");
    EXPECT_EQ(At(file, {"users", "ONE", "name"}), "again");  // the later block, whole
    EXPECT_EQ(At(file, {"USERS", "two", "NAME"}), "second");
    // Only ASCII letters fold: the two spellings of ñ are different keys.
    EXPECT_EQ(At(file, {"users", "ñ"}), "a");
    EXPECT_EQ(At(file, {"users", "Ñ"}), "b");

    const Index users = file.Find(KeyValues::kFile, "users");
    std::vector<std::string> children;
    for (const Index child : file.Children(users)) children.emplace_back(file.Key(child));
    EXPECT_EQ(children, (std::vector<std::string>{"TWO", "One", "Three", "ñ", "Ñ"}));
    EXPECT_TRUE(file.Children(file.Find(users, "three")).empty());  // a value holds nothing
    EXPECT_EQ(file.Find(users, "four"), KeyValues::kNotFound);
}

TEST(KeyValues, EmptyFiles) {
    for (const std::string_view text : {"", "\xEF\xBB\xBF", "  // only a comment", "\r\n\r\n"}) {
        const KeyValues file = ParseKeyValues(text, "test.vdf");
        EXPECT_TRUE(file.Children(KeyValues::kFile).empty());
    }
}

TEST(KeyValues, NestingUpToTheLimit) {
    const KeyValues file = ParseKeyValues(Nested(kMaxKeyValuesDepth), "test.vdf");
    Index at = KeyValues::kFile;
    for (std::size_t i = 0; i < kMaxKeyValuesDepth; ++i) at = file.Find(at, "k");
    EXPECT_EQ(file.Value(file.Find(at, "leaf")), "1");
    // A hundred thousand levels are refused as soon as the limit is passed.
    EXPECT_EQ(Failure(Nested(100000)), "test.vdf:65: blocks nested deeper than 64");
}

TEST(KeyValues, BrokenFiles) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"a {\n b \"unterminated\n}\n", "test.vdf:2: string not closed"},
        {"a \"ends in a backslash\\", "test.vdf:1: string not closed"},
        {"a {\n b {\n c d\n }\n", "test.vdf:1: block not closed"},
        {"a {\n}\n}\n", "test.vdf:3: '}' with no block open"},
        {"{\n}\n", "test.vdf:1: '{' where a key should be"},
        {"a {\n b\n}\n", "test.vdf:2: a key with no value or block"},
        {"a", "test.vdf:1: a key with no value or block"},
        {"a b\n[$WIN32]\n[$OSX]\n", "test.vdf:3: a condition where a key should be"},
        {"a b [$WIN32\n", "test.vdf:1: condition not closed on its line"},
        {"a [$WIN32] [$OSX] b\n", "test.vdf:1: a key with no value or block"},
        {"l1\r\nl2\r\n\"", "test.vdf:3: string not closed"},
        {std::string(kMaxKeyValuesFileSize + 1, ' '), "test.vdf: larger than 16 MiB"},
    };
    for (const Case& c : cases) EXPECT_EQ(Failure(c.text), c.message) << c.text.substr(0, 40);
    // The largest file allowed is read.
    EXPECT_NO_THROW(ParseKeyValues(std::string(kMaxKeyValuesFileSize, ' '), "test.vdf"));
}

}  // namespace
}  // namespace vessmark
