// Error diffusion to one bit per pixel. Each pixel's value v is its gray plus
// the errors carried to it; v <= 128 gives black. The error left by a pixel
// is v - 16 for a black and v - 255 for a white pixel, except that values at
// or below 16 and above 254 leave none, so solid black and solid white areas
// stay clean. Half of the error goes to the right-hand neighbour and a
// quarter each to the pixels below and below left; the divisions truncate
// toward zero.
//
// v = 128 is black and, consistently with its bit, leaves the black error
// 128 - 16 = 112.
#include "imagelib/bw/BWEncoder.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace LumImgLib {

struct BWEncoder::Impl {
    SharedPtr<IOStream> stream;      // the output (shared)
    std::vector<uint8_t> grayRow;    // one row in 8-bit gray, one byte a pixel
    std::vector<uint8_t> packedRow;  // one output row, destination row size
    std::vector<int16_t> errorRowA;  // errors carried into the row, or collected for the next
    std::vector<int16_t> errorRowB;  // the other role; the two swap every row
    bool started = false;
    PixelFormatSet supportedFormats;
    ImageFormatChanger toGray;  // source format -> {Gray, 8, 1}

    explicit Impl(const SharedPtr<IOStream>& s) : stream(s) {
        supportedFormats.insert(PixelFormat(ColorSpaceBW, 1));
    }
};

BWEncoder::BWEncoder(const SharedPtr<IOStream>& stream) : ImageEncoder(false), impl(new Impl(stream)) {}

BWEncoder::~BWEncoder() {
    callFinish(true);
    delete impl;
}

ImageEncoder::PixelFormatSet BWEncoder::doGetSupportedDestPixelFormats() {
    return impl->supportedFormats;
}

bool BWEncoder::doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) {
    switch (info.colorSpace) {
        case ColorSpaceGray:
        case ColorSpaceGrayAlpha:
        case ColorSpaceRGB:
        case ColorSpaceBGR:
        case ColorSpaceRGBA:
        case ColorSpaceBGRA:
        case ColorSpaceBW:
            suggested = ImageFormat(ColorSpaceBW, 1, 1);
            return true;
        default:
            return false;
    }
}

Status BWEncoder::doStart() {
    Impl& s = *impl;
    if (destInfo.bitsPerChannel != 1) return StatusNotSupported;
    s.toGray = ImageFormatChanger(sourceInfo, ImageFormat(ColorSpaceGray, 8, 1));
    const uint64_t packed = destInfo.rowBytes(sourceInfo.width);
    if (packed > 0xFFFFFFFFu) return StatusNotSupported;
    try {
        s.grayRow.assign(sourceInfo.width, 0);
        s.packedRow.assign(static_cast<size_t>(packed), 0);
        s.errorRowA.assign(sourceInfo.width, 0);
        s.errorRowB.assign(sourceInfo.width, 0);
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    s.started = true;
    return StatusOk;
}

Status BWEncoder::doWriteScanlines(const uint8_t* rows, uint32_t count) {
    Impl& s = *impl;
    if (!s.stream) return StatusIOError;
    const uint32_t width = sourceInfo.width;
    const size_t sourceStride = static_cast<size_t>(sourceInfo.rowBytes(width));
    const uint32_t packedSize = static_cast<uint32_t>(s.packedRow.size());
    for (uint32_t row = 0; row < count; ++row) {
        // The row that collected errors last time now carries them.
        std::swap(s.errorRowA, s.errorRowB);
        const int16_t* carried = s.errorRowA.data();
        int16_t* next = s.errorRowB.data();
        std::fill(s.errorRowB.begin(), s.errorRowB.end(), int16_t{0});
        std::fill(s.packedRow.begin(), s.packedRow.end(), uint8_t{0});
        if (!s.toGray.convert(rows + row * sourceStride, s.grayRow.data(), width, 1))
            return StatusUnknownError;

        int32_t right = 0;  // share of the pixel to the left
        for (uint32_t x = 0; x < width; ++x) {
            const int32_t v = s.grayRow[x] + carried[x] + right;
            if (v <= 128) s.packedRow[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
            int32_t e = 0;
            if (v > 16 && v <= 128)
                e = v - 16;
            else if (v > 128 && v <= 254)
                e = v - 255;
            right = e / 2;  // dropped after the last pixel
            const int32_t below = e / 4;
            next[x] = static_cast<int16_t>(next[x] + below);
            if (x > 0) next[x - 1] = static_cast<int16_t>(next[x - 1] + below);
        }
        if (!s.stream->write(s.packedRow.data(), packedSize)) return StatusIOError;
    }
    return StatusOk;
}

Status BWEncoder::doFinish(bool) {
    return StatusOk;
}

}  // namespace LumImgLib
