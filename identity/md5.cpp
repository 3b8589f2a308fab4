// MD5 as RFC 1321 describes it. The 64 steps are written out, each a template on its
// number that takes its constants from md5_constants.h at compile time, so the compiler
// keeps the whole block in registers; the rounds form one dependency chain, so this is as
// fast as the algorithm goes without SIMD across messages.

#include "identity/md5.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vessmark {

namespace {

inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    }
    return v;
}

// Each step n is a = b + rotl(a + f(b, c, d) + x[kMd5Word[n]] + kMd5Sine[n], kMd5Shift[n]).
// Only b comes from the step just before, so everything that does not need b is summed
// first and the path through b is kept as short as each round function allows.
template <int N>
inline void StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  const std::uint32_t (&x)[16]) {
    a += x[kMd5Word[N]] + kMd5Sine[N];
    a += d ^ (b & (c ^ d));
    a = b + std::rotl(a, kMd5Shift[N]);
}

// G's two halves select disjoint bits, so they can be added instead of or-ed, and the
// half without b is added before b is known.
template <int N>
inline void StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  const std::uint32_t (&x)[16]) {
    a += x[kMd5Word[N]] + kMd5Sine[N];
    a += c & ~d;
    a += b & d;
    a = b + std::rotl(a, kMd5Shift[N]);
}

template <int N>
inline void StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  const std::uint32_t (&x)[16]) {
    a += x[kMd5Word[N]] + kMd5Sine[N];
    a += b ^ (c ^ d);
    a = b + std::rotl(a, kMd5Shift[N]);
}

template <int N>
inline void StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  const std::uint32_t (&x)[16]) {
    a += x[kMd5Word[N]] + kMd5Sine[N];
    a += c ^ (b | ~d);
    a = b + std::rotl(a, kMd5Shift[N]);
}

void Transform(std::array<std::uint32_t, 4>& state, const std::uint8_t* block) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32(block + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    StepF<0>(a, b, c, d, x);
    StepF<1>(d, a, b, c, x);
    StepF<2>(c, d, a, b, x);
    StepF<3>(b, c, d, a, x);
    StepF<4>(a, b, c, d, x);
    StepF<5>(d, a, b, c, x);
    StepF<6>(c, d, a, b, x);
    StepF<7>(b, c, d, a, x);
    StepF<8>(a, b, c, d, x);
    StepF<9>(d, a, b, c, x);
    StepF<10>(c, d, a, b, x);
    StepF<11>(b, c, d, a, x);
    StepF<12>(a, b, c, d, x);
    StepF<13>(d, a, b, c, x);
    StepF<14>(c, d, a, b, x);
    StepF<15>(b, c, d, a, x);

    StepG<16>(a, b, c, d, x);
    StepG<17>(d, a, b, c, x);
    StepG<18>(c, d, a, b, x);
    StepG<19>(b, c, d, a, x);
    StepG<20>(a, b, c, d, x);
    StepG<21>(d, a, b, c, x);
    StepG<22>(c, d, a, b, x);
    StepG<23>(b, c, d, a, x);
    StepG<24>(a, b, c, d, x);
    StepG<25>(d, a, b, c, x);
    StepG<26>(c, d, a, b, x);
    StepG<27>(b, c, d, a, x);
    StepG<28>(a, b, c, d, x);
    StepG<29>(d, a, b, c, x);
    StepG<30>(c, d, a, b, x);
    StepG<31>(b, c, d, a, x);

    StepH<32>(a, b, c, d, x);
    StepH<33>(d, a, b, c, x);
    StepH<34>(c, d, a, b, x);
    StepH<35>(b, c, d, a, x);
    StepH<36>(a, b, c, d, x);
    StepH<37>(d, a, b, c, x);
    StepH<38>(c, d, a, b, x);
    StepH<39>(b, c, d, a, x);
    StepH<40>(a, b, c, d, x);
    StepH<41>(d, a, b, c, x);
    StepH<42>(c, d, a, b, x);
    StepH<43>(b, c, d, a, x);
    StepH<44>(a, b, c, d, x);
    StepH<45>(d, a, b, c, x);
    StepH<46>(c, d, a, b, x);
    StepH<47>(b, c, d, a, x);

    StepI<48>(a, b, c, d, x);
    StepI<49>(d, a, b, c, x);
    StepI<50>(c, d, a, b, x);
    StepI<51>(b, c, d, a, x);
    StepI<52>(a, b, c, d, x);
    StepI<53>(d, a, b, c, x);
    StepI<54>(c, d, a, b, x);
    StepI<55>(b, c, d, a, x);
    StepI<56>(a, b, c, d, x);
    StepI<57>(d, a, b, c, x);
    StepI<58>(c, d, a, b, x);
    StepI<59>(b, c, d, a, x);
    StepI<60>(a, b, c, d, x);
    StepI<61>(d, a, b, c, x);
    StepI<62>(c, d, a, b, x);
    StepI<63>(b, c, d, a, x);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void Md5::Blocks(const std::uint8_t* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Transform(state_, data + 64 * i);
}

void Md5::Update(std::span<const std::uint8_t> data) {
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    std::size_t used = length_ % 64;
    length_ += n;

    if (used != 0) {
        const std::size_t take = std::min(n, 64 - used);
        std::memcpy(buffer_.data() + used, p, take);
        p += take;
        n -= take;
        used += take;
        if (used < 64) return;
        Blocks(buffer_.data(), 1);
    }
    // Whole blocks straight from the caller's memory, without copying.
    Blocks(p, n / 64);
    p += n / 64 * 64;
    n %= 64;
    if (n != 0) std::memcpy(buffer_.data(), p, n);
}

Md5Digest Md5::Final() {
    const std::uint64_t bits = length_ * 8;
    const std::size_t used = length_ % 64;
    // Pad with 0x80 and zeros to 56 bytes mod 64, then the bit length, little-endian.
    std::array<std::uint8_t, 72> tail{};
    tail[0] = 0x80;
    const std::size_t pad = (used < 56 ? 56 : 120) - used;
    for (int i = 0; i < 8; ++i) tail[pad + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Update({tail.data(), pad + 8});

    Md5Digest digest;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (8 * j));
    }
    return digest;
}

Md5Digest Md5Of(std::span<const std::uint8_t> data) {
    Md5 md5;
    md5.Update(data);
    return md5.Final();
}

}  // namespace vessmark
