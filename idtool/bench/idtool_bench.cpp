// One million SteamID64 lines converted to GUIDs by the converter's batch path,
// against a floor measured in the same run: the same lines cut, parsed and hashed
// with nothing else. Prints the converter's throughput as a fraction of the floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "identity/md5.h"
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
    for (auto _ : state) {
        std::uint8_t sink = 0;
        const char* at = lines.data();
        const char* const end = at + lines.size();
        while (at < end) {
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', end - at));
            std::uint64_t id = 0;
            for (; at < newline; ++at) id = id * 10 + static_cast<std::uint64_t>(*at - '0');
            at = newline + 1;
            std::array<std::uint8_t, 10> input{'B', 'E'};
            for (std::size_t i = 2; i < input.size(); ++i, id >>= 8) {
                input[i] = static_cast<std::uint8_t>(id);
            }
            sink ^= vessmark::Md5Of(input)[0];
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Convert)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto floor = reporter.times.find("Floor");
    const auto convert = reporter.times.find("Convert");
    if (floor != reporter.times.end() && convert != reporter.times.end() && convert->second > 0) {
        std::printf("vessmark-id batch, SteamID64 to GUID: %.2fx the floor (goal: at least 0.6x)\n",
                    floor->second / convert->second);
    }
    return 0;
}
