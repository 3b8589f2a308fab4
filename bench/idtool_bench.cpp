// One million SteamID64 lines converted to GUIDs by the converter's batch path,
// against a floor measured in the same run: the same lines cut, parsed and hashed
// with nothing else, sixteen at a time in the lanes the batch hashes with. Prints the
// converter's throughput as a fraction of the floor, and the batch's with its lanes beside
// the same batch computing each GUID as its line is converted (as the page does, and as
// vessmark-id did before the lanes), one figure a line (figures.h). Processor time,
// steadier than wall time on a busy machine.
//   idtool_bench [--lines=N] [Google Benchmark's options]   N: 1,000,000 by default

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/batch.h"
#include "gbench_figures.h"
#include "guidsearch/guidsearch.h"
#include "idtool/cli.h"

namespace {

std::size_t line_count = 1'000'000;
constexpr std::size_t kChunk = std::size_t{1} << 20;

const std::string& SteamId64Lines() {
    static const std::string lines = [] {
        std::string text;
        text.reserve(line_count * 18);
        std::uint32_t account = 12229257;
        for (std::size_t i = 0; i < line_count; ++i) {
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
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * line_count));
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
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * line_count));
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
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * line_count));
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--lines=")) {
            line_count = std::strtoull(argv[i] + 8, nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: idtool_bench [--lines=N] [--benchmark_...]\n");
            return 2;
        }
    }
    vessmark::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    using vessmark::bench::PrintRatio;
    PrintRatio("idtool_vs_floor", reporter.Median("Floor", true), reporter.Median("Convert", true));
    PrintRatio("idtool_lanes_vs_one_at_a_time", reporter.Median("BatchOneAtATime", true),
               reporter.Median("BatchInLanes", true));
    return 0;
}
