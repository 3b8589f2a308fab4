// The command line parsed once: the choices that follow from the options, and every name
// --field takes listed wherever people read about it (--help, the man page, README's or
// docs/vessmark-id.md's reference), so that a field added to the table is documented.

#include "idtool/options.h"

#include <gtest/gtest.h>

#include "idtool/generate.h"
#include "memory_io.h"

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
    for (const AccountFieldInfo& entry : kAccountFields) names.push_back(entry.name);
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

// A section of the man page: from ".SH <name>" to the next ".SH".
std::string ManSection(const std::string& page, std::string_view name) {
    const std::string head = ".SH " + std::string(name) + "\n";
    const std::size_t start = page.find(head);
    if (start == std::string::npos) return {};
    const std::size_t end = page.find("\n.SH ", start + head.size());
    return page.substr(start + head.size(),
                       end == std::string::npos ? std::string::npos : end - start - head.size());
}

// The words a section's .TP entries name, in their order: the first word of the line
// after each .TP, fonts and roff's "\-" undone (".BI \-\-jobs " n"" names --jobs).
std::vector<std::string> TaggedNames(const std::string& section) {
    std::vector<std::string> names;
    std::istringstream lines(section);
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) continue;
        tag = false;
        std::string word = line.substr(line.find(' ') + 1);
        word = word.substr(0, word.find(' '));
        for (std::size_t at = word.find("\\-"); at != std::string::npos; at = word.find("\\-"))
            word.erase(at, 1);
        names.push_back(word);
    }
    return names;
}

const std::string& ManPage() {
    static const std::string page = ReadFile(kSourceDir / "packaging" / "vessmark-id.1");
    return page;
}

TEST(Options, EveryFieldIsInTheManPageAndTheReference) {
    const std::string& man_page = ManPage();
    const std::string readme = ReadFile(kSourceDir / "README.md");
    const std::string reference = ReadFile(kSourceDir / "docs" / "vessmark-id.md");
    ASSERT_FALSE(man_page.empty()) << "packaging/vessmark-id.1 not read";
    ASSERT_FALSE(readme.empty()) << "README.md not read";
    // FIELDS lists every name --field takes, as JSON orders them, and no other.
    std::vector<std::string> expected;
    for (const std::string_view name : FieldNames()) expected.emplace_back(name);
    EXPECT_EQ(TaggedNames(ManSection(man_page, "FIELDS")), expected);
    for (const std::string_view name : FieldNames()) {
        EXPECT_TRUE(InManPage(man_page, name))
            << name << " is missing from packaging/vessmark-id.1";
        EXPECT_TRUE(InMarkdown(readme, name) || InMarkdown(reference, name))
            << name << " is missing from README.md's and docs/vessmark-id.md's field lists";
    }
    // --help writes the id fields from the table; --local's fields are in its own words.
    const std::string help = HelpText();
    for (const AccountFieldInfo& entry : kAccountFields) {
        EXPECT_TRUE(HasWord(help, entry.name)) << entry.name << " is missing from --help";
    }
}

// The committed man page is what --generate man writes from the tables, so its OPTIONS,
// FIELDS and EXIT STATUS cannot drift from what the parser does.
TEST(Options, TheManPageIsWhatGenerateWrites) {
    EXPECT_TRUE(ManPage() == GeneratedText(GenerateKind::Man))
        << "packaging/vessmark-id.1 is not what vessmark-id --generate man writes: run\n"
           "  build/linux/vessmark-id --generate man > packaging/vessmark-id.1\n"
           "  python3 packaging/man_to_markdown.py";
    std::vector<std::string> statuses;
    for (const ExitStatusInfo& status : kExitStatuses)
        statuses.push_back(std::to_string(status.code));
    EXPECT_EQ(TaggedNames(ManSection(ManPage(), "EXIT STATUS")), statuses);
}

// Every option does something: a function, or the choice of its row's format.
TEST(Options, EveryOptionActs) {
    for (const OptionInfo& option : kOptions) {
        EXPECT_TRUE(option.apply != nullptr || FormatOf(option).has_value()) << option.name;
    }
}

TEST(Options, HelpEndsByNamingTheManPage) {
    const std::string help = HelpText();
    EXPECT_TRUE(help.ends_with("\nFull documentation: man vessmark-id\n")) << help;
    // Every line fits a terminal 80 columns wide, ranges and statuses filled in.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    // As a reader looks them up: the ranges and the statuses as written by hand here.
    for (const std::string_view text :
         {"  --jobs N             with --find-guids: search in N threads, 1 to 1024\n",
          "  --timeout SECONDS    the longest one look-up may take, 1 to 600 (default 10)\n",
          "  --steam2-prefix N    write Steam2 text as STEAM_N:Y:Z, N 0 or 1 (default 0)\n",
          "\nExit status:\n  0  every id was converted\n",
          "\n  4  internal failure (out of memory, a thread that cannot start)\n",
          "\n  130  --find-guids was interrupted"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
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

    // The last value given wins, as for every option that takes one.
    parsed =
        parse({"--field", "steam3", "--field=guid", "--steam2-prefix", "1", "--steam2-prefix=0"});
    EXPECT_EQ(parsed.usage_problem, "");
    EXPECT_EQ(parsed.options.convert.field, IdField::Guid);
    EXPECT_EQ(parsed.options.convert.format_options.steam2_prefix, 0);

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

// The accepted edges of every ranged option, and what lies past them, as a user meets
// them: through the whole run, with the messages written out here.
TEST(Options, RangesTakeTheirEdgesAndRefuseWhatIsPast) {
    constexpr std::string_view kGuid = "8d3cb34e5ac9dc18d1971fa3378d3c0c";  // 12229257's
    const std::string kJobs = "--jobs must be a whole number from 1 to 1024";
    const std::string kTimeout = "--timeout must be a whole number of seconds from 1 to 600";
    const std::string kPrefix = "--steam2-prefix must be 0 or 1";
    const struct {
        std::vector<std::string_view> args;
        std::string problem;  // empty: accepted
        unsigned jobs = 0;    // the threads the search was asked for
        std::string out = {};
    } cases[] = {
        {{"--find-guids", "--jobs", "1024", kGuid}, "", 1024},
        {{"--find-guids", "--jobs=1", kGuid}, "", 1},
        {{"--find-guids", "--jobs", "1025", kGuid}, kJobs},
        {{"--find-guids", "--jobs", "0", kGuid}, kJobs},
        {{"--find-guids", "--jobs", "01024", kGuid}, kJobs},
        {{"--find-guids", "--jobs", "-1", kGuid}, kJobs},
        {{"--resolve", "--timeout", "1", "12229257"}, ""},
        {{"--resolve", "--timeout=600", "12229257"}, ""},
        {{"--resolve", "--timeout", "601", "12229257"}, kTimeout},
        {{"--resolve", "--timeout", "0", "12229257"}, kTimeout},
        {{"--steam2-prefix", "0", "--field", "steam2", "12229257"}, "", 0, "STEAM_0:1:6114628\n"},
        {{"--steam2-prefix=1", "--field", "steam2", "12229257"}, "", 0, "STEAM_1:1:6114628\n"},
        {{"--steam2-prefix", "2", "12229257"}, kPrefix},
        {{"--steam2-prefix", "01", "12229257"}, kPrefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        MemoryIo memory;
        unsigned jobs = 0;
        memory.io.find_guids = [&](std::span<const AccountDigest> guids,
                                   const GuidSearchOptions& options) {
            jobs = options.jobs;
            GuidSearchResult found;
            found.accounts.assign(guids.size(), AccountNumber{12229257});
            return found;
        };
        memory.io.http_get = [](const HttpRequest&) -> HttpResponse {
            ADD_FAILURE() << "no name to look up";
            return {};
        };
        const int status = memory.Run(c.args);
        if (c.problem.empty()) {
            EXPECT_EQ(status, kExitConverted) << memory.err;
            EXPECT_EQ(jobs, c.jobs);
            if (!c.out.empty()) {
                EXPECT_EQ(memory.out, c.out);
            }
        } else {
            EXPECT_EQ(status, kExitUsage);
            EXPECT_EQ(memory.err, "vessmark-id: " + c.problem +
                                      "\nTry 'vessmark-id --help' for more information.\n");
        }
    }
}

// What an option needs or excludes, --csv's among them, as the messages say it.
TEST(Options, RulesBetweenOptions) {
    const struct {
        std::vector<std::string_view> args;
        std::string_view problem;
    } cases[] = {
        {{"--csv", "--json"}, "--csv and --json cannot be combined"},
        {{"--json", "--csv"}, "--csv and --json cannot be combined"},
        {{"--csv", "--field", "guid"}, "--csv and --field cannot be combined"},
        {{"--json", "--field", "guid"}, "--json and --field cannot be combined"},
        {{"--field", "guid", "--csv"}, "--csv and --field cannot be combined"},
        {{"--csv", "--csv", "1"}, ""},
        {{"--csv", "--local"}, ""},
        {{"--local", "--show-login", "--field=login"}, ""},
        {{"--generate"},
         "--generate needs a kind: man, complete-bash, complete-zsh, "
         "complete-fish or complete-powershell"},
        {{"--generate", "roff"},
         "unknown kind 'roff'; expected man, complete-bash, "
         "complete-zsh, complete-fish or complete-powershell"},
        {{"--generate=man", "--bogus"}, ""},
        {{"--timeout", "5", "1"}, "--timeout is for --resolve"},
        {{"--jobs", "2", "1"}, "--jobs is for --find-guids"},
        {{"--steam-dir", "x"}, "--steam-dir goes with --local"},
        {{"--show-login", "--active"}, "--show-login goes with --local"},
        {{"--active", "--find-guids"}, "--find-guids and --active cannot be combined"},
        {{"--active", "1"}, "--active takes no ids"},
        {{"--local", "-"}, "--local takes no ids"},
        {{"--csv", "--active", "--resolve", "--find-guids", "--jobs=3"},
         "--find-guids and --active cannot be combined"},
        {{"--csv", "--find-guids", "--resolve", "--timeout", "3", "--jobs=3"}, ""},
    };
    for (const auto& c : cases) {
        const ParsedOptions parsed = ParseOptions(c.args, std::nullopt);
        EXPECT_EQ(parsed.usage_problem, c.problem) << testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace vessmark
