// The built vessmark-id run as a process, the same on every platform: arguments,
// streams and exit codes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "convert/read_id.h"
#include "fixture.h"
#include "idtool/cli.h"
#include "idtool/commit.h"
#include "idtool/version.h"
#include "program_expect.h"
#include "run_program.h"

namespace vessmark {
namespace {

TEST(Program, OneIdPrintsTheTable) {
    // A single id on the command line, with no format option, prints the full table. The second
    // argument to Table names the form the id was recognised as, here an invite code taken from a
    // link.
    const ProgramResult result = RunIdToolProgram({"https://s.team/p/qpn-pmn"});
    EXPECT_EQ(result.exit_code, 0);
    // The expected table is built from the fixture row, so only the account number and the
    // recognised form are spelled out here.
    EXPECT_EQ(result.out, Table(RowOf(12229257), "invite"));
    EXPECT_EQ(result.err, "");
}

TEST(Program, SeveralIdsPrintTablesAndReportRejects) {
    // The middle id is a bad one between two good ones, and the option comes last. The run has to
    // go on past the reject, and the option has to reach ids that stand before it.
    const ProgramResult result =
        RunIdToolProgram({"SUCVS-FADA", "STEAM_0:1:9999999999", "819", "--steam2-prefix", "1"});
    // One reject is enough for exit code 1, even though the other two ids were converted.
    EXPECT_EQ(result.exit_code, 1);
    // The option applies to every id, wherever it stands.
    std::string tables = Table(RowOf(22202), "friend") + "\n" + Table(RowOf(819), "account");
    // The fixture rows hold STEAM_0, so the expected text is patched to prefix 1. The digit is the
    // seventh character of the match, hence at + 6. The position need not be advanced: once the
    // digit is changed, the next find no longer matches there and moves on, so the loop ends when
    // no STEAM_0 is left.
    for (std::size_t at = 0; (at = tables.find("STEAM_0", at)) != std::string::npos;) {
        tables[at + 6] = '1';
    }
    // The two tables have one blank line between them, and the rejected id in the middle leaves no
    // trace in standard output.
    EXPECT_EQ(result.out, tables);
    EXPECT_EQ(result.err,
              "vessmark-id: 'STEAM_0:1:9999999999' is not a Steam account id: Z must be at "
              "most 2147483647\n");
}

TEST(Program, JsonAndFieldsKeepOneLinePerId) {
    // 4294967295 is the largest value 32 bits hold, so a conversion that went through a signed or
    // narrower type would show here.
    const fixture::Row& row = RowOf(4294967295u);
    ProgramResult result = RunIdToolProgram({"--json", std::string(row.friend_code), "0", "1"});
    EXPECT_EQ(result.exit_code, 1);
    // In JSON a reject is an object in its own place, with the input and the error, so three ids
    // give three lines in the order given.
    EXPECT_EQ(result.out, Json(row, row.friend_code, "friend") +
                              "{\"input\":\"0\",\"error\":\"the account number must not be 0\"}\n" +
                              Json(RowOf(1), "1", "account"));

    // Each pair is a --field name and the value the fixture row holds for it. The fields are run
    // one at a time because --field takes a single name.
    const std::vector<std::pair<std::string, std::string_view>> fields = {
        {"account", "4294967295"}, {"id64", row.id64},       {"guid", row.guid},
        {"steamid", row.steamid},  {"profile", row.profile}, {"steam2", row.steam2},
        {"steam3", row.steam3},    {"invite", row.invite},   {"friend", row.friend_code},
    };
    for (const auto& [name, value] : fields) {
        // This is the --field=NAME spelling; the other tests pass the name as a separate argument.
        // The input is the same account as a Steam3 id, followed by a word that is no id.
        result = RunIdToolProgram({"--field=" + name, std::string(row.steam3), "x"});
        EXPECT_EQ(result.exit_code, 1) << name;
        // The second line end is the empty line for the rejected "x", which keeps output lines
        // matched to ids.
        EXPECT_EQ(result.out, std::string(value) + "\n\n") << name;
    }
}

// Standard input: every line gives one output line, rejected ones an empty one, and
// each reject is reported with its line number.
TEST(Program, StandardInputStaysAligned) {
    // Six lines: good with CR LF, rejected, blank, good with spaces around it, rejected, and good
    // with no line end. The expected output has six lines in the same order, the second, third and
    // fifth of them empty.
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
    EXPECT_EQ(result.out,
              Json(RowOf(1), "1", "account") + Json(RowOf(12229257), "qpn-pmn", "invite"));
    EXPECT_EQ(result.err, "");
}

// Standard error where standard output goes (2>&1, one pipe): each message comes after
// the output of the lines before it, its own line's too, as the ids were given, and past
// the first of the output's big writes.
TEST(Program, MessagesFollowTheOutputBeforeThem) {
    // The tail shared by the messages below. What stands before it differs: ids from standard
    // input get a line number, ids from the command line do not.
    const std::string bad = "'bad' is not a Steam account id: " + std::string(kExpectedAnId);
    // Both streams land in result.out here, so the order in which they were written can be
    // compared.
    ProgramResult result = RunIdToolProgramOneStream({"--field", "account"}, "1\n2\n3\nbad\n5\n");
    EXPECT_EQ(result.exit_code, 1);
    // The empty line for the reject comes before its message, and the 5 after it, so output
    // already produced has to be written out before the message is.
    EXPECT_EQ(result.out, "1\n2\n3\n\nvessmark-id: line 4: " + bad + "\n5\n");

    // In table form a rejected argument adds no empty line; the message follows straight after the
    // table.
    result = RunIdToolProgramOneStream({"1", "bad"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, Table(RowOf(1), "account") + "vessmark-id: " + bad + "\n");

    // 70000 lines of two bytes make 140000 bytes of output before the first message.
    std::string lines;
    for (int i = 0; i < 70000; ++i) lines.append("1\n");
    result = RunIdToolProgramOneStream({"--field", "account"}, lines + "bad\n5\n");
    EXPECT_EQ(result.exit_code, 1);
    // The message starts after the 140000 bytes and the one line end of the rejected line, at
    // offset 140001.
    EXPECT_EQ(result.out.find("vessmark-id: "), lines.size() + 1);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long strings on a failure.
    EXPECT_TRUE(result.out == lines + "\nvessmark-id: line 70001: " + bad + "\n5\n");
}

// Input as people have it, and nothing lost: each case runs the built program, natively
// and under Wine alike.
struct InputCase {
    // Shown by SCOPED_TRACE when a check fails, so that the case can be told from the others.
    const char* what;
    std::vector<std::string> args;
    // Fed to standard input. It stays empty in the cases whose ids all come as arguments.
    std::string input;
    // Written with plain \n on every platform; only raw_out is compared with the platform's own
    // line ends.
    std::string out;
    int exit_code;
    std::string err;  // what standard error holds, in full
};

// The message from after the quoted input to its line end. A case puts the program's name, the
// line number if there is one, and the quoted input in front, and can join several such messages.
const std::string kNotAnId =
    "is not a Steam account id: expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, "
    "[U:1:N], a profile address, an invite code or a friend code\n";
// The longer message for words that could be an invite code but are too short or have no dash,
// such as "tv" or "F".
const std::string kBareInvite =
    "is not a Steam account id: a bare invite code has four or more letters with a dash in the "
    "middle, as Steam shows it (qpn-pmn); give a shorter or undashed code as a link, "
    "https://s.team/p/CODE\n";

// Literals with escapes are split on purpose. A \x escape takes in every hex digit that follows,
// so "\xBF" joined to "12229257" would be one oversized escape, and "\0" followed by "7" would be
// the single character \7. The UTF-16 inputs also pass their length, 18 and 8 bytes, because a
// string built from the pointer alone would end at the first zero byte.
const std::vector<InputCase>& InputCases() {
    // Built on the first call, from inside a running test, when the strings above and the fixtures
    // it joins already exist. Blank and comment lines depend on the format: an empty line with
    // --field, null in JSON, and neither affects the exit code. The cut input shows 79 letters and
    // an ellipsis, 80 characters in all.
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
         "null\nnull\n" + Json(RowOf(12229257), "12229257", "account") + "null\nnull\n",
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
    return cases;
}

TEST(Program, InputAsItComes) {
    for (const InputCase& c : InputCases()) {
        // The checks below are EXPECTs, so a failing case does not stop the ones after it.
        SCOPED_TRACE(c.what);
        const ProgramResult result = RunIdToolProgram(c.args, c.input);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// Every line end written is the platform's own, and only that.
TEST(Program, WritesThePlatformsLineEnd) {
    // The input mixes CR LF and LF, and has a blank line, to show that the ends written do not
    // follow the ends read.
    const ProgramResult result = RunIdToolProgram({"--field", "account"}, "1\r\n\n2\n");
#ifdef _WIN32
    // raw_out holds the bytes as the program wrote them. The blank line in the middle gets the
    // platform's end like the others.
    EXPECT_EQ(result.raw_out, "1\r\n\r\n2\r\n");
#else
    EXPECT_EQ(result.raw_out, "1\n\n2\n");
#endif
}

// Enough lines to cross the program's read and write buffers several times.
TEST(Program, LargeBatchToGuids) {
    // The expected output grows along with the input, one GUID for each id, so a line lost,
    // doubled or torn at a buffer's edge makes the two differ.
    std::string input;
    std::string expected;
    std::size_t n = 0;
    // 5 << 20 is 5242880 bytes, and the loop stops with the first line that reaches it.
    while (input.size() < (std::size_t{5} << 20)) {
        // The fixture rows are used over and over; n also picks the form, so neighbouring lines
        // differ in kind and length.
        const fixture::Row& row = fixture::kRows[n % std::size(fixture::kRows)];
        const std::string_view forms[] = {row.id64, row.friend_code, row.invite, row.steam2};
        // Index 2 is the invite code. Without the link in front, a short one such as fff for
        // account 819 would be rejected, and the run would end with exit code 1.
        if (n % 4 == 2) input.append(kInviteLinkPrefix);  // short codes only as links
        input.append(forms[n % 4]).append("\n");
        expected.append(row.guid).append("\n");
        ++n;
    }
    const ProgramResult result = RunIdToolProgram({"--field", "guid"}, input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    // Only the sizes are printed on a failure, not megabytes of text.
    EXPECT_TRUE(result.out == expected)
        << "output differs; " << result.out.size() << " bytes, " << expected.size() << " expected";
}

// --csv's bytes are the same on every system: its rows end with CR LF, written as they are
// where the program's other lines get the platform's own end.
TEST(Program, CsvIsTheSameBytesOnEverySystem) {
    // One good id, one reject that starts with an equals sign, and one blank line.
    const ProgramResult result = RunIdToolProgram({"--csv"}, "12229257\n=1+1\n\n");
    EXPECT_EQ(result.exit_code, 1);
    // raw_out is needed to see the CR LF. The rejected input gets an apostrophe in front, since
    // spreadsheets take a cell that starts with = as a formula, and its error is quoted because it
    // contains commas. The blank line still gives a full row: 18 columns, all empty, which is 17
    // commas.
    EXPECT_EQ(result.raw_out,
              "input,account,id64,guid,steamid,profile,steam2,steam3,invite,friend,fivem,dayz,"
              "group,type,universe,instance,form,error\r\n"
              "12229257,12229257,76561197972494985,8d3cb34e5ac9dc18d1971fa3378d3c0c,1:6114628,"
              "http://steamcommunity.com/profiles/76561197972494985/,STEAM_0:1:6114628,"
              "[U:1:12229257],qpn-pmn,ALQF4-BYCA,steam:110000100ba9a89,"
              "zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=,,individual,public,1,account,\r\n"
              "\"'=1+1\",,,,,,,,,,,,,,,,,\"expected an account number, a SteamID64, STEAM_X:Y:Z, "
              "X:Y, [U:1:N], a profile address, an invite code or a friend code\"\r\n" +
                  std::string(17, ',') + "\r\n");
}

// The arguments of a bad command line, and the message without the program's name in front and the
// --help hint behind, which the loop adds.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

TEST(Program, UsageErrorsExitWithTwo) {
    // Two messages list the field names, one for a missing name and one for an unknown name, so
    // the list is kept once.
    const std::string kFields =
        "account, id64, guid, steamid, profile, steam2, steam3, invite, friend, fivem, dayz, "
        "group, type, universe, instance, form (with --local also persona, most_recent, "
        "last_login, login)";
    // Exit codes are told in --help.
    const std::string help = RunIdToolProgram({"--help"}).out;
    EXPECT_NE(help.find("  3  standard input could not be read"), std::string::npos);
    EXPECT_NE(help.find("  4  internal failure"), std::string::npos);
    // Besides unknown words these cover missing and empty values, options that exclude each other
    // and options that need another one. "GUID" fails because field names are matched by case.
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
        {{"--local", "--field", "form"},
         "--field form is not a form of the individual accounts --local lists"},
        {{"--local", "--resolve"}, "--local and --resolve cannot be combined"},
    };
    for (const UsageCase& c : cases) {
        const ProgramResult result = RunIdToolProgram(c.args);
        EXPECT_EQ(result.exit_code, 2) << c.message;
        // Several cases contain the valid id 1, yet nothing is printed: the command line is judged
        // as a whole before any id is converted.
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_EQ(result.err, "vessmark-id: " + c.message +
                                  "\nTry 'vessmark-id --help' for more information.\n");
    }
}

TEST(Program, HelpAndVersion) {
    // --help wins over the unknown option after it, so the exit code is 0 and nothing is reported.
    ProgramResult result = RunIdToolProgram({"--help", "--bogus"});
    EXPECT_EQ(result.exit_code, 0);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the help begins with the usage line.
    EXPECT_EQ(result.out.rfind("Usage: vessmark-id [OPTION]... [ID]...\n", 0), 0u);
    EXPECT_NE(result.out.find("--field NAME"), std::string::npos);
    EXPECT_EQ(result.err, "");

    // The version and the commit built from: this checkout's, or none outside git.
    result = RunIdToolProgram({"--version"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, VersionText(kBuildCommit, kBuildCommitDate));
    // Fixed values check the wording itself, whatever commit this build carries; the empty ones
    // after it check the build without git.
    EXPECT_EQ(
        VersionText("0123456789ab", "2026-12-17"),
        "vessmark-id " + std::string(kIdToolVersion) + " (commit 0123456789ab, 2026-12-17)\n");
    EXPECT_EQ(VersionText("", ""), "vessmark-id " + std::string(kIdToolVersion) +
                                       " (built outside git: no commit recorded)\n");

    // After "--" every word is an id, even one that looks like an option.
    result = RunIdToolProgram({"--field", "account", "--", "--help"});
    // Exit code 1 and an empty line show that the word was tried as an id and rejected. As an
    // option it would have printed the help and returned 0.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "\n");
}

}  // namespace
}  // namespace vessmark
