// Throughput and compression ratio of the FBB and LZW band encoders on
// 600-dpi 1-bit bands of 4960 x 128 pixels (620 bytes a row): a halftoned
// photo, a band of text and a blank band. Buffers are sized as the
// compressor framework sizes them and allocated outside the timed loop.
#include <benchmark/benchmark.h>

#include "compression/fbb/XORFBB.h"
#include "compression/lzw/XORLZW77.h"
#include "tests/compression/BandPlaneSamples.h"

namespace {

constexpr int kRowBytes = 4960 / 8;
constexpr int kLines = 128;
constexpr size_t kRaw = static_cast<size_t>(kRowBytes) * kLines;

enum Content { kPhoto = 0, kText = 1, kBlank = 2 };

const band_samples::Bytes& band(int content) {
    static const band_samples::Bytes photo = band_samples::halftonedPhoto(kRowBytes, kLines);
    static const band_samples::Bytes text = band_samples::textLike(kRowBytes, kLines);
    static const band_samples::Bytes blank = band_samples::filled(kRaw, 0xFF);  // all white
    return content == kPhoto ? photo : content == kText ? text : blank;
}

const char* contentName(int content) {
    return content == kPhoto ? "photo" : content == kText ? "text" : "blank";
}

void report(benchmark::State& state, int size) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kRaw));
    state.counters["ratio"] = static_cast<double>(kRaw) / static_cast<double>(size);
    state.counters["raw"] = size == static_cast<int>(8 + kRaw) ? 1 : 0;
    state.SetLabel(contentName(static_cast<int>(state.range(0))));
}

// FBB at one level, with page tables as the framework keeps them: level 0
// reuses the analysis of a level-10 band made before the timed loop.
void BM_FBB(benchmark::State& state) {
    const auto& rows = band(static_cast<int>(state.range(0)));
    const int level = static_cast<int>(state.range(1));
    band_samples::Bytes dst(kRaw + 1024), pool(kRaw + 67584);
    XORFBB_SearchTables tables;
    int size = XORFBB_BMP_Data_En(dst.data(), rows.data(), kRowBytes, kLines, pool.data(), 10, &tables);
    for (auto _ : state) {
        size = XORFBB_BMP_Data_En(dst.data(), rows.data(), kRowBytes, kLines, pool.data(), level, &tables);
        benchmark::DoNotOptimize(dst.data());
    }
    report(state, size);
}
BENCHMARK(BM_FBB)->ArgNames({"content", "level"})->ArgsProduct({{kPhoto, kText, kBlank}, {0, 10, 50, 100}});

void BM_LZW(benchmark::State& state) {
    const auto& rows = band(static_cast<int>(state.range(0)));
    band_samples::Bytes dst(kRaw + 1024), pool(kRaw + 67584);
    int size = 0;
    for (auto _ : state) {
        size = XORLZW77_BMP_Data_En(dst.data(), rows.data(), kRowBytes, kLines, pool.data(), 1);
        benchmark::DoNotOptimize(dst.data());
    }
    report(state, size);
}
BENCHMARK(BM_LZW)->ArgName("content")->Arg(kPhoto)->Arg(kText)->Arg(kBlank);

}  // namespace

BENCHMARK_MAIN();
