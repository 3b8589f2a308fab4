#pragma once
// The modal message box: a task dialog where version 6 common controls are in use,
// an ordinary message box otherwise. Centred on the screen, titled with the
// application title, no icon, one OK button.

#include <windows.h>

#include <string_view>

namespace vessmark {

void ShowMessageBox(HWND owner, std::string_view text);

}  // namespace vessmark
