// Any text given to the decimal parser and the GUID derivation either yields the right
// value and digest or fails with exactly the conversion error; nothing else is allowed.
// The digest is checked against OpenSSL's, fed the same bytes in two pieces so the
// project's MD5 also sees every way of splitting its input across Update calls.

#include <openssl/md5.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "identity/identity.h"
#include "identity/md5.h"

namespace {

[[noreturn]] void Fail(std::string_view what, std::string_view input) {
    std::fprintf(stderr, "fuzz_identity: %.*s (input of %zu bytes)\n",
                 static_cast<int>(what.size()), what.data(), input.size());
    std::abort();
}

// A second parser: std::from_chars must take the whole text, which accepts exactly an
// optional '-' and one or more decimal digits in range.
std::optional<std::int64_t> ReferenceParse(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string ReferenceHex(const unsigned char* digest) {
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < MD5_DIGEST_LENGTH; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

std::string ReferenceMd5Hex(std::span<const std::uint8_t> data) {
    std::array<unsigned char, MD5_DIGEST_LENGTH> digest;
    MD5(data.data(), data.size(), digest.data());
    return ReferenceHex(digest.data());
}

void CheckDigestInPieces(std::span<const std::uint8_t> data) {
    const std::size_t split = data.empty() ? 0 : data[0] % (data.size() + 1);
    vessmark::Md5 md5;
    md5.Update(data.first(split));
    md5.Update(data.subspan(split));
    const vessmark::Md5Digest digest = md5.Final();
    if (ReferenceHex(digest.data()) != ReferenceMd5Hex(data)) Fail("MD5 in two pieces differs", {});
}

void CheckParseAndGuid(std::string_view text) {
    const std::optional<std::int64_t> expected = ReferenceParse(text);
    const std::string message = "'" + std::string(text) + "' is not a valid integer value";
    // what() is a C string: text with a zero byte reads only up to it, as the error box
    // would show it.
    const std::string_view shown(message.c_str());

    try {
        const std::int64_t value = vessmark::StrToInt64(text);
        if (!expected) Fail("StrToInt64 accepted text that is not an integer", text);
        if (value != *expected) Fail("StrToInt64 returned the wrong value", text);
    } catch (const vessmark::EConvertError& e) {
        if (expected) Fail("StrToInt64 rejected an integer", text);
        if (e.what() != shown) Fail("StrToInt64's error message is not the expected one", text);
    }

    try {
        const std::string guid = vessmark::GuidFromSteamId64(text);
        if (!expected) Fail("GuidFromSteamId64 accepted text that is not an integer", text);
        std::array<std::uint8_t, 10> input{'B', 'E'};
        auto bits = static_cast<std::uint64_t>(*expected);
        for (std::size_t i = 2; i < input.size(); ++i, bits >>= 8) {
            input[i] = static_cast<std::uint8_t>(bits);
        }
        if (guid != ReferenceMd5Hex(input)) Fail("GuidFromSteamId64 gave the wrong digest", text);
    } catch (const vessmark::EConvertError& e) {
        if (expected) Fail("GuidFromSteamId64 rejected an integer", text);
        if (e.what() != shown)
            Fail("GuidFromSteamId64's error message is not the expected one", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckParseAndGuid({reinterpret_cast<const char*>(data), size});
    CheckDigestInPieces(bytes);
    if (vessmark::Md5HexLower({reinterpret_cast<const char*>(data), size}) !=
        ReferenceMd5Hex(bytes)) {
        Fail("Md5HexLower differs", {});
    }
    return 0;
}
