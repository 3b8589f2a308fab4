#pragma once
// The main window: the account's four identifiers, the profile link and the refresh
// button, with their event handlers.

#include <string_view>

#include "window/copy_click.h"
#include "window/refresh.h"
#include "winui/form.h"

namespace vessmark {

class TForm_Main final : public TForm, public TIdentityView {
  public:
    // Makes the window from the resource TFORM_MAIN, becomes Form_Main and runs
    // FormCreate, all before the window is first shown.
    TForm_Main();
    ~TForm_Main() override;

    TLabel* Label_Steam_ID;
    TLabeledEdit* LE_UIDx32;
    TLabeledEdit* LE_UIDx64;
    TLabeledEdit* LE_GUID;
    TLabeledEdit* LE_Steam_ID;
    TButton* Button_Update;

    void FormCreate(TComponent& sender);
    void Button_UpdateClick(TComponent& sender);
    void LE_UIDx32Click(TComponent& sender);
    void Label_Steam_IDMouseMove(TComponent& sender);
    void Label_Steam_IDMouseLeave(TComponent& sender);
    void Label_Steam_IDClick(TComponent& sender);

    // TIdentityView: what the refresh writes.
    void SetFieldText(IdentityField field, std::string_view text) override;
    void SetLinkHint(std::string_view text) override;
    void SetLinkCaption(std::string_view text) override;
    void ShowLink() override;

  private:
    unique_hmodule shell32_;  // loaded on the first click of the link, not at start-up
};

extern TForm_Main* Form_Main;

// Refreshes Form_Main from this computer's registry.
void UpdateIdentifiers();

}  // namespace vessmark
