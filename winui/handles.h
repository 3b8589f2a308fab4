#pragma once
// Owners for the Win32 handles the program makes: each frees its handle exactly once,
// on every path, with the call that handle needs. Header-only: the registry accessor
// uses the same owner for its key.

#include <windows.h>

#include <utility>

namespace vessmark {

template <class Handle, auto Free>
class unique_handle {
  public:
    unique_handle() = default;
    explicit unique_handle(Handle handle) : handle_(handle) {}
    unique_handle(unique_handle&& other) noexcept : handle_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    ~unique_handle() { reset(); }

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

using unique_hwnd = unique_handle<HWND, DestroyWindowHandle>;
using unique_hfont = unique_handle<HFONT, DeleteGdiObject>;
using unique_hbrush = unique_handle<HBRUSH, DeleteGdiObject>;
using unique_hicon = unique_handle<HICON, DestroyIconHandle>;
using unique_hmodule = unique_handle<HMODULE, FreeModuleHandle>;

}  // namespace vessmark
