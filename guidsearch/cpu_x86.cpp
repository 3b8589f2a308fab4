// What this x86-64 CPU and its operating system offer, read and nothing more: which lane
// widths that allows is the lane table's (guidsearch.cpp, LanesFor).

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#else
#include <cpuid.h>
#endif

#include "guidsearch/lanes.h"

namespace vessmark::guidsearch {

namespace {

struct CpuidRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuidRegisters Cpuid(std::uint32_t leaf) {
    CpuidRegisters r;
#if defined(_MSC_VER) && !defined(__clang__)
    int regs[4];
    __cpuidex(regs, static_cast<int>(leaf), 0);
    r = {static_cast<std::uint32_t>(regs[0]), static_cast<std::uint32_t>(regs[1]),
         static_cast<std::uint32_t>(regs[2]), static_cast<std::uint32_t>(regs[3])};
#else
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
#endif
    return r;
}

// Only where CPUID says OSXSAVE: elsewhere the instruction faults.
std::uint64_t Xcr0() {
#if defined(_MSC_VER) && !defined(__clang__)
    return _xgetbv(0);
#else
    // Written out: the compilers' _xgetbv wants the whole file built for XSAVE.
    std::uint32_t low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return std::uint64_t{high} << 32 | low;
#endif
}

bool Bit(std::uint32_t value, int bit) {
    return (value >> bit & 1) != 0;
}

}  // namespace

CpuFeatures ReadCpuFeatures() {
    CpuFeatures cpu;
    const std::uint32_t max_leaf = Cpuid(0).eax;
    const CpuidRegisters leaf1 = Cpuid(1);
    cpu.osxsave = Bit(leaf1.ecx, 27);
    cpu.avx = Bit(leaf1.ecx, 28);
    if (cpu.osxsave) cpu.xcr0 = Xcr0();
    if (max_leaf >= 7) {
        const CpuidRegisters leaf7 = Cpuid(7);
        cpu.avx2 = Bit(leaf7.ebx, 5);
        cpu.avx512f = Bit(leaf7.ebx, 16);
        cpu.avx512bw = Bit(leaf7.ebx, 30);
        cpu.avx512vl = Bit(leaf7.ebx, 31);
    }
    return cpu;
}

}  // namespace vessmark::guidsearch
