#include "idtool/batch.h"

#include <cmath>
#include <thread>
#include <vector>

#include "convert/input_lines.h"
#include "convert/read_id.h"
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

// The batch loop: big reads, cut into lines as they come, output gathered in one buffer.
void ConvertStandardInput(StreamConverter& converter, const IdToolIo& io) {
    InputLines lines([&converter](std::string_view line, bool overlong) {
        if (overlong) {
            converter.OverlongLine(line);
        } else {
            converter.Line(line);
        }
    });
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

// How a found GUID's line is rejected when no public account has that GUID.
constexpr std::string_view kNotFound = " was not found";
constexpr std::string_view kNoAccountHasIt = "no public Steam account has this GUID";

// "about 12 seconds", "about 3 minutes": a whole search with these lanes and threads.
std::string SearchDuration(unsigned threads) {
    return SearchTimeEstimate(GuidSearchRatePerThread(DefaultGuidLanes()), threads);
}

}  // namespace

StreamConverter::StreamConverter(const Options& options, const IdToolIo& io,
                                 ProfileNameResolver* resolver)
    : line_(options.convert),
      io_(io),
      resolver_(resolver),
      search_threads_(SearchThreads(options, io)) {
    out_.reserve(kFlushSize + 1024);
}

void StreamConverter::Line(std::string_view line) {
    ++line_number_;
    Finish(line_.Line(line, out_), line_number_);
}

void StreamConverter::OverlongLine(std::string_view head) {
    ++line_number_;
    Finish(line_.OverlongLine(head, out_), line_number_);
}

void StreamConverter::Argument(std::string_view arg) {
    Finish(line_.Argument(arg, out_), 0);
}

void StreamConverter::Flush() {
    if (out_.empty()) return;
    io_.write_output(out_);
    out_.clear();
}

// The line's result by reference: copied by value, its 80 bytes cost the batch more than
// cutting the line did.
void StreamConverter::Finish(const LineResult& line, std::uint64_t line_number) {
    LineResult looked_up;
    const LineResult& result = line.kind == LineKind::ProfileName ? (looked_up = Resolve(line))
                               : line.kind == LineKind::Guid      ? (looked_up = AnswerGuid(line))
                                                                  : line;
    if (result.rejected()) {
        rejected_ = true;
        message_.assign(kIdToolName).append(": ");
        AppendRejectionMessage(message_, line_number, result);
        io_.write_error(message_);
    }
    if (out_.size() >= kFlushSize) Flush();
}

LineResult StreamConverter::Resolve(const LineResult& line) {
    if (!resolver_) return line_.Reject(line.text, kNotAnId, kProfileNameNeedsResolve, out_);
    const Resolution& found = resolver_->Resolve(line.profile_name);
    if (!found.ok()) return line_.Reject(line.text, kUnresolved, found.problem, out_);
    const ParsedId parsed = ParseSteamId(std::to_string(found.steam_id64));
    if (!parsed.ok()) return line_.Reject(line.text, kUnresolved, parsed.reason, out_);
    return line_.Found(line.text, parsed.id, out_);
}

LineResult StreamConverter::AnswerGuid(const LineResult& line) {
    if (!answering_guids_) {
        // Measured once, on the first GUID, over some milliseconds: nothing is searched.
        if (guid_reason_.empty()) {
            guid_reason_.assign(kGuidNeedsSearch)
                .append(", ")
                .append(SearchDuration(search_threads_))
                .append(" on this computer");
        }
        LineResult rejected = line_.Reject(line.text, kNotAnId, kGuidNeedsSearch, out_);
        rejected.reason = guid_reason_;
        return rejected;
    }
    const std::size_t index = next_guid_++;
    if (index >= guid_answers_.size() || !guid_answers_[index]) {
        return line_.Reject(line.text, kNotFound, kNoAccountHasIt, out_);
    }
    const ParsedId parsed = ParseSteamId(std::to_string(SteamId64Of(*guid_answers_[index])));
    if (!parsed.ok()) return line_.Reject(line.text, kNotFound, parsed.reason, out_);
    return line_.Found(line.text, parsed.id, out_);
}

unsigned SearchThreads(const Options& options, const IdToolIo& io) {
    if (options.jobs != 0) return options.jobs;
    if (io.usable_processors != 0) return io.usable_processors;
    return std::max(std::thread::hardware_concurrency(), 1u);
}

int ConvertIdsFindingGuids(StreamConverter& converter, const Options& options, const IdToolIo& io) {
    // Every line is kept until the search is done, in one text: the output keeps the
    // input's order, and a GUID's answer is known only at the end of the pass.
    struct Kept {
        std::size_t offset;
        std::size_t size;
        bool overlong;
        bool argument;
    };
    std::string text;
    std::vector<Kept> kept;
    std::vector<GuidBytes> guids;
    LineConverter classifier(options.convert);
    std::string scratch;
    const auto keep = [&](std::string_view line, bool overlong, bool argument) {
        kept.push_back({text.size(), line.size(), overlong, argument});
        text.append(line);
        if (overlong) return;
        scratch.clear();
        const LineResult result =
            argument ? classifier.Argument(line, scratch) : classifier.Line(line, scratch);
        if (result.kind != LineKind::Guid) return;
        if (const std::optional<GuidBytes> guid = ParseGuidHex(result.text)) guids.push_back(*guid);
    };
    if (options.reads_input && io.input_is_terminal) io.write_error(kTerminalHint);
    for (const std::string_view id : options.ids) {
        if (id != "-") {
            keep(id, false, true);
            continue;
        }
        InputLines lines(
            [&](std::string_view line, bool overlong) { keep(line, overlong, false); });
        std::vector<char> buffer(kReadSize);
        while (const std::size_t count = io.read_input(buffer)) lines.Feed({buffer.data(), count});
        lines.Finish();
    }

    GuidSearchResult found;
    if (!guids.empty()) {
        GuidSearchOptions search;
        search.jobs = SearchThreads(options, io);
        search.cancel = io.interrupted;
        std::optional<ProgressLine> progress;
        if (io.error_is_terminal) {
            progress.emplace(io.write_error, guids.size(), io.error_columns);
            search.progress = [&](const GuidSearchProgress& now) { progress->Show(now); };
        }
        GuidSearchProgress last;
        last.accounts_total = std::uint64_t{1} << 32;
        if (io.catch_interrupts) io.catch_interrupts(true);
        found = io.find_guids ? io.find_guids(guids, search) : FindGuids(guids, search);
        if (io.catch_interrupts) io.catch_interrupts(false);
        if (progress) progress->Erase();
        if (found.cancelled) {
            last.accounts_done = found.accounts_done;
            last.found = static_cast<std::size_t>(
                std::count_if(found.accounts.begin(), found.accounts.end(),
                              [](const auto& account) { return account.has_value(); }));
            io.write_error(std::string(kIdToolName) + ": interrupted: " +
                           SearchExtentText(last, guids.size()) + "; nothing written\n");
            return kExitInterrupted;
        }
    }

    converter.AnswerGuids(found.accounts);
    for (const Kept& line : kept) {
        const std::string_view view(text.data() + line.offset, line.size);
        if (line.argument) {
            converter.Argument(view);
        } else if (line.overlong) {
            converter.OverlongLine(view);
        } else {
            converter.Line(view);
        }
    }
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
