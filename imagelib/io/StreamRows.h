// Row access shared by the decoders that serve rows straight from a stream
// (the raw decoder, and the decoder base serving a temporary stream or the
// rows it kept), and the bit shift that brings a one-bit window that starts
// inside a byte to the first bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagelib/core/Status.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

// Seeks forward from the current position by any 64-bit distance, in steps
// that fit the stream's signed 32-bit offset. 0 seeks nothing.
bool SeekForward(IOStream& stream, uint64_t distance);

// Reads until `length` bytes are in or the stream ends. False only when the
// stream refused a read; `bytesRead` says how much arrived.
bool ReadFully(IOStream& stream, uint8_t* buffer, uint32_t length, uint32_t& bytesRead);

// Serves columns [x, x + columns) of one row that starts at the stream's
// position and is `rowBytes` long, leaving the stream at the next row. The
// pixels are written to `out` starting at its first bit, so one-bit rows
// whose window starts inside a byte are shifted into place; `out` receives
// (columns x bitsPerPixel + 7) / 8 bytes and nothing more. The caller
// guarantees that the window lies within the row. A refused seek or read is 4,
// a row that ends early `shortStatus`.
Status ReadRowSpan(IOStream& stream, uint64_t rowBytes, uint32_t bitsPerPixel, uint32_t x, uint32_t columns,
                   uint8_t* out, Status shortStatus);

// Copies `bits` bits that start `bitOffset` bits into `src` to the start of
// `dst`, most significant bit first; reads no byte at or past `srcBytes`.
// With a bit offset below 8, `dst` may be `src` itself.
void CopyBits(const uint8_t* src, size_t srcBytes, uint64_t bitOffset, uint64_t bits, uint8_t* dst);

}  // namespace LumImgLib
