// Finds the decoder that understands an encoded image. The file decoders are
// tried in a fixed order, each created on the input stream and initialised;
// a decoder that answers "not this format" (1) or "damaged" (5) is finished,
// the stream is sought back to its beginning, and the next one is tried.
// Any other answer (Ok, misuse, not supported, I/O error) ends the probe.
#pragma once

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/core/Status.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

// On Ok `decoder` holds the initialised decoder. Otherwise it is empty and
// the result is the last decoder's answer, or 4 when the stream could not be
// sought back for the next try. An empty stream is 2. When every decoder
// answered "not this format" the last line logged says that no decoder
// recognised the data.
Status ProbeDecoder(const SharedPtr<IOStream>& input, SharedPtr<ImageDecoder>& decoder);

}  // namespace LumImgLib
