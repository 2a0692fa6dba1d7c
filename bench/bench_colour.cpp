// Throughput of the colour stages on one 600-dpi A4 band of 4960 x 128
// pixels: colour matching of photo-like BGR24 pixels into CMYK32 with the
// built-in tables, and halftoning of the result into four 1-bit planes K, C,
// M, Y, at the band's own resolution (H1V1) and, as the VPL composer runs it
// at 600 dpi, from a band of half the size doubled both ways (H2V2); and
// both through the composer's colour interface. Every
// iteration refills the output with white first, as the pipeline does for
// each band. Throughput is in output megapixels per second ("MP/s").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "colour/CColorMatchingService.h"
#include "colour/CHalftoningService.h"
#include "colour/CVCMSInterface.h"
#include "colour/VCMSTestHooks.h"

namespace {

constexpr int kWidth = 4960;
constexpr int kLines = 128;

// Smooth colour gradients with fine texture and a little noise, so that
// neighbouring pixels mostly differ as in a scanned photo; about one pixel
// in fifty is white.
std::vector<uint8_t> PhotoBGR(int width, int lines) {
    std::vector<uint8_t> p(static_cast<size_t>(width) * lines * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* px = &p[(static_cast<size_t>(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1103515245u + 12345u;
                const double wave =
                    std::sin(x * (0.003 + 0.002 * c) + y * 0.05) * std::cos(x * 0.0007 * (c + 1));
                const int v = static_cast<int>(128 + 110 * wave) + static_cast<int>((seed >> 16) % 9) - 4;
                px[c] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
            if ((x * 7 + y * 13) % 50 == 0) px[0] = px[1] = px[2] = 255;
        }
    return p;
}

TVCMSConversionInfo Conversion() {
    TVCMSConversionInfo c;
    std::memset(&c, 0, sizeof c);
    c.nInputFormat = VCMS_FMT_BGR24;
    c.nOutputFormat = VCMS_FMT_KCMY1X4;
    c.nBrightness = c.nContrast = c.nSaturation = c.nRCBalance = c.nGMBalance = c.nBYBalance = 50;
    c.nResolution = VCMS_RES_6X6X1;
    return c;
}

TVCMSImageDataInfo Record(int32_t format, int width, int lines, int rowBytes, int planes, uint8_t* data) {
    TVCMSImageDataInfo r;
    std::memset(&r, 0, sizeof r);
    r.nFormat = format;
    r.nWidth = width;
    r.nHeight = lines;
    r.nWidthBytes = rowBytes;
    r.nBufferSize = rowBytes * lines * planes;
    r.pData = data;
    return r;
}

void ReportMegapixels(benchmark::State& state, int64_t outputPixels) {
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(outputPixels) * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// CMYK32 of a BGR24 band, made once for the halftoning benchmarks.
std::vector<uint8_t> CMYKBand(int width, int lines) {
    std::vector<uint8_t> bgr = PhotoBGR(width, lines);
    std::vector<uint8_t> cmyk(static_cast<size_t>(width) * lines * 4, 0xFF);
    CColorMatchingService cm;
    TVCMSConversionInfo c = Conversion();
    TVCMSIPApplyInfo apply{0, VCMS_FMT_BGR24, VCMS_FMT_CMYK32, 0, 0, 0};
    unsigned char selections[16] = {};
    cm.InitNormalMode(&apply, &c, selections, nullptr, nullptr);
    TVCMSImageDataInfo src = Record(VCMS_FMT_BGR24, width, lines, width * 3, 1, bgr.data());
    TVCMSImageDataInfo dst = Record(VCMS_FMT_CMYK32, width, lines, width * 4, 1, cmyk.data());
    cm.DoColorConversion(&src, &dst, nullptr);
    return cmyk;
}

void BM_ColourMatching(benchmark::State& state) {
    std::vector<uint8_t> bgr = PhotoBGR(kWidth, kLines);
    std::vector<uint8_t> cmyk(static_cast<size_t>(kWidth) * kLines * 4);
    CColorMatchingService cm;
    TVCMSConversionInfo c = Conversion();
    TVCMSIPApplyInfo apply{0, VCMS_FMT_BGR24, VCMS_FMT_CMYK32, 0, 0, 0};
    unsigned char selections[16] = {};
    if (!cm.InitNormalMode(&apply, &c, selections, nullptr, nullptr))
        state.SkipWithError("initialisation failed");
    TVCMSImageDataInfo src = Record(VCMS_FMT_BGR24, kWidth, kLines, kWidth * 3, 1, bgr.data());
    TVCMSImageDataInfo dst = Record(VCMS_FMT_CMYK32, kWidth, kLines, kWidth * 4, 1, cmyk.data());
    for (auto _ : state) {
        std::memset(cmyk.data(), 0xFF, cmyk.size());
        benchmark::DoNotOptimize(cm.DoColorConversion(&src, &dst, nullptr));
        benchmark::ClobberMemory();
    }
    ReportMegapixels(state, int64_t{kWidth} * kLines);
}
BENCHMARK(BM_ColourMatching)->Unit(benchmark::kMillisecond);

// Halftoning into KCMY1x4 with the built-in matrix; range(0) is the scale,
// range(1) 1 for the plain cores instead of the vectorised ones.
void BM_Halftoning(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    vcms_internal::UsePlainLoops(state.range(1) != 0);
    const int srcWidth = kWidth / scale, srcLines = kLines / scale;
    std::vector<uint8_t> cmyk = CMYKBand(srcWidth, srcLines);
    const int rowBytes = (kWidth + 7) / 8;
    std::vector<uint8_t> planes(static_cast<size_t>(rowBytes) * kLines * 4);
    CHalftoningService ht;
    TVCMSConversionInfo c = Conversion();
    TVCMSIPApplyInfo apply{1, VCMS_FMT_CMYK32, VCMS_FMT_KCMY1X4, VCMS_FMT_CMYK32, VCMS_FMT_KCMY1X4, 0};
    if (!ht.InitCMYKHT(&apply, &c, nullptr, nullptr)) state.SkipWithError("initialisation failed");
    TVCMSImageDataInfo src = Record(VCMS_FMT_CMYK32, srcWidth, srcLines, srcWidth * 4, 1, cmyk.data());
    TVCMSImageDataInfo dst = Record(VCMS_FMT_KCMY1X4, kWidth, kLines, rowBytes, 4, planes.data());
    int row = 0;
    for (auto _ : state) {
        std::memset(planes.data(), 0xFF, planes.size());
        benchmark::DoNotOptimize(ht.DoScreening(&src, &dst, row));
        benchmark::ClobberMemory();
        row = (row + srcLines) % 7016;
    }
    vcms_internal::UsePlainLoops(false);
    ReportMegapixels(state, int64_t{kWidth} * kLines);
    state.SetLabel(std::string(scale == 1 ? "H1V1" : "H2V2") + (state.range(1) != 0 ? " plain" : ""));
}
BENCHMARK(BM_Halftoning)
    ->ArgNames({"scale", "plain"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// Both stages through the composer's colour interface, as a 600-dpi page
// runs them: a 2480 x 64 BGR24 band doubled into 4960 x 128 KCMY1x4, with
// the interface's stage buffers and row counter.
void BM_Pipeline(benchmark::State& state) {
    using namespace VelmoraPDLComposer::PDLComposer::VPLComposer;
    const uint32_t srcWidth = kWidth / 2, srcLines = kLines / 2;
    std::vector<uint8_t> bgr = PhotoBGR(srcWidth, srcLines);
    CVCMSInterface vcms;
    if (!vcms.init(nullptr, BGR24, 7016 / 2, KCMY1x4)) state.SkipWithError("initialisation failed");
    SImageBufferDesc src{srcWidth, srcLines, 0, bgr.data()};
    for (auto _ : state) {
        SImageBufferDesc dst{kWidth, kLines, 0, nullptr};
        benchmark::DoNotOptimize(vcms.process(src, dst));
        benchmark::DoNotOptimize(dst.data);
    }
    ReportMegapixels(state, int64_t{kWidth} * kLines);
}
BENCHMARK(BM_Pipeline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
