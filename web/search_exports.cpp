// The page's search for GUIDs and DayZ ids: a module of its own, one instance in each Web Worker,
// each scanning the shares of the accounts the page hands it. guidsearch/'s portable part does all
// of it (the targets, the filter, the lanes, the check), as for vessmark-id's threads; here are
// only plain C functions over the module's memory.
//
// A module apart from the converter's because it is built with WebAssembly SIMD, which a
// browser without it refuses as a whole: the converter's module has none, and converts
// everywhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "guidsearch/rate.h"
#include "web/search_runtime.h"

namespace vessmark {
namespace {

struct Search {
    std::vector<GuidBytes> digests;
    std::optional<guidsearch::Targets> targets;
    std::optional<guidsearch::ScanFilter> filter;
    guidsearch::ScanFn scan = nullptr;
    // DayZ's ids (SHA-256), searched in the same pass; numbered after the GUIDs.
    std::vector<DayzBytes> dayz;
    std::optional<guidsearch::DayzTargets> dayz_targets;
    guidsearch::DayzScanFn dayz_scan = nullptr;
    std::vector<std::uint8_t> reported;  // 1: the target's account was handed to the page
    std::vector<std::uint32_t> found;    // target, account; what vs_take_found gives
};

// Never destroyed: a module's static destructor would be registered with atexit, which
// brings libc's allocator in (search_runtime.cpp).
[[clang::no_destroy]] Search search;

// At most this many targets a vs_take_found: the area stays small however many there are.
constexpr std::size_t kTakeAtOnce = 4096;

}  // namespace
}  // namespace vessmark

using vessmark::search;

#define VESSMARK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The page's clock, performance.now() in milliseconds: the module's one import.
extern "C" __attribute__((import_module("page"), import_name("now"))) double PageNow();

// An area for count targets' digests, 16 bytes each, which the page fills.
// The memory of the search before is given back.
VESSMARK_EXPORT(vs_targets) std::uint8_t* vs_targets(std::uint32_t count) {
    search.filter.reset();
    search.targets.reset();
    search.dayz_targets.reset();
    search.digests = {};
    search.dayz = {};
    search.reported = {};
    search.found = {};
    vessmark::web::ReleaseAllMemory();
    search.digests.assign(count, vessmark::GuidBytes{});
    return count != 0 ? search.digests.front().data() : nullptr;
}

// After vs_targets, an area for count DayZ ids' digests (SHA-256), 32 bytes each, which
// the page fills: targets vs_targets' count and on, in vs_take_found.
VESSMARK_EXPORT(vs_dayz_targets) std::uint8_t* vs_dayz_targets(std::uint32_t count) {
    search.dayz.assign(count, vessmark::DayzBytes{});
    return count != 0 ? search.dayz.front().data() : nullptr;
}

// The targets written are made ready to scan with the lane table's row (the widest
// when out of range: 0xFFFFFFFF).
VESSMARK_EXPORT(vs_prepare) void vs_prepare(std::uint32_t row) {
    const auto table = vessmark::guidsearch::LaneTable();
    const auto& lanes = table[row < table.size() ? row : table.size() - 1];
    search.scan = lanes.scan;
    search.dayz_scan = lanes.dayz_scan;
    search.targets.emplace(search.digests);
    search.filter.emplace(*search.targets);
    // DayZ's digits' table and filter only when there are DayZ ids.
    if (!search.dayz.empty()) search.dayz_targets.emplace(search.dayz);
    search.reported.assign(search.digests.size() + search.dayz.size(), 0);
    search.found.clear();
}

// Accounts first .. first + count - 1 scanned (first + count at most 2^32).
VESSMARK_EXPORT(vs_scan) void vs_scan(std::uint32_t first, std::uint32_t count) {
    if (!search.targets) return;
    const std::uint64_t end = std::uint64_t{first} + count;
    if (end > (std::uint64_t{1} << 32)) return;
    // GUIDs' lanes unless there are only DayZ ids: with no target at all, as before.
    if (!search.digests.empty() || !search.dayz_targets) {
        vessmark::guidsearch::ScanRange(*search.targets, search.scan, *search.filter, first, end);
    }
    if (search.dayz_targets) {
        vessmark::guidsearch::ScanDayzRange(*search.dayz_targets, search.dayz_scan, first, end);
    }
}

// The targets found since the last call, at most kTakeAtOnce of them: their number; at
// vs_taken, two words each, the target's index and its account.
VESSMARK_EXPORT(vs_take_found) std::uint32_t vs_take_found() {
    search.found.clear();
    if (!search.targets) return 0;
    for (std::size_t i = 0; i < search.reported.size(); ++i) {
        if (search.found.size() == 2 * vessmark::kTakeAtOnce) break;
        if (search.reported[i]) continue;
        const std::size_t guids = search.digests.size();
        if (const auto account = i < guids ? search.targets->AccountOf(i)
                                           : search.dayz_targets->AccountOf(i - guids)) {
            search.reported[i] = 1;
            search.found.push_back(static_cast<std::uint32_t>(i));
            search.found.push_back(*account);
        }
    }
    return static_cast<std::uint32_t>(search.found.size() / 2);
}
VESSMARK_EXPORT(vs_taken) const std::uint32_t* vs_taken() {
    return search.found.data();
}

// Accounts a second this worker searches with the lane table's row (the widest when out
// of range), measured as vessmark-id measures a thread's: the search's targets are
// replaced by the rate's one.
VESSMARK_EXPORT(vs_rate) double vs_rate(std::uint32_t row) {
    vs_targets(1);
    search.digests.front() = vessmark::guidsearch::kRateTarget;
    vs_prepare(row);
    return vessmark::guidsearch::ScanRate(*search.targets, search.scan, *search.filter,
                                          [] { return PageNow() / 1000; });
}

// The same for DayZ's ids (a search of both takes the time of each added): the search's
// targets are replaced by the rate's DayZ id.
VESSMARK_EXPORT(vs_dayz_rate) double vs_dayz_rate(std::uint32_t row) {
    vs_targets(0);
    vs_dayz_targets(1);
    search.dayz.front() = vessmark::guidsearch::kDayzRateTarget;
    vs_prepare(row);
    return vessmark::guidsearch::DayzScanRate(*search.dayz_targets, search.dayz_scan,
                                              [] { return PageNow() / 1000; });
}
