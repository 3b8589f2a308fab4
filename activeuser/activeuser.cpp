#include "activeuser/activeuser.h"

namespace vessmark {

AccountNumber ReadActiveUser(const RegistryAccessorFactory& make_accessor) {
    const std::unique_ptr<RegistryAccessor> registry = make_accessor();
    // A key that cannot be opened is not an error of its own: the query below then
    // fails and reports the value, as for a missing value.
    registry->OpenKey(kActiveProcessKey, kActiveUserAccess);

    // Zeroed, so a REG_DWORD shorter than four bytes reads as its bytes zero-extended.
    std::array<std::uint8_t, 4> data{};
    std::uint32_t type = kRegNone;
    if (!registry->QueryValue(kActiveUserValue, data, type)) {
        throw ERegistryException("Failed to get data for 'ActiveUser'");
    }
    if (type != kRegDword) throw ERegistryException("Invalid data type for 'ActiveUser'");
    return static_cast<AccountNumber>(data[0]) | static_cast<AccountNumber>(data[1]) << 8 |
           static_cast<AccountNumber>(data[2]) << 16 | static_cast<AccountNumber>(data[3]) << 24;
}

}  // namespace vessmark
