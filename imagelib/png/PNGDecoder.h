// Decoder of PNG files over libpng. libpng does nearly every pixel
// conversion itself (palette expansion, transparency to alpha, depth, byte
// order, gray and colour, channel order, gamma); the format changer that
// follows then copies the requested columns, widens 8-bit RGBA to 16 bits in
// the one case libpng is left at 8 bits, and blends alpha over white where
// the destination has no alpha and the file has no background colour of its
// own.
//
// Non-interlaced files are read row by row. Adam7 files are decoded whole,
// pass by pass, into the temporary stream before the first row is served
// (the base then serves rows from it); the passes work in chunks of rows
// sized by the decoder buffer limit, and the whole decoded image must fit
// that limit too (when it is not 0), since the temporary stream is usually
// memory.
#pragma once

#include <string>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

class PNGDecoder : public ImageDecoder, private Noncopyable {
  public:
    // Keeps the stream; reads nothing until init.
    explicit PNGDecoder(const SharedPtr<IOStream>& stream);
    ~PNGDecoder() override;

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
    // Kept for rereads: the rows as libpng delivers them after its own
    // transformations, which the changer finishes.
    bool doGetKeptRowFormat(ImageFormat& format) override;
    Status doReadKeptRow(const uint8_t*& row) override;

  private:
    struct Impl;
    Status initDecoder(ImageInfo& info, bool& interlaced);
    Status startDecoder(int& passes);
    Status resetDecoder(int& passes);

    Impl* impl;
};

}  // namespace LumImgLib
