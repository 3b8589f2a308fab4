// The active-user lookup over a stand-in registry: each kind of value the key may hold,
// the exact message or number for each, and the key closed on every path.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "activeuser/activeuser.h"

namespace vessmark {
namespace {

// What the stand-in registry holds under HKCU\SOFTWARE\Valve\Steam\ActiveProcess.
struct FakeRegistry {
    bool key_exists = true;
    bool open_refused = false;          // the key exists but the rights are not granted
    std::optional<std::uint32_t> type;  // no value when empty
    std::vector<std::uint8_t> data;

    // What the lookup did.
    int accessors_alive = 0;
    int keys_open = 0;
    std::vector<std::uint32_t> access_masks;
    std::vector<std::wstring> opened_paths;
    std::vector<std::wstring> queried_values;
    int unzeroed_buffers = 0;  // buffers handed over with a non-zero byte in them
};

class FakeAccessor final : public RegistryAccessor {
  public:
    explicit FakeAccessor(FakeRegistry& registry) : registry_(registry) {
        ++registry_.accessors_alive;
    }
    ~FakeAccessor() override {
        if (open_) --registry_.keys_open;
        --registry_.accessors_alive;
    }

    bool OpenKey(std::wstring_view path, std::uint32_t access) override {
        registry_.opened_paths.emplace_back(path);
        registry_.access_masks.push_back(access);
        if (!registry_.key_exists || registry_.open_refused) return false;
        open_ = true;
        ++registry_.keys_open;
        return true;
    }

    // Behaves as the Win32 accessor does over RegQueryValueExW: a value larger than the
    // buffer gives its type and size (ERROR_MORE_DATA) and leaves junk in the buffer, as
    // Windows may; a smaller one fills only its own bytes. So the lookup must hand over a
    // zeroed buffer, whatever the compiler left on the stack, and read nothing of a
    // larger value.
    bool QueryValue(std::wstring_view name, std::array<std::uint8_t, 4>& buffer,
                    std::uint32_t& type, std::uint32_t& size) override {
        registry_.queried_values.emplace_back(name);
        if (std::any_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b != 0; })) {
            ++registry_.unzeroed_buffers;
        }
        if (!open_ || !registry_.type || name != L"ActiveUser") return false;
        type = *registry_.type;
        size = static_cast<std::uint32_t>(registry_.data.size());
        if (registry_.data.size() > buffer.size()) {
            std::copy_n(registry_.data.begin(), buffer.size(), buffer.begin());
            return true;
        }
        std::copy(registry_.data.begin(), registry_.data.end(), buffer.begin());
        return true;
    }

  private:
    FakeRegistry& registry_;
    bool open_ = false;
};

std::vector<std::uint8_t> Le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

// Fills the stack below the caller with non-zero bytes, where the lookup's frame will
// then lie, so a buffer the lookup forgot to zero is not zero by luck. Called through a
// volatile pointer so that no compiler inlines it away.
void SoilTheStack() {
    volatile std::uint8_t junk[8192];
    for (volatile std::uint8_t& byte : junk) byte = 0xA5;
}
void (*volatile soil_the_stack)() = &SoilTheStack;

struct LookupCase {
    const char* name;
    FakeRegistry registry;
    std::optional<AccountNumber> account;  // expected result, or...
    const char* message;                   // ...the expected failure
};

constexpr const char* kFailed = "Failed to get data for 'ActiveUser'";
constexpr const char* kInvalid = "Invalid data type for 'ActiveUser'";

std::vector<LookupCase> Cases() {
    auto value = [](std::uint32_t type, std::vector<std::uint8_t> data) {
        FakeRegistry r;
        r.type = type;
        r.data = std::move(data);
        return r;
    };
    FakeRegistry missing_key;
    missing_key.key_exists = false;
    FakeRegistry refused;
    refused.open_refused = true;
    refused.type = kRegDword;
    refused.data = Le32(5);
    FakeRegistry no_value;

    return {
        {"missing key", missing_key, std::nullopt, kFailed},
        {"open refused", refused, std::nullopt, kFailed},
        {"no value", no_value, std::nullopt, kFailed},
        {"dword zero", value(kRegDword, Le32(0)), 0u, nullptr},
        {"dword 12345", value(kRegDword, Le32(12345)), 12345u, nullptr},
        {"dword top bit", value(kRegDword, Le32(0x80000000u)), 2147483648u, nullptr},
        {"dword all ones", value(kRegDword, Le32(0xFFFFFFFFu)), 4294967295u, nullptr},
        {"dword of 2 bytes", value(kRegDword, {0x34, 0x12}), 0x1234u, nullptr},
        {"dword of 0 bytes", value(kRegDword, {}), 0u, nullptr},
        {"dword of 8 bytes", value(kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}), std::nullopt, kFailed},
        {"short string", value(kRegSz, {'1', 0, 0, 0}), std::nullopt, kInvalid},
        {"long string", value(kRegSz, {'1', 0, '2', 0, '3', 0, 0, 0}), std::nullopt, kFailed},
        {"binary of 4 bytes", value(kRegBinary, Le32(7)), std::nullopt, kInvalid},
        {"big-endian dword", value(kRegDwordBigEndian, Le32(7)), std::nullopt, kInvalid},
        {"qword", value(kRegQword, {7, 0, 0, 0, 0, 0, 0, 0}), std::nullopt, kFailed},
        {"none", value(kRegNone, {}), std::nullopt, kInvalid},
    };
}

TEST(ActiveUser, EachKindOfValue) {
    for (LookupCase c : Cases()) {
        SCOPED_TRACE(c.name);
        FakeRegistry& registry = c.registry;
        const RegistryAccessorFactory factory = [&registry] {
            return std::make_unique<FakeAccessor>(registry);
        };
        soil_the_stack();
        if (c.account) {
            EXPECT_EQ(ReadActiveUser(factory), *c.account);
        } else {
            try {
                ReadActiveUser(factory);
                ADD_FAILURE() << "no exception";
            } catch (const ERegistryException& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
        // One accessor, freed, its key closed, whatever the outcome.
        EXPECT_EQ(registry.accessors_alive, 0);
        EXPECT_EQ(registry.keys_open, 0);
        ASSERT_EQ(registry.opened_paths.size(), 1u);
        EXPECT_EQ(registry.opened_paths[0], L"SOFTWARE\\Valve\\Steam\\ActiveProcess");
        ASSERT_EQ(registry.queried_values.size(), 1u);
        EXPECT_EQ(registry.queried_values[0], L"ActiveUser");
        EXPECT_EQ(registry.unzeroed_buffers, 0);
    }
}

TEST(ActiveUser, SaysWhatIsThereWhenItIsNotAnAccount) {
    // For vessmark-id's messages: a value that is there is never reported missing, and
    // one of more than four bytes is reported by its type and size, nothing of it read.
    using Found = ActiveUserValue::Found;
    const struct {
        const char* name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
        Found found;
    } cases[] = {
        {"qword", kRegQword, {0x89, 0x9A, 0xBA, 0, 0, 0, 0, 0}, Found::Larger},
        {"dword of 5 bytes", kRegDword, {1, 0, 0, 0, 0}, Found::Larger},
        {"long string", kRegSz, {'1', 0, '2', 0, '3', 0, 0, 0}, Found::Larger},
        {"short string", kRegSz, {'1', 0, 0, 0}, Found::OtherType},
        {"binary of 1 byte", kRegBinary, {7}, Found::OtherType},
        {"none", kRegNone, {}, Found::OtherType},
        {"no type's name", 0x12345, Le32(7), Found::OtherType},
        {"dword of 4 bytes", kRegDword, Le32(7), Found::Account},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRegistry registry;
        registry.type = c.type;
        registry.data = c.data;
        const ActiveUserValue value =
            LookUpActiveUser([&registry] { return std::make_unique<FakeAccessor>(registry); });
        EXPECT_EQ(value.found, c.found);
        if (c.found == Found::Account) {
            EXPECT_EQ(value.account, 7u);
            continue;
        }
        EXPECT_EQ(value.account, 0u);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.size, c.data.size());
    }
}

TEST(ActiveUser, OpensTheKeyForReadingOnly) {
    FakeRegistry registry;
    registry.type = kRegDword;
    registry.data = Le32(1);
    ReadActiveUser([&registry] { return std::make_unique<FakeAccessor>(registry); });
    ASSERT_EQ(registry.access_masks.size(), 1u);
    // KEY_QUERY_VALUE | KEY_WOW64_64KEY: no right to set, create, delete or change security.
    EXPECT_EQ(registry.access_masks[0], 0x0101u);
}

}  // namespace
}  // namespace vessmark
