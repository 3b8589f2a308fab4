// DayZ ids written and read: Base64 (RFC 4648) of 32 bytes.

#include "identity/dayz_id.h"

#include <array>

namespace vessmark {

namespace {

constexpr std::string_view kUrlSafe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each character's 6 bits, both alphabets' 62 and 63 included; 0xFF for any other.
constexpr std::array<std::uint8_t, 256> kDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (std::size_t i = 0; i < kUrlSafe.size(); ++i) {
        values[static_cast<unsigned char>(kUrlSafe[i])] = static_cast<std::uint8_t>(i);
    }
    values['+'] = 62;
    values['/'] = 63;
    return values;
}();

// The digits a text of 43 or 44 Base64 characters can be that close to a DayZ id's.
constexpr std::size_t kNearShortest = 40;
constexpr std::size_t kNearLongest = 48;

}  // namespace

void WriteDayzId(std::span<char, kDayzIdLength> at, const DayzBytes& digest) {
    std::size_t out = 0;
    // 30 bytes in ten groups of three, then two bytes and the '='.
    for (std::size_t i = 0; i + 3 <= digest.size(); i += 3) {
        const std::uint32_t group =
            std::uint32_t{digest[i]} << 16 | std::uint32_t{digest[i + 1]} << 8 | digest[i + 2];
        at[out++] = kUrlSafe[group >> 18];
        at[out++] = kUrlSafe[group >> 12 & 63];
        at[out++] = kUrlSafe[group >> 6 & 63];
        at[out++] = kUrlSafe[group & 63];
    }
    const std::uint32_t last = std::uint32_t{digest[30]} << 16 | std::uint32_t{digest[31]} << 8;
    at[out++] = kUrlSafe[last >> 18];
    at[out++] = kUrlSafe[last >> 12 & 63];
    at[out++] = kUrlSafe[last >> 6 & 63];
    at[out] = '=';
}

void AppendDayzId(std::string& out, std::uint64_t id64) {
    const std::size_t at = out.size();
    out.resize(at + kDayzIdLength);
    WriteDayzId(std::span<char, kDayzIdLength>(out.data() + at, kDayzIdLength), DayzDigestOf(id64));
}

DayzText ReadDayzId(std::string_view text) {
    DayzText read;
    if (text.size() < kNearShortest || text.size() > kNearLongest) return read;
    bool url_safe = false;
    bool standard = false;
    std::size_t padding = text.size();
    std::size_t others = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            if (padding == text.size()) padding = i;
            continue;
        }
        others += kDigitValues[static_cast<unsigned char>(c)] == 0xFF;
        url_safe |= c == '-' || c == '_';
        standard |= c == '+' || c == '/';
    }
    if (others != 0) {
        // One character amiss in a text of a DayZ id's length: a typo.
        const bool near =
            others == 1 && (text.size() == kDayzIdLength || text.size() == kDayzIdLength - 1);
        read.problem = near ? DayzTextProblem::Character : DayzTextProblem::Unlike;
        return read;
    }
    const bool padded = text.size() == kDayzIdLength && padding == kDayzIdLength - 1;
    if (padding != text.size() && !padded) {
        // An '=' before the last character, or after the 43 digits of a longer text.
        read.problem =
            padding + 1 < text.size() ? DayzTextProblem::Padding : DayzTextProblem::Length;
        return read;
    }
    if (text.size() != kDayzIdLength - 1 && !padded) {
        read.problem = DayzTextProblem::Length;
        return read;
    }
    if (url_safe && standard) {
        read.problem = DayzTextProblem::Alphabets;
        return read;
    }
    // 43 digits of 6 bits: 258, of which the last 2 must be zero.
    std::size_t byte = 0;
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < kDayzIdLength - 1; ++i) {
        bits = bits << 6 | kDigitValues[static_cast<unsigned char>(text[i])];
        held += 6;
        if (held >= 8) {
            held -= 8;
            read.digest[byte++] = static_cast<std::uint8_t>(bits >> held);
            bits &= (1u << held) - 1;
        }
    }
    read.problem = bits != 0 ? DayzTextProblem::LastDigit : DayzTextProblem::None;
    return read;
}

}  // namespace vessmark
