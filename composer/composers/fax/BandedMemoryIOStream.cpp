#include "composer/composers/fax/BandedMemoryIOStream.h"

#include <cstring>
#include <new>

namespace LumImgLib {

BandedMemoryIOStream::BandedMemoryIOStream(bool r, bool w, bool s)
    : BandedMemoryIOStream(nullptr, 0, r, w, s) {
    growable = true;
}

BandedMemoryIOStream::BandedMemoryIOStream(unsigned char* d, unsigned int n, bool r, bool w, bool s)
    : IOStream(r, w, s),
      preBuffer(nullptr),
      data(d),
      dataSize(n),
      position(0),
      growable(false),
      preBufferInUse(false),
      preStart(0),
      preEnd(0),
      windowStart(0),
      windowEnd(0) {}

BandedMemoryIOStream::~BandedMemoryIOStream() {
    delete[] preBuffer;
}

void BandedMemoryIOStream::SetBuffer(unsigned char* d, unsigned int start, unsigned int end) {
    data = d;
    windowStart = start;
    // A window that ends before it starts holds nothing.
    windowEnd = end < start ? start : end;
    preBufferInUse = true;
}

void BandedMemoryIOStream::CopyPreBuffer(unsigned int n) {
    if (data == nullptr) return;
    // A window shorter than asked is copied whole: the copy never starts
    // before the window's memory.
    const uint32_t held = windowEnd - windowStart;
    if (n > held) n = held;
    delete[] preBuffer;
    preBuffer = nullptr;
    preStart = preEnd = 0;
    preBufferInUse = false;
    preBuffer = new (std::nothrow) unsigned char[n == 0 ? 1 : n];
    if (preBuffer == nullptr) return;
    std::memcpy(preBuffer, data + (held - n), n);
    preStart = windowEnd - n;
    preEnd = windowEnd;
}

bool BandedMemoryIOStream::doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) {
    if (position > dataSize) return false;
    const uint32_t n = length < dataSize - position ? length : dataSize - position;
    const uint32_t end = position + n;  // at most dataSize: no wrap
    uint32_t copied = 0;
    if (preBufferInUse && preBuffer != nullptr && preStart <= position && position < preEnd) {
        const uint32_t inPre = preEnd - position;
        copied = n < inPre ? n : inPre;
        std::memcpy(buffer, preBuffer + (position - preStart), copied);
    }
    // The window serves only what the pre-buffer did not: where the two
    // overlap, its bytes start after the ones already taken.
    const uint32_t from = position + copied;
    if (from < end && data != nullptr && windowStart <= from && end <= windowEnd) {
        std::memcpy(buffer + copied, data + (from - windowStart), end - from);
        copied = n;
    }
    if (copied != n) return false;
    position = end;
    bytesRead = n;
    return true;
}

bool BandedMemoryIOStream::doWrite(const uint8_t*, uint32_t) {
    return true;
}

bool BandedMemoryIOStream::doSeek(SeekPivot pivot, int32_t offset) {
    return SeekTarget(pivot, offset, position, dataSize, position);
}

bool BandedMemoryIOStream::doTell(uint32_t& pos) {
    pos = position;
    return true;
}

}  // namespace LumImgLib
