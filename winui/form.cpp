#include "winui/form.h"

#include <algorithm>
#include <string>

#include "winui/application.h"
#include "base/wide.h"

namespace vessmark {
namespace {

constexpr int kFirstControlId = 100;

std::string_view LoadTextResource(const wchar_t* name) {
    const HMODULE module = GetModuleHandleW(nullptr);
    // Resources live as long as the module: nothing here needs freeing.
    const HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) throw Exception("The window layout resource is missing");
    const HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw Exception("The window layout resource cannot be loaded");
    return {static_cast<const char*>(data), SizeofResource(module, found)};
}

unique_hicon LoadMainIcon(int size) {
    return unique_hicon(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON",
                                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

TForm::TForm(const wchar_t* layout_resource)
    : TComponent(""), layout_(ParseFormLayout(LoadTextResource(layout_resource))) {
    font_ = CreateLayoutFont(layout_.font, (layout_.font.bold ? kFontBold : 0) |
                                               (layout_.font.underline ? kFontUnderline : 0));
    brush_.reset(CreateSolidBrush(ResolveColor(layout_.color)));
    if (!brush_) throw Exception("Cannot create a brush");
    big_icon_ = LoadMainIcon(GetSystemMetrics(SM_CXICON));
    small_icon_ = LoadMainIcon(GetSystemMetrics(SM_CXSMICON));
    CreateWindowFromLayout();
    CreateControls();
    ArrangeTabOrder();
}

TForm::~TForm() {
    // Detach first: the messages of the destruction below must not reach this object.
    if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
    controls_.clear();
    window_.reset();
}

void TForm::CreateWindowFromLayout() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring class_name = ToWide(layout_.class_name);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    if (!GetClassInfoExW(instance, class_name.c_str(), &window_class)) {
        window_class.lpfnWndProc = WindowProc;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.lpszClassName = class_name.c_str();
        if (!RegisterClassExW(&window_class)) throw Exception("Cannot register the window class");
    }

    DWORD style = WS_CAPTION | WS_SYSMENU;
    // WS_EX_APPWINDOW: the form itself owns its taskbar button, tool window or not.
    DWORD ex_style = WS_EX_APPWINDOW;
    if (layout_.border == BorderStyle::ToolWindow) {
        ex_style |= WS_EX_TOOLWINDOW;
    } else {
        style |= WS_MINIMIZEBOX;
    }
    if (layout_.stay_on_top) ex_style |= WS_EX_TOPMOST;
    // Double buffering: the system paints the form and all its controls off screen.
    if (layout_.double_buffered) {
        ex_style |= WS_EX_COMPOSITED;
    } else {
        style |= WS_CLIPCHILDREN;
    }

    RECT frame{0, 0, layout_.client_width, layout_.client_height};
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int left = frame.left, top = frame.top;
    if (layout_.position == FormPosition::DesktopCenter) {
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        left = work.left + (work.right - work.left - width) / 2;
        top = work.top + (work.bottom - work.top - height) / 2;
    }

    const std::wstring caption = ToWide(layout_.caption);
    // WM_NCCREATE hands the window to window_; a failed creation has already freed it.
    if (!CreateWindowExW(ex_style, class_name.c_str(), caption.c_str(), style, left, top, width,
                         height, nullptr, nullptr, instance, this)) {
        throw Exception("Cannot create the window " + layout_.name);
    }
    if (big_icon_) {
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_.get()));
    }
    if (small_icon_) {
        SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_.get()));
    }
}

void TForm::CreateControls() {
    int id = kFirstControlId;
    for (const ControlLayout& layout : layout_.controls) {
        controls_.push_back(CreateControl(layout, {Handle(), font_.get(), id++}));
    }
}

// Dialog navigation walks the children in z-order: put the tab stops in tab order.
void TForm::ArrangeTabOrder() {
    std::vector<const TControl*> stops;
    for (const auto& control : controls_) {
        if (control->Layout().tab_order) stops.push_back(control.get());
    }
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) {
        return *a->Layout().tab_order < *b->Layout().tab_order;
    });
    for (const TControl* control : stops) {
        SetWindowPos(control->Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

TControl& TForm::FindControl(std::string_view name) const {
    for (const auto& control : controls_) {
        if (control->Name() == name) return *control;
    }
    throw Exception("The window has no control named " + std::string(name));
}

void TForm::BindEvents(const THandlerLookup& lookup) {
    const auto resolve = [&lookup](const std::string& name) -> TNotifyEvent {
        if (name.empty()) return {};
        TNotifyEvent handler = lookup(name);
        if (!handler) throw Exception("The window has no event handler named " + name);
        return handler;
    };
    on_create_ = resolve(layout_.on_create);
    for (const auto& control : controls_) {
        control->OnClick = resolve(control->Layout().on_click);
        control->OnMouseMove = resolve(control->Layout().on_mouse_move);
        control->OnMouseLeave = resolve(control->Layout().on_mouse_leave);
    }
}

void TForm::DoCreate() {
    if (on_create_) Guarded([this] { on_create_(*this); });
}

void TForm::Show() {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    UpdateWindow(Handle());
}

TControl* TForm::ControlOf(HWND window) const {
    for (const auto& control : controls_) {
        if (control->Owns(window)) return control.get();
    }
    return nullptr;
}

HWND TForm::FirstTabStop() const {
    return GetNextDlgTabItem(Handle(), nullptr, FALSE);
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
        form->window_.reset(window);
    }
    auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wparam, lparam);
    LRESULT result = 0;
    bool failed = true;
    Guarded([&] {
        result = form->HandleMessage(message, wparam, lparam);
        failed = false;
    });
    return failed ? 0 : result;
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    const HWND window = Handle();
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return OnCtlColor(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
        case WM_ERASEBKGND:
            OnEraseBackground(reinterpret_cast<HDC>(wparam));
            return 1;
        case WM_ACTIVATE:
            OnActivate(LOWORD(wparam));
            return 0;
        case WM_SETFOCUS:
            if (HWND target = focused_ && IsWindow(focused_) ? focused_ : FirstTabStop()) {
                SetFocus(target);
            }
            return 0;
        case WM_DESTROY:
            if (Application.MainForm() == this) PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            OnNcDestroy();
            return DefWindowProcW(window, message, wparam, lparam);
        }
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

void TForm::OnCommand(WORD id, WORD code, HWND from) {
    if (TControl* control = from ? ControlOf(from) : nullptr) {
        control->Notify(code);
        return;
    }
    // Enter with no default button: press the focused button, as a person expects.
    if (id == IDOK) {
        if (TControl* focused = ControlOf(GetFocus());
            focused && focused->Layout().kind == ControlKind::Button) {
            focused->Click();
        }
    }
}

LRESULT TForm::OnCtlColor(HDC dc, HWND from) {
    if (TControl* control = ControlOf(from)) {
        if (HBRUSH brush = control->CtlColor(from, dc)) return reinterpret_cast<LRESULT>(brush);
    }
    SetTextColor(dc, ResolveColor(layout_.font.color));
    SetBkColor(dc, ResolveColor(layout_.color));
    return reinterpret_cast<LRESULT>(brush_.get());
}

void TForm::OnEraseBackground(HDC dc) {
    RECT client;
    GetClientRect(Handle(), &client);
    FillRect(dc, &client, brush_.get());
}

// Keeps the focus on the same control when the user leaves the window and comes back.
void TForm::OnActivate(WORD state) {
    if (state == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) focused_ = focus;
        return;
    }
    const HWND target = focused_ && IsWindow(focused_) ? focused_ : FirstTabStop();
    if (target) SetFocus(target);
}

void TForm::OnNcDestroy() {
    SetWindowLongPtrW(Handle(), GWLP_USERDATA, 0);
    // The children and owned windows are already gone with the form's window.
    for (const auto& control : controls_) control->WindowsDestroyed();
    window_.release();
}

}  // namespace vessmark
