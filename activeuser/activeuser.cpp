#include "activeuser/activeuser.h"

namespace vessmark {

ActiveUserValue LookUpActiveUser(const RegistryAccessorFactory& make_accessor) {
    const std::unique_ptr<RegistryAccessor> registry = make_accessor();
    // A key that cannot be opened is not an error of its own: the query below then
    // fails and reports the value, as for a missing value.
    registry->OpenKey(kActiveProcessKey, kActiveUserAccess);

    // Zeroed, so a REG_DWORD shorter than four bytes reads as its bytes zero-extended.
    std::array<std::uint8_t, 4> data{};
    std::uint32_t type = kRegNone;
    if (!registry->QueryValue(kActiveUserValue, data, type)) {
        return {ActiveUserValue::Found::Nothing, 0};
    }
    if (type != kRegDword) return {ActiveUserValue::Found::OtherType, 0};
    return {ActiveUserValue::Found::Account, static_cast<AccountNumber>(data[0]) |
                                                 static_cast<AccountNumber>(data[1]) << 8 |
                                                 static_cast<AccountNumber>(data[2]) << 16 |
                                                 static_cast<AccountNumber>(data[3]) << 24};
}

AccountNumber ReadActiveUser(const RegistryAccessorFactory& make_accessor) {
    const ActiveUserValue value = LookUpActiveUser(make_accessor);
    switch (value.found) {
        case ActiveUserValue::Found::Nothing:
            throw ERegistryException("Failed to get data for 'ActiveUser'");
        case ActiveUserValue::Found::OtherType:
            throw ERegistryException("Invalid data type for 'ActiveUser'");
        case ActiveUserValue::Found::Account:
            break;
    }
    return value.account;
}

}  // namespace vessmark
