// The window pass of the upscale engine: after an enlargement by
// interpolation, each destination row is sharpened by remapping every pixel
// through an S-shaped contrast curve between the darkest and the brightest
// value of a window around it. Interpolation softens edges in proportion to
// the scale factor, so the window radius grows with it (see InitUpscale).
//
// The window spans every second ring row within radiusY of the row and every
// second column within radiusX of the pixel (plus the row and column
// themselves). Remapped pixels are written back into the ring, so the rows
// after them see the sharpened values. Windows whose contrast is 30 or less
// are left alone: noise is not to be amplified.
#include <algorithm>

#include "imagelib/upscale/UpscaleState.h"

namespace LumImgLib {

// Monotonic and point-symmetric (S[255 - t] = 255 - S[t]): flat below 19 and
// above 236, steepest around the middle.
const uint8_t kUpscaleContrast[256] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,
    1,   1,   2,   2,   2,   2,   2,   2,   3,   3,   3,   3,   4,   5,   5,   6,   6,   7,   7,   8,
    9,   9,   10,  10,  11,  12,  12,  13,  13,  14,  14,  15,  16,  16,  17,  17,  18,  19,  19,  20,
    20,  21,  21,  22,  22,  23,  25,  26,  27,  28,  30,  31,  32,  33,  35,  36,  37,  38,  40,  41,
    42,  43,  45,  46,  47,  48,  50,  51,  52,  53,  55,  56,  57,  58,  60,  61,  63,  65,  67,  69,
    71,  73,  75,  77,  80,  82,  84,  86,  88,  90,  92,  94,  96,  98,  100, 102, 104, 106, 108, 110,
    113, 115, 117, 119, 121, 123, 125, 127, 128, 130, 132, 134, 136, 138, 140, 142, 145, 147, 149, 151,
    153, 155, 157, 159, 161, 163, 165, 167, 169, 171, 173, 175, 178, 180, 182, 184, 186, 188, 190, 192,
    194, 195, 197, 198, 199, 200, 202, 203, 204, 205, 207, 208, 209, 210, 212, 213, 214, 215, 217, 218,
    219, 220, 222, 223, 224, 225, 227, 228, 229, 230, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237,
    238, 238, 239, 239, 240, 241, 241, 242, 242, 243, 243, 244, 245, 245, 246, 246, 247, 248, 248, 249,
    249, 250, 250, 251, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, 254, 254, 254, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

namespace {

inline int32_t ClampByte(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Local contrast below or at this is left alone.
constexpr int32_t kMinContrast = 30;

// Widens the per-byte ranges [lowest, highest] by a row.
void Widen(uint8_t* lowest, uint8_t* highest, const uint8_t* row, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        lowest[k] = std::min(lowest[k], row[k]);
        highest[k] = std::max(highest[k], row[k]);
    }
}

}  // namespace

void UpscaleWindowPass(UpscaleState& s, int32_t m, uint8_t* out) {
    if (!s.plainKernels && s.fast.ready) {
        UpscaleFastWindowPass(s, m, out);
        return;
    }
    const int32_t ch = s.channels;
    const int32_t dw = s.dstWidth;
    const int32_t rx = s.radiusX;
    const int32_t ry = s.radiusY;
    const int32_t lo = std::max(m - ry, 0);
    const int32_t hi = std::min(m + ry, s.progress.ringCount - 1);
    uint8_t* row = s.ringRow(m);

    // The record of a column reads only that column of the row, so building
    // all records before the row is remapped sees the same values as
    // building them just ahead of the pixel.
    const size_t n = static_cast<size_t>(dw) * ch;
    uint8_t* lowest = s.columnMin.data();
    uint8_t* highest = s.columnMax.data();
    std::copy(row, row + n, lowest);
    std::copy(row, row + n, highest);
    for (int32_t r = lo; r <= hi; r += 2) Widen(lowest, highest, s.ringRow(r), n);

    for (int32_t i = 0; i < dw; ++i) {
        uint8_t* px = row + static_cast<size_t>(i) * ch;
        // The brightest channel carries the remapping; ties go to the later one.
        int32_t best = 0;
        for (int32_t c = 1; c < ch; ++c) {
            if (px[c] >= px[best]) best = c;
        }
        const int32_t v = px[best];
        if (v != 0) {
            int32_t mn = lowest[static_cast<size_t>(i) * ch + best];
            int32_t mx = highest[static_cast<size_t>(i) * ch + best];
            const int32_t last = std::min(dw - 1, i + rx);
            for (int32_t k = std::max(i - rx, 0); k <= last; k += 2) {
                mn = std::min<int32_t>(mn, lowest[static_cast<size_t>(k) * ch + best]);
                mx = std::max<int32_t>(mx, highest[static_cast<size_t>(k) * ch + best]);
            }
            const int32_t range = mx - mn;
            if (range > kMinContrast) {
                const int32_t t = std::min(((v - mn) * 256) / range, 255);
                const int32_t mapped = mn + ((kUpscaleContrast[std::max(t, 0)] * range) >> 8);
                if (ch == 1) {
                    px[0] = static_cast<uint8_t>(ClampByte(mapped));
                } else {
                    for (int32_t c = 0; c < ch; ++c) {
                        const int32_t nv = (c == best) ? mapped : mapped * px[c] / v;
                        px[c] = static_cast<uint8_t>(ClampByte(nv));
                    }
                }
            }
        }
        for (int32_t c = 0; c < ch; ++c) out[static_cast<size_t>(i) * ch + c] = px[c];
    }
}

}  // namespace LumImgLib
