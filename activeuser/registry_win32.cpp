#include "activeuser/registry_win32.h"

#include <string>

namespace vessmark {

// The lookup names these Win32 numbers without <windows.h>; here they must agree.
static_assert(kRegNone == REG_NONE && kRegSz == REG_SZ && kRegBinary == REG_BINARY);
static_assert(kRegDword == REG_DWORD && kRegDwordBigEndian == REG_DWORD_BIG_ENDIAN);
static_assert(kRegQword == REG_QWORD);
static_assert(kKeyQueryValue == KEY_QUERY_VALUE && kKeyWow64_64Key == KEY_WOW64_64KEY);
static_assert(kRegTypeNames[REG_NONE] == "REG_NONE" && kRegTypeNames[REG_SZ] == "REG_SZ" &&
              kRegTypeNames[REG_EXPAND_SZ] == "REG_EXPAND_SZ" &&
              kRegTypeNames[REG_BINARY] == "REG_BINARY" &&
              kRegTypeNames[REG_DWORD] == "REG_DWORD" &&
              kRegTypeNames[REG_DWORD_BIG_ENDIAN] == "REG_DWORD_BIG_ENDIAN" &&
              kRegTypeNames[REG_LINK] == "REG_LINK" &&
              kRegTypeNames[REG_MULTI_SZ] == "REG_MULTI_SZ" &&
              kRegTypeNames[REG_RESOURCE_LIST] == "REG_RESOURCE_LIST" &&
              kRegTypeNames[REG_FULL_RESOURCE_DESCRIPTOR] == "REG_FULL_RESOURCE_DESCRIPTOR" &&
              kRegTypeNames[REG_RESOURCE_REQUIREMENTS_LIST] == "REG_RESOURCE_REQUIREMENTS_LIST" &&
              kRegTypeNames[REG_QWORD] == "REG_QWORD" && kRegTypeNames.size() == REG_QWORD + 1);

bool Win32RegistryAccessor::OpenKey(std::wstring_view path, std::uint32_t access) {
    const std::wstring terminated(path);
    // RegOpenKeyExW never creates a key; a missing one is simply not opened.
    const LSTATUS status =
        RegOpenKeyExW(HKEY_CURRENT_USER, terminated.c_str(), 0, access, key_.put());
    if (status != ERROR_SUCCESS) key_.reset();
    return static_cast<bool>(key_);
}

bool Win32RegistryAccessor::QueryValue(std::wstring_view name, std::array<std::uint8_t, 4>& buffer,
                                       std::uint32_t& type, std::uint32_t& size) {
    if (!key_) return false;
    const std::wstring terminated(name);
    DWORD value_type = REG_NONE;
    DWORD value_size = static_cast<DWORD>(buffer.size());
    const LSTATUS status = RegQueryValueExW(key_.get(), terminated.c_str(), nullptr, &value_type,
                                            buffer.data(), &value_size);
    // A larger value is there all the same: ERROR_MORE_DATA gives its type and size.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return false;
    type = value_type;
    size = value_size;
    return true;
}

AccountNumber ReadActiveUser() {
    return ReadActiveUser([] { return std::make_unique<Win32RegistryAccessor>(); });
}

ActiveUserValue LookUpActiveUser() {
    return LookUpActiveUser([] { return std::make_unique<Win32RegistryAccessor>(); });
}

}  // namespace vessmark
