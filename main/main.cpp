// The program's entry: the application object, the main window, the message loop.

#include <windows.h>

#include <exception>
#include <memory>

#include "base/dll_search.h"
#include "window/uMain.h"
#include "winui/application.h"

#if defined(__GLIBCXX__)
#include <cstdlib>
// libstdc++'s default terminate handler prints the exception's demangled type, which
// links in the whole demangler (a sixth of the program). A GUI program has no console
// to print to, and every exception is caught at a window-procedure boundary anyway.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    vessmark::LimitDllSearchToSystemFolder();
    using namespace vessmark;
    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    std::unique_ptr<TForm_Main> form;
    try {
        form = std::make_unique<TForm_Main>();
    } catch (...) {
        // The window could not be made: a missing or bad layout resource, or the system
        // refused a window, font or brush. A failed first refresh does not get here; the
        // window shows its error box and opens all the same. Say why and stop.
        Application.HandleException();
        return 1;
    }
    return Application.Run(*form);
}
