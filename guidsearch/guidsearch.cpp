// The portable part of the search, without threads: the lane table, the targets run
// backwards to their compare words, the filter the lanes test them with, and the check of
// every candidate against the real GUID. The per-CPU scans are in lanes_*.cpp, the
// threads in find_guids.cpp.

#include "guidsearch/scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "guidsearch/lanes.h"

namespace vessmark {

namespace guidsearch {

namespace {

// Step n (48..63) changes register r = (4 - n % 4) % 4 of a, b, c, d to
// B + rotl(A + I(B, C, D) + word + sine, shift), where B, C, D are the next three
// registers, which it leaves as they were: A comes back from the new value. Returns A
// plus the step's word, for the word (or the part of it) the caller knows.
std::uint32_t UndoStep(std::uint32_t (&s)[4], int step) {
    const int r = (4 - step % 4) % 4;
    const std::uint32_t b = s[(r + 1) % 4], c = s[(r + 2) % 4], d = s[(r + 3) % 4];
    return std::rotr(s[r] - b, kMd5Shift[step]) - (c ^ (b | ~d)) - kMd5Sine[step];
}

}  // namespace

State55 ReverseToStep55(const std::uint8_t (&digest)[16]) {
    State55 state;
    std::uint32_t(&s)[4] = state.r;
    for (int i = 0; i < 4; ++i) {
        s[i] = (std::uint32_t{digest[4 * i]} | std::uint32_t{digest[4 * i + 1]} << 8 |
                std::uint32_t{digest[4 * i + 2]} << 16 | std::uint32_t{digest[4 * i + 3]} << 24) -
               kMd5Init[i];
    }
    for (int step = 63; step >= 56; --step) {
        const int r = (4 - step % 4) % 4;
        s[r] = UndoStep(s, step) - FixedWord(kMd5Word[step]);
    }
    return state;
}

std::uint32_t ReverseToWord51(const State55& state) {
    std::uint32_t s[4] = {state.r[0], state.r[1], state.r[2], state.r[3]};
    return UndoStep(s, 55);
}

std::uint32_t ReverseToWord44(const State55& state, std::uint32_t upper_half) {
    std::uint32_t s[4] = {state.r[0], state.r[1], state.r[2], state.r[3]};
    s[1] = UndoStep(s, 55) - (kMessageWord1 | upper_half);  // word 1
    for (int step = 54; step >= 49; --step) {
        const int r = (4 - step % 4) % 4;
        s[r] = UndoStep(s, step) - FixedWord(kMd5Word[step]);
    }
    return UndoStep(s, 48);
}

namespace {

// The register state XCR0 must show the operating system saving: XMM and YMM (bits 1,
// 2) for AVX2; for AVX-512 also its mask registers and both parts of its wider state
// (bits 5..7).
constexpr std::uint64_t kYmmState = 0x6;
constexpr std::uint64_t kZmmState = 0xE6;

bool Always(const CpuFeatures&) {
    return true;
}
[[maybe_unused]] bool RunsAvx2(const CpuFeatures& cpu) {
    return cpu.osxsave && cpu.avx && cpu.avx2 && (cpu.xcr0 & kYmmState) == kYmmState;
}
// lanes_avx512.cpp is built for F, BW and VL: the compiler may use any of them.
[[maybe_unused]] bool RunsAvx512(const CpuFeatures& cpu) {
    return RunsAvx2(cpu) && cpu.avx512f && cpu.avx512bw && cpu.avx512vl &&
           (cpu.xcr0 & kZmmState) == kZmmState;
}

// The lane table. A new width is its lanes_<name>.cpp (its primitives, kernel.h),
// its scan's declaration in lanes.h, its row here and its file in CMakeLists.txt.
constexpr LaneWidth kLaneTable[] = {
    {"scalar", 1, &ScanScalar, &Always},
#if VESSMARK_GUIDSEARCH_X86
    // Every x86-64 CPU has SSE2, and every 64-bit system saves its registers.
    {"sse2", 4, &ScanSse2, &Always},
    {"avx2", 8, &ScanAvx2, &RunsAvx2},
    {"avx512", 16, &ScanAvx512, &RunsAvx512},
#endif
#if VESSMARK_GUIDSEARCH_WASM128
    // A module that holds SIMD128 compiles only where the browser has it.
    {"wasm128", 4, &ScanWasm128, &Always},
#endif
};

constexpr bool NarrowestFirst() {
    for (std::size_t i = 1; i < std::size(kLaneTable); ++i) {
        if (kLaneTable[i].width <= kLaneTable[i - 1].width) return false;
    }
    return kLaneTable[0].width == 1;
}
static_assert(NarrowestFirst(), "the widest supported row is the default");

const LaneWidth& Row(GuidLanes lanes) {
    return kLaneTable[lanes.row < std::size(kLaneTable) ? lanes.row : 0];
}

const std::vector<GuidLanes>& Supported() {
#if VESSMARK_GUIDSEARCH_X86
    static const std::vector<GuidLanes> supported = LanesFor(ReadCpuFeatures());
#else
    static const std::vector<GuidLanes> supported = LanesFor(CpuFeatures{});
#endif
    return supported;
}

bool IsSupported(GuidLanes lanes) {
    const std::vector<GuidLanes>& supported = Supported();
    return std::find(supported.begin(), supported.end(), lanes) != supported.end();
}

struct Entry {
    std::uint32_t word;
    std::uint32_t target;
};

}  // namespace

// The targets as the lanes and the hit check need them. Up to Filter::kMaxDirect
// targets: their states after step 55, from which each upper half's words come. More:
// a bitmap of at most 128 KiB, or past that at most 4 bytes per target, and per target
// an entry 8, the directory at most 8, found 8 (and the result's 8: 36 in all).
class Targets {
  public:
    explicit Targets(std::span<const GuidBytes> digests)
        : digests_(digests), found_(new std::atomic<std::uint64_t>[digests.size()]()) {
        StepKeys(filter_.step_keys);
        const bool few = digests.size() <= Filter::kMaxDirect;
        if (!few) entries_.reserve(digests.size());
        for (std::size_t i = 0; i < digests.size(); ++i) {
            std::uint8_t digest[16];
            std::copy(digests[i].begin(), digests[i].end(), digest);
            const State55 state = ReverseToStep55(digest);
            if (few) {
                states_.push_back(state);
            } else {
                entries_.push_back({ReverseToWord51(state), static_cast<std::uint32_t>(i)});
            }
        }
        if (few) {
            filter_.word44 = true;
            filter_.direct_count = static_cast<std::uint32_t>(states_.size());
            return;
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& x, const Entry& y) { return x.word < y.word; });
        // A directory by the words' top bits, about one entry per slot.
        directory_bits_ = static_cast<unsigned>(std::bit_width(entries_.size()));
        directory_.assign((std::size_t{1} << directory_bits_) + 1, 0);
        for (const Entry& e : entries_) ++directory_[Slot(e.word) + 1];
        for (std::size_t i = 1; i < directory_.size(); ++i) directory_[i] += directory_[i - 1];
        // 256 bits per target as long as the bitmap stays within 128 KiB, in the core's
        // own cache; past that, 16 bits per target: a bitmap out of cache costs more in
        // misses than it saves in checks. With two bits per target in one 32-bit block, a
        // random word passes one time in some 10^5 at 256 bits per target, 60 at 16.
        // (The sizes tried: bench/README.md.)
        const auto bits_for = [&](std::size_t per_target) {
            return static_cast<unsigned>(std::bit_width(entries_.size() * per_target - 1));
        };
        // 2^22 blocks at most: the block's number and the bits' numbers share no bit.
        const unsigned bits = std::clamp(bits_for(256), 10u, std::clamp(bits_for(16), 20u, 27u));
        bitmap_.assign(std::size_t{1} << (bits - 5), 0);
        filter_.bitmap_shift = 32 - (bits - 5);
        for (const Entry& e : entries_)
            bitmap_[e.word >> filter_.bitmap_shift] |= BitmapMask(e.word);
        filter_.bitmap = bitmap_.data();
    }

    const Filter& filter() const { return filter_; }
    // Few targets: their words for this upper half into filter, a thread's own copy.
    void ForUpperHalf(std::uint32_t upper_half, Filter& filter) const {
        for (std::size_t i = 0; i < states_.size(); ++i) {
            filter.direct[i] = ReverseToWord44(states_[i], upper_half);
        }
    }
    std::size_t size() const { return digests_.size(); }
    std::size_t found() const { return found_count_.load(std::memory_order_relaxed); }
    std::optional<AccountNumber> AccountOf(std::size_t target) const {
        const std::uint64_t value = found_[target].load(std::memory_order_relaxed);
        if (value == 0) return std::nullopt;
        return static_cast<AccountNumber>(value - 1);
    }

    // An account whose compare word passed the filter: the targets with that word
    // whose GUID the account really has are found.
    void Check(AccountNumber account, std::uint32_t word) {
        std::optional<GuidBytes> guid;
        auto check = [&](std::uint32_t target) {
            if (!guid) guid = GuidDigestOf(SteamId64Of(account));
            if (*guid != digests_[target]) return;
            std::uint64_t expected = 0;
            if (found_[target].compare_exchange_strong(expected, std::uint64_t{account} + 1)) {
                found_count_.fetch_add(1, std::memory_order_relaxed);
            }
        };
        if (!states_.empty()) {
            // Few: word 44 matched one of them, almost surely the target's own.
            for (std::uint32_t i = 0; i < states_.size(); ++i) check(i);
            return;
        }
        const std::uint32_t slot = Slot(word);
        for (std::uint32_t i = directory_[slot]; i < directory_[slot + 1]; ++i) {
            if (entries_[i].word == word) check(entries_[i].target);
        }
    }

  private:
    std::uint32_t Slot(std::uint32_t word) const {
        return directory_bits_ == 0 ? 0 : word >> (32 - directory_bits_);
    }

    std::span<const GuidBytes> digests_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> found_;  // account + 1; 0 not found
    std::atomic<std::size_t> found_count_{0};
    std::vector<State55> states_;  // few targets
    std::vector<Entry> entries_;   // many, by word
    unsigned directory_bits_ = 0;
    std::vector<std::uint32_t> directory_;  // entries of slot s: [s], [s + 1]
    std::vector<std::uint32_t> bitmap_;
    Filter filter_;
};

namespace {

void CheckHit(void* context, std::uint32_t account, std::uint32_t word) {
    static_cast<Targets*>(context)->Check(account, word);
}

}  // namespace

std::span<const LaneWidth> LaneTable() {
    return kLaneTable;
}

std::vector<GuidLanes> LanesFor(const CpuFeatures& cpu) {
    std::vector<GuidLanes> lanes;
    for (std::size_t row = 0; row < std::size(kLaneTable); ++row) {
        if (kLaneTable[row].runs(cpu)) lanes.push_back(GuidLanes{static_cast<std::uint8_t>(row)});
    }
    return lanes;
}

}  // namespace guidsearch

std::string_view GuidLanesName(GuidLanes lanes) {
    return guidsearch::Row(lanes).name;
}

std::optional<GuidLanes> GuidLanesNamed(std::string_view name) {
    for (GuidLanes lanes : AllGuidLanes()) {
        if (GuidLanesName(lanes) == name) return lanes;
    }
    return std::nullopt;
}

unsigned GuidLaneWidth(GuidLanes lanes) {
    return guidsearch::Row(lanes).width;
}

std::vector<GuidLanes> AllGuidLanes() {
    std::vector<GuidLanes> all;
    for (std::size_t row = 0; row < guidsearch::LaneTable().size(); ++row) {
        all.push_back(GuidLanes{static_cast<std::uint8_t>(row)});
    }
    return all;
}

std::vector<GuidLanes> SupportedGuidLanes() {
    return guidsearch::Supported();
}

GuidLanes DefaultGuidLanes() {
    // For the tests and the benchmark only: VESSMARK_GUID_LANES=<a row's name> forces a
    // narrower path than the CPU's widest.
    if (const char* forced = std::getenv("VESSMARK_GUID_LANES")) {
        const std::optional<GuidLanes> lanes = GuidLanesNamed(forced);
        if (lanes && guidsearch::IsSupported(*lanes)) return *lanes;
    }
    return guidsearch::Supported().back();
}

GuidScan::GuidScan(std::span<const GuidBytes> targets)
    : targets_(std::make_unique<guidsearch::Targets>(targets)) {}

GuidScan::~GuidScan() = default;

void GuidScan::Scan(AccountNumber first, AccountNumber last, GuidLanes lanes) {
    using namespace guidsearch;
    const ScanFn scan = Row(IsSupported(lanes) ? lanes : GuidLanes{}).scan;
    Filter filter = targets_->filter();  // this scan's own: few targets' words change
    const HitSink sink{&CheckHit, targets_.get()};
    // One upper half at a time: word 1 is fixed within it.
    for (std::uint64_t at = first; at <= last;) {
        const std::uint64_t half_end =
            std::min<std::uint64_t>(std::uint64_t{last} + 1, (at | 0xFFFFu) + 1);
        if (filter.word44) targets_->ForUpperHalf(static_cast<std::uint32_t>(at >> 16), filter);
        scan(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(half_end - at), filter,
             sink);
        at = half_end;
    }
}

std::size_t GuidScan::size() const {
    return targets_->size();
}

std::size_t GuidScan::found() const {
    return targets_->found();
}

std::optional<AccountNumber> GuidScan::AccountOf(std::size_t target) const {
    return targets_->AccountOf(target);
}

double GuidSearchRatePerThread(GuidLanes lanes) {
    using namespace guidsearch;
    const ScanFn scan = Row(IsSupported(lanes) ? lanes : GuidLanes{}).scan;
    Filter none;
    StepKeys(none.step_keys);
    const HitSink sink;
    // Long enough for the clock, short enough to go unnoticed: grows until 20 ms.
    std::uint32_t count = 4096;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        for (std::uint32_t at = 0; at < count; at += 65536) {
            scan(0x40000000u + at, std::min<std::uint32_t>(65536, count - at), none, sink);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() >= 0.02 || count >= (1u << 26))
            return count / std::max(took.count(), 1e-9);
        count *= 4;
    }
}

}  // namespace vessmark
