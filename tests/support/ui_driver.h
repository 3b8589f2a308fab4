#pragma once
// Drives a running Vessmark.exe from outside, the way a person at the screen would:
// finds its windows, reads what they show, and moves the real mouse and keyboard.
// Every wait polls with a bound; nothing sleeps for a fixed long time.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/handles.h"
#include "registry_fixtures.h"

namespace vessmark::uitest {

// The screen's device context, released when done.
struct ScreenDc : unique_hdc_window {
    ScreenDc() : unique_hdc_window(nullptr) {}
};

inline constexpr DWORD kWaitMs = 8000;  // generous: Wine under Xvfb on a busy machine
inline constexpr DWORD kStartBoundMs = 60000;

// Polls until `done` holds or `timeout_ms` has passed; true if it held.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms = kWaitMs);

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// "/work/x/Vessmark.exe" as Wine sees it ("Z:\work\x\Vessmark.exe"); Windows paths pass.
std::wstring ToWindowsPath(std::string_view path);

// --- Windows of another process -------------------------------------------------

std::wstring ClassOf(HWND hwnd);
std::wstring TextOf(HWND hwnd);  // WM_GETTEXT with a timeout, so a hung target fails fast
RECT RectInClient(HWND child, HWND parent);  // the child's window rect in parent's client
POINT CentreOnScreen(HWND hwnd);
std::vector<HWND> TopLevelWindows(DWORD pid);
std::vector<HWND> Descendants(HWND parent);

// A message box or task dialog: its title and every text its children show.
struct Dialog {
    HWND hwnd = nullptr;
    std::wstring title;
    std::vector<std::wstring> texts;    // non-button children, in z order
    std::vector<std::wstring> buttons;  // visible push buttons
    bool has_icon = false;              // a visible icon control (SS_ICON)
    POINT centre{};                     // of the box, on screen
    bool Shows(std::wstring_view text) const;
};
Dialog ReadDialog(HWND hwnd);

// --- Real input ------------------------------------------------------------------

void MoveMouse(POINT screen);
// Holds the pointer at `screen` while a wait polls (call Keep() on each poll): puts it
// back if the system reports it elsewhere, and otherwise leaves it at rest (each move
// restarts a tooltip's delay). Under Wine the position reported is the X pointer once the
// last move is 100 ms old, which is what hover tracking and tooltips ask: a move that Wine
// took but X did not (a refused warp, another client moving the pointer) is made again.
// Now and then Wine takes a move without telling the window under it, so a wait that has
// seen nothing for two seconds steps the pointer aside and back, as a hand would.
class PointerRest {
  public:
    explicit PointerRest(POINT screen);
    void Keep();

  private:
    POINT screen_;
    ULONGLONG moved_at_;
};
// The pointer as the system reports it and the window under it, for failure messages.
std::string DescribePointer();
void MouseButton(bool down);
void ClickAt(POINT screen);
void DragAcross(POINT from, POINT to);
void PressKey(WORD vk);
// Brings the window to the front so keys reach it; false if Wine would not.
bool BringToFront(HWND hwnd);
// The window that has the keyboard focus in the thread that owns `any_window_of_thread`.
HWND FocusOf(HWND any_window_of_thread);

// --- Clipboard -------------------------------------------------------------------

bool SetClipboardText(std::wstring_view text);
std::optional<std::wstring> ClipboardText();

// --- Screen ----------------------------------------------------------------------

// The pixels of a screen rectangle, 0x00RRGGBB, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<DWORD> rgb;
    DWORD at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};
Pixels CaptureScreen(const RECT& screen_rect);

// --- The program under test --------------------------------------------------------

inline constexpr std::wstring_view kMainCaption = L"Vessmark by Tolbrin";

// One run of the program. The destructor kills it if a test ends early, so a failed
// test never leaves a window behind for the next one.
class Program {
  public:
    explicit Program(const std::wstring& exe_path);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return static_cast<bool>(process_); }
    DWORD pid() const { return pid_; }
    bool Running() const;

    // The main window, found by caption among the process's top-level windows.
    HWND MainWindow() const;
    HWND WaitForVisibleMainWindow(DWORD timeout_ms = kWaitMs) const;
    // Visible dialog boxes (class "#32770") of the process.
    std::vector<HWND> Dialogs() const;
    std::optional<Dialog> WaitForDialog(DWORD timeout_ms = kWaitMs) const;
    bool WaitNoDialogs(DWORD timeout_ms = kWaitMs) const;
    // The tooltip window the process shows, if one is visible.
    HWND VisibleTooltip() const;

    // WM_CLOSE to the main window, then the exit code (nullopt if it did not end).
    std::optional<DWORD> Close();

  private:
    unique_handle process_;
    DWORD pid_ = 0;
};

// The recorder registered as the prefix's http handler in place of a browser, for as
// long as this lives; the address the shell hands it is read back.
class RecorderAsBrowser {
  public:
    explicit RecorderAsBrowser(const std::wstring& recorder_exe);
    ~RecorderAsBrowser();
    RecorderAsBrowser(const RecorderAsBrowser&) = delete;
    RecorderAsBrowser& operator=(const RecorderAsBrowser&) = delete;
    bool registered() const { return registered_; }

    // The address the shell handed over since the last call, if one arrives.
    std::optional<std::string> NextOpened();

  private:
    static constexpr const wchar_t* kCommandKey = L"Software\\Classes\\http\\shell\\open\\command";
    // A bound for a recorder that never finishes, not a guess at how long it takes.
    static constexpr DWORD kRecorderRunMs = 60000;
    SavedRegistryValue saved_{HKEY_LOCAL_MACHINE, kCommandKey, L""};
    std::wstring recorder_exe_;
    std::wstring output_;
    bool registered_ = false;
};

}  // namespace vessmark::uitest
