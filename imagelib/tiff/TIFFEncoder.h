// The TIFF encoder: single-page or multi-page TIFF files written to an
// IOStream on libtiff, each page one strip, uncompressed, CCITT G3, CCITT G4
// or JPEG. A bi-level page made from gray or colour rows is binarised by an
// inner BWEncoder one row at a time; BW source rows are written as they come
// and read as 1 = black (min-is-white), so rows in the library's own BW sense
// (1 = white) must be inverted by the caller first.
//
// Order of calls (the base's): setSourceImageInfo, optionally
// setDestPixelFormat and setCompression, start, then for a multi-page
// encoder startPage, writeScanlines and finishPage for each page, and last
// finish. A single-page encoder configures its page at start and writes its
// directory at finish.
//
// An aborted encoder, or one destroyed before finish, writes nothing more to
// the stream: its libtiff handle is released without the directory that
// libtiff would otherwise flush on close.
//
// A page is complete when all the rows of its height were written. A page
// finished short would get a directory claiming the full height, so
// finishPage refuses it (2, nothing changed: the missing rows may still
// follow) and finish answers 2 and writes no directory for it; the pages
// finished before it stay in the file. A multi-page encoder finished
// without any page answers 2 as well and writes no directory.
#pragma once

#include <cstdint>

#include "imagelib/codec/ImageEncoder.h"
#include "imagelib/core/Noncopyable.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class TIFFEncoder : public ImageEncoder, private Noncopyable {
  public:
    TIFFEncoder(const SharedPtr<IOStream>& stream, bool multiPage);
    ~TIFFEncoder() override;

    // Applies to the pages configured after the call (Ok).
    Status setCompression(Compression compression);
    Compression getCompression() const;

    // With `complete` true a page finished short is written as it stands
    // (its directory claims the full height) and answers Ok, for a caller
    // whose page must always be completed, such as the FAX encoder.
    void setCompletesShortPage(bool complete);

  protected:
    PixelFormatSet doGetSupportedDestPixelFormats() override;
    bool doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) override;
    Status doStart() override;
    Status doStartPage() override;
    Status doWriteScanlines(const uint8_t* rows, uint32_t count) override;
    Status doFinishPage() override;
    Status doFinish(bool aborted) override;

  private:
    struct Impl;

    Status doConfigurePage(const ImageInfo& source, const ImageInfo& destination);
    // False (after an ERROR line under `name`) for an open page with rows
    // missing that may not be written short.
    bool pageMayBeFinished(const char* name) const;
    Status writeDirect(const uint8_t* rows, uint32_t count);
    Status writeViaBW(const uint8_t* rows, uint32_t count);

    Impl* impl;
};

}  // namespace LumImgLib
