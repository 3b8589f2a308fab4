#pragma once
// The registry accessor over the Win32 registry API (HKEY_CURRENT_USER).

#include <windows.h>

#include <memory>
#include <utility>

#include "activeuser/activeuser.h"

namespace vessmark {

// Owns an open registry key and closes it when it goes.
class unique_hkey {
  public:
    unique_hkey() = default;
    explicit unique_hkey(HKEY key) : key_(key) {}
    unique_hkey(unique_hkey&& other) noexcept : key_(other.release()) {}
    unique_hkey& operator=(unique_hkey&& other) noexcept {
        reset(other.release());
        return *this;
    }
    unique_hkey(const unique_hkey&) = delete;
    unique_hkey& operator=(const unique_hkey&) = delete;
    ~unique_hkey() { reset(); }

    HKEY get() const { return key_; }
    HKEY release() { return std::exchange(key_, nullptr); }
    void reset(HKEY key = nullptr) {
        if (key_) RegCloseKey(key_);
        key_ = key;
    }
    explicit operator bool() const { return key_ != nullptr; }

  private:
    HKEY key_ = nullptr;
};

class Win32RegistryAccessor final : public RegistryAccessor {
  public:
    bool OpenKey(std::wstring_view path, std::uint32_t access) override;
    bool QueryValue(std::wstring_view name, std::array<std::uint8_t, 4>& buffer,
                    std::uint32_t& type) override;

  private:
    unique_hkey key_;
};

}  // namespace vessmark
