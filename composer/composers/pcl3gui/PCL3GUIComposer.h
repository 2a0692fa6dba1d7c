// The PCL3GUI composer: each page's images are painted band by band into a
// 24-bit RGB band by the frame buffer, and every finished band comes back
// here to be sent row by row as Mode 10 rows, or skipped with a vertical
// offset when no image reached into it. The command writer defines every
// byte of the stream; this class sets up the page geometry (the paper at
// 300 or 600 dpi, enlarged for borderless printing), drives the calls and
// reports progress per band.
//
// The job as written: 10240 zero bytes, a printer reset and the universal
// exit language, the common PJL header and the PCL3GUI lines; per page the
// page set-up, the rows and vertical offsets of its bands, the end of
// raster graphics and a form feed; the job end.
#pragma once

#include <atomic>
#include <cstdint>

#include "composer/composers/IPDLComposer.h"
#include "composer/composers/pcl3gui/PCL3GUICommandUtil.h"
#include "composer/raster/FrameBuffer.h"
#include "composer/raster/IFrameBufferNotifier.h"
#include "composer/stream/IOutputStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

class PCL3GUIComposer : public IPDLComposer, public IFrameBufferNotifier {
  public:
    // Rows per band at 300 dpi; at 600 dpi twice as many.
    static constexpr uint32_t kBandHeight300 = 64;
    // Borderless printing enlarges the paper by this many dots (300 dpi)
    // across and down.
    static constexpr int32_t kBorderlessEnlargement = 58;

    // Makes its own data output on `stream` (borrowed); the other arguments
    // are those of IPDLComposer.
    PCL3GUIComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                    const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor);
    // Deletes the data output, which closes the output stream, and the frame
    // buffer.
    ~PCL3GUIComposer() override;

    // The base step, then the page geometry and the frame buffer. A job the
    // printer cannot be sent is refused with error 99 before anything is
    // written: no Media or Chromaticity option, a resolution other than 300
    // x 300 or 600 x 600 dpi, a paper without size, one whose raster does
    // not fit 32 bits or whose bands do not fit the job's memory, or a media
    // type the page set-up has no code for. Error 1 when the frame buffer or
    // the row compressor cannot be made.
    int prepareToPrint() override;
    // The padding, reset and PJL header of the job.
    int beginJob(uint32_t totalPageCount) override;
    // Reset, end-of-job line, reset.
    int endJob(uint32_t totalPageCount) override;
    // The page set-up; error 99 for a document that is not a page.
    int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // The end of raster graphics and the form feed.
    int endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // The blank back of a sheet, so that the next page starts on a new
    // sheet: written as a page without images is (the page set-up, a
    // vertical offset for each band, the end of raster graphics and a form
    // feed).
    int printBlankPage() override;
    // Deletes the frame buffer.
    void finishPrint() override;
    // (0, 0) for borderless printing, else (25, 25), in 300-dpi dots.
    VPC_POSITION getStartPosBaseOnPDL() override;
    // The page's images through the frame buffer, band by band.
    int printPage(const IDocument* document) override;

    // A finished band: its rows as Mode 10 rows, or a vertical offset of its
    // height when it holds no image. Progress (band index / bands x 100)
    // after each band sent.
    int completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines, int rowStride,
                                  int hasImage) override;
    // The cancel notification; answers 1.
    int notifyCanceledFB() override;
    // ERROR with `code`.
    void notifyErrorFB(long code) override;

    // The geometry of the prepared job.
    uint32_t GetBandHeight() const { return m_nBandHeight; }
    uint32_t GetBandCount() const { return m_nBandCount; }
    int32_t IsBoarderless() const { return m_nBoarderless; }
    const FrameBuffer* GetFrameBuffer() const { return m_pFrameBuffer; }

  private:
    // The document as a page, or null (logged, error 99) for another kind.
    const PageData::Page* AsPage(const IDocument* document);
    // Paints `page` through the frame buffer (error 99 without one).
    int drawPage(const PageData::Page& page);
    // Whether the Media option's sizes and the resolution give a page this
    // composer can paint; logs the reason when not.
    bool checkPageGeometry() const;
    // Replaces the Media option by a copy enlarged for borderless printing.
    bool enlargeForBorderless();

    PCL3GUICommandUtil m_util;    // command writer over the data output
    uint32_t m_nBandHeight;       // rows per band
    FrameBuffer* m_pFrameBuffer;  // owned, made by prepareToPrint
    int32_t m_nBoarderless;       // 1 when the job prints borderless
    uint32_t m_nBandCount;        // bands per page, for progress
};

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
