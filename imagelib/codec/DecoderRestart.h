// Restarting a decoder from the top of its stream. A decoder whose library
// cannot rewind its own state (libjpeg for sequential files, libpng,
// giflib) serves a second pass over the image by seeking its stream back
// to the start, reading the header again and starting to decode anew. The
// header read on the second pass must describe the same image as the first,
// or the stream did not really go back.
#pragma once

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/Log.h"
#include "imagelib/core/Status.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

// `readHeader(ImageInfo&)` reads the header into the info it is given and
// answers a Status; `start()` starts decoding. Answers 3 for a stream that
// cannot seek back, 4 when the seek fails, 1 when the header differs from
// `sourceInfo`, else what the two steps answer. Trace lines name `logName`.
template <typename ReadHeader, typename Start>
Status RestartFromStreamStart(IOStream* stream, const ImageInfo& sourceInfo, ImageInfo fresh,
                              const char* logName, ReadHeader readHeader, Start start) {
    if (stream == nullptr || !stream->isSeekable()) {
        LogTrace(logName, "Cannot reset on a non-seekable stream");
        return StatusNotSupported;
    }
    if (!stream->seek(SeekBegin, 0)) {
        LogTrace(logName, "Seek failed");
        return StatusIOError;
    }
    Status st = readHeader(fresh);
    if (st != StatusOk) {
        LogTrace(logName, "Cannot init decoder");
        return st;
    }
    if (fresh != sourceInfo) {
        LogTrace(logName, "Old and new image info do not match, probably stream seek erros!");
        return StatusUnknownError;
    }
    st = start();
    if (st != StatusOk) {
        LogTrace(logName, "Cannot start decoder");
        return st;
    }
    return StatusOk;
}

}  // namespace LumImgLib
