// Base of every image encoder. The public operations own the protocol and
// its state machine and call the derived encoder's do-hooks:
//
//   created (0) -setSourceImageInfo/setDestPixelFormat, start-> started (1)
//   [multi-page: -startPage-> in page (2) -writeScanlines...-> -finishPage-> 1]
//   [single-page: writeScanlines in state 1] -finish-> finished (3)
//
// A failing start or write finishes the encoder as aborted. Rows arrive in
// sourceInfo's format; the derived encoder converts them with `changer` into
// destInfo's format.
#pragma once

#include <cstdint>
#include <set>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/Status.h"
#include "imagelib/format/ImageFormatChanger.h"

namespace LumImgLib {

class ImageEncoder {
  public:
    enum Enum_State : uint32_t {
        StateCreated = 0,
        StateStarted = 1,
        StateInPage = 2,
        StateFinished = 3,
    };
    typedef std::set<PixelFormat> PixelFormatSet;

    explicit ImageEncoder(bool multiPage);
    // A derived encoder's destructor finishes it (callFinish) as its Part says.
    virtual ~ImageEncoder();

    // State 0, or state 1 of a multi-page encoder, and a known colour space
    // (else 2). The encoder refusing the image is 3; a suggested format
    // outside its supported set is 1.
    Status setSourceImageInfo(const ImageInfo& info);
    // Same states; a format outside the supported set, or (for anything but
    // BW, which the encoders binarise themselves) one the source rows cannot
    // be converted into, is 3. The row alignment stays.
    Status setDestPixelFormat(const PixelFormat& pixelFormat);
    PixelFormatSet getSupportedDestPixelFormats();

    Status start();
    Status startPage();
    Status finishPage();
    // `count` rows in the source format, back to back at the source row size.
    Status writeScanlines(const uint8_t* rows, uint32_t count);
    // Finishes as not aborted; idempotent.
    Status finish();

    uint32_t getState() const { return state; }
    bool isMultiPage() const { return multiPage; }
    const ImageInfo& getSourceImageInfo() const { return sourceInfo; }
    const ImageInfo& getDestImageInfo() const { return destInfo; }

  protected:
    virtual PixelFormatSet doGetSupportedDestPixelFormats() = 0;
    // `suggested` arrives as {unknown, 8, 1}; false refuses the image.
    virtual bool doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) = 0;
    virtual Status doStart() = 0;
    virtual Status doStartPage();  // 3 by default
    virtual Status doWriteScanlines(const uint8_t* rows, uint32_t count) = 0;
    virtual Status doFinishPage();  // 3 by default
    virtual Status doFinish(bool aborted) = 0;

    // Nothing in state 3; otherwise doFinish(aborted), state 3, its result.
    Status callFinish(bool aborted);

    uint32_t state;              // Enum_State
    bool multiPage;              // several pages, each between startPage and finishPage
    ImageInfo sourceInfo;        // the caller's rows
    ImageInfo destInfo;          // destination pixel format and alignment, source size and resolutions
    ImageFormatChanger changer;  // sourceInfo's format -> destInfo's format

  private:
    bool canConfigure() const;
    // False when rows of the source cannot be brought into `dest`.
    bool convertible(const PixelFormat& dest) const;
};

}  // namespace LumImgLib
