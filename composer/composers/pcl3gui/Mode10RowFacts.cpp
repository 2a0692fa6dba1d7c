/*
 * Finds the per-pixel facts that Mode 10 coding works from and splits the row into the planes that
 * later serve as the seed row. Both entry points clear the bit arrays, fill them by OR and then
 * merge them into the stop bits, and that order is required. The fast path takes blocks of 16
 * pixels with SSE2 and leaves the remainder to the scalar loop, so both must agree on equality, on
 * blue's dropped bit and on the codes of changed pixels. The only state kept between calls is the
 * switch that selects the scalar loop.
 */
#include "composer/composers/pcl3gui/Mode10RowFacts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

namespace {

// Shared by the whole process without locking, so switch it only while no row is being coded.
bool g_fPlainLoops = false;

// The facts of pixels [from, to), one at a time; the bit words they fall
// in are cleared first by the caller.
void FactsByPixel(const unsigned char* row, const Mode10Planes& seed, uint32_t pixels, uint32_t from,
                  uint32_t to, const Mode10RowFacts& facts, const Mode10Planes& rowPlanes) {
    for (uint32_t x = from; x < to; ++x) {
        const uint32_t v = Mode10PixelAt(row, x);
        // PixelAt does not mask, so the seed planes must already hold blue without its lowest bit;
        // otherwise equal pixels would look different.
        const uint32_t above = seed.PixelAt(x);
        rowPlanes.Set(x, v);
        const uint64_t bit = uint64_t{1} << (x % 64);
        // The bound is the row's pixel count, not `to`, so the last pixel never reads beyond the
        // row.
        if (x + 1 < pixels && v == Mode10PixelAt(row, x + 1)) facts.sameNext[x / 64] |= bit;
        // Codes are read only where a pixel differs from the one above.
        if (v == above) {
            facts.sameAbove[x / 64] |= bit;
        } else {
            facts.deltaCodes[x] = static_cast<uint16_t>(Mode10DeltaCode(v, above));
        }
    }
}

// The fact finders only OR bits in, so bits of the previous row would survive without this. `stop`
// needs no clearing because JoinStops overwrites its words whole.
void ClearBits(uint32_t pixels, const Mode10RowFacts& facts) {
    const uint32_t words = Mode10RowFacts::Words(pixels);
    std::memset(facts.sameAbove, 0, words * sizeof(uint64_t));
    std::memset(facts.sameNext, 0, words * sizeof(uint64_t));
}

// Runs last, once both arrays are complete: a bit added to either afterwards would be missing from
// `stop`.
void JoinStops(uint32_t pixels, const Mode10RowFacts& facts) {
    const uint32_t words = Mode10RowFacts::Words(pixels);
    for (uint32_t w = 0; w < words; ++w) facts.stop[w] = facts.sameAbove[w] | facts.sameNext[w];
}

#if defined(__SSE2__)

// One round of the perfect shuffle of 48 bytes that, done four times,
// turns 16 interleaved R, G, B pixels into three planes of 16 bytes.
inline void ShuffleRound(__m128i& v0, __m128i& v1, __m128i& v2) {
    // A round moves byte p to 2p modulo 47 (byte 47 stays), so four rounds move it to 16p modulo
    // 47. Byte 1, the first green, lands at 16, the start of the second register; byte 3, the
    // second red, lands at 48 - 47 = 1.
    const __m128i t0 = _mm_unpacklo_epi8(v0, _mm_unpackhi_epi64(v1, v1));
    const __m128i t1 = _mm_unpacklo_epi8(_mm_unpackhi_epi64(v0, v0), v2);
    const __m128i t2 = _mm_unpacklo_epi8(v1, _mm_unpackhi_epi64(v2, v2));
    v0 = t0, v1 = t1, v2 = t2;
}

inline void Deinterleave(const unsigned char* p, __m128i& r, __m128i& g, __m128i& b) {
    r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    ShuffleRound(r, g, b);
    ShuffleRound(r, g, b);
    ShuffleRound(r, g, b);
    ShuffleRound(r, g, b);
}

// Delta codes of 8 pixels from their 16-bit components: each difference
// shifted into its unsigned range must leave no bit above it.
inline __m128i DeltaCodes8(__m128i r, __m128i g, __m128i b, __m128i ra, __m128i ga, __m128i ba) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i dr = _mm_sub_epi16(r, ra);
    const __m128i dg = _mm_sub_epi16(g, ga);
    const __m128i db = _mm_sub_epi16(b, ba);
    // Red +15 becomes 31 and passes; red +16 becomes 32, keeps bit 5 and fails, and -17 becomes -1
    // with all high bits set and fails too.
    const __m128i fits5 = _mm_set1_epi16(static_cast<short>(0xFFE0));
    const __m128i fits6 = _mm_set1_epi16(static_cast<short>(0xFFC0));
    const __m128i fits = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi16(_mm_and_si128(_mm_add_epi16(dr, _mm_set1_epi16(16)), fits5), zero),
                      _mm_cmpeq_epi16(_mm_and_si128(_mm_add_epi16(dg, _mm_set1_epi16(16)), fits5), zero)),
        _mm_cmpeq_epi16(_mm_and_si128(_mm_add_epi16(db, _mm_set1_epi16(32)), fits6), zero));
    const __m128i five = _mm_set1_epi16(31);
    // Red +1, green -1 and blue -2 give 0x8000 | 0x0400 | 0x03E0 | 0x001F = 0x87FF. The arithmetic
    // shift keeps blue's sign while halving it, and loses nothing because blue is even.
    const __m128i code = _mm_or_si128(
        _mm_or_si128(_mm_set1_epi16(static_cast<short>(0x8000)), _mm_slli_epi16(_mm_and_si128(dr, five), 10)),
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(dg, five), 5), _mm_and_si128(_mm_srai_epi16(db, 1), five)));
    // `fits` is all ones or all zeros per pixel, so the result is the full code or 0; bit 15 keeps
    // a fitting code from ever being 0.
    return _mm_and_si128(code, fits);
}

// Unaligned access is needed: the planes lie pixels + 16 bytes apart, so they need not start on a
// 16-byte boundary.
inline __m128i Load16(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(unsigned char* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The facts of the 16 pixels from x.
inline void Facts16(const unsigned char* row, const Mode10Planes& seed, uint32_t pixels, uint32_t x,
                    const Mode10RowFacts& facts, const Mode10Planes& rowPlanes) {
    __m128i r, g, b;
    // Reads 48 bytes, so 16 whole pixels must remain in the row.
    Deinterleave(row + 3 * x, r, g, b);
    b = _mm_and_si128(b, _mm_set1_epi8(static_cast<char>(0xFE)));
    // The row's planes are stored before the seed is loaded, so the two must not share memory, or
    // the row would be compared with itself.
    Store16(rowPlanes.red + x, r);
    Store16(rowPlanes.green + x, g);
    Store16(rowPlanes.blue + x, b);
    const __m128i ra = Load16(seed.red + x), ga = Load16(seed.green + x), ba = Load16(seed.blue + x);
    const unsigned sameAbove = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(r, ra), _mm_cmpeq_epi8(g, ga)), _mm_cmpeq_epi8(b, ba))));
    // Each pixel against the next one; the 16th against the pixel after
    // the block.
    unsigned sameNext =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(r, _mm_srli_si128(r, 1)), _mm_cmpeq_epi8(g, _mm_srli_si128(g, 1))),
            _mm_cmpeq_epi8(b, _mm_srli_si128(b, 1))))) &
        0x7FFF;
    // The byte shifts bring in zeros at the top, so without the 0x7FFF mask a black 16th pixel
    // would seem to equal its neighbour.
    if (x + 16 < pixels && Mode10PixelAt(row, x + 15) == Mode10PixelAt(row, x + 16)) sameNext |= 0x8000;
    // x is a multiple of 16, so the 16 bits start at 0, 16, 32 or 48 and never cross into the next
    // word.
    facts.sameAbove[x / 64] |= uint64_t{sameAbove} << (x % 64);
    facts.sameNext[x / 64] |= uint64_t{sameNext} << (x % 64);
    // Codes are read only where a pixel differs from the one above.
    if (sameAbove == 0xFFFF) return;
    // Widening to 16 bits leaves room for differences of -255 to 255. An equal pixel in a mixed
    // block gets 0x8000 here, while the scalar loop leaves its entry untouched.
    const __m128i zero = _mm_setzero_si128();
    __m128i* codes = reinterpret_cast<__m128i*>(facts.deltaCodes + x);
    _mm_storeu_si128(codes, DeltaCodes8(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero),
                                        _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(ra, zero),
                                        _mm_unpacklo_epi8(ga, zero), _mm_unpacklo_epi8(ba, zero)));
    _mm_storeu_si128(codes + 1, DeltaCodes8(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero),
                                            _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(ra, zero),
                                            _mm_unpackhi_epi8(ga, zero), _mm_unpackhi_epi8(ba, zero)));
}

#endif

}  // namespace

void UseMode10PlainLoops(bool plain) {
    g_fPlainLoops = plain;
}

bool Mode10PlainLoops() {
    return g_fPlainLoops;
}

void FindMode10RowFactsByPixel(const unsigned char* row, const Mode10Planes& seed, uint32_t pixels,
                               const Mode10RowFacts& facts, const Mode10Planes& rowPlanes) {
    ClearBits(pixels, facts);
    FactsByPixel(row, seed, pixels, 0, pixels, facts, rowPlanes);
    JoinStops(pixels, facts);
}

void FindMode10RowFacts(const unsigned char* row, const Mode10Planes& seed, uint32_t pixels,
                        const Mode10RowFacts& facts, const Mode10Planes& rowPlanes) {
    ClearBits(pixels, facts);
    uint32_t x = 0;
#if defined(__SSE2__)
    if (!g_fPlainLoops) {
        for (; x + 16 <= pixels; x += 16) Facts16(row, seed, pixels, x, facts, rowPlanes);
    }
#endif
    // Takes what the blocks left: of 100 pixels, 96 go in six blocks and pixels 96 to 99 come
    // here, adding to a bit word the blocks have already partly filled.
    FactsByPixel(row, seed, pixels, x, pixels, facts, rowPlanes);
    JoinStops(pixels, facts);
}

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
