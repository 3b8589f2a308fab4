#pragma once
// Where the program's DLLs come from. Windows looks for a DLL that is not one of its
// "known DLLs" in the program's own folder first, so a program started from a folder
// like Downloads would run whatever DLL of the right name lies beside it (CWE-427).
// These keep every load of the process to the system folder.

#include <windows.h>

#include <string>

namespace vessmark {

// The first statement of every entry point: from here on every load, the shell's on the
// link click included, searches the system folder only. SetDefaultDllDirectories is looked
// up rather than imported because Vista, and 7 without update KB2533623, lack it; there
// the current folder at least leaves the search.
inline void LimitDllSearchToSystemFolder() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto set_default_directories =
        reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (set_default_directories == nullptr ||
        !set_default_directories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        SetDllDirectoryW(L"");
    }
}

// A Windows DLL by file name, from the system folder only. The systems that lack the
// search flag reject it as an invalid parameter; there the full path does the same, and
// the altered search path sends that DLL's own imports to the system folder too.
inline HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (const HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L'\\' + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace vessmark
