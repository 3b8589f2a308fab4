#include "winui/application.h"

#include <commctrl.h>

#include <exception>
#include <string>

#include "winui/form.h"
#include "winui/rules.h"
#include "base/wide.h"

namespace vessmark {

TApplication Application;

namespace {

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // a long path was cut short: try a larger buffer
    }
}

}  // namespace

void TApplication::Initialize() {
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX),
                                       ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    const std::wstring path = ExecutablePath();
    title_ = ToWide(ApplicationName(
        std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size())));
    // The system's own lower case, for every script it knows; LowerCaseUnit states it
    // portably for the scripts a name is likely in.
    if (title_.size() > 1) CharLowerBuffW(title_.data() + 1, static_cast<DWORD>(title_.size() - 1));
}

int TApplication::Run(TForm& main_form) {
    main_form_ = &main_form;
    main_form.Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Dialog navigation, so Tab walks the controls in their tab order.
        const HWND window = main_form_ ? main_form_->Handle() : nullptr;
        if (window && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    main_form_ = nullptr;
    return 0;
}

void TApplication::HandleException() noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error.what());
    } catch (...) {
        ShowException("Unknown error");
    }
}

void TApplication::ShowException(std::string_view message) noexcept {
    try {
        const std::wstring text = ToWide(ErrorBoxText(message));
        // Owned by the main window once it is on screen; before that, by no window.
        HWND owner = main_form_ ? main_form_->Handle() : nullptr;
        if (owner && !IsWindowVisible(owner)) owner = nullptr;
        MessageBoxW(owner, text.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
    } catch (...) {
        // Out of memory while reporting: the box cannot be built; carry on without it.
    }
}

}  // namespace vessmark
