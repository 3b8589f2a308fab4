// The page's WebAssembly SIMD128 lanes for DayZ's ids (SHA-256) against plain integers and
// against digests written out by hand, as a wasm32-wasi program run by Node
// (lanes_wasm_test.mjs): the page's own lane file, built as the page builds it. No
// GoogleTest for this target: a table of cases and a line a failure.
//
// The digests, from Python's hashlib:
//   hashlib.sha256(str(76561197960265728 + account).encode()).hexdigest()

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
    std::string_view digest;
};
// Both ends, a share's last id and the next (34271, 34272), a last digit's (34279, 34280).
constexpr Known kKnown[] = {
    {0u, "24235286eb06e3500b0472f0aa602ee7020d3143151a218e36352a71c61d8782"},
    {1u, "71cb96229108ad7ff0983e55b2d844adfd6a3506c42bb21d1ba7cbd489782ae0"},
    {34271u, "7b12ef0822dafb014e4a1d6c1fd6ca89f5158e3ca4e584f33c3e6b1fd6bdcde7"},
    {34272u, "0c63ff240bf222cb01f1d4f01a2f4da2275c41b5c0ba2bd81bb3a8f4e79059f6"},
    {34279u, "081006ea547617c73ef521116bd00dc973fd508b79eb88c218f0069c0c0f44ac"},
    {34280u, "3a2e5127cd836c5a2e3906d309f074b6321f8075fcd29c0bdc10e6092a2bb7b5"},
    {99999u, "c838f0f8285720cc67aa648c172df8314a9aa261feb9f3f51c78a3fe6d79b7ba"},
    {2147483648u, "d6f14c326fff66444b04ea40656bbe099068be941624279067ed4bd4e1f7e29d"},
    {4294967294u, "f46a39f29317247cf9e2cd00032f0eed96310e49afe652c9ecfe5682db375324"},
    {4294967295u, "3d094cf1f40bb55790ee2598f9baa701cb9292f03465cbf7006f38aaa11d7344"},
};

DayzBytes Bytes(std::string_view hex) {
    DayzBytes bytes{};
    const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    }
    return bytes;
}

// Found at their accounts, directly and in a bitmap, over ranges that end at each account
// or start there.
void FindsTheDigestsWrittenOut(DayzScanFn scan) {
    std::vector<DayzBytes> all;
    for (const Known& known : kKnown) all.push_back(Bytes(known.digest));
    FilterPlan bitmap;
    bitmap.max_direct = 0;
    for (const FilterPlan& plan : {FilterPlan{}, bitmap}) {
        DayzTargets ends(all, plan);
        DayzTargets starts(all, plan);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::uint64_t account = kKnown[i].account;
            ScanDayzRange(ends, scan, account >= 1000 ? account - 1000 : 0, account + 1);
            Expect(ends.AccountOf(i) == kKnown[i].account, "found at the range's end", i, account);
            ScanDayzRange(starts, scan, account,
                          std::min<std::uint64_t>(account + 777, 1ull << 32));
            Expect(starts.AccountOf(i) == kKnown[i].account, "found at the range's start", i,
                   account);
        }
        Expect(starts.found() == all.size(), "every one found", starts.found(), all.size());
    }
}

struct Hit {
    std::uint32_t number, word;
    bool operator==(const Hit&) const = default;
};
void Record(void* context, std::uint32_t number, std::uint32_t word) {
    static_cast<std::vector<Hit>*>(context)->push_back({number, word});
}

// Every id's word 57 the same as plain integers' (a bitmap that lets every word through),
// for counts that end inside a register, in shares at both ends and in between.
void AgreesWithPlainIntegers(DayzScanFn scan) {
    static std::uint32_t every[1u << 10];
    for (std::uint32_t& block : every) block = ~0u;
    Filter all;
    all.bitmap = every;
    all.bitmap_shift = 22;
    const DayzTargets none(std::span<const DayzBytes>{});
    struct Range {
        std::uint64_t share;
        unsigned digit;
        std::uint32_t first, count;
    };
    const Range ranges[] = {{765611979602, 8, 6572, 3428}, {765611979602, 0, 0, 10000},
                            {765612022552, 3, 0, 3303},    {765612000000, 5, 9999, 1},
                            {765612000000, 9, 13, 7},      {765611999999, 1, 4242, 4099}};
    for (const Range& range : ranges) {
        const DayzShare share = MakeDayzShare(range.share, range.digit, none.four_digits());
        std::vector<Hit> wide, plain;
        scan(share, range.first, range.count, all, HitSink{&Record, &wide});
        DayzScanScalar(share, range.first, range.count, all, HitSink{&Record, &plain});
        Expect(plain.size() == range.count, "every id passes", range.first, plain.size());
        Expect(wide == plain, "word 57 as plain integers'", range.share, range.first);
    }
}

}  // namespace

int main() {
    DayzScanFn wasm128 = nullptr;
    for (const LaneWidth& row : LaneTable()) {
        if (row.name == "wasm128") wasm128 = row.dayz_scan;
    }
    Expect(wasm128 != nullptr, "the lane table has wasm128's DayZ scan");
    if (wasm128 == nullptr) return 1;
    FindsTheDigestsWrittenOut(wasm128);
    AgreesWithPlainIntegers(wasm128);
    std::printf("%s: wasm128's SHA-256 against plain integers and hashlib's digests\n",
                failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
