// Rotates an image by a quarter turn, a half turn or not at all while its
// rows arrive band by band from the top, writing the rotated image into a
// seekable stream. The reader uses it to fill the temporary stream of its
// "Temporary stream" policy and to write whole images.
//
// Rotation sense: 90 is a quarter turn clockwise, 270 counter-clockwise. For
// a source of width W and height H, output pixel (c, r) is source pixel
// (r, H - 1 - c) for 90, (W - 1 - c, H - 1 - r) for 180 and (W - 1 - r, c)
// for 270.
//
// Memory is one output row (180) or one band's strip of an output row (90,
// 270); the price is a seek and a write per output row and band. The first
// band of a quarter turn lays every output row out with a gap that the later
// bands fill, so the stream must allow seeks past its end (a gap reads as
// zeros in a growable memory stream). Output row padding is written as zeros.
//
// Seek offsets are 32-bit signed values: an offset that does not fit fails
// the call instead of wrapping to a wrong place.
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class StreamingRotater {
  public:
    // `format` is that of both the source and the output rows; width and
    // height are the source's.
    StreamingRotater(const ImageFormat& format, uint32_t width, uint32_t height, Rotation rotation,
                     const SharedPtr<IOStream>& stream);

    // Takes the next source rows (rowBytes(width) each, in order from the
    // top); `taken` is min(count, rows left). False when the stream fails,
    // for a rotation other than 0, 90, 180 and 270, or for pixels of less
    // than a byte turned by other than 0; once false, every later call is
    // false without touching the stream.
    bool rotateScanlines(const uint8_t* rows, uint32_t count, uint32_t& taken);

    uint32_t getOutWidth() const { return outWidth; }
    uint32_t getOutHeight() const { return outHeight; }

  private:
    bool rotateBand(const uint8_t* rows, uint32_t k);
    bool seekFromStart(uint64_t offset);
    bool seekForward(uint64_t offset);
    bool writeBytes(const uint8_t* data, uint64_t length);

    ImageFormat format;
    uint32_t sourceWidth;
    uint32_t sourceHeight;
    Rotation rotation;
    SharedPtr<IOStream> stream;  // the output
    uint32_t outWidth;
    uint32_t outHeight;
    uint32_t rowsDone;  // source rows taken
    bool failed;        // latched by the first failure
    std::vector<uint8_t> rowBuffer;
};

}  // namespace LumImgLib
