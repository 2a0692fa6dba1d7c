// Synthetic 1-bit band planes for the band codec tests and benchmarks.
//
// Rows are packed eight pixels a byte, first pixel in the top bit, and a 1
// bit is white as in the halftoned VPL planes. The generators are seeded, so
// every run sees the same bytes.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace band_samples {

using Bytes = std::vector<unsigned char>;

inline Bytes randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<unsigned char>(rng() >> 24);
    return b;
}

inline Bytes filled(size_t n, unsigned char v) {
    return Bytes(n, v);
}

// A smooth photo-like tone field with a little noise, screened with an 8x8
// Bayer matrix, as an ordered-dither halftone of a picture looks.
inline Bytes halftonedPhoto(size_t rowBytes, size_t lines, uint32_t seed = 7) {
    static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                     {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                     {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                     {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 3.0);
    Bytes b(rowBytes * lines, 0);
    for (size_t y = 0; y < lines; ++y) {
        for (size_t x = 0; x < rowBytes * 8; ++x) {
            const double fx = static_cast<double>(x) / 400.0;
            const double fy = static_cast<double>(y) / 90.0;
            double tone =
                32 + 22 * std::sin(fx) * std::cos(fy) + 8 * std::sin(3.1 * fx + 1.7 * fy) + noise(rng);
            const bool white = tone > kBayer[y % 8][x % 8];
            if (white) b[y * rowBytes + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    return b;
}

// Lines of dark glyphs on white: a fixed set of 40 random stroke glyphs
// (24 x 34 pixels, about 10 pt at 600 dpi) set in words along baselines
// 60 pixels apart.
inline Bytes textLike(size_t rowBytes, size_t lines, uint32_t seed = 11) {
    constexpr int kGlyphW = 24, kGlyphH = 34, kGlyphs = 40, kPitch = 28, kLeading = 60;
    std::mt19937 rng(seed);
    std::vector<std::vector<bool>> glyphs(kGlyphs, std::vector<bool>(kGlyphW * kGlyphH, false));
    for (auto& g : glyphs) {
        const int strokes = 2 + static_cast<int>(rng() % 3);
        for (int s = 0; s < strokes; ++s) {
            const bool vertical = rng() % 2 == 0;
            const int at = static_cast<int>(rng() % (vertical ? kGlyphW - 4 : kGlyphH - 4));
            for (int i = 0; i < (vertical ? kGlyphH : kGlyphW); ++i)
                for (int t = 0; t < 4; ++t)
                    g[vertical ? i * kGlyphW + at + t : (at + t) * kGlyphW + i] = true;
        }
    }
    Bytes b(rowBytes * lines, 0xFF);
    const size_t width = rowBytes * 8;
    for (size_t top = 10; top + kGlyphH <= lines; top += kLeading) {
        size_t x = 100;
        while (x + kGlyphW < width - 100) {
            const int wordLength = 2 + static_cast<int>(rng() % 8);
            for (int c = 0; c < wordLength && x + kGlyphW < width - 100; ++c, x += kPitch) {
                const auto& g = glyphs[rng() % kGlyphs];
                for (int gy = 0; gy < kGlyphH; ++gy)
                    for (int gx = 0; gx < kGlyphW; ++gx)
                        if (g[gy * kGlyphW + gx]) {
                            const size_t px = x + gx;
                            b[(top + gy) * rowBytes + px / 8] &=
                                static_cast<unsigned char>(~(0x80 >> (px % 8)));
                        }
            }
            x += kPitch;  // the space between words
        }
    }
    return b;
}

}  // namespace band_samples
