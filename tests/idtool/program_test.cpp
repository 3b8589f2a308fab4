// The built vessmark-id run as a process: arguments, streams and exit codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "idtool/version.h"
#include "run_program.h"

#ifdef _WIN32
#include <windows.h>

#include "activeuser/registry_win32.h"
#endif

namespace vessmark {
namespace {

const fixture::Row& RowOf(std::uint32_t account) {
    for (const fixture::Row& row : fixture::kRows) {
        if (row.account == account) return row;
    }
    throw std::logic_error("account not in the fixture");
}

std::string Table(const fixture::Row& row) {
    const std::string invite(row.invite);
    return "UIDx32       " + std::to_string(row.account) + "\n" + "UIDx64       " +
           std::string(row.id64) + "\n" + "GUID:        " + std::string(row.guid) + "\n" +
           "Steam ID:    " + std::string(row.steamid) + "\n" +
           "Profile:     " + std::string(row.profile) + "\n" +
           "Steam2:      " + std::string(row.steam2) + "\n" +
           "Steam3:      " + std::string(row.steam3) + "\n" + "Invite code: " + invite + "\n" +
           "Invite link: https://s.team/p/" + invite + "\n" +
           "Friend code: " + std::string(row.friend_code) + "\n";
}

std::string Json(const fixture::Row& row) {
    const auto q = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    return "{\"account\":" + std::to_string(row.account) + ",\"id64\":" + q(row.id64) +
           ",\"guid\":" + q(row.guid) + ",\"steamid\":" + q(row.steamid) +
           ",\"profile\":" + q(row.profile) + ",\"steam2\":" + q(row.steam2) +
           ",\"steam3\":" + q(row.steam3) + ",\"invite\":" + q(row.invite) +
           ",\"friend\":" + q(row.friend_code) + "}\n";
}

TEST(Program, OneIdPrintsTheTable) {
    const ProgramResult result = RunIdToolProgram({"https://s.team/p/qpn-pmn"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Table(RowOf(12229257)));
    EXPECT_EQ(result.err, "");
}

TEST(Program, SeveralIdsPrintTablesAndReportRejects) {
    const ProgramResult result =
        RunIdToolProgram({"SUCVS-FADA", "STEAM_0:1:9999999999", "819", "--steam2-prefix", "1"});
    EXPECT_EQ(result.exit_code, 1);
    // The option applies to every id, wherever it stands.
    std::string tables = Table(RowOf(22202)) + "\n" + Table(RowOf(819));
    for (std::size_t at = 0; (at = tables.find("STEAM_0", at)) != std::string::npos;) {
        tables[at + 6] = '1';
    }
    EXPECT_EQ(result.out, tables);
    EXPECT_EQ(result.err,
              "vessmark-id: 'STEAM_0:1:9999999999' is not a Steam account id: Z must be at "
              "most 2147483647\n");
}

TEST(Program, JsonAndFieldsKeepOneLinePerId) {
    const fixture::Row& row = RowOf(4294967295u);
    ProgramResult result = RunIdToolProgram({"--json", std::string(row.friend_code), "0", "1"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, Json(row) + "\n" + Json(RowOf(1)));

    const std::vector<std::pair<std::string, std::string_view>> fields = {
        {"account", "4294967295"}, {"id64", row.id64},       {"guid", row.guid},
        {"steamid", row.steamid},  {"profile", row.profile}, {"steam2", row.steam2},
        {"steam3", row.steam3},    {"invite", row.invite},   {"friend", row.friend_code},
    };
    for (const auto& [name, value] : fields) {
        result = RunIdToolProgram({"--field=" + name, std::string(row.steam3), "x"});
        EXPECT_EQ(result.exit_code, 1) << name;
        EXPECT_EQ(result.out, std::string(value) + "\n\n") << name;
    }
}

// Standard input: every line gives one output line, rejected ones an empty one, and
// each reject is reported with its line number.
TEST(Program, StandardInputStaysAligned) {
    const std::string input =
        "76561197960287930\r\n"
        "https://steamcommunity.com/id/gaben\n"
        "\n"
        "  [U:1:12229257]  \n"
        "SUCVS-FADB\n"
        "fff";
    ProgramResult result = RunIdToolProgram({"--field", "account"}, input);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "22202\n\n\n12229257\n\n819\n");
    EXPECT_EQ(result.err,
              "vessmark-id: line 2: 'https://steamcommunity.com/id/gaben' is not a Steam account "
              "id: a /id/ address is a chosen name; resolving it needs the network, which this "
              "program never uses\n"
              "vessmark-id: line 3: '' is not a Steam account id: expected an id, found an empty "
              "text\n"
              "vessmark-id: line 5: 'SUCVS-FADB' is not a Steam account id: the friend code does "
              "not check out (a mistyped letter?)\n");

    // JSON is the default for standard input: a table would span lines.
    result = RunIdToolProgram({}, "1\nqpn-pmn\n");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Json(RowOf(1)) + Json(RowOf(12229257)));
    EXPECT_EQ(result.err, "");
}

// Enough lines to cross the program's read and write buffers several times.
TEST(Program, LargeBatchToGuids) {
    std::string input;
    std::string expected;
    std::size_t n = 0;
    while (input.size() < (std::size_t{5} << 20)) {
        const fixture::Row& row = fixture::kRows[n % std::size(fixture::kRows)];
        const std::string_view forms[] = {row.id64, row.friend_code, row.invite, row.steam2};
        input.append(forms[n % 4]).append("\n");
        expected.append(row.guid).append("\n");
        ++n;
    }
    const ProgramResult result = RunIdToolProgram({"--field", "guid"}, input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out == expected)
        << "output differs; " << result.out.size() << " bytes, " << expected.size() << " expected";
}

struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

TEST(Program, UsageErrorsExitWithTwo) {
    const std::string kFields =
        "account, id64, guid, steamid, profile, steam2, steam3, invite, friend";
    const std::vector<UsageCase> cases = {
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"--field"}, "--field needs a name: " + kFields},
        {{"--field", "GUID", "1"}, "unknown field 'GUID'; expected one of " + kFields},
        {{"--json", "--field", "guid", "1"}, "--json and --field cannot be combined"},
        {{"--steam2-prefix", "2", "1"}, "--steam2-prefix must be 0 or 1"},
        {{"--steam2-prefix"}, "--steam2-prefix must be 0 or 1"},
        {{"--active", "1"}, "--active takes no ids"},
    };
    for (const UsageCase& c : cases) {
        const ProgramResult result = RunIdToolProgram(c.args);
        EXPECT_EQ(result.exit_code, 2) << c.message;
        EXPECT_EQ(result.out, "") << c.message;
        EXPECT_EQ(result.err, "vessmark-id: " + c.message +
                                  "\nTry 'vessmark-id --help' for more information.\n");
    }
}

TEST(Program, HelpAndVersion) {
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
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "\n");
}

#ifdef _WIN32

// --active against this Wine prefix's registry: the same lookup as the window.
class ActiveUser : public ::testing::Test {
  protected:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Valve\\Steam\\ActiveProcess";

    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

    static void SetValue(DWORD type, const void* data, DWORD size) {
        unique_hkey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.put(), nullptr),
                  ERROR_SUCCESS);
        RegDeleteValueW(key.get(), L"ActiveUser");
        if (data) {
            ASSERT_EQ(RegSetValueExW(key.get(), L"ActiveUser", 0, type,
                                     static_cast<const BYTE*>(data), size),
                      ERROR_SUCCESS);
        }
    }
    static void SetDword(DWORD value) { SetValue(REG_DWORD, &value, sizeof value); }
};

TEST_F(ActiveUser, ConvertsTheSignedInAccount) {
    SetDword(12229257);
    ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, Table(RowOf(12229257)));
    EXPECT_EQ(result.err, "");

    SetDword(4294967295u);
    result = RunIdToolProgram({"--active", "--field", "friend"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, std::string(RowOf(4294967295u).friend_code) + "\n");
}

TEST_F(ActiveUser, ReportsTheLookupsMessages) {
    const std::string kFailed = "vessmark-id: Failed to get data for 'ActiveUser'\n";
    const std::string kInvalid = "vessmark-id: Invalid data type for 'ActiveUser'\n";
    const DWORD64 qword = 12229257;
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
         "vessmark-id: Steam is not running: no account is signed in\n"},
    };
    for (const Case& c : cases) {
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

    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    const ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, kFailed);
}

#else

TEST(Program, ActiveNeedsTheWindowsRegistry) {
    const ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "vessmark-id: --active reads the signed-in Steam account from the Windows "
              "registry, which this platform does not have\n");
}

#endif

}  // namespace
}  // namespace vessmark
