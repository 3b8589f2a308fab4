#pragma once
// MD5 message digest (RFC 1321). Digests bytes exactly as given: zero bytes and
// bytes from 0x80 up are data like any other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "identity/md5_constants.h"

namespace vessmark {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5 {
  public:
    Md5() = default;
    void Update(std::span<const std::uint8_t> data);
    void Update(std::string_view text) {
        Update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // Finishes the digest; the object must not be updated afterwards.
    Md5Digest Final();

  private:
    void Blocks(const std::uint8_t* data, std::size_t count);

    std::array<std::uint32_t, 4> state_{kMd5Init[0], kMd5Init[1], kMd5Init[2], kMd5Init[3]};
    std::uint64_t length_ = 0;  // bytes digested so far
    std::array<std::uint8_t, 64> buffer_{};
};

Md5Digest Md5Of(std::span<const std::uint8_t> data);
inline Md5Digest Md5Of(std::string_view text) {
    return Md5Of({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace vessmark
