// One million SteamID64 lines converted to GUIDs by the converter's batch path,
// against a floor measured in the same run: the same lines cut, parsed and hashed
// with nothing else, sixteen at a time in the lanes the batch hashes with. Prints the
// converter's throughput as a fraction of the floor, and the batch's with its lanes beside
// the same batch computing each GUID as its line is converted (as the page does, and as
// vessmark-id did before the lanes).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "convert/batch.h"
#include "guidsearch/guidsearch.h"
#include "idtool/cli.h"

namespace {

constexpr std::size_t kLines = 1'000'000;
constexpr std::size_t kChunk = std::size_t{1} << 20;

const std::string& SteamId64Lines() {
    static const std::string lines = [] {
        std::string text;
        text.reserve(kLines * 18);
        std::uint32_t account = 12229257;
        for (std::size_t i = 0; i < kLines; ++i) {
            account = account * 1664525u + 1013904223u;
            text.append(std::to_string(vessmark::SteamId64Of(account | 1))).push_back('\n');
        }
        return text;
    }();
    return lines;
}

void Convert(benchmark::State& state) {
    const std::string& lines = SteamId64Lines();
    std::size_t offset = 0;
    std::size_t written = 0;
    vessmark::IdToolIo io;
    io.read_input = [&](std::span<char> buffer) {
        const std::size_t count = std::min({buffer.size(), kChunk, lines.size() - offset});
        std::memcpy(buffer.data(), lines.data() + offset, count);
        offset += count;
        return count;
    };
    io.write_output = [&](std::string_view text) {
        written += text.size();
        benchmark::DoNotOptimize(text.data());
    };
    io.write_error = [](std::string_view) { std::abort(); };
    constexpr std::array<std::string_view, 2> kArgs{"--field", "guid"};
    for (auto _ : state) {
        offset = 0;
        if (vessmark::RunIdTool(kArgs, io) != 0) state.SkipWithError("conversion failed");
    }
    benchmark::DoNotOptimize(written);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}

void Floor(benchmark::State& state) {
    const std::string& lines = SteamId64Lines();
    const vessmark::GuidLanes lanes = vessmark::DefaultGuidLanes();
    std::array<std::uint64_t, vessmark::kGuidGroup> ids;
    std::array<vessmark::GuidBytes, vessmark::kGuidGroup> digests;
    for (auto _ : state) {
        std::uint8_t sink = 0;
        std::size_t waiting = 0;
        const auto hash = [&] {
            vessmark::GuidDigests(lanes, std::span(ids).first(waiting),
                                  std::span(digests).first(waiting));
            for (std::size_t i = 0; i < waiting; ++i) sink ^= digests[i][0];
            waiting = 0;
        };
        const char* at = lines.data();
        const char* const end = at + lines.size();
        while (at < end) {
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
            std::uint64_t id = 0;
            for (; at < newline; ++at) id = id * 10 + static_cast<std::uint64_t>(*at - '0');
            at = newline + 1;
            ids[waiting++] = id;
            if (waiting == ids.size()) hash();
        }
        hash();
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}

// convert/'s batch alone, as vessmark-id drives it (output taken every 64 KiB), with or
// without its lanes.
void Batch(benchmark::State& state, bool lanes) {
    const std::string& lines = SteamId64Lines();
    std::size_t written = 0;
    for (auto _ : state) {
        vessmark::BatchHooks hooks;
        hooks.drain = [&](std::string& output, std::string& messages) {
            if (!messages.empty()) std::abort();
            written += output.size();
            benchmark::DoNotOptimize(output.data());
            output.clear();
        };
        if (lanes) {
            hooks.guid_digests = [lanes = vessmark::DefaultGuidLanes()](
                                     std::span<const std::uint64_t> ids,
                                     std::span<vessmark::GuidBytes> digests) {
                vessmark::GuidDigests(lanes, ids, digests);
            };
        }
        vessmark::TextConverter converter(
            {vessmark::OutputFormat::Field, vessmark::IdField::Guid, {}}, std::move(hooks));
        for (std::size_t at = 0; at < lines.size(); at += kChunk) {
            converter.Feed(std::string_view(lines).substr(at, kChunk));
            written += converter.result().output.size();
            converter.result().output.clear();
        }
        converter.Finish();
        written += converter.result().output.size();
    }
    benchmark::DoNotOptimize(written);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}
void BatchInLanes(benchmark::State& state) {
    Batch(state, true);
}
void BatchOneAtATime(benchmark::State& state) {
    Batch(state, false);
}

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Convert)->Unit(benchmark::kMillisecond);
BENCHMARK(BatchOneAtATime)->Unit(benchmark::kMillisecond);
BENCHMARK(BatchInLanes)->Unit(benchmark::kMillisecond);

// Notes each benchmark's CPU time per iteration for the ratio (steadier than wall time
// on a busy machine) and passes the runs on to the reporter the command line asked for.
class RatioReporter : public benchmark::BenchmarkReporter {
  public:
    explicit RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown)
        : shown_(std::move(shown)) {}
    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                times[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        shown_->ReportRuns(runs);
    }
    void Finalize() override { shown_->Finalize(); }

    std::map<std::string, double> times;

  private:
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool json = std::any_of(argv, argv + argc, [](const char* arg) {
        return std::string_view(arg) == "--benchmark_format=json";
    });
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(json ? std::unique_ptr<benchmark::BenchmarkReporter>(
                                      std::make_unique<benchmark::JSONReporter>())
                                : std::make_unique<benchmark::ConsoleReporter>(
                                      benchmark::ConsoleReporter::OO_Tabular));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // On standard error, so that JSON output stays one document.
    const auto floor = reporter.times.find("Floor");
    const auto convert = reporter.times.find("Convert");
    if (floor != reporter.times.end() && convert != reporter.times.end() && convert->second > 0) {
        std::fprintf(stderr,
                     "vessmark-id batch, SteamID64 to GUID: %.2fx the floor (goal: at least "
                     "0.75x)\n",
                     floor->second / convert->second);
    }
    const auto one = reporter.times.find("BatchOneAtATime");
    const auto lanes = reporter.times.find("BatchInLanes");
    if (one != reporter.times.end() && lanes != reporter.times.end() && lanes->second > 0) {
        std::fprintf(stderr,
                     "vessmark-id batch, SteamID64 to GUID: %.2fx as fast in lanes as one at a "
                     "time (goal: at least 1.5x)\n",
                     one->second / lanes->second);
    }
    return 0;
}
