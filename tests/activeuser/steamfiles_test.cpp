// What Steam's own files say, read from the fixtures in tests/steamfiles: the signed-in
// account from registry.vdf in each Linux package's place, the accounts from
// loginusers.vdf, and a message with file and line for every broken file. Each test
// builds a home folder of its own under the system's temporary folder.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "activeuser/files.h"
#include "activeuser/steamfiles.h"

namespace vessmark {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = VESSMARK_STEAM_FIXTURES;

constexpr AccountNumber kNativeAccount = 12229257;
constexpr AccountNumber kFlatpakAccount = 8983980;
constexpr AccountNumber kSnapAccount = 2147483647;

class TempHome : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vessmark-home-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
    }
    void TearDown() override { fs::remove_all(home_); }

    // Copies a fixture folder's contents into the home folder (or a folder under it).
    void Add(const fs::path& fixture, const fs::path& under = {}) {
        fs::create_directories(home_ / under);
        fs::copy(kFixtures / fixture, home_ / under, fs::copy_options::recursive);
    }

    std::string Home() const { return home_.string(); }

    fs::path home_;
};

template <class Read>
std::string Failure(Read read) {
    try {
        read();
    } catch (const ESteamFileError& e) {
        return e.what();
    }
    return "no exception";
}

TEST_F(TempHome, ActiveUserFromEachPackagesRegistryVdf) {
    // Each package alone, then each with the ones after it: the first place wins.
    struct Case {
        std::vector<const char*> layouts;
        AccountNumber account;
    };
    const Case cases[] = {
        {{"home-native"}, kNativeAccount},
        {{"home-flatpak"}, kFlatpakAccount},
        {{"home-snap"}, kSnapAccount},
        {{"home-snap", "home-flatpak", "home-native"}, kNativeAccount},
        {{"home-snap", "home-flatpak"}, kFlatpakAccount},
    };
    for (const Case& c : cases) {
        fs::remove_all(home_);
        for (const char* layout : c.layouts) Add(layout);
        EXPECT_EQ(ReadActiveUserFromRegistryVdf(Home()), c.account) << c.layouts.front();
    }

    // A trailing slash on HOME changes nothing.
    Add("home-native");
    EXPECT_EQ(ReadActiveUserFromRegistryVdf(Home() + "/"), kNativeAccount);

    // Steam not running: 0 is an answer, not an error.
    std::ofstream(home_ / ".steam/registry.vdf")
        << "Registry{HKCU{Software{Valve{Steam{ActiveProcess{ActiveUser 0}}}}}}";
    EXPECT_EQ(ReadActiveUserFromRegistryVdf(Home()), 0u);
}

TEST_F(TempHome, NoRegistryVdfNamesEveryPlace) {
    const std::string h = Home();
    EXPECT_EQ(Failure([&] { ReadActiveUserFromRegistryVdf(h); }),
              "no registry.vdf found: looked at " + h + "/.steam/registry.vdf, " + h +
                  "/.var/app/com.valvesoftware.Steam/.steam/registry.vdf or " + h +
                  "/snap/steam/common/.steam/registry.vdf");
    EXPECT_EQ(Failure([] { ReadActiveUserFromRegistryVdf(""); }),
              "HOME is not set, so Steam's files cannot be found");
}

TEST_F(TempHome, SteamFolderInEachPlace) {
    const std::array<std::string, 4> places = SteamDirPlaces(Home());
    for (const std::string& place : places) {
        fs::remove_all(home_);
        Add("steam", fs::path(place).lexically_relative(home_));
        EXPECT_EQ(FindSteamDir(Home()), place);
        EXPECT_EQ(ReadLocalAccounts(FindSteamDir(Home())).accounts.size(), 3u) << place;
    }

    // The native package's usual link, and a link left dangling by an uninstall.
    fs::remove_all(home_);
    Add("steam", ".local/share/Steam");
    fs::create_directories(home_ / ".steam");
    fs::create_directory_symlink(home_ / ".local/share/Steam", home_ / ".steam/steam");
    EXPECT_EQ(FindSteamDir(Home()), places[0]);
    fs::remove_all(home_ / ".local");
    Add("steam", ".var/app/com.valvesoftware.Steam/.local/share/Steam");
    EXPECT_EQ(FindSteamDir(Home()), places[2]);

    fs::remove_all(home_);
    fs::create_directories(home_);
    EXPECT_EQ(Failure([&] { FindSteamDir(Home()); }), "no Steam folder found: looked at " +
                                                          places[0] + ", " + places[1] + ", " +
                                                          places[2] + " or " + places[3]);
}

TEST(SteamFiles, LocalAccountsMostRecentFirst) {
    const std::string steam = (kFixtures / "steam").string();
    const LocalAccounts local = ReadLocalAccounts(steam);
    EXPECT_EQ(local.file, steam + "/config/loginusers.vdf");
    EXPECT_TRUE(local.skipped.empty());
    ASSERT_EQ(local.accounts.size(), 3u);

    const LocalAccount& volk = local.accounts[0];
    EXPECT_EQ(volk.account, kFlatpakAccount);
    EXPECT_EQ(volk.login, "volk_main");
    EXPECT_EQ(volk.persona, "Волк 🐺");
    EXPECT_TRUE(volk.most_recent);
    EXPECT_EQ(volk.last_login, 1765792800);

    // Listed last in the file, but signed in more recently than the one before it.
    const LocalAccount& shachkan = local.accounts[1];
    EXPECT_EQ(shachkan.account, kSnapAccount);
    EXPECT_EQ(shachkan.persona, "\u202Eשחקן\u202C");
    EXPECT_FALSE(shachkan.most_recent);
    EXPECT_EQ(shachkan.last_login, 1765360800);

    const LocalAccount& ace = local.accounts[2];
    EXPECT_EQ(ace.account, kNativeAccount);
    EXPECT_EQ(ace.login, "ace_alt");
    EXPECT_EQ(ace.persona, "\x1B]0;pwned\x07 \"Ace\"");  // kept as typed; escaped on output
    EXPECT_EQ(ace.last_login, 1733824800);
}

TEST(SteamFiles, AccountOrderAndFields) {
    // MostRecent outranks a later Timestamp; a missing or unusable Timestamp is oldest;
    // equal times go by account number.
    const KeyValues file = ParseKeyValues(
        "users {\n"
        " 76561197960265733 { Timestamp 300 }\n"
        " 76561197960265732 { Timestamp 100 mostrecent 1 }\n"
        " 76561197960265731 { Timestamp 0300 }\n"
        " 76561197960265730 { Timestamp 253402300800 }\n"
        " 76561197960265729 { Timestamp 300 MostRecent 2 }\n"
        " 76561197960265734 { Timestamp 253402300799 personaname \"\" }\n"
        "}\n",
        "loginusers.vdf");
    const LocalAccounts local = AccountsFromLoginUsers(file, "loginusers.vdf");
    std::vector<AccountNumber> order;
    for (const LocalAccount& account : local.accounts) order.push_back(account.account);
    EXPECT_EQ(order, (std::vector<AccountNumber>{4, 6, 1, 5, 2, 3}));
    EXPECT_EQ(local.accounts[1].last_login, 253402300799);  // 9999-12-31T23:59:59Z
    EXPECT_FALSE(local.accounts[4].last_login);             // past year 9999
    EXPECT_FALSE(local.accounts[5].last_login);             // a leading zero
    EXPECT_EQ(local.accounts[5].login, "");
}

TEST(SteamFiles, KeysThatAreNotIndividualAccountsAreSkipped) {
    const LocalAccounts local = ReadLocalAccounts((kFixtures / "steam-skipped").string());
    ASSERT_EQ(local.accounts.size(), 1u);
    EXPECT_EQ(local.accounts[0].account, kNativeAccount);
    ASSERT_EQ(local.skipped.size(), 4u);
    EXPECT_EQ(local.skipped[0].key, "12229257");
    EXPECT_EQ(local.skipped[0].line, 3u);
    EXPECT_EQ(local.skipped[1].key, "76561197960265728");   // account 0
    EXPECT_EQ(local.skipped[2].key, "103582791429521412");  // a group
    EXPECT_EQ(local.skipped[3].key, "\x1B[31m76561197960265733");
    EXPECT_EQ(local.skipped[3].line, 15u);
}

TEST(SteamFiles, BrokenFilesSayWhereAndWhy) {
    enum Reader { registry, login_users };
    struct Case {
        const char* name;
        Reader reader;
        const char* message;  // after "<file>"
    };
    const Case cases[] = {
        {"nested-too-deep", login_users, ":130: blocks nested deeper than 64"},
        {"string-not-closed", login_users, ":5: string not closed"},
        {"block-not-closed", login_users, ":1: block not closed"},
        {"stray-brace", login_users, ":4: '}' with no block open"},
        {"brace-for-key", login_users, ":3: '{' where a key should be"},
        {"key-without-value", login_users, ":3: a key with no value or block"},
        {"condition-not-closed", login_users, ":3: condition not closed on its line"},
        {"no-users", login_users, ": no 'users' block in it"},
        {"users-value", login_users, ":1: 'users' is a value where a block should be"},
        {"account-value", login_users,
         ":3: account 76561197972494985 is a value where a block should be"},
        {"field-block", login_users, ":5: 'PersonaName' is a block where a value should be"},
        {"value-for-block", registry, ":3: 'HKCU' is a value where a block should be"},
        {"active-user-block", registry, ":13: 'ActiveUser' is a block where a value should be"},
        {"active-user-not-a-number", registry, ":13: ActiveUser is not an account number"},
        {"no-active-process", registry,
         ": no Registry/HKCU/Software/Valve/Steam/ActiveProcess/ActiveUser in it"},
    };
    for (const Case& c : cases) {
        const std::string file = (kFixtures / "broken" / (std::string(c.name) + ".vdf")).string();
        const std::string message = Failure([&] {
            const KeyValues parsed = ParseKeyValues(ReadSteamFile(file), file);
            if (c.reader == registry) {
                ActiveUserFromRegistryVdf(parsed, file);
            } else {
                AccountsFromLoginUsers(parsed, file);
            }
        });
        EXPECT_EQ(message, file + c.message);
    }
}

TEST_F(TempHome, ReadingIsBoundedAndNeverBlocks) {
    const std::string path = (home_ / "file.vdf").string();
    EXPECT_EQ(Failure([&] { ReadSteamFile(path); }), path + ": not found");
    EXPECT_EQ(Failure([&] { ReadSteamFile(Home()); }), Home() + ": not a regular file");
    // A FIFO would wait forever for a writer if opened the ordinary way.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(Failure([&] { ReadSteamFile(path); }), path + ": not a regular file");
    fs::remove(path);
    // Character devices never end; /dev/zero would fill the memory.
    EXPECT_EQ(Failure([] { ReadSteamFile("/dev/zero"); }), "/dev/zero: not a regular file");

    { std::ofstream create(path); }
    fs::resize_file(path, kMaxKeyValuesFileSize);
    EXPECT_EQ(ReadSteamFile(path).size(), kMaxKeyValuesFileSize);
    fs::resize_file(path, kMaxKeyValuesFileSize + 1);
    EXPECT_EQ(Failure([&] { ReadSteamFile(path); }), path + ": larger than 16 MiB");

    // The file the search found, unreadable: said as such, not skipped.
    Add("home-native");
    fs::permissions(home_ / ".steam/registry.vdf", fs::perms::none);
    if (access((home_ / ".steam/registry.vdf").c_str(), R_OK) != 0) {  // not as root
        EXPECT_EQ(Failure([&] { ReadActiveUserFromRegistryVdf(Home()); }),
                  Home() + "/.steam/registry.vdf: cannot be opened: Permission denied");
    }
}

}  // namespace
}  // namespace vessmark
