// Which lane widths this x86-64 CPU can run. A width needs the CPU's instructions and
// the operating system's promise to save its registers (XCR0), which the compilers'
// own checks include.

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

#include "guidsearch/lanes.h"

namespace vessmark::guidsearch {

#if defined(_MSC_VER) && !defined(__clang__)

namespace {

struct CpuFeatures {
    bool avx2 = false;
    bool avx512 = false;
};

CpuFeatures Detect() {
    CpuFeatures features;
    int regs[4];
    __cpuid(regs, 0);
    if (regs[0] < 7) return features;
    __cpuid(regs, 1);
    const bool osxsave = (regs[2] & (1 << 27)) != 0;
    const bool avx = (regs[2] & (1 << 28)) != 0;
    if (!osxsave || !avx) return features;
    const unsigned long long xcr0 = _xgetbv(0);
    __cpuidex(regs, 7, 0);
    // XMM and YMM state (bits 1, 2); opmask and both halves of ZMM state (bits 5..7).
    features.avx2 = (xcr0 & 0x6) == 0x6 && (regs[1] & (1 << 5)) != 0;
    const bool avx512f = (regs[1] & (1 << 16)) != 0;
    const bool avx512bw = (regs[1] & (1 << 30)) != 0;
    const bool avx512vl = (regs[1] & (1 << 31)) != 0;
    features.avx512 = features.avx2 && (xcr0 & 0xE6) == 0xE6 && avx512f && avx512bw && avx512vl;
    return features;
}

const CpuFeatures& Features() {
    static const CpuFeatures features = Detect();
    return features;
}

}  // namespace

bool CpuHasAvx2() {
    return Features().avx2;
}
bool CpuHasAvx512() {
    return Features().avx512;
}

#else

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
bool CpuHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}

#endif

}  // namespace vessmark::guidsearch
