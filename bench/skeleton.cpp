// The least code that shows Vessmark's window as it looks once filled: the same window
// and control classes, styles, rectangles, fonts, colours, tooltip and manifest, with
// the four field texts and the profile address taken from the command line instead of
// being read and derived. It is the floor the program's start-up is measured against.
//   skeleton.exe <UIDx32> <UIDx64> <GUID> <Steam ID> <profile address>

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "base/handles.h"

namespace {

using vessmark::unique_hbrush;
using vessmark::unique_hdc_window;
using vessmark::unique_hfont;
using vessmark::unique_hicon;
using vessmark::unique_select_object;

// The arguments, each in double quotes, split here: CommandLineToArgvW would load the
// shell, which the program does not load at start-up either.
std::vector<std::wstring> QuotedArguments(const wchar_t* line) {
    std::vector<std::wstring> args;
    while (*line) {
        if (*line != L'"') {
            ++line;
            continue;
        }
        const wchar_t* end = line + 1;
        while (*end && *end != L'"') ++end;
        args.emplace_back(line + 1, end);
        line = *end ? end + 1 : end;
    }
    return args;
}

unique_hicon MainIcon(HINSTANCE instance, int size) {
    return unique_hicon(static_cast<HICON>(
        LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

struct Field {
    const wchar_t* caption;
    int top, caption_width;
};
constexpr std::array<Field, 4> kFields{{
    {L"UIDx32", 24, 36},
    {L"UIDx64", 67, 36},
    {L"GUID:", 106, 29},
    {L"Steam ID:", 146, 48},
}};
constexpr int kLeft = 8, kFieldWidth = 402, kFieldHeight = 21, kCaptionHeight = 13;
constexpr int kCaptionGap = 3;
constexpr int kClientWidth = 421, kClientHeight = 222;
constexpr COLORREF kBlue = RGB(0, 0, 255);

struct Window {
    HWND label = nullptr;
    unique_hfont font, bold_font;
    unique_hbrush face_brush;
    unique_hicon big_icon, small_icon;
};
Window g;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN: {
            const auto dc = reinterpret_cast<HDC>(wparam);
            const auto from = reinterpret_cast<HWND>(lparam);
            if (from == g.label) {
                SetTextColor(dc, kBlue);
                SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(g.face_brush.get());
            }
            // The fields keep the window colours although they are read-only.
            if (GetWindowLongPtrW(from, GWL_STYLE) & ES_READONLY && GetDlgCtrlID(from) < 200) {
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(g.face_brush.get());
        }
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window, &client);
            FillRect(reinterpret_cast<HDC>(wparam), &client, g.face_brush.get());
            return 1;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND Child(const wchar_t* window_class, const wchar_t* text, DWORD style, DWORD ex_style, int x,
           int y, int width, int height, HWND parent, int id, HFONT font) {
    const HWND child =
        CreateWindowExW(ex_style, window_class, text, WS_CHILD | style, x, y, width, height, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return child;
}

unique_hfont Tahoma(int weight) {
    return unique_hfont(CreateFontW(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The program's path, then the four field texts and the address.
    const std::vector<std::wstring> argv = QuotedArguments(GetCommandLineW());
    if (argv.size() < 6) return 2;

    const INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = L"TForm_Main";
    if (!RegisterClassExW(&window_class)) return 1;

    g.font = Tahoma(FW_NORMAL);
    g.face_brush.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    g.big_icon = MainIcon(instance, GetSystemMetrics(SM_CXICON));
    g.small_icon = MainIcon(instance, GetSystemMetrics(SM_CXSMICON));

    constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
    constexpr DWORD kExStyle =
        WS_EX_APPWINDOW | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_COMPOSITED;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const HWND window =
        CreateWindowExW(kExStyle, window_class.lpszClassName, L"Vessmark by Tolbrin", kStyle,
                        work.left + (work.right - work.left - width) / 2,
                        work.top + (work.bottom - work.top - height) / 2, width, height, nullptr,
                        nullptr, instance, nullptr);
    if (!window) return 1;
    if (g.big_icon)
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g.big_icon.get()));
    if (g.small_icon) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g.small_icon.get()));
    }

    g.bold_font = Tahoma(FW_BOLD);
    g.label = Child(WC_STATICW, L"Профиль: ", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 0, kLeft, 173, 57,
                    13, window, 100, g.bold_font.get());
    const HWND tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(g.label);
    tool.lpszText = const_cast<wchar_t*>(argv[5].c_str());
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

    std::array<HWND, 5> tab_stops{};
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const Field& f = kFields[i];
        const int id = 101 + static_cast<int>(i);
        tab_stops[i] = Child(WC_EDITW, argv[1 + i].c_str(),
                             ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP | WS_VISIBLE,
                             WS_EX_CLIENTEDGE, kLeft, f.top, kFieldWidth, kFieldHeight, window, id,
                             g.font.get());
        Child(WC_STATICW, f.caption, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, kLeft,
              f.top - kCaptionGap - kCaptionHeight, f.caption_width, kCaptionHeight, window,
              id + 100, g.font.get());
    }
    tab_stops[4] = Child(WC_BUTTONW, L"Обновить", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, kLeft,
                         192, kFieldWidth, 25, window, 105, g.font.get());
    for (const HWND stop : tab_stops) {
        SetWindowPos(stop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    // The link as a refresh leaves it: its caption with the address, sized to fit, shown.
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    const std::wstring caption = L"Профиль: " + argv[5];
    SetWindowTextW(g.label, caption.c_str());
    if (const unique_hdc_window dc(g.label); dc) {
        RECT r{};
        {
            const unique_select_object font(dc.get(), g.bold_font.get());
            DrawTextW(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &r,
                      DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
        }
        SetWindowPos(g.label, nullptr, 0, 0, r.right, r.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(g.label, SW_SHOWNA);

    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
