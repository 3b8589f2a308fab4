// Long use and a session of ordinary use of Vessmark.exe under Wine, driven from outside
// with the UI tests' driver.
//   wine_driver soak <Vessmark.exe> [presses]
//       1,000 presses of the button while the registry cycles through an account, zero,
//       a missing key and a wrong type, every error box dismissed; then 1,000 pointer
//       moves onto and off the link. Afterwards the window must answer within a second,
//       show the right texts, and its process must not have grown in handles, GDI/USER
//       objects or private bytes beyond a small bound.
//   wine_driver prepare-missing | prepare-account <url_recorder.exe> <record> <saved>
//       Puts the registry in the state for the session that follows (done outside the
//       window that the no-write check compares); the http handler it replaces is
//       saved to <saved>.
//   wine_driver session-missing <Vessmark.exe> | session-account <Vessmark.exe> <record file>
//       A session: start, error box or refresh, copy with its confirmation, the link.
//   wine_driver cleanup <saved>     puts the http handler back
// Exit code 0 when every check held.

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "identity/identity.h"
#include "ui_driver.h"

namespace {

using namespace vessmark;
using namespace vessmark::uitest;

constexpr AccountNumber kAccount = 76543;
constexpr wchar_t kNotRunning[] = L"Не запушен Steam";
constexpr wchar_t kFailedToGet[] = L"Failed to get data for 'ActiveUser'";
constexpr wchar_t kInvalidType[] = L"Invalid data type for 'ActiveUser'";
constexpr wchar_t kHandlerKey[] = L"Software\\Classes\\http\\shell\\open\\command";
constexpr int kPresses = 1000, kMoves = 1000;

int failures = 0;
void Check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

std::wstring Widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

struct Window {
    HWND main = nullptr, button = nullptr, link = nullptr;
    std::vector<HWND> fields;  // the four edits in creation order
};

Window Find(const Program& program) {
    Window w;
    w.main = program.WaitForVisibleMainWindow();
    if (!w.main) return w;
    for (HWND child : Descendants(w.main)) {
        const std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Edit") == 0) w.fields.push_back(child);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) w.button = child;
        if (_wcsicmp(kind.c_str(), L"Static") == 0 &&
            (GetWindowLongPtrW(child, GWL_STYLE) & SS_NOTIFY))
            w.link = child;
    }
    return w;
}

std::vector<std::wstring> AccountTexts() {
    const SteamId64 id = SteamId64Of(kAccount);
    return {Widen(AccountNumberText(kAccount)), Widen(Int64ToText(id)),
            Widen(GuidFromSteamId64(Int64ToText(id))), Widen(SteamIdText(id)),
            L"Профиль: " + Widen(ProfileAddress(id))};
}

bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result) != 0;
}

// Dismisses the one box expected now and checks that it said `message`. Done once the
// box's modal loop has ended: the box hides before that, and only then is its owner
// enabled again.
bool DismissBox(const Program& program, const wchar_t* message) {
    const auto box = program.WaitForDialog();
    if (!box) {
        std::printf("no box came up\n");
        return false;
    }
    const bool right = box->Shows(message);
    if (!right) {
        std::printf("the box said:");
        for (const auto& text : box->texts) std::printf(" \"%s\"", ToUtf8(text).c_str());
        std::printf("\n");
    }
    PostMessageW(box->hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    const HWND main = program.MainWindow();
    if (!program.WaitNoDialogs()) {
        std::printf("a box was still up after OK\n");
        return false;
    }
    if (main != nullptr && !WaitUntil([main] { return IsWindowEnabled(main) != FALSE; })) {
        std::printf("the window stayed disabled after the box\n");
        return false;
    }
    return right;
}

// What the window shows and which boxes the process has, for a press that failed.
std::string DescribeState(const Program& program, const Window& w) {
    int shown = 0, hidden = 0;
    std::string boxes;
    for (HWND hwnd : TopLevelWindows(program.pid())) {
        if (ClassOf(hwnd) != L"#32770") continue;
        const bool visible = IsWindowVisible(hwnd);
        ++(visible ? shown : hidden);
        boxes += visible ? " [shown:" : " [hidden:";
        for (const auto& text : ReadDialog(hwnd).texts) boxes += " \"" + ToUtf8(text) + "\"";
        boxes += "]";
    }
    return "first field \"" + ToUtf8(TextOf(w.fields[0])) + "\", " + std::to_string(shown) +
           " box(es) shown, " + std::to_string(hidden) + " hidden" + boxes + ", window " +
           (IsWindowEnabled(w.main) ? "enabled" : "disabled") +
           (Answers(w.main) ? "" : ", not answering") + "; " + DescribePointer();
}

struct Counters {
    DWORD handles = 0, gdi = 0, user = 0;
    SIZE_T private_bytes = 0, pagefile = 0, working_set = 0;
};

// The system-wide handle table, for a process whose own count Wine does not give.
struct SystemHandleEntry {
    ULONG owner_pid;
    BYTE object_type, flags;
    USHORT value;
    PVOID object;
    ULONG access;
};
struct SystemHandleTable {
    ULONG count;
    SystemHandleEntry entries[1];
};
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
using NtQuerySystemInformationFunction = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

DWORD HandlesInSystemTable(DWORD pid) {
    const auto query = reinterpret_cast<NtQuerySystemInformationFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    std::vector<std::uint8_t> buffer(1 << 16);
    LONG status = 0;
    while ((status = query(kSystemHandleInformation, buffer.data(),
                           static_cast<ULONG>(buffer.size()), nullptr)) == kInfoLengthMismatch &&
           buffer.size() < (1u << 26)) {
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return 0;
    const auto* table = reinterpret_cast<const SystemHandleTable*>(buffer.data());
    DWORD count = 0;
    for (ULONG i = 0; i < table->count; ++i) count += table->entries[i].owner_pid == pid;
    return count;
}

Counters Read(HANDLE process) {
    Counters c;
    GetProcessHandleCount(process, &c.handles);
    if (c.handles == 0) c.handles = HandlesInSystemTable(GetProcessId(process));
    c.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    c.user = GetGuiResources(process, GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof(memory))) {
        c.private_bytes = memory.PrivateUsage;
        c.pagefile = memory.PagefileUsage;
        c.working_set = memory.WorkingSetSize;
    }
    return c;
}

void Compare(const char* name, double before, double after, double bound, const char* unit) {
    if (before == 0 && after == 0) {
        std::printf("%-14s not reported by Wine (0 before and after): not checked\n", name);
        return;
    }
    std::printf("%-14s before %.0f after %.0f %s (bound +%.0f)\n", name, before, after, unit,
                bound);
    if (after > before + bound) {
        std::printf("FAILED: %s grew by %.0f %s\n", name, after - before, unit);
        ++failures;
    }
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Soak(const std::wstring& exe, int presses) {
    // The window opens on a state the first press must change: had it opened showing the
    // account, that press would seem done before its click was handled, and the click,
    // still queued, would land on the next press's box and raise a second one.
    SetActiveUser(0);
    Program program(exe);
    const Window w = Find(program);
    if (!w.main || !w.button || !w.link || w.fields.size() != 4) {
        std::printf("FAILED: the window or its controls were not found\n");
        return 1;
    }
    const std::vector<std::wstring> texts = AccountTexts();
    const auto first_field_is = [&](const std::wstring& text) {
        return WaitUntil([&] { return TextOf(w.fields[0]) == text; });
    };
    if (!first_field_is(kNotRunning)) {
        std::printf("FAILED: the window did not open on \"%s\"\n", ToUtf8(kNotRunning).c_str());
        return 1;
    }
    // Counters are read inside the process, which has no handle of its own to give: one
    // from OpenProcess, as a monitoring tool would.
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.pid());
    const unique_handle owned(process);

    const auto press = [&](int i) {
        switch (i % 4) {
            case 0:
                SetActiveUser(kAccount);
                PostMessageW(w.button, BM_CLICK, 0, 0);
                return first_field_is(texts[0]);
            case 1:
                SetActiveUser(0);
                PostMessageW(w.button, BM_CLICK, 0, 0);
                return first_field_is(kNotRunning);
            case 2:
                DeleteActiveUserKey();
                PostMessageW(w.button, BM_CLICK, 0, 0);
                return DismissBox(program, kFailedToGet);
            default:
                SetActiveUserWrongType();
                PostMessageW(w.button, BM_CLICK, 0, 0);
                return DismissBox(program, kInvalidType);
        }
    };

    // A first round lets every lazily made object (fonts, brushes, the box) exist.
    for (int i = 0; i < 8; ++i) {
        if (press(i)) continue;
        std::printf("warm-up press %d (registry state %d): %s\n", i, i % 4,
                    DescribeState(program, w).c_str());
        Check(false, "a warm-up press");
    }
    const Counters before = Read(process);

    auto start = std::chrono::steady_clock::now();
    int failed_presses = 0;
    for (int i = 0; i < presses && failed_presses < 5; ++i) {
        if (!press(i)) {
            std::printf("press %d (registry state %d) did not have its effect: %s\n", i, i % 4,
                        DescribeState(program, w).c_str());
            ++failed_presses;
        }
    }
    Check(failed_presses == 0, "every press had its effect");
    std::printf("%d presses in %.1f s\n", presses, Seconds(start));

    // Onto the link and off it, onto empty client area beside it.
    SetActiveUser(kAccount);
    PostMessageW(w.button, BM_CLICK, 0, 0);
    Check(first_field_is(texts[0]), "the refresh before the pointer moves");
    RECT link{};
    GetWindowRect(w.link, &link);
    const POINT on{link.left + 5, (link.top + link.bottom) / 2};
    const POINT off{link.left + 5, link.bottom + 4};
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMoves; ++i) {
        MoveMouse(i % 2 ? off : on);
        if (i % 50 == 49) Answers(w.main);  // let the window keep up
    }
    std::printf("%d pointer moves in %.1f s\n", kMoves, Seconds(start));

    const auto t0 = std::chrono::steady_clock::now();
    Check(Answers(w.main), "the window answers within a second");
    std::printf("window answered in %.3f s\n", Seconds(t0));
    for (std::size_t i = 0; i < 4; ++i) Check(TextOf(w.fields[i]) == texts[i], "a field's text");
    Check(TextOf(w.link) == texts[4] && IsWindowVisible(w.link), "the link's caption");

    const Counters after = Read(process);
    Compare("handles", before.handles, after.handles, 8, "");
    Compare("GDI objects", before.gdi, after.gdi, 8, "");
    Compare("USER objects", before.user, after.user, 8, "");
    Compare("private bytes", static_cast<double>(before.private_bytes) / 1024,
            static_cast<double>(after.private_bytes) / 1024, 2048, "KiB");
    // Where Wine gives no private bytes, the commit charge and working set still show
    // memory that is never given back.
    Compare("commit charge", static_cast<double>(before.pagefile) / 1024,
            static_cast<double>(after.pagefile) / 1024, 2048, "KiB");
    Compare("working set", static_cast<double>(before.working_set) / 1024,
            static_cast<double>(after.working_set) / 1024, 4096, "KiB");

    const auto code = program.Close();
    Check(code && *code == 0, "the program ends with code 0 when closed");
    std::printf("%s\n", failures ? "soak: FAILED" : "soak: passed");
    return failures ? 1 : 0;
}

// The session of use whose traces the no-write check looks for.
int Session(const std::wstring& exe, bool account, const std::wstring& record) {
    Program program(exe);
    if (!account) {
        // The box from the refresh at creation, then one from the button.
        Check(DismissBox(program, kFailedToGet), "the error box at start-up");
    }
    const Window w = Find(program);
    if (!w.main || !w.button || w.fields.size() != 4) {
        std::printf("FAILED: the window or its controls were not found\n");
        return 1;
    }
    PostMessageW(w.button, BM_CLICK, 0, 0);
    if (!account) {
        Check(DismissBox(program, kFailedToGet), "the error box after a press");
        ClickAt(CentreOnScreen(w.fields[0]));  // nothing to copy
        WaitUntil([&] { return !program.Dialogs().empty(); }, 1500);
        for (HWND box : program.Dialogs())
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        program.WaitNoDialogs();
    } else {
        const std::vector<std::wstring> texts = AccountTexts();
        Check(WaitUntil([&] { return TextOf(w.fields[1]) == texts[1]; }), "the filled window");
        // Select the 64-bit id and copy it: the confirmation box comes and is dismissed.
        RECT r{};
        GetWindowRect(w.fields[1], &r);
        DragAcross({r.left + 4, (r.top + r.bottom) / 2}, {r.right - 4, (r.top + r.bottom) / 2});
        Check(program.WaitForDialog().has_value(), "the copy confirmation");
        for (HWND box : program.Dialogs())
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        program.WaitNoDialogs();
        // Onto the link, then a click: the shell hands the address to the recorder.
        MoveMouse(CentreOnScreen(w.link));
        ClickAt(CentreOnScreen(w.link));
        Check(WaitUntil(
                  [&] { return GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES; }),
              "the link opened the profile address");
    }
    const auto code = program.Close();
    Check(code && *code == 0, "the program ends with code 0 when closed");
    return failures ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** raw_argv) {
    // Paths come from the build as Unix paths; Wine wants them as Windows paths.
    std::vector<std::wstring> args(raw_argv, raw_argv + argc);
    for (std::size_t i = 2; i < args.size(); ++i) args[i] = ToWindowsPath(ToUtf8(args[i]));
    std::vector<const wchar_t*> pointers;
    for (const auto& a : args) pointers.push_back(a.c_str());
    const wchar_t* const* argv = pointers.data();
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"soak" && (argc == 3 || argc == 4)) {
        return Soak(argv[2], argc == 4 ? _wtoi(raw_argv[3]) : kPresses);
    }
    if (mode == L"prepare-missing") {
        DeleteActiveUserKey();
        return 0;
    }
    if (mode == L"prepare-account" && argc == 5) {
        SetActiveUser(kAccount);
        DeleteFileW(argv[3]);
        // The machine's http handler, saved to a file for cleanup: Wine reads the
        // handler from HKEY_LOCAL_MACHINE only.
        std::wstring saved(1024, L'\0');
        DWORD size = static_cast<DWORD>(saved.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_LOCAL_MACHINE, kHandlerKey, nullptr, RRF_RT_REG_SZ, nullptr,
                         saved.data(), &size) == ERROR_SUCCESS) {
            saved.resize(size / sizeof(wchar_t) - 1);
            const unique_hfile file(CreateFileW(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            WriteFile(file.get(), saved.data(), static_cast<DWORD>(saved.size() * sizeof(wchar_t)),
                      &written, nullptr);
        }
        const std::wstring command =
            L"\"" + std::wstring(argv[2]) + L"\" \"" + argv[3] + L"\" \"%1\"";
        const LSTATUS set = SetRegistryText(HKEY_LOCAL_MACHINE, kHandlerKey, L"", command);
        return set == ERROR_SUCCESS ? 0 : 1;
    }
    if (mode == L"session-missing" && argc == 3) return Session(argv[2], false, L"");
    if (mode == L"session-account" && argc == 4) return Session(argv[2], true, argv[3]);
    if (mode == L"cleanup" && argc == 3) {
        const unique_hfile file(CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return 0;
        std::wstring saved(1024, L'\0');
        DWORD read = 0;
        ReadFile(file.get(), saved.data(), static_cast<DWORD>(saved.size() * sizeof(wchar_t)),
                 &read, nullptr);
        saved.resize(read / sizeof(wchar_t));
        const LSTATUS set = SetRegistryText(HKEY_LOCAL_MACHINE, kHandlerKey, L"", saved);
        return set == ERROR_SUCCESS ? 0 : 1;
    }
    std::fprintf(stderr, "usage: see the comment at the top of wine_driver.cpp\n");
    return 2;
}
