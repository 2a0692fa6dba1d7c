// The fast kernels of the upscale engine: the edge-directed row and the
// window pass, byte for byte the plain kernels of UpscaleKernels.cpp and
// UpscaleWindowPass.cpp (the tests hold one against the other).
//
// What makes them fast:
// - Divisions by an image dimension, a per-pixel weight or a channel value
//   become multiplications by exact reciprocals (TruncDivider,
//   FloatTruncDivider, the window pass's tables), made once per state, row
//   or pixel, or correctly rounded float divisions where those are exact.
// - The vertical cubic of a whole row and the edge classes run in SSE2 over
//   contiguous samples; the cubic's divisions by 15 are done exactly in
//   16-bit lanes (Cubic16), the classes' by 7 and 6 likewise.
// - Destination pixels are sorted into lists by class before they are made,
//   so that no kernel branches on the class, which in photos changes from
//   pixel to pixel; diagonal pixels are made four at a time, three-channel
//   pixels of the other classes with their channels in the lanes.
// - The window pass finds each window's minimum and maximum for all channels
//   at once over a row, leaves alone the blocks of pixels whose windows are
//   all too flat to remap, and remaps the others through one table.
//
// Three-channel pixels are read as four bytes where the fourth is still in
// the row; rows of the state that such reads meet carry spare bytes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imagelib/upscale/UpscaleMath.h"
#include "imagelib/upscale/UpscaleState.h"

namespace LumImgLib {

namespace {

// Flags of a destination column of method 0.
constexpr uint8_t kColumnVertical = 1;      // left of source column 1 or right of Sw - 2: class 1
constexpr uint8_t kColumnNoHorizontal = 2;  // the horizontal cubic would read outside the row

// Diagonal pixels made in one go (their samples and weights staged).
constexpr int32_t kDiagonalChunk = 256;

// trunc(n / d) for a positive divisor: (2n + sign) / 2d lies strictly
// between two integers, at least 1 / 2d from either, and the product of
// the exact double (2n + sign) with the rounded 1 / 2d is off by less than
// 2^-51 of the quotient, far less for every count and weight here (below
// 2^40). So truncating the product gives trunc(n / d) exactly, for either
// sign of n.
class TruncDivider {
  public:
    explicit TruncDivider(int64_t d) : scale(0.5 / static_cast<double>(d)) {}
    int32_t operator()(int64_t n) const {
        const int64_t sign = (n >> 63) | 1;
        return static_cast<int32_t>(static_cast<double>(2 * n + sign) * scale);
    }

  private:
    double scale;
};

#if defined(__SSE2__)
// The weights of one cubic (Cubic in UpscaleMath.h) for the fraction w / 128:
// w and l = 128 - w for the linear term and the short corrections, w^3 >> 7
// and l^3 >> 7 for the long ones, each paired with 1 for _mm_madd_epi16.
struct CubicWeights {
    __m128i w;       // w in every 16-bit lane
    __m128i lCube;   // (l^3 >> 7, 1) pairs
    __m128i l;       // (l, 1) pairs
    __m128i wCube;   // (w^3 >> 7, 1) pairs
    __m128i wPairs;  // (w, 1) pairs
};

CubicWeights MakeCubicWeights(int32_t w) {
    const int32_t l = 128 - w;
    auto pair = [](int32_t k) { return _mm_set1_epi32(static_cast<int32_t>((1u << 16) | uint32_t(k))); };
    return {_mm_set1_epi16(static_cast<int16_t>(w)), pair((l * l * l) >> 7), pair(l), pair((w * w * w) >> 7),
            pair(w)};
}

// floor(h / 15) + 35 for 16-bit h in -525 .. 513: h + 525 is below 1039,
// where multiplying by ceil(2^16 / 15) and keeping the high half is exact.
inline __m128i FloorDiv15Plus35(__m128i h) {
    return _mm_mulhi_epu16(_mm_add_epi16(h, _mm_set1_epi16(525)), _mm_set1_epi16(4370));
}

// ((x x k) / 15) >> shift for the 16-bit second differences x (-510 .. 510),
// with the division truncating and the shift flooring, less 35 (which
// cancels between a long and a short correction). Truncating x k / 15 is
// flooring (x k + c) / 15 with c = 14 for negative x, and the nested floors
// are floor(((x k + c) >> shift) / 15): the pairs (x, c) times (k, 1) give
// x k + c in 32 bits, and after the shift it fits 16 bits again.
template <int kShift>
inline __m128i Correction(__m128i x, __m128i c, __m128i kPairs) {
    const __m128i lo = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, c), kPairs), kShift);
    const __m128i hi = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, c), kPairs), kShift);
    return FloorDiv15Plus35(_mm_packs_epi32(lo, hi));
}

// Cubic of 16-bit samples p0 .. p3 (0 .. 255), as in Cubic, not yet clamped.
inline __m128i Cubic16(__m128i p0, __m128i p1, __m128i p2, __m128i p3, const CubicWeights& k) {
    const __m128i v = _mm_add_epi16(_mm_sub_epi16(p2, _mm_add_epi16(p1, p1)), p0);
    const __m128i w = _mm_add_epi16(_mm_sub_epi16(p3, _mm_add_epi16(p2, p2)), p1);
    const __m128i fourteen = _mm_set1_epi16(14);
    const __m128i cv = _mm_and_si128(_mm_srai_epi16(v, 15), fourteen);
    const __m128i cw = _mm_and_si128(_mm_srai_epi16(w, 15), fourteen);
    // (p2 - p1) w is at most 255 x 127 in magnitude: 16 bits hold it.
    __m128i sum = _mm_add_epi16(p1, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(p2, p1), k.w), 7));
    sum = _mm_add_epi16(sum, _mm_sub_epi16(Correction<14>(v, cv, k.lCube), Correction<7>(v, cv, k.l)));
    sum = _mm_add_epi16(sum, _mm_sub_epi16(Correction<14>(w, cw, k.wCube), Correction<7>(w, cw, k.wPairs)));
    return sum;
}

inline __m128i Load8(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
#endif

// The vertical cubic of n samples of four rows at the fraction h / 128.
void VerticalCubicRow(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, const uint8_t* r3, size_t n,
                      int32_t h, uint8_t* out) {
    size_t k = 0;
#if defined(__SSE2__)
    const CubicWeights weights = MakeCubicWeights(h);
    for (; k + 16 <= n; k += 16) {
        const __m128i lo = Cubic16(Load8(r0 + k), Load8(r1 + k), Load8(r2 + k), Load8(r3 + k), weights);
        const __m128i hi =
            Cubic16(Load8(r0 + k + 8), Load8(r1 + k + 8), Load8(r2 + k + 8), Load8(r3 + k + 8), weights);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < n; ++k) out[k] = static_cast<uint8_t>(Cubic(r0[k], r1[k], r2[k], r3[k], h));
}

#if defined(__SSE2__)
inline __m128i AbsDiff8(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
}

// The classes of eight columns from their absolute differences, widened to
// 16 bits.
inline __m128i ClassesOfHalf(const __m128i (&d1)[5], const __m128i (&d2)[5], const __m128i (&vv)[5],
                             const __m128i (&hh)[6]) {
    // Weighted sums: D1 and D2 carry their 3 x term, Vv its 2 x term.
    const __m128i s1 = _mm_add_epi16(
        _mm_add_epi16(_mm_add_epi16(d1[0], _mm_add_epi16(d1[1], d1[1])), _mm_add_epi16(d1[1], d1[2])),
        _mm_add_epi16(d1[3], d1[4]));
    const __m128i s2 = _mm_add_epi16(
        _mm_add_epi16(_mm_add_epi16(d2[0], _mm_add_epi16(d2[1], d2[1])), _mm_add_epi16(d2[1], d2[2])),
        _mm_add_epi16(d2[3], d2[4]));
    const __m128i sv = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(vv[0], vv[1]), _mm_add_epi16(vv[2], vv[3])),
                                     _mm_add_epi16(vv[4], vv[4]));
    const __m128i sh = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(hh[0], hh[1]), _mm_add_epi16(hh[2], hh[3])),
                                     _mm_add_epi16(hh[4], hh[5]));
    // Exact for these sums (at most 7 x 255 and 6 x 255): ceil(2^16 / 7) and
    // ceil(2^16 / 6), high halves.
    const __m128i q1 = _mm_mulhi_epu16(s1, _mm_set1_epi16(9363));
    const __m128i q2 = _mm_mulhi_epu16(s2, _mm_set1_epi16(9363));
    const __m128i qv = _mm_mulhi_epu16(sv, _mm_set1_epi16(10923));
    const __m128i qh = _mm_mulhi_epu16(sh, _mm_set1_epi16(10923));
    const __m128i diagonal = _mm_min_epi16(q1, q2);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i smooth = _mm_or_si128(_mm_cmplt_epi16(qh, diagonal), _mm_cmplt_epi16(qv, diagonal));
    const __m128i smoothClass = _mm_andnot_si128(_mm_cmpgt_epi16(qh, qv), one);  // 1 when Hh <= Vv
    const __m128i diagonalClass =
        _mm_add_epi16(_mm_set1_epi16(2), _mm_andnot_si128(_mm_cmpgt_epi16(q2, q1), one));
    return _mm_or_si128(_mm_and_si128(smooth, smoothClass), _mm_andnot_si128(smooth, diagonalClass));
}
#endif

// Edge classes of source columns 1 .. Sw - 3 from one-channel rows.
void ClassesRow(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, const uint8_t* r3, int32_t sw,
                uint8_t* classes) {
    int32_t x = 1;
#if defined(__SSE2__)
    // Sixteen columns x .. x + 15 read columns x - 1 .. x + 17.
    for (; x + 17 <= sw - 1; x += 16) {
        auto at = [&](const uint8_t* r, int32_t offset) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + x + offset));
        };
        const __m128i a0m = at(r0, -1), a00 = at(r0, 0), a01 = at(r0, 1);
        const __m128i a1m = at(r1, -1), a10 = at(r1, 0), a11 = at(r1, 1), a12 = at(r1, 2);
        const __m128i a2m = at(r2, -1), a20 = at(r2, 0), a21 = at(r2, 1), a22 = at(r2, 2);
        const __m128i a30 = at(r3, 0), a31 = at(r3, 1);
        const __m128i d1[5] = {AbsDiff8(a11, a22), AbsDiff8(a10, a21), AbsDiff8(a00, a11), AbsDiff8(a20, a31),
                               AbsDiff8(a1m, a20)};
        const __m128i d2[5] = {AbsDiff8(a21, a12), AbsDiff8(a11, a20), AbsDiff8(a10, a01), AbsDiff8(a30, a21),
                               AbsDiff8(a0m, a10)};
        const __m128i vv[5] = {AbsDiff8(a11, a21), AbsDiff8(a11, a01), AbsDiff8(a10, a20), AbsDiff8(a10, a00),
                               AbsDiff8(a1m, a0m)};
        const __m128i hh[6] = {AbsDiff8(a00, a01), AbsDiff8(a10, a1m), AbsDiff8(a10, a11),
                               AbsDiff8(a20, a2m), AbsDiff8(a20, a21), AbsDiff8(a00, a0m)};
        const __m128i zero = _mm_setzero_si128();
        __m128i halves[2];
        for (int half = 0; half < 2; ++half) {
            auto widen = [&](__m128i v) {
                return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
            };
            const __m128i w1[5] = {widen(d1[0]), widen(d1[1]), widen(d1[2]), widen(d1[3]), widen(d1[4])};
            const __m128i w2[5] = {widen(d2[0]), widen(d2[1]), widen(d2[2]), widen(d2[3]), widen(d2[4])};
            const __m128i wv[5] = {widen(vv[0]), widen(vv[1]), widen(vv[2]), widen(vv[3]), widen(vv[4])};
            const __m128i wh[6] = {widen(hh[0]), widen(hh[1]), widen(hh[2]),
                                   widen(hh[3]), widen(hh[4]), widen(hh[5])};
            halves[half] = ClassesOfHalf(w1, w2, wv, wh);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(classes + x), _mm_packus_epi16(halves[0], halves[1]));
    }
#endif
    for (; x <= sw - 3; ++x) classes[x] = EdgeClass(r0, r1, r2, r3, x, 1, 0);
}

// The samples of one channel of 24-bit rows.
void ChannelPlane(const uint8_t* row, int32_t width, int32_t channel, uint8_t* plane) {
    for (int32_t x = 0; x < width; ++x) plane[x] = row[static_cast<size_t>(x) * 3 + channel];
}

// The green samples of the rows r0 .. r3 (source rows y - 1 .. y + 2, held
// at the image's edges), each taken out of its row once: the planes keep
// the rows they hold for the next upper source row.
void GreenPlanes(UpscaleState& s, int64_t y, const uint8_t* r0, const uint8_t* r1, const uint8_t* r2,
                 const uint8_t* r3, const uint8_t* (&green)[4]) {
    UpscaleFastTables& t = s.fast;
    const uint8_t* rows[4] = {r0, r1, r2, r3};
    int64_t wanted[4];
    for (int k = 0; k < 4; ++k)
        wanted[k] = std::min<int64_t>(std::max<int64_t>(y - 1 + k, 0), s.srcHeight - 1);
    bool used[4] = {false, false, false, false};
    int found[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        for (int b = 0; b < 4; ++b) {
            if (t.planeRow[b] == wanted[k]) {
                found[k] = b;
                used[b] = true;
            }
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (found[k] < 0) {
            int b = 0;
            while (used[b]) ++b;
            ChannelPlane(rows[k], s.srcWidth, 1, t.planes[b].data());
            t.planeRow[b] = wanted[k];
            used[b] = true;
            // Rows repeated at an edge share the plane.
            for (int later = k; later < 4; ++later) {
                if (wanted[later] == wanted[k]) found[later] = b;
            }
        }
        green[k] = t.planes[found[k]].data();
    }
}

// A diagonal interpolation of class 2 or 3 (see DiagonalFor in
// UpscaleKernels.cpp) by which side of its diagonal the pixel lies on:
// the samples (0 r1[x], 1 r1[x + 1], 2 r2[x], 3 r2[x + 1]) it starts from,
// moves toward vertically and horizontally, and falls back to.
struct DiagonalSamples {
    uint8_t base, vertical, horizontal, fallback;
};
// Class 2 on the near side, class 2 on the far side, class 3 near, class 3 far.
constexpr DiagonalSamples kDiagonalSamples[4] = {{2, 0, 3, 0}, {1, 3, 0, 1}, {3, 1, 2, 1}, {0, 2, 1, 0}};

// The row constants of one destination row of method 0.
struct RowConstants {
    int64_t psi;         // vertical weight numerator
    int64_t p;           // Dw psi / Dh
    int64_t nearClass3;  // smallest phi on the near side of class 3
    int64_t dw, dh;
};

// The weights of a diagonal pixel: which samples, f (the position within
// the blend), w (vertical, in 1/Dh) and g (length of the blend, in 1/Dw).
// The near side of class 2 is phi <= Dw psi / Dh, that of class 3
// phi >= (Dh - psi) Dw / Dh; w and g are sums of a per-column and a
// per-row part.
struct DiagonalWeights {
    const DiagonalSamples* samples;
    int64_t f, w, g;
};

inline DiagonalWeights WeighDiagonal(const UpscaleFastTables& t, const RowConstants& k, int32_t i,
                                     int64_t phi, bool class2) {
    const bool nearSide = class2 ? phi <= k.p : phi >= k.nearClass3;
    // The far side of class 2 and the near side of class 3 weigh from the right.
    const bool fromRight = class2 != nearSide;
    const int64_t f = fromRight ? k.dw - phi : phi;
    const int64_t w = (fromRight ? t.columnLeftH[i] : t.columnRightH[i]) + (nearSide ? k.dh - k.psi : k.psi);
    const int64_t g = (nearSide ? k.dw - k.p : k.p) + f;
    return {&kDiagonalSamples[(class2 ? 0 : 2) + (nearSide ? 0 : 1)], f, w, g};
}

// The classes' kernels for any channel count, sample by sample.
template <int32_t kChannels>
void Class1Pixels(const UpscaleState& s, const int32_t* list, int32_t n, const uint8_t* vc, uint8_t* out) {
    const TruncDivider byDw(s.dstWidth);
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = list[j];
        const int64_t phi = s.columnPhi[i];
        const uint8_t* a = vc + static_cast<size_t>(s.columnX[i]) * kChannels;
        uint8_t* px = out + static_cast<size_t>(i) * kChannels;
        for (int32_t c = 0; c < kChannels; ++c) {
            px[c] = static_cast<uint8_t>(ClampByte(a[c] + byDw(phi * (a[c + kChannels] - a[c]))));
        }
    }
}

template <int32_t kChannels>
void Class0Pixels(UpscaleState& s, const RowConstants& k, bool reuse, const int32_t* list, int32_t n,
                  const uint8_t* r1, const uint8_t* r2, uint8_t* out) {
    const TruncDivider byDh(k.dh);
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = list[j];
        uint8_t* u = s.cacheUpper.data() + static_cast<size_t>(i) * kChannels;
        uint8_t* v = s.cacheLower.data() + static_cast<size_t>(i) * kChannels;
        if (!reuse) {
            const size_t c0 = static_cast<size_t>(s.columnX[i]) * kChannels;
            const int32_t f = s.fast.columnFraction[i];
            for (int32_t c = 0; c < kChannels; ++c) {
                const size_t at = c0 + c;
                u[c] = static_cast<uint8_t>(
                    Cubic(r1[at - kChannels], r1[at], r1[at + kChannels], r1[at + 2 * kChannels], f));
                v[c] = static_cast<uint8_t>(
                    Cubic(r2[at - kChannels], r2[at], r2[at + kChannels], r2[at + 2 * kChannels], f));
            }
        }
        uint8_t* px = out + static_cast<size_t>(i) * kChannels;
        for (int32_t c = 0; c < kChannels; ++c) {
            px[c] = static_cast<uint8_t>(ClampByte(u[c] + byDh(k.psi * (v[c] - u[c]))));
        }
    }
}

template <int32_t kChannels>
void DiagonalPixel(const UpscaleState& s, const RowConstants& k, int32_t i, const uint8_t* r1,
                   const uint8_t* r2, uint8_t* out) {
    const int32_t x = s.columnX[i];
    const DiagonalWeights d = WeighDiagonal(s.fast, k, i, s.columnPhi[i], s.classes[x] == 2);
    const size_t c0 = static_cast<size_t>(x) * kChannels;
    uint8_t* px = out + static_cast<size_t>(i) * kChannels;
    const TruncDivider byDw(k.dw), byDh(k.dh), byG(d.g > 0 ? d.g : 1);
    for (int32_t c = 0; c < kChannels; ++c) {
        const int32_t q[4] = {r1[c0 + c], r1[c0 + kChannels + c], r2[c0 + c], r2[c0 + kChannels + c]};
        if (d.g <= 0) {
            px[c] = static_cast<uint8_t>(q[d.samples->fallback]);
            continue;
        }
        const int32_t base = q[d.samples->base];
        const int32_t a = ClampByte(base + byDh(d.w * (q[d.samples->vertical] - base)));
        const int32_t b = ClampByte(base + byDw((q[d.samples->horizontal] - base) * d.g));
        px[c] = static_cast<uint8_t>(ClampByte(a + byG(d.f * (b - a))));
    }
}

#if defined(__SSE2__)
// Three-channel pixels one at a time, the channels in the lanes of one
// register: 8-bit samples widened, weights in floats where their products
// with a sample difference are exact.

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The first three bytes at p as three lanes (the fourth byte is read and
// ignored), and the three bytes that end at p + 3 (p[0] ignored) for the
// last pixel of a row.
inline __m128i Widen32(uint32_t v) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero);
}
inline __m128 Samples3(const uint8_t* p) {
    return _mm_cvtepi32_ps(Widen32(Load32(p)));
}

// Stores the three low lanes (each 0 .. 255) as three bytes.
inline void Store3(const __m128i v, uint8_t* out) {
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    const uint32_t word = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(out, &word, 2);
    out[2] = static_cast<uint8_t>(word >> 16);
}

inline __m128 ClampSamples(__m128 v) {
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
}

// trunc(n / d) of integer-valued floats n for a fixed d, exact: either
// (n + sign(n) / 2) x (1 / d), whose error stays below the distance 1 / 2d
// to the nearest integer while d < 8192 and |n / d| < 512; or a correctly
// rounded division, exact while d < 32768 (for |n / d| < 512 the gap to an
// integer, 1 / d, is wider than half a unit of the quotient's last place).
class FloatTruncDivider {
  public:
    explicit FloatTruncDivider(int64_t d)
        : divisor(_mm_set1_ps(static_cast<float>(d))),
          reciprocal(_mm_set1_ps(1.0f / static_cast<float>(d))),
          multiply(d < 8192) {}
    __m128 operator()(__m128 n) const {
        if (multiply) {
            const __m128 half = _mm_or_ps(_mm_and_ps(n, _mm_set1_ps(-0.0f)), _mm_set1_ps(0.5f));
            return _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(n, half), reciprocal)));
        }
        return _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(n, divisor)));
    }

  private:
    __m128 divisor;
    __m128 reciprocal;
    bool multiply;
};

void Class1PixelsRgb(const UpscaleState& s, const int32_t* list, int32_t n, const uint8_t* vc, uint8_t* out) {
    const FloatTruncDivider byDw(s.dstWidth);
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = list[j];
        const uint8_t* at = vc + static_cast<size_t>(s.columnX[i]) * 3;
        const __m128 a = Samples3(at);
        const __m128 b = Samples3(at + 3);
        const __m128 q = byDw(_mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(static_cast<float>(s.columnPhi[i]))));
        Store3(_mm_cvttps_epi32(ClampSamples(_mm_add_ps(a, q))), out + static_cast<size_t>(i) * 3);
    }
}

// The weights of the horizontal cubic for each fraction 0 .. 127.
const CubicWeights* CubicWeightTable() {
    static const std::vector<CubicWeights> table = [] {
        std::vector<CubicWeights> t;
        t.reserve(128);
        for (int32_t w = 0; w < 128; ++w) t.push_back(MakeCubicWeights(w));
        return t;
    }();
    return table.data();
}

// The horizontal cubic of rows r1 and r2 at pixel x with the fraction f:
// the upper row's three samples in lanes 0 .. 2, the lower's in 4 .. 6.
inline __m128i HorizontalCubicPair(const uint8_t* r1, const uint8_t* r2, size_t c0, const CubicWeights& k) {
    const __m128i zero = _mm_setzero_si128();
    auto tap = [&](size_t at) {
        const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(Load32(r1 + at))),
                                                _mm_cvtsi32_si128(static_cast<int>(Load32(r2 + at))));
        return _mm_unpacklo_epi8(both, zero);
    };
    // The last tap may be the row's last pixel: its bytes end the row.
    const __m128i last =
        _mm_srli_epi32(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(Load32(r1 + c0 + 5))),
                                          _mm_cvtsi32_si128(static_cast<int>(Load32(r2 + c0 + 5)))),
                       8);
    return Cubic16(tap(c0 - 3), tap(c0), tap(c0 + 3), _mm_unpacklo_epi8(last, zero), k);
}

void Class0PixelsRgb(UpscaleState& s, const RowConstants& k, bool reuse, const int32_t* list, int32_t n,
                     const uint8_t* r1, const uint8_t* r2, uint8_t* out) {
    const FloatTruncDivider byDh(k.dh);
    const __m128 psi = _mm_set1_ps(static_cast<float>(k.psi));
    const CubicWeights* weights = CubicWeightTable();
    uint8_t* cache = s.fast.pairCache.data();
    const __m128i zero = _mm_setzero_si128();
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = list[j];
        uint8_t* pair = cache + static_cast<size_t>(i) * 8;
        __m128i uv;
        if (reuse) {
            uv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair)), zero);
        } else {
            const size_t c0 = static_cast<size_t>(s.columnX[i]) * 3;
            const __m128i cubic = HorizontalCubicPair(r1, r2, c0, weights[s.fast.columnFraction[i]]);
            const __m128i bytes = _mm_packus_epi16(cubic, cubic);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(pair), bytes);
            uv = _mm_unpacklo_epi8(bytes, zero);
        }
        const __m128 u = _mm_cvtepi32_ps(_mm_unpacklo_epi16(uv, zero));
        const __m128 v = _mm_cvtepi32_ps(_mm_unpackhi_epi16(uv, zero));
        const __m128 q = byDh(_mm_mul_ps(_mm_sub_ps(v, u), psi));
        Store3(_mm_cvttps_epi32(ClampSamples(_mm_add_ps(u, q))), out + static_cast<size_t>(i) * 3);
    }
}

// Diagonal pixels four at a time, the lanes holding pixels: a first pass
// finds each pixel's weights and its three samples (a pixel's channels as
// the bytes of a word), the second makes the four pixels channel by
// channel, so that the weights are converted once for all channels and the
// long chain of dependent float operations serves four pixels. Run before
// the other classes: a three-channel pixel is written as four bytes, the
// fourth being the next pixel's first, which its own class writes
// afterwards (the row's last pixel is never a diagonal one).
template <int32_t kChannels>
void DiagonalChunk(UpscaleState& s, const RowConstants& k, int32_t* list, int32_t n, const uint8_t* r1,
                   const uint8_t* r2, uint8_t* out) {
    UpscaleFastTables& t = s.fast;
    const int32_t sw = s.srcWidth;
    uint32_t* base = t.diagonalSamples.data();
    uint32_t* vertical = base + t.diagonalStride;
    uint32_t* horizontal = vertical + t.diagonalStride;
    float* weightW = t.diagonalWeights.data();
    float* weightG = weightW + t.diagonalStride;
    float* weightF = weightG + t.diagonalStride;
    int32_t* late = t.diagonalLate.data();
    int32_t m = 0, lateCount = 0;
    // The row's weights in 32 bits: every one is at most 2 x 32767 here.
    const int32_t dw = static_cast<int32_t>(k.dw), p = static_cast<int32_t>(k.p);
    const int32_t nearClass3 = static_cast<int32_t>(k.nearClass3);
    const int32_t psi = static_cast<int32_t>(k.psi), belowPsi = static_cast<int32_t>(k.dh - k.psi);
    const int32_t* columnX = s.columnX.data();
    const int32_t* columnPhi = s.columnPhi.data();
    const int32_t* leftH = t.columnLeftH.data();
    const int32_t* rightH = t.columnRightH.data();
    const uint8_t* classes = s.classes.data();
    // The samples of kDiagonalSamples, two bits each: base, vertical,
    // horizontal, six bits a variant.
    constexpr uint32_t kPacked = (2 | 0 << 2 | 3 << 4) | (1 | 3 << 2 | 0 << 4) << 6 |
                                 (3 | 1 << 2 | 2 << 4) << 12 | (0 | 2 << 2 | 1 << 4) << 18;
    const uint8_t* rows[2] = {r1, r2};
    // Arithmetic rather than branches: the class and the side change from
    // pixel to pixel.
    for (int32_t j = 0; j < n; ++j) {
        const int32_t i = list[j];
        const int32_t x = columnX[i];
        const int32_t phi = columnPhi[i];
        const int32_t class2 = classes[x] == 2;
        const int32_t nearSide = (class2 & (phi <= p)) | ((class2 ^ 1) & (phi >= nearClass3));
        // The far side of class 2 and the near side of class 3 weigh from the right.
        const int32_t fromRight = class2 ^ nearSide;
        const int32_t f = phi + fromRight * (dw - 2 * phi);
        const int32_t right = rightH[i];
        const int32_t w = right + fromRight * (leftH[i] - right) + psi + nearSide * (belowPsi - psi);
        const int32_t g = p + nearSide * (dw - 2 * p) + f;
        // Four-byte loads of the right-hand pixel would pass the end of the
        // row at its last pixel; there, and where g leaves no blend, the
        // sample-by-sample form. They are made after the groups, whose
        // fourth bytes they keep.
        if (x + 2 >= sw || g <= 0) {
            late[lateCount++] = i;
            continue;
        }
        const uint32_t variant = 2 * uint32_t(class2 ^ 1) + uint32_t(nearSide ^ 1);
        const uint32_t samples = kPacked >> (6 * variant);
        const size_t c0 = static_cast<size_t>(x) * kChannels;
        auto sample = [&](uint32_t which) -> uint32_t {
            const uint8_t* at = rows[which >> 1] + c0 + kChannels * (which & 1);
            return kChannels == 3 ? Load32(at) : *at;
        };
        list[m] = i;
        base[m] = sample(samples & 3);
        vertical[m] = sample((samples >> 2) & 3);
        horizontal[m] = sample((samples >> 4) & 3);
        weightW[m] = static_cast<float>(w);
        weightG[m] = static_cast<float>(g);
        weightF[m] = static_cast<float>(f);
        ++m;
    }
    // The last group is filled up with copies of its first pixel.
    for (int32_t j = m; j < ((m + 3) & ~3); ++j) {
        base[j] = base[m & ~3];
        vertical[j] = vertical[m & ~3];
        horizontal[j] = horizontal[m & ~3];
        weightW[j] = weightW[m & ~3];
        weightG[j] = weightG[m & ~3];
        weightF[j] = weightF[m & ~3];
    }

    const FloatTruncDivider byDw(k.dw), byDh(k.dh);
    const __m128i low = _mm_set1_epi32(255);
    for (int32_t j = 0; j < m; j += 4) {
        const __m128i b4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + j));
        const __m128i v4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vertical + j));
        const __m128i h4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(horizontal + j));
        const __m128 w = _mm_loadu_ps(weightW + j);
        const __m128 g = _mm_loadu_ps(weightG + j);
        const __m128 f = _mm_loadu_ps(weightF + j);
        __m128i packed = _mm_setzero_si128();
        for (int c = 0; c < kChannels; ++c) {
            auto channel = [&](__m128i v) {
                return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8 * c), low));
            };
            const __m128 bc = channel(b4);
            const __m128 a = ClampSamples(_mm_add_ps(bc, byDh(_mm_mul_ps(_mm_sub_ps(channel(v4), bc), w))));
            const __m128 bb = ClampSamples(_mm_add_ps(bc, byDw(_mm_mul_ps(_mm_sub_ps(channel(h4), bc), g))));
            const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(bb, a), f), g));
            const __m128i pixel = _mm_cvttps_epi32(ClampSamples(_mm_add_ps(a, _mm_cvtepi32_ps(q))));
            packed = _mm_or_si128(packed, _mm_slli_epi32(pixel, 8 * c));
        }
        uint32_t words[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), packed);
        const int32_t count = std::min(4, m - j);
        for (int32_t e = 0; e < count; ++e) {
            uint8_t* at = out + static_cast<size_t>(list[j + e]) * kChannels;
            if (kChannels == 3) {
                std::memcpy(at, &words[e], 4);
            } else {
                *at = static_cast<uint8_t>(words[e]);
            }
        }
    }
    for (int32_t j = 0; j < lateCount; ++j) DiagonalPixel<kChannels>(s, k, late[j], r1, r2, out);
}

// The diagonal pixels of a row in chunks of kDiagonalChunk, in order: a
// pixel made sample by sample at the end of its chunk has its left-hand
// neighbour, whose four-byte write it must follow, in the same chunk or an
// earlier one.
template <int32_t kChannels>
void DiagonalPixelsGrouped(UpscaleState& s, const RowConstants& k, int32_t* list, int32_t n,
                           const uint8_t* r1, const uint8_t* r2, uint8_t* out) {
    for (int32_t first = 0; first < n; first += kDiagonalChunk) {
        DiagonalChunk<kChannels>(s, k, list + first, std::min(kDiagonalChunk, n - first), r1, r2, out);
    }
}
#endif

template <int32_t kChannels>
void EdgeDirectedRowFast(UpscaleState& s, int64_t psi, int64_t y, const uint8_t* r0, const uint8_t* r1,
                         const uint8_t* r2, const uint8_t* r3, uint8_t* out) {
    UpscaleFastTables& t = s.fast;
    const int32_t sw = s.srcWidth;
    const int32_t dw = s.dstWidth;
    const int64_t dh = s.dstHeight;
    const int32_t h = static_cast<int32_t>(psi * 128 / dh);

    const bool reuse = (y == s.classesRow);
    if (!reuse) {
        if (kChannels == 3) {
            const uint8_t* green[4];
            GreenPlanes(s, y, r0, r1, r2, r3, green);
            ClassesRow(green[0], green[1], green[2], green[3], sw, s.classes.data());
        } else {
            ClassesRow(r0, r1, r2, r3, sw, s.classes.data());
        }
    }
    uint8_t* vc = t.vertical.data();
    VerticalCubicRow(r0, r1, r2, r3, static_cast<size_t>(sw) * kChannels, h, vc);

    // Sort the destination columns by class: 0, 1, and both diagonals.
    const int32_t* columnX = s.columnX.data();
    const uint8_t* kind = t.columnKind.data();
    const uint8_t* classes = s.classes.data();
    int32_t* list0 = t.classLists.data();
    int32_t* list1 = list0 + dw;
    int32_t* listDiagonal = list1 + dw;
    int32_t n0 = 0, n1 = 0, nDiagonal = 0;
    for (int32_t i = 0; i < dw; ++i) {
        const uint8_t k = kind[i];
        uint8_t cls = classes[columnX[i]];
        cls = (k & kColumnVertical) || (cls == 0 && (k & kColumnNoHorizontal)) ? 1 : cls;
        list0[n0] = i;
        list1[n1] = i;
        listDiagonal[nDiagonal] = i;
        n0 += cls == 0;
        n1 += cls == 1;
        nDiagonal += cls >= 2;
    }

    const int64_t dw64 = dw;
    const RowConstants k{psi, dw64 * psi / dh, ((dh - psi) * dw64 + dh - 1) / dh, dw64, dh};
#if defined(__SSE2__)
    if (t.simd) {
        DiagonalPixelsGrouped<kChannels>(s, k, listDiagonal, nDiagonal, r1, r2, out);
        if (kChannels == 3) {
            Class1PixelsRgb(s, list1, n1, vc, out);
            Class0PixelsRgb(s, k, reuse, list0, n0, r1, r2, out);
        } else {
            Class1Pixels<kChannels>(s, list1, n1, vc, out);
            Class0Pixels<kChannels>(s, k, reuse, list0, n0, r1, r2, out);
        }
        s.classesRow = static_cast<int32_t>(y);
        return;
    }
#endif
    Class1Pixels<kChannels>(s, list1, n1, vc, out);
    Class0Pixels<kChannels>(s, k, reuse, list0, n0, r1, r2, out);
    for (int32_t j = 0; j < nDiagonal; ++j) DiagonalPixel<kChannels>(s, k, listDiagonal[j], r1, r2, out);
    s.classesRow = static_cast<int32_t>(y);
}

// The window pass's remapping of a value v in a window [mn, mn + range]:
// mapped - mn, indexed by range x 256 + (v - mn); v itself where the
// contrast is too low to remap.
const uint8_t* RemapTable() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(256 * 256, 0);
        for (int32_t range = 0; range < 256; ++range) {
            for (int32_t delta = 0; delta <= range; ++delta) {
                int32_t mapped = delta;
                if (range > 30) {
                    const int32_t at = std::min((delta * 256) / range, 255);
                    mapped = (kUpscaleContrast[at] * range) >> 8;
                }
                t[static_cast<size_t>(range) * 256 + delta] = static_cast<uint8_t>(mapped);
            }
        }
        return t;
    }();
    return table.data();
}

// ceil(2^24 / v) for v 1 .. 255 (0 for 0): n x it >> 24 is n / v exactly
// for every n up to 255 x 255, its error staying below n / 2^24 < 1 / v.
const uint32_t* ReciprocalTable() {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256, 0);
        for (uint32_t v = 1; v < 256; ++v) t[v] = ((1u << 24) + v - 1) / v;
        return t;
    }();
    return table.data();
}

// Minimum and maximum over columns i - rx, i - rx + 2, ... i + rx (clipped
// to the row) and i itself, of each channel's column records.
void WindowRanges(const UpscaleState& s, const uint8_t* lowest, const uint8_t* highest, uint8_t* wmin,
                  uint8_t* wmax) {
    const int32_t ch = s.channels;
    const int32_t dw = s.dstWidth;
    const int32_t rx = s.radiusX;
    auto column = [&](int32_t i) {
        for (int32_t c = 0; c < ch; ++c) {
            const size_t at = static_cast<size_t>(i) * ch + c;
            uint8_t mn = lowest[at], mx = highest[at];
            const int32_t last = std::min(dw - 1, i + rx);
            for (int32_t k = std::max(i - rx, 0); k <= last; k += 2) {
                mn = std::min(mn, lowest[static_cast<size_t>(k) * ch + c]);
                mx = std::max(mx, highest[static_cast<size_t>(k) * ch + c]);
            }
            wmin[at] = mn;
            wmax[at] = mx;
        }
    };
    // Columns whose window is whole: i - rx >= 0 and i + rx <= dw - 1.
    const int32_t first = std::min(rx, dw);
    const int32_t last = dw - 1 - rx;
    int32_t i = 0;
    for (; i < first; ++i) column(i);
    if (i <= last) {
        const size_t begin = static_cast<size_t>(i) * ch;
        const size_t end = static_cast<size_t>(last + 1) * ch;
        const std::ptrdiff_t step = 2 * static_cast<std::ptrdiff_t>(ch);
        const std::ptrdiff_t start = -static_cast<std::ptrdiff_t>(rx) * ch;
        size_t k = begin;
#if defined(__SSE2__)
        for (; k + 16 <= end; k += 16) {
            __m128i mn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowest + k));
            __m128i mx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highest + k));
            for (int32_t j = 0; j <= rx; ++j) {
                const std::ptrdiff_t o = start + j * step;
                mn = _mm_min_epu8(mn, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lowest + k + o)));
                mx = _mm_max_epu8(mx, _mm_loadu_si128(reinterpret_cast<const __m128i*>(highest + k + o)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(wmin + k), mn);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(wmax + k), mx);
        }
#endif
        for (; k < end; ++k) {
            uint8_t mn = lowest[k], mx = highest[k];
            for (int32_t j = 0; j <= rx; ++j) {
                const std::ptrdiff_t o = start + j * step;
                mn = std::min(mn, lowest[k + o]);
                mx = std::max(mx, highest[k + o]);
            }
            wmin[k] = mn;
            wmax[k] = mx;
        }
        i = last + 1;
    }
    for (; i < dw; ++i) column(i);
}

// Widens the per-byte ranges [lowest, highest] by a row.
void WidenRanges(uint8_t* lowest, uint8_t* highest, const uint8_t* row, size_t n) {
    size_t k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= n; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        __m128i* lo = reinterpret_cast<__m128i*>(lowest + k);
        __m128i* hi = reinterpret_cast<__m128i*>(highest + k);
        _mm_storeu_si128(lo, _mm_min_epu8(_mm_loadu_si128(lo), v));
        _mm_storeu_si128(hi, _mm_max_epu8(_mm_loadu_si128(hi), v));
    }
#endif
    for (; k < n; ++k) {
        lowest[k] = std::min(lowest[k], row[k]);
        highest[k] = std::max(highest[k], row[k]);
    }
}

// Marks the samples whose window is wider than the contrast the pass
// leaves alone (30): only a pixel with such a sample can change.
void MarkWideWindows(const uint8_t* wmin, const uint8_t* wmax, size_t n, uint8_t* wide) {
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(30);
    for (; k + 16 <= n; k += 16) {
        const __m128i range = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(wmax + k)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(wmin + k)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + k), _mm_subs_epu8(range, limit));
    }
#endif
    for (; k < n; ++k) wide[k] = static_cast<uint8_t>(wmax[k] - wmin[k] > 30 ? 1 : 0);
}

#if defined(__SSE2__)
// The three-byte pixels at p .. p + 11 as the low bytes of four 32-bit
// lanes (16 bytes are read).
inline __m128i PixelLanes(const uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i first = _mm_unpacklo_epi32(v, _mm_srli_si128(v, 3));
    const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(v, 6), _mm_srli_si128(v, 9));
    return _mm_unpacklo_epi64(first, second);
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Four pixels of the window pass at once, exactly as RemapRow's per-pixel
// form: the brightest channel by compares, its window by masks, the table
// read lane by lane, and the other channels' mapped x c / v in floats:
// (2 mapped c + 1) / 2v lies at least 1 / 2v (>= 1 / 510) from an integer,
// far beyond the error of multiplying by the rounded 0.5 / v, so its
// truncation is mapped x c / v truncated. Reads 16 bytes of the row and of
// the window ranges at each pixel group, writes exactly twelve.
void RemapFourRgb(size_t i, const uint8_t* wmin, const uint8_t* wmax, const uint8_t* remap, uint8_t* row,
                  uint8_t* out) {
    const size_t at = i * 3;
    const __m128i pixels = PixelLanes(row + at);
    const __m128i lows = PixelLanes(wmin + at);
    const __m128i highs = PixelLanes(wmax + at);
    const __m128i byte = _mm_set1_epi32(255);
    auto channel = [&](__m128i v, int c) { return _mm_and_si128(_mm_srli_epi32(v, 8 * c), byte); };
    const __m128i c0 = channel(pixels, 0), c1 = channel(pixels, 1), c2 = channel(pixels, 2);
    // Values of at most 255 in 32-bit lanes: the 16-bit maximum serves.
    const __m128i v01 = _mm_max_epi16(c0, c1);
    const __m128i v = _mm_max_epi16(v01, c2);
    const __m128i ones = _mm_set1_epi32(-1);
    const __m128i best2 = _mm_xor_si128(_mm_cmpgt_epi32(v01, c2), ones);  // c2 >= max(c0, c1)
    const __m128i best1 = _mm_andnot_si128(best2, _mm_xor_si128(_mm_cmpgt_epi32(c0, c1), ones));
    const __m128i best0 = _mm_xor_si128(_mm_or_si128(best1, best2), ones);
    const __m128i mn = Select(best0, channel(lows, 0), Select(best1, channel(lows, 1), channel(lows, 2)));
    const __m128i mx = Select(best0, channel(highs, 0), Select(best1, channel(highs, 1), channel(highs, 2)));
    const __m128i index = _mm_add_epi32(_mm_slli_epi32(_mm_sub_epi32(mx, mn), 8), _mm_sub_epi32(v, mn));
    const __m128i table =
        _mm_set_epi32(remap[_mm_extract_epi16(index, 6)], remap[_mm_extract_epi16(index, 4)],
                      remap[_mm_extract_epi16(index, 2)], remap[_mm_cvtsi128_si32(index)]);
    const __m128i mapped = _mm_add_epi32(mn, table);
    // A pixel with v = 0 has every channel 0, and so every product.
    const __m128 half = _mm_div_ps(_mm_set1_ps(0.5f), _mm_cvtepi32_ps(_mm_max_epi16(v, _mm_set1_epi32(1))));
    auto scaled = [&](__m128i c) {
        const __m128i twice = _mm_or_si128(_mm_slli_epi32(_mm_mullo_epi16(mapped, c), 1), _mm_set1_epi32(1));
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(twice), half));
    };
    const __m128i n0 = Select(best0, mapped, scaled(c0));
    const __m128i n1 = Select(best1, mapped, scaled(c1));
    const __m128i n2 = Select(best2, mapped, scaled(c2));
    const __m128i words = _mm_or_si128(n0, _mm_or_si128(_mm_slli_epi32(n1, 8), _mm_slli_epi32(n2, 16)));
    // Twelve bytes: six in each 64-bit half, then the upper six after the lower.
    const __m128i halves =
        _mm_or_si128(_mm_and_si128(words, _mm_set1_epi64x(0xFFFFFF)),
                     _mm_and_si128(_mm_srli_epi64(words, 8), _mm_set1_epi64x(0xFFFFFF000000)));
    const __m128i packed = _mm_or_si128(_mm_and_si128(halves, _mm_set_epi64x(0, -1)),
                                        _mm_srli_si128(_mm_and_si128(halves, _mm_set_epi64x(-1, 0)), 2));
    const uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 8)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + at), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), packed);
    std::memcpy(row + at + 8, &tail, 4);
    std::memcpy(out + at + 8, &tail, 4);
}
#endif

// Remaps the pixels of a row that can change and writes the row to `out`.
// Most windows of a photo are too flat to remap: the row is copied first,
// and only the pixels with a wide window are made and written again.
template <int32_t kChannels>
void RemapRow(int32_t width, const uint8_t* __restrict wmin, const uint8_t* __restrict wmax,
              uint8_t* __restrict row, uint8_t* __restrict out, uint8_t* __restrict wide) {
    const uint8_t* __restrict remap = RemapTable();
    const uint32_t* __restrict reciprocal = ReciprocalTable();
    const size_t n = static_cast<size_t>(width) * kChannels;
    std::memcpy(out, row, n);
    MarkWideWindows(wmin, wmax, n, wide);
    auto remapPixel = [&](int32_t i) {
        uint8_t* px = row + static_cast<size_t>(i) * kChannels;
        uint8_t* o = out + static_cast<size_t>(i) * kChannels;
        if (kChannels == 1) {
            const uint32_t v = px[0];
            const uint32_t mn = wmin[i];
            // v lies in its own window, so v - mn is 0 .. range.
            const uint8_t mapped = static_cast<uint8_t>(mn + remap[(wmax[i] - mn) * 256 + (v - mn)]);
            px[0] = mapped;
            o[0] = mapped;
            return;
        }
        // The brightest channel carries the remapping; ties go to the later
        // one. Arithmetic rather than branches: which channel it is changes
        // from pixel to pixel.
        const uint32_t p0 = px[0], p1 = px[1], p2 = px[2];
        const uint32_t v01 = std::max(p0, p1);
        const uint32_t v = std::max(v01, p2);
        const uint32_t best2 = p2 >= v01;
        const uint32_t best = 2 * best2 + ((p1 >= p0) & (best2 ^ 1));
        const size_t at = static_cast<size_t>(i) * 3 + best;
        const uint32_t mn = wmin[at];
        const uint32_t mapped = mn + remap[(wmax[at] - mn) * 256 + (v - mn)];
        // The other channels scale with it; each is at most v, and so is its
        // new value. The brightest channel's byte is then replaced.
        const uint64_t factor = uint64_t(mapped) * reciprocal[v];
        uint32_t word = static_cast<uint32_t>((factor * p0) >> 24) |
                        static_cast<uint32_t>((factor * p1) >> 24) << 8 |
                        static_cast<uint32_t>((factor * p2) >> 24) << 16;
        const uint32_t shift = 8 * best;
        word = (word & ~(255u << shift)) | (mapped << shift);
        std::memcpy(px, &word, 2);
        std::memcpy(o, &word, 2);
        px[2] = o[2] = static_cast<uint8_t>(word >> 16);
    };
    // Blocks of pixels whose marks fill at most 16 bytes: a block without a
    // mark is left as copied, any other is made whole (a flat window maps
    // a pixel to itself).
    constexpr int32_t kBlock = kChannels == 3 ? 4 : 16;
    for (int32_t first = 0; first < width; first += kBlock) {
        const int32_t last = std::min(first + kBlock, width);
        bool any = false;
#if defined(__SSE2__)
        if (first + kBlock <= width) {
            // The marks buffer has 16 bytes to spare after the last pixel.
            const __m128i marks =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(wide + size_t(first) * kChannels));
            const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(marks, _mm_setzero_si128())) ^ 0xFFFF;
            any = (bits & ((1 << (kBlock * kChannels)) - 1)) != 0;
        } else
#endif
        {
            for (size_t k = size_t(first) * kChannels; k < size_t(last) * kChannels; ++k) any |= wide[k] != 0;
        }
        if (!any) continue;
#if defined(__SSE2__)
        // The row and the ranges have 16 bytes to spare after the last pixel.
        if (kChannels == 3 && last - first == 4) {
            RemapFourRgb(size_t(first), wmin, wmax, remap, row, out);
            continue;
        }
#endif
        for (int32_t i = first; i < last; ++i) remapPixel(i);
    }
}

}  // namespace

void UpscalePrepareFast(UpscaleState& s) {
    UpscaleFastTables& t = s.fast;
    const size_t dw = static_cast<size_t>(s.dstWidth);
    const size_t dstSamples = dw * s.channels;
    if (s.hasRing()) {
        // Four pixels of the window pass read 16 bytes at a time.
        t.windowMin.assign(dstSamples + 16, 0);
        t.windowMax.assign(dstSamples + 16, 0);
        t.windowWide.assign(dstSamples + 16, 0);
    }
    if (s.method == UpscaleEdgeDirected) {
        const int64_t sw = s.srcWidth;
        const int64_t dw64 = s.dstWidth;
        const int64_t dh = s.dstHeight;
        t.columnFraction.assign(dw, 0);
        t.columnKind.assign(dw, 0);
        t.columnRightH.assign(dw, 0);
        t.columnLeftH.assign(dw, 0);
        t.classLists.assign(3 * dw, 0);
        // Four-byte loads of the right-hand pixel of the last column read one byte more.
        t.vertical.assign(static_cast<size_t>(s.srcWidth) * s.channels + 4, 0);
        // The kernels in float lanes keep their products exact only up to
        // these sizes; the three-channel ones keep the class-0 cubics of a
        // pixel in eight bytes.
        t.simd = s.dstWidth < 32768 && s.dstHeight < 32768;
        if (t.simd) {
            if (s.channels == 3) t.pairCache.assign(8 * dw, 0);
            // Diagonal pixels in groups of four: room for the last group.
            t.diagonalStride = kDiagonalChunk + 4;
            t.diagonalSamples.assign(3 * t.diagonalStride, 0);
            t.diagonalWeights.assign(3 * t.diagonalStride, 0.0f);
            t.diagonalLate.assign(kDiagonalChunk, 0);
        }
        if (s.channels == 3) {
            for (auto& p : t.planes) p.assign(static_cast<size_t>(s.srcWidth), 0);
        }
        const int64_t lowEnd = (dw64 - 1) / (sw - 1);
        const int64_t highStart = (dw64 - 1) * (sw - 2) / (sw - 1);
        for (size_t i = 0; i < dw; ++i) {
            const int64_t x = s.columnX[i];
            const int64_t phi = s.columnPhi[i];
            t.columnFraction[i] = static_cast<uint8_t>(phi * 128 / dw64);
            uint8_t kind = 0;
            if (int64_t(i) < lowEnd || int64_t(i) > highStart) kind |= kColumnVertical;
            if (x < 1 || x + 2 >= sw) kind |= kColumnNoHorizontal;
            t.columnKind[i] = kind;
            t.columnRightH[i] = static_cast<int32_t>(phi * dh / dw64);
            t.columnLeftH[i] = static_cast<int32_t>((dw64 - phi) * dh / dw64);
        }
    }
    t.ready = true;
}

void UpscaleFastEdgeDirectedRow(UpscaleState& s, int64_t psi, int64_t y, const uint8_t* r0, const uint8_t* r1,
                                const uint8_t* r2, const uint8_t* r3, uint8_t* out) {
    if (s.channels == 3) {
        EdgeDirectedRowFast<3>(s, psi, y, r0, r1, r2, r3, out);
    } else {
        EdgeDirectedRowFast<1>(s, psi, y, r0, r1, r2, r3, out);
    }
}

void UpscaleFastWindowPass(UpscaleState& s, int32_t m, uint8_t* out) {
    const int32_t ch = s.channels;
    const int32_t ry = s.radiusY;
    const int32_t lo = std::max(m - ry, 0);
    const int32_t hi = std::min(m + ry, s.progress.ringCount - 1);
    uint8_t* row = s.ringRow(m);
    const size_t n = static_cast<size_t>(s.dstWidth) * ch;
    uint8_t* lowest = s.columnMin.data();
    uint8_t* highest = s.columnMax.data();
    std::copy(row, row + n, lowest);
    std::copy(row, row + n, highest);
    for (int32_t r = lo; r <= hi; r += 2) WidenRanges(lowest, highest, s.ringRow(r), n);
    uint8_t* wmin = s.fast.windowMin.data();
    uint8_t* wmax = s.fast.windowMax.data();
    WindowRanges(s, lowest, highest, wmin, wmax);
    if (ch == 3) {
        RemapRow<3>(s.dstWidth, wmin, wmax, row, out, s.fast.windowWide.data());
    } else {
        RemapRow<1>(s.dstWidth, wmin, wmax, row, out, s.fast.windowWide.data());
    }
}

}  // namespace LumImgLib
