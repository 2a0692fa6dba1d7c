// The band layout of VPL version 2 with JBIG: each plane of a page is one
// JBIG image of the whole page (XD the plane row in pixels, YD the page
// height, one stripe), fed band by band, every band sent whether it holds an
// image or not. The plane's compressed stream goes out in packets of at most
// 16384 bytes, each a plane band header (packet sequence number, CompMode
// 19) and a packet record:
//   state 0  the image header (BIH) alone, sent at page start;
//   state 1  full packets, sent as they fill up;
//   state 2  what is left when the page ends (possibly nothing), padded
//            with zeros to a multiple of 32 bytes like every packet after
//            the first.
// Sequence numbers restart at 0 for each plane on each page.
#pragma once

#include "composer/composers/vpl/IVPLTypeFilter.h"
#include "composer/composers/vpl/VOXLPacket.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

class VPLv2Filter : public IVPLTypeFilter {
  public:
    static constexpr int32_t kPacketCapacity = 16384;
    static constexpr int32_t kPacketAlignment = 32;

    VPLv2Filter(VPLCommandUtil& util, CompMode compMode, uint8_t version);
    // Deletes every compressor and packet that remains.
    ~VPLv2Filter() override;

    bool beginPage(const PrintOptionSet& options, int32_t colorMode, uint32_t bandWidthByte,
                   uint32_t pageHeight, uint32_t bandHeight, uint16_t copies) override;
    bool endPage(const PrintOptionSet& options, int32_t colorMode, uint16_t copies) override;
    bool sendBandData(uint32_t bandIndex, int32_t colorMode, unsigned char* const* planes, uint32_t planeSize,
                      uint32_t bandWidthByte, uint32_t lines, int32_t hasImage) override;
    bool writesBlackPlaneOnly() const override { return false; }

    // Zero bytes that bring a packet's data to a multiple of the alignment;
    // none for the first packet.
    static uint32_t paddingOf(int32_t state, int32_t fill, int32_t alignment);

  private:
    // A fresh packet and JBIG image for the plane, whose header is sent at
    // once as the plane's first packet. What an earlier page left of the
    // plane (after a failure) is dropped first.
    bool initPacket(int plane, uint32_t bandWidthByte, uint32_t pageHeight, uint32_t bandHeight);
    // Ends the plane's image, sends its last packet and deletes the packet
    // and the compressor.
    bool finishPacket(int plane);
    // Adds `length` bytes, sending every packet that fills up; with `flush`
    // the packet is sent once more when no packet was sent by this call.
    bool addDataToPacket(VOXLPacket& packet, const unsigned char* data, int32_t length, bool flush);
    bool sendPacket(VOXLPacket& packet);
    void releasePlane(int plane);

    ICompressor* m_pCompressor[kColorPlaneCount];  // owned; one JBIG image per plane and page
    VOXLPacket* m_pPacket[kColorPlaneCount];       // owned; one per plane and page
    int32_t m_nAlignment;
    int32_t m_nPacketCapacity;
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
