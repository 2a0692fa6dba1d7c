// The pixel vocabulary of the image library: colour spaces, pixel and image
// formats, the image description, crop windows, rotations, and the row size
// rule every module uses to size and step through rows.
//
// Sizes derived from image dimensions are computed in 64 bits: a width read
// from a file times the bytes per pixel can pass 4 GiB, and a wrapped 32-bit
// row size would under-allocate. Callers check the 64-bit result against what
// they can hold before it sizes a buffer.
#pragma once

#include <cstdint>

namespace LumImgLib {

// Channels are interleaved in the order the name gives (BGRA: blue, green,
// red, alpha). BW is one bit per pixel, 1 meaning white.
enum ColorSpace : int32_t {
    ColorSpaceUnknown = 0,
    ColorSpaceIndexed = 1,
    ColorSpaceGray = 2,
    ColorSpaceGrayAlpha = 3,
    ColorSpaceRGB = 4,
    ColorSpaceBGR = 5,
    ColorSpaceRGBA = 6,
    ColorSpaceBGRA = 7,
    ColorSpaceBW = 8,
};

enum BitsPerChannel : uint32_t {
    bitsPerChannel1 = 1,
    bitsPerChannel8 = 8,
    bitsPerChannel16 = 16,
};

enum BPC : int32_t {
    BPC1 = 1,
    BPC2 = 2,
};

// Compression of the encoders' output.
enum Compression : int32_t {
    CompressionNone = 0,
    CompressionNotSupported = 1,
    CompressionFAXG3 = 2,
    CompressionFAXG4 = 3,
    CompressionJPEG = 4,
    CompressionLZW = 5,
};

// Degrees; only 0, 90, 180 and 270 are meaningful, but the type holds any
// value so that a caller's wrong value can be refused.
enum Rotation : int32_t {
    Rotation0 = 0,
    Rotation90 = 90,
    Rotation180 = 180,
    Rotation270 = 270,
};

enum SeekPivot : int32_t {
    SeekBegin = 0,
    SeekCurrent = 1,
    SeekEnd = 2,
};

// Channels per pixel of a colour space; 0 for unknown or undefined values.
uint32_t GetChannels(ColorSpace colorSpace);

struct PixelFormat {
    ColorSpace colorSpace;
    uint32_t bitsPerChannel;

    PixelFormat(ColorSpace cs = ColorSpaceUnknown, uint32_t bits = 8)
        : colorSpace(cs), bitsPerChannel(bits) {}

    uint32_t bitsPerPixel() const { return GetChannels(colorSpace) * bitsPerChannel; }
    // Whole bytes per pixel (channels x bits / 8); 0 for 1-bit formats, which
    // are stepped by whole rows only.
    uint32_t bytesPerPixel() const { return GetChannels(colorSpace) * (bitsPerChannel / 8); }
};

// The order of the encoders' format sets: by colour space (as signed values),
// then by bits; two formats of the unknown colour space are equal whatever
// their bits.
bool operator<(const PixelFormat& a, const PixelFormat& b);
bool operator==(const PixelFormat& a, const PixelFormat& b);
inline bool operator!=(const PixelFormat& a, const PixelFormat& b) {
    return !(a == b);
}

struct ImageFormat : PixelFormat {
    uint32_t rowAlignment;  // bytes; a power of two, rows are rounded up to a multiple of it

    ImageFormat(ColorSpace cs = ColorSpaceUnknown, uint32_t bits = 8, uint32_t alignment = 1)
        : PixelFormat(cs, bits), rowAlignment(alignment) {}
    ImageFormat(const PixelFormat& pf, uint32_t alignment) : PixelFormat(pf), rowAlignment(alignment) {}

    // Bytes of one row of `width` pixels: (width x bits x channels + 7) / 8,
    // rounded up to the row alignment. 0 for the unknown colour space or a
    // width of 0. An alignment of 0 counts as 1. Computed in 64 bits: the
    // result of a width from a file can exceed 32 bits and must be checked
    // before it sizes anything.
    uint64_t rowBytes(uint32_t width) const;
    // The unpadded bytes of a row, without the alignment.
    uint64_t unpaddedRowBytes(uint32_t width) const;
};

bool operator==(const ImageFormat& a, const ImageFormat& b);
inline bool operator!=(const ImageFormat& a, const ImageFormat& b) {
    return !(a == b);
}

// The image description: a format, the size in pixels and the resolution in
// dots per inch (0 = unknown). Seven 32-bit fields in this order.
struct ImageInfo : ImageFormat {
    uint32_t width;
    uint32_t height;
    uint32_t xResolution;
    uint32_t yResolution;

    ImageInfo() : width(0), height(0), xResolution(0), yResolution(0) {}
    ImageInfo(const ImageFormat& f, uint32_t w, uint32_t h, uint32_t xRes = 0, uint32_t yRes = 0)
        : ImageFormat(f), width(w), height(h), xResolution(xRes), yResolution(yRes) {}

    // Row size of this image's full width.
    uint64_t rowBytes() const { return ImageFormat::rowBytes(width); }
    uint64_t rowBytes(uint32_t w) const { return ImageFormat::rowBytes(w); }
};

// Every field equal; the bits are not compared when the colour space is
// unknown. This is how a decoder tells whether a re-read header still
// describes the image it started with.
bool operator==(const ImageInfo& a, const ImageInfo& b);
inline bool operator!=(const ImageInfo& a, const ImageInfo& b) {
    return !(a == b);
}

// A crop rectangle in source image coordinates.
struct Window {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
};

// Rows in one band of a working buffer: budget / rowBytes + 1, so that a band
// holds at least one row (and may pass the budget by one row). When either
// number is 0 the caller's default (its total row count) is the answer.
uint32_t GetBufferNumScanlines(uint32_t budget, uint32_t rowBytes, uint32_t defaultRows);

// Exchanges width and height for 90 and 270; leaves them for anything else.
void RotateDimensions(uint32_t& width, uint32_t& height, Rotation rotation);

// Constant, static texts; "Undefined" (or "Undefined Or BPC0") for other values.
const char* ColorSpaceToString(ColorSpace colorSpace);
const char* BitsPerChannelToString(uint32_t bits);
const char* BPCToString(BPC bpc);
const char* CompressionToString(Compression compression);

}  // namespace LumImgLib
