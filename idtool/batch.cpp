#include "idtool/batch.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "convert/read_id.h"
#include "guidsearch/guidsearch.h"
#include "idtool/progress.h"

namespace vessmark {

namespace {

constexpr std::string_view kTerminalHint =
#ifdef _WIN32
    "vessmark-id: type ids, one per line; end with Ctrl-Z then Enter\n";
#else
    "vessmark-id: type ids, one per line; end with Ctrl-D\n";
#endif

// Reads and writes of 64 KiB already cost little beside the conversion, and small
// buffers keep the program's memory small and flat.
constexpr std::size_t kReadSize = std::size_t{1} << 16;
constexpr std::size_t kFlushSize = std::size_t{1} << 16;

// The batch loop: big reads, each through convert/'s one loop from bytes to lines.
void ConvertStandardInput(StreamConverter& converter, const IdToolIo& io) {
    BatchLines lines(converter.batch());
    std::vector<char> buffer(kReadSize);
    for (;;) {
        // Whoever types the lines sees each answer before typing the next.
        converter.Flush();
        const std::size_t count = io.read_input(buffer);
        if (count == 0) break;
        lines.Feed({buffer.data(), count});
    }
    lines.Finish();
    converter.Flush();
}

// "about 12 seconds", "about 3 minutes": a whole search for GUIDs or for DayZ ids with
// these lanes and threads.
std::string SearchDuration(ReadForm form, unsigned threads) {
    const GuidLanes lanes = DefaultGuidLanes();
    return SearchTimeEstimate(
        form == ReadForm::Dayz ? DayzSearchRatePerThread(lanes) : GuidSearchRatePerThread(lanes),
        threads);
}

}  // namespace

StreamConverter::StreamConverter(const Options& options, const IdToolIo& io,
                                 ProfileNameResolver* resolver)
    : io_(io),
      search_threads_(SearchThreads(options, io)),
      batch_(options.convert,
             {.resolve_profile = resolver == nullptr ? std::function<ProfileAnswer(std::string_view)>()
                                                     : [resolver](std::string_view name) {
                                                           const Resolution& found =
                                                               resolver->Resolve(name);
                                                           return ProfileAnswer{found.steam_id64,
                                                                                found.problem};
                                                       },
              .guid_message_reason =
                  [this](ReadForm form) {
                      // Measured once, on the first GUID or DayZ id, over some
                      // milliseconds: nothing is searched.
                      std::string& reason = form == ReadForm::Dayz ? dayz_reason_ : guid_reason_;
                      if (reason.empty()) {
                          reason
                              .assign(form == ReadForm::Dayz ? kDayzNeedsSearch : kGuidNeedsSearch)
                              .append(", ")
                              .append(SearchDuration(form, search_threads_))
                              .append(" on this computer");
                      }
                      return std::string_view(reason);
                  },
              .drain = [this](std::string& output, std::string& messages) { Drain(output, messages); },
              .drain_size = kFlushSize,
              // The search's widest lanes, sixteen GUIDs at a time.
              .guid_digests =
                  [lanes = DefaultGuidLanes()](std::span<const std::uint64_t> ids,
                                               std::span<GuidBytes> digests) {
                      GuidDigests(lanes, ids, digests);
                  },
              .dayz_digests =
                  [lanes = DefaultGuidLanes()](std::span<const std::uint64_t> ids,
                                               std::span<DayzBytes> digests) {
                      DayzDigests(lanes, ids, digests);
                  }}) {
    batch_.result().output.reserve(kFlushSize + 1024);
    batch_.Header();
}

void StreamConverter::Drain(std::string& output, std::string& messages) {
    if (!messages.empty()) {
        // The output before a message goes first, its own line's too: where both streams
        // reach one pipe or one screen, a message stays beside its line. Only a line
        // rejected costs the extra write; the others are still written in big pieces.
        Flush();
        io_.write_error(std::string(kIdToolName) + ": " + messages);
        messages.clear();
    }
    if (output.size() >= kFlushSize) Flush();
}

void StreamConverter::Flush() {
    std::string& out = batch_.result().output;
    if (out.empty()) return;
    io_.write_output(out);
    out.clear();
}

unsigned SearchThreads(const Options& options, const IdToolIo& io) {
    if (options.jobs != 0) return options.jobs;
    if (io.usable_processors != 0) return io.usable_processors;
    return std::max(std::thread::hardware_concurrency(), 1u);
}

int ConvertIdsFindingGuids(StreamConverter& converter, const Options& options, const IdToolIo& io) {
    GuidBatch batch;
    if (options.reads_input && io.input_is_terminal) io.write_error(kTerminalHint);
    for (const std::string_view id : options.ids) {
        if (id != "-") {
            batch.Argument(id);
            continue;
        }
        std::vector<char> buffer(kReadSize);
        while (const std::size_t count = io.read_input(buffer)) batch.Feed({buffer.data(), count});
        batch.Finish();
    }

    const auto search = [&](std::span<const GuidBytes> guids, std::span<const DayzBytes> dayz_ids)
        -> std::optional<std::vector<std::optional<AccountNumber>>> {
        // One pass for both, their answers in this order: the GUIDs', then the DayZ ids'.
        std::vector<AccountDigest> targets(guids.begin(), guids.end());
        targets.insert(targets.end(), dayz_ids.begin(), dayz_ids.end());
        const SearchTargets counted(guids.size(), dayz_ids.size());
        GuidSearchOptions options_for_search;
        options_for_search.jobs = SearchThreads(options, io);
        options_for_search.cancel = io.interrupted;
        std::optional<ProgressLine> progress;
        if (io.error_is_terminal) {
            progress.emplace(io.write_error, counted, io.error_columns);
            options_for_search.progress = [&](const GuidSearchProgress& now) {
                progress->Show(now);
            };
        }
        if (io.catch_interrupts) io.catch_interrupts(true);
        GuidSearchResult found = io.find_guids ? io.find_guids(targets, options_for_search)
                                               : FindGuids(targets, options_for_search);
        if (io.catch_interrupts) io.catch_interrupts(false);
        if (progress) progress->Erase();
        if (found.cancelled) {
            GuidSearchProgress last;
            last.accounts_total = std::uint64_t{1} << 32;
            last.accounts_done = found.accounts_done;
            last.found = static_cast<std::size_t>(
                std::count_if(found.accounts.begin(), found.accounts.end(),
                              [](const auto& account) { return account.has_value(); }));
            io.write_error(std::string(kIdToolName) + ": interrupted: " +
                           SearchExtentText(last, counted) + "; nothing written\n");
            return std::nullopt;
        }
        return std::move(found.accounts);
    };
    if (!batch.Run(converter.batch(), search)) return kExitInterrupted;
    converter.Flush();
    return kExitConverted;
}

void ConvertIds(StreamConverter& converter, const Options& options, const IdToolIo& io) {
    if (options.reads_input && io.input_is_terminal) io.write_error(kTerminalHint);
    for (const std::string_view id : options.ids) {
        if (id == "-") {
            converter.Flush();
            ConvertStandardInput(converter, io);
        } else {
            converter.Argument(id);
        }
    }
    converter.Flush();
}

}  // namespace vessmark
