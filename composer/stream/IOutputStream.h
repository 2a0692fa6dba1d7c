// The byte sink of every job. Bytes are gathered in a 1024-byte buffer and
// handed to the concrete sink one full buffer at a time (Flush), so that the
// expensive hop to the sink (a call into Java) is made once per kilobyte.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace DataStream {

class IOutputStream {
  public:
    static constexpr uint32_t kBufferSize = 1024;

    IOutputStream();
    virtual ~IOutputStream();
    IOutputStream(const IOutputStream&) = delete;
    IOutputStream& operator=(const IOutputStream&) = delete;

    virtual bool Open() = 0;
    virtual bool IsConnect() const = 0;
    // Sends the buffered bytes, if any. A failed flush keeps them buffered.
    virtual bool Flush() = 0;
    // Flushes and releases the sink.
    virtual bool Close() = 0;
    // May be called from another thread while a job runs; by default it
    // does nothing and answers true.
    virtual bool Cancel();

    // Buffers `length` bytes, flushing the buffer whenever it is full and
    // more bytes arrive. False for null `data` or when a flush fails; the
    // bytes not yet taken are then dropped. Zero bytes of real data succeed.
    bool Write(const unsigned char* data, unsigned long length);

  protected:
    unsigned char m_buffer[kBufferSize];  // bytes not yet sent
    uint32_t m_nBufferCount;              // how many of them, 0 to kBufferSize
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
