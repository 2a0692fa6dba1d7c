#include "composer/composers/pclxl/CalcTotalSize_IOStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

bool CalcTotalSize_IOStream::doWrite(const uint8_t*, uint32_t length) {
    // The length goes out as a 32-bit field: a JPEG that does not fit it
    // cannot be sent, and a wrapped count would announce a wrong length.
    if (length > UINT32_MAX - m_nTotalSize) return false;
    m_nTotalSize += length;
    return true;
}

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
