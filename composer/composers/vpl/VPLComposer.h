// The VPL composer: image pages as a job in the maker's raster language
// (PJL language name "VOXL"). For each page the frame buffer paints the
// page's images band by band in 24-bit blue, green, red; each finished band
// comes back here (completedToMakeBandDataFB), is turned by the page's colour
// interface into 1-bit planes (K, C, M, Y in colour, black alone in
// monochrome) and handed to the version filter, which compresses it and
// writes it through the command writer. No page-sized buffer exists: the
// band planes are allocated once per job and reused for every band.
//
// Geometry: the frame buffer works on the Media option's printable area at
// 300 dots per inch. At 300 dpi its bands are 128 lines; at 600 dpi they are
// 64 lines and the colour pipeline doubles each band both ways, so that the
// output band is always 128 lines of m_nBandWidthByte bytes (the printable
// width rounded up to 256 pixels, or exactly 620 bytes with width-align
// type 2).
//
// The job's options are checked before anything is written: a resolution
// other than 300 or 600 dpi (or unlike across and down), a paper whose
// printable area is empty or too large for the language's page and band
// fields, or a paper type without a PJL word is refused with error 99; a
// version and compression the language does not pair with error 6.
#pragma once

#include <atomic>
#include <cstdint>

#include "colour/CVCMSInterface.h"
#include "composer/common/VPCTypes.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/composers/vpl/IVPLTypeFilter.h"
#include "composer/composers/vpl/VPLCommandUtil.h"
#include "composer/options/Media.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/raster/FrameBuffer.h"
#include "composer/raster/IFrameBufferNotifier.h"
#include "composer/stream/IOutputStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

class VPLComposer : public IPDLComposer, public IFrameBufferNotifier {
  public:
    // Output lines of every band.
    static constexpr uint32_t kBandHeight = 128;
    // The one resolution the frame buffer paints at; the other one printed
    // is twice it.
    static constexpr uint32_t kBaseResolution = 300;
    static constexpr uint32_t kDoubledResolution = 600;
    // Band planes of a colour page.
    static constexpr int kMaxPlanes = IVPLTypeFilter::kColorPlaneCount;

    // Makes its own big-endian data output on `stream` (borrowed); the other
    // arguments are those of IPDLComposer.
    VPLComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor);
    // Deletes the data output (which closes the stream), the frame buffer,
    // the filter, the band planes and any colour interface.
    ~VPLComposer() override;

    // The base step, the filter, then the checks above, the frame buffer,
    // the geometry and the band planes.
    int prepareToPrint() override;
    // UEL, the job's PJL header and the VPL lines.
    int beginJob(uint32_t totalPageCount) override;
    // The end-of-job record and UEL.
    int endJob(uint32_t totalPageCount) override;
    // The filter's page start; then the page's colour interface.
    int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // Releases the colour interface; the filter's page end.
    int endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // A page start and end with no band between.
    int printBlankPage() override;
    // Deletes the frame buffer and any colour interface.
    void finishPrint() override;
    // The Media option's left and top margins; (50, 50) without one.
    VPC_POSITION getStartPosBaseOnPDL() override;
    // Lets the frame buffer paint the page; each band comes back below.
    int printPage(const IDocument* document) override;

    // One finished band of the frame buffer: converted (when an image
    // touched it), written by the filter, and reported as progress.
    int completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines, int rowStride,
                                  int hasImage) override;
    int notifyCanceledFB() override;
    void notifyErrorFB(long code) override;

    // Bits per pixel handed to the colour pipeline: 8, 24 or 32.
    bool setSrcColorType(int bits);
    // The Chromaticity option: 1 colour, 0 monochrome; false without one.
    bool getColorMode(int32_t& colorMode) const;

  protected:
    // The filter the VPL type info asks for; errors 99 (no type info) and 6
    // (a pair the language does not have).
    bool createFilter();
    // Whether the job's options can be printed (see above); error 99 and a
    // log line when not.
    bool checkPrintable(const PrintOptionAttribute::Media& media);
    void getPrintableArea(const PrintOptionAttribute::Media& media);
    void getBandBaseInfo();
    bool writeBandData(int bandIndex, unsigned char* const* planes, uint32_t planeSize, int hasImage);
    // Copies the pipeline's output rows into the band planes.
    void gatherBandData(const SImageBufferDesc& output, int32_t colorMode, unsigned char* const* planes);
    bool doVCMS(unsigned char* data, int width, int lines, int32_t colorMode, unsigned char* const* planes);
    bool initializeVCMS(uint32_t sourceHeight, int32_t bitsPerPixel, int32_t colorMode);
    void ReleaseVCMS();
    bool allocBandBuffer();
    void deallocBandBuffer();
    void resetBandBuffer();
    void deleteFilter();
    // Reports the filter's last failure: the output-stream error for a
    // failed write, 1 for memory, 99 for a refused band.
    void notifyFilterFailure();
    // The PDL type option's VPL settings; null without them.
    const PrintOptionAttribute::VPLTypeInfo* vplTypeInfo() const;
    // X and Y resolution, 600 without a Resolution option.
    uint32_t xResolution() const;
    uint32_t yResolution() const;

    VPLCommandUtil m_util;
    uint32_t m_nBandHeight;       // output lines per band
    int32_t m_nColorMode;         // 1 four planes, 0 one plane
    uint32_t m_nPrintableWidth;   // output pixels
    uint32_t m_nPrintableHeight;  // output lines
    uint32_t m_nBandCount;
    uint32_t m_nBandWidthByte;  // bytes per row of one plane
    IVPLTypeFilter* m_pFilter;
    FrameBuffer* m_pFrameBuffer;
    uint32_t m_nBandBufferSize;  // bytes of one plane of a band
    unsigned char* m_ppBandBuffer[kMaxPlanes];
    int m_nAllocatedPlanes;
    int32_t m_nSrcColorType;  // bits per pixel of the bands handed to the pipeline
    CVCMSInterface* m_pVCMSInterface;
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
