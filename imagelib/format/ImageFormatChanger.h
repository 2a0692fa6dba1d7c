// Converts rows of pixels from one ImageFormat to another: channel order,
// colour to gray ((77 R + 150 G + 29 B + 128) / 256) and back, 8 <-> 16 bit
// depth, 1-bit BW expansion, alpha added as 0 and alpha removed by blending
// over white.
//
// There is one kernel per supported (source colour space, destination colour
// space, source bits, destination bits); the constructor picks it once, so a
// conversion tests no format per pixel. The kernels are listed once, in
// ImageFormatChangerKernels.inc, and are all instances of one template per
// rule (see the .cpp).
//
// Sample layout: channels interleaved in the colour space's name order,
// 16-bit samples low byte first, 1-bit rows eight pixels a byte with the first
// pixel in the most significant bit and 1 for white. Row r of a buffer starts
// at r x rowBytes(width) of its format, alignment included; padding bytes are
// neither read nor written. The kernels check no bounds: the caller supplies
// rows x stride bytes on both sides, and the two buffers do not overlap.
#pragma once

#include <cstdint>

#include "imagelib/core/ImageInfo.h"

namespace LumImgLib {

class ImageFormatChanger {
  public:
    typedef void (ImageFormatChanger::*Kernel)(const uint8_t* src, uint8_t* dst, uint32_t width,
                                               uint32_t rows) const;

    // Converts nothing: both formats unknown, no kernel.
    ImageFormatChanger();
    // Selects the kernel for the pair; an unsupported pair leaves it null.
    ImageFormatChanger(const ImageFormat& src, const ImageFormat& dst);

    bool hasKernel() const { return kernel != nullptr; }
    // Converts `rows` rows of `width` pixels. False (and nothing written)
    // when the pair has no kernel.
    bool convert(const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t rows) const {
        if (kernel == nullptr) return false;
        (this->*kernel)(src, dst, width, rows);
        return true;
    }

    const ImageFormat& getSrcFormat() const { return srcFormat; }
    const ImageFormat& getDstFormat() const { return dstFormat; }

    // (value x alpha + (max - alpha) x background + max / 2) / max; the
    // kernels pass white (255 or 65535) as the background.
    static unsigned char doAlphaBlend(unsigned char value, unsigned char alpha, unsigned char background);
    static unsigned short doAlphaBlend(unsigned short value, unsigned short alpha, unsigned short background);

#define LUM_KERNEL(S, D, SB, DB) \
    void S##To##D##SB##DB(const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t rows) const;
#include "imagelib/format/ImageFormatChangerKernels.inc"
#undef LUM_KERNEL

    ImageFormat srcFormat;  // format of the rows read
    ImageFormat dstFormat;  // format of the rows written
    Kernel kernel;          // null when the pair is not supported
};

}  // namespace LumImgLib
