// Scaling and rotating a phone photo for an A4 page: a 5640 x 3172 RGB image
// scaled to 600 dpi A4 (7016 x 3946) band by band, the way the image reader
// drives a scaler, and turned a quarter turn by both rotaters. The working
// budget is the one the composers give the reader (half of 90 % of the 3 MB
// above the job's fixed share). Throughput in megapixels of output per second.
//
// The upscale engine behind the adaptive scaler also runs with its plain
// kernels beside the fast ones, in the same program, on two pictures: the
// synthetic one (a flat green channel, where most columns take the diagonal
// kernels) and a photo-like one (the pixels of bench_image_reader's
// generated photo).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/rotater/InMemoryRotater.h"
#include "imagelib/rotater/StreamingRotater.h"
#include "imagelib/scaler/AdaptiveScaler.h"
#include "imagelib/scaler/BilinearScaler.h"
#include "imagelib/upscale/Upscale.h"
#include "imagelib/upscale/UpscaleState.h"

using namespace LumImgLib;

namespace {

constexpr uint32_t kSrcW = 5640, kSrcH = 3172, kDstW = 7016, kDstH = 3946;
constexpr uint32_t kBudget = 1350000;
const ImageFormat kRgb(ColorSpaceRGB, 8, 1);

const std::vector<uint8_t>& Photo() {
    static const std::vector<uint8_t> photo = [] {
        std::vector<uint8_t> v(static_cast<size_t>(kRgb.rowBytes(kSrcW)) * kSrcH);
        // Smooth gradients with some texture, so that the edge classes vary.
        for (uint32_t y = 0; y < kSrcH; ++y) {
            for (uint32_t x = 0; x < kSrcW; ++x) {
                uint8_t* p = &v[(size_t(y) * kSrcW + x) * 3];
                p[0] = static_cast<uint8_t>(x * 255 / kSrcW);
                p[1] = static_cast<uint8_t>(((x / 16 + y / 16) & 1) ? 200 : 40);
                p[2] = static_cast<uint8_t>((x * 7 + y * 13) ^ (y >> 3));
            }
        }
        return v;
    }();
    return photo;
}

// The pixels of bench_image_reader's generated photo: gradients, fine
// noise, hard edges.
const std::vector<uint8_t>& PhotoLike() {
    static const std::vector<uint8_t> photo = [] {
        std::vector<uint8_t> v(static_cast<size_t>(kRgb.rowBytes(kSrcW)) * kSrcH);
        uint32_t noise = 12345;
        for (uint32_t y = 0; y < kSrcH; ++y) {
            for (uint32_t x = 0; x < kSrcW; ++x) {
                noise = noise * 1103515245u + 12345u;
                const int n = static_cast<int>((noise >> 16) & 15) - 8;
                const bool edge = ((x / 300) + (y / 200)) % 3 == 0;
                uint8_t* p = &v[(size_t(y) * kSrcW + x) * 3];
                p[0] = static_cast<uint8_t>(std::clamp(int(x * 200 / kSrcW) + n + (edge ? 40 : 0), 0, 255));
                p[1] = static_cast<uint8_t>(std::clamp(int(y * 220 / kSrcH) + n, 0, 255));
                p[2] = static_cast<uint8_t>(
                    std::clamp(128 + int(60 * std::sin(x * 0.01 + y * 0.013)) + n, 0, 255));
            }
        }
        return v;
    }();
    return photo;
}

void ScaleBands(benchmark::State& state, Scaler& scaler) {
    const auto& src = Photo();
    const size_t s = static_cast<size_t>(kRgb.rowBytes(kSrcW));
    const size_t d = static_cast<size_t>(kRgb.rowBytes(kDstW));
    if (scaler.reset(kRgb, kSrcW, kSrcH, kDstW, kDstH) != StatusOk) {
        state.SkipWithError("reset failed");
        return;
    }
    const uint32_t chunk = std::max(scaler.getDestScanlinesForSourceMemoryLimit(kBudget), 1u);
    std::vector<uint8_t> band(d * chunk);
    for (auto _ : state) {
        scaler.reset(kRgb, kSrcW, kSrcH, kDstW, kDstH);
        uint32_t passed = 0, produced = 0;
        while (produced < kDstH) {
            const uint32_t n = std::min(chunk, kDstH - produced);
            const uint32_t m = scaler.getSourceScanlinesNeeded(n);
            uint32_t got = 0;
            if (!scaler.scaleScanlines(src.data() + passed * s, m, n, band.data(), got) || got == 0) {
                state.SkipWithError("scaling failed");
                return;
            }
            benchmark::DoNotOptimize(band.data());
            passed += m;
            produced += got;
        }
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kDstW) * kDstH / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows/band"] = chunk;
}

void BM_BilinearScaleToA4(benchmark::State& state) {
    BilinearScaler scaler;
    ScaleBands(state, scaler);
}
BENCHMARK(BM_BilinearScaleToA4)->Unit(benchmark::kMillisecond);

void BM_AdaptiveScaleToA4(benchmark::State& state) {
    AdaptiveScaler scaler;
    ScaleBands(state, scaler);
}
BENCHMARK(BM_AdaptiveScaleToA4)->Unit(benchmark::kMillisecond);

// The photo-like picture's green channel as gray.
const std::vector<uint8_t>& PhotoLikeGray() {
    static const std::vector<uint8_t> gray = [] {
        const auto& rgb = PhotoLike();
        std::vector<uint8_t> v(size_t(kSrcW) * kSrcH);
        for (size_t k = 0; k < v.size(); ++k) v[k] = rgb[3 * k + 1];
        return v;
    }();
    return gray;
}

// The engine itself, as the adaptive scaler drives it: arg 0 the synthetic
// picture, 1 the photo-like one, 2 its gray; the plain kernels when `plain`.
void UpscaleBands(benchmark::State& state, bool plain) {
    const bool gray = state.range(0) == 2;
    const auto& src = state.range(0) == 0 ? Photo() : gray ? PhotoLikeGray() : PhotoLike();
    const int32_t bpp = gray ? 8 : 24;
    const int32_t s = static_cast<int32_t>(kSrcW) * bpp / 8;
    const int32_t d = static_cast<int32_t>(kDstW) * bpp / 8;
    UpscaleState* st = nullptr;
    if (InitUpscale(kSrcW, kSrcH, s, kDstW, kDstH, d, bpp, UpscaleEdgeDirected, &st) != UpscaleOk) {
        state.SkipWithError("init failed");
        return;
    }
    const int32_t chunk = std::max(GetOutBufScanlinesNumForInBufMemoryLimit(kBudget, st), 1);
    FreeUpscale(st);
    std::vector<uint8_t> band(size_t(d) * chunk);
    for (auto _ : state) {
        InitUpscale(kSrcW, kSrcH, s, kDstW, kDstH, d, bpp, UpscaleEdgeDirected, &st);
        st->plainKernels = plain;
        int32_t passed = 0, produced = 0;
        while (produced < int32_t(kDstH)) {
            const int32_t n = std::min(chunk, int32_t(kDstH) - produced);
            const int32_t m = GetRequiredInBufScanlinesNum(n, st);
            const int32_t got = NextChunkUpscale(src.data() + size_t(passed) * s, m, band.data(), n, st);
            if (got <= 0) {
                state.SkipWithError("scaling failed");
                break;
            }
            benchmark::DoNotOptimize(band.data());
            passed += m;
            produced += got;
        }
        st = FreeUpscale(st);
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kDstW) * kDstH / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_UpscaleFast(benchmark::State& state) {
    UpscaleBands(state, false);
}
void BM_UpscalePlain(benchmark::State& state) {
    UpscaleBands(state, true);
}
BENCHMARK(BM_UpscaleFast)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpscalePlain)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A quarter turn into a stream over preallocated memory, in the reader's
// bands of source rows.
void BM_StreamingRotate90(benchmark::State& state) {
    const auto& src = Photo();
    const size_t s = static_cast<size_t>(kRgb.rowBytes(kSrcW));
    std::vector<uint8_t> out(static_cast<size_t>(kRgb.rowBytes(kSrcH)) * kSrcW);
    const uint32_t band = GetBufferNumScanlines(kBudget, static_cast<uint32_t>(s), kSrcH);
    for (auto _ : state) {
        SharedPtr<IOStream> stream(
            new MemoryIOStream(out.data(), static_cast<uint32_t>(out.size()), true, true, true));
        StreamingRotater rot(kRgb, kSrcW, kSrcH, Rotation90, stream);
        for (uint32_t y = 0; y < kSrcH; y += band) {
            uint32_t taken = 0;
            if (!rot.rotateScanlines(src.data() + y * s, band, taken)) {
                state.SkipWithError("rotation failed");
                return;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kSrcW) * kSrcH / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StreamingRotate90)->Unit(benchmark::kMillisecond);

// A quarter turn by output bands, each from a strip of columns of every
// source row (cut here from memory; the reader decodes it again).
void BM_InMemoryRotate90(benchmark::State& state) {
    const auto& src = Photo();
    const size_t s = static_cast<size_t>(kRgb.rowBytes(kSrcW));
    const size_t o = static_cast<size_t>(kRgb.rowBytes(kSrcH));
    const uint32_t outBand = GetBufferNumScanlines(kBudget, static_cast<uint32_t>(o), kSrcW);
    std::vector<uint8_t> target(o * outBand);
    std::vector<uint8_t> strip(size_t(outBand) * 3 * kSrcH);
    for (auto _ : state) {
        InMemoryRotater rot(kRgb, kSrcW, kSrcH, Rotation90);
        for (uint32_t done = 0; done < kSrcW;) {
            uint32_t skip, rows, first, columns;
            rot.getSourceInputs(outBand, skip, rows, first, columns);
            const size_t r = size_t(columns) * 3;
            for (uint32_t i = 0; i < rows; ++i)
                std::memcpy(&strip[i * r], &src[(skip + i) * s + first * 3], r);
            uint32_t produced = 0;
            if (!rot.startRotateScanlines(target.data(), outBand) ||
                !rot.rotateScanlines(strip.data(), rows) || !rot.finishRotateScanlines(produced)) {
                state.SkipWithError("rotation failed");
                return;
            }
            benchmark::DoNotOptimize(target.data());
            done += produced;
        }
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kSrcW) * kSrcH / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InMemoryRotate90)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
