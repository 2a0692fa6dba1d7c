// Paints the raster of one printed page band by band. For each band it fills
// a buffer of 24-bit pixels with white, copies into it the rows of every
// image of the page that reaches into the band (delivered already scaled,
// turned and cropped by a PrintDataController per image, placed by each
// image's PrintLayoutInfo), and hands the band to its notifier before it
// paints the next. Only one band of the page exists at any time; every image
// is opened on the first band it reaches, read in step with the bands and
// closed when the page is done.
//
// A band row is ((width x 24 + 31) / 32) x 4 bytes: 3 bytes a pixel in the
// byte order asked of the controllers (colour order 1 R, G, B; 0 B, G, R),
// white 0xFF either way. Image rows are clipped to the band: the part of an
// image left of the page or past its right edge is cut.
//
// The VPL, PCL3GUI and FAX composers each make one in their preparation with
// the job's page geometry and use it for every page.
#pragma once

#include <atomic>
#include <cstdint>

#include "composer/common/VPCTypes.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/Page.h"
#include "composer/pagedata/PrintLayoutInfo.h"
#include "composer/raster/IFrameBufferNotifier.h"
#include "composer/raster/SplitFileIDMappingTable.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

class FrameBuffer {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;

    // Keeps the geometry and allocates the band buffer. A width or band
    // height of 0 or less, or a band that would pass 2^31 bytes, counts as
    // an allocation failure, which the first draw reports. `startPos` and
    // `spare` are kept, not read: the layout step has already made every
    // draw area relative to the start position.
    FrameBuffer(IFrameBufferNotifier& notifier, PrintOptionSet& options, int width, int height,
                int bandHeight, const std::atomic<int32_t>& continueFlag, const VPC_POSITION& startPos,
                int colorOrder, int spare);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    // Bytes per band row.
    int getWidthByte() const { return m_nBandWidthBytes; }
    // Paints the page and delivers every band; 1 when every band was
    // delivered and accepted, 0 after any failure (bands already delivered
    // stay delivered, no further band is painted).
    int draw(const PageData::Page* page);

    // Whether the image misses the band from bandTop to bandBottom (32-bit
    // unsigned arithmetic, the draw area's top plus the start on the area).
    bool isEmptyBand(uint32_t bandIndex, const PageData::PrintLayoutInfo& layout, uint32_t bandTop,
                     uint32_t bandBottom) const;
    // Where the image's rows fall in band `bandIndex`: the first band row it
    // covers, how many rows, and the image's destination row that lands on
    // the first of them. Leaves the three untouched (and logs) when no row
    // of the band is covered.
    void getImagePos(uint32_t bandIndex, const PageData::PrintLayoutInfo& layout, uint32_t bandTop,
                     uint32_t bandBottom, uint32_t& first, uint32_t& lines, uint32_t& sourceLine) const;

  private:
    // Copies `lines` rows of one image from the scratch buffer into band
    // rows from `first`, clipped to the band's width.
    void copyRows(const PageData::PrintLayoutInfo& layout, const unsigned char* scratch, uint32_t first,
                  uint32_t lines);

    IFrameBufferNotifier& m_rNotifier;
    int32_t m_nWidth;                          // pixels per row of the page raster
    [[maybe_unused]] int32_t m_nHeight;        // lines of the page raster
    int32_t m_nBandHeight;                     // lines per band
    int32_t m_nBandWidthBytes;                 // bytes per band row
    const std::atomic<int32_t>& m_rfContinue;  // non-zero while the job may go on
    unsigned char* m_pBandBuffer;              // owned, m_nBandBufferSize bytes
    int32_t m_nBandBufferSize;
    SplitFileIDMappingTable m_splitFileIDTable;  // kept empty for the frame buffer's life
    int32_t m_fAllocBuffer;                      // 1 when the band buffer was allocated
    [[maybe_unused]] VPC_POSITION m_startPos;    // kept, not read
    int32_t m_nColorOrder;                       // 1 R, G, B; 0 B, G, R
    [[maybe_unused]] int32_t m_nSpare;           // kept, not read
    int32_t m_nBandCount;                        // bands per page
    PrintOptionSet& m_rOptionSet;
};

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
