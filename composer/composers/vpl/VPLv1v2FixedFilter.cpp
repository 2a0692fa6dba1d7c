#include "composer/composers/vpl/VPLv1v2FixedFilter.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

VPLv1v2FixedFilter::VPLv1v2FixedFilter(VPLCommandUtil& util, CompMode compMode, uint8_t version)
    : IVPLTypeFilter(util, compMode, version), m_pCompressor(nullptr) {}

VPLv1v2FixedFilter::~VPLv1v2FixedFilter() {
    delete m_pCompressor;
}

bool VPLv1v2FixedFilter::beginPage(const PrintOptionSet& options, int32_t, uint32_t bandWidthByte, uint32_t,
                                   uint32_t bandHeight, uint16_t copies) {
    if (!wrote(m_rUtil.WriteBeginPage(options, copies, m_nVPLVersion))) return false;
    delete m_pCompressor;
    m_pCompressor = nullptr;
    // Each band is its own unit, so JBIG (one header for the page) has no
    // place in this layout.
    if (m_nCompMode == COMPMODE_JBIG) return fail(FAILURE_COMPRESSION);
    m_pCompressor = createCompressor(false);
    return m_pCompressor != nullptr &&
           m_pCompressor->init(static_cast<int>(bandWidthByte * 8), static_cast<int>(bandHeight), 0);
}

bool VPLv1v2FixedFilter::sendBandData(uint32_t bandIndex, int32_t, unsigned char* const* planes, uint32_t,
                                      uint32_t bandWidthByte, uint32_t lines, int32_t hasImage) {
    if (hasImage == 0) return true;
    if (m_pCompressor == nullptr) return fail(FAILURE_MEMORY);
    if (planes == nullptr) return fail(FAILURE_COMPRESSION);
    // The black plane alone, the width field counting pixels.
    return sendMonoBand(*m_pCompressor, bandIndex, planes[0], bandWidthByte, lines, bandWidthByte * 8);
}

bool VPLv1v2FixedFilter::endPage(const PrintOptionSet& options, int32_t, uint16_t copies) {
    return wrote(m_rUtil.WriteEndPage(options, copies));
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
