// The image encoder that writes one baseline JFIF JPEG image (Gray 8 or
// RGB 8) to an IOStream, over libjpeg's version-8 interface.
//
// Two ways to set the tables, both before start: a quality (libjpeg's own
// tables and sampling, 100 by default), or custom luma and chroma
// quantisation tables with a luma sampling ratio. Finishing writes the end
// of the image; an aborted encoder (a failed start or write, or one
// destroyed unfinished) writes neither the end-of-image marker nor the bytes
// still held in its 4096-byte output buffer.
#pragma once

#include <cstdint>

#include "imagelib/codec/ImageEncoder.h"
#include "imagelib/core/Noncopyable.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class JPEGEncoder : public ImageEncoder, private Noncopyable {
  public:
    // Luma sampling factors (horizontal x vertical) of custom-table mode;
    // chroma is always 1 x 1. Callers may pass any value (a fixed underlying
    // type keeps that defined); the unnamed ones mean 1 x 1.
    enum SamplingRatio : int32_t {
        SamplingRatio4x1 = 0,
        SamplingRatio2x2 = 1,
        SamplingRatio2x1 = 2,
        SamplingRatio1x1 = 3,  // also any other value
    };

    explicit JPEGEncoder(const SharedPtr<IOStream>& stream);
    ~JPEGEncoder() override;

    // Quality mode with `quality` 0..100 (0 is taken as 1). 2 once started
    // or above 100.
    Status setQuality(unsigned quality, bool forceBaseline);
    // The luma factors of custom-table mode. 2 once started.
    Status setSamplingRatio(SamplingRatio ratio);
    // Custom-table mode: 64 entries each, in natural (row-major) coefficient
    // order, clamped to 1..255 when used. 2 once started or for a null table.
    Status setQuantizationTable(const unsigned* luma, const unsigned* chroma);

  protected:
    PixelFormatSet doGetSupportedDestPixelFormats() override;
    bool doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) override;
    Status doStart() override;
    Status doWriteScanlines(const uint8_t* rows, uint32_t count) override;
    Status doFinish(bool aborted) override;

  private:
    struct Impl;  // the library handles, the settings and the row buffer
    struct Ops;   // the library calls, each run under the error jump

    Impl* impl;
};

}  // namespace LumImgLib
