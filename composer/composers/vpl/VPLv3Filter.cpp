/*
 * Compresses each band as a unit of its own and writes it at once, so no image data waits between
 * calls. beginPage prepares one compressor sized to a single band; sendBandData then sends either
 * the black plane through sendMonoBand or each plane in turn through sendJBIGPlane. All planes
 * share that compressor, and m_fHeaderSent is the only other state kept from band to band.
 */
#include "composer/composers/vpl/VPLv3Filter.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

VPLv3Filter::VPLv3Filter(VPLCommandUtil& util, CompMode compMode, uint8_t version)
    : IVPLTypeFilter(util, compMode, version), m_pCompressor(nullptr), m_fHeaderSent(0) {}

VPLv3Filter::~VPLv3Filter() {
    delete m_pCompressor;
}

bool VPLv3Filter::beginPage(const PrintOptionSet& options, int32_t, uint32_t bandWidthByte, uint32_t,
                            uint32_t bandHeight, uint16_t copies) {
    // Without this reset, a second page would go out with no image header record.
    m_fHeaderSent = 0;
    if (!wrote(m_rUtil.WriteBeginPage(options, copies, m_nVPLVersion))) return false;
    delete m_pCompressor;
    m_pCompressor = createCompressor(false);
    if (m_pCompressor == nullptr) return false;
    // The printer decodes the bands without typical prediction.
    if (m_nCompMode == COMPMODE_JBIG) m_pCompressor->setProperty(COMPPROP_JBIG_NO_TP, 1);
    // The height is that of a band, not of the page, because every band is a complete image.
    return m_pCompressor->init(static_cast<int>(bandWidthByte * 8), static_cast<int>(bandHeight), 0);
}

bool VPLv3Filter::sendBandData(uint32_t bandIndex, int32_t colorMode, unsigned char* const* planes, uint32_t,
                               uint32_t bandWidthByte, uint32_t lines, int32_t hasImage) {
    if (hasImage == 0) return true;
    if (m_pCompressor == nullptr) return fail(FAILURE_MEMORY);
    if (planes == nullptr) return fail(FAILURE_COMPRESSION);
    // LZW: the black plane alone, the width field counting bytes.
    if (m_nCompMode != COMPMODE_JBIG)
        return sendMonoBand(*m_pCompressor, bandIndex, planes[0], bandWidthByte, lines, bandWidthByte);
    for (int i = 0; i < planeCount(colorMode); ++i) {
        if (!sendJBIGPlane(bandIndex, planes[i], i, bandWidthByte, lines)) return false;
    }
    return true;
}

bool VPLv3Filter::sendJBIGPlane(uint32_t bandIndex, const unsigned char* plane, int planeIndex,
                                uint32_t bandWidthByte, uint32_t lines) {
    if (!compressPlane(*m_pCompressor, plane, bandWidthByte, lines)) return false;
    // The buffer belongs to the shared compressor, so this plane's records must be written before
    // the next plane is compressed.
    const unsigned char* image = m_pCompressor->getCompressedBuf();
    const int size = m_pCompressor->getCompressedSize();
    // A complete image is its header and at least the stripe's end marker.
    if (image == nullptr || size < static_cast<int>(kJBIGHeaderSize)) return fail(FAILURE_COMPRESSION);
    // The header is taken from the first image actually compressed, so a page with no image bands
    // sends none. The flag is set only after the write succeeds.
    if (m_fHeaderSent == 0) {
        if (!wrote(m_rUtil.WriteBandCompressedHeader(kJBIGWireCompMode, image, kJBIGHeaderSize)))
            return false;
        m_fHeaderSent = 1;
    }
    // An image of 500 bytes goes out as 480, its first 20 being the header already sent.
    return wrote(
        m_rUtil.WriteBandedBitmapHeaderVPLC(
            static_cast<uint8_t>(bandIndex), static_cast<uint16_t>(bandWidthByte),
            static_cast<uint16_t>(lines), kJBIGWireCompMode, kPlaneIDs[planeIndex]) &&
        m_rUtil.WriteBandedData(image + kJBIGHeaderSize, static_cast<uint32_t>(size) - kJBIGHeaderSize));
}

bool VPLv3Filter::endPage(const PrintOptionSet& options, int32_t, uint16_t copies) {
    return wrote(m_rUtil.WriteEndPage(options, copies));
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
