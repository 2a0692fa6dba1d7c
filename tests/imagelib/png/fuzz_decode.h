// The body of the decoder fuzz targets: decodes a file image with one
// decoder into a destination format chosen by the input's last byte, caps
// the image size, reads every row in bands (and a window after a restart),
// and reads every byte delivered so that the sanitizers see any byte left
// unwritten or written outside the buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/io/MemoryIOStream.h"

namespace vpc_test {

inline volatile uint32_t g_fuzz_sink;

inline void TouchAll(const std::vector<uint8_t>& bytes) {
    uint32_t sum = 0;
    for (uint8_t b : bytes) sum += b;
    g_fuzz_sink = g_fuzz_sink + sum;
}

// `Decoder` is constructed over a memory stream of the input.
template <class Decoder>
void FuzzDecode(const uint8_t* data, size_t size) {
    using namespace LumImgLib;
    if (size == 0 || size > (1u << 20)) return;
    static const ImageFormat formats[] = {
        ImageFormat(ColorSpaceRGB, 8, 1),       ImageFormat(ColorSpaceBGR, 8, 4),
        ImageFormat(ColorSpaceGray, 8, 1),      ImageFormat(ColorSpaceRGBA, 16, 1),
        ImageFormat(ColorSpaceGrayAlpha, 8, 2), ImageFormat(ColorSpaceBGRA, 8, 1),
        ImageFormat(ColorSpaceRGB, 16, 4),      ImageFormat(ColorSpaceGray, 16, 1),
    };
    std::vector<uint8_t> file(data, data + size);
    SharedPtr<IOStream> stream(
        new MemoryIOStream(file.data(), static_cast<uint32_t>(file.size()), true, false, true));
    Decoder d(stream);
    d.setDecoderBufferMaxSize(1u << 22);
    if (d.init() != StatusOk) return;
    const ImageInfo& src = d.getSourceImageInfo();
    if (src.width == 0 || src.height == 0 || uint64_t{src.width} * src.height > (1u << 20)) return;
    if (d.setDestImageFormat(formats[data[size - 1] % 8]) != StatusOk) return;
    if (d.isInterleaved())
        d.setInterleavedTmpStream(SharedPtr<IOStream>(new MemoryIOStream(true, true, true)));
    if (d.startReadScanlines() != StatusOk) return;

    const ImageInfo& dst = d.getDestImageInfo();
    const uint32_t band = 7;
    std::vector<uint8_t> rows(static_cast<size_t>(dst.rowBytes(dst.width) * band));
    for (uint32_t done = 0; done < dst.height;) {
        uint32_t n = 0;
        if (d.readScanlines(rows.data(), band, 0, dst.width, n) != StatusOk || n == 0) return;
        rows.resize(static_cast<size_t>(dst.rowBytes(dst.width) * n));
        TouchAll(rows);
        rows.resize(static_cast<size_t>(dst.rowBytes(dst.width) * band));
        done += n;
    }
    // Again from the top: pass a row, then a window of the columns.
    if (d.startReadScanlines() != StatusOk) return;
    uint32_t n = 0;
    if (d.passScanlines(1, n) != StatusOk) return;
    const uint32_t x = dst.width / 3, columns = dst.width - x;
    std::vector<uint8_t> window(static_cast<size_t>(dst.rowBytes(columns) * 2));
    if (d.readScanlines(window.data(), 2, x, columns, n) != StatusOk) return;
    window.resize(static_cast<size_t>(dst.rowBytes(columns) * n));
    TouchAll(window);
}

}  // namespace vpc_test
