// IOStream over memory: either a growable buffer owned by the stream, or a
// caller's fixed block read and written in place (never freed or grown).
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class MemoryIOStream : public IOStream {
  public:
    // Empty and growable, owning its storage.
    MemoryIOStream(bool readable, bool writable, bool seekable);
    // Over `size` caller bytes at `data`; cannot grow. The memory must outlive the stream.
    MemoryIOStream(uint8_t* data, uint32_t size, bool readable, bool writable, bool seekable);

    // The current bytes and their count (the written data of a growable stream).
    const uint8_t* getData() const { return data; }
    uint32_t getSize() const { return dataSize; }
    bool isGrowable() const { return growable; }

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) override;
    // Writes at the position. A fixed stream refuses a write that does not
    // fit and changes nothing; a growable one grows to exactly position +
    // length, zero-filling a gap, and fails (instead of throwing) when the
    // size would pass 32 bits or memory runs out.
    bool doWrite(const uint8_t* bytes, uint32_t length) override;
    // A negative result becomes 0; a position past the end is allowed, one
    // past 32 bits is refused.
    bool doSeek(SeekPivot pivot, int32_t offset) override;
    bool doTell(uint32_t& pos) override;

  private:
    uint8_t* data;                 // the current bytes (storage's for a growable stream)
    uint32_t dataSize;             // the size: valid bytes at data (named apart from size())
    std::vector<uint8_t> storage;  // owned bytes of a growable stream
    uint32_t position;
    bool growable;
};

}  // namespace LumImgLib
