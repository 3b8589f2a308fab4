#pragma once
// What the tests of the built vessmark-id expect of it, on every platform: the fixture's
// accounts as a table and as JSON, and --local over Steam's files as the tests lay them
// out (tests/steamfiles).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fixture.h"
#include "run_program.h"

namespace vessmark {

// Steam's files as the tests lay them out, named as this platform names them.
#ifdef _WIN32
inline const std::filesystem::path kFixtures = "Z:" VESSMARK_STEAM_FIXTURES;
#else
inline const std::filesystem::path kFixtures = VESSMARK_STEAM_FIXTURES;
#endif

inline const fixture::Row& RowOf(std::uint32_t account) {
    for (const fixture::Row& row : fixture::kRows) {
        if (row.account == account) return row;
    }
    throw std::logic_error("account not in the fixture");
}

// Why a text that no form reads, such as "bad", is not an id.
inline constexpr std::string_view kExpectedAnId =
    "expected an account number, a SteamID64, STEAM_X:Y:Z, X:Y, [U:1:N], a profile address, "
    "an invite code or a friend code";

// An id's table; with form, as read from text in that form.
inline std::string Table(const fixture::Row& row, std::string_view form = {}) {
    const std::string invite(row.invite);
    return "UIDx32       " + std::to_string(row.account) + "\n" + "UIDx64       " +
           std::string(row.id64) + "\n" + "GUID:        " + std::string(row.guid) + "\n" +
           "Steam ID:    " + std::string(row.steamid) + "\n" +
           "Profile:     " + std::string(row.profile) + "\n" +
           "Steam2:      " + std::string(row.steam2) + "\n" +
           "Steam3:      " + std::string(row.steam3) + "\n" + "Invite code: " + invite + "\n" +
           "Invite link: https://s.team/p/" + invite + "\n" +
           "Friend code: " + std::string(row.friend_code) + "\n" +
           "FiveM:       " + std::string(row.fivem) + "\n" +
           "DayZ:        " + std::string(row.dayz) + "\n" +
           // The parts, after the eleven forms of an individual.
           "Type:        individual\nUniverse:    public\nInstance:    1\n" +
           (form.empty() ? std::string() : "Read as:     " + std::string(form) + "\n");
}

inline std::string Json(const fixture::Row& row, std::string_view input, std::string_view form) {
    const auto q = [](std::string_view text) { return "\"" + std::string(text) + "\""; };
    return "{\"input\":" + q(input) + ",\"account\":" + std::to_string(row.account) +
           ",\"id64\":" + q(row.id64) + ",\"guid\":" + q(row.guid) +
           ",\"steamid\":" + q(row.steamid) + ",\"profile\":" + q(row.profile) +
           ",\"steam2\":" + q(row.steam2) + ",\"steam3\":" + q(row.steam3) +
           ",\"invite\":" + q(row.invite) + ",\"friend\":" + q(row.friend_code) +
           ",\"fivem\":" + q(row.fivem) + ",\"dayz\":" + q(row.dayz) +
           ",\"type\":\"individual\",\"universe\":\"public\",\"instance\":1,\"form\":" + q(form) +
           "}\n";
}

// The accounts of tests/steamfiles/steam/config/loginusers.vdf, the most recent first.
inline constexpr std::array<std::uint32_t, 3> kLocalAccounts = {8983980, 2147483647, 12229257};

inline std::string LocalIds() {
    std::string ids;
    for (const std::uint32_t account : kLocalAccounts)
        ids += std::string(RowOf(account).id64) + "\n";
    return ids;
}

// The first block of --local's table, and the names of the other two as the table shows
// them: the first, emoji sequences and all, as typed.
inline std::string LocalTableStart() {
    return "Persona:     Волк ❤\uFE0F 👨\u200D👩\u200D👧 🐺\nMost recent: yes\nLast login:  "
           "2025-12-15T10:00:00Z\n" +
           Table(RowOf(kLocalAccounts[0])) + "\nPersona:     \\u202eשחקן\\u202c\n";
}
inline constexpr std::string_view kLocalHostileName = "\nPersona:     \\e]0;pwned\\x07 \"Ace\"\n";

// --local as this platform finds Steam's folder, which holds the fixtures' accounts, and
// with --steam-dir naming the fixtures' other folder (as given: steam_skipped), whose
// odd keys are skipped while the rest is still listed.
inline void ExpectTheFixturesAccounts(const std::string& steam_skipped) {
    ProgramResult result = RunIdToolProgram({"--local"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out.rfind(LocalTableStart(), 0), 0u) << result.out;
    EXPECT_NE(result.out.find(kLocalHostileName), std::string::npos);
    EXPECT_EQ(result.err, "");

    result = RunIdToolProgram({"--local", "--field", "id64"});
    EXPECT_EQ(result.out, LocalIds());
    result = RunIdToolProgram({"--local", "--show-login", "--field", "login"});
    EXPECT_EQ(result.out, "volk_main\nshachkan\nace_alt\n");

    result = RunIdToolProgram({"--local", "--steam-dir", steam_skipped, "--field", "account"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "12229257\n");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 4);
    EXPECT_NE(result.err.find("/config/loginusers.vdf:15: '\\e[31m76561197960265733' is not the "
                              "SteamID64 of an individual account; skipped\n"),
              std::string::npos)
        << result.err;
}

}  // namespace vessmark
