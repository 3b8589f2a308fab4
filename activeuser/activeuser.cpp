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
    std::uint32_t size = 0;
    if (!registry->QueryValue(kActiveUserValue, data, type, size)) {
        return {ActiveUserValue::Found::Nothing, 0};
    }
    if (size > data.size()) return {ActiveUserValue::Found::Larger, 0, type, size};
    if (type != kRegDword) return {ActiveUserValue::Found::OtherType, 0, type, size};
    return {ActiveUserValue::Found::Account, static_cast<AccountNumber>(data[0]) |
                                                 static_cast<AccountNumber>(data[1]) << 8 |
                                                 static_cast<AccountNumber>(data[2]) << 16 |
                                                 static_cast<AccountNumber>(data[3]) << 24};
}

AccountNumber ReadActiveUser(const RegistryAccessorFactory& make_accessor) {
    const ActiveUserValue value = LookUpActiveUser(make_accessor);
    switch (value.found) {
        case ActiveUserValue::Found::Nothing:
        case ActiveUserValue::Found::Larger:  // a read into four bytes fails
            throw ERegistryException("Failed to get data for 'ActiveUser'");
        case ActiveUserValue::Found::OtherType:
            throw ERegistryException("Invalid data type for 'ActiveUser'");
        case ActiveUserValue::Found::Account:
            break;
    }
    return value.account;
}

}  // namespace vessmark
