// The search on threads, for vessmark-id: the lane this CPU runs, the accounts handed out
// piece by piece to every thread, progress and cancel. The targets, the filter and the
// check are targets.cpp's, the lane table lane_table.cpp's, the per-CPU scans
// lanes_*.cpp's.

#include "guidsearch/guidsearch.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "guidsearch/lanes.h"
#include "guidsearch/rate.h"
#include "guidsearch/targets.h"

namespace vessmark {

namespace guidsearch {

namespace {

const LaneWidth& Row(GuidLanes lanes) {
    const std::span<const LaneWidth> table = LaneTable();
    return table[lanes.row < table.size() ? lanes.row : 0];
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

// Every thread takes this many accounts at a time, then looks at the stop flags again:
// small enough that a cancel is seen within a fraction of a second even in plain
// integers, large enough that taking a piece costs nothing beside it.
constexpr unsigned kPieceBits = 20;

}  // namespace

std::vector<GuidLanes> LanesFor(const CpuFeatures& cpu) {
    std::vector<GuidLanes> lanes;
    const std::span<const LaneWidth> table = LaneTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].runs(cpu)) lanes.push_back(GuidLanes{static_cast<std::uint8_t>(row)});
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
    // For the tests and the benchmark only: VESSMARK_GUID_LANES=scalar|sse2|avx2|avx512
    // forces a narrower path than the CPU's widest.
    if (const char* forced = std::getenv("VESSMARK_GUID_LANES")) {
        const std::optional<GuidLanes> lanes = GuidLanesNamed(forced);
        if (lanes && guidsearch::IsSupported(*lanes)) return *lanes;
    }
    return guidsearch::Supported().back();
}

namespace guidsearch {
namespace {

// The search for GUIDs and DayZ ids: accounts of guids, then of dayz.
GuidSearchResult Search(std::span<const GuidBytes> guids, std::span<const DayzBytes> dayz,
                        const GuidSearchOptions& options) {
    GuidSearchResult result;
    result.lanes =
        options.lanes && IsSupported(*options.lanes) ? *options.lanes : DefaultGuidLanes();
    const ScanFn scan = Row(result.lanes).scan;
    const DayzScanFn dayz_scan = Row(result.lanes).dayz_scan;
    const AccountNumber first = std::min(options.first, options.last);
    const AccountNumber last = std::max(options.first, options.last);
    const std::uint64_t total = std::uint64_t{last} - first + 1;

    Targets set(guids);
    // DayZ's only when there are some: its digits' table and bitmap cost the GUIDs nothing.
    std::optional<DayzTargets> dayz_set;
    if (!dayz.empty()) dayz_set.emplace(dayz);
    const std::size_t target_count = guids.size() + dayz.size();
    const auto found = [&] { return set.found() + (dayz_set ? dayz_set->found() : 0); };
    std::atomic<std::uint32_t> next_piece{first >> kPieceBits};
    const std::uint32_t last_piece = last >> kPieceBits;
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = 0;

    auto work = [&] {
        ScanFilter filter(set);
        for (;;) {
            if (stop.load(std::memory_order_relaxed) ||
                (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed))) {
                break;
            }
            const std::uint32_t piece = next_piece.fetch_add(1, std::memory_order_relaxed);
            if (piece > last_piece) break;
            const std::uint64_t begin =
                std::max<std::uint64_t>(first, std::uint64_t{piece} << kPieceBits);
            const std::uint64_t end = std::min<std::uint64_t>(
                std::uint64_t{last} + 1, std::uint64_t{piece + 1} << kPieceBits);
            if (set.size() != 0) ScanRange(set, scan, filter, begin, end);
            if (dayz_set) ScanDayzRange(*dayz_set, dayz_scan, begin, end);
            done.fetch_add(end - begin, std::memory_order_relaxed);
            if (options.stop_when_all_found && found() == target_count) {
                stop.store(true, std::memory_order_relaxed);
            }
        }
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };

    unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
    jobs = std::max(jobs, 1u);
    if (target_count == 0) jobs = 0;

    // Every thread started is joined on every way out, an exception's too: a joinable
    // std::thread destroyed ends the program.
    std::vector<std::thread> threads;
    threads.reserve(jobs);  // so that keeping a started thread cannot throw
    struct JoinAll {
        std::vector<std::thread>& threads;
        std::atomic<bool>& stop;
        ~JoinAll() {
            stop.store(true, std::memory_order_relaxed);
            for (std::thread& thread : threads) thread.join();
        }
    } join_all{threads, stop};

    // A thread that cannot be started (a process's limit, too little memory for its
    // stack) leaves the search to those that could.
    std::exception_ptr start_failure;
    for (unsigned i = 0; i < jobs; ++i) {
        {
            std::lock_guard lock(mutex);
            ++running;
        }
        std::thread thread;
        try {
            thread = options.start_thread ? options.start_thread(work) : std::thread(work);
        } catch (...) {
            start_failure = std::current_exception();
        }
        if (!thread.joinable()) {
            std::lock_guard lock(mutex);
            --running;
            break;
        }
        threads.push_back(std::move(thread));
    }
    if (threads.empty() && jobs != 0) {
        if (start_failure) std::rethrow_exception(start_failure);
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "no search thread could be started");
    }
    {
        std::unique_lock lock(mutex);
        while (running != 0) {
            if (finished.wait_for(lock, options.progress_interval, [&] { return running == 0; })) {
                break;
            }
            if (options.progress) {
                lock.unlock();
                options.progress({done.load(), total, found()});
                lock.lock();
            }
        }
    }

    result.threads = static_cast<unsigned>(threads.size());
    result.accounts_done = done.load();
    result.cancelled = options.cancel != nullptr && options.cancel->load() &&
                       found() != target_count && result.accounts_done < total;
    result.accounts.reserve(target_count);
    for (std::size_t i = 0; i < guids.size(); ++i) result.accounts.push_back(set.AccountOf(i));
    for (std::size_t i = 0; i < dayz.size(); ++i) result.accounts.push_back(dayz_set->AccountOf(i));
    if (options.progress) options.progress({result.accounts_done, total, found()});
    return result;
}

}  // namespace
}  // namespace guidsearch

GuidSearchResult FindGuids(std::span<const GuidBytes> targets, const GuidSearchOptions& options) {
    return guidsearch::Search(targets, {}, options);
}

GuidSearchResult FindGuids(std::span<const AccountDigest> targets,
                           const GuidSearchOptions& options) {
    std::vector<GuidBytes> guids;
    std::vector<DayzBytes> dayz;
    for (const AccountDigest& target : targets) {
        if (const auto* guid = std::get_if<GuidBytes>(&target)) {
            guids.push_back(*guid);
        } else {
            dayz.push_back(std::get<DayzBytes>(target));
        }
    }
    GuidSearchResult result = guidsearch::Search(guids, dayz, options);
    // Back to the order given: the GUIDs' answers come first, the DayZ ids' after.
    std::vector<std::optional<AccountNumber>> accounts;
    accounts.reserve(targets.size());
    std::size_t next_guid = 0, next_dayz = guids.size();
    for (const AccountDigest& target : targets) {
        accounts.push_back(result.accounts[target.index() == 0 ? next_guid++ : next_dayz++]);
    }
    result.accounts = std::move(accounts);
    return result;
}

double GuidSearchRatePerThread(GuidLanes lanes) {
    using namespace guidsearch;
    const auto seconds = [] {
        const std::chrono::duration<double> since =
            std::chrono::steady_clock::now().time_since_epoch();
        return since.count();
    };
    const GuidBytes target = kRateTarget;
    Targets targets({&target, 1});
    ScanFilter filter(targets);
    return ScanRate(targets, Row(IsSupported(lanes) ? lanes : GuidLanes{}).scan, filter, seconds);
}

double DayzSearchRatePerThread(GuidLanes lanes) {
    using namespace guidsearch;
    const auto seconds = [] {
        const std::chrono::duration<double> since =
            std::chrono::steady_clock::now().time_since_epoch();
        return since.count();
    };
    const DayzBytes target = kDayzRateTarget;
    DayzTargets targets({&target, 1});
    return DayzScanRate(targets, Row(IsSupported(lanes) ? lanes : GuidLanes{}).dayz_scan, seconds);
}

void GuidDigests(GuidLanes lanes, std::span<const std::uint64_t> ids,
                 std::span<GuidBytes> digests) {
    static_assert(sizeof(GuidBytes) == 16, "a digest is its 16 bytes, nothing around them");
    const guidsearch::LaneWidth& row =
        guidsearch::Row(guidsearch::IsSupported(lanes) ? lanes : DefaultGuidLanes());
    row.digests(ids.data(), std::min(ids.size(), digests.size()),
                reinterpret_cast<std::uint8_t*>(digests.data()));
}

void DayzDigests(GuidLanes lanes, std::span<const std::uint64_t> ids,
                 std::span<DayzBytes> digests) {
    static_assert(sizeof(DayzBytes) == 32, "a digest is its 32 bytes, nothing around them");
    const guidsearch::LaneWidth& row =
        guidsearch::Row(guidsearch::IsSupported(lanes) ? lanes : DefaultGuidLanes());
    row.dayz_digests(ids.data(), std::min(ids.size(), digests.size()),
                     reinterpret_cast<std::uint8_t*>(digests.data()));
}

}  // namespace vessmark
