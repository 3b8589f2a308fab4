#include "winui/dialogs.h"

#include <commctrl.h>

#include <string>

#include "winui/application.h"
#include "base/wide.h"

namespace vessmark {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Version 5 common controls have no task dialogs; importing the function would stop
// the program from starting there, so it is looked up in the loaded library instead.
TaskDialogIndirectFunction FindTaskDialog() {
    const HMODULE comctl32 = GetModuleHandleW(L"comctl32.dll");
    if (!comctl32) return nullptr;
    const FARPROC found = GetProcAddress(comctl32, "TaskDialogIndirect");
    return reinterpret_cast<TaskDialogIndirectFunction>(reinterpret_cast<void*>(found));
}

}  // namespace

void ShowMessageBox(HWND owner, std::string_view text) {
    const std::wstring wide = ToWide(text);
    const std::wstring& title = Application.Title();

    if (const TaskDialogIndirectFunction task_dialog = FindTaskDialog()) {
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof(config);
        config.hwndParent = owner;
        // Without TDF_POSITION_RELATIVE_TO_WINDOW the dialog is centred on the monitor.
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        config.dwCommonButtons = TDCBF_OK_BUTTON;
        config.pszWindowTitle = title.c_str();
        config.pszContent = wide.c_str();
        if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
    }
    MessageBoxW(owner, wide.c_str(), title.c_str(), MB_OK);
}

}  // namespace vessmark
