// The built vessmark-id on Windows, in the build's Wine prefix: --active through the
// registry value the window reads, and --local through the Steam folder the registry
// names.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "activeuser/registry_win32.h"
#include "program_expect.h"
#include "run_program.h"

namespace vessmark {
namespace {

namespace fs = std::filesystem;

// --active against this Wine prefix's registry: the same lookup as the window.
class ActiveUser : public ::testing::Test {
  protected:
    // The key that holds the ActiveUser value. The tests write to it and the program, run as its
    // own process, reads it back.
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Valve\\Steam\\ActiveProcess";

    // Removes the key with its values so that no test sees another's account. The result is not
    // checked, because a test may already have deleted the key itself.
    void TearDown() override { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }

    // Puts ActiveUser into the state a test needs: the given type and bytes, or with null data a
    // key that exists without the value. The type and size go to the registry as they are, so
    // mismatched pairs can be written. A failed ASSERT leaves only this helper, not the test that
    // called it.
    static void SetValue(DWORD type, const void* data, DWORD size) {
        unique_hkey key;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  key.put(), nullptr),
                  ERROR_SUCCESS);
        // The old value goes first, otherwise a call with null data would leave the previous
        // case's value in place. The error when there is none is ignored.
        RegDeleteValueW(key.get(), L"ActiveUser");
        if (data) {
            ASSERT_EQ(RegSetValueExW(key.get(), L"ActiveUser", 0, type,
                                     static_cast<const BYTE*>(data), size),
                      ERROR_SUCCESS);
        }
    }
    // Taking the parameter's address is fine, since the registry has copied the four bytes before
    // the call returns.
    static void SetDword(DWORD value) { SetValue(REG_DWORD, &value, sizeof value); }
};

TEST_F(ActiveUser, ConvertsTheSignedInAccount) {
    SetDword(12229257);
    ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 0);
    // The registry's number is reported as form "account", just as if it had been typed as an id.
    EXPECT_EQ(result.out, Table(RowOf(12229257), "account"));
    EXPECT_EQ(result.err, "");

    // With all 32 bits set, the value must be read as unsigned to come out as this account.
    SetDword(4294967295u);
    result = RunIdToolProgram({"--active", "--field", "friend"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, std::string(RowOf(4294967295u).friend_code) + "\n");
}

TEST_F(ActiveUser, ReportsTheLookupsMessages) {
    // Worded for the command line, not the window's registry texts: a value that is there
    // but not what Steam writes is said as what it is, never as missing.
    const std::string kFailed =
        "vessmark-id: Steam is not installed or nobody has signed in: no ActiveUser under "
        "HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess\n";
    // Builds the message for a value of the wrong type or size; only the description of what was
    // found changes.
    const auto other = [](std::string_view what) {
        return "vessmark-id: ActiveUser under HKCU\\SOFTWARE\\Valve\\Steam\\ActiveProcess is " +
               std::string(what) + ", not the REG_DWORD of 4 bytes Steam writes there\n";
    };
    // The number is a real account, so it is the type that gets the value refused, not what it
    // holds.
    const DWORD64 qword = 12229257;
    // With its terminator this is two 2-byte characters, 4 bytes, the size of a REG_DWORD.
    // Checking the size alone would let it through.
    const wchar_t one_char[] = L"1";
    // Eight digits and the terminator are nine characters, the 18 bytes in the message.
    const wchar_t number[] = L"12229257";
    const BYTE binary[4] = {1, 2, 3, 4};
    // Written under REG_DWORD, this has the right type and the wrong size, so checking the type
    // alone is not enough either.
    const BYTE eight[8] = {0x89, 0x9A, 0xBA, 0, 0, 0, 0, 0};

    struct Case {
        const char* name;
        DWORD type;
        // Null means that no value is written at all.
        const void* data;
        DWORD size;
        std::string err;
    };
    // The type without a name is shown as a number in decimal, 0x12345 being 74565, and a size of
    // 1 is worded as "byte", not "bytes".
    const Case cases[] = {
        {"no value", REG_DWORD, nullptr, 0, kFailed},
        {"a qword", REG_QWORD, &qword, sizeof qword, other("a REG_QWORD of 8 bytes")},
        {"a dword of 8 bytes", REG_DWORD, eight, sizeof eight, other("a REG_DWORD of 8 bytes")},
        {"a short string", REG_SZ, one_char, sizeof one_char, other("a REG_SZ of 4 bytes")},
        {"a number as text", REG_SZ, number, sizeof number, other("a REG_SZ of 18 bytes")},
        {"binary", REG_BINARY, binary, sizeof binary, other("a REG_BINARY of 4 bytes")},
        {"one byte", REG_BINARY, binary, 1, other("a REG_BINARY of 1 byte")},
        {"no type's name", 0x12345, binary, sizeof binary,
         other("a value of type 74565 of 4 bytes")},
        {"zero", REG_DWORD, nullptr, 0,
         "vessmark-id: Steam is not running, or nobody is signed in\n"},
    };
    for (const Case& c : cases) {
        // The zero row is told apart by its name because its null data would otherwise mean a
        // missing value. A stored 0 has its own message: Steam is there, but nobody is signed in.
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

    // The first case had the key without the value; now the key itself is gone, and the message
    // has to be the same.
    RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    const ProgramResult result = RunIdToolProgram({"--active"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, kFailed);
}

// Steam's folder in SteamPath, as Steam writes it (forward slashes), with the fixtures'
// loginusers.vdf in it, and a signed-in account.
class SteamInPrefix : public ::testing::Test {
  protected:
    // The top of everything these tests create. Deleting it as a tree also takes the Steam and
    // ActiveProcess keys below it.
    static constexpr const wchar_t* kValve = L"SOFTWARE\\Valve";

    void SetUp() override {
        // Starts from nothing, so that leftovers of an earlier run cannot reach the program or the
        // snapshot. It fails harmlessly when there is no such key.
        RegDeleteTreeW(HKEY_CURRENT_USER, kValve);
        SetSteamPath((kFixtures / "steam").generic_wstring());
        HKEY raw = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam\\ActiveProcess", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        // Ownership is taken only after the ASSERT, when the handle is known to be open; from here
        // it is closed on every way out.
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
        // The registry wants the size in bytes with the terminator included: a path of 10
        // characters is stored as 22 bytes.
        ASSERT_EQ(RegSetValueExW(key.get(), L"SteamPath", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(path.c_str()),
                                 static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    // Every key under HKCU\SOFTWARE\Valve with its last-write time, and every value.
    static std::vector<std::wstring> RegistrySnapshot(HKEY parent = HKEY_CURRENT_USER,
                                                      const std::wstring& path = kValve) {
        // The key's own line comes first, then its values, then its subkeys in the same way, so
        // two snapshots of an unchanged tree compare equal line by line.
        std::vector<std::wstring> lines;
        HKEY raw = nullptr;
        // A key that cannot be opened gives an empty list, not a failure.
        if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return lines;
        const unique_hkey key(raw);
        // A key's last-write time also moves when a value is set to what it already was, which
        // comparing the values alone would miss.
        FILETIME written{};
        RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, &written);
        lines.push_back(path + L" " + std::to_wstring(written.dwHighDateTime) + L":" +
                        std::to_wstring(written.dwLowDateTime));
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            BYTE data[1024];
            // Both sizes are read and overwritten by the call, so they have to be set to the full
            // buffers again on each round.
            DWORD name_size = 256, data_size = sizeof data, type = 0;
            if (RegEnumValueW(key.get(), i, name, &name_size, nullptr, &type, data, &data_size) !=
                ERROR_SUCCESS)
                break;
            // The data is taken as raw 2-byte units whatever its type, a REG_DWORD being two of
            // them. It is only compared, never shown as text.
            lines.push_back(path + L"\\" + name + L" " + std::to_wstring(type) + L" " +
                            std::wstring(reinterpret_cast<const wchar_t*>(data), data_size / 2));
        }
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD name_size = 256;
            if (RegEnumKeyExW(key.get(), i, name, &name_size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            // The subkey is opened relative to this key's handle and its lines begin with its bare
            // name. This level puts its own path in front, so the full path builds up as the calls
            // return.
            for (std::wstring& line : RegistrySnapshot(key.get(), name)) {
                lines.push_back(path + L"\\" + line);
            }
        }
        return lines;
    }

    // Joins the two 32-bit halves into one number that can be compared. The high half is widened
    // before the shift, or its bits would be lost. EXPECT is used because an ASSERT cannot return
    // from a function with a result; on failure the zeroed data gives 0.
    static std::uint64_t ModifiedTime(const fs::path& file) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data));
        return std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
               data.ftLastWriteTime.dwLowDateTime;
    }
};

TEST_F(SteamInPrefix, LocalAndActiveReadOnly) {
    const fs::path file = kFixtures / "steam/config/loginusers.vdf";
    // The file's time and the registry are recorded before the program first runs and compared
    // after its last run, so a write by any of the runs between them shows.
    const std::uint64_t modified = ModifiedTime(file);
    const std::vector<std::wstring> registry = RegistrySnapshot();

    // A Windows path given by hand, backslashes and all.
    ExpectTheFixturesAccounts((kFixtures / "steam-skipped").make_preferred().string());

    // No --steam-dir here, so the folder has to come from the SteamPath value that SetUp wrote.
    ProgramResult result = RunIdToolProgram({"--local", "--json", "--show-login"});
    // One line for each account, three in all.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 3);
    // The persona holds control characters and quotes, which must come out as JSON escapes. The
    // login is the last member and is there because --show-login was given.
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
    // Undoes what SetUp wrote, leaving --local no folder to find.
    RegDeleteTreeW(HKEY_CURRENT_USER, kValve);
    const ProgramResult result = RunIdToolProgram({"--local"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, "");
    // The message names the registry key that was looked for, and standard output stays empty.
    EXPECT_EQ(result.err,
              "vessmark-id: HKCU\\SOFTWARE\\Valve\\Steam: not in the registry: Steam is not "
              "installed for this user\n");
}

}  // namespace
}  // namespace vessmark
