// The search on threads of its own: the accounts cut into pieces that every thread takes
// in turn from one counter, progress reported on the calling thread, and the threads
// joined on every way out. One piece's scan is GuidScan's (guidsearch.cpp).

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "guidsearch/guidsearch.h"

namespace vessmark {

namespace {

// Every thread takes this many accounts at a time, then looks at the stop flags again:
// small enough that a cancel is seen within a fraction of a second even in plain
// integers, large enough that taking a piece costs nothing beside it.
constexpr unsigned kPieceBits = 20;

}  // namespace

GuidSearchResult FindGuids(std::span<const GuidBytes> targets, const GuidSearchOptions& options) {
    GuidSearchResult result;
    const std::vector<GuidLanes> supported = SupportedGuidLanes();
    result.lanes = options.lanes && std::find(supported.begin(), supported.end(), *options.lanes) !=
                                        supported.end()
                       ? *options.lanes
                       : DefaultGuidLanes();
    const AccountNumber first = std::min(options.first, options.last);
    const AccountNumber last = std::max(options.first, options.last);
    const std::uint64_t total = std::uint64_t{last} - first + 1;

    GuidScan set(targets);
    std::atomic<std::uint32_t> next_piece{first >> kPieceBits};
    const std::uint32_t last_piece = last >> kPieceBits;
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = 0;

    auto work = [&] {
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
            set.Scan(static_cast<AccountNumber>(begin), static_cast<AccountNumber>(end - 1),
                     result.lanes);
            done.fetch_add(end - begin, std::memory_order_relaxed);
            if (options.stop_when_all_found && set.found() == set.size() && set.size() != 0) {
                stop.store(true, std::memory_order_relaxed);
            }
        }
        std::lock_guard lock(mutex);
        --running;
        finished.notify_all();
    };

    unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
    jobs = std::max(jobs, 1u);
    if (targets.empty()) jobs = 0;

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
                options.progress({done.load(), total, set.found()});
                lock.lock();
            }
        }
    }

    result.threads = static_cast<unsigned>(threads.size());
    result.accounts_done = done.load();
    result.cancelled = options.cancel != nullptr && options.cancel->load() &&
                       set.found() != set.size() && result.accounts_done < total;
    result.accounts.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) result.accounts.push_back(set.AccountOf(i));
    if (options.progress) options.progress({result.accounts_done, total, set.found()});
    return result;
}

}  // namespace vessmark
