#pragma once
// Which Steam account is signed in for the current user: the number the Steam
// client keeps in the current user's registry. Reads one value, writes nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/exception.h"
#include "identity/identity.h"

namespace vessmark {

// The registry could not give the value the program asked for.
class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

// Registry value types the lookup tells apart (the Win32 REG_* numbers).
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegDwordBigEndian = 5;
inline constexpr std::uint32_t kRegQword = 11;

// Every REG_* name, by its number, for messages that say what a value is.
inline constexpr std::array<std::string_view, 12> kRegTypeNames{
    "REG_NONE",
    "REG_SZ",
    "REG_EXPAND_SZ",
    "REG_BINARY",
    "REG_DWORD",
    "REG_DWORD_BIG_ENDIAN",
    "REG_LINK",
    "REG_MULTI_SZ",
    "REG_RESOURCE_LIST",
    "REG_FULL_RESOURCE_DESCRIPTOR",
    "REG_RESOURCE_REQUIREMENTS_LIST",
    "REG_QWORD",
};

// Access rights: query values only, and the 64-bit view of the registry.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100;
inline constexpr std::uint32_t kActiveUserAccess = kKeyQueryValue | kKeyWow64_64Key;

inline constexpr std::wstring_view kActiveProcessKey = L"SOFTWARE\\Valve\\Steam\\ActiveProcess";
inline constexpr std::wstring_view kActiveUserValue = L"ActiveUser";

// The few registry operations the lookup needs, on keys under HKEY_CURRENT_USER.
// One accessor serves one lookup; destroying it closes whatever key it opened.
class RegistryAccessor {
  public:
    virtual ~RegistryAccessor() = default;
    // Opens an existing key (never creates one). False when it cannot be opened.
    virtual bool OpenKey(std::wstring_view path, std::uint32_t access) = 0;
    // Reads a value of at most buffer.size() bytes into buffer and reports its type and
    // size in bytes. A larger value is reported too, by type and size alone: what the
    // buffer then holds means nothing. False when no key is open, the value is missing
    // or the read is refused.
    virtual bool QueryValue(std::wstring_view name, std::array<std::uint8_t, 4>& buffer,
                            std::uint32_t& type, std::uint32_t& size) = 0;
};

using RegistryAccessorFactory = std::function<std::unique_ptr<RegistryAccessor>()>;

// What HKCU\SOFTWARE\Valve\Steam\ActiveProcess\ActiveUser holds, for callers that word
// the failures their own way.
struct ActiveUserValue {
    // OtherType: a value of at most 4 bytes that is not a REG_DWORD; Larger: a value of
    // more than 4 bytes, whatever its type.
    enum class Found { Account, Nothing, OtherType, Larger };
    Found found = Found::Nothing;
    AccountNumber account = 0;      // when found is account; 0 when nobody is signed in
    std::uint32_t type = kRegNone;  // what the value is, when found is OtherType or Larger
    std::uint32_t size = 0;
};

ActiveUserValue LookUpActiveUser(const RegistryAccessorFactory& make_accessor);

// Reads HKCU\SOFTWARE\Valve\Steam\ActiveProcess\ActiveUser (REG_DWORD).
// Throws ERegistryException "Failed to get data for 'ActiveUser'" when it cannot be
// read or is larger than 4 bytes, "Invalid data type for 'ActiveUser'" when it is not a
// REG_DWORD.
AccountNumber ReadActiveUser(const RegistryAccessorFactory& make_accessor);

// The lookups against this computer's registry (Windows only).
AccountNumber ReadActiveUser();
ActiveUserValue LookUpActiveUser();

}  // namespace vessmark
