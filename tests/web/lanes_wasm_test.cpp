// The WebAssembly SIMD128 lane width against plain integers and against GUIDs written out
// by hand, as a wasm32-wasi program run by Node (lanes_wasm_test.mjs, node:wasi): the
// page's own lane file, built as the page builds it, outside a browser. No GoogleTest for
// this target: a table of cases and a line a failure.
//
// The GUIDs, from Python's hashlib:
//   hashlib.md5(b'BE' + (76561197960265728 + account).to_bytes(8, 'little')).hexdigest()

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "guidsearch/targets.h"

namespace {

using namespace vessmark;
using namespace vessmark::guidsearch;

int failures = 0;

void Expect(bool ok, const char* what, std::uint64_t a = 0, std::uint64_t b = 0) {
    if (ok) return;
    ++failures;
    std::printf("FAIL: %s (%llu, %llu)\n", what, static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
}

struct Known {
    AccountNumber account;
    std::string_view guid;
};
constexpr Known kKnown[] = {
    {0, "4fc867abf98b934e9e7eeaf15170258c"},
    {1, "74ae012b5407e0a3cc2cd82ec1f8ba7d"},
    {65535, "288744e0b1e3f158ca7efaf9f56e9392"},
    {65536, "37ab71d921a2ff4be0d3029fc0546304"},
    {12229257, "8d3cb34e5ac9dc18d1971fa3378d3c0c"},
    {2147483647, "dc6338d4d0121308a163cec4d444eea0"},
    {2147483648, "4f070128fd4a7ed014d494c1363fade1"},
    {4294967294, "491c2b5952e76959af34e770c050a255"},
    {4294967295, "c6bcf755d1687164e88c3755eb045391"},
};

ScanFn Lane(std::string_view name) {
    for (const LaneWidth& row : LaneTable()) {
        if (row.name == name) return row.scan;
    }
    return nullptr;
}

struct Hit {
    std::uint32_t account, word;
    bool operator==(const Hit&) const = default;
};
void Record(void* context, std::uint32_t account, std::uint32_t word) {
    static_cast<std::vector<Hit>*>(context)->push_back({account, word});
}

// Every hit of a scan over first .. first + count - 1 (one upper half).
std::vector<Hit> Hits(ScanFn scan, std::uint32_t first, std::uint32_t count, const Filter& filter) {
    std::vector<Hit> hits;
    scan(first, count, filter, HitSink{&Record, &hits});
    return hits;
}

// The targets run backwards from the digests written out: found at their accounts, by
// every way of comparing them (step 44 directly, step 44 in a bitmap, steps 51 and 52 in
// bitmaps) with the page's lanes, over ranges that end at each account or start there.
void FindsTheGuidsWrittenOut(ScanFn scan) {
    std::vector<GuidBytes> all;
    for (const Known& known : kKnown) all.push_back(*ParseGuidHex(known.guid));
    struct Way {
        FilterPlan plan;
        std::size_t size;
        Compare compare;
    };
    const Way ways[] = {
        {{}, 1, Compare::Direct44},
        {{}, 9, Compare::Direct44},
        {{.max_direct = 8}, 9, Compare::Bitmap44},
        {{.max_direct = 0, .max_word44 = 0}, 9, Compare::Words51},
    };
    for (const Way& way : ways) {
        const std::size_t size = way.size;
        const std::span<const GuidBytes> digests(all.data(), size);
        Targets targets(digests, way.plan);
        Expect(targets.compare() == way.compare, "path by count", size);
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t account = kKnown[i].account;
            ScanFilter filter(targets);
            // A range ending at the account, then one starting at it.
            const std::uint64_t before = account >= 1000 ? account - 1000 : 0;
            ScanRange(targets, scan, filter, before, account + 1);
            Expect(targets.AccountOf(i) == kKnown[i].account, "found at the range's end", size,
                   account);
        }
        Targets again(digests, way.plan);
        for (std::size_t i = 0; i < size; ++i) {
            ScanFilter filter(again);
            const std::uint64_t account = kKnown[i].account;
            ScanRange(again, scan, filter, account,
                      std::min<std::uint64_t>(account + 777, 1ull << 32));
            Expect(again.AccountOf(i) == kKnown[i].account, "found at the range's start", size,
                   account);
        }
        Expect(again.found() == size, "every one found", again.found(), size);
    }
}

// Every account's compare word of step 51 the same as plain integers' (a bitmap that
// lets every word through), and step 44's hits the same for words taken from accounts:
// at both ends of the accounts, with counts that end inside a register, and at random
// upper halves.
void AgreesWithPlainIntegers(ScanFn scan, ScanFn scalar) {
    static std::uint32_t every[1u << 10];
    for (std::uint32_t& block : every) block = ~0u;
    Filter all;
    StepKeys(all.step_keys);
    all.bitmap = every;
    all.bitmap_shift = 22;

    struct Range {
        std::uint32_t first, count;
    };
    std::vector<Range> ranges = {
        {0, 65536}, {0xFFFF0000u, 65536}, {0xFFFFFFF0u, 16}, {0xFFFFFFFFu, 1}, {0, 1},
        {65535, 1}, {65536, 13},          {0x7FFFFFFDu, 3},  {0x80000000u, 5}};
    std::uint32_t seed = 0x2545F491u;
    for (int i = 0; i < 16; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t first = seed & 0xFFFF0000u;
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t offset = seed & 0xFFFFu;
        ranges.push_back({first | offset, std::min<std::uint32_t>(4099, 65536 - offset)});
    }
    for (const Range& range : ranges) {
        const std::vector<Hit> expected = Hits(scalar, range.first, range.count, all);
        Expect(expected.size() == range.count, "every account passes", range.first,
               expected.size());
        Expect(Hits(scan, range.first, range.count, all) == expected, "step 51's words",
               range.first, range.count);
        for (const Hit& hit : expected) {
            if (hit.word != ForwardWord51(hit.account)) {
                Expect(false, "step 51's word forwards", hit.account, hit.word);
                break;
            }
        }

        Filter few;
        StepKeys(few.step_keys);
        few.word44 = true;
        for (std::uint32_t i = 0; i < Filter::kMaxDirect && i < range.count; ++i) {
            few.direct[few.direct_count++] = ForwardWord44(range.first + i * (range.count / 8));
        }
        const std::vector<Hit> hits = Hits(scan, range.first, range.count, few);
        Expect(hits == Hits(scalar, range.first, range.count, few), "step 44's hits", range.first,
               range.count);
        Expect(hits.size() >= std::min<std::uint32_t>(range.count, 1), "step 44 finds its own",
               range.first, hits.size());
    }
}

}  // namespace

int main() {
    const ScanFn wasm128 = Lane("wasm128");
    Expect(wasm128 != nullptr, "the lane table has wasm128");
    if (wasm128 == nullptr) return 1;
    FindsTheGuidsWrittenOut(wasm128);
    AgreesWithPlainIntegers(wasm128, &ScanScalar);
    std::printf("%s: wasm128 against plain integers and hashlib's GUIDs\n",
                failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
