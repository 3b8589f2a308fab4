// SHA-256 as FIPS 180-4 describes it, one message at a time. The search hashes many
// accounts side by side in guidsearch/'s lanes; this is the reference the converter and the
// tests use.

#include "identity/sha256.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace vessmark {

namespace {

std::uint32_t LoadBig32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

void Transform(std::uint32_t (&state)[8], const std::uint8_t* block) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) w[t] = LoadBig32(block + 4 * t);
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 =
            std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 =
            std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
        const std::uint32_t ch = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + ch + kSha256Round[t] + w[t];
        const std::uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
        const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + s0 + maj;
    }
    state[0] += a, state[1] += b, state[2] += c, state[3] += d;
    state[4] += e, state[5] += f, state[6] += g, state[7] += h;
}

}  // namespace

Sha256Digest Sha256(std::span<const std::uint8_t> data) {
    std::uint32_t state[8];
    std::memcpy(state, kSha256Init, sizeof state);
    std::size_t whole = data.size() / 64;
    for (std::size_t i = 0; i < whole; ++i) Transform(state, data.data() + 64 * i);

    // The rest, 0x80, zeros, and the length in bits big-endian: one block, or two when
    // the rest leaves fewer than 9 bytes free.
    std::uint8_t tail[128] = {};
    const std::size_t rest = data.size() - 64 * whole;
    if (rest != 0) std::memcpy(tail, data.data() + 64 * whole, rest);
    tail[rest] = 0x80;
    const std::size_t tail_size = rest + 9 <= 64 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tail_size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    for (std::size_t i = 0; i < tail_size; i += 64) Transform(state, tail + i);

    Sha256Digest digest;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * j));
    }
    return digest;
}

DayzBytes DayzDigestOf(std::uint64_t id64) {
    char text[20];
    char* end = text + sizeof text;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + id64 % 10);
        id64 /= 10;
    } while (id64 != 0);
    return Sha256(std::string_view(p, static_cast<std::size_t>(end - p)));
}

}  // namespace vessmark
