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
    // Kept for rereads: the page's rows as read, one bit a pixel for a
    // bi-level page, R, G, B, A for a page read in RGBA strips.
    bool doGetKeptRowFormat(ImageFormat& format) override;
    Status doReadKeptRow(const uint8_t*& row) override;
    void doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest) override;

  private:
    struct Impl;

    Status setConfigForPage(uint16_t page);
    // Whether rows of the page can be read into the destination format.
    Status checkRows();
    // The page's rows into the destination: the base's changer, or the
    // strip path's own from RGBA.
    const ImageFormatChanger& rowChanger();
    // Reads the page's next row and points `pixels` at its columns
    // [x, x + columns) in the row's own form (see doGetKeptRowFormat), the
    // first pixel at the start of a byte; valid until the next read.
    Status readRow(uint32_t x, uint32_t columns, const uint8_t*& pixels);
    Status readRowBW(uint32_t x, uint32_t columns, const uint8_t*& pixels);
    Status readRowPlanar(uint32_t x, uint32_t columns, const uint8_t*& pixels);
    Status readRowRGBA(uint32_t x, uint32_t columns, const uint8_t*& pixels);
    Status readRowColor(uint32_t x, uint32_t columns, const uint8_t*& pixels);

    Impl* impl;
};

}  // namespace LumImgLib
