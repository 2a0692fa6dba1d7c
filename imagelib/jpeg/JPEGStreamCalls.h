// Stream calls made from inside libjpeg's callbacks. An exception from a
// caller's stream must never unwind through the library's C frames, so each
// call catches everything and answers false, which the callback turns into
// the library error it raises for a failed read, write or seek.
#pragma once

#include <cstdint>

#include "imagelib/io/IOStream.h"

namespace LumImgLib {

// One read of up to `length` bytes; `got` says how many arrived.
bool CallbackRead(IOStream& stream, uint8_t* buffer, uint32_t length, uint32_t& got);
// All `length` bytes, or false (a short stream included).
bool CallbackReadAll(IOStream& stream, void* buffer, uint32_t length);
bool CallbackWrite(IOStream& stream, const void* data, uint32_t length);
bool CallbackFlush(IOStream& stream);
// To a 64-bit position from the beginning, in steps the stream's signed
// 32-bit offsets can take.
bool CallbackSeekTo(IOStream& stream, uint64_t position);

}  // namespace LumImgLib
