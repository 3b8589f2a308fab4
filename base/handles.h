#pragma once
// Owners for Win32 handles, in the manner of WIL: each frees its handle exactly once, on
// every path, with the call that handle needs. Header-only, so the window layer, the
// registry accessor, the tests and the benchmarks all use the same owners.

#include <windows.h>

#include "base/unique_any.h"

namespace vessmark {

// CloseHandle's two owners differ in what "none" is: CreateFile, CreateToolhelp32Snapshot
// and their kin fail with INVALID_HANDLE_VALUE, the rest (processes, threads) with null.
using unique_handle = unique_any<HANDLE, ::CloseHandle>;
using unique_hfile = unique_any<HANDLE, ::CloseHandle, -1>;
using unique_hfind = unique_any<HANDLE, ::FindClose, -1>;
using unique_hkey = unique_any<HKEY, ::RegCloseKey>;
using unique_hdc = unique_any<HDC, ::DeleteDC>;  // memory DCs; a window's is unique_hdc_window
using unique_hglobal = unique_any<HGLOBAL, ::GlobalFree>;
using unique_hbitmap = unique_any<HBITMAP, ::DeleteObject>;
using unique_hwnd = unique_any<HWND, ::DestroyWindow>;
using unique_hfont = unique_any<HFONT, ::DeleteObject>;
using unique_hbrush = unique_any<HBRUSH, ::DeleteObject>;
using unique_hicon = unique_any<HICON, ::DestroyIcon>;
using unique_hmodule = unique_any<HMODULE, ::FreeLibrary>;

// A window's device context (GetDC; a null window gives the screen's), released to
// that window (ReleaseDC).
class unique_hdc_window {
  public:
    explicit unique_hdc_window(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~unique_hdc_window() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    unique_hdc_window(const unique_hdc_window&) = delete;
    unique_hdc_window& operator=(const unique_hdc_window&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context for a scope: the one it replaced is put back
// at the scope's end, before the context is released or the object deleted.
class unique_select_object {
  public:
    unique_select_object(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~unique_select_object() {
        if (previous_) SelectObject(dc_, previous_);
    }
    unique_select_object(const unique_select_object&) = delete;
    unique_select_object& operator=(const unique_select_object&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace vessmark
