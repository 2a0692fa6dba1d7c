// FBB analysis: which 64 distances does this band repeat itself at most?
//
// Halftoned and text planes repeat at a few distances (the screen period,
// the byte column height after the transpose, a glyph pitch). Counting
// byte equality at every distance 1..1024 at a few hundred sample positions
// finds them cheaply, and the coder then tries only those 64.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "compression/fbb/XORFBB_Search.h"

namespace {

// Number of sample intervals: one per row of the data when it has 2 to 1025
// rows (one sample per transposed byte column), else 1024.
size_t sampleIntervals(size_t rowCount) {
    return (rowCount >= 2 && rowCount <= 1025) ? rowCount - 1 : 1024;
}

void setThresholds(int level, XORFBB_SearchTables* tables) {
    if (level >= 1 && level <= 99) {
        // The step is kept to 8 bits, as this encoder has always done, so
        // level 1 wraps to a step of 145 rather than 401.
        const unsigned step = static_cast<uint8_t>(25700 / (64 * level));
        for (size_t j = 0; j < kFBBDistances; ++j) {
            const long t = static_cast<long>(kFBBMaxMatch) - static_cast<long>(j * step);
            tables->threshold[j] = static_cast<uint16_t>(std::max(t, static_cast<long>(kFBBMinMatch)));
        }
    } else {
        std::fill(std::begin(tables->threshold), std::end(tables->threshold),
                  static_cast<uint16_t>(kFBBMaxMatch));
    }
}

}  // namespace

void iFindXFXOffs(const unsigned char* data, size_t rowLength, size_t rowCount, int level,
                  XORFBB_SearchTables* tables) {
    const size_t total = rowLength * rowCount;
    uint32_t hits[kFBBMaxDistance] = {};  // hits[d - 1]: samples whose byte repeats at distance d
    uint16_t dist[kFBBMaxDistance];
    for (size_t i = 0; i < kFBBMaxDistance; ++i) dist[i] = static_cast<uint16_t>(i + 1);

    if (total > kFBBMaxDistance) {
        // A step of 0 would never leave the first sample (a single line of
        // a little over 1024 bytes gives one); sample every byte then.
        const size_t step = std::max<size_t>((total - kFBBMaxDistance) / sampleIntervals(rowCount), 1);
        // Counted over the window in memory order (window[t] lies at
        // distance 1024 - t), which the compiler turns into vector compares.
        uint32_t windowHits[kFBBMaxDistance] = {};
        for (size_t s = kFBBMaxDistance; s < total; s += step) {
            const unsigned char v = data[s];
            const unsigned char* window = data + s - kFBBMaxDistance;
            for (size_t t = 0; t < kFBBMaxDistance; ++t) windowHits[t] += (window[t] == v);
        }
        for (size_t i = 0; i < kFBBMaxDistance; ++i) hits[i] = windowHits[kFBBMaxDistance - 1 - i];
    }

    // Exchange selection of the 64 largest counts. A later pair replaces the
    // held one only when its count is strictly greater, so equal counts keep
    // distance order; the exchanges also reorder the rest of the list, and
    // that order decides the later ties.
    for (size_t j = 0; j < kFBBDistances; ++j) {
        for (size_t k = j + 1; k < kFBBMaxDistance; ++k) {
            if (hits[k] > hits[j]) {
                std::swap(hits[k], hits[j]);
                std::swap(dist[k], dist[j]);
            }
        }
        tables->distance[j] = dist[j];
    }
    setThresholds(level, tables);
    tables->analysed = true;
}
