#pragma once
// The one owner of a handle, in the manner of WIL: it frees its handle exactly once, on
// every path, with the call that handle needs. Portable; the Win32 owners built on it
// are in base/handles.h, the POSIX file descriptor's in base/unique_fd.h.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace vessmark {

// Invalid is the value the handle's API gives for "none", as an integer because
// INVALID_HANDLE_VALUE, a cast pointer, cannot be a template argument: 0 for most
// handles, -1 for CreateFile's, FindFirstFile's and a file descriptor.
template <class Handle, auto Free, std::intptr_t Invalid = 0>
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

    static Handle invalid() {
        if constexpr (std::is_pointer_v<Handle>) {
            return reinterpret_cast<Handle>(Invalid);
        } else {
            return static_cast<Handle>(Invalid);
        }
    }

    Handle get() const { return handle_; }
    Handle release() { return std::exchange(handle_, invalid()); }
    void reset(Handle handle = invalid()) {
        if (handle_ != invalid()) Free(handle_);
        handle_ = handle;
    }
    // For a call that hands a new handle back through a pointer: frees the one held,
    // then lends the empty slot.
    Handle* put() {
        reset();
        return &handle_;
    }
    explicit operator bool() const { return handle_ != invalid(); }

  private:
    Handle handle_ = invalid();
};

}  // namespace vessmark
