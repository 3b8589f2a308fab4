// The built vessmark-id run as a process: arguments, streams and exit codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "convert/fields.h"
#include "convert/read_id.h"
#include "idtool/version.h"
#include "run_program.h"

#ifdef _WIN32
#include <windows.h>

#include "activeuser/registry_win32.h"
#endif

namespace vessmark {
namespace {

namespace fs = std::filesystem;

// Steam's files as the tests lay them out, named as this platform names them.
#ifdef _WIN32
const fs::path kFixtures = "Z:" VESSMARK_STEAM_FIXTURES;
#else
// The macro is a string literal set by the build. The Windows branch puts Z: before it, the drive
// under which Wine shows the root of the host's files.
const fs::path kFixtures = VESSMARK_STEAM_FIXTURES;
#endif

// Throws instead of returning some default row, so a mistyped account number ends the test with a
// clear error and is not compared with another account's forms.
const fixture::Row& RowOf(std::uint32_t account) {
    for (const fixture::Row& row : fixture::kRows) {
        if (row.account == account) return row;
    }
    throw std::logic_error("account not in the fixture");
}

// Builds the expected text from the fixture's strings and not with the program's converters, so a
// fault in those cannot hide on both sides. Labels are padded to 13 characters, and the invite
// appears twice, as code and as link.
std::string Table(const fixture::Row& row) {
    const std::string invite(row.invite);
    return "UIDx32       " + std::to_string(row.account) + "\n" + "UIDx64       " +
           std::string(row.id64) + "\n" + "GUID:        " + std::string(row.guid) + "\n" +
           "Steam ID:    " + std::string(row.steamid) + "\n" +
           "Profile:     " + std::string(row.profile) + "\n" +
           "Steam2:      " + std::string(row.steam2) + "\n" +
           "Steam3:      " + std::string(row.steam3) + "\n" + "Invite code: " + invite + "\n" +
           "Invite link: https://s.team/p/" + invite + "\n" +
           "Friend code: " + std::string(row.friend_code) + "\n" +
           // The parts, after the nine forms an individual always had.
           "Type:        individual\nUniverse:    public\nInstance:    1\n";
}

// The whole line is compared as text, so the order of the keys counts. The account and the
// instance are bare numbers, everything else is quoted.
std::string Json(const fixture::Row& row, std::string_view input) {
    // Adds quotes but escapes nothing, so input must hold no quote, backslash or control
    // character; cases that need escapes spell out their JSON instead.
    const auto q = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    return "{\"input\":" + q(input) + ",\"account\":" + std::to_string(row.account) +
           ",\"id64\":" + q(row.id64) + ",\"guid\":" + q(row.guid) +
           ",\"steamid\":" + q(row.steamid) + ",\"profile\":" + q(row.profile) +
           ",\"steam2\":" + q(row.steam2) + ",\"steam3\":" + q(row.steam3) +
           ",\"invite\":" + q(row.invite) + ",\"friend\":" + q(row.friend_code) +
           ",\"type\":\"individual\",\"universe\":\"public\",\"instance\":1}\n";
}

// The accounts of tests/steamfiles/steam/config/loginusers.vdf, the most recent first.
constexpr std::array<std::uint32_t, 3> kLocalAccounts = {8983980, 2147483647, 12229257};

// Follows the order of kLocalAccounts, so comparing with it also checks that the most recent
// account is listed first.
std::string LocalIds() {
    std::string ids;
    for (const std::uint32_t account : kLocalAccounts)
        ids += std::string(RowOf(account).id64) + "\n";
    return ids;
}

// The first block of --local's table, and the names of the other two as the table shows them.
std::string LocalTableStart() {
    // Stops after the second account's name. Its direction controls U+202E and U+202C must appear
    // as visible escapes, while the Hebrew letters between them stay as they are.
    return "Persona:     Волк 🐺\nMost recent: yes\nLast login:  2025-12-15T10:00:00Z\n" +
           Table(RowOf(kLocalAccounts[0])) + "\nPersona:     \\u202eשחקן\\u202c\n";
}
// The name holds a terminal title sequence; its escape and bell characters must be printed as \e
// and \x07. The leading line end ties the match to the start of a line.
constexpr std::string_view kLocalHostileName = "\nPersona:     \\e]0;pwned\\x07 \"Ace\"\n";

// --local as this platform finds Steam's folder, which holds the fixtures' accounts, and
// with --steam-dir naming the fixtures' other folder (as given: steam_skipped), whose
// odd keys are skipped while the rest is still listed.
void ExpectTheFixturesAccounts(const std::string& steam_skipped) {
    // Needs the caller to have set up Steam's folder first, by registry or by HOME, since the
    // first three runs name no folder.
    ProgramResult result = RunIdToolProgram({"--local"});
    EXPECT_EQ(result.exit_code, 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix without
    // searching the rest.
    EXPECT_EQ(result.out.rfind(LocalTableStart(), 0), 0u) << result.out;
    EXPECT_NE(result.out.find(kLocalHostileName), std::string::npos);
    EXPECT_EQ(result.err, "");

    result = RunIdToolProgram({"--local", "--field", "id64"});
    EXPECT_EQ(result.out, LocalIds());
    // Login names are printed only when --show-login asks for them; --field login alone is a usage
    // error.
    result = RunIdToolProgram({"--local", "--show-login", "--field", "login"});
    EXPECT_EQ(result.out, "volk_main\nshachkan\nace_alt\n");

    result = RunIdToolProgram({"--local", "--steam-dir", steam_skipped, "--field", "account"});
    // The skipped keys make the exit code 1 although a good account was printed.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "12229257\n");
    // Messages are counted by their line ends: four keys are skipped, each with one line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 4);
    // The text starts at /config because the folder before it is written differently on each
    // platform. The escape character inside the key must come out as \e.
    EXPECT_NE(result.err.find("/config/loginusers.vdf:15: '\\e[31m76561197960265733' is not the "
                              "SteamID64 of an individual account; skipped\n"),
              std::string::npos)
        << result.err;
}

TEST(Program, OneIdPrintsTheTable) {
    const ProgramResult result = RunIdToolProgram({"https://s.team/p/qpn-pmn"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Table(RowOf(12229257)));
    EXPECT_EQ(result.err, "");
}

TEST(Program, SeveralIdsPrintTablesAndReportRejects) {
    // The rejected id in the middle leaves no trace on standard output: the two tables follow each
    // other with one blank line between, and the reject is told on standard error only.
    const ProgramResult result =
        RunIdToolProgram({"SUCVS-FADA", "STEAM_0:1:9999999999", "819", "--steam2-prefix", "1"});
    EXPECT_EQ(result.exit_code, 1);
    // The option applies to every id, wherever it stands.
    std::string tables = Table(RowOf(22202)) + "\n" + Table(RowOf(819));
    // "STEAM_" is 6 characters, so at + 6 is the universe digit. Once that is 1 the text no longer
    // matches at this place, and the next find moves on.
    for (std::size_t at = 0; (at = tables.find("STEAM_0", at)) != std::string::npos;) {
        tables[at + 6] = '1';
    }
    EXPECT_EQ(result.out, tables);
    // An account number is 2 * Z + Y, and 2 * 2147483647 + 1 is 4294967295, the largest that 32
    // bits hold. A larger Z has no account.
    EXPECT_EQ(result.err,
              "vessmark-id: 'STEAM_0:1:9999999999' is not a Steam account id: Z must be at "
              "most 2147483647\n");
}

TEST(Program, JsonAndFieldsKeepOneLinePerId) {
    // The largest account number; handled as a signed 32-bit value it would come out as -1.
    const fixture::Row& row = RowOf(4294967295u);
    ProgramResult result = RunIdToolProgram({"--json", std::string(row.friend_code), "0", "1"});
    EXPECT_EQ(result.exit_code, 1);
    // The rejected 0 keeps its place as an object with an error, so the third output line still
    // belongs to the third id.
    EXPECT_EQ(result.out, Json(row, row.friend_code) +
                              "{\"input\":\"0\",\"error\":\"the account number must not be 0\"}\n" +
                              Json(RowOf(1), "1"));

    const std::vector<std::pair<std::string, std::string_view>> fields = {
        {"account", "4294967295"}, {"id64", row.id64},       {"guid", row.guid},
        {"steamid", row.steamid},  {"profile", row.profile}, {"steam2", row.steam2},
        {"steam3", row.steam3},    {"invite", row.invite},   {"friend", row.friend_code},
    };
    for (const auto& [name, value] : fields) {
        // The value is read back from its Steam3 form, and the rejected "x" adds an empty line
        // after it. That gives two line ends after the value and exit code 1.
        result = RunIdToolProgram({"--field=" + name, std::string(row.steam3), "x"});
        EXPECT_EQ(result.exit_code, 1) << name;
        EXPECT_EQ(result.out, std::string(value) + "\n\n") << name;
    }
}

// Standard input: every line gives one output line, rejected ones an empty one, and
// each reject is reported with its line number.
TEST(Program, StandardInputStaysAligned) {
    // Six lines, each with its own trouble: a CRLF end, a chosen name, a blank, spaces around the
    // id, a friend code wrong in its last letter, and a last line without an end.
    const std::string input =
        "76561197960287930\r\n"
        "https://steamcommunity.com/id/gaben\n"
        "\n"
        "  [U:1:12229257]  \n"
        "SUCVS-FADB\n"
        "https://s.team/p/fff";
    ProgramResult result = RunIdToolProgram({"--field", "account"}, input);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "22202\n\n\n12229257\n\n819\n");
    EXPECT_EQ(result.err,
              "vessmark-id: line 2: 'https://steamcommunity.com/id/gaben' is not a Steam account "
              "id: a /id/ address is a profile's chosen name; --resolve looks it up on "
              "steamcommunity.com\n"
              "vessmark-id: line 5: 'SUCVS-FADB' is not a Steam account id: the friend code does "
              "not check out (a mistyped letter?)\n");

    // JSON is the default for standard input: a table would span lines.
    result = RunIdToolProgram({}, "1\nqpn-pmn\n");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Json(RowOf(1), "1") + Json(RowOf(12229257), "qpn-pmn"));
    EXPECT_EQ(result.err, "");
}

// Input as people have it, and nothing lost: each case runs the built program, natively
// and under Wine alike.
struct InputCase {
    // Shown by SCOPED_TRACE with any failure, so it should tell the cases apart.
    const char* what;
    std::vector<std::string> args;
    // A std::string and not a C string, because the UTF-16 cases contain zero bytes.
    std::string input;
    // Written with \n on both platforms; the line ends as the program really wrote them are in
    // raw_out.
    std::string out;
    int exit_code;
    std::string err;  // what standard error holds, in full
};

// The tail of the message for text that no form reads. A case puts the program's name, the line
// number if there is one, and the quoted text before it.
const std::string kNotAnId =
    "is not a Steam account id: expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, "
    "[U:1:N], a profile address, an invite code or a friend code\n";
// The tail for short or undashed letters such as "tv" or "F", which could be invite codes but are
// far more likely stray words.
const std::string kBareInvite =
    "is not a Steam account id: a bare invite code has four or more letters with a dash in the "
    "middle, as Steam shows it (qpn-pmn); give a shorter or undashed code as a link, "
    "https://s.team/p/CODE\n";

// The table is built at the first call and then shared, so the reference stays good for the whole
// run.
const std::vector<InputCase>& InputCases() {
    // Literals are split where a digit follows an escape, since \xBF or \0 would swallow it:
    // "\xEF\xBB\xBF" must end before "12229257". The UTF-16 inputs give their length, 18 and 8
    // bytes, because construction from a pointer alone would stop at the first zero byte. In the
    // big-endian one, 00 37 is "7", 00 0A the line end, and D8 00 half of a surrogate pair.
    static const std::vector<InputCase> cases = {
        {"a Ctrl-Z byte is a character, not the end",
         {"--field", "account"},
         "1\n2\n\x1a\n3\n4\n",
         "1\n2\n\n3\n4\n",
         1,
         "vessmark-id: line 3: '\\x1a' " + kNotAnId},
        {"CRLF and a last line without its end",
         {"--field", "account"},
         "1\r\n2\r\n3",
         "1\n2\n3\n",
         0,
         ""},
        {"UTF-8 byte-order mark",
         {"--field", "account"},
         "\xEF\xBB\xBF"
         "12229257\n3\n",
         "12229257\n3\n",
         0,
         ""},
        {"UTF-16 little endian with its mark (PowerShell's >)",
         {"--field", "account"},
         std::string("\xFF\xFE"
                     "1\0"
                     "2\0\r\0\n\0"
                     "3\0\xA0\0\r\0\n\0",
                     18),
         "12\n3\n",
         0,
         ""},
        {"UTF-16 big endian with its mark",
         {"--field", "account"},
         std::string("\xFE\xFF\0"
                     "7\0\n\xD8\0",
                     8),
         "7\n\n",
         1,
         // An unpaired surrogate is U+FFFD, as everywhere in the program.
         "vessmark-id: line 2: '\xEF\xBF\xBD' " + kNotAnId},
        {"invalid UTF-8 is rejected and never echoed raw",
         {"--field", "account"},
         "12229257\xC3\n\xFF\xFE\n",
         "\n\n",
         1,
         "vessmark-id: line 1: '12229257\\xc3' is not a Steam account id: the text is not "
         "UTF-8\n"
         "vessmark-id: line 2: '\\xff\\xfe' is not a Steam account id: the text is not UTF-8\n"},
        {"Unicode spaces from web pages and chat",
         {"--field", "account"},
         "\xC2\xA0"
         "12229257\xE2\x80\x8B\n\xE3\x80\x80[U:1:3]\xE2\x80\xAF\xEF\xBB\xBF\n",
         "12229257\n3\n",
         0,
         ""},
        {"addresses as pasted",
         {"--field", "account"},
         "steamcommunity.com/profiles/76561197972494985?l=english\n"
         "https://s.team/p/qpn-pmn#x\n"
         "HTTPS://WWW.STEAMCOMMUNITY.COM/profiles/[U:1:3]/\n"
         "https://steamcommunity.com/groups/x\n",
         "12229257\n12229257\n3\n\n",
         1,
         "vessmark-id: line 4: 'https://steamcommunity.com/groups/x' is not a Steam account id: "
         "expected /profiles/, /gid/, /user/ or /id/ after steamcommunity.com\n"},
        {"no stray word becomes a player",
         {"--field", "account"},
         "tv\nF\nqpn-pmn\n",
         "\n\n12229257\n",
         1,
         "vessmark-id: line 1: 'tv' " + kBareInvite + "vessmark-id: line 2: 'F' " + kBareInvite},
        {"blank and comment lines in a ban list",
         {},
         "# ban list\n\n  12229257  \n   # reason: cheating\n\t\n",
         "null\nnull\n" + Json(RowOf(12229257), "12229257") + "null\nnull\n",
         0,
         ""},
        {"a rejected line in JSON",
         {"--json"},
         "say \"hi\"\\\n",
         "{\"input\":\"say \\\"hi\\\"\\\\\",\"error\":\"expected an account number, a SteamID64, "
         "STEAM_X:Y:Z, X:Y, [U:1:N], a profile address, an invite code or a friend code\"}\n",
         1,
         "vessmark-id: line 1: 'say \"hi\"\\\\' " + kNotAnId},
        {"- reads standard input among the ids",
         {"--field", "account", "1", "-", "2"},
         "3\n# x\n4\n",
         "1\n3\n\n4\n2\n",
         0,
         ""},
        {"control characters are shown, not sent to the terminal",
         {"--field", "account", "\x1b]0;pwned\x07", "\x1b[2J\xE2\x80\xAEx"},
         "",
         "\n\n",
         1,
         "vessmark-id: '\\e]0;pwned\\x07' " + kNotAnId + "vessmark-id: '\\e[2J\\u202ex' " +
             kNotAnId},
        {"a long input is cut to 80 characters",
         {"--field", "account", std::string(200, 'z')},
         "",
         "\n",
         1,
         "vessmark-id: '" + std::string(79, 'z') + "\xE2\x80\xA6' " + kNotAnId},
        {"unknown options are quoted safely",
         {"--\x1b]0;x"},
         "",
         "",
         2,
         "vessmark-id: unknown option '--\\e]0;x'\nTry 'vessmark-id --help' for more "
         "information.\n"},
    };
    // Two results are easy to misjudge. In the ban list, blank and comment lines give null, yet
    // they are no rejects: the exit code stays 0 and standard error empty. In the long input, 200
    // letters become 79 and an ellipsis, 80 characters in all.
    return cases;
}

// Compares both streams in full, so an extra message fails a case as surely as a missing one.
TEST(Program, InputAsItComes) {
    for (const InputCase& c : InputCases()) {
        SCOPED_TRACE(c.what);
        const ProgramResult result = RunIdToolProgram(c.args, c.input);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// Every line end written is the platform's own, and only that.
TEST(Program, WritesThePlatformsLineEnd) {
    // The input mixes CRLF and LF, so ends copied from the input would show. The blank line in the
    // middle still gets an end of its own.
    const ProgramResult result = RunIdToolProgram({"--field", "account"}, "1\r\n\n2\n");
#ifdef _WIN32
    // Compared before any change of line ends: a \r doubled by a text-mode stream would show here
    // and not in out.
    EXPECT_EQ(result.raw_out, "1\r\n\r\n2\r\n");
#else
    EXPECT_EQ(result.raw_out, "1\n\n2\n");
#endif
}

// Enough lines to cross the program's read and write buffers several times.
TEST(Program, LargeBatchToGuids) {
    // Input and expected output grow together, one line each per turn, so a line lost or repeated
    // at a buffer's edge shifts everything after it.
    std::string input;
    std::string expected;
    std::size_t n = 0;
    // 5 << 20 is 5 MiB of input; the last line may run a little past it.
    while (input.size() < (std::size_t{5} << 20)) {
        const fixture::Row& row = fixture::kRows[n % std::size(fixture::kRows)];
        // Four different forms take turns, so neighbouring lines differ in length and reader.
        // Index 2 is the invite, which gets the link prefix because a bare code without a dash or
        // with too few letters is rejected.
        const std::string_view forms[] = {row.id64, row.friend_code, row.invite, row.steam2};
        if (n % 4 == 2) input.append(kInviteLinkPrefix);  // short codes only as links
        input.append(forms[n % 4]).append("\n");
        expected.append(row.guid).append("\n");
        ++n;
    }
    const ProgramResult result = RunIdToolProgram({"--field", "guid"}, input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both texts, megabytes of them,
    // when they differ.
    EXPECT_TRUE(result.out == expected)
        << "output differs; " << result.out.size() << " bytes, " << expected.size() << " expected";
}

// The message is the part between "vessmark-id: " and the line that points to --help; the loop
// adds both.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

TEST(Program, UsageErrorsExitWithTwo) {
    // The list must match the program's word for word and in order, so a new field has to be added
    // here too.
    const std::string kFields =
        "account, id64, guid, steamid, profile, steam2, steam3, invite, friend, group, type, "
        "universe, instance (with --local also persona, most_recent, last_login, login)";
    // Exit codes are told in --help.
    EXPECT_NE(RunIdToolProgram({"--help"}).out.find("  3  standard input could not be read"),
              std::string::npos);
    // Several cases carry the valid id 1, which must not be converted once the options are wrong.
    // "GUID" shows that field names are case-sensitive, and a missing --steam2-prefix value gets
    // the same message as a wrong one.
    const std::vector<UsageCase> cases = {
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"--field"}, "--field needs a name: " + kFields},
        {{"--field", "GUID", "1"}, "unknown field 'GUID'; expected one of " + kFields},
        {{"--json", "--field", "guid", "1"}, "--json and --field cannot be combined"},
        {{"--steam2-prefix", "2", "1"}, "--steam2-prefix must be 0 or 1"},
        {{"--steam2-prefix"}, "--steam2-prefix must be 0 or 1"},
        {{"--active", "1"}, "--active takes no ids"},
        {{"--local", "1"}, "--local takes no ids"},
        {{"--local", "--active"}, "--active and --local cannot be combined"},
        {{"--steam-dir", "/opt/steam", "1"}, "--steam-dir goes with --local"},
        {{"--local", "--steam-dir"}, "--steam-dir needs a folder"},
        {{"--local", "--steam-dir="}, "--steam-dir needs a folder"},
        {{"--show-login", "1"}, "--show-login goes with --local"},
        {{"--field", "persona", "1"}, "--field persona goes with --local"},
        {{"--local", "--field", "login"}, "--field login needs --show-login"},
        {{"--local", "--field", "group"},
         "--field group is not a form of the individual accounts --local lists"},
        {{"--local", "--resolve"}, "--local and --resolve cannot be combined"},
    };
    for (const UsageCase& c : cases) {
        const ProgramResult result = RunIdToolProgram(c.args);
        EXPECT_EQ(result.exit_code, 2) << c.message;
        // Nothing may reach standard output, so a script reading it never takes half a result for
        // an answer.
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_EQ(result.err, "vessmark-id: " + c.message +
                                  "\nTry 'vessmark-id --help' for more information.\n");
    }
}

TEST(Program, HelpAndVersion) {
    // --help wins over the unknown option after it: the exit code is 0 and nothing is complained
    // of.
    ProgramResult result = RunIdToolProgram({"--help", "--bogus"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out.rfind("Usage: vessmark-id [OPTION]... [ID]...\n", 0), 0u);
    EXPECT_NE(result.out.find("--field NAME"), std::string::npos);
    EXPECT_EQ(result.err, "");

    result = RunIdToolProgram({"--version"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "vessmark-id " + std::string(kIdToolVersion) + "\n");

    // After "--" every word is an id, even one that looks like an option.
    result = RunIdToolProgram({"--field", "account", "--", "--help"});
    // Here --help is a rejected id, so the run ends with 1 and an empty line instead of the help
    // text and 0.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "\n");
}

#ifdef _WIN32

// --active against this Wine prefix's registry: the same lookup as the window.
class ActiveUser : public ::testing::Test {
  protected:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Valve\\Steam\\ActiveProcess";

    // The result is ignored, because a test may have deleted the key already.
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

    // With null data the key exists but holds no ActiveUser, which is a different state from
    // having no key at all. A failed assertion leaves this helper only, not the test that called
    // it.
    static void SetValue(DWORD type, const void* data, DWORD size) {
        unique_hkey key;
        // Opens the key if it is there and creates it otherwise. unique_hkey closes it on return,
        // before the program is started.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.put(), nullptr),
                  ERROR_SUCCESS);
        // Removed first, so that null data does not leave the previous case's value behind.
        RegDeleteValueW(key.get(), L"ActiveUser");
        if (data) {
            ASSERT_EQ(RegSetValueExW(key.get(), L"ActiveUser", 0, type,
                                     static_cast<const BYTE*>(data), size),
                      ERROR_SUCCESS);
        }
    }
    // Stores a value of the type and size the program accepts, REG_DWORD with 4 bytes.
    static void SetDword(DWORD value) { SetValue(REG_DWORD, &value, sizeof value); }
};

TEST_F(ActiveUser, ConvertsTheSignedInAccount) {
    SetDword(12229257);
    ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Table(RowOf(12229257)));
    EXPECT_EQ(result.err, "");

    // The same lookup with the top bit set, which must be read as an unsigned number.
    SetDword(4294967295u);
    result = RunIdToolProgram({"--active", "--field", "friend"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, std::string(RowOf(4294967295u).friend_code) + "\n");
}

TEST_F(ActiveUser, ReportsTheLookupsMessages) {
    // Worded for the command line, not the window's registry texts.
    const std::string kFailed =
        "vessmark-id: Steam is not installed or nobody has signed in: no ActiveUser under "
        "HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess\n";
    const std::string kInvalid =
        "vessmark-id: ActiveUser under HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess is not the "
        "number Steam writes there (a REG_DWORD)\n";
    // Holds a real account number, but in 8 bytes: it must be refused for its length, with the
    // message for a missing value.
    const DWORD64 qword = 12229257;
    // One character and its terminator, 2 bytes each on Windows, make exactly 4 bytes. The length
    // is that of a DWORD, so only the type can give it away; the binary value below is 4 bytes for
    // the same reason.
    const wchar_t one_char[] = L"1";
    const BYTE binary[4] = {1, 2, 3, 4};

    struct Case {
        const char* name;
        DWORD type;
        const void* data;
        DWORD size;
        std::string err;
    };
    const Case cases[] = {
        {"no value", REG_DWORD, nullptr, 0, kFailed},
        {"longer than 4 bytes", REG_QWORD, &qword, sizeof qword, kFailed},
        {"a short string", REG_SZ, one_char, sizeof one_char, kInvalid},
        {"binary", REG_BINARY, binary, sizeof binary, kInvalid},
        {"zero", REG_DWORD, nullptr, 0,
         "vessmark-id: Steam is not running, or nobody is signed in\n"},
    };
    for (const Case& c : cases) {
        // The table's fields for "zero" are placeholders: a null pointer there would mean no
        // value, so SetDword stores a real 0. The string_view compares the text and not the
        // pointers.
        if (std::string_view(c.name) == "zero") {
            SetDword(0);
        } else {
            SetValue(c.type, c.data, c.size);
        }
        const ProgramResult result = RunIdToolProgram({"--active"});
        EXPECT_EQ(result.exit_code, 1) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }

    // Without the key the message is the same as for a key without the value, the first case
    // above.
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    const ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, kFailed);
}

// Steam's folder in SteamPath, as Steam writes it (forward slashes), with the fixtures'
// loginusers.vdf in it, and a signed-in account.
class SteamInPrefix : public ::testing::Test {
  protected:
    static constexpr const wchar_t* kValve = L"SOFTWARE\\Valve";

    void SetUp() override {
        // The whole tree goes before and after each test, so nothing left over can change a
        // result. The prefix must hold no Steam settings worth keeping.
        RegDeleteTreeW(HKEY_CURRENT_USER, kValve);
        // generic_wstring gives forward slashes, the spelling the program has to cope with when it
        // adds its own parts to the path.
        SetSteamPath((kFixtures / "steam").generic_wstring());
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam\\ActiveProcess", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        // Takes over the raw handle once the call has succeeded, so it is closed even when the
        // assertion below returns early.
        const unique_hkey key(raw);
        const DWORD account = 12229257;
        ASSERT_EQ(RegSetValueExW(key.get(), L"ActiveUser", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&account), sizeof account),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kValve); }

    static void SetSteamPath(const std::wstring& path) {
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        const unique_hkey key(raw);
        // The size is in bytes and includes the terminating null, as REG_SZ data should: a path of
        // 10 characters takes 22 bytes.
        ASSERT_EQ(RegSetValueExW(key.get(), L"SteamPath", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(path.c_str()),
                                 static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    // Every key under HKCU\SOFTWARE\Valve with its last-write time, and every value.
    static std::vector<std::wstring> RegistrySnapshot(HKEY parent = HKEY_CURRENT_USER,
                                                      const std::wstring& path = kValve) {
        std::vector<std::wstring> lines;
        HKEY raw = nullptr;
        // A key that cannot be opened gives an empty list, so a missing tree compares as empty and
        // is no error here.
        if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return lines;
        const unique_hkey key(raw);
        FILETIME written{};
        // Asks for the last-write time alone. Writing even the same value again moves it, so the
        // snapshot also catches writes that change nothing.
        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, &written);
        lines.push_back(path + L" " + std::to_wstring(written.dwHighDateTime) + L":" +
                        std::to_wstring(written.dwLowDateTime));
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            BYTE data[1024];
            // Set anew in each turn, because the call replaces both sizes with what it found.
            // Values must fit these buffers, since anything but success ends the loop.
            DWORD name_size = 256, data_size = sizeof data, type = 0;
            if (RegEnumValueW(key.get(), i, name, &name_size, nullptr, &type, data, &data_size) !=
                ERROR_SUCCESS)
                break;
            // The bytes are taken two at a time as characters whatever the type, so a DWORD
            // becomes two odd characters. The line is meant for comparing, not for reading.
            lines.push_back(path + L"\\" + name + L" " + std::to_wstring(type) + L" " +
                            std::wstring(reinterpret_cast<const wchar_t*>(data), data_size / 2));
        }
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD name_size = 256;
            if (RegEnumKeyExW(key.get(), i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            // The child is opened relative to this key, so its lines start with its own name.
            // Putting this path before them gives SOFTWARE\Valve\Steam and so on down.
            for (std::wstring& line : RegistrySnapshot(key.get(), name)) {
                lines.push_back(path + L"\\" + line);
            }
        }
        return lines;
    }

    static std::uint64_t ModifiedTime(const fs::path& file) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
        // The high half is widened to 64 bits before the shift, as shifting a 32-bit value by 32
        // is undefined.
        return std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
               data.ftLastWriteTime.dwLowDateTime;
    }
};

TEST_F(SteamInPrefix, LocalAndActiveReadOnly) {
    const fs::path file = kFixtures / "steam/config/loginusers.vdf";
    // Time and registry are recorded before the first run and compared after the last, so they
    // cover all the runs between, those in ExpectTheFixturesAccounts too.
    const std::uint64_t modified = ModifiedTime(file);
    const std::vector<std::wstring> registry = RegistrySnapshot();

    // A Windows path given by hand, backslashes and all.
    ExpectTheFixturesAccounts((kFixtures / "steam-skipped").make_preferred().string());

    ProgramResult result = RunIdToolProgram({"--local", "--json", "--show-login"});
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3);
    EXPECT_NE(result.out.find(R"("persona":"\u001b]0;pwned\u0007 \"Ace\"","most_recent":false,)"
                              R"("last_login":"2024-12-10T10:00:00Z","login":"ace_alt"})"),
              std::string::npos)
        << result.out;

    result = RunIdToolProgram({"--active", "--field", "account"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "12229257\n");

    EXPECT_EQ(ModifiedTime(file), modified);
    EXPECT_EQ(RegistrySnapshot(), registry);
}

TEST_F(SteamInPrefix, NoSteamPath) {
    // Undoes what SetUp wrote, so that the program finds no key to read SteamPath from.
    RegDeleteTreeW(HKEY_CURRENT_USER, kValve);
    const ProgramResult result = RunIdToolProgram({"--local"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "vessmark-id: HKCU\\SOFTWARE\\Valve\\Steam: not in the registry: Steam is not "
              "installed for this user\n");
}

#else

// Failed reads and writes are said with their cause and exit with 3, at the first one.
TEST(Program, StreamFailuresExitWithThree) {
    using In = ProgramStreams::In;
    using Out = ProgramStreams::Out;
    struct Case {
        const char* what;
        ProgramStreams streams;
        std::string err;
    };
    // The first two cases fail on reading and need no ids. The others ask for 64 MiB of filler, so
    // there is still input waiting when the output fails.
    const Case cases[] = {
        {"input is a directory", {In::directory}, "cannot read standard input: Is a directory"},
        {"input closed", {In::closed}, "cannot read standard input: Bad file descriptor"},
        {"disk full",
         {In::pipe, Out::device_full, std::size_t{64} << 20},
         "cannot write the output: No space left on device"},
        {"reader gone, SIGPIPE ignored as on Windows",
         {In::pipe, Out::closed_pipe, std::size_t{64} << 20, true},
         "cannot write the output: Broken pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler is one endless line: the program must stop at its first failed write,
        // so it is given ids before it, enough to fill the first output buffer.
        std::string ids;
        // 70000 lines of 9 bytes are 630000 bytes of ids, each of which gives a line of output.
        if (c.streams.in == In::pipe) {
            for (int i = 0; i < 70000; ++i) ids.append("12229257\n");
        }
        const ProgramResult result = RunIdToolProgram({"--field", "guid"}, ids, c.streams);
        EXPECT_EQ(result.exit_code, 3);
        // Exactly one message: a program that went on after the first failure would repeat it or
        // add others.
        EXPECT_EQ(result.err, "vessmark-id: " + c.err + "\n");
    }
    // With SIGPIPE as it is by default, a closed pipe ends the program as it ends others.
    const ProgramResult result =
        RunIdToolProgram({}, "1\n", {In::pipe, Out::closed_pipe, 0, false});
    // The signal is checked and not the exit code, since a process ended by a signal has none of
    // its own.
    EXPECT_EQ(result.signal, SIGPIPE);
}

// A 200 MB line without a newline costs no more memory than a short one.
TEST(Program, EndlessLineIsRejectedInBoundedMemory) {
    using In = ProgramStreams::In;
    // The baseline, with 1 MiB of filler: it measures what the program and its libraries take
    // anyway, so the limit below covers the growth alone.
    const ProgramResult small =
        RunIdToolProgram({"--field", "account"}, "1\n", {In::pipe, {}, std::size_t{1} << 20});
    // The second line starts with an escape character and goes on with 200 MiB of filler.
    const ProgramResult result =
        RunIdToolProgram({"--field", "account"}, "1\n\x1b", {In::pipe, {}, std::size_t{200} << 20});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "1\n\n");
    // The escape counts as one character though shown as two, so with 78 letters and the ellipsis
    // the quoted text is 80 characters, the usual cut.
    EXPECT_EQ(result.err, "vessmark-id: line 2: '\\e" + std::string(78, 'x') +
                              "\xE2\x80\xA6' is not a Steam account id: the line is longer than "
                              "65536 bytes, which no id is\n");
    // Guards the comparison below, which would prove nothing if the memory had not been measured
    // and both figures were 0.
    EXPECT_GT(small.peak_kib, 0);
    // Allows 8 MiB more than the baseline; keeping the long line would take about 200.
    EXPECT_LT(result.peak_kib, small.peak_kib + 8 * 1024) << small.peak_kib;
}

// Typing at a terminal: told once how to end, then answered.
TEST(Program, TerminalGetsAHint) {
    const ProgramResult result =
        RunIdToolProgram({"--field", "account"}, "12229257\n", {ProgramStreams::In::terminal});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "12229257\n");
    // The hint goes to standard error, so the output holds the answer alone even when a person is
    // typing.
    EXPECT_EQ(result.err, "vessmark-id: type ids, one per line; end with Ctrl-D\n");
    // Not when the input is a file.
    EXPECT_EQ(RunIdToolProgram({"--field", "account"}, "1\n").err, "");
}

// Steam's files in a home folder of the test's own, laid out as the native package
// lays them out; HOME points there while the program runs.
class SteamHome : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vessmark-home-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's, which is why it gets the string's own
        // buffer and home_ is set only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        // Copies, so the tests can overwrite and delete files without touching the shared
        // fixtures. This one must bring the .steam folder, as the link made below needs its parent
        // to exist.
        fs::copy(kFixtures / "home-native", home_, fs::copy_options::recursive);
        fs::create_directories(home_ / ".local/share/Steam");
        fs::copy(kFixtures / "steam", home_ / ".local/share/Steam", fs::copy_options::recursive);
        fs::create_directory_symlink(home_ / ".local/share/Steam", home_ / ".steam/steam");
        // The old HOME is kept before it is replaced; the programs started from here on see the
        // new one.
        if (const char* home = std::getenv("HOME")) saved_home_ = home;
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", saved_home_.c_str(), 1);
        // Removes the .steam/steam link itself and does not follow it.
        fs::remove_all(home_);
    }

    fs::path home_;
    std::string saved_home_;
};

TEST_F(SteamHome, ActiveFromRegistryVdf) {
    ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Table(RowOf(12229257)));
    EXPECT_EQ(result.err, "");

    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the program reads it. The text has no quotes or line breaks, which the reader must
    // also accept; account 0 means nobody is signed in.
    std::ofstream(home_ / ".steam/registry.vdf")
        << "Registry{HKCU{Software{Valve{Steam{ActiveProcess{ActiveUser 0}}}}}}";
    result = RunIdToolProgram({"--active", "--json"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "vessmark-id: Steam is not running, or nobody is signed in\n");

    std::ofstream(home_ / ".steam/registry.vdf") << "Registry\n{\n\tHKCU\n\t{\n";
    result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "vessmark-id: " + (home_ / ".steam/registry.vdf").string() +
                              ":3: block not closed\n");

    fs::remove(home_ / ".steam/registry.vdf");
    result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    // Tests the start only: the message goes on with the other places it looked at.
    EXPECT_EQ(result.err.rfind("vessmark-id: no registry.vdf found: looked at " + home_.string() +
                                   "/.steam/registry.vdf, ",
                               0),
              0u)
        << result.err;
}

TEST_F(SteamHome, LocalAccounts) {
    ExpectTheFixturesAccounts((kFixtures / "steam-skipped").string());

    // Leaves .steam/steam as a link to nothing, which must count as no folder and not as an empty
    // one.
    fs::remove_all(home_ / ".local");
    const ProgramResult result = RunIdToolProgram({"--local"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err.rfind("vessmark-id: no Steam folder found: looked at " + home_.string() +
                                   "/.steam/steam, ",
                               0),
              0u)
        << result.err;
}

#endif

}  // namespace
}  // namespace vessmark
