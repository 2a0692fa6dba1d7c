// Collects the compressed stream of one plane of a VPL version 2 page into
// packets of bounded size. The filter adds the plane's JBIG bytes as they
// come, sends the packet whenever it is full and empties it for the next.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

class VOXLPacket {
  public:
    // A packet of `capacity` bytes (at least 1) for the plane `planeID`,
    // sequence 0, state 0 (the first packet); null when its buffer cannot
    // be had.
    static VOXLPacket* Create(int32_t capacity, int32_t planeID, int32_t compMode, int32_t alignment);
    ~VOXLPacket();
    VOXLPacket(const VOXLPacket&) = delete;
    VOXLPacket& operator=(const VOXLPacket&) = delete;

    // Copies min(count, room left) bytes to the end of the packet and
    // answers how many it copied.
    int32_t add(const unsigned char* data, int32_t count);
    bool isFull() const { return m_nFill >= m_nCapacity; }
    // After a send: the next packet of the plane, empty, and no longer the
    // first.
    void advance();

    const unsigned char* data() const { return m_pData; }
    int32_t fill() const { return m_nFill; }
    int32_t planeID() const { return m_nPlaneID; }
    int32_t compMode() const { return m_nCompMode; }
    int32_t alignment() const { return m_nAlignment; }
    int32_t sequence() const { return m_nSequence; }
    int32_t state() const { return m_nState; }
    int32_t width() const { return m_nWidth; }
    int32_t lines() const { return m_nLines; }
    void setState(int32_t state) { m_nState = state; }
    void setWidth(int32_t width) { m_nWidth = width; }
    void setLines(int32_t lines) { m_nLines = lines; }

  private:
    VOXLPacket(unsigned char* data, int32_t capacity, int32_t planeID, int32_t compMode, int32_t alignment);

    unsigned char* m_pData;  // owned, m_nBufferSize bytes
    int32_t m_nBufferSize;   // the bound for copies into the buffer
    int32_t m_nCapacity;     // bytes per packet
    int32_t m_nFill;         // bytes now in the buffer
    int32_t m_nPlaneID;      // the plane's identifier on the wire
    int32_t m_nCompMode;
    int32_t m_nAlignment;  // packets after the first are padded to a multiple of it
    int32_t m_nSequence;   // packets sent so far on this page for this plane
    int32_t m_nState;      // 0 first packet, 1 middle packets, 2 last packet
    int32_t m_nWidth;      // bytes per plane row, for the band header
    int32_t m_nLines;      // lines per band, for the band header
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
