#pragma once
// The controls the window is made of, each over a standard Win32 control: a label
// (STATIC), a labelled edit field (EDIT with a STATIC caption above it) and a push
// button (BUTTON). Texts cross this layer as UTF-8.

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "winui/layout.h"
#include "winui/clipboard.h"
#include "base/handles.h"

namespace vessmark {

// Anything an event can come from: the form or one of its controls.
class TComponent {
  public:
    explicit TComponent(std::string name) : name_(std::move(name)) {}
    virtual ~TComponent() = default;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
};

using TNotifyEvent = std::function<void(TComponent& sender)>;

// Font style bits.
using TFontStyles = unsigned;
inline constexpr TFontStyles kFontBold = 1;
inline constexpr TFontStyles kFontUnderline = 2;

// What a control needs of the form that makes it.
struct ControlParent {
    HWND window = nullptr;
    HFONT font = nullptr;  // the form's font, for controls without one of their own
    int id = 0;            // the control's id; a labelled edit's caption takes id + 100
};

class TControl : public TComponent {
  public:
    ~TControl() override;
    HWND Handle() const { return window_.get(); }
    const ControlLayout& Layout() const { return layout_; }

    TNotifyEvent OnClick, OnMouseMove, OnMouseLeave;
    void Click();

    // Whether window is this control's, its caption included.
    virtual bool Owns(HWND window) const { return window == Handle(); }
    // A WM_COMMAND notification from the control's window.
    virtual void Notify(WORD /*code*/) {}
    // WM_CTLCOLOR*: sets dc's colours and returns the background brush, or nullptr for
    // the form's colours.
    virtual HBRUSH CtlColor(HWND /*window*/, HDC /*dc*/) { return nullptr; }
    // The form's window has gone, taking every child and owned window with it.
    virtual void WindowsDestroyed() { window_.release(); }

  protected:
    TControl(const ControlLayout& layout, HWND window);
    // Routes the window's own messages to Message, for events its parent never sees.
    void Subclass();
    // Returns true when it has fully handled the message, with its result.
    virtual bool Message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

  private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR data);
    void Unsubclass();

    ControlLayout layout_;
    unique_hwnd window_;
    bool subclassed_ = false;
};

// A label that sizes itself to its caption, with its own font and colour, a cursor
// and a tooltip. Its click comes as STN_CLICKED (it is made with SS_NOTIFY).
class TLabel final : public TControl {
  public:
    TLabel(const ControlLayout& layout, const ControlParent& parent);

    void SetCaption(std::string_view text);
    std::string Caption() const;
    void SetHint(std::string_view text);
    void SetVisible(bool visible);
    TFontStyles FontStyles() const { return styles_; }
    void SetFontStyles(TFontStyles styles);

    void Notify(WORD code) override;
    HBRUSH CtlColor(HWND window, HDC dc) override;
    void WindowsDestroyed() override;

  private:
    bool Message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
    HFONT FontFor(TFontStyles styles);
    void AdjustBounds();

    FontSpec font_;
    TFontStyles styles_ = 0;
    std::array<unique_hfont, 4> fonts_;  // one per style, each made the first time it is used
    COLORREF text_color_ = 0, back_color_ = 0;
    unique_hbrush brush_;
    unique_hwnd tooltip_;
    std::wstring hint_;
    bool tracking_leave_ = false;
};

// An edit field with its caption as a label above it, left edges aligned and 3 pixels
// between the caption's bottom and the field's top. Clicking the field is its click.
class TLabeledEdit final : public TControl, public TSelectionCopy {
  public:
    TLabeledEdit(const ControlLayout& layout, const ControlParent& parent);

    void SetText(std::string_view text);
    std::string Text() const;
    HWND EditLabel() const { return caption_.get(); }
    bool HasSelection() const override;
    void CopySelection() override;
    std::uint32_t ClipboardSequenceNumber() const override;

    bool Owns(HWND window) const override { return window == Handle() || window == EditLabel(); }
    HBRUSH CtlColor(HWND window, HDC dc) override;
    void WindowsDestroyed() override;

  private:
    bool Message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

    unique_hwnd caption_;
};

class TButton final : public TControl {
  public:
    TButton(const ControlLayout& layout, const ControlParent& parent);
    void Notify(WORD code) override;
};

// Makes the control a layout entry describes, as a child of parent.
std::unique_ptr<TControl> CreateControl(const ControlLayout& layout, const ControlParent& parent);

// Font and colour helpers shared with the form.
unique_hfont CreateLayoutFont(const FontSpec& design, TFontStyles styles);
COLORREF ResolveColor(const LayoutColor& color);

}  // namespace vessmark
