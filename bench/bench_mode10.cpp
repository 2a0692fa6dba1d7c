// Throughput of the Mode 10 row compressor of the PCL3GUI composer on one
// 600-dpi A4 band as the frame buffer hands it over: 4960 RGB pixels x 128
// rows, with photo-like, text-like and blank content. The compressor is made
// once, outside the timed loop, and codes the band's rows in turn as the
// composer does; the throughput counted is the band's RGB bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "composer/composers/pcl3gui/Mode10.h"

namespace {

using VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10;

constexpr uint32_t kWidth = 4960;
constexpr uint32_t kRows = 128;
constexpr uint32_t kRowBytes = kWidth * 3;

enum Content { kPhoto, kText, kBlank };

std::vector<unsigned char> RgbBand(Content content) {
    std::vector<unsigned char> band(static_cast<size_t>(kRowBytes) * kRows, 0xFF);
    std::mt19937 rng(7);
    if (content == kPhoto) {
        // Smooth colour gradients with sensor-like noise: mostly literals of
        // pixels close to the ones above them.
        std::uniform_int_distribution<int> noise(-5, 5);
        for (uint32_t y = 0; y < kRows; ++y) {
            unsigned char* row = &band[static_cast<size_t>(y) * kRowBytes];
            for (uint32_t x = 0; x < kWidth; ++x) {
                const int base[3] = {static_cast<int>(60 + x * 150 / kWidth), static_cast<int>(200 - y),
                                     static_cast<int>(90 + (x + y) % 97)};
                for (int c = 0; c < 3; ++c) {
                    const int v = base[c] + noise(rng);
                    row[3 * x + c] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
        }
    } else if (content == kText) {
        // Black 10-point text with 1-inch margins: glyph cells 34 pixels wide
        // on lines 90 rows apart, each glyph a few random strokes 6 pixels
        // thick, words separated by a blank cell.
        std::uniform_int_distribution<int> strokes(2, 4), pos(0, 27), len(10, 50), gap(0, 6);
        for (uint32_t top = 20; top + 50 < kRows; top += 90) {
            for (uint32_t x = 600; x + 34 < kWidth - 600; x += 34) {
                if (gap(rng) == 0) continue;
                for (int s = strokes(rng); s > 0; --s) {
                    const bool vertical = s % 2 == 0;
                    const uint32_t sx = x + static_cast<uint32_t>(pos(rng));
                    const uint32_t sy = top + static_cast<uint32_t>(pos(rng));
                    const uint32_t length = static_cast<uint32_t>(len(rng));
                    for (uint32_t i = 0; i < length; ++i)
                        for (uint32_t t = 0; t < 6; ++t) {
                            const uint32_t px = vertical ? sx + t : sx + i % 30;
                            const uint32_t py = vertical ? sy + i : sy + t;
                            if (py >= kRows || px >= kWidth) continue;
                            unsigned char* p = &band[static_cast<size_t>(py) * kRowBytes + 3 * px];
                            p[0] = p[1] = p[2] = 0;
                        }
                }
            }
        }
    }
    return band;
}

void BM_Mode10(benchmark::State& state) {
    std::vector<unsigned char> band = RgbBand(static_cast<Content>(state.range(0)));
    Mode10 mode10(kRowBytes);
    uint64_t coded = 0;
    for (auto _ : state) {
        for (uint32_t y = 0; y < kRows; ++y) {
            mode10.Process(&band[static_cast<size_t>(y) * kRowBytes], kRowBytes);
            coded += mode10.getCompressedSize();
        }
        benchmark::DoNotOptimize(coded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kRows);
    state.counters["coded_per_band"] =
        benchmark::Counter(static_cast<double>(coded) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_Mode10)->ArgName("photo")->Arg(kPhoto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mode10)->ArgName("text")->Arg(kText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mode10)->ArgName("blank")->Arg(kBlank)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
