// The image decoder for JPEG files, baseline and progressive, over libjpeg's
// version-8 interface.
//
// Rows come from the library as Gray 8, RGB 8 or BGR 8 (whichever the
// destination is closer to) and are converted into the destination format
// by the base's changer. A progressive file is reported as interleaved: the caller
// hands the decoder a temporary stream (setInterleavedTmpStream), which
// serves as the library's backing store for the coefficients beyond the
// decoder's buffer limit (decoderBufferMaxSize, 1000000 when 0). The file is
// then decoded in buffered-image mode: every scan is absorbed at start, and
// each restart is a new output pass over the buffered image. A sequential
// file given a reread stream (setRereadTmpStream) is decoded the same way,
// its coefficients kept in that stream, so that the entropy decoding is
// done once however often the reader restarts; without one, it is decoded
// afresh from the start of its stream on each restart. Either way a pass
// decodes only the columns of its first read's window (and a margin that
// keeps the upsampling the same as for whole rows), rows passed before that
// read included, and the file is decoded again without cropping should a
// later read of the pass ask for others. A buffered file skips passed rows
// without transforming them. Given a reread stream, the backing store lays
// the coefficients out by columns and reads only those of each pass's
// columns (JPEGMemory.h); without one it keeps the library's own layout.
//
// Every library error becomes a Status: 4 for I/O failures of the input or
// the temporary stream, 1 for everything else (damaged data, a CMYK or YCCK
// file, which the library cannot deliver as RGB). A file that ends early is
// not an error: the library finishes the image and a warning is logged.
#pragma once

#include <string>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

class JPEGDecoder : public ImageDecoder, private Noncopyable {
  public:
    // Shares `stream`; reads nothing until init.
    explicit JPEGDecoder(const SharedPtr<IOStream>& stream);
    ~JPEGDecoder() override;

  protected:
    Status doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage, bool& canGetInterleavedImage,
                  std::string& mime) override;
    // Every format but Indexed.
    bool doSetDestImageFormat(const ImageFormat& format) override;
    // Destroys the library object; never fails.
    void doFinish() override;
    // 3: the decoder never writes an interleaved image of its own.
    Status doGetInterleavedImage(const SharedPtr<IOStream>& stream) override;
    Status doStartReadScanlines() override;
    Status doReset() override;
    Status doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                           uint32_t& rowsRead) override;
    Status doPassScanlines(uint32_t rows, uint32_t& rowsPassed) override;

  private:
    struct Impl;  // the library handles and everything a library call touches
    struct Ops;   // the library calls, each run under the error jump

    // Creates the library object and reads the header into `info`.
    Status initDecoder(ImageInfo& info);
    // Chooses the library's output space for destInfo and starts decompressing.
    Status startDecoder();
    // Destroys the library object and decodes again from the start of the
    // input stream.
    Status restartFromInput();
    // The current output pass has read no row and may still crop.
    bool mayCrop() const;
    // Passes up to `rows` rows of the library; `passed` says how many.
    Status passLibraryRows(uint32_t rows, uint32_t& passed);
    // Passes `rows` rows; fewer is 1.
    Status passRows(uint32_t rows);
    // Before a read of columns [x, x + columns): crops the library's rows
    // to them at the start of a pass, or makes the library deliver them
    // again when an earlier crop left them out.
    Status cropToWindow(uint32_t x, uint32_t columns);

    Impl* impl;
};

}  // namespace LumImgLib
