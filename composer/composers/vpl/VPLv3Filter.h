// The band layout of VPL version 3. Each band that holds an image is
// compressed on its own and sent as band headers whose width field counts
// bytes:
//   LZW:  one monochrome band header and one banded-data record, black
//         plane only;
//   JBIG: per plane a plane band header and a banded-data record of the
//         plane's JBIG image without its 20-byte header (BIH). The BIH,
//         the same for every band and plane of the page, goes once per page
//         in a band-compressed-header record before the first band sent,
//         and the CompMode byte on the wire is 21.
// Bands without an image are not sent.
#pragma once

#include "composer/composers/vpl/IVPLTypeFilter.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

class VPLv3Filter : public IVPLTypeFilter {
  public:
    // The CompMode byte of a version 3 JBIG band.
    static constexpr uint8_t kJBIGWireCompMode = 21;
    // Bytes of the JBIG image header.
    static constexpr uint32_t kJBIGHeaderSize = 20;

    // `compMode` is COMPMODE_LZW or COMPMODE_JBIG.
    VPLv3Filter(VPLCommandUtil& util, CompMode compMode, uint8_t version);
    ~VPLv3Filter() override;

    bool beginPage(const PrintOptionSet& options, int32_t colorMode, uint32_t bandWidthByte,
                   uint32_t pageHeight, uint32_t bandHeight, uint16_t copies) override;
    bool endPage(const PrintOptionSet& options, int32_t colorMode, uint16_t copies) override;
    bool sendBandData(uint32_t bandIndex, int32_t colorMode, unsigned char* const* planes, uint32_t planeSize,
                      uint32_t bandWidthByte, uint32_t lines, int32_t hasImage) override;
    bool writesBlackPlaneOnly() const override { return m_nCompMode != COMPMODE_JBIG; }

  private:
    bool sendJBIGPlane(uint32_t bandIndex, const unsigned char* plane, int planeIndex, uint32_t bandWidthByte,
                       uint32_t lines);

    ICompressor* m_pCompressor;  // owned; one per page
    int32_t m_fHeaderSent;       // the page's BIH has been written
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
