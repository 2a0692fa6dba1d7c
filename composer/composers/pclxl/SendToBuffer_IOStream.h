// A write-only stream of the image library's IOStream family that forwards
// every block straight to the composer's data output and reports the
// block's size to a write-stream notifier, so that the JPEG encoder can
// write a whole-image JPEG into the printer data without holding it, and
// the composer can report progress as the blocks go out. Reads and seeks
// are refused by the stream's flags; tell answers false.
#pragma once

#include <cstdint>

#include "composer/common/IWriteStreamNotifier.h"
#include "composer/composers/pclxl/WriteOnlyIOStream.h"
#include "composer/stream/IDataOutput.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

class SendToBuffer_IOStream : public WriteOnlyIOStream {
  public:
    // Both are borrowed and must outlive the stream.
    SendToBuffer_IOStream(DataStream::IDataOutput& output, IWriteStreamNotifier& notifier)
        : WriteOnlyIOStream(false, true, false), m_rOutput(output), m_rNotifier(notifier) {}
    ~SendToBuffer_IOStream() override = default;

  protected:
    // Writes the block, then notifies its size whatever the write's outcome;
    // true only when the write succeeded.
    bool doWrite(const uint8_t* data, uint32_t length) override;

  private:
    DataStream::IDataOutput& m_rOutput;
    IWriteStreamNotifier& m_rNotifier;
};

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
