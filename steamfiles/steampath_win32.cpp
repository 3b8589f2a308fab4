#include <windows.h>

#include <cwchar>
#include <string>

#include "base/handles.h"
#include "base/wide.h"
#include "steamfiles/steamfiles.h"

namespace vessmark {

std::string SteamDirFromRegistry() {
    constexpr std::string_view kWhere = "HKCU\\SOFTWARE\\Valve\\Steam";
    unique_hkey key;
    // Query only, in the 64-bit view, as the active-user lookup opens its key.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS) {
        ThrowSteamFileError(kWhere, 0, "not in the registry: Steam is not installed for this user");
    }
    // The longest path Windows takes, and the terminator RegGetValueW always writes.
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size() * sizeof(wchar_t));
    const LSTATUS status =
        RegGetValueW(key.get(), nullptr, L"SteamPath", RRF_RT_REG_SZ, nullptr, path.data(), &size);
    if (status == ERROR_MORE_DATA)
        ThrowSteamFileError(kWhere, 0, "SteamPath is too long for a path");
    if (status == ERROR_UNSUPPORTED_TYPE)
        ThrowSteamFileError(kWhere, 0, "SteamPath is not a REG_SZ");
    if (status != ERROR_SUCCESS) {
        ThrowSteamFileError(kWhere, 0, "no SteamPath: Steam is not installed for this user");
    }
    path.resize(std::wcslen(path.c_str()));
    if (path.empty()) ThrowSteamFileError(kWhere, 0, "SteamPath is empty");
    return FromWide(path);
}

}  // namespace vessmark
