#include "imagelib/tiff/FAXEncoder.h"

#include "imagelib/tiff/TIFFEncoder.h"

namespace LumImgLib {

struct FAXEncoder::Impl {
    SharedPtr<IOStream> stream;  // the output (shared with the inner encoder)
    TIFFEncoder encoder;         // single-page, always bi-level

    // A FAX page is always sent whole: a page that ends early is completed
    // to its full height, as the fax form expects.
    explicit Impl(const SharedPtr<IOStream>& s) : stream(s), encoder(s, false) {
        encoder.setCompletesShortPage(true);
    }
};

FAXEncoder::FAXEncoder(const SharedPtr<IOStream>& stream) : ImageEncoder(false), impl(new Impl(stream)) {}

FAXEncoder::~FAXEncoder() {
    callFinish(true);
    delete impl;
}

Status FAXEncoder::setCompression(CompressionType type) {
    switch (type) {
        case CompressionTypeNone:
            return impl->encoder.setCompression(CompressionNone);
        case CompressionTypeG3:
            return impl->encoder.setCompression(CompressionFAXG3);
        case CompressionTypeG4:
            return impl->encoder.setCompression(CompressionFAXG4);
    }
    return StatusMisuse;
}

ImageEncoder::PixelFormatSet FAXEncoder::doGetSupportedDestPixelFormats() {
    return impl->encoder.getSupportedDestPixelFormats();
}

bool FAXEncoder::doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) {
    if (info.colorSpace == ColorSpaceUnknown) return false;
    // The inner encoder judges the source itself; its refusal shows at start.
    impl->encoder.setSourceImageInfo(info);
    impl->encoder.setDestPixelFormat(PixelFormat(ColorSpaceBW, 1));
    suggested = ImageFormat(ColorSpaceBW, 1, 1);
    return true;
}

Status FAXEncoder::doStart() {
    return impl->encoder.start();
}

Status FAXEncoder::doWriteScanlines(const uint8_t* rows, uint32_t count) {
    return impl->encoder.writeScanlines(rows, count);
}

Status FAXEncoder::doFinish(bool) {
    return impl->encoder.finish();
}

}  // namespace LumImgLib
