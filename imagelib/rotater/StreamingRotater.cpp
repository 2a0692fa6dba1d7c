// Streaming rotation into a seekable stream. See StreamingRotater.h.
#include "imagelib/rotater/StreamingRotater.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace LumImgLib {

namespace {

constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
// The stream takes 32-bit lengths; larger blocks go in pieces of this size.
constexpr uint64_t kMaxWrite = uint64_t(1) << 30;

}  // namespace

StreamingRotater::StreamingRotater(const ImageFormat& f, uint32_t width, uint32_t height, Rotation r,
                                   const SharedPtr<IOStream>& s)
    : format(f),
      sourceWidth(width),
      sourceHeight(height),
      rotation(r),
      stream(s),
      outWidth(width),
      outHeight(height),
      rowsDone(0),
      failed(false) {
    RotateDimensions(outWidth, outHeight, rotation);
}

bool StreamingRotater::seekFromStart(uint64_t offset) {
    return offset <= kMaxOffset && stream->seek(SeekBegin, static_cast<int32_t>(offset));
}

bool StreamingRotater::seekForward(uint64_t offset) {
    if (offset == 0) return true;
    return offset <= kMaxOffset && stream->seek(SeekCurrent, static_cast<int32_t>(offset));
}

bool StreamingRotater::writeBytes(const uint8_t* data, uint64_t length) {
    while (length > 0) {
        const uint64_t piece = std::min(length, kMaxWrite);
        if (!stream->write(data, static_cast<uint32_t>(piece))) return false;
        data += piece;
        length -= piece;
    }
    return true;
}

bool StreamingRotater::rotateScanlines(const uint8_t* rows, uint32_t count, uint32_t& taken) {
    taken = 0;
    if (failed) return false;
    const uint32_t k = std::min(count, sourceHeight - rowsDone);
    if (k == 0) return true;
    if (!stream || rows == nullptr || !rotateBand(rows, k)) {
        failed = true;
        return false;
    }
    rowsDone += k;
    taken = k;
    return true;
}

bool StreamingRotater::rotateBand(const uint8_t* rows, uint32_t k) {
    const uint64_t s = format.rowBytes(sourceWidth);
    if (rotation == Rotation0) return writeBytes(rows, uint64_t(k) * s);

    const uint64_t p = format.bytesPerPixel();
    if (p == 0) return false;  // pixels of less than a byte have no place of their own
    const uint64_t o = format.rowBytes(outWidth);
    const uint64_t pad = o - format.unpaddedRowBytes(outWidth);
    const uint64_t before = uint64_t(sourceHeight - rowsDone - k);  // source rows below this band
    const uint64_t after = rowsDone;                                // source rows above it

    try {
        switch (rotation) {
            case Rotation180: {
                rowBuffer.assign(static_cast<size_t>(s), 0);
                if (!seekFromStart(before * s)) return false;
                for (uint32_t i = k; i-- > 0;) {
                    const uint8_t* src = rows + size_t(i) * s;
                    for (uint32_t j = 0; j < sourceWidth; ++j) {
                        std::memcpy(&rowBuffer[size_t((sourceWidth - 1 - j) * p)], src + size_t(j * p), p);
                    }
                    if (!writeBytes(rowBuffer.data(), s)) return false;
                }
                return true;
            }
            case Rotation90:
            case Rotation270: {
                // A quarter turn's output row j holds source column j (90: from
                // the bottom row up) or column W - 1 - j (270: from the top row
                // down). This band's pixels sit after the strips of the rows
                // below it (90) or above it (270). The band that ends an output
                // row carries the row's padding.
                const bool cw = rotation == Rotation90;
                const bool lastStrip = cw ? rowsDone == 0 : rowsDone + k == sourceHeight;
                const uint64_t strip = uint64_t(k) * p;
                rowBuffer.assign(static_cast<size_t>(strip + (lastStrip ? pad : 0)), 0);
                const uint64_t lead = (cw ? before : after) * p;
                const uint64_t trail = (cw ? after : before) * p + (lastStrip ? 0 : pad);
                if (!seekFromStart(0)) return false;
                for (uint32_t j = 0; j < sourceWidth; ++j) {
                    const size_t column = size_t(cw ? j : sourceWidth - 1 - j) * p;
                    for (uint32_t i = 0; i < k; ++i) {
                        const uint32_t r = cw ? k - 1 - i : i;
                        std::memcpy(&rowBuffer[size_t(i) * p], rows + size_t(r) * s + column, p);
                    }
                    if (!seekForward(lead) || !writeBytes(rowBuffer.data(), rowBuffer.size())) return false;
                    if (!seekForward(trail)) return false;
                }
                return true;
            }
            default:
                return false;
        }
    } catch (const std::exception&) {
        return false;  // the row buffer could not be had
    }
}

}  // namespace LumImgLib
