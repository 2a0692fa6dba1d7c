// FBB band decoder. Every field and token is checked against the block's
// size and the band's size before it is used, so a damaged block fails with
// a code instead of reading or writing outside the buffers.
#include <cstring>

#include "compression/fbb/BandBlock.h"
#include "compression/fbb/BandTranspose.h"
#include "compression/fbb/XORFBB.h"
#include "compression/fbb/XORFBB_Search.h"

namespace {

// Copies `length` bytes from `distance` bytes back; the source may overlap
// what is being written (a short distance repeats a pattern).
void copyBack(unsigned char* out, size_t distance, size_t length) {
    const unsigned char* from = out - distance;
    if (distance >= length) {
        std::memcpy(out, from, length);
    } else if (distance == 1) {
        std::memset(out, *from, length);
    } else {
        for (size_t i = 0; i < length; ++i) out[i] = from[i];
    }
}

// Decodes the tokens after the leading bytes until `n` bytes are out.
// Answers the bytes of `src` used, or a failure code.
int decodeTokens(const unsigned char* src, size_t srcSize, size_t in, const uint16_t* dist,
                 unsigned char* out, size_t n, size_t pos) {
    while (pos < n) {
        if (in >= srcSize) return XORBAND_ERR_TRUNCATED;
        const unsigned b0 = src[in++];
        if (b0 < 0x80) {
            const size_t count = b0 + 1;
            if (srcSize - in < count) return XORBAND_ERR_TRUNCATED;
            if (n - pos < count) return XORBAND_ERR_CORRUPT;
            std::memcpy(out + pos, src + in, count);
            in += count;
            pos += count;
        } else {
            if (in >= srcSize) return XORBAND_ERR_TRUNCATED;
            const unsigned b1 = src[in++];
            const size_t length = (b1 >> 6) * 128 + (b0 & 0x7F) + kFBBMinMatch;
            const size_t d = dist[b1 & 0x3F];
            if (d == 0 || d > pos || n - pos < length) return XORBAND_ERR_CORRUPT;
            copyBack(out + pos, d, length);
            pos += length;
        }
    }
    return static_cast<int>(in);
}

}  // namespace

int XORFBB_BMP_Data_De(const unsigned char* src, size_t srcSize, unsigned char* band, int rowBytes, int lines,
                       unsigned char* pool) {
    size_t n = 0;
    if (src == nullptr || !xorBandSize(rowBytes, lines, &n)) return XORBAND_ERR_ARGUMENT;
    if (band == nullptr && n > 0) return XORBAND_ERR_ARGUMENT;
    if (srcSize < kXORBandHeaderSize) return XORBAND_ERR_TRUNCATED;
    if (xorBandGetU32(src) != kXORFBBMagic) return XORBAND_ERR_MAGIC;

    const uint32_t leading = xorBandGetU32(src + 4);
    if (leading == kXORBandRawMarker) {
        if (srcSize - kXORBandHeaderSize < n) return XORBAND_ERR_TRUNCATED;
        if (n > 0) std::memcpy(band, src + kXORBandHeaderSize, n);
        return static_cast<int>(kXORBandHeaderSize + n);
    }
    if (leading > kFBBMaxLeading || leading > n) return XORBAND_ERR_CORRUPT;
    if (srcSize < kFBBDataOffset + leading) return XORBAND_ERR_TRUNCATED;

    uint16_t dist[kFBBDistances];
    for (size_t j = 0; j < kFBBDistances; ++j) dist[j] = xorBandGetU16(src + kFBBTableOffset + 2 * j);

    // The encoder transposes exactly when it has a pool and the band is more
    // than one row and one byte column; the decoder must do the same.
    const bool transposed = pool != nullptr && rowBytes != 1 && lines != 1;
    unsigned char* out = transposed ? pool : band;
    if (leading > 0) std::memcpy(out, src + kFBBDataOffset, leading);

    const int used = decodeTokens(src, srcSize, kFBBDataOffset + leading, dist, out, n, leading);
    if (used < 0) return used;
    // The data holds `rowBytes` rows of `lines` bytes; transposing it back
    // gives the band's rows.
    if (transposed) iiTranspose(pool, lines, rowBytes, band);
    return used;
}
