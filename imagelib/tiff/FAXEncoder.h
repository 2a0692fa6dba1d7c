// The FAX encoder: one bi-level TIFF page (min-is-white, 1 = black) written
// by an inner single-page TIFFEncoder over the same stream, from gray or
// colour rows (binarised by error diffusion) or from BW rows. The caller
// gives the fax resolution in the source ImageInfo (203 x 98 dpi standard,
// 203 x 196 fine) and chooses the compression; the FAX composer asks for
// CCITT Group 4.
//
// Finishing, aborted or not, and destruction always finish the inner
// encoder, so the page file is completed and closed; once the inner encoder
// has failed it writes nothing more.
#pragma once

#include <cstdint>

#include "imagelib/codec/ImageEncoder.h"
#include "imagelib/core/Noncopyable.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class FAXEncoder : public ImageEncoder, private Noncopyable {
  public:
    enum CompressionType {
        CompressionTypeNone = 1,  // uncompressed
        CompressionTypeG3 = 3,    // CCITT Group 3 (T.4)
        CompressionTypeG4 = 4,    // CCITT Group 4 (T.6)
    };

    explicit FAXEncoder(const SharedPtr<IOStream>& stream);
    ~FAXEncoder() override;

    // 1, 3 and 4 set the inner compression and answer its status; any other
    // value changes nothing and answers 2.
    Status setCompression(CompressionType type);

  protected:
    PixelFormatSet doGetSupportedDestPixelFormats() override;
    bool doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) override;
    Status doStart() override;
    Status doWriteScanlines(const uint8_t* rows, uint32_t count) override;
    Status doFinish(bool aborted) override;

  private:
    struct Impl;
    Impl* impl;
};

}  // namespace LumImgLib
