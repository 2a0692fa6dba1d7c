/*
 * Passes each encoder block to the data output, then reports its size, so the composer's byte
 * count follows the stream.
 */
#include "composer/composers/pclxl/SendToBuffer_IOStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

bool SendToBuffer_IOStream::doWrite(const uint8_t* data, uint32_t length) {
    const bool written = m_rOutput.Write(data, length);
    m_rNotifier.NotifyWriteStatus(length);
    return written;
}

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
