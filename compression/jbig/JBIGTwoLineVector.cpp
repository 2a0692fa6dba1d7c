// The two-line template's pixel loop with its contexts formed by SSE2, 64
// pixels at a time; the coding itself is the scalar QM coder of
// JBIGQMCoder.h, pixel after pixel as in the plain loop, so the bytes are
// the same.
//
// For a group of eight line bytes, lane j of a 16-bit vector holds byte j's
// windows: V, the 14 bits of the line above from three pixels before the
// byte to two after it, and W, the byte with the one before it. Pixel k of
// every byte then has the context ((V >> (8 - k)) & 0x3F) << 4 | ((W >> (8 -
// k)) & 0x0F), one vector per k, and its own value is bit (7 - k) of W. The
// vectors are stored as they are (index 8 k + j), and the coder reads them
// in pixel order, which makes every address a constant offset.
#include <cstddef>
#include <cstdint>

#include "compression/jbig/JBIGQMCoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace jbig_internal {

const bool kVectorTwoLine = true;

namespace {

constexpr size_t kGroupBytes = 8;

inline __m128i loadBytesAsWords(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// Contexts and pixels of pixel k of the eight bytes: cx[8 k + j] and the
// pixel, in bit 7, as a 16-bit lane of the returned vector.
template <int k>
inline __m128i contextsOf(__m128i v, __m128i w, uint16_t* cx) {
    // ((V >> (8 - k)) & 0x3F) << 4, by one shift: bits that a left shift
    // pushes out of the lane lie above the mask.
    __m128i upper;
    if constexpr (k <= 4)
        upper = _mm_srli_epi16(v, 4 - k);
    else
        upper = _mm_slli_epi16(v, k - 4);
    const __m128i context = _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi16(0x3F0)),
                                         _mm_and_si128(_mm_srli_epi16(w, 8 - k), _mm_set1_epi16(0x0F)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cx + 8 * k), context);
    return _mm_and_si128(_mm_slli_epi16(w, k), _mm_set1_epi16(0x80));
}

// Forms the 64 contexts and pixels of the line bytes [i, i + 8): cx and pix
// in the order 8 k + j. Reads the line above from byte i - 1 to i + 8 and
// the line from i - 1 to i + 7.
inline void groupContexts(const uint8_t* ln, const uint8_t* up, size_t i, uint16_t* cx, uint8_t* pix) {
    const __m128i before = loadBytesAsWords(up + i - 1);
    const __m128i at = loadBytesAsWords(up + i);
    const __m128i after = loadBytesAsWords(up + i + 1);
    // V = (above[i - 1] << 16 | above[i] << 8 | above[i + 1]) >> 5, to 14
    // bits; the two bits pushed above bit 13 are never used.
    const __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(before, 11), _mm_slli_epi16(at, 3)),
                                   _mm_srli_epi16(after, 5));
    const __m128i w = _mm_or_si128(_mm_slli_epi16(loadBytesAsWords(ln + i - 1), 8), loadBytesAsWords(ln + i));
    auto storePixels = [pix](int k, __m128i a, __m128i b) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pix + 8 * k), _mm_packus_epi16(a, b));
    };
    const __m128i p0 = contextsOf<0>(v, w, cx);
    storePixels(0, p0, contextsOf<1>(v, w, cx));
    const __m128i p2 = contextsOf<2>(v, w, cx);
    storePixels(2, p2, contextsOf<3>(v, w, cx));
    const __m128i p4 = contextsOf<4>(v, w, cx);
    storePixels(4, p4, contextsOf<5>(v, w, cx));
    const __m128i p6 = contextsOf<6>(v, w, cx);
    storePixels(6, p6, contextsOf<7>(v, w, cx));
}

}  // namespace

void codeTwoLineVector(tJBIG_AEState* coder, const uint8_t* ln, const uint8_t* up, size_t bpl,
                       unsigned lastBits) {
    QMRegisters r(*coder);
    uint8_t* st = coder->st;
    // Whole groups, as long as they end before a partial last byte; the
    // read of the line above one byte past the group is the zero byte after
    // the line at most.
    const size_t wholeBytes = lastBits == 8 ? bpl : bpl - 1;
    const size_t groups = wholeBytes / kGroupBytes;
    alignas(16) uint16_t cx[64];
    alignas(16) uint8_t pix[64];
    for (size_t g = 0; g < groups; ++g) {
        groupContexts(ln, up, g * kGroupBytes, cx, pix);
        for (size_t j = 0; j < kGroupBytes; ++j) {
#pragma GCC unroll 8
            for (size_t k = 0; k < 8; ++k) r.encodeBit7(st, cx[8 * k + j], pix[8 * k + j]);
        }
    }
    codeTwoLineBytes(r, st, ln, up, groups * kGroupBytes, bpl, bpl, lastBits);
    r.store();
}

}  // namespace jbig_internal

#else

namespace jbig_internal {

const bool kVectorTwoLine = false;

void codeTwoLineVector(tJBIG_AEState* coder, const uint8_t* ln, const uint8_t* up, size_t bpl,
                       unsigned lastBits) {
    QMRegisters r(*coder);
    codeTwoLineBytes(r, coder->st, ln, up, 0, bpl, bpl, lastBits);
    r.store();
}

}  // namespace jbig_internal

#endif
