// Decoder of GIF files over giflib. Only the first image of a file is
// decoded; it is reported as RGB 8 at its own width and height, and its
// palette indices are turned into the destination format by the decoder's
// own row converters (no format changer). Extensions are skipped unread, so
// transparency and animation have no effect.
//
// Every call into giflib, from every decoder in the process, is made under
// g_gif_mutex. The lock is taken by the public-facing steps only (opening,
// a row loop, the interlace passes, closing), never twice by one thread.
//
// Interlaced images are decoded once, whole, into the temporary stream, which
// in this system is memory: the decoded image must fit the decoder buffer
// limit when that is not 0.
#pragma once

#include <string>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

// The first row and the row step of the four GIF interlace passes.
extern const uint32_t g_gif_interlaced_offsets[4];
extern const uint32_t g_gif_interlaced_jumps[4];

class GIFDecoder : public ImageDecoder, private Noncopyable {
  public:
    // Keeps the stream; reads nothing until init.
    explicit GIFDecoder(const SharedPtr<IOStream>& stream);
    ~GIFDecoder() override;

  protected:
    Status doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage, bool& canGetInterleavedImage,
                  std::string& mime) override;
    bool doSetDestImageFormat(const ImageFormat& format) override;
    void doFinish() override;
    Status doGetInterleavedImage(const SharedPtr<IOStream>& tmp) override;
    Status doStartReadScanlines() override;
    Status doReset() override;
    Status doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                           uint32_t& rowsRead) override;
    Status doPassScanlines(uint32_t rows, uint32_t& rowsPassed) override;
    // Kept for rereads: the rows of palette indices, turned into the
    // destination by the decoder's row converter.
    bool doGetKeptRowFormat(ImageFormat& format) override;
    Status doReadKeptRow(const uint8_t*& row) override;
    void doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest) override;

  private:
    struct Impl;
    Status initDecoder(ImageInfo& info, bool& interlaced);
    Status startDecoder();
    Status resetDecoder();

    Impl* impl;
};

}  // namespace LumImgLib
