#pragma once
// The registry accessor over the Win32 registry API (HKEY_CURRENT_USER).

#include <windows.h>

#include "activeuser/activeuser.h"
#include "base/handles.h"

namespace vessmark {

class Win32RegistryAccessor final : public RegistryAccessor {
  public:
    bool OpenKey(std::wstring_view path, std::uint32_t access) override;
    bool QueryValue(std::wstring_view name, std::array<std::uint8_t, 4>& buffer,
                    std::uint32_t& type, std::uint32_t& size) override;

  private:
    unique_hkey key_;
};

}  // namespace vessmark
