#include "composer/stream/IOutputStream.h"

#include <cstring>

namespace VelmoraPDLComposer {
namespace DataStream {

IOutputStream::IOutputStream() : m_buffer(), m_nBufferCount(0) {}

IOutputStream::~IOutputStream() = default;

bool IOutputStream::Cancel() {
    return true;
}

bool IOutputStream::Write(const unsigned char* data, unsigned long length) {
    if (data == nullptr) return false;
    if (length == 0) return true;
    while (length > 0) {
        if (m_nBufferCount >= kBufferSize && !Flush()) return false;
        unsigned long room = kBufferSize - m_nBufferCount;
        unsigned long n = length < room ? length : room;
        std::memcpy(m_buffer + m_nBufferCount, data, n);
        m_nBufferCount += static_cast<uint32_t>(n);
        data += n;
        length -= n;
    }
    return true;
}

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
