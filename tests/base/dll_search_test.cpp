// The DLL search limit (run under Wine, in a process of its own, as the limit holds for
// the whole process): a DLL lying beside the program, where Windows looks first by
// default, is loaded by name before the limit and never after it.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/dll_search.h"

namespace vessmark {
namespace {

// Built beside this test's executable; it leaves "<its path>.loaded" when loaded.
constexpr const wchar_t* kBeside = L"dll_search_beside.dll";

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), MAX_PATH);
    path.resize(length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(DllSearch, NothingBesideTheProgramLoadsByName) {
    const std::wstring dll = ProgramFolder() + kBeside;
    const std::wstring marker = dll + L".loaded";
    ASSERT_TRUE(Exists(dll));
    DeleteFileW(marker.c_str());

    // The default search finds it: what the limit is there to stop.
    const HMODULE before = LoadLibraryW(kBeside);
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(Exists(marker));
    ASSERT_TRUE(FreeLibrary(before));
    ASSERT_EQ(GetModuleHandleW(kBeside), nullptr);
    ASSERT_TRUE(DeleteFileW(marker.c_str()));

    LimitDllSearchToSystemFolder();
    EXPECT_EQ(LoadLibraryW(kBeside), nullptr);
    EXPECT_EQ(LoadLibraryExW(kBeside, nullptr, 0), nullptr);
    EXPECT_EQ(LoadSystemLibrary(kBeside), nullptr);
    EXPECT_FALSE(Exists(marker));
    // The system's own still load.
    EXPECT_NE(LoadSystemLibrary(L"version.dll"), nullptr);
    EXPECT_NE(LoadLibraryW(L"version.dll"), nullptr);
}

}  // namespace
}  // namespace vessmark
