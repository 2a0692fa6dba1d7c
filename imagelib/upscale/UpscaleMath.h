// Arithmetic that the plain and the fast kernels of the upscale engine share.
// Private to imagelib/upscale.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace LumImgLib {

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

// Edge class of source column x from the one-channel samples (the green byte
// of 24-bit pixels) of the four rows: 0 horizontal cubic, 1 vertical cubic,
// 2 along the down-right diagonal, 3 along the down-left diagonal.
inline uint8_t EdgeClass(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, const uint8_t* r3,
                         int32_t x, int32_t ch, int32_t g) {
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

}  // namespace LumImgLib
