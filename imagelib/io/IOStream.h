// The byte stream under all image data of the library: encoded input and
// output, temporary images and the JPEG backing store. A public operation
// checks the stream's flag and only then calls the derived class's do-hook,
// so derived streams never check flags themselves. Results are bools; callers
// turn a false into Status 4 (I/O error).
#pragma once

#include <cstdint>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

class IOStream : private Noncopyable {
  public:
    virtual ~IOStream() {}

    // May deliver fewer bytes than asked; success with 0 bytes is the end of
    // the data. Callers that need a full block compare the count.
    bool read(uint8_t* buffer, uint32_t length, uint32_t& bytesRead);
    bool write(const uint8_t* data, uint32_t length);
    bool seek(SeekPivot pivot, int32_t offset);
    bool tell(uint32_t& position);
    bool size(uint32_t& size);
    bool flush();

    bool isReadable() const { return readable; }
    bool isWritable() const { return writable; }
    bool isSeekable() const { return seekable; }

  protected:
    IOStream(bool readable, bool writable, bool seekable);

    virtual bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead);
    virtual bool doWrite(const uint8_t* data, uint32_t length);
    virtual bool doSeek(SeekPivot pivot, int32_t offset);
    virtual bool doTell(uint32_t& position);
    // Generic size: tell, seek to the end, tell, seek back. Fails on a
    // stream that is not seekable.
    virtual bool doSize(uint32_t& size);
    virtual bool doFlush();

    // The position a seek of a stream of `size` bytes at `position` lands
    // on: `offset` from 0, the position or the size; a negative result is 0,
    // one past 32 bits (or an unknown pivot) is refused. For streams that
    // keep their position themselves.
    static bool SeekTarget(SeekPivot pivot, int32_t offset, uint32_t position, uint32_t size,
                           uint32_t& target);

    const bool readable;
    const bool writable;
    const bool seekable;
};

}  // namespace LumImgLib
