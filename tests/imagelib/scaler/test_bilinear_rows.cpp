// The bilinear scaler's rows of three and four 8-bit channels, which are
// made two pixels at a time: every destination width from 1 up, both
// directions, samples at the extremes, and padding that is never written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "imagelib/scaler/BilinearScaler.h"

using namespace LumImgLib;

namespace {

// Samples of 0, 255 and noise in between, so that every weight meets the
// largest sums.
std::vector<uint8_t> Extremes(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t r = seed >> 16;
        b = (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : static_cast<uint8_t>(r >> 4);
    }
    return v;
}

// The formula for the whole image; padding is 0x5A, as in the scaler's
// destination.
std::vector<uint8_t> Oracle(const ImageFormat& f, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh,
                            const std::vector<uint8_t>& src) {
    const size_t s = size_t(f.rowBytes(sw)), d = size_t(f.rowBytes(dw));
    const uint32_t ch = GetChannels(f.colorSpace);
    const uint64_t stepX = uint64_t(sw) * 4096 / dw, stepY = uint64_t(sh) * 4096 / dh;
    std::vector<uint8_t> dst(d * dh, 0x5A);
    for (uint32_t y = 0; y < dh; ++y) {
        const uint64_t py = y * stepY, gy = py >> 12, ly = std::min<uint64_t>(gy + 1, sh - 1);
        const uint32_t fy = (py >> 4) & 255;
        for (uint32_t x = 0; x < dw; ++x) {
            const uint64_t px = x * stepX, gx = px >> 12, rx = std::min<uint64_t>(gx + 1, sw - 1);
            const uint32_t fx = (px >> 4) & 255;
            for (uint32_t c = 0; c < ch; ++c) {
                auto at = [&](uint64_t sx, uint64_t sy) -> uint32_t { return src[sy * s + sx * ch + c]; };
                dst[y * d + x * ch + c] =
                    static_cast<uint8_t>((((256 - fy) * at(gx, gy) + fy * at(gx, ly)) * (256 - fx) +
                                          ((256 - fy) * at(rx, gy) + fy * at(rx, ly)) * fx) >>
                                         16);
            }
        }
    }
    return dst;
}

}  // namespace

TEST(BilinearRows, ThreeAndFourChannelsOfEveryWidth) {
    const ImageFormat formats[] = {ImageFormat(ColorSpaceBGR, 8, 1), ImageFormat(ColorSpaceRGB, 8, 8),
                                   ImageFormat(ColorSpaceBGRA, 8, 1), ImageFormat(ColorSpaceRGBA, 8, 16)};
    for (const ImageFormat& f : formats) {
        for (uint32_t sw : {1u, 2u, 7u, 64u}) {
            for (uint32_t dw = 1; dw <= 20; ++dw) {
                const uint32_t sh = 5, dh = 4;
                SCOPED_TRACE(std::string(ColorSpaceToString(f.colorSpace)) + " " + std::to_string(sw) +
                             " -> " + std::to_string(dw));
                const auto src = Extremes(size_t(f.rowBytes(sw)) * sh, sw * 31 + dw);
                BilinearScaler scaler;
                ASSERT_EQ(scaler.reset(f, sw, sh, dw, dh), StatusOk);
                const size_t d = size_t(f.rowBytes(dw));
                // One byte past the last row shows that nothing is written there.
                std::vector<uint8_t> dst(d * dh + 1, 0x5A);
                uint32_t got = 0;
                ASSERT_TRUE(scaler.scaleScanlines(src.data(), scaler.getSourceScanlinesNeeded(dh), dh,
                                                  dst.data(), got));
                ASSERT_EQ(got, dh);
                EXPECT_EQ(dst.back(), 0x5A);
                dst.pop_back();
                EXPECT_EQ(dst, Oracle(f, sw, sh, dw, dh, src));
            }
        }
    }
}
