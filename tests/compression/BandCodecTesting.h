// Test helpers shared by the FBB and LZW band codec tests: band shapes, the
// common set of round-trip inputs, and the damaged-block sweep.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/compression/BandPlaneSamples.h"

namespace band_testing {

using band_samples::Bytes;

struct Shape {
    int rowBytes;
    int lines;
    size_t size() const { return static_cast<size_t>(rowBytes) * static_cast<size_t>(lines); }
};

struct NamedBand {
    const char* name;
    Shape shape;
    Bytes band;
};

inline void appendU32LE(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// 600-dpi bands of every kind, bands of 0 to 16 bytes, and bands of about
// 1024 bytes (where the FBB analysis starts sampling).
inline std::vector<NamedBand> roundTripBands() {
    const Shape band600{620, 128};
    std::vector<NamedBand> bands = {
        {"random", band600, band_samples::randomBytes(band600.size(), 2)},
        {"halftone", band600, band_samples::halftonedPhoto(620, 128)},
        {"text", band600, band_samples::textLike(620, 128)},
        {"zeros", band600, band_samples::filled(band600.size(), 0x00)},
        {"ones", band600, band_samples::filled(band600.size(), 0xFF)},
    };
    for (int n = 0; n <= 16; ++n) {
        bands.push_back({"tiny random line", {n, 1}, band_samples::randomBytes(static_cast<size_t>(n), n)});
        bands.push_back({"tiny zero column", {1, n}, Bytes(static_cast<size_t>(n), 0)});
    }
    const Shape around1024[] = {{1023, 1}, {1024, 1}, {1025, 1}, {1100, 1}, {32, 32}, {33, 31}, {205, 5}};
    for (const Shape s : around1024) {
        const size_t rb = static_cast<size_t>(s.rowBytes), ln = static_cast<size_t>(s.lines);
        bands.push_back({"halftone", s, band_samples::halftonedPhoto(rb, ln)});
        bands.push_back({"random", s, band_samples::randomBytes(s.size(), 6)});
    }
    return bands;
}

// Every cut of a good block must fail, and single damaged bytes after the
// header must neither crash (the sanitizers watch) nor report more bytes
// used than the block has. `decode(block)` answers the decoder's result.
template <class Decode>
void expectDamageIsCaught(const Bytes& good, Decode decode) {
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes prefix(good.begin(), good.begin() + static_cast<long>(cut));
        ASSERT_LT(decode(prefix), 0) << "cut at " << cut;
    }
    std::mt19937 rng(9);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = good;
        damaged[8 + rng() % (damaged.size() - 8)] ^= static_cast<unsigned char>(1 + rng() % 255);
        ASSERT_LE(decode(damaged), static_cast<int>(damaged.size()));
    }
}

}  // namespace band_testing
