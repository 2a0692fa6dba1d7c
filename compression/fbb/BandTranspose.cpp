// Byte transpose of band planes and the small helpers that go with it.
#include "compression/fbb/BandTranspose.h"

#include <cstddef>

void iiTranspose(const unsigned char* band, long rowBytes, long lines, unsigned char* out) {
    if (band == nullptr || out == nullptr || rowBytes <= 0 || lines <= 0) return;
    const size_t rb = static_cast<size_t>(rowBytes);
    const size_t ln = static_cast<size_t>(lines);
    // Eight rows at a time: each byte column then gives eight consecutive
    // output bytes, and the eight source rows stay in the cache while their
    // columns are walked.
    constexpr size_t kRows = 8;
    size_t y = 0;
    for (; y + kRows <= ln; y += kRows) {
        const unsigned char* src = band + y * rb;
        unsigned char* dst = out + y;
        for (size_t x = 0; x < rb; ++x) {
            for (size_t r = 0; r < kRows; ++r) dst[r] = src[r * rb + x];
            dst += ln;
        }
    }
    for (; y < ln; ++y) {
        const unsigned char* src = band + y * rb;
        for (size_t x = 0; x < rb; ++x) out[x * ln + y] = src[x];
    }
}

XORBandWordFormat iiDetectMachineWordFormat() {
    return XORBAND_WORD_LITTLE_ENDIAN;
}

void iiXORDataBlock(unsigned char* data, long rowBytes, long lines, int /*ignored*/) {
    if (data == nullptr || rowBytes <= 0 || lines <= 1) return;
    const size_t rb = static_cast<size_t>(rowBytes);
    const size_t n = rb * static_cast<size_t>(lines);
    // From the end backwards, so that every byte meets the row above as it
    // was before this call.
    for (size_t i = n - 1; i > rb; --i) data[i] ^= data[i - rb];
}
