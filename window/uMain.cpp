#include "window/uMain.h"

#include <string>

#include "activeuser/activeuser.h"
#include "base/dll_search.h"
#include "identity/identity.h"
#include "winui/dialogs.h"
#include "base/wide.h"

namespace vessmark {

TForm_Main* Form_Main = nullptr;

namespace {

using Handler = void (TForm_Main::*)(TComponent&);

struct HandlerName {
    std::string_view name;
    Handler handler;
};

// The handler names the layout may use.
constexpr HandlerName kHandlers[] = {
    {"FormCreate", &TForm_Main::FormCreate},
    {"Button_UpdateClick", &TForm_Main::Button_UpdateClick},
    {"LE_UIDx32Click", &TForm_Main::LE_UIDx32Click},
    {"Label_Steam_IDMouseMove", &TForm_Main::Label_Steam_IDMouseMove},
    {"Label_Steam_IDMouseLeave", &TForm_Main::Label_Steam_IDMouseLeave},
    {"Label_Steam_IDClick", &TForm_Main::Label_Steam_IDClick},
};

using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

}  // namespace

TForm_Main::TForm_Main()
    : TForm(L"TFORM_MAIN"),
      Label_Steam_ID(&FindControlAs<TLabel>("Label_Steam_ID")),
      LE_UIDx32(&FindControlAs<TLabeledEdit>("LE_UIDx32")),
      LE_UIDx64(&FindControlAs<TLabeledEdit>("LE_UIDx64")),
      LE_GUID(&FindControlAs<TLabeledEdit>("LE_GUID")),
      LE_Steam_ID(&FindControlAs<TLabeledEdit>("LE_Steam_ID")),
      Button_Update(&FindControlAs<TButton>("Button_Update")) {
    BindEvents([this](std::string_view name) -> TNotifyEvent {
        for (const HandlerName& entry : kHandlers) {
            if (entry.name == name) {
                return [this, handler = entry.handler](TComponent& sender) {
                    (this->*handler)(sender);
                };
            }
        }
        return {};
    });
    Form_Main = this;
    DoCreate();
}

TForm_Main::~TForm_Main() {
    if (Form_Main == this) Form_Main = nullptr;
}

void TForm_Main::FormCreate(TComponent&) {
    UpdateIdentifiers();
}

void TForm_Main::Button_UpdateClick(TComponent&) {
    UpdateIdentifiers();
}

// One handler serves all four fields (the layout names it for each): the sender says
// which field was clicked.
void TForm_Main::LE_UIDx32Click(TComponent& sender) {
    auto* field = dynamic_cast<TLabeledEdit*>(&sender);
    if (!field) throw EInvalidCast();
    CopyAndConfirm(*field, [this](std::string_view text) { ShowMessageBox(Handle(), text); });
}

void TForm_Main::Label_Steam_IDMouseMove(TComponent&) {
    Label_Steam_ID->SetFontStyles(Label_Steam_ID->FontStyles() | kFontUnderline);
}

void TForm_Main::Label_Steam_IDMouseLeave(TComponent&) {
    Label_Steam_ID->SetFontStyles(Label_Steam_ID->FontStyles() & ~kFontUnderline);
}

void TForm_Main::Label_Steam_IDClick(TComponent&) {
    // The shell is loaded only when it is needed, which keeps it out of start-up.
    if (!shell32_) shell32_.reset(LoadSystemLibrary(L"shell32.dll"));
    if (!shell32_) return;
    const auto shell_execute = reinterpret_cast<ShellExecuteFunction>(
        reinterpret_cast<void*>(GetProcAddress(shell32_.get(), "ShellExecuteW")));
    if (!shell_execute) return;
    const std::wstring address = ToWide(ProfileAddress(CurrentSteamId64));
    // Whatever the shell answers is not examined: a failure to open shows nothing.
    shell_execute(Handle(), L"Open", address.c_str(), nullptr, nullptr, SW_RESTORE);
}

void TForm_Main::SetFieldText(IdentityField field, std::string_view text) {
    TLabeledEdit* const fields[] = {LE_UIDx32, LE_UIDx64, LE_GUID, LE_Steam_ID};
    fields[static_cast<int>(field)]->SetText(text);
}

void TForm_Main::SetLinkHint(std::string_view text) {
    Label_Steam_ID->SetHint(text);
}

void TForm_Main::SetLinkCaption(std::string_view text) {
    Label_Steam_ID->SetCaption(text);
}

void TForm_Main::ShowLink() {
    Label_Steam_ID->SetVisible(true);
}

void UpdateIdentifiers() {
    UpdateIdentifiers(*Form_Main, [] { return ReadActiveUser(); });
}

}  // namespace vessmark
