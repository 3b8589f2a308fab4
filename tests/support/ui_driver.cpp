#include "ui_driver.h"

#include <tlhelp32.h>

#include <algorithm>

namespace vessmark::uitest {
namespace {

constexpr DWORD kPollMs = 15;
constexpr UINT kMessageTimeoutMs = 5000;

// Holds the clipboard open; other processes cannot touch it meanwhile.
class ClipboardSession {
  public:
    ClipboardSession() {
        // Another process may hold it for a moment (the program copying, Wine's X sync).
        WaitUntil([this] { return open_ = OpenClipboard(nullptr) != FALSE; }, 2000);
    }
    ~ClipboardSession() {
        if (open_) CloseClipboard();
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    bool open() const { return open_; }

  private:
    bool open_ = false;
};

void Send(INPUT input) {
    SendInput(1, &input, sizeof input);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(kPollMs);
    }
}

std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring ToWindowsPath(std::string_view path) {
    std::wstring out = FromUtf8(path);
    if (!out.empty() && out.front() == L'/') out = L"Z:" + out;  // Wine maps Z: to the root
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                             &length))
        return L"<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied))
        return L"<no answer>";
    text.resize(std::min<size_t>(copied, length));
    return text;
}

RECT RectInClient(HWND child, HWND parent) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

POINT CentreOnScreen(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<HWND> TopLevelWindows(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s.pid) s.found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool Dialog::Shows(std::wstring_view text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

Dialog ReadDialog(HWND hwnd) {
    Dialog dialog;
    dialog.hwnd = hwnd;
    dialog.title = TextOf(hwnd);
    dialog.centre = CentreOnScreen(hwnd);
    for (HWND child : Descendants(hwnd)) {
        const std::wstring kind = ClassOf(child);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        std::wstring text = TextOf(child);
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            if (IsWindowVisible(child)) dialog.buttons.push_back(std::move(text));
        } else {
            if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
                IsWindowVisible(child))
                dialog.has_icon = true;
            if (!text.empty()) dialog.texts.push_back(std::move(text));
        }
    }
    return dialog;
}

void MoveMouse(POINT screen) {
    SetCursorPos(screen.x, screen.y);
    const int cx = std::max(GetSystemMetrics(SM_CXSCREEN) - 1, 1);
    const int cy = std::max(GetSystemMetrics(SM_CYSCREEN) - 1, 1);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(screen.x, 65535, cx);
    input.mi.dy = MulDiv(screen.y, 65535, cy);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(input);
}

namespace {

// Wine moves the X pointer only when its own idea of the position changes, and it may
// still hold `screen`: a step aside first makes both move.
void StepAsideAndBack(POINT screen) {
    MoveMouse({screen.x + 1, screen.y});
    MoveMouse(screen);
}

constexpr ULONGLONG kNudgeMs = 2000;

}  // namespace

PointerRest::PointerRest(POINT screen) : screen_(screen), moved_at_(GetTickCount64()) {
    MoveMouse(screen_);
}

void PointerRest::Keep() {
    POINT now{};
    const bool there = GetCursorPos(&now) && now.x == screen_.x && now.y == screen_.y;
    if (there && GetTickCount64() - moved_at_ < kNudgeMs) return;
    StepAsideAndBack(screen_);
    moved_at_ = GetTickCount64();
}

std::string DescribePointer() {
    POINT now{};
    if (!GetCursorPos(&now)) return "pointer position unknown";
    std::string out = "pointer at " + std::to_string(now.x) + "," + std::to_string(now.y);
    const HWND under = WindowFromPoint(now);
    DWORD pid = 0;
    GetWindowThreadProcessId(under, &pid);
    out += ", over " + ToUtf8(ClassOf(under)) + " \"" + ToUtf8(TextOf(under)) + "\" of process " +
           std::to_string(pid);
    const HWND foreground = GetForegroundWindow();
    GetWindowThreadProcessId(foreground, &pid);
    out += "; foreground " + ToUtf8(ClassOf(foreground)) + " of process " + std::to_string(pid);
    return out;
}

void MouseButton(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    Send(input);
}

void ClickAt(POINT screen) {
    MoveMouse(screen);
    MouseButton(true);
    MouseButton(false);
}

void DragAcross(POINT from, POINT to) {
    MoveMouse(from);
    MouseButton(true);
    // In steps, as a hand would: the edit extends the selection on each move.
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        Sleep(10);
        MoveMouse({from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps});
    }
    Sleep(10);
    MouseButton(false);
}

void PressKey(WORD vk) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    Send(input);
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    Send(input);
}

bool BringToFront(HWND hwnd) {
    return WaitUntil(
        [hwnd] {
            if (GetForegroundWindow() == hwnd) return true;
            SetForegroundWindow(hwnd);
            return GetForegroundWindow() == hwnd;
        },
        3000);
}

HWND FocusOf(HWND any_window_of_thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(any_window_of_thread, nullptr);
    if (!GetGUIThreadInfo(thread, &info)) return nullptr;
    return info.hwndFocus;
}

bool SetClipboardText(std::wstring_view text) {
    ClipboardSession session;
    if (!session.open() || !EmptyClipboard()) return false;
    unique_hglobal memory{GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))};
    if (!memory) return false;
    auto* chars = static_cast<wchar_t*>(GlobalLock(memory.get()));
    if (chars == nullptr) return false;
    std::copy(text.begin(), text.end(), chars);
    chars[text.size()] = L'\0';
    GlobalUnlock(memory.get());
    if (SetClipboardData(CF_UNICODETEXT, memory.get()) == nullptr) return false;
    memory.release();  // the clipboard owns it now
    return true;
}

std::optional<std::wstring> ClipboardText() {
    ClipboardSession session;
    if (!session.open()) return std::nullopt;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) return std::nullopt;
    const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
    if (chars == nullptr) return std::nullopt;
    std::wstring text(chars);
    GlobalUnlock(data);
    return text;
}

Pixels CaptureScreen(const RECT& r) {
    Pixels pixels;
    pixels.width = r.right - r.left;
    pixels.height = r.bottom - r.top;
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    ScreenDc screen;
    unique_hdc memory{CreateCompatibleDC(screen.get())};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    unique_hbitmap bitmap{CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
    if (!bitmap || bits == nullptr) return {};
    HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, pixels.width, pixels.height, screen.get(), r.left, r.top, SRCCOPY);
    GdiFlush();
    const auto* raw = static_cast<const DWORD*>(bits);
    pixels.rgb.assign(raw, raw + static_cast<size_t>(pixels.width) * pixels.height);
    for (DWORD& p : pixels.rgb) p &= 0x00FFFFFF;
    SelectObject(memory.get(), old);
    return pixels;
}

Program::Program(const std::wstring& exe_path) {
    std::wstring command = L"\"" + exe_path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe_path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        return;
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    pid_ = info.dwProcessId;
    // A new Wine process on a busy machine may take long to start. Its first wait for
    // input (the message loop of its window or of its error box) is the event that says
    // it has; the bound is only for a program that never gets there.
    WaitForInputIdle(process_.get(), kStartBoundMs);
}

Program::~Program() {
    if (Running()) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), kWaitMs);
    }
}

bool Program::Running() const {
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

HWND Program::MainWindow() const {
    for (HWND hwnd : TopLevelWindows(pid_))
        if (TextOf(hwnd) == kMainCaption) return hwnd;
    return nullptr;
}

HWND Program::WaitForVisibleMainWindow(DWORD timeout_ms) const {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = MainWindow();
            return found != nullptr && IsWindowVisible(found);
        },
        timeout_ms);
    return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

std::vector<HWND> Program::Dialogs() const {
    std::vector<HWND> dialogs;
    for (HWND hwnd : TopLevelWindows(pid_))
        if (ClassOf(hwnd) == L"#32770" && IsWindowVisible(hwnd)) dialogs.push_back(hwnd);
    return dialogs;
}

std::optional<Dialog> Program::WaitForDialog(DWORD timeout_ms) const {
    HWND found = nullptr;
    if (!WaitUntil(
            [&] {
                auto dialogs = Dialogs();
                found = dialogs.empty() ? nullptr : dialogs.front();
                return found != nullptr;
            },
            timeout_ms))
        return std::nullopt;
    // The box is visible before its controls have their texts on a slow start.
    Dialog dialog = ReadDialog(found);
    WaitUntil([&] { return !(dialog = ReadDialog(found)).texts.empty(); }, 1000);
    return dialog;
}

bool Program::WaitNoDialogs(DWORD timeout_ms) const {
    return WaitUntil([this] { return Dialogs().empty(); }, timeout_ms);
}

HWND Program::VisibleTooltip() const {
    for (HWND hwnd : TopLevelWindows(pid_))
        if (_wcsicmp(ClassOf(hwnd).c_str(), L"tooltips_class32") == 0 && IsWindowVisible(hwnd))
            return hwnd;
    return nullptr;
}

std::optional<DWORD> Program::Close() {
    HWND main = MainWindow();
    if (main == nullptr || !PostMessageW(main, WM_CLOSE, 0, 0)) return std::nullopt;
    if (WaitForSingleObject(process_.get(), kWaitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) return std::nullopt;
    return code;
}

// Whether a process of this program's name is running.
bool ProcessRunning(const std::wstring& exe) {
    const std::wstring name = exe.substr(exe.find_last_of(L"\\/") + 1);
    const unique_hfile snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)};
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
        if (_wcsicmp(entry.szExeFile, name.c_str()) == 0) return true;
    return false;
}

RecorderAsBrowser::RecorderAsBrowser(const std::wstring& recorder_exe)
    : recorder_exe_(recorder_exe) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    output_ = std::wstring(temp) + L"vessmark-ui-opened.txt";
    DeleteFileW(output_.c_str());
    registered_ =
        SetRegistryText(HKEY_LOCAL_MACHINE, kCommandKey, L"",
                        L"\"" + recorder_exe + L"\" \"" + output_ + L"\" \"%1\"") == ERROR_SUCCESS;
}

RecorderAsBrowser::~RecorderAsBrowser() {
    DeleteFileW(output_.c_str());
}

// The click's part is done once the shell has started the recorder; how long a new
// process then takes to write depends on the machine, so from then on the wait lasts as
// long as a recorder runs.
std::optional<std::string> RecorderAsBrowser::NextOpened() {
    std::optional<std::string> opened;
    const auto read = [&] {
        const unique_hfile file{CreateFileW(output_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr)};
        if (!file) return false;
        char buffer[1024];
        DWORD read = 0;
        ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr);
        opened = std::string(buffer, read);
        return true;
    };
    bool started = false;
    WaitUntil([&] { return read() || (started = ProcessRunning(recorder_exe_)); });
    if (!opened && started) {
        WaitUntil([&] { return read() || !ProcessRunning(recorder_exe_); }, kRecorderRunMs);
        if (!opened) read();  // written just before it ended
    }
    DeleteFileW(output_.c_str());
    return opened;
}

}  // namespace vessmark::uitest
