/*
 * Writes, removes and restores the registry values that the Windows tests rely on. The setters end
 * in SetRegistryValue, which creates the key when needed and reports failure as a status code,
 * while the removers drop theirs. SavedRegistryValue reads a value when constructed and writes it
 * back when destroyed, so it has to be constructed before the test changes anything.
 */
#include "registry_fixtures.h"

namespace vessmark {

unique_hkey CreateRegistryKey(HKEY root, const std::wstring& subkey) {
    unique_hkey key;
    if (RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        key.reset();
    }
    return key;
}

LSTATUS SetRegistryValue(HKEY root, const std::wstring& subkey, const std::wstring& name,
                         DWORD type, const void* data, DWORD size) {
    unique_hkey key;
    const LSTATUS created = RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                            nullptr, key.put(), nullptr);
    if (created != ERROR_SUCCESS) return created;
    return RegSetValueExW(key.get(), name.empty() ? nullptr : name.c_str(), 0, type,
                          static_cast<const BYTE*>(data), size);
}

LSTATUS SetRegistryText(HKEY root, const std::wstring& subkey, const std::wstring& name,
                        const std::wstring& text, DWORD type) {
    // The size is in bytes and counts the terminating zero: L"1" is stored as (1 + 1) * 2 = 4
    // bytes.
    return SetRegistryValue(root, subkey, name, type, text.c_str(),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

LSTATUS SetActiveUser(DWORD account) {
    return SetRegistryValue(HKEY_CURRENT_USER, kActiveProcessKeyPath, L"ActiveUser", REG_DWORD,
                            &account, sizeof account);
}

LSTATUS SetActiveUserValue(DWORD type, const std::vector<BYTE>& data) {
    return SetRegistryValue(HKEY_CURRENT_USER, kActiveProcessKeyPath, L"ActiveUser", type,
                            data.data(), static_cast<DWORD>(data.size()));
}

void SetActiveUserWrongType() {
    SetRegistryText(HKEY_CURRENT_USER, kActiveProcessKeyPath, L"ActiveUser", L"1");
}

void DeleteActiveUserKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kActiveProcessKeyPath);
}

LSTATUS SetSteamPath(const std::wstring& path, DWORD type) {
    return SetRegistryText(HKEY_CURRENT_USER, kSteamKeyPath, L"SteamPath", path, type);
}

// RegDeleteTreeW removes the key itself along with what is below it. Its result is dropped because
// a key that is already gone is the state wanted.
void RemoveSteamKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kSteamKeyPath);
}

SavedRegistryValue::SavedRegistryValue(HKEY root, std::wstring subkey, std::wstring name)
    : root_(root), subkey_(std::move(subkey)), name_(std::move(name)) {
    unique_hkey key;
    if (RegOpenKeyExW(root_, subkey_.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return;
    key_existed_ = true;
    DWORD size = 0;
    const wchar_t* value_name = name_.empty() ? nullptr : name_.c_str();
    // The first query passes no buffer and only learns the type and size. If it fails,
    // value_existed_ stays false and the destructor deletes the value instead of writing one.
    if (RegQueryValueExW(key.get(), value_name, nullptr, &type_, nullptr, &size) != ERROR_SUCCESS)
        return;
    data_.resize(size);
    value_existed_ = RegQueryValueExW(key.get(), value_name, nullptr, &type_, data_.data(),
                                      &size) == ERROR_SUCCESS;
    data_.resize(size);
}

SavedRegistryValue::~SavedRegistryValue() {
    // Removes the whole key, including values and subkeys added since construction.
    if (!key_existed_) {
        RegDeleteTreeW(root_, subkey_.c_str());
        return;
    }
    unique_hkey key;
    // Creates the key instead of just opening it, because the test may have deleted it in the
    // meantime, for example with RemoveSteamKey.
    if (RegCreateKeyExW(root_, subkey_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return;
    const wchar_t* value_name = name_.empty() ? nullptr : name_.c_str();
    if (value_existed_)
        RegSetValueExW(key.get(), value_name, 0, type_, data_.data(),
                       static_cast<DWORD>(data_.size()));
    else
        RegDeleteValueW(key.get(), value_name);
}

}  // namespace vessmark
