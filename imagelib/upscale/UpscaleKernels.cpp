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

#include "imagelib/upscale/UpscaleState.h"

namespace LumImgLib {

namespace {

inline int32_t ClampByte(int64_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v));
}

// Cubic spline through p0 .. p3 at the fraction w / 128 between p1 and p2,
// the second differences weighted 1/15. The shifts are arithmetic shifts of
// signed values, the divisions truncate toward zero.
inline int32_t Cubic(int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t w) {
    const int32_t l = 128 - w;
    const int32_t a = p2 - 2 * p1 + p0;
    const int32_t b = p3 - 2 * p2 + p1;
    const int32_t v = p1 + (((p2 - p1) * w) >> 7) + ((a * ((l * l * l) >> 7)) / 15 >> 14) -
                      ((a * l) / 15 >> 7) + ((b * ((w * w * w) >> 7)) / 15 >> 14) - ((b * w) / 15 >> 7);
    return ClampByte(v);
}

void NearestRow(const UpscaleState& s, const uint8_t* row, uint8_t* out) {
    const int32_t ch = s.channels;
    for (int32_t i = 0; i < s.dstWidth; ++i) {
        const uint8_t* p = row + static_cast<size_t>(s.columnX[i]) * ch;
        for (int32_t c = 0; c < ch; ++c) out[static_cast<size_t>(i) * ch + c] = p[c];
    }
}

// Linear interpolation along a row of `vertical` samples.
void HorizontalLinear(const UpscaleState& s, const uint8_t* v, uint8_t* out) {
    const int32_t ch = s.channels;
    const int64_t dw = s.dstWidth;
    for (int32_t i = 0; i < s.dstWidth; ++i) {
        const size_t x = static_cast<size_t>(s.columnX[i]) * ch;
        const int64_t phi = s.columnPhi[i];
        for (int32_t c = 0; c < ch; ++c) {
            const int32_t a = v[x + c];
            const int32_t b = v[x + ch + c];
            out[static_cast<size_t>(i) * ch + c] = static_cast<uint8_t>(ClampByte(a + phi * (b - a) / dw));
        }
    }
}

void LinearRow(UpscaleState& s, int64_t psi, const uint8_t* upper, const uint8_t* lower, uint8_t* out) {
    const size_t n = static_cast<size_t>(s.srcWidth) * s.channels;
    const int64_t dh = s.dstHeight;
    uint8_t* v = s.vertical.data();
    for (size_t k = 0; k < n; ++k) {
        v[k] = static_cast<uint8_t>(ClampByte(upper[k] + psi * (lower[k] - upper[k]) / dh));
    }
    HorizontalLinear(s, v, out);
}

// Edge class of source column x from the one-channel samples (the green byte
// of 24-bit pixels) of the four rows: 0 horizontal cubic, 1 vertical cubic,
// 2 along the down-right diagonal, 3 along the down-left diagonal.
uint8_t EdgeClass(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, const uint8_t* r3, int32_t x,
                  int32_t ch, int32_t g) {
    auto at = [&](const uint8_t* r, int32_t col) { return static_cast<int32_t>(r[col * ch + g]); };
    auto d = [](int32_t a, int32_t b) { return std::abs(a - b); };
    const int32_t d1 =
        (d(at(r1, x + 1), at(r2, x + 2)) + 3 * d(at(r1, x), at(r2, x + 1)) + d(at(r0, x), at(r1, x + 1)) +
         d(at(r2, x), at(r3, x + 1)) + d(at(r1, x - 1), at(r2, x))) /
        7;
    const int32_t d2 =
        (d(at(r2, x + 1), at(r1, x + 2)) + d(at(r3, x), at(r2, x + 1)) + d(at(r1, x), at(r0, x + 1)) +
         3 * d(at(r1, x + 1), at(r2, x)) + d(at(r0, x - 1), at(r1, x))) /
        7;
    const int32_t vv =
        (d(at(r1, x + 1), at(r2, x + 1)) + d(at(r1, x + 1), at(r0, x + 1)) + d(at(r1, x), at(r2, x)) +
         d(at(r1, x), at(r0, x)) + 2 * d(at(r1, x - 1), at(r0, x - 1))) /
        6;
    const int32_t hh =
        (d(at(r0, x), at(r0, x + 1)) + d(at(r1, x), at(r1, x - 1)) + d(at(r1, x), at(r1, x + 1)) +
         d(at(r2, x), at(r2, x - 1)) + d(at(r2, x), at(r2, x + 1)) + d(at(r0, x), at(r0, x - 1))) /
        6;
    const int32_t diagonal = std::min(d1, d2);
    if (hh < diagonal || vv < diagonal) return hh <= vv ? 1 : 0;
    return d2 <= d1 ? 3 : 2;
}

// Interpolation along the down-right diagonal (class 2) for one channel.
int32_t DownRight(int32_t r1x, int32_t r1x1, int32_t r2x, int32_t r2x1, int64_t phi, int64_t psi, int64_t dw,
                  int64_t dh) {
    if (dh * phi <= psi * dw) {
        const int64_t g = dw - dw * psi / dh + phi;
        if (g <= 0) return r1x;
        const int64_t a = ClampByte(r2x + ((phi * dh / dw + dh - psi) * (r1x - r2x)) / dh);
        const int64_t b = ClampByte(r2x + ((r2x1 - r2x) * g) / dw);
        return ClampByte(a + phi * (b - a) / g);
    }
    const int64_t g = dw * psi / dh + (dw - phi);
    if (g <= 0) return r1x1;
    const int64_t a = ClampByte(r1x1 + (((dw - phi) * dh / dw + psi) * (r2x1 - r1x1)) / dh);
    const int64_t b = ClampByte(r1x1 + ((r1x - r1x1) * g) / dw);
    return ClampByte(a + (dw - phi) * (b - a) / g);
}

// Interpolation along the down-left diagonal (class 3) for one channel.
int32_t DownLeft(int32_t r1x, int32_t r1x1, int32_t r2x, int32_t r2x1, int64_t phi, int64_t psi, int64_t dw,
                 int64_t dh) {
    if ((dh - psi) * dw <= dh * phi) {
        const int64_t g = dw - dw * psi / dh + (dw - phi);
        if (g < 1) return r1x1;
        const int64_t a = ClampByte(r2x1 + (((dw - phi) * dh / dw + dh - psi) * (r1x1 - r2x1)) / dh);
        const int64_t b = ClampByte(r2x1 + ((r2x - r2x1) * g) / dw);
        return ClampByte(a + (dw - phi) * (b - a) / g);
    }
    const int64_t g = dw * psi / dh + phi;
    if (g < 1) return r1x;
    const int64_t a = ClampByte(r1x + ((phi * dh / dw + psi) * (r2x - r1x)) / dh);
    const int64_t b = ClampByte(r1x + ((r1x1 - r1x) * g) / dw);
    return ClampByte(a + phi * (b - a) / g);
}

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
                    px[c] = static_cast<uint8_t>(ClampByte(u[c] + (v[c] - u[c]) * psi / dh));
                }
                break;
            }
            case 2:
                for (int32_t c = 0; c < ch; ++c) {
                    px[c] = static_cast<uint8_t>(
                        DownRight(r1[c0 + c], r1[c1 + c], r2[c0 + c], r2[c1 + c], phi, psi, dw, dh));
                }
                break;
            case 3:
                for (int32_t c = 0; c < ch; ++c) {
                    px[c] = static_cast<uint8_t>(
                        DownLeft(r1[c0 + c], r1[c1 + c], r2[c0 + c], r2[c1 + c], phi, psi, dw, dh));
                }
                break;
            default:
                for (int32_t c = 0; c < ch; ++c) {
                    const int32_t a = vc[c0 + c];
                    const int32_t b = vc[c1 + c];
                    px[c] = static_cast<uint8_t>(ClampByte(a + phi * (b - a) / dw));
                }
                break;
        }
    }
    s.classesRow = static_cast<int32_t>(y);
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
    if (s.method == UpscaleLinear) {
        LinearRow(s, psi, r1, r2, out);
    } else {
        EdgeDirectedRow(s, psi, y, r0, r1, r2, r3, out);
    }
}

}  // namespace LumImgLib
