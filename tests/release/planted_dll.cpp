// Stands in for a DLL that someone left in a Downloads folder under a name the programs
// or the shell may load. When loaded it leaves a marker beside itself,
// "<its file name>.loaded", and does nothing else.

#include <windows.h>

#include <string>

#include "base/handles.h"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(self, path.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    path.resize(length);
    path += L".loaded";
    const vessmark::unique_hfile marker(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    return TRUE;
}
