// --local driven in-process over made-up accounts: each output format, names that try to
// take over the terminal or break the JSON, the sign-in times, skipped entries and
// unreadable files.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"
#include "idtool/cli.h"
#include "memory_io.h"

namespace vessmark {
namespace {

struct Captured {
    int exit_code = -1;
    std::string out;
    std::string err;
    std::string steam_dir;  // what the program asked to read
};

Captured RunLocal(std::vector<std::string_view> args, const LocalAccounts& local,
                  const char* failure = nullptr) {
    Captured result;
    MemoryIo memory;
    memory.io.read_local_accounts = [&](std::string_view steam_dir) {
        result.steam_dir = steam_dir;
        if (failure) throw ESteamFileError(failure);
        return local;
    };
    args.insert(args.begin(), "--local");
    result.exit_code = memory.Run(args);
    result.out = memory.out;
    result.err = memory.err;
    return result;
}

const fixture::Row& Row(std::size_t index) {
    return fixture::kRows[index];
}

// Three accounts: every control a name can carry, and the times at the calendar's edges.
LocalAccounts Accounts() {
    LocalAccounts local;
    local.file = "/home/p/.steam/steam/config/loginusers.vdf";
    local.accounts = {
        {Row(0).account, "first\x1B[8m", "Ва\u202Eся 🎮", true, 951782400},  // 2000-02-29
        {Row(1).account, "second", "\x1B]0;pwned\x07\"q\"\\\u009B\u200F\x7F\n", false, 0},
        {Row(2).account, "", "", false, std::nullopt},
    };
    return local;
}

// A name shows as typed, emoji sequences whole (variation selectors, joiners, keycaps,
// skin tones, flags); only what acts on a terminal or hides text is escaped.
TEST(Local, NamesShowAsTypedButWhatActsIsEscaped) {
    const struct {
        std::string persona, shown;
    } cases[] = {
        {"Волк ❤\uFE0F 👨\u200D👩\u200D👧", "Волк ❤\uFE0F 👨\u200D👩\u200D👧"},
        {"1\uFE0F\u20E3 👍🏽 🇺🇦 "
         "🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
         "1\uFE0F\u20E3 👍🏽 🇺🇦 "
         "🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
        {"a\u00A0b\u200Bc", "a\u00A0b\u200Bc"},
        {"\u202Eabc\u202C \u2067x\u2069 \u200Fy\u061C",
         R"(\u202eabc\u202c \u2067x\u2069 \u200fy\u061c)"},
        {"a\u2028b\u2029c\u0085d", R"(a\u2028b\u2029c\u0085d)"},
        {"\x1B[2J\x07\x7F\xFF", R"(\e[2J\x07\x7f\xff)"},
        // A backslash is doubled: a name cannot pass for an escape.
        {"\\u202e\\", R"(\\u202e\\)"},
    };
    for (const auto& c : cases) {
        LocalAccounts local;
        local.accounts = {{Row(0).account, "login", c.persona, true, 0}};
        const Captured field = RunLocal({"--field", "persona"}, local);
        EXPECT_EQ(field.out, c.shown + "\n");
        const Captured table = RunLocal({}, local);
        EXPECT_EQ(table.out.substr(0, table.out.find('\n')), "Persona:     " + c.shown);
    }
}

TEST(Local, TableOneBlockPerAccount) {
    const Captured result = RunLocal({"--show-login"}, Accounts());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.steam_dir, "");
    EXPECT_EQ(result.err, "");
    const std::string ids0 = "UIDx32       " + std::to_string(Row(0).account) + "\n";
    const std::string expected_start =
        "Persona:     Ва\\u202eся 🎮\n"
        "Login:       first\\e[8m\n"
        "Most recent: yes\n"
        "Last login:  2000-02-29T00:00:00Z\n" +
        ids0;
    EXPECT_EQ(result.out.substr(0, expected_start.size()), expected_start);
    // Every control character shows as an escape: ESC, BEL, backslash, C1, bidi marks,
    // DEL, and a line end that would break the block.
    EXPECT_NE(result.out.find("\nPersona:     \\e]0;pwned\\x07\"q\"\\\\\\u009b\\u200f\\x7f\\x0a\n"
                              "Login:       second\n"
                              "Most recent: no\n"
                              "Last login:  1970-01-01T00:00:00Z\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\nPersona:     \nLogin:       \nMost recent: no\n"
                              "Last login:  unknown\nUIDx32       " +
                              std::to_string(Row(2).account) + "\n"),
              std::string::npos);
    // Blocks apart by one empty line: 4 lines of the account, 15 of its id's table (no
    // "Read as:": the id was not read from text).
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3 * (4 + 15) + 2);
    // No raw control character anywhere.
    for (const char c : result.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);

    // The login name only when asked for.
    EXPECT_EQ(RunLocal({}, Accounts()).out.find("Login:"), std::string::npos);
}

TEST(Local, JsonLinesAndFields) {
    Captured result = RunLocal({"--json", "--steam-dir", "/opt/steam"}, Accounts());
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.steam_dir, "/opt/steam");
    const std::vector<std::string> tails = {
        R"(,"persona":"Ва\u202eся 🎮","most_recent":true,"last_login":"2000-02-29T00:00:00Z"})",
        R"(,"persona":"\u001b]0;pwned\u0007\"q\"\\\u009b\u200f\u007f\n","most_recent":false,)"
        R"("last_login":"1970-01-01T00:00:00Z"})",
        R"(,"persona":"","most_recent":false,"last_login":null})",
    };
    std::string expected;
    for (std::size_t i = 0; i < tails.size(); ++i) {
        const fixture::Row& row = Row(i);
        expected += "{\"account\":" + std::to_string(row.account) + ",\"id64\":\"" +
                    std::string(row.id64) + "\",\"guid\":\"" + std::string(row.guid) +
                    "\",\"steamid\":\"" + std::string(row.steamid) + "\",\"profile\":\"" +
                    std::string(row.profile) + "\",\"steam2\":\"" + std::string(row.steam2) +
                    "\",\"steam3\":\"" + std::string(row.steam3) + "\",\"invite\":\"" +
                    std::string(row.invite) + "\",\"friend\":\"" + std::string(row.friend_code) +
                    "\",\"fivem\":\"" + std::string(row.fivem) + "\",\"dayz\":\"" +
                    std::string(row.dayz) +
                    R"(","type":"individual","universe":"public","instance":1)" + tails[i] + "\n";
    }
    EXPECT_EQ(result.out, expected);

    result = RunLocal({"--json", "--show-login"}, Accounts());
    EXPECT_NE(result.out.find(R"("last_login":null,"login":""})"), std::string::npos);
    EXPECT_NE(result.out.find(R"(,"login":"first\u001b[8m"})"), std::string::npos);

    struct FieldCase {
        std::vector<std::string_view> args;
        std::string out;
    };
    const FieldCase cases[] = {
        {{"--field", "persona"},
         "Ва\\u202eся 🎮\n\\e]0;pwned\\x07\"q\"\\\\\\u009b\\u200f\\x7f\\x0a\n\n"},
        {{"--field", "login", "--show-login"}, "first\\e[8m\nsecond\n\n"},
        {{"--field", "most_recent"}, "true\nfalse\nfalse\n"},
        {{"--field", "last_login"}, "2000-02-29T00:00:00Z\n1970-01-01T00:00:00Z\n\n"},
        {{"--field", "id64"},
         std::string(Row(0).id64) + "\n" + std::string(Row(1).id64) + "\n" +
             std::string(Row(2).id64) + "\n"},
        {{"--field", "steam2", "--steam2-prefix", "1"},
         "STEAM_1" + std::string(Row(0).steam2).substr(7) + "\n" + "STEAM_1" +
             std::string(Row(1).steam2).substr(7) + "\n" + "STEAM_1" +
             std::string(Row(2).steam2).substr(7) + "\n"},
    };
    for (const FieldCase& c : cases) {
        result = RunLocal(c.args, Accounts());
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, c.out) << c.args.front() << " " << c.args[1];
    }
}

// --csv: the converter's columns of the id forms, then the account's, every cell through
// the CSV guard, so that a name a spreadsheet would run as a formula stays text.
TEST(Local, CsvRowsAreTheConvertersWithTheAccountsCells) {
    LocalAccounts local;
    local.accounts = {
        {Row(0).account, "-2+3", "=HYPERLINK(\"http://x\")", true, 951782400},
        {Row(1).account, "@sum", "+1\x1B, \"ok\"", false, std::nullopt},
    };
    // The converter's row for the same id, without its input and error cells, and with
    // no form: an account Steam lists was not read from text.
    const auto forms = [](std::string_view id64) {
        MemoryIo memory;
        memory.Run({"--csv", id64});
        const std::string row = memory.out.substr(memory.out.find("\r\n") + 2);
        std::string cells = row.substr(row.find(',') + 1, row.size() - row.find(',') - 4);
        return cells.erase(cells.rfind(",id64") + 1);
    };
    std::string header;
    for (const IdFieldInfo& info : kIdFields) header.append(info.name).push_back(',');
    Captured result = RunLocal({"--csv", "--show-login"}, local);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, header + "persona,most_recent,last_login,login\r\n" + forms(Row(0).id64) +
                              ",\"'=HYPERLINK(\"\"http://x\"\")\",true,2000-02-29T00:00:00Z,"
                              "\"'-2+3\"\r\n" +
                              forms(Row(1).id64) +
                              ",\"'+1\uFFFD, \"\"ok\"\"\",false,,\"'@sum\"\r\n");
    // Without --show-login no login column; with no account, the header alone.
    result = RunLocal({"--csv"}, local);
    EXPECT_EQ(result.out.substr(0, result.out.find('\r')),
              header + "persona,most_recent,last_login");
    result = RunLocal({"--csv"}, {});
    EXPECT_EQ(result.out, header + "persona,most_recent,last_login\r\n");
}

TEST(Local, TheLastSecondOfYear9999) {
    LocalAccounts local;
    local.accounts = {{Row(0).account, "", "", false, 253402300799}};
    EXPECT_EQ(RunLocal({"--field", "last_login"}, local).out, "9999-12-31T23:59:59Z\n");
}

TEST(Local, SkippedEntriesAndUnreadableFiles) {
    LocalAccounts local = Accounts();
    local.accounts.resize(1);
    local.skipped = {{"12229257", 3}, {"\x1B[2J\u202E", 17}};
    Captured result = RunLocal({"--field", "account"}, local);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, std::to_string(Row(0).account) + "\n");
    EXPECT_EQ(result.err,
              "vessmark-id: /home/p/.steam/steam/config/loginusers.vdf:3: '12229257' is not the "
              "SteamID64 of an individual account; skipped\n"
              "vessmark-id: /home/p/.steam/steam/config/loginusers.vdf:17: '\\e[2J\\u202e' is not "
              "the SteamID64 of an individual account; skipped\n");

    local.accounts.clear();
    local.skipped.clear();
    result = RunLocal({}, local);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "vessmark-id: /home/p/.steam/steam/config/loginusers.vdf: no account has signed in "
              "on this computer\n");

    // A Windows path keeps its backslashes; a path with a control character is escaped.
    result =
        RunLocal({"--steam-dir", "C:\\Steam"}, local, "C:\\Steam/config/loginusers.vdf: not found");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "vessmark-id: C:\\Steam/config/loginusers.vdf: not found\n");
    result = RunLocal({}, local,
                      "/home/\x1B]0;x\x07/.steam/steam/config/loginusers.vdf:4: string not closed");
    EXPECT_EQ(result.err,
              "vessmark-id: /home/\\e]0;x\\x07/.steam/steam/config/loginusers.vdf:4: string not "
              "closed\n");
}

TEST(Local, ActiveUserFromSteamsFiles) {
    MemoryIo memory;
    const std::vector<std::string_view> args = {"--active", "--field", "account"};

    memory.io.read_active_user = [] {
        return ActiveUserRead{{ActiveUserValue::Found::Account, 0}, {}};
    };
    EXPECT_EQ(memory.Run(args), 1);
    EXPECT_EQ(memory.err, "vessmark-id: Steam is not running, or nobody is signed in\n");

    memory.err.clear();
    memory.io.read_active_user = []() -> ActiveUserRead {
        throw ESteamFileError("/home/p/.steam/registry.vdf:12: block not closed");
    };
    EXPECT_EQ(memory.Run(args), 1);
    EXPECT_EQ(memory.out, "");
    EXPECT_EQ(memory.err, "vessmark-id: /home/p/.steam/registry.vdf:12: block not closed\n");

    // Files skipped: said only when no file names an account, one line each, a path
    // that holds a control character escaped.
    const std::vector<std::string> skipped = {
        "/home/p/.steam/registry.vdf:1: block not closed",
        "/home/\x1B[2J/.var/app/com.valvesoftware.Steam/.steam/registry.vdf:16: string not "
        "closed"};
    const std::string said =
        "vessmark-id: skipped /home/p/.steam/registry.vdf:1: block not closed\n"
        "vessmark-id: skipped /home/\\e[2J/.var/app/com.valvesoftware.Steam/.steam/"
        "registry.vdf:16: string not closed\n";
    const struct {
        ActiveUserValue value;
        int exit_code;
        std::string out, err;
    } cases[] = {
        {{ActiveUserValue::Found::Account, 12229257}, 0, "12229257\n", ""},
        {{ActiveUserValue::Found::Account, 0},
         1,
         "",
         "vessmark-id: Steam is not running, or nobody is signed in\n" + said},
        {{ActiveUserValue::Found::Nothing, 0},
         1,
         "",
         "vessmark-id: the signed-in account is unknown: no registry.vdf found could be used\n" +
             said},
    };
    for (const auto& c : cases) {
        MemoryIo files;
        files.io.read_active_user = [&] { return ActiveUserRead{c.value, skipped}; };
        EXPECT_EQ(files.Run(args), c.exit_code) << c.out;
        EXPECT_EQ(files.out, c.out);
        EXPECT_EQ(files.err, c.err);
    }
}

}  // namespace
}  // namespace vessmark
