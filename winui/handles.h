#pragma once
// Owners for Win32 handles: each frees its handle exactly once, on every path, with the
// call that handle needs. Header-only, so the registry accessor, the tests and the
// benchmarks use the same owners as the window layer.

#include <windows.h>

#include <utility>

namespace vessmark {

template <class Handle, auto Free>
class unique_any {
  public:
    unique_any() = default;
    explicit unique_any(Handle handle) : handle_(handle) {}
    unique_any(unique_any&& other) noexcept : handle_(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        reset(other.release());
        return *this;
    }
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    ~unique_any() { reset(); }

    Handle get() const { return handle_; }
    Handle release() { return std::exchange(handle_, nullptr); }
    void reset(Handle handle = nullptr) {
        if (handle_) Free(handle_);
        handle_ = handle;
    }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    Handle handle_ = nullptr;
};

inline void DeleteGdiObject(HGDIOBJ object) {
    DeleteObject(object);
}
inline void DestroyWindowHandle(HWND window) {
    DestroyWindow(window);
}
inline void DestroyIconHandle(HICON icon) {
    DestroyIcon(icon);
}
inline void FreeModuleHandle(HMODULE module) {
    FreeLibrary(module);
}

inline void CloseKernelHandle(HANDLE handle) {
    CloseHandle(handle);
}
inline void CloseKeyHandle(HKEY key) {
    RegCloseKey(key);
}
inline void DeleteDcHandle(HDC dc) {
    DeleteDC(dc);
}
inline void FreeGlobalHandle(HGLOBAL memory) {
    GlobalFree(memory);
}

using unique_handle = unique_any<HANDLE, CloseKernelHandle>;  // processes, threads, files
using unique_hkey = unique_any<HKEY, CloseKeyHandle>;
using unique_hdc = unique_any<HDC, DeleteDcHandle>;  // memory DCs, not window DCs
using unique_hglobal = unique_any<HGLOBAL, FreeGlobalHandle>;
using unique_hbitmap = unique_any<HBITMAP, DeleteGdiObject>;
using unique_hwnd = unique_any<HWND, DestroyWindowHandle>;
using unique_hfont = unique_any<HFONT, DeleteGdiObject>;
using unique_hbrush = unique_any<HBRUSH, DeleteGdiObject>;
using unique_hicon = unique_any<HICON, DestroyIconHandle>;
using unique_hmodule = unique_any<HMODULE, FreeModuleHandle>;

}  // namespace vessmark
