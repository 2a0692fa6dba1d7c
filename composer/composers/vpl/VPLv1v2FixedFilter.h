// The band layout of VPL version 1, and of version 2 with LZW: each band
// that holds an image is compressed on its own (LZW or frame TIFF) and sent
// as a monochrome band header, whose width field counts pixels, and one
// banded-data record. Bands without an image are not sent, and only the
// black plane is written.
#pragma once

#include "composer/composers/vpl/IVPLTypeFilter.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

class VPLv1v2FixedFilter : public IVPLTypeFilter {
  public:
    // `compMode` is COMPMODE_LZW or COMPMODE_FRAME_TIFF; JBIG is refused by
    // beginPage.
    VPLv1v2FixedFilter(VPLCommandUtil& util, CompMode compMode, uint8_t version);
    ~VPLv1v2FixedFilter() override;

    bool beginPage(const PrintOptionSet& options, int32_t colorMode, uint32_t bandWidthByte,
                   uint32_t pageHeight, uint32_t bandHeight, uint16_t copies) override;
    bool endPage(const PrintOptionSet& options, int32_t colorMode, uint16_t copies) override;
    bool sendBandData(uint32_t bandIndex, int32_t colorMode, unsigned char* const* planes, uint32_t planeSize,
                      uint32_t bandWidthByte, uint32_t lines, int32_t hasImage) override;
    bool writesBlackPlaneOnly() const override { return true; }

  private:
    ICompressor* m_pCompressor;  // owned; one per page
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
