// The black-and-white encoder: turns gray or colour rows into 1-bit rows by
// error diffusion and writes them packed, back to back and without framing,
// to an IOStream. The TIFF encoder uses one for every bi-level page made from
// a gray or colour source, one row at a time.
//
// In its output a set bit is black (ink) and a clear bit white: the
// min-is-white sense of bi-level TIFF pages, the opposite of the library's own
// BW rows (1 = white). Rows are packed eight pixels a byte, the first pixel in
// the most significant bit; each row is rowBytes of the destination format
// long, bits past the last pixel 0.
//
// The diffusion errors carry from row to row and from call to call, so a page
// gives the same bytes whatever split of rows it is written in.
#pragma once

#include <cstdint>

#include "imagelib/codec/ImageEncoder.h"
#include "imagelib/core/Noncopyable.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class BWEncoder : public ImageEncoder, private Noncopyable {
  public:
    // Single-page; the stream is shared and must be writable.
    explicit BWEncoder(const SharedPtr<IOStream>& stream);
    ~BWEncoder() override;

  protected:
    PixelFormatSet doGetSupportedDestPixelFormats() override;
    // Gray, gray + alpha, RGB, BGR, RGBA, BGRA and BW sources; suggests {BW, 1, 1}.
    bool doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) override;
    // 3 for a destination that is not 1 bit per channel.
    Status doStart() override;
    // 1 when the source has no gray conversion, 4 when the stream refuses a
    // write (the rows before it stay written).
    Status doWriteScanlines(const uint8_t* rows, uint32_t count) override;
    // Nothing is pending: rows are written as they come.
    Status doFinish(bool aborted) override;

  private:
    struct Impl;
    Impl* impl;
};

}  // namespace LumImgLib
