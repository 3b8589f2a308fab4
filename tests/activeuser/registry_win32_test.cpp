// The lookup against the real registry (run under Wine in the test prefix): the test
// writes HKCU\SOFTWARE\Valve\Steam\ActiveProcess itself and reads it back.

#include <windows.h>
// sddl.h needs windows.h first.
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activeuser/activeuser.h"
#include "activeuser/registry_win32.h"
#include "registry_fixtures.h"

namespace vessmark {
namespace {

class RealRegistry : public ::testing::Test {
  protected:
    void SetUp() override { RemoveSteamKey(); }
    void TearDown() override { RemoveSteamKey(); }

    static unique_hkey CreateKey() {
        unique_hkey key = CreateRegistryKey(HKEY_CURRENT_USER, kActiveProcessKeyPath);
        EXPECT_TRUE(key);
        return key;
    }

    static void SetValue(DWORD type, const std::vector<BYTE>& data) {
        ASSERT_EQ(SetActiveUserValue(type, data), ERROR_SUCCESS);
    }

    static std::string Failure() {
        try {
            ReadActiveUser();
        } catch (const ERegistryException& e) {
            return e.what();
        }
        return "no exception";
    }
};

std::vector<BYTE> Le32(DWORD v) {
    return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
}

TEST_F(RealRegistry, Dwords) {
    for (const DWORD v : {0ul, 1ul, 12345ul, 0x80000000ul, 0xFFFFFFFFul}) {
        SetValue(REG_DWORD, Le32(v));
        EXPECT_EQ(ReadActiveUser(), v);
    }
    SetValue(REG_DWORD, {0x34, 0x12});
    EXPECT_EQ(ReadActiveUser(), 0x1234u);
}

TEST_F(RealRegistry, Failures) {
    constexpr const char* kFailed = "Failed to get data for 'ActiveUser'";
    constexpr const char* kInvalid = "Invalid data type for 'ActiveUser'";
    EXPECT_EQ(Failure(), kFailed) << "no key";
    CreateKey();
    EXPECT_EQ(Failure(), kFailed) << "no value";

    struct Case {
        DWORD type;
        std::vector<BYTE> data;
        const char* message;
    };
    const Case cases[] = {
        {REG_SZ, {'7', 0}, kInvalid},
        {REG_SZ, {'1', 0, '2', 0, 0, 0}, kFailed},
        {REG_BINARY, Le32(7), kInvalid},
        {REG_DWORD_BIG_ENDIAN, Le32(7), kInvalid},
        {REG_QWORD, {7, 0, 0, 0, 0, 0, 0, 0}, kFailed},
        {REG_NONE, {}, kInvalid},
    };
    for (const Case& c : cases) {
        SetValue(c.type, c.data);
        EXPECT_EQ(Failure(), c.message) << "type " << c.type << ", " << c.data.size() << " bytes";
    }
}

TEST_F(RealRegistry, ValuesThatAreNotAnAccountSayWhatTheyAre) {
    // RegQueryValueExW's ERROR_MORE_DATA still gives the type and size of a larger value.
    using Found = ActiveUserValue::Found;
    const struct {
        DWORD type;
        std::vector<BYTE> data;
        Found found;
    } cases[] = {
        {REG_QWORD, {7, 0, 0, 0, 0, 0, 0, 0}, Found::Larger},
        {REG_DWORD, {7, 0, 0, 0, 0}, Found::Larger},
        {REG_SZ, {'1', 0, '2', 0, '3', 0, 0, 0}, Found::Larger},
        {REG_SZ, {'7', 0}, Found::OtherType},
        {REG_BINARY, {7}, Found::OtherType},
    };
    for (const auto& c : cases) {
        SetValue(c.type, c.data);
        const ActiveUserValue value = LookUpActiveUser();
        EXPECT_EQ(value.found, c.found) << "type " << c.type << ", " << c.data.size() << " bytes";
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.size, c.data.size());
    }
}

TEST_F(RealRegistry, NeverCreatesTheKey) {
    Failure();
    unique_hkey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kActiveProcessKeyPath, 0, KEY_READ, key.put()),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RealRegistry, ReadOnlyKeyStillReads) {
    SetValue(REG_DWORD, Le32(4242));
    {
        // Everyone may read the key; nobody may write it.
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &sd, nullptr));
        const unique_hkey key = CreateKey();
        const LSTATUS set = RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, sd);
        LocalFree(sd);
        ASSERT_EQ(set, ERROR_SUCCESS);
    }
    unique_hkey writable;
    const LSTATUS write_open = RegOpenKeyExW(HKEY_CURRENT_USER, kActiveProcessKeyPath, 0,
                                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, writable.put());
    EXPECT_EQ(ReadActiveUser(), 4242u);
    if (write_open == ERROR_SUCCESS) {
        GTEST_SKIP() << "this registry does not enforce the key's access list (it opened the "
                        "key for writing): the read was checked, the read-only key was not";
    }
}

}  // namespace
}  // namespace vessmark
