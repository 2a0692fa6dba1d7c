// The multi-page decoder of TIFF files, on libtiff through the client IO
// procedures of TIFFClientIO over a seekable IOStream. One page (directory)
// is delivered at a time, in the destination format.
//
// Pages it reads: 1-bit bi-level; 8- or 16-bit gray, gray + alpha, RGB and
// RGBA, contiguous or separate planes; uncompressed, CCITT G3 or G4, LZW,
// PackBits or JPEG; photometric min-is-white, min-is-black, RGB or YCbCr.
// Every other page is refused at init or at the page change with a log line
// of its own. JPEG-compressed and YCbCr pages go through libtiff's RGBA strip
// interface; all others through TIFFReadScanline. Bi-level rows come out in
// the library's BW sense (1 = white) whichever photometric the page has.
//
// libtiff's error and warning output is silenced (process-wide).
#pragma once

#include <cstdint>
#include <string>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class TIFFDecoder : public ImageDecoder, private Noncopyable {
  public:
    // Reads nothing; init opens the file. The stream must be seekable.
    explicit TIFFDecoder(const SharedPtr<IOStream>& stream);
    ~TIFFDecoder() override;

  protected:
    Status doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage, bool& canGetInterleavedImage,
                  std::string& mime) override;
    uint16_t doGetNumberOfPages() override;
    Status doRefreshImageInfo(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                              bool& canGetInterleavedImage, std::string& mime) override;
    bool doSetDestImageFormat(const ImageFormat& format) override;
    void doFinish() override;
    Status doGetInterleavedImage(const SharedPtr<IOStream>& stream) override;
    Status doStartReadScanlines() override;
    Status doReset() override;
    Status doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                           uint32_t& rowsRead) override;
    Status doPassScanlines(uint32_t rows, uint32_t& rowsPassed) override;

  private:
    struct Impl;

    Status setConfigForPage(uint16_t page);
    Status doReadScanlinesBW(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                             uint32_t& rowsRead);
    Status doReadScanlinesPlanar(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                 uint32_t& rowsRead);
    Status doReadScanlinesJPEGOrYCbCr(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                      uint32_t& rowsRead);
    Status doReadScanlinesColor(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                uint32_t& rowsRead);

    Impl* impl;
};

}  // namespace LumImgLib
