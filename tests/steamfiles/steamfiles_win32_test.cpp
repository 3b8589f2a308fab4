// Steam's files on Windows (run under Wine): the install folder from SteamPath in the
// test prefix's registry, and files read while Steam holds them open for writing.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/handles.h"
#include "base/wide.h"
#include "registry_fixtures.h"
#include "steamfiles/files.h"
#include "steamfiles/steamfiles.h"

namespace vessmark {
namespace {

// The fixtures as Wine sees them, with the forward slashes Steam writes.
const std::string kFixtures = "Z:" VESSMARK_STEAM_FIXTURES;

// Runs read and hands back the message of the ESteamFileError it throws, so a test can compare the
// whole text. A read that returns normally gives "no exception", which equals none of the expected
// messages; an exception of another type passes through and fails the test by itself.
std::string Failure(auto read) {
    try {
        read();
    } catch (const ESteamFileError& e) {
        return e.what();
    }
    return "no exception";
}

// The key is removed before each test as well as after it, so a test starts without SteamPath
// whatever an earlier one left in the shared prefix.
class SteamPathRegistry : public ::testing::Test {
  protected:
    void SetUp() override { RemoveSteamKey(); }
    void TearDown() override { RemoveSteamKey(); }

    // A failed ASSERT_EQ returns from this function only: the test is marked as failed, but its
    // remaining lines still run.
    static void SetValue(DWORD type, const std::wstring& text) {
        ASSERT_EQ(SetSteamPath(text, type), ERROR_SUCCESS);
    }
};

TEST_F(SteamPathRegistry, FolderFromSteamPath) {
    const std::string steam = kFixtures + "/steam";
    SetValue(REG_SZ, ToWide(steam));
    EXPECT_EQ(SteamDirFromRegistry(), steam);
    const LocalAccounts local = ReadLocalAccounts(SteamDirFromRegistry());
    // Stops the test on a wrong count, because the next line indexes the first account.
    ASSERT_EQ(local.accounts.size(), 3u);
    EXPECT_EQ(local.accounts[0].persona, "Волк ❤\uFE0F 👨\u200D👩\u200D👧 🐺");

    // A folder name outside ASCII survives the way through the registry.
    SetValue(REG_SZ, L"C:/Игры/Steam");
    EXPECT_EQ(SteamDirFromRegistry(), "C:/Игры/Steam");
}

TEST_F(SteamPathRegistry, PathsUpToWindowsLimit) {
    // Windows takes paths of up to 32,767 characters, far past MAX_PATH; the buffer's
    // size is given in bytes.
    const auto long_path = [](std::size_t length) {
        // Adds 7 characters at a time until the path is long enough, then cuts it to exactly
        // length. For 16384 the 8 characters of "C:/Steam" grow to 16388 and lose the last 4.
        std::wstring path = L"C:/Steam";
        while (path.size() < length) path += L"/folder";
        path.resize(length, L'x');
        return path;
    };
    // In bytes these are 32768, 40000 and 65534, and the terminating zero adds 2 to each, so a
    // size confused between bytes and characters shows up here.
    for (const std::size_t length : {std::size_t{16384}, std::size_t{20000}, std::size_t{32767}}) {
        SetValue(REG_SZ, long_path(length));
        EXPECT_EQ(SteamDirFromRegistry(), FromWide(long_path(length))) << length;
    }
    // One character past the limit has to be refused, not cut to a shorter path that names another
    // folder.
    SetValue(REG_SZ, long_path(32768));
    EXPECT_EQ(Failure([] { SteamDirFromRegistry(); }),
              "HKCU\\SOFTWARE\\Valve\\Steam: SteamPath is too long for a path");

    // Such a folder is then looked for, and what is wrong with it said.
    SetValue(REG_SZ, long_path(20000));
    const std::string file = FromWide(long_path(20000)) + "/config/loginusers.vdf";
    EXPECT_EQ(Failure([] { ReadLocalAccounts(SteamDirFromRegistry()); }), file + ": not found");
}

TEST_F(SteamPathRegistry, MissingOrUnusable) {
    constexpr const char* kWhere = "HKCU\\SOFTWARE\\Valve\\Steam: ";
    // SetUp has removed the key, so this is the case with no key at all.
    EXPECT_EQ(Failure([] { SteamDirFromRegistry(); }),
              std::string(kWhere) + "not in the registry: Steam is not installed for this user");
    SetValue(REG_SZ, L"");
    EXPECT_EQ(Failure([] { SteamDirFromRegistry(); }), std::string(kWhere) + "SteamPath is empty");
    // The text would do as a path; only the type is wrong.
    SetValue(REG_MULTI_SZ, L"C:/Steam");
    EXPECT_EQ(Failure([] { SteamDirFromRegistry(); }),
              std::string(kWhere) + "SteamPath is not a REG_SZ");
    SetValue(REG_SZ, std::wstring(40000, L'x'));
    EXPECT_EQ(Failure([] { SteamDirFromRegistry(); }),
              std::string(kWhere) + "SteamPath is too long for a path");
    RemoveSteamKey();
    // Now the key exists but holds no value, which has to give a different message from the
    // missing key at the start of this test.
    ASSERT_TRUE(CreateRegistryKey(HKEY_CURRENT_USER, kSteamKeyPath));
    EXPECT_EQ(Failure([] { SteamDirFromRegistry(); }),
              std::string(kWhere) + "no SteamPath: Steam is not installed for this user");
}

TEST(SteamFilesWin32, ReadWhileSteamWritesAndDeletes) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // GetTempPathW's result ends in a backslash, so the name is appended directly. Its Cyrillic
    // letters take the path through the conversion between UTF-16 and UTF-8.
    const std::wstring folder = std::wstring(temp) + L"vessmark-чтение";
    // The result is not checked because the folder may be left from an earlier run; if it is
    // really missing, opening the file below fails.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring wide_path = folder + L"\\loginusers.vdf";
    const std::string path = FromWide(wide_path);
    {
        // Steam's handle: writing, and allowed to delete, sharing everything.
        const unique_hfile steam(CreateFileW(wide_path.c_str(), GENERIC_WRITE | DELETE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
        ASSERT_TRUE(steam);
        constexpr std::string_view kText = "\"users\" { }";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(steam.get(), kText.data(), static_cast<DWORD>(kText.size()), &written,
                              nullptr));
        FILETIME before{};
        ASSERT_TRUE(GetFileTime(steam.get(), nullptr, nullptr, &before));

        // Windows checks sharing in both directions: this read can open the file only if it in
        // turn shares writing and deleting with the handle above.
        EXPECT_EQ(ReadSteamFile(path), kText);
        EXPECT_TRUE(PathExists(path));
        EXPECT_TRUE(IsDirectory(FromWide(folder)));
        EXPECT_EQ(Failure([&] { ReadSteamFile(FromWide(folder)); }),
                  FromWide(folder) + ": not a regular file");
        EXPECT_EQ(Failure([&] { ReadSteamFile(path + ".missing"); }), path + ".missing: not found");

        FILETIME after{};
        ASSERT_TRUE(GetFileTime(steam.get(), nullptr, nullptr, &after));
        // The checks above must leave the file's last write time as it was.
        EXPECT_EQ(CompareFileTime(&before, &after), 0);

        // Steam's handle still does what it opened the file for.
        ASSERT_TRUE(WriteFile(steam.get(), "x", 1, &written, nullptr));
    }
    // The handle was closed at the end of the block, and the file goes first because
    // RemoveDirectoryW takes only an empty folder.
    DeleteFileW(wide_path.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(SteamFilesWin32, FolderEndingInASeparator) {
    // Typed as --steam-dir, or written so in SteamPath: either separator, once or more.
    const std::string steam = kFixtures + "/steam";
    for (const std::string& folder : {steam + "\\", steam + "/", steam + "\\\\"}) {
        const LocalAccounts local = ReadLocalAccounts(folder);
        // The first separator is kept as typed and further ones are dropped: a folder ending in
        // two backslashes gives one backslash, then config/loginusers.vdf.
        EXPECT_EQ(local.file, folder.substr(0, steam.size() + 1) + "config/loginusers.vdf");
        EXPECT_EQ(local.accounts.size(), 3u);
    }
    EXPECT_EQ(Failure([] { ReadLocalAccounts("C:\\Nowhere\\"); }),
              "C:\\Nowhere\\config/loginusers.vdf: not found");
    // A drive's root needs its separator, since "C:" without one means the current folder on that
    // drive.
    EXPECT_EQ(Failure([] { ReadLocalAccounts("C:\\"); }), "C:\\config/loginusers.vdf: not found");
}

TEST(SteamFilesWin32, TooLarge) {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    const std::wstring wide_path = std::wstring(temp) + L"vessmark-large.vdf";
    {
        // Share mode 0 keeps every other open out, so the block must close this handle before
        // ReadSteamFile is called.
        const unique_hfile file(CreateFileW(wide_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size{};
        // One byte over the limit is the smallest size that must be refused.
        size.QuadPart = static_cast<LONGLONG>(kMaxKeyValuesFileSize) + 1;
        // SetEndOfFile puts the end of the file at the file pointer, so the size is reached
        // without writing the contents.
        ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }
    const std::string path = FromWide(wide_path);
    EXPECT_EQ(Failure([&] { ReadSteamFile(path); }), path + ": larger than 16 MiB");
    DeleteFileW(wide_path.c_str());
}

}  // namespace
}  // namespace vessmark
