// Stands in for the browser: registered as the http handler, it writes the address it
// was asked to open to the file named by its first argument.
//   url_recorder.exe <output file> <address>
// The file appears whole or not at all (written aside, then renamed), so a test that
// polls for it never reads half an address.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <type_traits>

#include "base/handles.h"

namespace {

struct LocalFreer {
    void operator()(wchar_t** argv) const { LocalFree(argv); }
};

std::string ToUtf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    std::unique_ptr<wchar_t*, LocalFreer> argv{CommandLineToArgvW(GetCommandLineW(), &argc)};
    if (!argv || argc < 2) return 2;
    const std::wstring target = argv.get()[1];
    // Everything after the output file, as received: one argument when the handler's
    // command quotes "%1", more if the address was split on the way.
    std::wstring address;
    for (int i = 2; i < argc; ++i) address += (i > 2 ? L" " : L"") + std::wstring(argv.get()[i]);
    const std::string bytes = ToUtf8(address);

    const std::wstring aside = target + L".part";
    {
        const vessmark::unique_hfile file{CreateFileW(aside.c_str(), GENERIC_WRITE, 0, nullptr,
                                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                      nullptr)};
        if (!file) return 3;
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr))
            return 4;
    }
    return MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
