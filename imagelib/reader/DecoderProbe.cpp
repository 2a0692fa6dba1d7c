// The probe order of the file decoders. See DecoderProbe.h.
#include "imagelib/reader/DecoderProbe.h"

#include "imagelib/bmp/BMPDecoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/gif/GIFDecoder.h"
#include "imagelib/jpeg/JPEGDecoder.h"
#include "imagelib/png/PNGDecoder.h"
#include "imagelib/tiff/TIFFDecoder.h"

namespace LumImgLib {

namespace {

typedef ImageDecoder* (*DecoderFactory)(const SharedPtr<IOStream>& input);

template <class T>
ImageDecoder* Make(const SharedPtr<IOStream>& input) {
    return new T(input);
}

// The order matters only for files more than one decoder would accept; the
// formats' signatures do not overlap, and TIFF, whose answer stands when
// nothing matches, comes last.
const DecoderFactory kDecoders[] = {
    &Make<JPEGDecoder>,
    &Make<PNGDecoder>,
    &Make<GIFDecoder>,
    &Make<BMPDecoder>,
    &Make<TIFFDecoder>,
    nullptr,  // end of the list
};

// Whether a decoder's init answer means "try the next decoder".
bool IsNotThisFormat(Status status) {
    return status == StatusUnknownError || status == StatusBadFormat;
}

}  // namespace

Status ProbeDecoder(const SharedPtr<IOStream>& input, SharedPtr<ImageDecoder>& decoder) {
    decoder.reset();
    if (!input) return StatusMisuse;
    Status status = StatusUnknownError;
    for (size_t i = 0; kDecoders[i] != nullptr; ++i) {
        if (i > 0 && !input->seek(SeekBegin, 0)) return StatusIOError;
        SharedPtr<ImageDecoder> candidate;
        try {
            candidate = SharedPtr<ImageDecoder>(kDecoders[i](input));
        } catch (...) {
            return StatusUnknownError;
        }
        status = candidate->init();
        if (status == StatusOk) {
            decoder = candidate;
            return StatusOk;
        }
        candidate->finish();
        if (!IsNotThisFormat(status)) return status;
    }
    // The last decoder's own words (the TIFF decoder's, whatever the data)
    // would name the wrong cause.
    LogError("ProbeDecoder", "No decoder recognised the data");
    return status;
}

}  // namespace LumImgLib
