/*
 * Cuts a window of columns out of a row and brings its first pixel to the first bit of the output.
 * The stream form skips to the window, reads it, shifts it in place and skips the rest of the row,
 * so successive calls walk successive rows. A failure can leave the stream inside the row.
 */
#include "imagelib/io/StreamRows.h"

#include <cstddef>

namespace LumImgLib {

bool SeekForward(IOStream& stream, uint64_t distance) {
    while (distance > 0) {
        const int32_t step = distance > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(distance);
        if (!stream.seek(SeekCurrent, step)) return false;
        distance -= static_cast<uint32_t>(step);
    }
    return true;
}

bool ReadFully(IOStream& stream, uint8_t* buffer, uint32_t length, uint32_t& bytesRead) {
    bytesRead = 0;
    while (bytesRead < length) {
        uint32_t n = 0;
        if (!stream.read(buffer + bytesRead, length - bytesRead, n)) return false;
        // Without this stop, the end of the data would keep the loop running forever.
        if (n == 0) break;
        bytesRead += n;
    }
    return true;
}

Status ReadRowSpan(IOStream& stream, uint64_t rowBytes, uint32_t bitsPerPixel, uint32_t x, uint32_t columns,
                   uint8_t* out, Status shortStatus) {
    const uint64_t startBit = uint64_t{x} * bitsPerPixel;
    const uint64_t startByte = startBit / 8;
    const uint32_t shift = static_cast<uint32_t>(startBit % 8);
    const uint64_t outBits = uint64_t{columns} * bitsPerPixel;
    const uint64_t outBytes = (outBits + 7) / 8;
    // With one-bit pixels, x 13 and 8 columns, startByte is 1 and shift is 5: the window fills 1
    // output byte but touches 2 row bytes.
    const uint64_t spanBytes = (shift + outBits + 7) / 8;  // outBytes or one more
    if (outBytes > 0xFFFFFFFFu || startByte + spanBytes > rowBytes) return StatusMisuse;

    if (!SeekForward(stream, startByte)) return StatusIOError;
    uint32_t got = 0;
    if (!ReadFully(stream, out, static_cast<uint32_t>(outBytes), got)) return StatusIOError;
    if (got != outBytes) return shortStatus;
    // Holds the one byte of the span that has no room in out; it stays 0 when the span needs none.
    uint8_t extra = 0;
    if (spanBytes > outBytes) {
        if (!ReadFully(stream, &extra, 1, got)) return StatusIOError;
        if (got != 1) return shortStatus;
    }
    if (shift != 0) {
        const size_t n = static_cast<size_t>(outBytes);
        // Ascending order matters: out[i + 1] must still be unshifted when its high bits move into
        // out[i].
        for (size_t i = 0; i < n; ++i) {
            const uint32_t next = i + 1 < n ? out[i + 1] : extra;
            out[i] = static_cast<uint8_t>((out[i] << shift) | (next >> (8 - shift)));
        }
    }
    if (!SeekForward(stream, rowBytes - startByte - spanBytes)) return StatusIOError;
    return StatusOk;
}

void CopyBits(const uint8_t* src, size_t srcBytes, uint64_t bitOffset, uint64_t bits, uint8_t* dst) {
    const size_t first = static_cast<size_t>(bitOffset / 8);
    const uint32_t shift = static_cast<uint32_t>(bitOffset % 8);
    const size_t n = static_cast<size_t>((bits + 7) / 8);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t hi = src[first + i];
        // Only the following byte is checked against srcBytes, with zeros shifted in past the end;
        // the caller must keep the window itself inside src.
        const uint32_t lo = (shift != 0 && first + i + 1 < srcBytes) ? src[first + i + 1] : 0;
        dst[i] = static_cast<uint8_t>((hi << shift) | (lo >> (8 - shift)));
    }
}

}  // namespace LumImgLib
