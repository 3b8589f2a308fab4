// The least code that shows Vessmark's window as it looks once filled: the same window
// and control classes, styles, rectangles, fonts, colours, tooltip and manifest, with
// the four field texts and the profile address taken from the command line instead of
// being read and derived. It is the floor the program's start-up is measured against.
//   skeleton.exe <UIDx32> <UIDx64> <GUID> <Steam ID> <profile address>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <memory>
#include <string>

#include "winui/handles.h"

namespace {

using vessmark::unique_hbrush;
using vessmark::unique_hfont;

struct LocalFreer {
    void operator()(wchar_t** argv) const { LocalFree(argv); }
};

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
    unique_hbrush label_brush;
};
Window g;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CTLCOLORSTATIC: {
        const auto dc = reinterpret_cast<HDC>(wparam);
        if (reinterpret_cast<HWND>(lparam) == g.label) {
            SetTextColor(dc, kBlue);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(g.label_brush.get());
        }
        // Read-only edits ask with WM_CTLCOLORSTATIC; they keep the window colours.
        if ((GetWindowLongPtrW(reinterpret_cast<HWND>(lparam), GWL_STYLE) & ES_READONLY) &&
            GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) < 100) {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        break;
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
    const HWND child = CreateWindowExW(ex_style, window_class, text, WS_CHILD | style, x, y, width,
                                       height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       nullptr, nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return child;
}

unique_hfont Tahoma(int weight) {
    return unique_hfont(CreateFontW(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    int argc = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> args{CommandLineToArgvW(GetCommandLineW(), &argc)};
    if (!args || argc < 6) return 2;
    wchar_t** argv = args.get();

    const INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = WindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, L"MAINICON");
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"TForm_Main";
    if (!RegisterClassExW(&window_class)) return 1;

    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_COMPOSITED;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2;
    const int y = GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2;
    const HWND window = CreateWindowExW(kExStyle, window_class.lpszClassName, L"Vessmark by Tolbrin",
                                        kStyle, x, y, width, height, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;

    g.font = Tahoma(FW_NORMAL);
    g.bold_font = Tahoma(FW_BOLD);
    g.label_brush.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));

    g.label = Child(WC_STATICW, L"Профиль: ", SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 0, kLeft, 173, 57,
                    13, window, 1, g.bold_font.get());
    const HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                         nullptr, nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(g.label);
    tool.lpszText = argv[5];
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const Field& f = kFields[i];
        const int id = 2 + static_cast<int>(i);
        Child(WC_EDITW, argv[1 + i], ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP | WS_VISIBLE,
              WS_EX_CLIENTEDGE, kLeft, f.top, kFieldWidth, kFieldHeight, window, id, g.font.get());
        Child(WC_STATICW, f.caption, SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 0, kLeft,
              f.top - kCaptionGap - kCaptionHeight, f.caption_width, kCaptionHeight, window, id + 100,
              g.font.get());
    }
    Child(WC_BUTTONW, L"Обновить", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, kLeft, 192, kFieldWidth,
          25, window, 6, g.font.get());

    // The link as a refresh leaves it: its caption with the address, sized to fit, shown.
    const std::wstring caption = std::wstring(L"Профиль: ") + argv[5];
    SetWindowTextW(g.label, caption.c_str());
    if (const HDC dc = GetDC(g.label)) {
        const HGDIOBJ old = SelectObject(dc, g.bold_font.get());
        RECT r{};
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
        SelectObject(dc, old);
        ReleaseDC(g.label, dc);
        SetWindowPos(g.label, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(g.label, SW_SHOWNA);

    ShowWindow(window, show);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
