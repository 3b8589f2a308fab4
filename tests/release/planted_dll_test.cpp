// A folder like Downloads, holding the programs and DLLs someone planted beside them
// under the names the shell loads on the profile link's click. Windows prefers such a
// DLL to its own, and so does Wine when told to (native first): none of them may load.
//   planted_dll_test.exe <Vessmark.exe> <vessmark-id.exe> <url_recorder.exe> <planted.dll>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"
#include "run_program.h"

namespace vessmark::uitest {
namespace {

std::wstring g_vessmark_exe, g_idtool_exe, g_recorder_exe, g_planted_dll;

// What the shell and the window load after the entry point, under Wine or Windows.
constexpr std::array<std::wstring_view, 8> kPlantedNames = {
    L"shell32", L"shlwapi",         L"propsys", L"urlmon",
    L"shcore",  L"windows.storage", L"profapi", L"msimg32"};

constexpr DWORD kAccount = 12345;
constexpr std::string_view kId64 = "76561197960278073";
constexpr std::string_view kGuid = "300a55254013b36d643a8d72232b28ac";
constexpr std::string_view kLinkPrefix = "Профиль: ";

// The folder, its copies of the programs and the planted DLLs; removed afterwards.
class PlantedFolder {
  public:
    PlantedFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"vessmark-planted";
        Remove();
        CreateDirectoryW(folder_.c_str(), nullptr);
        ready_ = CopyFileW(g_vessmark_exe.c_str(), Vessmark().c_str(), FALSE) &&
                 CopyFileW(g_idtool_exe.c_str(), IdTool().c_str(), FALSE);
        std::wstring overrides;
        for (const auto name : kPlantedNames) {
            const std::wstring dll = folder_ + L"\\" + std::wstring(name) + L".dll";
            ready_ = ready_ && CopyFileW(g_planted_dll.c_str(), dll.c_str(), FALSE);
            overrides += (overrides.empty() ? L"" : L",") + std::wstring(name);
        }
        // Inherited by the programs started from here: the planted names native first,
        // as Windows treats every DLL that is not one of its known DLLs.
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (overrides + L"=n,b").c_str());
    }
    ~PlantedFolder() {
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", nullptr);
        Remove();
    }
    PlantedFolder(const PlantedFolder&) = delete;
    PlantedFolder& operator=(const PlantedFolder&) = delete;

    bool ready() const { return ready_; }
    std::wstring Vessmark() const { return folder_ + L"\\Vessmark.exe"; }
    std::wstring IdTool() const { return folder_ + L"\\vessmark-id.exe"; }

    // The planted DLLs that were loaded, by the markers they left.
    std::vector<std::string> Loaded() const {
        std::vector<std::string> loaded;
        for (const auto& name : Files(L"*.loaded")) loaded.push_back(ToUtf8(name));
        std::sort(loaded.begin(), loaded.end());
        return loaded;
    }

  private:
    std::vector<std::wstring> Files(const std::wstring& pattern) const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder_ + L"\\" + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        const unique_any<HANDLE, ::FindClose> owner(search);
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.emplace_back(found.cFileName);
        } while (FindNextFileW(search, &found));
        return names;
    }
    void Remove() const {
        for (const auto& name : Files(L"*")) {
            const std::wstring path = folder_ + L"\\" + name;
            // A program that just ended may hold its image for a moment.
            WaitUntil(
                [&] { return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND; },
                3000);
        }
        RemoveDirectoryW(folder_.c_str());
    }

    std::wstring folder_;
    bool ready_ = false;
};

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += " " + name;
    return text;
}

TEST(PlantedDlls, TheWindowLoadsNoneThroughStartRefreshCopyAndTheLinkClick) {
    RecorderAsBrowser browser(g_recorder_exe);
    ASSERT_TRUE(browser.registered()) << "could not register the recorder as the http handler";
    SavedRegistryValue saved{HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam\\ActiveProcess",
                             L"ActiveUser"};
    SetActiveUser(kAccount);
    PlantedFolder folder;
    ASSERT_TRUE(folder.ready()) << "could not fill the folder";
    {
        Program program(folder.Vessmark());
        ASSERT_TRUE(program.started());
        const HWND main = program.WaitForVisibleMainWindow();
        ASSERT_NE(main, nullptr) << "the window never showed; loaded:" << Joined(folder.Loaded());
        HWND button = nullptr, link = nullptr;
        std::vector<HWND> edits;
        for (HWND child : Descendants(main)) {
            const std::wstring kind = ClassOf(child);
            if (_wcsicmp(kind.c_str(), L"Button") == 0) button = child;
            if (_wcsicmp(kind.c_str(), L"Edit") == 0) edits.push_back(child);
            if (ToUtf8(TextOf(child)).starts_with(kLinkPrefix)) link = child;
        }
        ASSERT_TRUE(button && link && !edits.empty()) << "controls not found";
        ASSERT_TRUE(WaitUntil([&] { return ToUtf8(TextOf(edits.front())) == "12345"; }));

        ClickAt(CentreOnScreen(button));
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == button; })) << "refresh not clicked";

        // A drag across a field copies it and confirms with a box.
        const HWND field = *std::find_if(edits.begin(), edits.end(),
                                         [](HWND edit) { return ToUtf8(TextOf(edit)) == kGuid; });
        RECT r{};
        GetWindowRect(field, &r);
        DragAcross({r.left + 4, (r.top + r.bottom) / 2}, {r.right - 4, (r.top + r.bottom) / 2});
        const auto box = program.WaitForDialog();
        ASSERT_TRUE(box.has_value()) << "no confirmation after the copy";
        BringToFront(box->hwnd);
        PressKey(VK_RETURN);
        ASSERT_TRUE(program.WaitNoDialogs());

        ClickAt(CentreOnScreen(link));
        EXPECT_EQ(browser.NextOpened(),
                  "http://steamcommunity.com/profiles/" + std::string(kId64) + "/")
            << "the shell did not open the profile";
        const auto code = program.Close();
        EXPECT_EQ(code, std::optional<DWORD>(0));
    }
    EXPECT_EQ(folder.Loaded(), std::vector<std::string>{}) << "planted DLLs were loaded";
}

TEST(PlantedDlls, TheConverterLoadsNone) {
    SavedRegistryValue saved{HKEY_CURRENT_USER, L"SOFTWARE\\Valve\\Steam\\ActiveProcess",
                             L"ActiveUser"};
    SetActiveUser(kAccount);
    PlantedFolder folder;
    ASSERT_TRUE(folder.ready()) << "could not fill the folder";
    const auto converted = RunProgram(folder.IdTool(), {"--field", "guid", std::string(kId64)});
    EXPECT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_EQ(converted.out, std::string(kGuid) + "\n");
    const auto active = RunProgram(folder.IdTool(), {"--active", "--field", "id64"});
    EXPECT_EQ(active.exit_code, 0) << active.err;
    EXPECT_EQ(active.out, std::string(kId64) + "\n");
    EXPECT_EQ(folder.Loaded(), std::vector<std::string>{}) << "planted DLLs were loaded";
}

}  // namespace
}  // namespace vessmark::uitest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: planted_dll_test <Vessmark.exe> <vessmark-id.exe> <url_recorder.exe> "
                     "<planted.dll> [gtest flags]\n");
        return 2;
    }
    using namespace vessmark::uitest;
    g_vessmark_exe = ToWindowsPath(argv[1]);
    g_idtool_exe = ToWindowsPath(argv[2]);
    g_recorder_exe = ToWindowsPath(argv[3]);
    g_planted_dll = ToWindowsPath(argv[4]);
    std::printf(
        "Planted here: DLLs loaded after the entry point. Not planted: those Wine loads before\n"
        "it (version, imm32, uxtheme ...): a stand-in without their exports stops any program\n"
        "under Wine. On Windows 10 and later the executables' load configuration\n"
        "(DependentLoadFlags = system folder only) covers that stage; Wine does not apply it,\n"
        "so it is checked in the executables' headers (release_headers_test), not here.\n");
    return RUN_ALL_TESTS();
}
