// The project's MD5 beside OpenSSL's, on the same inputs in the same binary, so the
// figures that matter are the ratios of each pair, not the absolute times: OpenSSL's
// median time over ours (a speed, higher is better), one figure a line (figures.h).

#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gbench_figures.h"
#include "identity/identity.h"
#include "identity/md5.h"

namespace {

std::vector<std::uint8_t> Input(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    std::uint32_t x = 0x9e3779b9u;
    for (auto& b : data) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return data;
}

void OwnMd5(benchmark::State& state) {
    const auto data = Input(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto digest = vessmark::Md5Of(std::span<const std::uint8_t>(data));
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void OpensslMd5(benchmark::State& state) {
    const auto data = Input(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::array<unsigned char, MD5_DIGEST_LENGTH> digest;
        MD5(data.data(), data.size(), digest.data());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The ids walk through accounts so no call sees the same text twice in a row.
std::vector<std::string> IdTexts() {
    std::vector<std::string> texts;
    for (vessmark::AccountNumber a = 1; a <= 1024; ++a) {
        texts.push_back(vessmark::Int64ToText(vessmark::SteamId64Of(a * 4194301u)));
    }
    return texts;
}

void OwnGuid(benchmark::State& state) {
    const auto texts = IdTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        auto guid = vessmark::GuidFromSteamId64(texts[i++ & 1023]);
        benchmark::DoNotOptimize(guid);
    }
}

// The same derivation with only the digest swapped for OpenSSL's.
std::string OpensslGuidFromSteamId64(std::string_view id_text) {
    auto value = static_cast<std::uint64_t>(vessmark::StrToInt64(id_text));
    std::array<unsigned char, 10> input{'B', 'E'};
    for (std::size_t i = 2; i < input.size(); ++i) {
        input[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
    std::array<unsigned char, MD5_DIGEST_LENGTH> digest;
    MD5(input.data(), input.size(), digest.data());
    constexpr std::string_view kHex = "0123456789abcdef";
    std::string hex(32, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0xF];
    }
    return hex;
}

void OpensslGuid(benchmark::State& state) {
    const auto texts = IdTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        auto guid = OpensslGuidFromSteamId64(texts[i++ & 1023]);
        benchmark::DoNotOptimize(guid);
    }
}

}  // namespace

// Each pair runs back to back, so both halves of a ratio see the same machine state.
BENCHMARK(OwnMd5)->Arg(10);
BENCHMARK(OpensslMd5)->Arg(10);
BENCHMARK(OwnMd5)->Arg(64);
BENCHMARK(OpensslMd5)->Arg(64);
BENCHMARK(OwnMd5)->Arg(1 << 20);
BENCHMARK(OpensslMd5)->Arg(1 << 20);
BENCHMARK(OwnGuid);
BENCHMARK(OpensslGuid);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vessmark::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    constexpr struct {
        const char* figure;
        const char* own;
        const char* openssl;
    } kPairs[] = {{"md5_10b_vs_openssl", "OwnMd5/10", "OpensslMd5/10"},
                  {"md5_64b_vs_openssl", "OwnMd5/64", "OpensslMd5/64"},
                  {"md5_1mib_vs_openssl", "OwnMd5/1048576", "OpensslMd5/1048576"},
                  {"guid_vs_openssl", "OwnGuid", "OpensslGuid"}};
    for (const auto& pair : kPairs) {
        const auto own = reporter.Median(pair.own);
        const auto openssl = reporter.Median(pair.openssl);
        // A pair a filter left out prints nothing.
        if (!own.name.empty() || !openssl.name.empty()) {
            vessmark::bench::PrintRatio(pair.figure, openssl, own);
        }
    }
    return 0;
}
