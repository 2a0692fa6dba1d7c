#include "imagelib/tiff/TIFFClientIO.h"

#include <cstdint>
#include <cstdio>
#include <limits>

#include "imagelib/io/IOStream.h"
#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

namespace {

// One IOStream call moves at most this much; libtiff may ask for more.
const uint32_t kMaxChunk = 0x40000000u;

IOStream* StreamOf(thandle_t handle) {
    return static_cast<IOStream*>(handle);
}

const toff_t kSeekFailed = static_cast<toff_t>(-1);

// Moves the stream to the absolute position `target`, which fits 32 bits.
bool SeekTo(IOStream& stream, uint64_t target) {
    if (target <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return stream.seek(SeekBegin, static_cast<int32_t>(target));
    return stream.seek(SeekBegin, 0) && SeekForward(stream, target);
}

}  // namespace

tmsize_t TIFFReadDestination(thandle_t handle, void* buffer, tmsize_t size) {
    IOStream* stream = StreamOf(handle);
    if (stream == nullptr || size < 0) return -1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    tmsize_t done = 0;
    while (done < size) {
        const tmsize_t left = size - done;
        const uint32_t ask =
            left > static_cast<tmsize_t>(kMaxChunk) ? kMaxChunk : static_cast<uint32_t>(left);
        uint32_t got = 0;
        const bool ok = ReadFully(*stream, out + done, ask, got);
        done += got;
        // A refused read (a memory stream positioned past its end, a file
        // error) is answered as a short read: libtiff takes any short count
        // as a failed read, but its strip reader adds the answer to its
        // buffer offset unchecked, so -1 would make it write one byte before
        // its buffer.
        if (!ok || got < ask) break;
    }
    return done;
}

tmsize_t TIFFWriteDestination(thandle_t handle, void* buffer, tmsize_t size) {
    IOStream* stream = StreamOf(handle);
    if (stream == nullptr || size < 0) return -1;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    tmsize_t done = 0;
    while (done < size) {
        const tmsize_t left = size - done;
        const uint32_t n = left > static_cast<tmsize_t>(kMaxChunk) ? kMaxChunk : static_cast<uint32_t>(left);
        if (!stream->write(in + done, n)) return -1;
        done += n;
    }
    if (!stream->flush()) return -1;
    return size;
}

toff_t TIFFSeekStream(thandle_t handle, toff_t offset, int whence) {
    IOStream* stream = StreamOf(handle);
    if (stream == nullptr) return kSeekFailed;
    // libtiff passes backward moves from the current position or the end as
    // the two's complement of the distance.
    const int64_t delta = static_cast<int64_t>(offset);
    bool ok;
    if (whence == SEEK_CUR || whence == SEEK_END) {
        if (delta < std::numeric_limits<int32_t>::min() || delta > std::numeric_limits<int32_t>::max())
            return kSeekFailed;
        ok = stream->seek(whence == SEEK_CUR ? SeekCurrent : SeekEnd, static_cast<int32_t>(delta));
    } else {
        if (offset > std::numeric_limits<uint32_t>::max()) return kSeekFailed;
        ok = SeekTo(*stream, offset);
    }
    if (!ok) return kSeekFailed;
    // A position that cannot be told is a failed seek: answering 0 would send
    // libtiff to the start of the file.
    uint32_t position = 0;
    if (!stream->tell(position)) return kSeekFailed;
    return position;
}

int TIFFCloseProc(thandle_t) {
    return 0;
}

toff_t TIFFSizeProc(thandle_t handle) {
    IOStream* stream = StreamOf(handle);
    uint32_t size = 0;
    if (stream == nullptr || !stream->size(size)) return 0;
    return size;
}

void TIFFErrorHandlerProc(const char*, const char*, va_list) {}

void TIFFErrorHandlerExtProc(thandle_t, const char*, const char*, va_list) {}

void InstallSilentTIFFHandlers() {
    TIFFSetErrorHandler(TIFFErrorHandlerProc);
    TIFFSetWarningHandler(TIFFErrorHandlerProc);
    TIFFSetErrorHandlerExt(TIFFErrorHandlerExtProc);
    TIFFSetWarningHandlerExt(TIFFErrorHandlerExtProc);
}

TIFF* OpenTIFFStream(const char* name, const char* mode, thandle_t stream) {
    return TIFFClientOpen(name, mode, stream, TIFFReadDestination, TIFFWriteDestination, TIFFSeekStream,
                          LumImgLib::TIFFCloseProc, LumImgLib::TIFFSizeProc, nullptr, nullptr);
}

}  // namespace LumImgLib
