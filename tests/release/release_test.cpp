// The release as a person gets it: the zip unpacked into a Downloads folder whose path
// has a space and Cyrillic letters, the programs run from there; then the same folder
// with DLLs planted beside them under the names the shell loads on the profile link's
// click. Windows prefers such a DLL to its own, and so does Wine when told to (native
// first): none of them may load.
//   release_test.exe <url_recorder.exe> <planted.dll> [gtest flags]
// unpacked.sh unpacks the zip into kFolder first; community_server.py, around it, stands
// in for steamcommunity.com.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui_driver.h"
#include "idtool/cli.h"
#include "idtool/commit.h"
#include "idtool/generate.h"
#include "idtool/version.h"
#include "run_program.h"

namespace vessmark::uitest {
namespace {

constexpr std::wstring_view kFolder = L"C:\\users\\Игрок\\Downloads\\Новая папка";
std::wstring g_recorder_exe, g_planted_dll;

// What the shell and the window load after the entry point, under Wine or Windows.
constexpr std::array<std::wstring_view, 8> kPlantedNames = {
    L"shell32", L"shlwapi",         L"propsys", L"urlmon",
    L"shcore",  L"windows.storage", L"profapi", L"msimg32"};
// And what --resolve loads: the HTTP client and what it brings in.
constexpr std::array<std::wstring_view, 5> kNetworkNames = {L"winhttp", L"webio", L"ws2_32",
                                                            L"secur32", L"crypt32"};

constexpr DWORD kAccount = 12345;
constexpr std::string_view kId64 = "76561197960278073";
constexpr std::string_view kGuid = "300a55254013b36d643a8d72232b28ac";
constexpr std::string_view kLinkPrefix = "Профиль: ";
const std::string kProfile = "http://steamcommunity.com/profiles/" + std::string(kId64) + "/";

std::wstring InFolder(std::wstring_view name) {
    return std::wstring(kFolder) + L"\\" + std::wstring(name);
}

std::vector<std::wstring> FilesInFolder(std::wstring_view pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const unique_hfind search(FindFirstFileW(InFolder(pattern).c_str(), &found));
    if (!search) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

// The account the window is to show, for as long as this lives.
class SignedIn {
  public:
    SignedIn() { SetActiveUser(kAccount); }

  private:
    SavedRegistryValue saved_{HKEY_CURRENT_USER, kActiveProcessKeyPath, L"ActiveUser"};
};

// The window of a running Vessmark.exe: its fields from the top, the button, the link.
struct ShownWindow {
    HWND main = nullptr, button = nullptr, link = nullptr;
    std::vector<HWND> fields;
};
ShownWindow FindShownWindow(HWND main) {
    ShownWindow shown;
    shown.main = main;
    for (HWND child : Descendants(main)) {
        const std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) shown.button = child;
        if (_wcsicmp(kind.c_str(), L"Edit") == 0) shown.fields.push_back(child);
        if (ToUtf8(TextOf(child)).starts_with(kLinkPrefix)) shown.link = child;
    }
    std::sort(shown.fields.begin(), shown.fields.end(), [main](HWND a, HWND b) {
        return RectInClient(a, main).top < RectInClient(b, main).top;
    });
    return shown;
}

// DLLs planted in the folder for as long as this lives, preferred native-first by the
// programs started meanwhile, as Windows treats every DLL that is not a known DLL.
class PlantedDlls {
  public:
    explicit PlantedDlls(std::vector<std::wstring_view> names = {kPlantedNames.begin(),
                                                                 kPlantedNames.end()})
        : names_(std::move(names)) {
        std::wstring overrides;
        for (const auto name : names_) {
            planted_ =
                CopyFileW(g_planted_dll.c_str(), InFolder(Dll(name)).c_str(), FALSE) && planted_;
            overrides += (overrides.empty() ? L"" : L",") + std::wstring(name);
        }
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", (overrides + L"=n,b").c_str());
    }
    ~PlantedDlls() {
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", nullptr);
        std::vector<std::wstring> names = FilesInFolder(L"*.loaded");
        for (const auto name : names_) names.push_back(Dll(name));
        for (const auto& name : names) {
            // A program that just ended may hold the DLL for a moment.
            WaitUntil(
                [&] {
                    return DeleteFileW(InFolder(name).c_str()) ||
                           GetLastError() == ERROR_FILE_NOT_FOUND;
                },
                3000);
        }
    }
    PlantedDlls(const PlantedDlls&) = delete;
    PlantedDlls& operator=(const PlantedDlls&) = delete;
    bool planted() const { return planted_; }

    // The planted DLLs that were loaded, by the markers they left ("<name>.loaded").
    static std::vector<std::string> Loaded() {
        std::vector<std::string> loaded;
        for (const auto& name : FilesInFolder(L"*.loaded")) loaded.push_back(ToUtf8(name));
        return loaded;
    }

  private:
    static std::wstring Dll(std::wstring_view name) { return std::wstring(name) + L".dll"; }
    std::vector<std::wstring_view> names_;
    bool planted_ = true;
};

TEST(Unpacked, HoldsTheProgramsTheReadmeAndTheLicence) {
    EXPECT_EQ(FilesInFolder(L"*"),
              (std::vector<std::wstring>{L"LICENSE", L"README.txt", L"Vessmark.exe",
                                         L"vessmark-id.exe", L"vessmark-id.ps1"}));
}

TEST(Unpacked, TheWindowShowsTheSignedInAccount) {
    SignedIn signed_in;
    Program program(InFolder(L"Vessmark.exe"));
    ASSERT_TRUE(program.started());
    const HWND main = program.WaitForVisibleMainWindow();
    ASSERT_NE(main, nullptr) << "no window";
    const ShownWindow shown = FindShownWindow(main);
    ASSERT_EQ(shown.fields.size(), 4u);
    ASSERT_NE(shown.link, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ToUtf8(TextOf(shown.fields[0])) == "12345"; }));
    EXPECT_EQ(ToUtf8(TextOf(shown.fields[1])), kId64);
    EXPECT_EQ(ToUtf8(TextOf(shown.fields[2])), kGuid);
    EXPECT_EQ(ToUtf8(TextOf(shown.fields[3])), "1:6172");
    EXPECT_EQ(ToUtf8(TextOf(shown.link)), std::string(kLinkPrefix) + kProfile);
    EXPECT_TRUE(program.Dialogs().empty());
    EXPECT_EQ(program.Close(), std::optional<DWORD>(0));
}

TEST(Unpacked, TheConverterConverts) {
    SignedIn signed_in;
    const std::wstring program = InFolder(L"vessmark-id.exe");
    const auto converted = RunProgram(program, {"--field", "guid", std::string(kId64)});
    EXPECT_EQ(converted.exit_code, 0) << converted.err;
    EXPECT_EQ(converted.out, std::string(kGuid) + "\n");
    const auto active = RunProgram(program, {"--active", "--field", "id64"});
    EXPECT_EQ(active.exit_code, 0) << active.err;
    EXPECT_EQ(active.out, std::string(kId64) + "\n");
    EXPECT_EQ(RunProgram(program, {"--version"}).out, VersionText(kBuildCommit, kBuildCommitDate));
    // PowerShell's completion, as the program writes it.
    const auto completion = RunProgram(program, {"--generate", "complete-powershell"});
    EXPECT_EQ(completion.exit_code, 0);
    std::ifstream file(std::filesystem::path(InFolder(L"vessmark-id.ps1")), std::ios::binary);
    const std::string ps1{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(ps1, GeneratedText(GenerateKind::PowerShell));
    EXPECT_NE(ps1.find("Register-ArgumentCompleter -Native -CommandName 'vessmark-id'"),
              std::string::npos);
}

TEST(PlantedBeside, TheWindowLoadsNoneThroughStartRefreshCopyAndTheLinkClick) {
    RecorderAsBrowser browser(g_recorder_exe);
    ASSERT_TRUE(browser.registered()) << "could not register the recorder as the http handler";
    SignedIn signed_in;
    PlantedDlls planted;
    ASSERT_TRUE(planted.planted());
    {
        Program program(InFolder(L"Vessmark.exe"));
        ASSERT_TRUE(program.started());
        const HWND main = program.WaitForVisibleMainWindow();
        ASSERT_NE(main, nullptr) << "no window; loaded:"
                                 << testing::PrintToString(planted.Loaded());
        const ShownWindow shown = FindShownWindow(main);
        ASSERT_TRUE(shown.button && shown.link && shown.fields.size() == 4) << "controls not found";
        ASSERT_TRUE(WaitUntil([&] { return ToUtf8(TextOf(shown.fields[0])) == "12345"; }));

        ClickAt(CentreOnScreen(shown.button));
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == shown.button; })) << "no refresh";

        // A drag across a field copies it and confirms with a box.
        RECT r{};
        GetWindowRect(shown.fields[2], &r);
        DragAcross({r.left + 4, (r.top + r.bottom) / 2}, {r.right - 4, (r.top + r.bottom) / 2});
        const auto box = program.WaitForDialog();
        ASSERT_TRUE(box.has_value()) << "no confirmation after the copy";
        BringToFront(box->hwnd);
        PressKey(VK_RETURN);
        ASSERT_TRUE(program.WaitNoDialogs());

        ClickAt(CentreOnScreen(shown.link));
        EXPECT_EQ(browser.NextOpened(), kProfile) << "the shell did not open the profile";
        EXPECT_EQ(program.Close(), std::optional<DWORD>(0));
    }
    EXPECT_EQ(planted.Loaded(), std::vector<std::string>{}) << "planted DLLs were loaded";
}

TEST(PlantedBeside, TheConverterLoadsNone) {
    SignedIn signed_in;
    std::vector<std::wstring_view> names(kPlantedNames.begin(), kPlantedNames.end());
    names.insert(names.end(), kNetworkNames.begin(), kNetworkNames.end());
    PlantedDlls planted(names);
    ASSERT_TRUE(planted.planted());
    const std::wstring program = InFolder(L"vessmark-id.exe");
    EXPECT_EQ(RunProgram(program, {"--field", "guid", std::string(kId64)}).out,
              std::string(kGuid) + "\n");
    EXPECT_EQ(RunProgram(program, {"--active", "--field", "id64"}).out, std::string(kId64) + "\n");

    // A profile name, asked of the stand-in server that runs beside this test. Wine was not
    // seen to prefer a planted winhttp.dll even when it was imported, so on Wine this shows
    // that --resolve works beside them and loads none of what it brings in; that WinHTTP
    // comes from the system folder on Windows rests on LoadSystemLibrary.
    wchar_t url[256] = {};
    const DWORD length = GetEnvironmentVariableW(L"VESSMARK_COMMUNITY_URL", url, 256);
    if (length > 0 && length < 256) {
        const auto resolved = RunProgram(
            program, {"--resolve", "--field", "id64", "https://steamcommunity.com/id/rabscuttle"});
        EXPECT_EQ(resolved.exit_code, 0) << resolved.err;
        EXPECT_EQ(resolved.out, "76561197960287930\n");
    } else {
        ADD_FAILURE() << "VESSMARK_COMMUNITY_URL is not set: run this under community_server.py";
    }
    EXPECT_EQ(planted.Loaded(), std::vector<std::string>{}) << "planted DLLs were loaded";
}

}  // namespace
}  // namespace vessmark::uitest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: release_test <url_recorder.exe> <planted.dll> [gtest flags]\n");
        return 2;
    }
    vessmark::uitest::g_recorder_exe = vessmark::uitest::ToWindowsPath(argv[1]);
    vessmark::uitest::g_planted_dll = vessmark::uitest::ToWindowsPath(argv[2]);
    std::printf(
        "Planted: DLLs loaded after the entry point. Not planted: those Wine loads before it\n"
        "(version, imm32, uxtheme ...), since a stand-in without their exports stops any\n"
        "program under Wine. On Windows 10 and later the executables' load configuration\n"
        "(DependentLoadFlags: system folder only) covers that stage; Wine does not apply it,\n"
        "so release_headers_test checks it in the executables' headers instead.\n");
    return RUN_ALL_TESTS();
}
