// Throughput of the Mode 10 row compressor of the PCL3GUI composer on one
// 600-dpi A4 band as the frame buffer hands it over: 4960 RGB pixels x 128
// rows, with photo, text-like and blank content. The photo band is 128 rows
// from the middle of the 18-megapixel photo that bench_image_reader makes
// (found beside this program), or of the JPEG file given with --photo. The
// compressor is made once, outside the timed loop, and codes the band's
// rows in turn as the composer does, with its SSE2 loops and with their
// portable twins; the throughput counted is the band's RGB bytes, and the
// coded bytes shown are those of one pass over the band from a fresh
// compressor.
//
//   bench_mode10 [--photo photo.jpg] [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "composer/composers/pcl3gui/Mode10.h"
#include "composer/composers/pcl3gui/Mode10RowFacts.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

using VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10;

constexpr uint32_t kWidth = 4960;
constexpr uint32_t kRows = 128;
constexpr uint32_t kRowBytes = kWidth * 3;

enum Content { kPhoto, kText, kBlank };

std::string g_photo;  // the JPEG file of the photo band

// 128 rows from the middle of the photo, the first 4960 pixels of each
// (white past a narrower photo); empty when the file cannot be read.
std::vector<unsigned char> PhotoBand() {
    std::vector<unsigned char> band;
    std::FILE* file = std::fopen(g_photo.c_str(), "rb");
    if (file == nullptr) return band;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(static_cast<size_t>(cinfo.output_width) * 3);
    const uint32_t first = cinfo.output_height > kRows ? (cinfo.output_height - kRows) / 2 : 0;
    const size_t copied = std::min<size_t>(row.size(), kRowBytes);
    band.assign(static_cast<size_t>(kRowBytes) * kRows, 0xFF);
    for (uint32_t y = 0; cinfo.output_scanline < cinfo.output_height; ++y) {
        unsigned char* rows[] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (y >= first && y < first + kRows)
            std::memcpy(&band[(y - first) * size_t{kRowBytes}], row.data(), copied);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return band;
}

std::vector<unsigned char> RgbBand(Content content) {
    if (content == kPhoto) return PhotoBand();
    std::vector<unsigned char> band(static_cast<size_t>(kRowBytes) * kRows, 0xFF);
    std::mt19937 rng(7);
    if (content == kText) {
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
    // The SSE2 loops, or their portable twins (same bytes).
    VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::UseMode10PlainLoops(state.range(1) != 0);
    if (band.empty()) {
        state.SkipWithError("the photo could not be read");
        return;
    }
    Mode10 mode10(kRowBytes);
    // The coded bytes of the first pass, from a fresh compressor as a page's
    // first band: a later pass codes its first row against the band's last
    // (the compressor keeps its seed row), so an average over the passes
    // would hang on the iteration count.
    uint64_t coded = 0, firstPass = 0;
    bool first = true;
    for (auto _ : state) {
        for (uint32_t y = 0; y < kRows; ++y) {
            mode10.Process(&band[static_cast<size_t>(y) * kRowBytes], kRowBytes);
            coded += mode10.getCompressedSize();
        }
        benchmark::DoNotOptimize(coded);
        if (first) firstPass = coded;
        first = false;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRowBytes * kRows);
    state.counters["coded_per_band"] = benchmark::Counter(static_cast<double>(firstPass));
    VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::UseMode10PlainLoops(false);
}

// Content 0 photo, 1 text-like, 2 blank; plain 1 for the portable loops.
BENCHMARK(BM_Mode10)
    ->ArgNames({"content", "plain"})
    ->ArgsProduct({{kPhoto, kText, kBlank}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--photo") == 0 && i + 1 < argc) {
            g_photo = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    bool generated = false;
    if (g_photo.empty()) {
        const std::string self = vpc_bench::SelfPath();
        g_photo = vpc_bench::TempBase() + "/bench_mode10_photo_" + std::to_string(getpid()) + ".jpg";
        double ms = 0;
        uint64_t peak = 0;
        const std::string maker = self.substr(0, self.rfind('/') + 1) + "bench_image_reader";
        if (self.empty() || !vpc_bench::Spawn({maker, "--make", g_photo}, nullptr, ms, peak)) {
            std::fprintf(stderr, "cannot make the photo with %s\n", maker.c_str());
            return 1;
        }
        generated = true;
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (generated) std::remove(g_photo.c_str());
    return 0;
}
