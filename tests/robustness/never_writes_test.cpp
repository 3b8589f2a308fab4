// The program runs as the user and never asks for more: its manifest requests no
// elevation, and the lookup opens the key for reading values only, whatever it finds.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "activeuser/activeuser.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vessmark {
namespace {

// Win32 access rights that would let the holder change the key or its security.
constexpr std::uint32_t kKeySetValue = 0x0002, kKeyCreateSubKey = 0x0004, kKeyCreateLink = 0x0020;
constexpr std::uint32_t kDelete = 0x00010000, kWriteDac = 0x00040000, kWriteOwner = 0x00080000;
constexpr std::uint32_t kGenericWrite = 0x40000000, kGenericAll = 0x10000000;
constexpr std::uint32_t kWriteRights = kKeySetValue | kKeyCreateSubKey | kKeyCreateLink | kDelete |
                                       kWriteDac | kWriteOwner | kGenericWrite | kGenericAll;

enum class Registry { Account, Zero, MissingKey, WrongType };

// Records every key the lookup opens and the rights it asks for.
struct Recorder final : RegistryAccessor {
    Recorder(Registry state, std::vector<std::uint32_t>& masks) : state_(state), masks_(masks) {}
    bool OpenKey(std::wstring_view path, std::uint32_t access) override {
        EXPECT_EQ(path, kActiveProcessKey);
        masks_.push_back(access);
        return state_ != Registry::MissingKey;
    }
    bool QueryValue(std::wstring_view, std::array<std::uint8_t, 4>& buffer, std::uint32_t& type,
                    std::uint32_t& size) override {
        if (state_ == Registry::MissingKey) return false;
        buffer = {state_ == Registry::Account ? std::uint8_t{7} : std::uint8_t{0}, 0, 0, 0};
        type = state_ == Registry::WrongType ? kRegSz : kRegDword;
        size = static_cast<std::uint32_t>(buffer.size());
        return true;
    }
    Registry state_;
    std::vector<std::uint32_t>& masks_;
};

TEST(NeverWrites, LookupOpensTheKeyForQueryingValuesOnly) {
    for (const Registry state :
         {Registry::Account, Registry::Zero, Registry::MissingKey, Registry::WrongType}) {
        SCOPED_TRACE(static_cast<int>(state));
        std::vector<std::uint32_t> masks;
        try {
            ReadActiveUser([&] { return std::make_unique<Recorder>(state, masks); });
        } catch (const ERegistryException&) {
            // The missing key and the wrong type fail; the rights asked for are what count.
        }
        ASSERT_EQ(masks.size(), 1u) << "the lookup opens exactly one key";
        EXPECT_EQ(masks[0] & kWriteRights, 0u) << std::hex << masks[0];
        EXPECT_EQ(masks[0], kKeyQueryValue | kKeyWow64_64Key) << std::hex << masks[0];
    }
}

// The execution level the manifest asks for, and nothing that raises it.
void ExpectAsInvoker(const std::string& manifest) {
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
              std::string::npos)
        << manifest;
    EXPECT_EQ(manifest.find("requireAdministrator"), std::string::npos);
    EXPECT_EQ(manifest.find("highestAvailable"), std::string::npos);
    EXPECT_EQ(manifest.find(R"(uiAccess="true")"), std::string::npos);
}

TEST(NeverElevated, ManifestSourceAsksAsInvoker) {
    std::ifstream in(VESSMARK_MANIFEST_PATH, std::ios::binary);
    ASSERT_TRUE(in) << VESSMARK_MANIFEST_PATH;
    ExpectAsInvoker(std::string(std::istreambuf_iterator<char>(in), {}));
}

#ifdef _WIN32
// What Windows reads: the manifest resource inside the built program.
TEST(NeverElevated, ManifestInTheProgramAsksAsInvoker) {
    std::wstring path = L"Z:" VESSMARK_PROGRAM_PATH_W;
    for (auto& c : path) c = c == L'/' ? L'\\' : c;
    struct Freer {
        void operator()(HMODULE m) const { FreeLibrary(m); }
    };
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, Freer> program(LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(program) << "cannot load " << VESSMARK_PROGRAM_PATH;
    const HRSRC found = FindResourceW(program.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest resource 1";
    const HGLOBAL loaded = LoadResource(program.get(), found);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    ASSERT_NE(data, nullptr);
    ExpectAsInvoker(std::string(data, SizeofResource(program.get(), found)));
}
#endif

}  // namespace
}  // namespace vessmark
