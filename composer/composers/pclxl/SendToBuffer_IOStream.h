// A write-only stream of the image library's IOStream family that forwards
// every block straight to the composer's data output and reports the
// block's size to a write-stream notifier, so that the JPEG encoder can
// write a whole-image JPEG into the printer data without holding it, and
// the composer can report progress as the blocks go out. Reads and seeks
// are refused by the stream's flags; tell answers false.
#pragma once

#include <cstdint>

#include "composer/common/IWriteStreamNotifier.h"
#include "composer/stream/IDataOutput.h"
#include "imagelib/io/IOStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

class SendToBuffer_IOStream : public LumImgLib::IOStream {
  public:
    // Both are borrowed and must outlive the stream.
    SendToBuffer_IOStream(DataStream::IDataOutput& output, IWriteStreamNotifier& notifier)
        : LumImgLib::IOStream(false, true, false), m_rOutput(output), m_rNotifier(notifier) {}
    ~SendToBuffer_IOStream() override = default;

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) override;
    // Writes the block, then notifies its size whatever the write's outcome;
    // true only when the write succeeded.
    bool doWrite(const uint8_t* data, uint32_t length) override;
    bool doSeek(LumImgLib::SeekPivot pivot, int32_t offset) override;
    bool doTell(uint32_t& position) override;

  private:
    DataStream::IDataOutput& m_rOutput;
    IWriteStreamNotifier& m_rNotifier;
};

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
