// A readable stream of a fixed length, the raw image of a whole FAX page, of
// which only a moving window is really held: the band that the frame buffer
// has just painted (memory the stream does not own) and a copy of the last
// bytes of the previous window (the pre-buffer). The FAX composer moves the
// window forward band by band, and a raw decoder reads the page through it
// row by row as if the whole page were in memory; its scaler starts each
// band's reads a few rows before the new window, in the pre-buffer.
//
// Per band: SetBuffer (the window moves on and the pre-buffer comes into
// use), reads, CopyPreBuffer (the window's last bytes are copied aside and
// the pre-buffer goes out of use until the next SetBuffer).
//
// A read succeeds only when every byte it asks for is held, in the pre-buffer
// or the window; otherwise it fails whole and leaves the position. Writes are
// accepted and dropped. The length costs no memory.
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class BandedMemoryIOStream : public IOStream {
  public:
    // No memory and the length 0.
    BandedMemoryIOStream(bool readable, bool writable, bool seekable);
    // A stream of `size` bytes over `data` (which may be null: the window is
    // then set later by SetBuffer). The memory stays the caller's.
    BandedMemoryIOStream(unsigned char* data, unsigned int size, bool readable, bool writable, bool seekable);
    ~BandedMemoryIOStream() override;

    // The window becomes the bytes at `data`, which stand for the stream
    // positions [start, end); the pre-buffer comes into use. The position
    // and the length stay. `data` must hold end - start bytes and outlive
    // the reads until the next SetBuffer.
    void SetBuffer(unsigned char* data, unsigned int start, unsigned int end);
    // Copies the last `n` bytes of the window aside (all of it when the
    // window is shorter) and takes the pre-buffer out of use: those bytes
    // still lie in the window, and reads need the copy only once the next
    // SetBuffer has moved the window past them. Nothing without a window, or
    // when the copy cannot be allocated (the next reads that need it fail).
    void CopyPreBuffer(unsigned int n);

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) override;
    // Accepts everything and stores nothing.
    bool doWrite(const uint8_t* data, uint32_t length) override;
    // From 0, the position or the length; a negative result becomes 0, a
    // position past the end is allowed (the next read fails), one past 32
    // bits is refused.
    bool doSeek(SeekPivot pivot, int32_t offset) override;
    bool doTell(uint32_t& position) override;

  private:
    unsigned char* preBuffer;         // owned copy of the stream bytes [preStart, preEnd), or null
    unsigned char* data;              // the window: data[0] is the byte at windowStart; not owned
    uint32_t dataSize;                // the stream's length in bytes (named apart from size())
    std::vector<uint8_t> storage;     // always empty
    uint32_t position;                // the next byte to read
    [[maybe_unused]] bool growable;   // true from the constructor without memory; not read
    bool preBufferInUse;              // the pre-buffer lies before the window and reads consult it
    uint32_t preStart, preEnd;        // stream positions the pre-buffer covers
    uint32_t windowStart, windowEnd;  // stream positions the window covers
};

}  // namespace LumImgLib
