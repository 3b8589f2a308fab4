#pragma once
// A form: a top-level window made from a layout resource, with its controls. One
// window class, registered once; the object rides on the window from WM_NCCREATE on,
// and the window procedure only routes each message to a named handler.

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "winui/layout.h"
#include "winui/controls.h"
#include "base/handles.h"

namespace vessmark {

// An object was not of the kind a handler expected.
class EInvalidCast : public Exception {
  public:
    EInvalidCast() : Exception("Invalid class typecast") {}
};

class TForm : public TComponent {
  public:
    // Reads the RCDATA resource layout_resource, makes the window (hidden) and its
    // controls. Throws vessmark::Exception when the layout is missing or bad.
    explicit TForm(const wchar_t* layout_resource);
    ~TForm() override;

    HWND Handle() const { return window_.get(); }
    void Show();

    // The control of that name; a missing one throws, one of another kind throws
    // EInvalidCast.
    TControl& FindControl(std::string_view name) const;
    template <class T>
    T& FindControlAs(std::string_view name) const {
        auto* control = dynamic_cast<T*>(&FindControl(name));
        if (!control) throw EInvalidCast();
        return *control;
    }

  protected:
    // Turns the layout's handler names into handlers; a name lookup does not know
    // is an error.
    using THandlerLookup = std::function<TNotifyEvent(std::string_view name)>;
    void BindEvents(const THandlerLookup& lookup);
    // Runs the creation event; an exception in it goes to the error box and the
    // window is made all the same.
    void DoCreate();

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
    void CreateWindowFromLayout();
    void CreateControls();
    void ArrangeTabOrder();
    TControl* ControlOf(HWND window) const;
    HWND FirstTabStop() const;

    void OnCommand(WORD id, WORD code, HWND from);
    LRESULT OnCtlColor(HDC dc, HWND from);
    void OnEraseBackground(HDC dc);
    void OnActivate(WORD state);
    void OnNcDestroy();

    FormLayout layout_;
    TNotifyEvent on_create_;
    unique_hfont font_;
    unique_hbrush brush_;
    unique_hicon big_icon_, small_icon_;
    // After the fonts, brush and icons, so the windows using them go first.
    unique_hwnd window_;
    std::vector<std::unique_ptr<TControl>> controls_;
    HWND focused_ = nullptr;  // the control that had the focus when the form was left
};

}  // namespace vessmark
