/*
 * A fixed buffer is filled by add and emptied by advance, while sequence and state track the
 * packet's place in its plane. Sending lies with the caller, between the two.
 */
#include "composer/composers/vpl/VOXLPacket.h"

#include <cstring>
#include <new>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

VOXLPacket* VOXLPacket::Create(int32_t capacity, int32_t planeID, int32_t compMode, int32_t alignment) {
    if (capacity <= 0) return nullptr;
    unsigned char* data = new (std::nothrow) unsigned char[static_cast<size_t>(capacity)];
    if (data == nullptr) return nullptr;
    VOXLPacket* packet = new (std::nothrow) VOXLPacket(data, capacity, planeID, compMode, alignment);
    // No packet exists yet to own the buffer, so it is freed here.
    if (packet == nullptr) delete[] data;
    return packet;
}

VOXLPacket::VOXLPacket(unsigned char* data, int32_t capacity, int32_t planeID, int32_t compMode,
                       int32_t alignment)
    : m_pData(data),
      m_nBufferSize(capacity),
      m_nCapacity(capacity),
      m_nFill(0),
      m_nPlaneID(planeID),
      m_nCompMode(compMode),
      m_nAlignment(alignment),
      m_nSequence(0),
      m_nState(0),
      m_nWidth(0),
      m_nLines(0) {}

VOXLPacket::~VOXLPacket() {
    delete[] m_pData;
}

int32_t VOXLPacket::add(const unsigned char* data, int32_t count) {
    // With capacity 100 and fill 90, an offer of 25 copies 10; the caller must offer the other 15
    // again after advance.
    const int32_t room = (m_nCapacity < m_nBufferSize ? m_nCapacity : m_nBufferSize) - m_nFill;
    const int32_t n = count < room ? count : room;
    if (data == nullptr || n <= 0) return 0;
    std::memcpy(m_pData + m_nFill, data, static_cast<size_t>(n));
    m_nFill += n;
    return n;
}

void VOXLPacket::advance() {
    ++m_nSequence;
    m_nFill = 0;
    // Only the first-packet state moves on; a state of 2 set by the caller is kept.
    if (m_nState == 0) m_nState = 1;
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
