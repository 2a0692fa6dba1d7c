// Row size rule, format ordering and the texts of the pixel vocabulary.
#include "imagelib/core/ImageInfo.h"

#include <limits>

namespace LumImgLib {

// The build fails here if a field is added, or if padding or a virtual function changes the size.
// The order of the fields is not checked.
static_assert(sizeof(ImageInfo) == 7 * sizeof(uint32_t), "ImageInfo is seven 32-bit fields");

uint32_t GetChannels(ColorSpace colorSpace) {
    switch (colorSpace) {
        case ColorSpaceIndexed:
        case ColorSpaceGray:
        case ColorSpaceBW:
            return 1;
        case ColorSpaceGrayAlpha:
            return 2;
        case ColorSpaceRGB:
        case ColorSpaceBGR:
            return 3;
        case ColorSpaceRGBA:
        case ColorSpaceBGRA:
            return 4;
        // Zero channels carry through the size rule: unpaddedRowBytes computes (0 + 7) / 8 = 0, so
        // a format without a known colour space has empty rows whatever its width.
        default:
            return 0;
    }
}

bool operator<(const PixelFormat& a, const PixelFormat& b) {
    if (a.colorSpace != b.colorSpace) return a.colorSpace < b.colorSpace;
    // Both sides share a colour space by now. For the unknown one this is false in both
    // directions, which is what makes operator== call such formats equal.
    return a.colorSpace != ColorSpaceUnknown && a.bitsPerChannel < b.bitsPerChannel;
}

// Derived from the ordering, so equality cannot disagree with what an ordered set treats as a
// duplicate.
bool operator==(const PixelFormat& a, const PixelFormat& b) {
    return !(a < b) && !(b < a);
}

uint64_t ImageFormat::unpaddedRowBytes(uint32_t width) const {
    // Widening `width` first makes the whole product 64-bit. Adding 7 rounds a partial byte up: 10
    // one-bit pixels give 17 / 8 = 2 bytes.
    return (uint64_t{width} * bitsPerChannel * GetChannels(colorSpace) + 7) / 8;
}

uint64_t ImageFormat::rowBytes(uint32_t width) const {
    // Without the substitution, an alignment of 0 would make the mask below 0 and every row size
    // 0. The 64-bit type also matters: a 32-bit mask would clear the upper half of the size.
    const uint64_t alignment = rowAlignment == 0 ? 1 : rowAlignment;
    // The mask rounds correctly only for powers of two: 9 bytes at alignment 4 give (9 + 3) & ~3 =
    // 12.
    return (unpaddedRowBytes(width) + alignment - 1) & ~(alignment - 1);
}

bool operator==(const ImageFormat& a, const ImageFormat& b) {
    // The casts select the PixelFormat comparison; without them this operator would call itself
    // forever. Alignments are compared as stored, so 0 and 1 differ although they pad alike.
    return static_cast<const PixelFormat&>(a) == static_cast<const PixelFormat&>(b) &&
           a.rowAlignment == b.rowAlignment;
}

bool operator==(const ImageInfo& a, const ImageInfo& b) {
    return static_cast<const ImageFormat&>(a) == static_cast<const ImageFormat&>(b) && a.width == b.width &&
           a.height == b.height && a.xResolution == b.xResolution && a.yResolution == b.yResolution;
}

uint32_t GetBufferNumScanlines(uint32_t budget, uint32_t rowBytes, uint32_t defaultRows) {
    if (budget == 0 || rowBytes == 0) return defaultRows;
    // A budget of 100 with 30-byte rows gives 3 + 1 = 4 rows, 120 bytes; a budget below one row
    // still gives 1.
    const uint32_t rows = budget / rowBytes;
    // A budget of 4 GiB - 1 over one-byte rows would wrap to 0 rows.
    return rows == std::numeric_limits<uint32_t>::max() ? rows : rows + 1;
}

void RotateDimensions(uint32_t& width, uint32_t& height, Rotation rotation) {
    if (rotation == Rotation90 || rotation == Rotation270) {
        const uint32_t w = width;
        width = height;
        height = w;
    }
}

const char* ColorSpaceToString(ColorSpace colorSpace) {
    switch (colorSpace) {
        case ColorSpaceUnknown:
            return "ColorSpaceUnknown";
        case ColorSpaceIndexed:
            return "ColorSpaceIndexed";
        case ColorSpaceGray:
            return "ColorSpaceGray";
        case ColorSpaceGrayAlpha:
            return "ColorSpaceGrayAlpha";
        case ColorSpaceRGB:
            return "ColorSpaceRGB";
        case ColorSpaceBGR:
            return "ColorSpaceBGR";
        case ColorSpaceRGBA:
            return "ColorSpaceRGBA";
        case ColorSpaceBGRA:
            return "ColorSpaceBGRA";
        case ColorSpaceBW:
            return "ColorSpaceBW";
    }
    return "Undefined";
}

const char* BitsPerChannelToString(uint32_t bits) {
    switch (bits) {
        case bitsPerChannel1:
            return "bitsPerChannel1";
        case bitsPerChannel8:
            return "bitsPerChannel8";
        case bitsPerChannel16:
            return "bitsPerChannel16";
    }
    return "Undefined";
}

const char* BPCToString(BPC bpc) {
    switch (bpc) {
        case BPC1:
            return "BPC1";
        case BPC2:
            return "BPC2";
    }
    return "Undefined Or BPC0";
}

const char* CompressionToString(Compression compression) {
    switch (compression) {
        case CompressionNone:
            return "None";
        case CompressionNotSupported:
            return "Not supported";
        case CompressionFAXG3:
            return "FAXG3";
        case CompressionFAXG4:
            return "FAXG4";
        case CompressionJPEG:
            return "JPEG";
        case CompressionLZW:
            return "LZW";
    }
    return "Undefined";
}

}  // namespace LumImgLib
