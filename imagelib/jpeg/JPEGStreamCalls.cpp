/*
 * Wraps stream operations so that each reports failure, exceptions included, as a plain false.
 */
#include "imagelib/jpeg/JPEGStreamCalls.h"

#include <limits>

#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

bool CallbackRead(IOStream& stream, uint8_t* buffer, uint32_t length, uint32_t& got) {
    try {
        return stream.read(buffer, length, got);
    } catch (...) {
        return false;
    }
}

bool CallbackReadAll(IOStream& stream, void* buffer, uint32_t length) {
    try {
        uint32_t got = 0;
        // ReadFully can succeed on a stream that ends early, so the count is compared as well.
        return ReadFully(stream, static_cast<uint8_t*>(buffer), length, got) && got == length;
    } catch (...) {
        return false;
    }
}

bool CallbackWrite(IOStream& stream, const void* data, uint32_t length) {
    try {
        return stream.write(static_cast<const uint8_t*>(data), length);
    } catch (...) {
        return false;
    }
}

bool CallbackFlush(IOStream& stream) {
    try {
        return stream.flush();
    } catch (...) {
        return false;
    }
}

bool CallbackSeekTo(IOStream& stream, uint64_t position) {
    try {
        // Up to 2147483647 one seek is enough; a position such as 3000000000 goes back to the
        // start and then moves forward.
        if (position <= uint64_t{std::numeric_limits<int32_t>::max()})
            return stream.seek(SeekBegin, static_cast<int32_t>(position));
        return stream.seek(SeekBegin, 0) && SeekForward(stream, position);
    } catch (...) {
        return false;
    }
}

}  // namespace LumImgLib
