/*
 * Serves stored rows from a seekable stream, with the caller's description as both source format
 * and proposed destination format. Starting and restarting seek to offset 0 and clear rowsDone;
 * from there reads and passes advance the stream and that counter together, which keeps the count
 * of remaining rows right. A read takes the wanted columns of one row at a time into rowBuffer and
 * converts them into the caller's buffer.
 */
#include "imagelib/codec/RawDecoder.h"

#include <new>

#include "imagelib/core/Log.h"
#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

RawDecoder::RawDecoder(const SharedPtr<IOStream>& s, const ImageInfo& i) : stream(s), info(i), rowsDone(0) {}

RawDecoder::~RawDecoder() {
    finish();
}

Status RawDecoder::doInit(ImageInfo& out, ImageFormat& format, bool& interleavedImage,
                          bool& canGetInterleavedImage, std::string& mime) {
    if (!stream) return StatusIOError;
    out = info;
    format = info;
    interleavedImage = false;
    canGetInterleavedImage = false;
    mime = "application/octet-stream";
    return StatusOk;
}

bool RawDecoder::doSetDestImageFormat(const ImageFormat& format) {
    return format.colorSpace != ColorSpaceIndexed;
}

void RawDecoder::doFinish() {}

Status RawDecoder::doGetInterleavedImage(const SharedPtr<IOStream>&) {
    return StatusNotSupported;
}

Status RawDecoder::seekToStart() {
    rowsDone = 0;
    if (!stream->seek(SeekBegin, 0)) {
        LogDebug("seekToStart", "Seek failed");
        return StatusIOError;
    }
    return StatusOk;
}

Status RawDecoder::doStartReadScanlines() {
    return seekToStart();
}

Status RawDecoder::doReset() {
    return seekToStart();
}

Status RawDecoder::doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                   uint32_t& rowsRead) {
    rowsRead = 0;
    // Reads and passes are both clamped to the rows left, so rowsDone cannot exceed the height and
    // this subtraction cannot wrap.
    const uint32_t left = info.height - rowsDone;
    const uint32_t count = rows < left ? rows : left;
    if (count == 0) return StatusOk;
    // Both sizes fit 32 bits: init refused rows that do not.
    try {
        rowBuffer.resize(static_cast<size_t>(info.rowBytes(columns)));
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    const uint64_t fullRow = info.rowBytes(info.width);
    // Output rows are spaced by the requested columns in the destination format, while the stream
    // advances by the full stored width.
    const size_t stride = static_cast<size_t>(destInfo.rowBytes(columns));
    for (uint32_t r = 0; r < count; ++r) {
        const Status st =
            ReadRowSpan(*stream, fullRow, info.bitsPerPixel(), x, columns, rowBuffer.data(), StatusBadFormat);
        if (st != StatusOk) return st;
        changer.convert(rowBuffer.data(), buffer + r * stride, columns, 1);
        // Counted row by row, so a failure part way still reports the rows already converted.
        ++rowsDone;
        ++rowsRead;
    }
    return StatusOk;
}

Status RawDecoder::doPassScanlines(uint32_t rows, uint32_t& rowsPassed) {
    rowsPassed = 0;
    const uint32_t left = info.height - rowsDone;
    const uint32_t count = rows < left ? rows : left;
    // The product is formed in 64 bits: 70000 rows of 70000 bytes make 4.9 billion, past the
    // 32-bit range. rowsDone moves only after the seek has succeeded.
    if (!SeekForward(*stream, uint64_t{count} * info.rowBytes(info.width))) return StatusIOError;
    rowsDone += count;
    rowsPassed = count;
    return StatusOk;
}

}  // namespace LumImgLib
