// Both scalers driven band by band the way the image reader drives them: the
// same bytes for every band size, against a whole-image evaluation of the
// bilinear formula; the fixed-point edge cases; sources beyond 2^20 pixels;
// the refused formats and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagelib/scaler/AdaptiveScaler.h"
#include "imagelib/scaler/BilinearScaler.h"
#include "imagelib/upscale/Upscale.h"

using namespace LumImgLib;

namespace {

std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

struct Job {
    ImageFormat format;
    uint32_t sw, sh, dw, dh;
};

std::string Describe(const Job& j) {
    return std::to_string(j.sw) + "x" + std::to_string(j.sh) + " -> " + std::to_string(j.dw) + "x" +
           std::to_string(j.dh) + " cs " + std::to_string(j.format.colorSpace) + "/" +
           std::to_string(j.format.bitsPerChannel);
}

// Scales `src` in bands of `chunk` destination rows (0: the rows that fit
// `budget` bytes of source, as the reader asks), each band's source rows in a
// buffer of their own. Every band must come out whole.
std::vector<uint8_t> Drive(Scaler& scaler, const Job& j, const std::vector<uint8_t>& src, uint32_t chunk,
                           uint32_t budget = 0) {
    if (scaler.reset(j.format, j.sw, j.sh, j.dw, j.dh) != StatusOk) {
        ADD_FAILURE() << Describe(j) << ": reset refused";
        return {};
    }
    const size_t s = static_cast<size_t>(j.format.rowBytes(j.sw));
    const size_t d = static_cast<size_t>(j.format.rowBytes(j.dw));
    if (chunk == 0) chunk = scaler.getDestScanlinesForSourceMemoryLimit(budget);
    if (chunk == 0) {
        ADD_FAILURE() << Describe(j) << ": no rows fit the limit";
        return {};
    }
    std::vector<uint8_t> dst(d * j.dh, 0);
    uint32_t passed = 0, produced = 0;
    while (produced < j.dh) {
        const uint32_t n = std::min(chunk, j.dh - produced);
        const uint32_t m = scaler.getSourceScanlinesNeeded(n);
        if (passed + m > j.sh) {
            ADD_FAILURE() << Describe(j) << ": asked for rows past the source";
            return {};
        }
        std::vector<uint8_t> band(src.begin() + passed * s, src.begin() + (passed + m) * s);
        uint32_t got = 0;
        if (!scaler.scaleScanlines(m ? band.data() : nullptr, m, n, dst.data() + produced * d, got) ||
            got != n) {
            ADD_FAILURE() << Describe(j) << ": band of " << n << " rows gave " << got;
            return {};
        }
        passed += m;
        produced += n;
    }
    EXPECT_EQ(scaler.getSourceScanlinesNeeded(1), 0u);
    return dst;
}

// The bilinear formula over the whole image at once.
std::vector<uint8_t> BilinearOracle(const Job& j, const std::vector<uint8_t>& src) {
    const size_t s = static_cast<size_t>(j.format.rowBytes(j.sw));
    const size_t d = static_cast<size_t>(j.format.rowBytes(j.dw));
    const uint32_t bps = j.format.bitsPerChannel / 8;
    const uint32_t ch = GetChannels(j.format.colorSpace);
    const uint64_t stepX = uint64_t(j.sw) * 4096 / j.dw, stepY = uint64_t(j.sh) * 4096 / j.dh;
    auto sample = [&](uint64_t x, uint64_t y, uint32_t c) -> uint32_t {
        const uint8_t* p = src.data() + y * s + (x * ch + c) * bps;
        return bps == 1 ? p[0] : p[0] | (p[1] << 8);
    };
    std::vector<uint8_t> dst(d * j.dh, 0);
    for (uint32_t y = 0; y < j.dh; ++y) {
        const uint64_t py = y * stepY, gy = py >> 12, ly = std::min<uint64_t>(gy + 1, j.sh - 1);
        const uint32_t fy = (py >> 4) & 255;
        for (uint32_t x = 0; x < j.dw; ++x) {
            const uint64_t px = x * stepX, gx = px >> 12, rx = std::min<uint64_t>(gx + 1, j.sw - 1);
            const uint32_t fx = (px >> 4) & 255;
            for (uint32_t c = 0; c < ch; ++c) {
                const uint32_t v = (((256 - fy) * sample(gx, gy, c) + fy * sample(gx, ly, c)) * (256 - fx) +
                                    ((256 - fy) * sample(rx, gy, c) + fy * sample(rx, ly, c)) * fx) >>
                                   16;
                uint8_t* o = dst.data() + y * d + (x * ch + c) * bps;
                o[0] = static_cast<uint8_t>(v);
                if (bps == 2) o[1] = static_cast<uint8_t>(v >> 8);
            }
        }
    }
    return dst;
}

// The upscale engine fed everything at once.
std::vector<uint8_t> EngineWhole(const Job& j, const std::vector<uint8_t>& src) {
    const int32_t s = static_cast<int32_t>(j.format.rowBytes(j.sw));
    const int32_t d = static_cast<int32_t>(j.format.rowBytes(j.dw));
    UpscaleState* st = nullptr;
    EXPECT_EQ(
        InitUpscale(j.sw, j.sh, s, j.dw, j.dh, d, j.format.colorSpace == ColorSpaceGray ? 8 : 24, 0, &st), 0);
    std::vector<uint8_t> dst(static_cast<size_t>(d) * j.dh, 0);
    EXPECT_EQ(NextChunkUpscale(src.data(), j.sh, dst.data(), j.dh, st), int32_t(j.dh));
    FreeUpscale(st);
    return dst;
}

}  // namespace

TEST(BilinearScaler, EveryBandSizeGivesTheWholeImageFormula) {
    const Job jobs[] = {
        {ImageFormat(ColorSpaceGray, 8, 1), 17, 13, 40, 31},  // enlargement
        {ImageFormat(ColorSpaceRGB, 8, 4), 40, 31, 17, 13},   // reduction, padded rows
        {ImageFormat(ColorSpaceRGBA, 16, 1), 9, 20, 23, 7},   // mixed, 16-bit
        {ImageFormat(ColorSpaceBGR, 8, 1), 3, 2, 50, 97},     // two source rows, many destination rows
        {ImageFormat(ColorSpaceGrayAlpha, 8, 2), 100, 100, 100, 100},
    };
    for (const Job& j : jobs) {
        const auto src = Noise(static_cast<size_t>(j.format.rowBytes(j.sw)) * j.sh, j.sw + j.dh);
        const auto oracle = BilinearOracle(j, src);
        BilinearScaler scaler;
        for (uint32_t chunk : {1u, 2u, 3u, 5u, j.dh})
            EXPECT_EQ(Drive(scaler, j, src, chunk), oracle) << Describe(j);
        for (uint32_t budget : {1u, 500u, 4000u})
            EXPECT_EQ(Drive(scaler, j, src, 0, budget), oracle) << Describe(j);
    }
}

TEST(BilinearScaler, FixedPointEdgeCases) {
    const ImageFormat gray(ColorSpaceGray, 8, 1);
    BilinearScaler scaler;
    {
        // 4 rows to 2: the rows of source rows 0 and 2, resampled across.
        const std::vector<uint8_t> src = {10, 20, 30, 40, 50, 60, 70, 80};
        const auto dst = Drive(scaler, {gray, 2, 4, 1, 2}, src, 1);
        EXPECT_EQ(dst, (std::vector<uint8_t>{10, 50}));
    }
    {
        // Equal sizes: steps of exactly one pixel, no weights.
        const auto src = Noise(31 * 7, 2);
        EXPECT_EQ(Drive(scaler, {gray, 31, 7, 31, 7}, src, 3), src);
    }
    {
        // 2 rows to 8: the first band needs both rows, later bands none.
        ASSERT_EQ(scaler.reset(gray, 1, 2, 1, 8), StatusOk);
        EXPECT_EQ(scaler.getSourceScanlinesNeeded(1), 2u);
        const uint8_t rows[] = {0, 255};
        uint8_t out[8];
        uint32_t got = 0;
        ASSERT_TRUE(scaler.scaleScanlines(rows, 2, 1, out, got));
        for (uint32_t k = 1; k < 8; ++k) {
            EXPECT_EQ(scaler.getSourceScanlinesNeeded(1), 0u);
            ASSERT_TRUE(scaler.scaleScanlines(nullptr, 0, 1, out + k, got));
            EXPECT_EQ(got, 1u);
        }
        EXPECT_EQ(std::vector<uint8_t>(out, out + 8),
                  (std::vector<uint8_t>{0, 63, 127, 191, 255, 255, 255, 255}));
    }
    {
        // 16-bit white stays white at every weight: the 32-bit sum just fits.
        const ImageFormat g16(ColorSpaceGray, 16, 1);
        const std::vector<uint8_t> src(2 * 3 * 2, 0xFF);
        const auto dst = Drive(scaler, {g16, 3, 2, 7, 5}, src, 2);
        EXPECT_EQ(dst, std::vector<uint8_t>(2 * 7 * 5, 0xFF));
    }
}

TEST(BilinearScaler, MemoryLimitsAndRefusedCalls) {
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);
    BilinearScaler scaler;
    EXPECT_EQ(scaler.getDestScanlinesForSourceMemoryLimit(1000), 0u);  // before a reset
    ASSERT_EQ(scaler.reset(rgb, 100, 50, 200, 80), StatusOk);          // 300-byte and 600-byte rows
    EXPECT_EQ(scaler.getDestScanlinesForSourceMemoryLimit(0), 80u);
    EXPECT_EQ(scaler.getDestScanlinesForSourceMemoryLimit(10), 1u);
    EXPECT_EQ(scaler.getDestScanlinesForSourceMemoryLimit(3000), 3000u * 80 / (300 * 50 + 1) + 1);
    EXPECT_EQ(scaler.getDestScanlinesForSourceAndDestMemoryLimit(64000),
              64000u * 80 / (300 * 50 + 600 * 80 + 1) + 1);
    // Rows other than those asked for are refused.
    const uint32_t m = scaler.getSourceScanlinesNeeded(4);
    std::vector<uint8_t> rows(300 * (m + 1)), out(600 * 4);
    uint32_t got = 9;
    EXPECT_FALSE(scaler.scaleScanlines(rows.data(), m + 1, 4, out.data(), got));
    EXPECT_TRUE(scaler.scaleScanlines(rows.data(), 7, 0, out.data(), got));
    EXPECT_EQ(got, 0u);
}

// Sources of width 0 or height 0 would make every row read outside the rows
// given; channels of other than 8 or 16 bits and enlargements past the fixed
// point's reach cannot be scaled. Each reset says so and leaves the scaler
// uninitialised, answering 0 rows.
TEST(BilinearScaler, RefusedResets) {
    struct Case {
        ImageFormat format;
        uint32_t sw, sh, dw, dh;
        Status status;
    } cases[] = {
        {ImageFormat(ColorSpaceGray, 8, 1), 0, 10, 5, 5, StatusMisuse},
        {ImageFormat(ColorSpaceGray, 8, 1), 10, 0, 5, 5, StatusMisuse},
        {ImageFormat(ColorSpaceBW, 1, 1), 16, 16, 8, 8, StatusNotSupported},
        {ImageFormat(ColorSpaceGray, 4, 1), 16, 16, 8, 8, StatusNotSupported},
        // Two pixels across (or high) enlarged more than 4096 times.
        {ImageFormat(ColorSpaceGray, 8, 1), 2, 1, 8193, 5, StatusNotSupported},
        {ImageFormat(ColorSpaceGray, 8, 1), 1, 2, 5, 8193, StatusNotSupported},
    };
    for (const Case& c : cases) {
        BilinearScaler scaler;
        ASSERT_EQ(scaler.reset(ImageFormat(ColorSpaceGray, 8, 1), 4, 4, 8, 8), StatusOk);
        EXPECT_EQ(scaler.reset(c.format, c.sw, c.sh, c.dw, c.dh), c.status) << c.sw << "x" << c.sh;
        EXPECT_FALSE(scaler.isInitialised());
        EXPECT_EQ(scaler.getDestScanlinesForSourceMemoryLimit(1000), 0u);
        EXPECT_EQ(scaler.getSourceScanlinesNeeded(1), 0u);
    }
    // 4096 times is still within reach.
    BilinearScaler scaler;
    EXPECT_EQ(scaler.reset(ImageFormat(ColorSpaceGray, 8, 1), 2, 2, 8192, 8192), StatusOk);
    // A destination height of 0 gives no rows for any limit.
    EXPECT_EQ(scaler.reset(ImageFormat(ColorSpaceGray, 8, 1), 2, 2, 8, 0), StatusOk);
    EXPECT_EQ(scaler.getDestScanlinesForSourceMemoryLimit(0), 0u);
    EXPECT_EQ(scaler.getDestScanlinesForSourceAndDestMemoryLimit(1000), 0u);
}

// A source one pixel wide or high, enlarged any number of times (a 1 x 1
// image on a page at 600 dpi is enlarged some 5000 times): its one column or
// row fills the destination, in bands of the rows a memory limit allows.
TEST(BilinearScaler, OnePixelSourcesFillTheirDestination) {
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);
    const uint8_t pixel[3] = {200, 40, 90};
    BilinearScaler scaler;
    for (const Job& j : {Job{rgb, 1, 1, 5000, 7}, Job{rgb, 1, 1, 7, 5000}, Job{rgb, 1, 1, 4097, 4097}}) {
        const auto dst = Drive(scaler, j, std::vector<uint8_t>(pixel, pixel + 3), 0, 20000);
        ASSERT_EQ(dst.size(), size_t(3) * j.dw * j.dh) << Describe(j);
        size_t wrong = 0;
        for (size_t k = 0; k < dst.size(); ++k) wrong += dst[k] != pixel[k % 3];
        EXPECT_EQ(wrong, 0u) << Describe(j);
    }
    {
        // One column of three rows across 5000 pixels: each row its own
        // colour across, blended down as any enlargement in height.
        const ImageFormat gray(ColorSpaceGray, 8, 1);
        const std::vector<uint8_t> column = {0, 100, 255};
        const Job j{gray, 1, 3, 5000, 6};
        const auto dst = Drive(scaler, j, column, 2);
        const auto oracle = BilinearOracle(j, column);
        EXPECT_EQ(dst, oracle);
        for (uint32_t y = 0; y < 6; ++y)
            EXPECT_EQ(std::count(dst.begin() + y * 5000, dst.begin() + (y + 1) * 5000, dst[y * 5000]), 5000);
        // One row of three pixels down 5000 rows: every row the same.
        const Job t{gray, 3, 1, 6, 5000};
        const auto rows = Drive(scaler, t, column, 0, 1);
        EXPECT_EQ(rows, BilinearOracle(t, column));
        for (uint32_t y = 1; y < 5000; ++y)
            ASSERT_TRUE(std::equal(rows.begin(), rows.begin() + 6, rows.begin() + y * 6)) << y;
    }
}

// 1,100,000 source rows (or columns) reduced a thousand times: destination
// row (column) k is source row (column) 1000 k exactly. In 32-bit fixed point
// the step would wrap and the rows would come from the top twentieth only.
TEST(BilinearScaler, SourcesOfMoreThanTwoToTheTwentyPixels) {
    const ImageFormat gray(ColorSpaceGray, 8, 1);
    const uint32_t big = 1100000, small = 1100;
    std::vector<uint8_t> src(big);
    for (uint32_t k = 0; k < big; ++k) src[k] = static_cast<uint8_t>((k / 1000) * 37 + 11);
    std::vector<uint8_t> expected(small);
    for (uint32_t k = 0; k < small; ++k) expected[k] = src[k * 1000];
    BilinearScaler scaler;
    EXPECT_EQ(Drive(scaler, {gray, 1, big, 1, small}, src, 0, 64000), expected);
    EXPECT_EQ(Drive(scaler, {gray, big, 1, small, 1}, src, 1), expected);
}

TEST(AdaptiveScaler, AcceptsGrayAndThreeByteColourOnly) {
    struct Case {
        ImageFormat format;
        Status status;
    } cases[] = {
        {ImageFormat(ColorSpaceGray, 8, 1), StatusOk},
        {ImageFormat(ColorSpaceRGB, 8, 4), StatusOk},
        {ImageFormat(ColorSpaceBGR, 8, 1), StatusOk},
        {ImageFormat(ColorSpaceRGBA, 8, 1), StatusNotSupported},
        {ImageFormat(ColorSpaceRGB, 16, 1), StatusNotSupported},
        {ImageFormat(ColorSpaceBW, 1, 1), StatusNotSupported},
        {ImageFormat(ColorSpaceGrayAlpha, 8, 1), StatusNotSupported},
    };
    for (const Case& c : cases) {
        AdaptiveScaler scaler;
        EXPECT_EQ(scaler.reset(c.format, 10, 10, 20, 20), c.status) << c.format.colorSpace;
        EXPECT_EQ(scaler.isInitialised(), c.status == StatusOk);
        EXPECT_EQ(scaler.getSourceScanlinesNeeded(1) > 0, c.status == StatusOk);
    }
    AdaptiveScaler scaler;
    EXPECT_EQ(scaler.reset(ImageFormat(ColorSpaceGray, 8, 1), 0, 10, 20, 20), StatusMisuse);
    EXPECT_EQ(scaler.getDestScanlinesForSourceMemoryLimit(1000), 0u);
    uint32_t got = 5;
    uint8_t out[1];
    EXPECT_FALSE(scaler.scaleScanlines(nullptr, 0, 1, out, got));
}

TEST(AdaptiveScaler, BandsGiveTheEngineImage) {
    const Job jobs[] = {
        {ImageFormat(ColorSpaceRGB, 8, 4), 23, 17, 61, 45},
        {ImageFormat(ColorSpaceGray, 8, 1), 61, 45, 23, 17},
        {ImageFormat(ColorSpaceBGR, 8, 1), 2, 2, 9, 9},
    };
    for (const Job& j : jobs) {
        const auto src = Noise(static_cast<size_t>(j.format.rowBytes(j.sw)) * j.sh, j.sw);
        const auto whole = EngineWhole(j, src);
        AdaptiveScaler scaler;
        for (uint32_t chunk : {1u, 4u, j.dh}) EXPECT_EQ(Drive(scaler, j, src, chunk), whole) << Describe(j);
        for (uint32_t budget : {1u, 700u}) EXPECT_EQ(Drive(scaler, j, src, 0, budget), whole) << Describe(j);
        // A second reset starts over.
        EXPECT_EQ(Drive(scaler, j, src, 3), whole);
    }
}
