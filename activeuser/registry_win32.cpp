#include "activeuser/registry_win32.h"

#include <string>

namespace vessmark {

bool Win32RegistryAccessor::OpenKey(std::wstring_view path, std::uint32_t access) {
    const std::wstring terminated(path);
    HKEY key = nullptr;
    // RegOpenKeyExW never creates a key; a missing one is simply not opened.
    const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, terminated.c_str(), 0, access, &key);
    key_.reset(status == ERROR_SUCCESS ? key : nullptr);
    return static_cast<bool>(key_);
}

bool Win32RegistryAccessor::QueryValue(std::wstring_view name, std::array<std::uint8_t, 4>& buffer,
                                       std::uint32_t& type) {
    if (!key_) return false;
    const std::wstring terminated(name);
    DWORD value_type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    const LSTATUS status = RegQueryValueExW(key_.get(), terminated.c_str(), nullptr, &value_type,
                                            buffer.data(), &size);
    if (status != ERROR_SUCCESS) return false;
    type = value_type;
    return true;
}

AccountNumber ReadActiveUser() {
    return ReadActiveUser([] { return std::make_unique<Win32RegistryAccessor>(); });
}

ActiveUserValue LookUpActiveUser() {
    return LookUpActiveUser([] { return std::make_unique<Win32RegistryAccessor>(); });
}

}  // namespace vessmark
