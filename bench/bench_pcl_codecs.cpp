// Throughput of the PCL band codecs and the VPL frame TIFF coders on one
// 600-dpi A4 band: 4960 pixels x 128 rows, at 1 bit per pixel (620 bytes a
// row) and 8 bits per pixel (4960 bytes a row), with photo-like, text-like
// and blank content. Buffers are allocated once, outside the timed loop;
// the throughput counted is the raw band size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "compression/DeltaRowCompression.h"
#include "compression/FrameTiffComp.h"
#include "compression/RLEConvert.h"
#include "compression/TiffCompression.h"

namespace {

constexpr int kWidth = 4960;
constexpr int kRows = 128;

enum Content { kPhoto, kText, kBlank };
enum Codec { kRle, kDeltaRow, kTiff, kFrameTiff, kFrameByteTiff };

// 8-bit gray pixels; white is 255.
std::vector<uint8_t> grayBand(Content content) {
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kRows, 255);
    std::mt19937 rng(42);
    if (content == kPhoto) {
        std::uniform_int_distribution<int> noise(-6, 6);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int v = 128 + (x * 97 / kWidth) - (y / 3) + noise(rng);
                px[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
    } else if (content == kText) {
        // 12-point text at 600 dpi: lines 100 rows apart with 60-row glyphs,
        // words of 3 to 8 glyphs 40 pixels wide, each glyph two 7-pixel stems
        // and a bar, 300-pixel margins.
        std::uniform_int_distribution<int> word(3, 8), shape(0, 3);
        for (int top = 10; top < kRows; top += 100) {
            for (int x = 300; x + 40 < kWidth - 300;) {
                for (int n = word(rng); n > 0 && x + 40 < kWidth - 300; --n, x += 40) {
                    const int kind = shape(rng);
                    for (int y = top; y < top + 60 && y < kRows; ++y) {
                        uint8_t* row = &px[static_cast<size_t>(y) * kWidth];
                        for (int i = 0; i < 7; ++i) {
                            if (kind != 3 || y > top + 20) row[x + 4 + i] = 0;
                            if (kind != 1) row[x + 26 + i] = 0;
                        }
                        if (y - top == 30 + 10 * kind || y - top < 6)
                            for (int i = 4; i < 33; ++i) row[x + i] = 0;
                    }
                }
                x += 40;  // space between words
            }
        }
    }
    return px;
}

// The same content at 1 bit per pixel (1 = white, first pixel in the top
// bit), photo content ordered-dithered.
std::vector<uint8_t> bitBand(Content content) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const std::vector<uint8_t> gray = grayBand(content);
    const int rowBytes = (kWidth + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * kRows, 0);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (gray[static_cast<size_t>(y) * kWidth + x] * 17 / 256 > bayer[y & 3][x & 3])
                bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return bits;
}

void BM_Codec(benchmark::State& state) {
    const auto codec = static_cast<Codec>(state.range(0));
    const int bpp = static_cast<int>(state.range(1));
    const auto content = static_cast<Content>(state.range(2));
    const std::vector<uint8_t> band = bpp == 1 ? bitBand(content) : grayBand(content);
    const long rowBytes = (static_cast<long>(kWidth) * bpp + 7) / 8;
    const long length = static_cast<long>(band.size());

    int64_t bound = 0;
    switch (codec) {
        case kRle:
            bound = RLEConvertWorstCaseSize(length);
            break;
        case kDeltaRow:
            bound = DeltaRowCompressionWorstCaseSize(length, rowBytes);
            break;
        case kTiff:
            bound = TiffCompressionWorstCaseSize(length);
            break;
        case kFrameTiff:
            bound = FrameTiffCompWorstCaseSize(kRows, static_cast<uint16_t>(rowBytes));
            break;
        case kFrameByteTiff:
            bound = FrameByteTiffCompWorstCaseSize(kRows, static_cast<uint16_t>(rowBytes));
            break;
    }
    std::vector<uint8_t> out(static_cast<size_t>(bound));
    std::vector<uint8_t> seed(static_cast<size_t>(rowBytes));

    long coded = 0;
    for (auto _ : state) {
        switch (codec) {
            case kRle:
                RLEConvert(band.data(), length, &coded, out.data());
                break;
            case kDeltaRow:
                std::fill(seed.begin(), seed.end(), 0);  // every band starts from a zero seed
                DeltaRowCompression(band.data(), length, rowBytes, out.data(), &coded, seed.data());
                break;
            case kTiff:
                TiffCompression(band.data(), length, out.data(), &coded);
                break;
            case kFrameTiff:
                coded = FrameTiffComp(out.data(), band.data(), kRows, static_cast<uint16_t>(rowBytes), 0);
                break;
            case kFrameByteTiff:
                coded = FrameByteTiffComp(out.data(), band.data(), kRows, static_cast<uint16_t>(rowBytes), 0);
                break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(length);
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"codec", "bpp", "content"});
    for (int codec : {kRle, kDeltaRow, kTiff, kFrameTiff, kFrameByteTiff})
        for (int bpp : {1, 8})
            for (int content : {kPhoto, kText, kBlank}) b->Args({codec, bpp, content});
}

}  // namespace

// codec: 0 RLEConvert, 1 DeltaRowCompression, 2 TiffCompression, 3 FrameTiffComp,
// 4 FrameByteTiffComp; content: 0 photo-like, 1 text-like, 2 blank.
BENCHMARK(BM_Codec)->Apply(Args);

BENCHMARK_MAIN();
