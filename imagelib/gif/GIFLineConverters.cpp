/*
 * Expands palette indices to pixels through one template, instantiated for each sample order,
 * alpha choice and bit depth. The lookup at the end picks the instance from the format, first by
 * bits and then by colour space.
 */
#include "imagelib/gif/GIFLineConverters.h"

namespace LumImgLib {

namespace {

// Sample order of each destination: gray or red/green/blue positions and
// whether an alpha sample follows.
enum Order { OrderGray, OrderRGB, OrderBGR };

// Writes one sample and returns the position after it. At 16 bits the value 128 becomes the bytes
// 0 and 128, which read low byte first is 32768.
template <uint32_t Bits>
inline uint8_t* Put(uint8_t* dest, uint8_t value) {
    if (Bits == 16) *dest++ = 0;  // low byte of value x 256
    *dest++ = value;
    return dest;
}

// The tests on O and Alpha are on template constants, so they do not vary by pixel. A colour of
// red 10, green 20, blue 30 gives 30, 20, 10, 0 as 8-bit BGRA.
template <Order O, bool Alpha, uint32_t Bits>
void ConvertLine(const uint8_t* indices, uint8_t* dest, uint32_t count, const GifColorType* colours) {
    for (uint32_t i = 0; i < count; ++i) {
        const GifColorType& c = colours[indices[i]];
        if (O == OrderGray) {
            dest = Put<Bits>(dest, GIFGray(c));
        } else if (O == OrderRGB) {
            dest = Put<Bits>(dest, c.Red);
            dest = Put<Bits>(dest, c.Green);
            dest = Put<Bits>(dest, c.Blue);
        } else {
            dest = Put<Bits>(dest, c.Blue);
            dest = Put<Bits>(dest, c.Green);
            dest = Put<Bits>(dest, c.Red);
        }
        if (Alpha) dest = Put<Bits>(dest, 0);
    }
}

template <uint32_t Bits>
GIFLineConvertFunc ForSpace(ColorSpace space) {
    switch (space) {
        case ColorSpaceGray:
            return ConvertLine<OrderGray, false, Bits>;
        case ColorSpaceGrayAlpha:
            return ConvertLine<OrderGray, true, Bits>;
        case ColorSpaceRGB:
            return ConvertLine<OrderRGB, false, Bits>;
        case ColorSpaceBGR:
            return ConvertLine<OrderBGR, false, Bits>;
        case ColorSpaceRGBA:
            return ConvertLine<OrderRGB, true, Bits>;
        case ColorSpaceBGRA:
            return ConvertLine<OrderBGR, true, Bits>;
        // Covers indexed and BW; startDecoder turns the null into StatusUnknownError.
        default:
            return nullptr;
    }
}

}  // namespace

GIFLineConvertFunc GetGIFLineConvertFunc(const ImageFormat& format) {
    if (format.bitsPerChannel == 8) return ForSpace<8>(format.colorSpace);
    if (format.bitsPerChannel == 16) return ForSpace<16>(format.colorSpace);
    return nullptr;
}

}  // namespace LumImgLib
