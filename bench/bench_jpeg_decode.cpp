// Decoding a phone photo: a 5640 x 3172 JPEG (generated photo-like, baseline
// 4:2:0 and progressive, or any file given as the first argument) with our
// decoder and, side by side in the same run, with a plain libjpeg-turbo loop
// that reads straight from memory into one row (what djpeg does without the
// output file). Our decoder runs at the decoder buffer limit the composers
// give it (half of the 1350000-byte image budget) and at the default 64000
// bytes; a progressive file then keeps its coefficients in a temporary
// memory stream. The ratio of the two rates is the cost of our glue.
// Throughput in megapixels per second.
//
//   bench_jpeg_decode [photo.jpg] [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/jpeg/JPEGDecoder.h"
#include "imagelib/jpeg/JPEGLib.h"

using namespace LumImgLib;

namespace {

constexpr uint32_t kWidth = 5640, kHeight = 3172;
constexpr uint32_t kComposerLimit = 1350000 / 2;
constexpr uint32_t kDefaultLimit = 64000;
constexpr uint32_t kBandRows = 16;

std::vector<uint8_t> g_file;  // a file from the command line, when given

// Gradients, fine noise and hard edges, like a photo as far as the entropy
// coder is concerned.
std::vector<uint8_t> Generate(bool progressive) {
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) & 31) - 16;
            const int edge = ((x / 61) + (y / 47)) % 7 == 0 ? 70 : 0;
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const int v =
                    int(x * (90 + 50 * c) / kWidth + y * (160 - 40 * c) / kHeight) + edge + n / (c + 1);
                p[c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kWidth;
    c.image_height = kHeight;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb[size_t(c.next_scanline) * kWidth * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

const std::vector<uint8_t>& Input(bool progressive) {
    static const std::vector<uint8_t> baseline = g_file.empty() ? Generate(false) : g_file;
    static const std::vector<uint8_t> multiScan = g_file.empty() ? Generate(true) : g_file;
    return progressive ? multiScan : baseline;
}

void Rate(benchmark::State& state, uint64_t pixels) {
    state.counters["MP/s"] =
        benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// Our decoder as the image reader drives it: RGB rows in bands.
void Ours(benchmark::State& state, bool progressive, uint32_t limit) {
    std::vector<uint8_t> input = Input(progressive);
    uint64_t pixels = 0;
    std::vector<uint8_t> band;
    for (auto _ : state) {
        SharedPtr<IOStream> stream(
            new MemoryIOStream(input.data(), uint32_t(input.size()), true, false, true));
        JPEGDecoder decoder(stream);
        decoder.setDecoderBufferMaxSize(limit);
        if (decoder.init() != StatusOk ||
            decoder.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)) != StatusOk) {
            state.SkipWithError("init failed");
            return;
        }
        if (decoder.isInterleaved())
            decoder.setInterleavedTmpStream(SharedPtr<IOStream>(new MemoryIOStream(true, true, true)));
        if (decoder.startReadScanlines() != StatusOk) {
            state.SkipWithError("start failed");
            return;
        }
        const ImageInfo& info = decoder.getDestImageInfo();
        band.resize(size_t(info.rowBytes()) * kBandRows);
        uint32_t rows = 0, total = 0;
        do {
            if (decoder.readScanlines(band.data(), kBandRows, 0, info.width, rows) != StatusOk) {
                state.SkipWithError("read failed");
                return;
            }
            total += rows;
        } while (rows == kBandRows);
        benchmark::DoNotOptimize(band.data());
        pixels = uint64_t(info.width) * total;
    }
    Rate(state, pixels);
}

// Plain libjpeg-turbo, one row at a time, no limit: either the library's
// memory source (the whole file in one buffer) or, as djpeg reads, its stdio
// source with 4096-byte reads (here over the same bytes in memory).
void Plain(benchmark::State& state, bool progressive, bool stdioSource) {
    std::vector<uint8_t> input = Input(progressive);
    uint64_t pixels = 0;
    std::vector<uint8_t> row;
    for (auto _ : state) {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        FILE* file = nullptr;
        if (stdioSource) {
            file = fmemopen(input.data(), input.size(), "rb");
            jpeg_stdio_src(&d, file);
        } else {
            jpeg_mem_src(&d, input.data(), static_cast<unsigned long>(input.size()));
        }
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_RGB;
        jpeg_start_decompress(&d);
        row.resize(size_t(d.output_width) * d.output_components);
        while (d.output_scanline < d.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&d, &r, 1);
        }
        benchmark::DoNotOptimize(row.data());
        pixels = uint64_t(d.output_width) * d.output_height;
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        if (file != nullptr) std::fclose(file);
    }
    Rate(state, pixels);
}

void BM_Baseline_Ours(benchmark::State& s) {
    Ours(s, false, kComposerLimit);
}
void BM_Baseline_Plain(benchmark::State& s) {
    Plain(s, false, false);
}
void BM_Baseline_PlainStdio(benchmark::State& s) {
    Plain(s, false, true);
}
void BM_Progressive_Ours_ComposerLimit(benchmark::State& s) {
    Ours(s, true, kComposerLimit);
}
void BM_Progressive_Ours_DefaultLimit(benchmark::State& s) {
    Ours(s, true, kDefaultLimit);
}
// With a limit above the whole coefficient image: the cost of buffered-image
// mode alone, without the temporary stream.
void BM_Progressive_Ours_NoLimitReached(benchmark::State& s) {
    Ours(s, true, 0xFFFFFFFFu);
}
void BM_Progressive_Plain(benchmark::State& s) {
    Plain(s, true, false);
}
void BM_Progressive_PlainStdio(benchmark::State& s) {
    Plain(s, true, true);
}

}  // namespace

BENCHMARK(BM_Baseline_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Baseline_Plain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Baseline_PlainStdio)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Progressive_Ours_ComposerLimit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Progressive_Ours_DefaultLimit)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Progressive_Ours_NoLimitReached)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Progressive_Plain)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Progressive_PlainStdio)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '-') {
        FILE* f = std::fopen(argv[1], "rb");
        if (f == nullptr) {
            std::fprintf(stderr, "cannot open %s\n", argv[1]);
            return 1;
        }
        uint8_t buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) g_file.insert(g_file.end(), buf, buf + n);
        std::fclose(f);
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
