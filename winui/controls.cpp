#include "winui/controls.h"

#include <commctrl.h>

#include "base/exception.h"
#include "winui/application.h"
#include "base/wide.h"

namespace vessmark {

// The layout names these Win32 numbers without <windows.h>; here they must agree.
static_assert(kSysColorWindow == COLOR_WINDOW && kSysColorWindowText == COLOR_WINDOWTEXT);
static_assert(kSysColorBtnFace == COLOR_BTNFACE && kDefaultCharset == DEFAULT_CHARSET);

namespace {

constexpr int kCaptionGap = 3;  // pixels between a field's caption and the field
constexpr int kCaptionIdOffset = 100;

HWND CreateChild(const wchar_t* class_name, std::wstring_view text, DWORD style, DWORD ex_style,
                 const LayoutRect& r, HWND parent, int id) {
    const std::wstring terminated(text);
    const HWND window = CreateWindowExW(
        ex_style, class_name, terminated.c_str(), WS_CHILD | style, r.left, r.top, r.width,
        r.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!window) throw Exception("Cannot create the control window");
    return window;
}

// The size of text drawn on one line in the window's current font.
SIZE MeasureText(HWND window, std::wstring_view text) {
    const unique_hdc_window dc(window);
    if (!dc) return {0, 0};
    const unique_select_object font(
        dc.get(), reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT r{0, 0, 0, 0};
    DrawTextW(dc.get(), text.data(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    return {r.right - r.left, r.bottom - r.top};
}

DWORD Visibility(const ControlLayout& layout) {
    return layout.visible ? WS_VISIBLE : 0;
}
DWORD TabStop(const ControlLayout& layout) {
    return layout.tab_order ? WS_TABSTOP : 0;
}

std::string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
}

void SetFont(HWND window, HFONT font) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace

unique_hfont CreateLayoutFont(const FontSpec& design, TFontStyles styles) {
    const std::wstring name = ToWide(design.name);
    unique_hfont font(
        CreateFontW(design.height, 0, 0, 0, (styles & kFontBold) ? FW_BOLD : FW_NORMAL, FALSE,
                    (styles & kFontUnderline) ? TRUE : FALSE, FALSE,
                    static_cast<DWORD>(design.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name.c_str()));
    if (!font) throw Exception("Cannot create the font " + design.name);
    return font;
}

COLORREF ResolveColor(const LayoutColor& color) {
    return color.system ? GetSysColor(static_cast<int>(color.value)) : color.value;
}

// --- TControl ---

TControl::TControl(const ControlLayout& layout, HWND window)
    : TComponent(layout.name), layout_(layout), window_(window) {}

TControl::~TControl() {
    // The subclass must go before the window does: its messages would reach a
    // control that is half destroyed.
    Unsubclass();
}

void TControl::Click() {
    if (OnClick) OnClick(*this);
}

void TControl::Subclass() {
    subclassed_ = SetWindowSubclass(Handle(), SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    if (!subclassed_) throw Exception("Cannot subclass the control " + Name());
}

void TControl::Unsubclass() {
    if (subclassed_ && Handle()) RemoveWindowSubclass(Handle(), SubclassProc, 0);
    subclassed_ = false;
}

bool TControl::Message(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR, DWORD_PTR data) {
    auto* control = reinterpret_cast<TControl*>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, SubclassProc, 0);
        control->subclassed_ = false;
        return DefSubclassProc(window, message, wparam, lparam);
    }
    LRESULT result = 0;
    bool handled = false;
    Guarded([&] { handled = control->Message(message, wparam, lparam, result); });
    return handled ? result : DefSubclassProc(window, message, wparam, lparam);
}

// --- TLabel ---

TLabel::TLabel(const ControlLayout& layout, const ControlParent& parent)
    : TControl(layout, CreateChild(WC_STATICW, ToWide(layout.caption),
                                   SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_NOPREFIX | Visibility(layout),
                                   0, layout.bounds, parent.window, parent.id)),
      font_(layout.font.value_or(FontSpec{})),
      styles_((font_.bold ? kFontBold : 0) | (font_.underline ? kFontUnderline : 0)) {
    Subclass();
    text_color_ = ResolveColor(font_.color);
    back_color_ = ResolveColor(layout.color.value_or(LayoutColor{true, kSysColorBtnFace}));
    brush_.reset(CreateSolidBrush(back_color_));
    if (!brush_) throw Exception("Cannot create a brush");
    SetFont(Handle(), layout.font ? FontFor(styles_) : parent.font);

    if (layout.show_hint) {
        tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent.window,
                                       nullptr, nullptr, nullptr));
        if (!tooltip_) throw Exception("Cannot create the tooltip of " + Name());
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = parent.window;
        tool.uId = reinterpret_cast<UINT_PTR>(Handle());
        tool.lpszText = hint_.data();
        SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // The designed bounds stand until the caption changes: they are its size in the
    // designed font.
}

HFONT TLabel::FontFor(TFontStyles styles) {
    unique_hfont& font = fonts_[styles & 3];
    if (!font) font = CreateLayoutFont(font_, styles);
    return font.get();
}

// Sizes the label to its caption in its current font, as it would be drawn.
void TLabel::AdjustBounds() {
    const SIZE size = MeasureText(Handle(), ToWide(Caption()));
    SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabel::SetCaption(std::string_view text) {
    const std::wstring wide = ToWide(text);
    SetWindowTextW(Handle(), wide.c_str());
    AdjustBounds();
}

std::string TLabel::Caption() const {
    return WindowText(Handle());
}

void TLabel::SetHint(std::string_view text) {
    hint_ = ToWide(text);
    if (!tooltip_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = GetParent(Handle());
    tool.uId = reinterpret_cast<UINT_PTR>(Handle());
    tool.lpszText = hint_.data();
    SendMessageW(tooltip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TLabel::SetVisible(bool visible) {
    ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
}

void TLabel::SetFontStyles(TFontStyles styles) {
    if (styles == styles_) return;  // the pointer moves often; redraw only on a change
    SetFont(Handle(), FontFor(styles));
    styles_ = styles;
    AdjustBounds();
    InvalidateRect(Handle(), nullptr, TRUE);
}

void TLabel::Notify(WORD code) {
    if (code == STN_CLICKED) Click();
}

HBRUSH TLabel::CtlColor(HWND, HDC dc) {
    SetTextColor(dc, text_color_);
    SetBkColor(dc, back_color_);
    return brush_.get();
}

void TLabel::WindowsDestroyed() {
    tooltip_.release();
    TControl::WindowsDestroyed();
}

bool TLabel::Message(UINT message, WPARAM, LPARAM, LRESULT& result) {
    switch (message) {
        case WM_SETCURSOR:
            if (Layout().cursor != CursorKind::HandPoint) return false;
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            result = TRUE;
            return true;
        case WM_MOUSEMOVE:
            if (!tracking_leave_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
                tracking_leave_ = TrackMouseEvent(&track) != FALSE;
            }
            if (OnMouseMove) OnMouseMove(*this);
            return false;
        case WM_MOUSELEAVE:
            tracking_leave_ = false;
            if (OnMouseLeave) OnMouseLeave(*this);
            return false;
        default:
            return false;
    }
}

// --- TLabeledEdit ---

TLabeledEdit::TLabeledEdit(const ControlLayout& layout, const ControlParent& parent)
    : TControl(layout, CreateChild(WC_EDITW, ToWide(layout.text),
                                   ES_LEFT | ES_AUTOHSCROLL | (layout.read_only ? ES_READONLY : 0) |
                                       TabStop(layout) | Visibility(layout),
                                   WS_EX_CLIENTEDGE, layout.bounds, parent.window, parent.id)) {
    const LayoutRect caption_bounds{layout.bounds.left,
                                    layout.bounds.top - kCaptionGap - layout.caption_height,
                                    layout.caption_width, layout.caption_height};
    caption_.reset(CreateChild(WC_STATICW, ToWide(layout.caption),
                               SS_LEFTNOWORDWRAP | SS_NOPREFIX | Visibility(layout), 0,
                               caption_bounds, parent.window, parent.id + kCaptionIdOffset));
    SetFont(Handle(), parent.font);
    SetFont(EditLabel(), parent.font);
    Subclass();
}

void TLabeledEdit::SetText(std::string_view text) {
    const std::wstring wide = ToWide(text);
    SetWindowTextW(Handle(), wide.c_str());
}

std::string TLabeledEdit::Text() const {
    return WindowText(Handle());
}

bool TLabeledEdit::HasSelection() const {
    DWORD start = 0, end = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return start != end;
}

void TLabeledEdit::CopySelection() {
    SendMessageW(Handle(), WM_COPY, 0, 0);
}

std::uint32_t TLabeledEdit::ClipboardSequenceNumber() const {
    return GetClipboardSequenceNumber();
}

HBRUSH TLabeledEdit::CtlColor(HWND window, HDC dc) {
    if (window != Handle()) return nullptr;  // the caption takes the form's colours
    // A read-only field still looks like a field: window colours, not the face colour.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

void TLabeledEdit::WindowsDestroyed() {
    caption_.release();
    TControl::WindowsDestroyed();
}

bool TLabeledEdit::Message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    // An edit reports no clicks: the button's release is the click, once the edit
    // itself has finished the selection the press began.
    if (message != WM_LBUTTONUP) return false;
    result = DefSubclassProc(Handle(), message, wparam, lparam);
    Click();
    return true;
}

// --- TButton ---

TButton::TButton(const ControlLayout& layout, const ControlParent& parent)
    : TControl(layout, CreateChild(WC_BUTTONW, ToWide(layout.caption),
                                   BS_PUSHBUTTON | TabStop(layout) | Visibility(layout), 0,
                                   layout.bounds, parent.window, parent.id)) {
    SetFont(Handle(), parent.font);
}

void TButton::Notify(WORD code) {
    if (code == BN_CLICKED) Click();
}

std::unique_ptr<TControl> CreateControl(const ControlLayout& layout, const ControlParent& parent) {
    switch (layout.kind) {
        case ControlKind::Label:
            return std::make_unique<TLabel>(layout, parent);
        case ControlKind::LabeledEdit:
            return std::make_unique<TLabeledEdit>(layout, parent);
        case ControlKind::Button:
            return std::make_unique<TButton>(layout, parent);
    }
    throw Exception("Unknown control kind");
}

}  // namespace vessmark
