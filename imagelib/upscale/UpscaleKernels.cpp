// The interpolation kernels of the upscale engine: one destination row from
// the source rows around it.
//
// Positions are exact integer fractions: destination column i lies at source
// column i x (Sw - 1) / (Dw - 1), whose remainder is the weight numerator phi;
// the vertical numerator psi is found the same way. The weights divide by the
// destination size D although the numerators run to D - 1, so the last
// destination pixel falls one weight step short of the last source pixel;
// printed output depends on exactly these values, so they are kept.
//
// Every product that holds an image dimension is formed in 64 bits: psi and
// phi run to the destination size, and their products with another dimension
// pass 2^31 from about 46,000 pixels on.
#include <algorithm>
#include <cstdlib>

#include "imagelib/upscale/UpscaleMath.h"
#include "imagelib/upscale/UpscaleState.h"

namespace LumImgLib {

namespace {

void NearestRow(const UpscaleState& s, const uint8_t* row, uint8_t* out) {
    const int32_t ch = s.channels;
    for (int32_t i = 0; i < s.dstWidth; ++i) {
        const uint8_t* p = row + static_cast<size_t>(s.columnX[i]) * ch;
        for (int32_t c = 0; c < ch; ++c) out[static_cast<size_t>(i) * ch + c] = p[c];
    }
}

// Linear interpolation along a row of `vertical` samples. W is the type of
// a weight numerator times a sample difference (see WithProductType).
template <typename W>
void HorizontalLinear(const UpscaleState& s, const uint8_t* v, uint8_t* out) {
    const int32_t ch = s.channels;
    const W dw = s.dstWidth;
    for (int32_t i = 0; i < s.dstWidth; ++i) {
        const size_t x = static_cast<size_t>(s.columnX[i]) * ch;
        const W phi = s.columnPhi[i];
        for (int32_t c = 0; c < ch; ++c) {
            const W a = v[x + c];
            const W b = v[x + ch + c];
            out[static_cast<size_t>(i) * ch + c] = static_cast<uint8_t>(ClampByte(a + phi * (b - a) / dw));
        }
    }
}

template <typename W>
void LinearRow(UpscaleState& s, int64_t psi64, const uint8_t* upper, const uint8_t* lower, uint8_t* out) {
    const size_t n = static_cast<size_t>(s.srcWidth) * s.channels;
    const W dh = s.dstHeight;
    const W psi = static_cast<W>(psi64);
    uint8_t* v = s.vertical.data();
    for (size_t k = 0; k < n; ++k) {
        v[k] = static_cast<uint8_t>(ClampByte(upper[k] + psi * (W(lower[k]) - W(upper[k])) / dh));
    }
    HorizontalLinear<W>(s, v, out);
}

// A diagonal interpolation (classes 2 and 3) starts from one of the four
// samples around the pixel, moves toward a vertical and a horizontal
// neighbour and blends the two; which samples and what weights depend on the
// class and on which side of the diagonal the pixel lies. Samples: 0 r1[x],
// 1 r1[x + 1], 2 r2[x], 3 r2[x + 1].
struct Diagonal {
    int32_t base, vertical, horizontal, fallback;
    int64_t w;  // vertical weight, in units of 1/Dh
    int64_t g;  // length of the blend, in units of 1/Dw; <= 0: take the fallback sample
    int64_t f;  // position within the blend
};

inline Diagonal DiagonalFor(int32_t cls, int64_t phi, int64_t psi, int64_t dw, int64_t dh) {
    if (cls == 2) {  // along the down-right diagonal
        if (dh * phi <= psi * dw)
            return {2, 0, 3, 0, phi * dh / dw + dh - psi, dw - dw * psi / dh + phi, phi};
        return {1, 3, 0, 1, (dw - phi) * dh / dw + psi, dw * psi / dh + (dw - phi), dw - phi};
    }
    // along the down-left diagonal
    if ((dh - psi) * dw <= dh * phi) {
        return {3, 1, 2, 1, (dw - phi) * dh / dw + dh - psi, dw - dw * psi / dh + (dw - phi), dw - phi};
    }
    return {0, 2, 1, 0, phi * dh / dw + psi, dw * psi / dh + phi, phi};
}

template <typename W>
int32_t DiagonalSample(const int32_t (&q)[4], const Diagonal& d, W dw, W dh) {
    if (d.g <= 0) return q[d.fallback];
    const W base = q[d.base];
    const W g = static_cast<W>(d.g);
    const W a = ClampByte(base + static_cast<W>(d.w) * (q[d.vertical] - base) / dh);
    const W b = ClampByte(base + (q[d.horizontal] - base) * g / dw);
    return ClampByte(a + static_cast<W>(d.f) * (b - a) / g);
}

template <typename W>
void EdgeDirectedRow(UpscaleState& s, int64_t psi, int64_t y, const uint8_t* r0, const uint8_t* r1,
                     const uint8_t* r2, const uint8_t* r3, uint8_t* out) {
    const int32_t ch = s.channels;
    const int32_t sw = s.srcWidth;
    const int64_t dw = s.dstWidth;
    const int64_t dh = s.dstHeight;
    const int32_t h = static_cast<int32_t>(psi * 128 / dh);

    // Classes and the class-0 cache depend only on the four rows, so a row
    // with the same upper source row as the one before reuses them.
    const bool reuse = (y == s.classesRow);
    if (!reuse) {
        for (int32_t x = 1; x <= sw - 3; ++x)
            s.classes[x] = EdgeClass(r0, r1, r2, r3, x, ch, ch == 3 ? 1 : 0);
    }

    uint8_t* vc = s.vertical.data();
    const size_t n = static_cast<size_t>(sw) * ch;
    for (size_t k = 0; k < n; ++k) vc[k] = static_cast<uint8_t>(Cubic(r0[k], r1[k], r2[k], r3[k], h));

    // Destination columns left of source column 1 and right of column Sw - 2
    // are always made by the vertical cubic.
    const int64_t lowEnd = (dw - 1) / (sw - 1);
    const int64_t highStart = (dw - 1) * (sw - 2) / (sw - 1);
    for (int32_t i = 0; i < s.dstWidth; ++i) {
        const int32_t x = s.columnX[i];
        const int64_t phi = s.columnPhi[i];
        uint8_t* px = out + static_cast<size_t>(i) * ch;
        int32_t cls = (i < lowEnd || i > highStart) ? 1 : s.classes[x];
        // The horizontal cubic reads columns x - 1 .. x + 2.
        if (cls == 0 && (x < 1 || x + 2 >= sw)) cls = 1;
        const size_t c0 = static_cast<size_t>(x) * ch;
        const size_t c1 = c0 + ch;
        switch (cls) {
            case 0: {
                const int32_t f = static_cast<int32_t>(phi * 128 / dw);
                uint8_t* u = s.cacheUpper.data() + static_cast<size_t>(i) * ch;
                uint8_t* v = s.cacheLower.data() + static_cast<size_t>(i) * ch;
                for (int32_t c = 0; c < ch; ++c) {
                    if (!reuse) {
                        u[c] = static_cast<uint8_t>(
                            Cubic(r1[c0 - ch + c], r1[c0 + c], r1[c1 + c], r1[c1 + ch + c], f));
                        v[c] = static_cast<uint8_t>(
                            Cubic(r2[c0 - ch + c], r2[c0 + c], r2[c1 + c], r2[c1 + ch + c], f));
                    }
                    px[c] = static_cast<uint8_t>(ClampByte(u[c] + (W(v[c]) - W(u[c])) * W(psi) / W(dh)));
                }
                break;
            }
            case 2:
            case 3: {
                const Diagonal diag = DiagonalFor(cls, phi, psi, dw, dh);
                for (int32_t c = 0; c < ch; ++c) {
                    const int32_t q[4] = {r1[c0 + c], r1[c1 + c], r2[c0 + c], r2[c1 + c]};
                    px[c] = static_cast<uint8_t>(DiagonalSample<W>(q, diag, W(dw), W(dh)));
                }
                break;
            }
            default:
                for (int32_t c = 0; c < ch; ++c) {
                    const W a = vc[c0 + c];
                    const W b = vc[c1 + c];
                    px[c] = static_cast<uint8_t>(ClampByte(a + W(phi) * (b - a) / W(dw)));
                }
                break;
        }
    }
    s.classesRow = static_cast<int32_t>(y);
}

// Calls f with a zero of the narrowest type that holds the per-channel
// products: a weight of at most twice a destination size times a sample
// difference of at most 255. A 32-bit division is much faster than a 64-bit
// one and truncates alike.
template <typename F>
void WithProductType(const UpscaleState& s, F f) {
    constexpr int32_t kNarrowLimit = 1 << 22;
    if (s.dstWidth <= kNarrowLimit && s.dstHeight <= kNarrowLimit) {
        f(int32_t(0));
    } else {
        f(int64_t(0));
    }
}

}  // namespace

int64_t UpscaleUpperRow(const UpscaleState& s, int64_t dy) {
    if (s.method == UpscaleNearest) return dy * s.srcHeight / s.dstHeight;
    return dy * (s.srcHeight - 1) / (s.dstHeight - 1);
}

void UpscaleInterpolateRow(UpscaleState& s, int64_t dy, int64_t y, const uint8_t* r0, const uint8_t* r1,
                           const uint8_t* r2, const uint8_t* r3, uint8_t* out) {
    if (s.method == UpscaleNearest) {
        NearestRow(s, r1, out);
        return;
    }
    const int64_t psi = (dy * (s.srcHeight - 1)) % (s.dstHeight - 1);
    if (s.method == UpscaleEdgeDirected && !s.plainKernels && s.fast.ready) {
        UpscaleFastEdgeDirectedRow(s, psi, y, r0, r1, r2, r3, out);
        return;
    }
    WithProductType(s, [&](auto zero) {
        using W = decltype(zero);
        if (s.method == UpscaleLinear) {
            LinearRow<W>(s, psi, r1, r2, out);
        } else {
            EdgeDirectedRow<W>(s, psi, y, r0, r1, r2, r3, out);
        }
    });
}

}  // namespace LumImgLib
