// Ids of every kind through the built program: groups, game servers, chats, other
// universes and instances, read and written as the Steam-id libraries do, and checked
// against the fixture that Node's steamid package wrote (peer_fixture.inc).

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peer_fixture.h"
#include "run_program.h"

namespace vessmark {
namespace {

constexpr std::uint64_t Id64(std::uint64_t universe, std::uint64_t type, std::uint64_t instance,
                             std::uint64_t account) {
    return universe << 56 | type << 52 | instance << 32 | account;
}

std::string Text(std::uint64_t id64) {
    return std::to_string(id64);
}

// The value of one key of a JSON line the program wrote (flat, no escapes in values).
std::optional<std::string> JsonValue(std::string_view line, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\":";
    const std::size_t at = line.find(quoted);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(at + quoted.size());
    if (rest.front() == '"') return std::string(rest.substr(1, rest.find('"', 1) - 1));
    return std::string(rest.substr(0, rest.find_first_of(",}")));
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Each kind's JSON object: the forms it has and only those; an individual public
// desktop id has the nine forms of an individual, then the three parts.
TEST(Kinds, EachKindWritesItsOwnForms) {
    const struct {
        std::string input, json;
    } cases[] = {
        {"[U:1:12229257]",
         "{\"input\":\"[U:1:12229257]\",\"account\":12229257,\"id64\":\"76561197972494985\","
         "\"guid\":\"8d3cb34e5ac9dc18d1971fa3378d3c0c\",\"steamid\":\"1:6114628\","
         "\"profile\":\"http://steamcommunity.com/profiles/76561197972494985/\","
         "\"steam2\":\"STEAM_0:1:6114628\",\"steam3\":\"[U:1:12229257]\",\"invite\":\"qpn-pmn\","
         "\"friend\":\"ALQF4-BYCA\",\"fivem\":\"steam:110000100ba9a89\","
         "\"dayz\":\"zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=\",\"type\":\"individual\","
         "\"universe\":\"public\",\"instance\":1,\"form\":\"steam3\"}"},
        {"[g:1:4]",
         "{\"input\":\"[g:1:4]\",\"account\":4,\"id64\":\"103582791429521412\","
         "\"steam3\":\"[g:1:4]\",\"group\":\"http://steamcommunity.com/gid/103582791429521412/\","
         "\"type\":\"clan\",\"universe\":\"public\",\"instance\":0,\"form\":\"steam3\"}"},
        {"https://steamcommunity.com/gid/103582791429521412/members",
         "{\"input\":\"https://steamcommunity.com/gid/103582791429521412/members\",\"account\":4,"
         "\"id64\":\"103582791429521412\",\"steam3\":\"[g:1:4]\","
         "\"group\":\"http://steamcommunity.com/gid/103582791429521412/\",\"type\":\"clan\","
         "\"universe\":\"public\",\"instance\":0,\"form\":\"group\"}"},
        {"90073951052497019",
         "{\"input\":\"90073951052497019\",\"account\":123,\"id64\":\"90073951052497019\","
         "\"steam3\":\"[A:1:123:456]\",\"type\":\"anonymous game server\","
         "\"universe\":\"public\",\"instance\":456,\"form\":\"id64\"}"},
        {"[M:1:5:0]",
         "{\"input\":\"[M:1:5:0]\",\"account\":5,\"id64\":\"81064793292668933\","
         "\"steam3\":\"[M:1:5:0]\",\"type\":\"multiseat\",\"universe\":\"public\","
         "\"instance\":0,\"form\":\"steam3\"}"},
        {"[c:1:77]",
         "{\"input\":\"[c:1:77]\",\"account\":77,\"id64\":\"110338190870577229\","
         "\"steam3\":\"[c:1:77]\",\"type\":\"chat\",\"universe\":\"public\","
         "\"instance\":524288,\"form\":\"steam3\"}"},
        {"STEAM_2:1:6114628",
         "{\"input\":\"STEAM_2:1:6114628\",\"account\":12229257,\"id64\":\"148618792010422921\","
         // The GUID of that id's own eight bytes.
         "\"guid\":\"5c81f185bf6ae7f6148624dad381071e\","
         "\"profile\":\"http://steamcommunity.com/profiles/148618792010422921/\","
         "\"steam2\":\"STEAM_2:1:6114628\",\"steam3\":\"[U:2:12229257]\","
         "\"fivem\":\"steam:210000100ba9a89\","
         "\"dayz\":\"5wNHp5E3xlQxkXcp79LxWlDyr7tClU62zhulfTNM_EA=\",\"type\":\"individual\","
         "\"universe\":\"beta\",\"instance\":1,\"form\":\"steam2\"}"},
    };
    std::string input;
    for (const auto& c : cases) input.append(c.input).append("\n");
    const ProgramResult result = RunIdToolProgram({"--json"}, input);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].json);
}

// Parts that no Steam id has, or that a kind does not allow: each said for what it is.
TEST(Kinds, RejectsNameThePartThatIsWrong) {
    const struct {
        std::string input, reason;
    } cases[] = {
        {Text(Id64(5, 1, 1, 5)), "universe 5 is not a Steam universe"},
        {Text(Id64(255, 1, 1, 5)), "universe 255 is not a Steam universe"},
        {"[U:0:5]", "universe 0 is not a Steam universe"},
        {"STEAM_5:1:5", "universe 5 is not a Steam universe"},
        {Text(Id64(1, 0, 0, 5)), "account type 0 is not a Steam account type"},
        {Text(Id64(1, 9, 0, 5)), "account type 9 (peer-to-peer super seeder) is not used by Steam"},
        {"[i:1:5]", "account type 9 (peer-to-peer super seeder) is not used by Steam"},
        {"[I:1:5]", "account type 0 is not a Steam account type"},
        {Text(Id64(1, 11, 0, 5)), "account type 11 is not a Steam account type"},
        {"[X:1:5]", "the type letter must be one of U M G A P C g T L c a"},
        {Text(Id64(1, 1, 5, 5)), "an individual id's instance is at most 4"},
        {"[U:1:5:5]", "an individual id's instance is at most 4"},
        {Text(Id64(1, 1, 1, 0)), "the account number must not be 0"},
        {Text(Id64(1, 7, 1, 4)), "a clan id's instance must be 0"},
        {Text(Id64(1, 7, 0, 0)), "a clan id's account number must not be 0"},
        {"[g:1:0]", "a clan id's account number must not be 0"},
        {"[G:1:0]", "a game server id's account number must not be 0"},
        {"[U:1:5:1048576]", "the instance must be at most 1048575"},
        {"[g:1:4294967296]", "N must be at most 4294967295"},
        {"STEAM_0:1:2147483648", "Z must be at most 2147483647"},
        {"[g:1:4]x",
         "expected [L:U:N] or [L:U:N:I]: a type letter, the universe, the account number"},
        {"steamcommunity.com/gid/76561197972494985", "a /gid/ address holds a clan id"},
        {"steamcommunity.com/profiles/103582791429521412",
         "a /profiles/ address holds an individual's id"},
    };
    std::string input;
    std::string expected_err;
    std::size_t line = 0;
    for (const auto& c : cases) {
        input.append(c.input).append("\n");
        expected_err += "vessmark-id: line " + std::to_string(++line) + ": '" + c.input +
                        "' is not a Steam account id: " + c.reason + "\n";
    }
    const ProgramResult result = RunIdToolProgram({"--field", "id64"}, input);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, std::string(std::size(cases), '\n'));
    EXPECT_EQ(result.err, expected_err);
}

// A form a kind does not have, asked for by name, rejects that line and names the kind.
TEST(Kinds, FieldsAKindDoesNotHave) {
    const struct {
        std::string field, input, out, err;
    } cases[] = {
        {"steam2", "[g:1:4]", "", "a clan id has no Steam2 form"},
        {"guid", "[A:1:123:456]", "", "an anonymous game server id has no GUID"},
        {"profile", "[g:1:4]", "", "a clan id has no /profiles/ address"},
        {"group", "[U:1:4]", "", "an individual id has no /gid/ address"},
        {"invite", "[T:1:77]", "", "a chat id has no invite code"},
        {"friend", "[G:1:5]", "", "a game server id has no friend code"},
        {"steamid", "[a:1:8]", "", "an anonymous user id has no X:Y form"},
        // Forms that cannot carry the universe or the instance: not written as another id.
        {"steamid", "[U:2:5]", "", "an individual id outside the public universe has no X:Y form"},
        {"invite", "[U:2:5]", "",
         "an individual id outside the public universe has no invite code"},
        {"friend", "[U:1:1:4]", "", "an individual id of the web instance has no friend code"},
        {"invite", "[U:1:1:4]", "", "an individual id of the web instance has no invite code"},
        {"steam2", "[U:1:1:4]", "", "an individual id of the web instance has no Steam2 form"},
        {"steamid", "[U:1:1:0]", "", "an individual id of instance 0 has no X:Y form"},
        {"steam2", "[U:2:5]", "STEAM_2:1:2", ""},
        {"steam3", "[U:1:1:4]", "[U:1:1:4]", ""},
        {"guid", "[U:1:1:4]", "939e90f77500ab4cb0a6b9a413fd4853", ""},
        // A chat with both flags is a clan chat; an explicit instance keeps the chat's flag.
        {"steam3", "111464090777419783", "[c:1:7:262144]", ""},
        {"steam3", "[c:1:7:5]", "[c:1:7:5]", ""},
        {"instance", "[c:1:7:5]", "524293", ""},
        {"steam3", "[L:1:7:5]", "[L:1:7:5]", ""},
        {"instance", "[L:1:7:5]", "262149", ""},
        // An individual of the web instance is an id; an anonymous game server's Steam3
        // always carries its instance.
        {"instance", "[U:1:1:4]", "4", ""},
        {"steam3", "[A:1:5]", "[A:1:5:0]", ""},
        {"steam3", "90072022612180999", "[A:1:7:7]", ""},
        {"type", "[g:1:4]", "clan", ""},
        {"universe", "[U:4:4]", "dev", ""},
        {"instance", "[L:1:77]", "262144", ""},
        {"steam3", "103582791429521412", "[g:1:4]", ""},
        {"group", "[g:1:4]", "http://steamcommunity.com/gid/103582791429521412/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field + " " + c.input);
        const ProgramResult result = RunIdToolProgram({"--field", c.field, c.input});
        EXPECT_EQ(result.exit_code, c.err.empty() ? 0 : 1);
        EXPECT_EQ(result.out, c.out + "\n");
        EXPECT_EQ(result.err,
                  c.err.empty() ? "" : "vessmark-id: '" + c.input + "': " + c.err + "\n");
    }
}

// Node's steamid package, an implementation of the same rules, took these ids apart and
// wrote them: the program agrees on which are valid, on every part, on the Steam3 text
// (where the package reads its own text back) and on an individual's Steam2 text; and
// it reads the package's texts back as the same ids.
TEST(Kinds, AgreeWithThePeer) {
    std::string input;
    for (const peer_fixture::Row& row : peer_fixture::kRows) input.append(row.id64).append("\n");
    const ProgramResult result = RunIdToolProgram({"--json", "--steam2-prefix", "1"}, input);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), std::size(peer_fixture::kRows));

    constexpr std::string_view kTypes[] = {"",
                                           "individual",
                                           "multiseat",
                                           "game server",
                                           "anonymous game server",
                                           "pending",
                                           "content server",
                                           "clan",
                                           "chat",
                                           "",
                                           "anonymous user"};
    constexpr std::string_view kUniverses[] = {"", "public", "beta", "internal", "dev"};
    std::string texts;  // the peer's own texts, to be read back
    std::vector<std::string_view> text_ids;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const peer_fixture::Row& row = peer_fixture::kRows[i];
        const std::string& line = lines[i];
        SCOPED_TRACE(line);
        ASSERT_EQ(!JsonValue(line, "error").has_value(), row.valid);
        if (!row.valid) continue;
        EXPECT_EQ(JsonValue(line, "id64"), row.id64);
        EXPECT_EQ(JsonValue(line, "account"), std::to_string(row.account));
        EXPECT_EQ(JsonValue(line, "instance"), std::to_string(row.instance));
        EXPECT_EQ(JsonValue(line, "type"), kTypes[row.type]);
        EXPECT_EQ(JsonValue(line, "universe"), kUniverses[row.universe]);
        if (row.steam3_round_trip) {
            EXPECT_EQ(JsonValue(line, "steam3"), row.steam3);
            texts.append(row.steam3).append("\n");
            text_ids.push_back(row.id64);
        }
        // The peer writes Steam2 for an individual of any instance, but the text names
        // the desktop one: only that one's is written.
        if (!row.steam2.empty() && row.instance == 1) {
            EXPECT_EQ(JsonValue(line, "steam2"), row.steam2);
            texts.append(row.steam2).append("\n");
            text_ids.push_back(row.id64);
        } else {
            EXPECT_EQ(JsonValue(line, "steam2"), std::nullopt);
        }
    }
    const ProgramResult back = RunIdToolProgram({"--field", "id64"}, texts);
    EXPECT_EQ(back.exit_code, 0) << back.err;
    const std::vector<std::string> ids = Lines(back.out);
    ASSERT_EQ(ids.size(), text_ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], text_ids[i]);
}

}  // namespace
}  // namespace vessmark
