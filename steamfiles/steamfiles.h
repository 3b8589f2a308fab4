#pragma once
// What the Steam client's own files say about the accounts on this computer: the
// signed-in account from registry.vdf (the text copy of Steam's registry on Linux) and
// every account that has signed in here from config/loginusers.vdf. Reads only; never
// writes or creates a file. Portable; the file access is in files.h.
//
// The folder is Steam's files and nothing else: the KeyValues reader and ESteamFileError
// (keyvalues.h), the file access (files.h, POSIX and Win32), Steam's folder as Windows'
// registry names it (steampath_win32.cpp), and what is read from the files (this).
// The window's active-user lookup is activeuser/'s, from the registry itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "identity/identity.h"
#include "steamfiles/keyvalues.h"

namespace vessmark {

// Where ActiveUser sits in registry.vdf, from the top.
inline constexpr std::array<std::string_view, 7> kRegistryVdfActiveUserPath{
    "Registry", "HKCU", "Software", "Valve", "Steam", "ActiveProcess", "ActiveUser"};

inline constexpr std::string_view kLoginUsersFile = "config/loginusers.vdf";

// Where Linux Steam packages keep registry.vdf: the native package, Flatpak, Snap.
std::array<std::string, 3> RegistryVdfPlaces(std::string_view home);
// Where they keep Steam's install folder, in the same order, the native package in its
// two places first.
std::array<std::string, 4> SteamDirPlaces(std::string_view home);

// The ActiveUser of a parsed registry.vdf; 0 when nobody is signed in. Throws
// ESteamFileError when it is missing or not an account number.
AccountNumber ActiveUserFromRegistryVdf(const KeyValues& registry, std::string_view file);

// One account that has signed in on this computer.
struct LocalAccount {
    AccountNumber account = 0;
    std::string login;    // AccountName: half of what signs in, so shown only on request
    std::string persona;  // PersonaName: whatever the player typed, control characters too
    bool most_recent = false;
    std::optional<std::int64_t> last_login;  // Timestamp: seconds since 1970 (UTC); 0 is none
};

// A block whose key is not the SteamID64 of an individual account. The key is quoted
// from the file: escape it before showing it.
struct SkippedAccount {
    std::string key;
    std::uint32_t line = 0;
};

struct LocalAccounts {
    std::string file;                    // where they were read, for messages
    std::vector<LocalAccount> accounts;  // the most recent sign-in first
    std::vector<SkippedAccount> skipped;
};

// The accounts of a parsed loginusers.vdf: the most recent sign-in first (the account
// marked MostRecent, then by Timestamp, newest first, then by number). Throws
// ESteamFileError when "users" or an account is not a block or a field not a value.
LocalAccounts AccountsFromLoginUsers(const KeyValues& login_users, std::string_view file);

// What the registry.vdf files under a home folder say of the signed-in account.
struct RegistryVdfActiveUser {
    AccountNumber account = 0;  // 0 when no file names one
    bool signed_out = false;    // a file that could be used says nobody is signed in
    // Each place where a file was found but could not be looked at, read or understood,
    // in the places' order: the message, which names the file and quotes nothing of it.
    // At most one per place.
    std::vector<std::string> skipped;
};

// Linux: the signed-in account, from every registry.vdf under home. Of several accounts,
// the one in the file written last (at the same time, the first place's). A file that
// cannot be used is skipped: a half-written or stale one must not hide another that
// names the account. Throws ESteamFileError naming every place looked at when there is
// no file in any of them.
RegistryVdfActiveUser ReadActiveUserFromRegistryVdf(std::string_view home);

// Linux: the first of SteamDirPlaces(home) that is a folder. Throws ESteamFileError
// naming every place looked at when there is none.
std::string FindSteamDir(std::string_view home);

// Windows: the SteamPath value under HKCU\SOFTWARE\Valve\Steam (forward slashes, as
// Steam writes it). Throws ESteamFileError when it is not there.
std::string SteamDirFromRegistry();

// The accounts in <steam_dir>/config/loginusers.vdf.
LocalAccounts ReadLocalAccounts(std::string_view steam_dir);

}  // namespace vessmark
