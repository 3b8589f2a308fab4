// The command line parsed once: the choices that follow from the options, and every name
// --field takes listed wherever people read about it (--help, the man page, README's or
// docs/vessmark-id.md's reference), so that a field added to the table is documented.

#include "idtool/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vessmark {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
const fs::path kSourceDir = "Z:" VESSMARK_SOURCE_DIR;
#else
const fs::path kSourceDir = VESSMARK_SOURCE_DIR;
#endif

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string_view> FieldNames() {
    std::vector<std::string_view> names;
    for (const IdFieldInfo& info : kIdFields) names.push_back(info.name);
    for (const AccountFieldName& entry : kAccountFieldNames) names.push_back(entry.name);
    return names;
}

constexpr bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// word, not as part of a longer one ("login" is not found in "last_login").
bool HasWord(std::string_view text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1)) {
        const bool starts = at == 0 || !IsWordChar(text[at - 1]);
        const bool ends = at + word.size() == text.size() || !IsWordChar(text[at + word.size()]);
        if (starts && ends) return true;
    }
    return false;
}

// In bold, as a man page names what is typed: on a .B/.BR/.BI/.RB line, or in \fB...\fR.
bool InManPage(const std::string& page, std::string_view name) {
    if (page.find("\\fB" + std::string(name) + "\\f") != std::string::npos) return true;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        const bool bold = line.starts_with(".B ") || line.starts_with(".BR ") ||
                          line.starts_with(".BI ") || line.starts_with(".RB ");
        if (bold && HasWord(line, name)) return true;
    }
    return false;
}

// As code or in bold, "most\_recent" as Markdown may escape it.
bool InMarkdown(std::string text, std::string_view name) {
    for (std::size_t at = text.find("\\_"); at != std::string::npos; at = text.find("\\_", at)) {
        text.erase(at, 1);
    }
    const std::string word(name);
    return text.find("`" + word + "`") != std::string::npos ||
           text.find("**" + word + "**") != std::string::npos;
}

TEST(Options, EveryFieldIsInTheHelpTheManPageAndTheReference) {
    const std::string help = HelpText();
    const std::string man_page = ReadFile(kSourceDir / "packaging" / "vessmark-id.1");
    const std::string readme = ReadFile(kSourceDir / "README.md");
    const std::string reference = ReadFile(kSourceDir / "docs" / "vessmark-id.md");
    ASSERT_FALSE(man_page.empty()) << "packaging/vessmark-id.1 not read";
    ASSERT_FALSE(readme.empty()) << "README.md not read";
    for (const std::string_view name : FieldNames()) {
        EXPECT_TRUE(HasWord(help, name)) << name << " is missing from --help";
        EXPECT_TRUE(InManPage(man_page, name))
            << name << " is missing from packaging/vessmark-id.1";
        EXPECT_TRUE(InMarkdown(readme, name) || InMarkdown(reference, name))
            << name << " is missing from README.md's and docs/vessmark-id.md's field lists";
    }
}

TEST(Options, HelpEndsByNamingTheManPage) {
    const std::string help = HelpText();
    EXPECT_TRUE(help.ends_with("\nFull documentation: man vessmark-id\n")) << help;
    for (const OptionInfo& option : kOptions) {
        EXPECT_NE(help.find("\n  " + std::string(option.name)), std::string::npos) << option.name;
    }
}

TEST(Options, EveryChoiceIsWorkedOutOnce) {
    const auto parse = [](std::vector<std::string_view> args,
                          std::optional<std::string> url = std::nullopt) {
        return ParseOptions(args, url);
    };
    ParsedOptions parsed = parse({});
    EXPECT_EQ(parsed.options.ids, std::vector<std::string_view>{"-"});
    EXPECT_TRUE(parsed.options.reads_input);
    EXPECT_EQ(parsed.options.convert.format, OutputFormat::Json);  // a batch is JSON

    parsed = parse({"12229257", "--steam2-prefix=1"});
    EXPECT_FALSE(parsed.options.reads_input);
    EXPECT_EQ(parsed.options.convert.format, OutputFormat::Table);
    EXPECT_EQ(parsed.options.convert.format_options.steam2_prefix, 1);

    parsed = parse({"--field", "steam3", "12229257", "-"});
    EXPECT_TRUE(parsed.options.reads_input);
    EXPECT_EQ(parsed.options.convert.format, OutputFormat::Field);
    EXPECT_EQ(parsed.options.convert.field, IdField::Steam3);

    parsed = parse({"--active"});
    EXPECT_TRUE(parsed.options.ids.empty());
    EXPECT_FALSE(parsed.options.reads_input);

    // The test server is taken only with --resolve, and only on a loopback address.
    parsed = parse({"--resolve"}, "http://127.0.0.1:8080/");
    EXPECT_EQ(parsed.options.site.origin, "http://127.0.0.1:8080");
    EXPECT_TRUE(parsed.options.site.local_test_server);
    parsed = parse({}, "http://127.0.0.1:8080");
    EXPECT_EQ(parsed.options.site.origin, "https://steamcommunity.com");
    EXPECT_FALSE(parsed.options.site.local_test_server);
    parsed = parse({"--resolve"}, "https://example.com");
    EXPECT_EQ(parsed.usage_problem, "");
    EXPECT_EQ(parsed.environment_problem,
              "VESSMARK_COMMUNITY_URL may only name a test server on this computer: "
              "http://127.0.0.1:PORT or http://[::1]:PORT");
}

}  // namespace
}  // namespace vessmark
