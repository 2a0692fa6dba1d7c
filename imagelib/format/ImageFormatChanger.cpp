// The kernels are instances of three row rules, chosen at compile time from
// the kernel's four parameters:
// - CopyRule: same colour space and depth; each row's unpadded bytes are copied.
// - BWRule: 1-bit BW expanded to a gray or colour space, 1 = white (255, or
//   65280 in 16 bits), alpha 0.
// - PixelRule: everything else, per sample in this order: read at the
//   source depth; gray computed from colour at the source depth; depth
//   changed (x 256 or high byte); alpha removed by blending over white at the
//   destination depth, or added as 0, or kept.
// Every decision is a template parameter, so the per-pixel loop has no tests.
#include "imagelib/format/ImageFormatChanger.h"

#include <cstring>
#include <type_traits>

namespace LumImgLib {

unsigned char ImageFormatChanger::doAlphaBlend(unsigned char value, unsigned char alpha,
                                               unsigned char background) {
    const uint32_t a = alpha;
    return static_cast<unsigned char>((value * a + (255u - a) * background + 127u) / 255u);
}

unsigned short ImageFormatChanger::doAlphaBlend(unsigned short value, unsigned short alpha,
                                                unsigned short background) {
    // The largest sum, 65535 x 65535 + 32767, fits in 32 unsigned bits.
    const uint32_t a = alpha;
    return static_cast<unsigned short>((uint32_t{value} * a + (65535u - a) * background + 32767u) / 65535u);
}

// Named (not anonymous) so that the unused channel positions of a layout are
// not flagged as unused internal constants.
namespace changer_detail {

// Channel positions of each colour space. `colour` spaces have r, g, b;
// the others one gray (or index) sample y.
template <ColorSpace C>
struct Layout;
template <>
struct Layout<ColorSpaceIndexed> {
    static constexpr uint32_t n = 1, y = 0, a = 0, r = 0, g = 0, b = 0;
    static constexpr bool colour = false, alpha = false;
};
template <>
struct Layout<ColorSpaceGray> {
    static constexpr uint32_t n = 1, y = 0, a = 0, r = 0, g = 0, b = 0;
    static constexpr bool colour = false, alpha = false;
};
template <>
struct Layout<ColorSpaceGrayAlpha> {
    static constexpr uint32_t n = 2, y = 0, a = 1, r = 0, g = 0, b = 0;
    static constexpr bool colour = false, alpha = true;
};
template <>
struct Layout<ColorSpaceRGB> {
    static constexpr uint32_t n = 3, y = 0, a = 0, r = 0, g = 1, b = 2;
    static constexpr bool colour = true, alpha = false;
};
template <>
struct Layout<ColorSpaceBGR> {
    static constexpr uint32_t n = 3, y = 0, a = 0, r = 2, g = 1, b = 0;
    static constexpr bool colour = true, alpha = false;
};
template <>
struct Layout<ColorSpaceRGBA> {
    static constexpr uint32_t n = 4, y = 0, a = 3, r = 0, g = 1, b = 2;
    static constexpr bool colour = true, alpha = true;
};
template <>
struct Layout<ColorSpaceBGRA> {
    static constexpr uint32_t n = 4, y = 0, a = 3, r = 2, g = 1, b = 0;
    static constexpr bool colour = true, alpha = true;
};
template <>
struct Layout<ColorSpaceBW> {
    static constexpr uint32_t n = 1;
};

// Sample access by depth; 16-bit samples are stored low byte first.
template <uint32_t B>
struct Sample;
template <>
struct Sample<8> {
    static constexpr uint32_t bytes = 1;
    static constexpr uint32_t white = 255;
    static uint32_t load(const uint8_t* p, uint32_t i) { return p[i]; }
    static void store(uint8_t* p, uint32_t i, uint32_t v) { p[i] = static_cast<uint8_t>(v); }
    static uint32_t blendOverWhite(uint32_t v, uint32_t a) {
        return ImageFormatChanger::doAlphaBlend(static_cast<unsigned char>(v), static_cast<unsigned char>(a),
                                                static_cast<unsigned char>(255));
    }
};
template <>
struct Sample<16> {
    static constexpr uint32_t bytes = 2;
    static constexpr uint32_t white = 255u * 256u;  // BW white widened like any 8-bit sample
    static uint32_t load(const uint8_t* p, uint32_t i) { return p[2 * i] | (uint32_t{p[2 * i + 1]} << 8); }
    static void store(uint8_t* p, uint32_t i, uint32_t v) {
        p[2 * i] = static_cast<uint8_t>(v);
        p[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    static uint32_t blendOverWhite(uint32_t v, uint32_t a) {
        return ImageFormatChanger::doAlphaBlend(static_cast<unsigned short>(v),
                                                static_cast<unsigned short>(a),
                                                static_cast<unsigned short>(65535));
    }
};

}  // namespace changer_detail

namespace {

using changer_detail::Layout;
using changer_detail::Sample;

template <uint32_t From, uint32_t To>
inline uint32_t Depth(uint32_t v) {
    if constexpr (From == To)
        return v;
    else if constexpr (From == 8)
        return v << 8;
    else
        return v >> 8;
}

template <ColorSpace S, ColorSpace D, uint32_t SB, uint32_t DB>
struct CopyRule {
    static void row(const uint8_t* src, uint8_t* dst, uint32_t width) {
        const uint64_t bytes = (uint64_t{width} * Layout<S>::n * SB + 7) / 8;
        std::memcpy(dst, src, static_cast<size_t>(bytes));
    }
};

template <ColorSpace S, ColorSpace D, uint32_t SB, uint32_t DB>
struct BWRule {
    static void row(const uint8_t* src, uint8_t* dst, uint32_t width) {
        using L = Layout<D>;
        using O = Sample<DB>;
        constexpr uint32_t step = L::n * O::bytes;
        uint32_t v[8];
        for (uint32_t x = 0; x < width; x += 8) {
            const uint32_t bits = src[x / 8];
            for (uint32_t k = 0; k < 8; ++k) v[k] = ((bits >> (7 - k)) & 1u) != 0 ? O::white : 0;
            const uint32_t count = width - x < 8 ? width - x : 8;
            uint8_t* d = dst + static_cast<size_t>(x) * step;
            for (uint32_t k = 0; k < count; ++k, d += step) {
                if constexpr (L::colour) {
                    O::store(d, L::r, v[k]);
                    O::store(d, L::g, v[k]);
                    O::store(d, L::b, v[k]);
                } else {
                    O::store(d, L::y, v[k]);
                }
                if constexpr (L::alpha) O::store(d, L::a, 0);
            }
        }
    }
};

template <ColorSpace S, ColorSpace D, uint32_t SB, uint32_t DB>
struct PixelRule {
    static void row(const uint8_t* s, uint8_t* d, uint32_t width) {
        using LS = Layout<S>;
        using LD = Layout<D>;
        using I = Sample<SB>;
        using O = Sample<DB>;
        constexpr bool removeAlpha = LS::alpha && !LD::alpha;
        for (uint32_t x = 0; x < width; ++x, s += LS::n * I::bytes, d += LD::n * O::bytes) {
            // An added alpha channel is 0; a kept or blended one is first
            // brought to the destination depth like every other sample.
            uint32_t alpha = 0;
            if constexpr (LS::alpha) alpha = Depth<SB, DB>(I::load(s, LS::a));
            if constexpr (LD::colour) {
                uint32_t r, g, b;
                if constexpr (LS::colour) {
                    r = Depth<SB, DB>(I::load(s, LS::r));
                    g = Depth<SB, DB>(I::load(s, LS::g));
                    b = Depth<SB, DB>(I::load(s, LS::b));
                    if constexpr (removeAlpha) {
                        r = O::blendOverWhite(r, alpha);
                        g = O::blendOverWhite(g, alpha);
                        b = O::blendOverWhite(b, alpha);
                    }
                } else {
                    uint32_t y = Depth<SB, DB>(I::load(s, LS::y));
                    if constexpr (removeAlpha) y = O::blendOverWhite(y, alpha);
                    r = g = b = y;
                }
                O::store(d, LD::r, r);
                O::store(d, LD::g, g);
                O::store(d, LD::b, b);
            } else {
                uint32_t y;
                if constexpr (LS::colour) {
                    // Weights add up to 256, so white stays white; at 16 bits
                    // the largest sum, 256 x 65535 + 128, fits in 32 bits.
                    y = (77u * I::load(s, LS::r) + 150u * I::load(s, LS::g) + 29u * I::load(s, LS::b) +
                         128u) >>
                        8;
                    y = Depth<SB, DB>(y);
                } else {
                    y = Depth<SB, DB>(I::load(s, LS::y));
                }
                if constexpr (removeAlpha) y = O::blendOverWhite(y, alpha);
                O::store(d, LD::y, y);
            }
            if constexpr (LD::alpha) O::store(d, LD::a, alpha);
        }
    }
};

template <ColorSpace S, ColorSpace D, uint32_t SB, uint32_t DB>
using RuleFor = typename std::conditional<
    S == D && SB == DB, CopyRule<S, D, SB, DB>,
    typename std::conditional<S == ColorSpaceBW, BWRule<S, D, SB, DB>, PixelRule<S, D, SB, DB>>::type>::type;

template <class Rule>
void RunRows(const ImageFormat& sf, const ImageFormat& df, const uint8_t* src, uint8_t* dst, uint32_t width,
             uint32_t rows) {
    if (width == 0) return;
    const size_t srcStride = static_cast<size_t>(sf.rowBytes(width));
    const size_t dstStride = static_cast<size_t>(df.rowBytes(width));
    for (uint32_t r = 0; r < rows; ++r, src += srcStride, dst += dstStride) Rule::row(src, dst, width);
}

struct KernelEntry {
    ColorSpace src;
    uint32_t srcBits;
    ColorSpace dst;
    uint32_t dstBits;
    ImageFormatChanger::Kernel kernel;
};

const KernelEntry kKernels[] = {
#define LUM_KERNEL(S, D, SB, DB) \
    {ColorSpace##S, SB, ColorSpace##D, DB, &ImageFormatChanger::S##To##D##SB##DB},
#include "imagelib/format/ImageFormatChangerKernels.inc"
#undef LUM_KERNEL
};

}  // namespace

#define LUM_KERNEL(S, D, SB, DB)                                                                             \
    void ImageFormatChanger::S##To##D##SB##DB(const uint8_t* src, uint8_t* dst, uint32_t width,              \
                                              uint32_t rows) const {                                         \
        RunRows<RuleFor<ColorSpace##S, ColorSpace##D, SB, DB>>(srcFormat, dstFormat, src, dst, width, rows); \
    }
#include "imagelib/format/ImageFormatChangerKernels.inc"
#undef LUM_KERNEL

ImageFormatChanger::ImageFormatChanger() : kernel(nullptr) {}

ImageFormatChanger::ImageFormatChanger(const ImageFormat& src, const ImageFormat& dst)
    : srcFormat(src), dstFormat(dst), kernel(nullptr) {
    for (const KernelEntry& e : kKernels) {
        if (e.src == src.colorSpace && e.srcBits == src.bitsPerChannel && e.dst == dst.colorSpace &&
            e.dstBits == dst.bitsPerChannel) {
            kernel = e.kernel;
            break;
        }
    }
}

}  // namespace LumImgLib
