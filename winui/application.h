#pragma once
// The application object: the title, the message loop of the main window, and the
// error box that every exception leaving an event handler ends in.

#include <windows.h>

#include <string>
#include <string_view>

namespace vessmark {

class TForm;

class TApplication {
  public:
    // Loads the common controls and takes the title from the executable's name.
    void Initialize();
    // Set by the entry point before the form is made, as with any form library that
    // has a hidden application window; here the main window always owns its taskbar
    // button, there being no such window, so the value changes nothing.
    bool MainFormOnTaskBar = true;

    const std::wstring& Title() const { return title_; }
    TForm* MainForm() const { return main_form_; }

    // Makes the form the main window, shows it and dispatches messages until it is
    // closed. Always returns 0.
    int Run(TForm& main_form);

    // To be called inside a catch block: shows the error box for the exception being
    // handled. Never throws, so it is safe at every window-procedure boundary.
    void HandleException() noexcept;
    void ShowException(std::string_view message) noexcept;

  private:
    std::wstring title_;
    TForm* main_form_ = nullptr;
};

extern TApplication Application;

// Runs action, sending any exception to the error box: the guard every callback the
// system calls into the program goes through.
template <class Action>
void Guarded(Action&& action) noexcept {
    try {
        action();
    } catch (...) {
        Application.HandleException();
    }
}

}  // namespace vessmark
