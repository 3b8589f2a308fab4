// The WebAssembly SIMD128 lanes against plain integers and against GUIDs written out
// here, in the page's own build (preset web), run by Node's WASI (run_wasi.mjs): every
// account's compare word through a filter that lets all pass, the few-targets words, and
// whole searches over the space's ends and random upper halves. No GoogleTest for
// WebAssembly here: a failed check prints itself, and the exit status counts them.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "guidsearch/lanes.h"
#include "guidsearch/scan.h"
#include "identity/identity.h"

namespace vessmark {
namespace {

int failures = 0;

void Check(bool ok, const char* what, std::uint32_t first, std::uint32_t count) {
    if (ok) return;
    ++failures;
    std::printf("FAILED: %s, accounts %u + %u\n", what, first, count);
}

struct Hit {
    std::uint32_t account, word;
    bool operator==(const Hit&) const = default;
};

void Collect(void* hits, std::uint32_t account, std::uint32_t word) {
    static_cast<std::vector<Hit>*>(hits)->push_back({account, word});
}

std::vector<Hit> Hits(guidsearch::ScanFn scan, std::uint32_t first, std::uint32_t count,
                      const guidsearch::Filter& filter) {
    std::vector<Hit> hits;
    scan(first, count, filter, guidsearch::HitSink{&Collect, &hits});
    return hits;
}

struct Range {
    std::uint32_t first, count;  // within one upper half
};

std::vector<Range> Ranges() {
    std::vector<Range> ranges = {
        {0, 1},           {0, 65536},           {1, 13},
        {65535, 1},       {65536, 12},          {0x7FFFFFFD, 3},
        {0x80000000u, 5}, {0xFFFF0000u, 65536}, {0xFFFFFFF0u, 16},
        {0xFFFFFFFFu, 1}, {0xFFFFFFFAu, 6},
    };
    std::mt19937 random(20241216);
    for (int i = 0; i < 12; ++i) {
        const std::uint32_t upper = random() & 0xFFFF;
        const std::uint32_t low = random() & 0xFFFF;
        const std::uint32_t count = 1 + random() % std::min<std::uint32_t>(700, 65536 - low);
        ranges.push_back({upper << 16 | low, count});
    }
    return ranges;
}

// Many targets' compare word (b after step 51 plus word 1) for every account: a bitmap
// all ones lets every word through, so every lane's word is compared, and the range's
// ends are where the lanes past its end must be masked off.
void EveryWordMatchesPlainIntegers(guidsearch::ScanFn simd) {
    std::vector<std::uint32_t> all(32, ~std::uint32_t{0});
    guidsearch::Filter filter;
    guidsearch::StepKeys(filter.step_keys);
    filter.bitmap = all.data();
    filter.bitmap_shift = 27;  // 32 blocks
    for (const Range& r : Ranges()) {
        const std::vector<Hit> hits = Hits(simd, r.first, r.count, filter);
        Check(hits == Hits(&guidsearch::ScanScalar, r.first, r.count, filter),
              "every word: SIMD128 and plain integers differ", r.first, r.count);
        bool forward = hits.size() == r.count;
        for (std::uint32_t i = 0; forward && i < r.count; ++i) {
            forward = hits[i].account == r.first + i &&
                      hits[i].word == guidsearch::ForwardWord51(r.first + i);
        }
        Check(forward, "every word: not the forward steps' words", r.first, r.count);
    }
}

// Few targets' word (a after step 44 plus word 0), compared directly.
void FewTargetsWordsMatchPlainIntegers(guidsearch::ScanFn simd) {
    for (const Range& r : Ranges()) {
        guidsearch::Filter filter;
        guidsearch::StepKeys(filter.step_keys);
        filter.word44 = true;
        const std::uint32_t picks[] = {r.first, r.first + r.count / 2, r.first + r.count - 1};
        for (std::uint32_t account : picks) {
            filter.direct[filter.direct_count++] = guidsearch::ForwardWord44(account);
        }
        const std::vector<Hit> hits = Hits(simd, r.first, r.count, filter);
        Check(hits == Hits(&guidsearch::ScanScalar, r.first, r.count, filter),
              "few targets: SIMD128 and plain integers differ", r.first, r.count);
        for (std::uint32_t account : picks) {
            bool found = false;
            for (const Hit& hit : hits) found |= hit.account == account;
            Check(found, "few targets: a target's account not hit", r.first, r.count);
        }
    }
}

// Whole searches for GUIDs written out here (MD5 of "BE" and the SteamID64, from
// Python's hashlib), few and many at once.
void FindsGuidsWrittenOut(GuidLanes lanes) {
    const struct {
        AccountNumber account;
        std::string_view guid;
    } known[] = {
        {0, "4fc867abf98b934e9e7eeaf15170258c"},
        {1, "74ae012b5407e0a3cc2cd82ec1f8ba7d"},
        {65535, "288744e0b1e3f158ca7efaf9f56e9392"},
        {65536, "37ab71d921a2ff4be0d3029fc0546304"},
        {2147483648u, "4f070128fd4a7ed014d494c1363fade1"},
        {4294967295u, "c6bcf755d1687164e88c3755eb045391"},
    };
    const Range searched[] = {{0, 70000}, {2147483640u, 20}, {0xFFFF0000u, 65536}};
    for (bool many : {false, true}) {
        std::vector<GuidBytes> targets;
        for (const auto& k : known) targets.push_back(*ParseGuidHex(k.guid));
        // Past eight targets the bitmap: the same accounts, and some outside the ranges.
        if (many) {
            for (AccountNumber a = 100000; a < 100020; ++a)
                targets.push_back(GuidDigestOf(SteamId64Of(a)));
        }
        GuidScan scan(targets);
        for (const Range& r : searched) scan.Scan(r.first, r.first + (r.count - 1), lanes);
        for (std::size_t i = 0; i < std::size(known); ++i) {
            Check(scan.AccountOf(i) == std::optional<AccountNumber>(known[i].account),
                  many ? "many targets: a GUID written out not found"
                       : "few targets: a GUID written out not found",
                  known[i].account, 1);
        }
        Check(scan.found() == std::size(known), "found another account's GUID", 0, 0);
    }
}

int Run() {
    const std::optional<GuidLanes> wasm128 = GuidLanesNamed("wasm128");
    if (!wasm128) {
        std::printf("FAILED: no wasm128 row in the lane table\n");
        return 1;
    }
    Check(DefaultGuidLanes() == *wasm128, "the default lanes are not the widest", 0, 0);
    Check(GuidLaneWidth(*wasm128) == 4, "wasm128 is not four accounts a register", 0, 0);
    const guidsearch::ScanFn simd = guidsearch::LaneTable()[wasm128->row].scan;
    EveryWordMatchesPlainIntegers(simd);
    FewTargetsWordsMatchPlainIntegers(simd);
    FindsGuidsWrittenOut(*wasm128);
    std::printf("%s: %d failed\n", failures == 0 ? "passed" : "FAILED", failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace vessmark

int main() {
    return vessmark::Run();
}
