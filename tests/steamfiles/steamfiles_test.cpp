// What Steam's own files say, read from the fixtures in tests/steamfiles: the signed-in
// account from registry.vdf in each Linux package's place, the accounts from
// loginusers.vdf, and a message with file and line for every broken file. Each test
// builds a home folder of its own under the system's temporary folder.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "steamfiles/files.h"
#include "steamfiles/steamfiles.h"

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

    // Sets when a file was last written, hours before now.
    static void Written(const fs::path& file, int hours_old) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(hours_old));
    }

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
    // Each package alone, then several: where they name different accounts, the file
    // written last wins (hours_old: how long ago each was written); at the same time,
    // the first place.
    struct Case {
        std::vector<std::pair<const char*, int>> layouts;  // fixture, hours_old
        AccountNumber account;
    };
    const Case cases[] = {
        {{{"home-native", 0}}, kNativeAccount},
        {{{"home-flatpak", 0}}, kFlatpakAccount},
        {{{"home-snap", 0}}, kSnapAccount},
        {{{"home-snap", 2}, {"home-flatpak", 3}, {"home-native", 1}}, kNativeAccount},
        {{{"home-snap", 1}, {"home-flatpak", 3}, {"home-native", 2}}, kSnapAccount},
        {{{"home-snap", 3}, {"home-flatpak", 2}}, kFlatpakAccount},
        {{{"home-native", 5}, {"home-flatpak", 4}}, kFlatpakAccount},
        {{{"home-snap", 4}, {"home-flatpak", 4}, {"home-native", 4}}, kNativeAccount},
    };
    const std::array<std::string, 3> places = RegistryVdfPlaces(Home());
    for (const Case& c : cases) {
        fs::remove_all(home_);
        for (const auto& [layout, hours_old] : c.layouts) Add(layout);
        for (const auto& [layout, hours_old] : c.layouts) {
            for (const std::string& place : places) {
                if (fs::exists(kFixtures / layout / fs::path(place).lexically_relative(home_))) {
                    Written(place, hours_old);
                }
            }
        }
        EXPECT_EQ(ReadActiveUserFromRegistryVdf(Home()).account, c.account)
            << c.layouts.front().first;
    }

    // A trailing slash on HOME changes nothing.
    fs::remove_all(home_);
    Add("home-native");
    EXPECT_EQ(ReadActiveUserFromRegistryVdf(Home() + "/").account, kNativeAccount);

    // Steam not running: 0 is an answer, not an error.
    std::ofstream(home_ / ".steam/registry.vdf")
        << "Registry{HKCU{Software{Valve{Steam{ActiveProcess{ActiveUser 0}}}}}}";
    const RegistryVdfActiveUser signed_out = ReadActiveUserFromRegistryVdf(Home());
    EXPECT_EQ(signed_out.account, 0u);
    EXPECT_TRUE(signed_out.signed_out);
    EXPECT_TRUE(signed_out.skipped.empty());
}

TEST_F(TempHome, SignedOutInstallHidesNoSignedInOne) {
    // The native package left signed out, the Flatpak one in use: whichever file was
    // written last, nobody signed in says nothing about the other install.
    Add("home-two-installs");
    const std::array<std::string, 3> places = RegistryVdfPlaces(Home());
    for (const int native_hours_old : {0, 2}) {
        Written(places[0], native_hours_old);
        Written(places[1], 1);
        const RegistryVdfActiveUser read = ReadActiveUserFromRegistryVdf(Home());
        EXPECT_EQ(read.account, kFlatpakAccount) << native_hours_old;
        EXPECT_TRUE(read.signed_out);
    }
}

TEST_F(TempHome, UnusableRegistryVdfHidesNoSignedInOne) {
    // A half-written copy beside the file in use, found before it or after it, written
    // before it or after it: skipped, and said in case nothing names an account.
    const std::array<std::string, 3> places = RegistryVdfPlaces(Home());
    struct Case {
        const char* fixture;
        AccountNumber account;
        std::string skipped;
    };
    const Case cases[] = {
        {"home-broken-leftover", kNativeAccount, places[1] + ":16: string not closed"},
        {"home-broken-first", kFlatpakAccount, places[0] + ":1: block not closed"},
    };
    for (const Case& c : cases) {
        for (const int native_hours_old : {1, 3}) {
            fs::remove_all(home_);
            Add(c.fixture);
            Written(places[0], native_hours_old);
            Written(places[1], 2);
            const RegistryVdfActiveUser read = ReadActiveUserFromRegistryVdf(Home());
            EXPECT_EQ(read.account, c.account) << c.fixture;
            EXPECT_FALSE(read.signed_out);
            EXPECT_EQ(read.skipped, std::vector<std::string>{c.skipped}) << c.fixture;
        }
    }

    // None usable, each for its own reason, in the places' order.
    fs::remove_all(home_);
    Add("home-none-usable");
    const RegistryVdfActiveUser none = ReadActiveUserFromRegistryVdf(Home());
    EXPECT_EQ(none.account, 0u);
    EXPECT_FALSE(none.signed_out);
    EXPECT_EQ(
        none.skipped,
        (std::vector<std::string>{
            places[0] + ":1: block not closed",
            places[1] + ": no Registry/HKCU/Software/Valve/Steam/ActiveProcess/ActiveUser in it",
            places[2] + ":13: ActiveUser is not an account number"}));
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

    // A file where the native package's link would be is not Steam's folder, nor is a
    // link to a file.
    fs::remove_all(home_);
    Add("steam", ".local/share/Steam");
    fs::create_directories(home_ / ".steam");
    std::ofstream(home_ / ".steam/steam") << "not a folder";
    EXPECT_EQ(FindSteamDir(Home()), places[1]);
    fs::remove(home_ / ".steam/steam");
    fs::create_symlink(home_ / ".local/share/Steam/config/loginusers.vdf", home_ / ".steam/steam");
    EXPECT_EQ(FindSteamDir(Home()), places[1]);

    fs::remove_all(home_);
    fs::create_directories(home_);
    EXPECT_EQ(Failure([&] { FindSteamDir(Home()); }), "no Steam folder found: looked at " +
                                                          places[0] + ", " + places[1] + ", " +
                                                          places[2] + " or " + places[3]);
}

// What the search says when a place cannot be looked at, run in a child process that,
// when started as root, gives up root first: root searches any folder.
std::string FailureWithoutRoot(const std::function<void()>& look) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[0]);
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(77);
        const std::string message = Failure(look);
        const bool written = write(pipe_ends[1], message.data(), message.size()) ==
                             static_cast<ssize_t>(message.size());
        _exit(written ? 0 : 1);
    }
    close(pipe_ends[1]);
    std::string message;
    char buffer[512];
    for (ssize_t count; (count = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "cannot give up root";
    return message;
}

TEST_F(TempHome, PlaceThatCannotBeLookedAtIsNotMissing) {
    // A loop of links: an error other than "no such file", even for root.
    fs::create_directories(home_ / ".steam");
    fs::create_symlink(home_ / ".steam/loop", home_ / ".steam/loop");
    fs::create_symlink("loop/registry.vdf", home_ / ".steam/registry.vdf");
    fs::create_symlink("loop", home_ / ".steam/steam");
    const std::string h = Home();
    EXPECT_EQ(
        ReadActiveUserFromRegistryVdf(h).skipped,
        std::vector<std::string>{
            h + "/.steam/registry.vdf: cannot be looked at: Too many levels of symbolic links"});
    EXPECT_EQ(Failure([&] { FindSteamDir(h); }),
              h + "/.steam/steam: cannot be looked at: Too many levels of symbolic links");

    // A folder on the way that this user may not search.
    fs::remove_all(home_ / ".steam");
    Add("home-native");
    Add("steam", ".local/share/Steam");
    fs::permissions(home_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(home_ / ".steam", fs::perms::none);
    const std::string registry = FailureWithoutRoot([&] {
        const std::vector<std::string> skipped = ReadActiveUserFromRegistryVdf(h).skipped;
        if (!skipped.empty()) throw ESteamFileError(skipped.front());
    });
    if (registry == "cannot give up root") GTEST_SKIP() << "root cannot become nobody here";
    EXPECT_EQ(registry, h + "/.steam/registry.vdf: cannot be looked at: Permission denied");
    EXPECT_EQ(FailureWithoutRoot([&] { FindSteamDir(h); }),
              h + "/.steam/steam: cannot be looked at: Permission denied");
    fs::permissions(home_ / ".steam", fs::perms::owner_all);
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
    EXPECT_EQ(volk.persona, "Волк ❤\uFE0F 👨\u200D👩\u200D👧 🐺");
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
    // MostRecent outranks a later Timestamp; a missing, unusable or zero Timestamp is oldest;
    // equal times go by account number.
    const KeyValues file = ParseKeyValues(
        "users {\n"
        " 76561197960265733 { Timestamp 300 }\n"
        " 76561197960265732 { Timestamp 100 mostrecent 1 }\n"
        " 76561197960265731 { Timestamp 0300 }\n"
        " 76561197960265730 { Timestamp 253402300800 }\n"
        " 76561197960265729 { Timestamp 300 MostRecent 2 }\n"
        " 76561197960265734 { Timestamp 253402300799 personaname \"\" }\n"
        " 76561197960265735 { Timestamp 0 }\n"
        "}\n",
        "loginusers.vdf");
    const LocalAccounts local = AccountsFromLoginUsers(file, "loginusers.vdf");
    std::vector<AccountNumber> order;
    for (const LocalAccount& account : local.accounts) order.push_back(account.account);
    EXPECT_EQ(order, (std::vector<AccountNumber>{4, 6, 1, 5, 2, 3, 7}));
    EXPECT_EQ(local.accounts[1].last_login, 253402300799);  // 9999-12-31T23:59:59Z
    EXPECT_FALSE(local.accounts[4].last_login);             // past year 9999
    EXPECT_FALSE(local.accounts[5].last_login);             // a leading zero
    EXPECT_EQ(local.accounts[5].login, "");
    EXPECT_FALSE(local.accounts[6].last_login);  // 0: Steam does not know when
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

    // The file the search found, unreadable: skipped, with why.
    Add("home-native");
    fs::permissions(home_ / ".steam/registry.vdf", fs::perms::none);
    if (access((home_ / ".steam/registry.vdf").c_str(), R_OK) != 0) {  // not as root
        EXPECT_EQ(ReadActiveUserFromRegistryVdf(Home()).skipped,
                  std::vector<std::string>{
                      Home() + "/.steam/registry.vdf: cannot be opened: Permission denied"});
    }
}

}  // namespace
}  // namespace vessmark
