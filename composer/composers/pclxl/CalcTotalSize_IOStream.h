// A write-only counting stream of the image library's IOStream family: it
// keeps nothing and only adds up the bytes written, so that the JPEG encoder
// can be run over it to learn a JPEG's length before the JPEG is sent.
// Reads, seeks and tells reach the stream (its flags allow them) and answer
// false; flush answers true.
#pragma once

#include <cstdint>

#include "composer/composers/pclxl/WriteOnlyIOStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

class CalcTotalSize_IOStream : public WriteOnlyIOStream {
  public:
    CalcTotalSize_IOStream() : WriteOnlyIOStream(true, true, true), m_nTotalSize(0) {}
    ~CalcTotalSize_IOStream() override = default;

    // Bytes written so far. A total past 32 bits is refused by the write
    // that would make it, so the count never wraps.
    uint32_t GetTotalSize() const { return m_nTotalSize; }

  protected:
    bool doWrite(const uint8_t* data, uint32_t length) override;

  private:
    uint32_t m_nTotalSize;
};

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
