#pragma once
// The registry as Steam leaves it, written by the Windows tests into the Wine prefix:
// the signed-in account and Steam's folder under HKEY_CURRENT_USER. Every Windows test
// of a build shares one prefix, so a test removes what it wrote (RemoveSteamKey) or puts
// back what was there (SavedRegistryValue).

#include <windows.h>

#include <string>
#include <vector>

#include "base/handles.h"

namespace vessmark {

// Under HKEY_CURRENT_USER. Written out here, not taken from activeuser.h, so that a wrong
// path there fails the tests instead of being shared by them.
inline constexpr const wchar_t* kSteamKeyPath = L"SOFTWARE\\Valve\\Steam";
inline constexpr const wchar_t* kActiveProcessKeyPath = L"SOFTWARE\\Valve\\Steam\\ActiveProcess";

// The key, created if missing and opened for every access; empty when that fails.
unique_hkey CreateRegistryKey(HKEY root, const std::wstring& subkey);

// One value written, its key created if missing: ERROR_SUCCESS or the failure's code.
// An empty name is the key's default value.
LSTATUS SetRegistryValue(HKEY root, const std::wstring& subkey, const std::wstring& name,
                         DWORD type, const void* data, DWORD size);
// Text with its terminating zero, as a REG_SZ unless another type is given.
LSTATUS SetRegistryText(HKEY root, const std::wstring& subkey, const std::wstring& name,
                        const std::wstring& text, DWORD type = REG_SZ);

// HKCU\SOFTWARE\Valve\Steam\ActiveProcess\ActiveUser: the account as a signed-in Steam
// writes it (a REG_DWORD), or any type and bytes in its place.
LSTATUS SetActiveUser(DWORD account);
LSTATUS SetActiveUserValue(DWORD type, const std::vector<BYTE>& data);
// A REG_SZ "1": short enough for the program's 4-byte buffer, so only the type is wrong.
void SetActiveUserWrongType();
// Nobody signed in: the ActiveProcess key and all below it gone.
void DeleteActiveUserKey();

// HKCU\SOFTWARE\Valve\Steam\SteamPath: Steam's folder as Steam writes it (a REG_SZ with
// forward slashes), or text of another type in its place.
LSTATUS SetSteamPath(const std::wstring& path, DWORD type = REG_SZ);
// No Steam for this user: HKCU\SOFTWARE\Valve\Steam and all below it gone.
void RemoveSteamKey();

// Saves a registry value and puts it back when destroyed (the prefix is shared); a key
// that did not exist is removed again.
class SavedRegistryValue {
  public:
    SavedRegistryValue(HKEY root, std::wstring subkey, std::wstring name);
    ~SavedRegistryValue();
    SavedRegistryValue(const SavedRegistryValue&) = delete;
    SavedRegistryValue& operator=(const SavedRegistryValue&) = delete;

  private:
    HKEY root_;
    std::wstring subkey_, name_;
    bool key_existed_ = false, value_existed_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

}  // namespace vessmark
