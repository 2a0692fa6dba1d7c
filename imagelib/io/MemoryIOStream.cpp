/*
 * Serves stream calls from a byte block with one position shared by reads, writes and seeks. A
 * write past the end enlarges a growable stream's vector; a fixed stream refuses it. A seek may
 * leave the position beyond the size, where reads fail.
 */
#include "imagelib/io/MemoryIOStream.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace LumImgLib {

MemoryIOStream::MemoryIOStream(bool r, bool w, bool s)
    : IOStream(r, w, s), data(nullptr), dataSize(0), position(0), growable(true) {}

MemoryIOStream::MemoryIOStream(uint8_t* d, uint32_t n, bool r, bool w, bool s)
    : IOStream(r, w, s), data(d), dataSize(d != nullptr ? n : 0), position(0), growable(false) {}

bool MemoryIOStream::doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) {
    bytesRead = 0;
    // Past the end is a failure, exactly at the end a success with 0 bytes. The test also keeps
    // dataSize - position from wrapping.
    if (position > dataSize) return false;
    const uint32_t n = length < dataSize - position ? length : dataSize - position;
    if (n != 0) std::memcpy(buffer, data + position, n);
    bytesRead = n;
    position += n;
    return true;
}

bool MemoryIOStream::doWrite(const uint8_t* bytes, uint32_t length) {
    if (length == 0) return true;
    // 64 bits: position + length must not wrap into a "fitting" small value.
    const uint64_t end = uint64_t{position} + length;
    if (end > dataSize) {
        if (!growable || end > std::numeric_limits<uint32_t>::max()) return false;
        // Runs under C library callbacks (libjpeg, libpng, libtiff): a
        // failed allocation must come back as a false, never as an exception.
        try {
            // With 4 bytes held, 2 bytes written at position 10 make the size 12 and leave bytes 4
            // to 9 zero.
            storage.resize(static_cast<size_t>(end), 0);
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        // Resizing may move the bytes, so a pointer taken earlier from getData() no longer holds.
        data = storage.data();
        dataSize = static_cast<uint32_t>(end);
    }
    std::memcpy(data + position, bytes, length);
    position = static_cast<uint32_t>(end);
    return true;
}

bool MemoryIOStream::doSeek(SeekPivot pivot, int32_t offset) {
    return SeekTarget(pivot, offset, position, dataSize, position);
}

bool MemoryIOStream::doTell(uint32_t& pos) {
    pos = position;
    return true;
}

}  // namespace LumImgLib
