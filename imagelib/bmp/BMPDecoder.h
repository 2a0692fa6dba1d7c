// Decoder of uncompressed (BI_RGB) Windows bitmap files at 1, 4, 8, 16, 24
// and 32 bits per pixel, from a seekable stream. The image is described as
// 8-bit BGR and any window of columns is delivered row by row from the top,
// through the base's format changer. Only the bytes of the requested columns
// are read, and bottom-up files (the usual case) are served by seeking
// backwards, so at most one stored row is held in memory. Given a reread
// stream, the decoder lets the base keep its rows there (ImageDecoder.h).
//
// The fourth byte of a 32-bit BI_RGB pixel is unused by the format, not
// alpha (many writers leave it 0), so 32-bit files are delivered as BGR too.
#pragma once

#include <string>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

class BMPDecoder : public ImageDecoder, private Noncopyable {
  public:
    // The stream must be readable and seekable and stand at the start of the file.
    explicit BMPDecoder(const SharedPtr<IOStream>& stream);
    ~BMPDecoder() override;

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
    // Kept for rereads, so that a turned read takes a strip of a group at a
    // time instead of a seek for every row: a palette file's rows of
    // indices as stored, the others' as 8-bit BGR.
    bool doGetKeptRowFormat(ImageFormat& format) override;
    Status doReadKeptRow(const uint8_t*& row) override;
    void doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest) override;

  private:
    struct Impl;
    Status seekToStart();
    // Sizes the row buffers for columns [x, x + columns); the window's
    // bytes in a stored row are [windowStart, windowEnd).
    Status sizeWindow(uint32_t x, uint32_t columns, uint64_t& windowStart, uint64_t& windowEnd);
    // Seeks to the window's first byte in stored row `stored`.
    bool seekToStoredRow(uint64_t stored, uint64_t windowStart);

    Impl* impl;
};

}  // namespace LumImgLib
