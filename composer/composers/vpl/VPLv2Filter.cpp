/*
 * Turns a page's bands into one continuous compressed stream per plane and cuts each stream into
 * packets. beginPage gives each plane a compressor and a packet and sends the image header,
 * sendBandData feeds the bands in, and endPage closes the streams and sends what is left.
 * Compressed bytes wait in the plane's packet until it fills, so a band's data may go out only
 * with a later band. The calls must come in that order with one colour mode for the whole page,
 * since it decides how many planes are touched.
 */
#include "composer/composers/vpl/VPLv2Filter.h"

#include <climits>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

VPLv2Filter::VPLv2Filter(VPLCommandUtil& util, CompMode compMode, uint8_t version)
    : IVPLTypeFilter(util, compMode, version),
      m_pCompressor{},
      m_pPacket{},
      m_nAlignment(kPacketAlignment),
      m_nPacketCapacity(kPacketCapacity) {}

// Covers all planes, not just those of the last page's colour mode; a plane that was never set up
// holds null, which delete ignores.
VPLv2Filter::~VPLv2Filter() {
    for (int plane = 0; plane < kColorPlaneCount; ++plane) releasePlane(plane);
}

// The pointers are cleared so that a second release does no harm and sendBandData and finishPacket
// can tell that a plane is not set up.
void VPLv2Filter::releasePlane(int plane) {
    delete m_pCompressor[plane];
    m_pCompressor[plane] = nullptr;
    delete m_pPacket[plane];
    m_pPacket[plane] = nullptr;
}

// With alignment 32, a fill of 100 leaves 4 over and gives 28. A fill of 64 gives 32 - 0 = 32,
// which the outer remainder turns into 0.
uint32_t VPLv2Filter::paddingOf(int32_t state, int32_t fill, int32_t alignment) {
    if (state == VPLCommandUtil::PACKETSTATE_FIRST || alignment <= 0) return 0;
    return static_cast<uint32_t>((alignment - fill % alignment) % alignment);
}

bool VPLv2Filter::beginPage(const PrintOptionSet& options, int32_t colorMode, uint32_t bandWidthByte,
                            uint32_t pageHeight, uint32_t bandHeight, uint16_t copies) {
    // The page record has to come first, because initPacket already writes each plane's header
    // packet.
    if (!wrote(m_rUtil.WriteBeginPage(options, copies, m_nVPLVersion))) return false;
    for (int plane = 0; plane < planeCount(colorMode); ++plane) {
        if (!initPacket(plane, bandWidthByte, pageHeight, bandHeight)) return false;
    }
    return true;
}

bool VPLv2Filter::initPacket(int plane, uint32_t bandWidthByte, uint32_t pageHeight, uint32_t bandHeight) {
    releasePlane(plane);
    // Widened before multiplying, so that a huge row size cannot wrap round and pass the INT_MAX
    // check that the casts below depend on.
    const uint64_t width = uint64_t{bandWidthByte} * 8;
    if (width > INT_MAX || pageHeight > INT_MAX || bandHeight > INT_MAX) return fail(FAILURE_COMPRESSION);
    m_pPacket[plane] = VOXLPacket::Create(m_nPacketCapacity, kPlaneIDs[plane], m_nCompMode, m_nAlignment);
    if (m_pPacket[plane] == nullptr) return fail(FAILURE_MEMORY);
    m_pCompressor[plane] = createCompressor(true);
    if (m_pCompressor[plane] == nullptr) return false;
    if (!m_pCompressor[plane]->init(static_cast<int>(width), static_cast<int>(pageHeight), 0))
        return fail(FAILURE_MEMORY);
    VOXLPacket& packet = *m_pPacket[plane];
    packet.setWidth(static_cast<int32_t>(bandWidthByte));
    packet.setLines(static_cast<int32_t>(bandHeight));
    // The image header, alone in the plane's first packet.
    return addDataToPacket(packet, m_pCompressor[plane]->getCompressedBuf(),
                           m_pCompressor[plane]->getCompressedSize(), true);
}

bool VPLv2Filter::sendBandData(uint32_t, int32_t colorMode, unsigned char* const* planes, uint32_t,
                               uint32_t bandWidthByte, uint32_t lines, int32_t) {
    if (planes == nullptr) return fail(FAILURE_COMPRESSION);
    for (int plane = 0; plane < planeCount(colorMode); ++plane) {
        ICompressor* compressor = m_pCompressor[plane];
        VOXLPacket* packet = m_pPacket[plane];
        if (compressor == nullptr || packet == nullptr) return fail(FAILURE_MEMORY);
        if (!compressPlane(*compressor, planes[plane], bandWidthByte, lines)) return false;
        packet->setWidth(static_cast<int32_t>(bandWidthByte));
        packet->setLines(static_cast<int32_t>(lines));
        // Set before the bytes are added, because addDataToPacket may send the packet during the
        // call with whatever state it has then.
        packet->setState(VPLCommandUtil::PACKETSTATE_MIDDLE);
        if (!addDataToPacket(*packet, compressor->getCompressedBuf(), compressor->getCompressedSize(), false))
            return false;
    }
    return true;
}

bool VPLv2Filter::endPage(const PrintOptionSet& options, int32_t colorMode, uint16_t copies) {
    bool ok = true;
    // Every plane is finished and released, also after a failed one; only
    // its records stop.
    for (int plane = 0; plane < planeCount(colorMode); ++plane) {
        if (ok)
            ok = finishPacket(plane);
        else
            releasePlane(plane);
    }
    return ok && wrote(m_rUtil.WriteEndPage(options, copies));
}

bool VPLv2Filter::finishPacket(int plane) {
    ICompressor* compressor = m_pCompressor[plane];
    VOXLPacket* packet = m_pPacket[plane];
    bool ok = compressor != nullptr && packet != nullptr ? true : fail(FAILURE_MEMORY);
    if (ok && !compressor->finalize()) ok = fail(FAILURE_COMPRESSION);
    // Packets filled by the closing bytes go out before the state changes, so only the one sent
    // below is marked last.
    if (ok)
        ok = addDataToPacket(*packet, compressor->getCompressedBuf(), compressor->getCompressedSize(), false);
    if (ok) {
        packet->setState(VPLCommandUtil::PACKETSTATE_LAST);
        ok = sendPacket(*packet);
    }
    releasePlane(plane);
    return ok;
}

// With 40000 bytes and an empty packet of 16384, two full packets are sent and 7232 bytes stay
// behind for the next call.
bool VPLv2Filter::addDataToPacket(VOXLPacket& packet, const unsigned char* data, int32_t length, bool flush) {
    bool sent = false;
    while (length > 0) {
        const int32_t taken = packet.add(data, length);
        // A packet that takes nothing would leave length unchanged and the loop without an end.
        if (taken <= 0) return fail(FAILURE_COMPRESSION);
        data += taken;
        length -= taken;
        if (packet.isFull()) {
            if (!sendPacket(packet)) return false;
            packet.advance();
            sent = true;
        }
    }
    // The image header is far smaller than a packet, so without this it would wait and share its
    // packet with the first band's data.
    if (flush && !sent) {
        if (!sendPacket(packet)) return false;
        packet.advance();
    }
    return true;
}

bool VPLv2Filter::sendPacket(VOXLPacket& packet) {
    const uint32_t padding = paddingOf(packet.state(), packet.fill(), packet.alignment());
    return wrote(m_rUtil.WriteBandedBitmapHeaderVPLC(
                     static_cast<uint8_t>(packet.sequence()), static_cast<uint16_t>(packet.width()),
                     static_cast<uint16_t>(packet.lines()), static_cast<uint8_t>(packet.compMode()),
                     static_cast<uint8_t>(packet.planeID())) &&
                 m_rUtil.WritePacketDataVPLv2(static_cast<uint8_t>(packet.state()), packet.data(),
                                              static_cast<uint32_t>(packet.fill()), padding));
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
