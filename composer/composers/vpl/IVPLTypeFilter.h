// The layout in which one VPL version takes its band data. The composer
// makes one filter per job, chosen by the VPL version and the compression
// the job asks for, and hands it every page start, every band and every page
// end; the filter compresses the band planes and writes the records through
// the composer's command writer.
//
// Band planes are 1 bit a pixel, 1 for a pixel without toner; four of them,
// K, C, M, Y, for a colour page (colour mode 1), one, black, for a
// monochrome page (colour mode 0).
#pragma once

#include <cstdint>

#include "composer/composers/vpl/VPLCommandUtil.h"
#include "composer/options/PrintOptionSet.h"
#include "compression/CompMode.h"
#include "compression/ICompressor.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

class IVPLTypeFilter {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;

    // Planes of a page by colour mode.
    static constexpr int kColorPlaneCount = 4;
    // The identifier each band plane (K, C, M, Y) carries on the wire.
    static constexpr uint8_t kPlaneIDs[kColorPlaneCount] = {4, 1, 2, 3};

    // Why an operation last answered false.
    enum Enum_Failure {
        FAILURE_NONE = 0,
        FAILURE_OUTPUT,       // a record failed to be written
        FAILURE_MEMORY,       // a compressor or packet could not be made
        FAILURE_COMPRESSION,  // the compressor refused a band
    };

    virtual ~IVPLTypeFilter() = default;
    IVPLTypeFilter(const IVPLTypeFilter&) = delete;
    IVPLTypeFilter& operator=(const IVPLTypeFilter&) = delete;

    // Starts a page of `pageHeight` lines in bands of `bandHeight`, each
    // plane row `bandWidthByte` bytes: writes the begin-page record and
    // readies the compressors.
    virtual bool beginPage(const PrintOptionSet& options, int32_t colorMode, uint32_t bandWidthByte,
                           uint32_t pageHeight, uint32_t bandHeight, uint16_t copies) = 0;
    // Ends the page: what the compressors still hold, and the end-page record.
    virtual bool endPage(const PrintOptionSet& options, int32_t colorMode, uint16_t copies) = 0;
    // One band: `planes` holds the planes of the colour mode, each `lines`
    // rows of `bandWidthByte` bytes (`planeSize` bytes); `hasImage` is 0
    // when no image reached into the band, whose planes are then white.
    virtual bool sendBandData(uint32_t bandIndex, int32_t colorMode, unsigned char* const* planes,
                              uint32_t planeSize, uint32_t bandWidthByte, uint32_t lines,
                              int32_t hasImage) = 0;

    // Whether the filter writes only the black plane, whatever the page's
    // colour mode: a colour page must then be converted to black alone, or
    // colours without black would vanish from it.
    virtual bool writesBlackPlaneOnly() const = 0;

    Enum_Failure getLastFailure() const { return m_nLastFailure; }

  protected:
    IVPLTypeFilter(VPLCommandUtil& util, CompMode compMode, uint8_t version)
        : m_rUtil(util), m_nCompMode(compMode), m_nVPLVersion(version) {}

    // Records why the operation fails and answers false.
    bool fail(Enum_Failure why) {
        m_nLastFailure = why;
        return false;
    }
    // The failure of a record written through `written`.
    bool wrote(bool written) { return written || fail(FAILURE_OUTPUT); }
    // Planes of a colour mode.
    static int planeCount(int32_t colorMode) { return colorMode != 0 ? kColorPlaneCount : 1; }
    // A compressor of this filter's CompMode, 1 bit a pixel, buffered or
    // streaming; null (a memory failure recorded) when it cannot be made.
    // Virtual so that a test can stand a scripted compressor in.
    virtual ICompressor* createCompressor(bool stream);
    // Compresses `lines` rows of `bandWidthByte` bytes; false (recorded)
    // when the compressor fails the band.
    bool compressPlane(ICompressor& compressor, const unsigned char* plane, uint32_t bandWidthByte,
                       uint32_t lines);
    // One band of the black plane on its own: compressed, then a monochrome
    // band header whose width field carries `widthField` and the banded-data
    // record; the compressor is finalised after it.
    bool sendMonoBand(ICompressor& compressor, uint32_t bandIndex, const unsigned char* plane,
                      uint32_t bandWidthByte, uint32_t lines, uint32_t widthField);

    VPLCommandUtil& m_rUtil;  // the composer's command writer
    CompMode m_nCompMode;     // how the planes are compressed
    uint8_t m_nVPLVersion;    // written into every begin-page record

  private:
    Enum_Failure m_nLastFailure = FAILURE_NONE;
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
