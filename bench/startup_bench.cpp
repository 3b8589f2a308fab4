// Start-up under Wine: starts the program and its two baselines in turn, several times
// each, and measures each the same way, from CreateProcess to its window on screen with
// every field filled (the empty window: on screen). Then reads the process's peak
// working set and closes it. Prints the ratios of the medians and the modules the program
// has loaded by then that the skeleton has not, as figures, one a line (figures.h).
//   startup_bench.exe [--runs N] <empty_window.exe> <skeleton.exe> <Vessmark.exe>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/handles.h"
#include "figures.h"
#include "identity/identity.h"

namespace {

constexpr vessmark::AccountNumber kAccount = 123456789;
constexpr DWORD kTimeoutMs = 20000;
constexpr wchar_t kActiveProcessKey[] = L"SOFTWARE\\Valve\\Steam\\ActiveProcess";

using vessmark::unique_handle;
using vessmark::unique_hkey;

std::wstring Widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

// What the window must show before it counts as started.
struct Expected {
    std::wstring title;                // empty: any visible window of the process
    std::vector<std::wstring> fields;  // the edit fields, in creation order
    std::wstring link;                 // the link's caption, which must be visible
};

struct Target {
    Target(const char* name_, std::wstring command_line_, Expected expected_)
        : name(name_), command_line(std::move(command_line_)), expected(std::move(expected_)) {}
    const char* name;
    std::wstring command_line;
    Expected expected;
    std::vector<double> startup_ms;
    std::vector<double> peak_kib;
    std::set<std::wstring> modules;
};

std::wstring TextOf(HWND window) {
    std::array<wchar_t, 256> text{};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 1000, &length)) {
        return {};
    }
    return std::wstring(text.data(), std::min<std::size_t>(length, text.size()));
}

std::wstring ClassOf(HWND window) {
    std::array<wchar_t, 64> name{};
    const int n = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return std::wstring(name.data(), static_cast<std::size_t>(std::max(n, 0)));
}

struct Search {
    DWORD pid;
    const Expected* expected;
    HWND found = nullptr;
};

bool ShowsExpected(HWND window, const Expected& expected) {
    if (expected.title.empty()) return true;
    if (TextOf(window) != expected.title) return false;
    std::vector<HWND> children;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    std::size_t field = 0;
    bool link_shown = false;
    for (const HWND child : children) {
        const std::wstring kind = ClassOf(child);
        if (_wcsicmp(kind.c_str(), L"Edit") == 0) {
            if (field >= expected.fields.size() || TextOf(child) != expected.fields[field])
                return false;
            ++field;
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0 && IsWindowVisible(child) &&
                   TextOf(child) == expected.link) {
            link_shown = true;
        }
    }
    return field == expected.fields.size() && link_shown;
}

HWND FindShownWindow(DWORD pid, const Expected& expected) {
    Search search{pid, &expected};
    EnumWindows(
        [](HWND window, LPARAM data) {
            auto& s = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s.pid || !IsWindowVisible(window) || !ShowsExpected(window, *s.expected)) {
                return TRUE;
            }
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::set<std::wstring> LoadedModules(HANDLE process) {
    std::array<HMODULE, 512> modules{};
    DWORD needed = 0;
    std::set<std::wstring> names;
    if (!EnumProcessModules(process, modules.data(), sizeof(modules), &needed)) return names;
    for (DWORD i = 0; i < std::min<DWORD>(needed / sizeof(HMODULE), modules.size()); ++i) {
        std::array<wchar_t, MAX_PATH> name{};
        if (GetModuleBaseNameW(process, modules[i], name.data(), name.size())) {
            std::wstring lower(name.data());
            for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
            names.insert(lower);
        }
    }
    return names;
}

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / frequency;
}

// One start, measured; false if the window never showed what it should.
bool RunOnce(Target& target, bool record) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring command = target.command_line;
    const double start = Now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        std::fprintf(stderr, "%s: CreateProcess failed (%lu)\n", target.name, GetLastError());
        return false;
    }
    const unique_handle process(info.hProcess), thread(info.hThread);
    HWND window = nullptr;
    // Polled, the same way for every program; Sleep(1) leaves the CPU to the start-up.
    while (!(window = FindShownWindow(info.dwProcessId, target.expected))) {
        if (Now() - start > kTimeoutMs || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0)
            break;
        Sleep(1);
    }
    const double elapsed = Now() - start;
    bool ok = window != nullptr;
    if (ok) {
        WaitForInputIdle(process.get(), 2000);
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        GetProcessMemoryInfo(process.get(), &counters, sizeof(counters));
        if (record) {
            target.startup_ms.push_back(elapsed);
            target.peak_kib.push_back(static_cast<double>(counters.PeakWorkingSetSize) / 1024.0);
            if (target.modules.empty()) target.modules = LoadedModules(process.get());
        }
        PostMessageW(window, WM_CLOSE, 0, 0);
    } else {
        std::fprintf(stderr, "%s: its window did not show the expected texts within %lu ms\n",
                     target.name, kTimeoutMs);
    }
    if (WaitForSingleObject(process.get(), 5000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), 5000);
    }
    return ok;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::wstring Quoted(const wchar_t* text) {
    return L"\"" + std::wstring(text) + L"\"";
}

// Puts the account in the registry for the length of the run, then the old state back.
class AccountInRegistry {
  public:
    AccountInRegistry() {
        unique_hkey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kActiveProcessKey, 0, KEY_QUERY_VALUE, key.put()) ==
            ERROR_SUCCESS) {
            key_existed_ = true;
            DWORD size = sizeof(old_);
            had_value_ = RegQueryValueExW(key.get(), L"ActiveUser", nullptr, &type_,
                                          reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS &&
                         type_ == REG_DWORD;
        }
        const DWORD account = kAccount;
        RegSetKeyValueW(HKEY_CURRENT_USER, kActiveProcessKey, L"ActiveUser", REG_DWORD, &account,
                        sizeof(account));
    }
    ~AccountInRegistry() {
        if (!key_existed_) {
            RegDeleteTreeW(HKEY_CURRENT_USER, kActiveProcessKey);
        } else if (had_value_) {
            RegSetKeyValueW(HKEY_CURRENT_USER, kActiveProcessKey, L"ActiveUser", REG_DWORD, &old_,
                            sizeof(old_));
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kActiveProcessKey, L"ActiveUser");
        }
    }
    AccountInRegistry(const AccountInRegistry&) = delete;
    AccountInRegistry& operator=(const AccountInRegistry&) = delete;

  private:
    bool key_existed_ = false, had_value_ = false;
    DWORD type_ = 0, old_ = 0;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int runs = 10;
    int first = 1;
    if (argc > 2 && std::wstring(argv[1]) == L"--runs") {
        runs = std::max(1, _wtoi(argv[2]));
        first = 3;
    }
    if (argc - first != 3) {
        std::fprintf(stderr,
                     "usage: startup_bench [--runs N] <empty.exe> <skeleton.exe> <Vessmark.exe>\n");
        return 2;
    }
    const AccountInRegistry account;

    const vessmark::SteamId64 id = vessmark::SteamId64Of(kAccount);
    Expected filled;
    filled.title = L"Vessmark by Tolbrin";
    filled.fields = {Widen(vessmark::AccountNumberText(kAccount)), Widen(vessmark::Int64ToText(id)),
                     Widen(vessmark::GuidFromSteamId64(vessmark::Int64ToText(id))),
                     Widen(vessmark::SteamIdText(id))};
    const std::wstring address = Widen(vessmark::ProfileAddress(id));
    filled.link = L"Профиль: " + address;

    std::wstring skeleton_line = Quoted(argv[first + 1]);
    for (const auto& text : filled.fields) skeleton_line += L" " + Quoted(text.c_str());
    skeleton_line += L" " + Quoted(address.c_str());

    std::array<Target, 3> targets{Target("empty", Quoted(argv[first]), Expected{}),
                                  Target("skeleton", skeleton_line, filled),
                                  Target("vessmark", Quoted(argv[first + 2]), filled)};

    // One unmeasured start each, so no program pays for the others' first-use costs.
    for (auto& t : targets) {
        if (!RunOnce(t, false)) return 1;
    }
    for (int run = 0; run < runs; ++run) {
        // The order turns each round, so none of them always follows the same one.
        for (int k = 0; k < 3; ++k) {
            if (!RunOnce(targets[static_cast<std::size_t>((run + k) % 3)], true)) return 1;
        }
    }

    const double empty_ms = Median(targets[0].startup_ms),
                 skeleton_ms = Median(targets[1].startup_ms),
                 program_ms = Median(targets[2].startup_ms);
    const double program_kib = Median(targets[2].peak_kib);
    using vessmark::bench::PrintRatio;
    const std::string note =
        std::to_string(runs) + (runs == 1 ? " start" : " starts") + " of each, interleaved";
    PrintRatio("startup_vs_skeleton", {"vessmark", program_ms, "ms"},
               {"skeleton", skeleton_ms, "ms"}, "x", note);
    PrintRatio("startup_vs_empty", {"vessmark", program_ms, "ms"}, {"empty", empty_ms, "ms"}, "x",
               note);
    for (const auto& [name, baseline] : {std::pair("peak_ws_vs_skeleton", &targets[1]),
                                         std::pair("peak_ws_vs_empty", &targets[0])}) {
        const double kib = Median(baseline->peak_kib);
        if (program_kib > 0 && kib > 0) {
            PrintRatio(name, {"vessmark", program_kib, "KiB"}, {baseline->name, kib, "KiB"});
        } else {
            vessmark::bench::PrintError(name, "Wine gave no peak working set");
        }
    }
    // The modules one has loaded when its window is up and the other has not.
    const auto extra = [](const Target& a, const Target& b) {
        std::string names;
        int count = 0;
        for (const auto& name : a.modules) {
            if (b.modules.count(name) || name.find(L".exe") != std::wstring::npos) continue;
            names += count++ ? ", " : "";
            for (const wchar_t c : name) names += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return std::pair(count, names);
    };
    const auto [count, names] = extra(targets[2], targets[1]);
    vessmark::bench::PrintFigure({"startup_modules_not_in_skeleton", double(count), "modules"},
                                 names);
    const auto [skeleton_count, skeleton_names] = extra(targets[1], targets[2]);
    std::fprintf(stderr, "modules loaded by the skeleton at start-up but not by Vessmark: %s\n",
                 skeleton_count ? skeleton_names.c_str() : "none");
    return 0;
}
