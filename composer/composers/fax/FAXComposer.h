// The FAX composer (PDL type 5). A FAX job writes no printer data: each
// printed page becomes its own single-page bi-level TIFF file, CCITT Group 4,
// 203 dpi across and 98 (standard) or 196 (fine) lines per inch down, at the
// fixed fax width of its paper size, named folder + "/" + prefix + page
// number from the FAX type info. The frame still opens, tests and closes the
// output stream and sends every status notification; not one byte goes
// through it.
//
// A page never exists whole. The frame buffer paints it band by band in
// 24-bit rows (blue, green, red) at the fax width, with square pixels, so the
// painted page is taller than the fax page. Each band becomes the window of
// a banded memory stream onto the virtual raw image of the whole page; an
// image reader over a raw decoder reads that image through a scaler that
// changes only its height, to the fax line count, and the scaled rows go to
// the FAX encoder, which binarises them and writes the page file. Each band
// step reads the fax lines down to two painted lines above the painted part's
// end, but never more than the scaler can make from the rows painted so far
// (the adaptive scaler looks further ahead when it enlarges), so the source
// rows it needs lie in the current band or in the rows of the band before it
// that the stream keeps aside (its pre-buffer: every row the reader has not
// taken yet, and at least the last 10).
//
// A page file appears in the folder only once its page is complete: the
// encoder writes it under a name of its own in the same folder, and the
// page's end renames it after the encoder's finish and the file's close
// succeeded. A page that fails or is cancelled removes its file; the files
// of finished pages stay.
//
// Job options are checked before anything is made: paper outside the fax
// table, unusable media sizes, a missing PDL type, FAX type info or folder,
// and a folder that cannot be written are refused with error 99.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "composer/common/IWriteStreamNotifier.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/raster/FrameBuffer.h"
#include "composer/raster/IFrameBufferNotifier.h"
#include "composer/stream/IOutputStream.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/scaler/Scaler.h"

namespace LumImgLib {
class BandedMemoryIOStream;
class ImageEncoder;
class ImageReader;
}  // namespace LumImgLib

namespace VelmoraPDLComposer {
namespace PDLComposer {
class TempFileIOStream;
namespace FAXComposer {

class FAXComposer : public IPDLComposer, public IFrameBufferNotifier, public IWriteStreamNotifier {
  public:
    // Lines of each frame-buffer band.
    static constexpr uint32_t kBandHeight = 128;
    // Rows of each band kept aside for the reader's next band step, at
    // least; also every row the reader has not taken yet.
    static constexpr uint32_t kPreBufferLines = 10;
    static constexpr uint32_t kDPIX = 203;
    static constexpr uint32_t kDPIYStandard = 98;
    static constexpr uint32_t kDPIYFine = 196;

    // Makes its own data output on `stream` (borrowed), through which
    // nothing is written; the other arguments are those of IPDLComposer.
    FAXComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor);
    ~FAXComposer() override;

    // The base step, then the job's fax geometry, the frame buffer and the
    // read buffer. Options that cannot make a fax page are refused with
    // error 99 before any file is made.
    int prepareToPrint() override;
    // The base notifications only.
    int beginJob(uint32_t totalPageCount) override;
    int endJob(uint32_t totalPageCount) override;
    // Creates the page's file under a name of its own and its encoder and
    // sets up the page's reader. A file that cannot be created, an encoder
    // that does not start or a reader that cannot be set up fail the page
    // with error 99.
    int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // Paints the page; the bands arrive in completedToMakeBandDataFB. A
    // page that fails or is cancelled here removes its file.
    int printPage(const IDocument* document) override;
    // The page's last fax lines, then the page file is completed, closed
    // and given its name, folder + "/" + prefix + page number (replacing a
    // file of that name), and the reader released. A failure fails the page
    // with error 99 and removes its file: a page file that is not complete
    // never counts as printed.
    int endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // The blank back of a duplex sheet makes no file.
    int printBlankPage() override;
    // Frees the frame buffer and the read buffer.
    void finishPrint() override;
    // Nothing: a FAX job has no PJL. Answers 1.
    int WritePJL() const override;

    // Does nothing: the encoder reports no writes.
    void NotifyWriteStatus(unsigned long bytes) override;

    // One painted band: its rows become the stream's window, the fax lines
    // that are now within reach are read, scaled and encoded, and the
    // progress of the page is notified. 0 stops the page (after error 99).
    int completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines, int rowStride,
                                  int hasImage) override;
    int notifyCanceledFB() override;
    void notifyErrorFB(long code) override;

    // The fax page, also read by the layout step: pixels across (0 for
    // paper outside the fax table), the painted height at square pixels,
    // and the rates from the Media option's dots to these pixels.
    uint32_t getFaxWidth() const;
    uint32_t getFaxHeight() const;
    double getScaleRateX() const;
    double getScaleRateY() const;
    // The rate from the Media option's dots down to the fax lines of the
    // job's quality; 0 without a usable Media option or fax line count.
    double getRealScaleRateY() const;

  protected:
    // Fax lines of the page for the job's quality (1 standard, any other
    // value fine); 0 for paper outside the table.
    uint32_t getFaxRealHeight() const;
    uint32_t getDPIX() const { return kDPIX; }
    uint32_t getDPIY() const;
    // Bands of `height` lines, and the bytes of a 1-bit row of `width`
    // pixels taken up to a multiple of 256 pixels.
    void getBandBaseInfo(uint32_t height, uint32_t width, uint32_t& count, uint32_t& widthBytes) const;
    // The page's reader: a raw decoder over a banded stream (over `buffer`,
    // or no memory until the first band) scaled to the fax line count.
    // 1 when it is ready to read.
    int initFaxScallerForFAX(unsigned char* buffer);
    // Up to `lines` scaled rows into `buffer`; 0 when the reader fails.
    int readScaledFaxImageData(uint32_t lines, unsigned char* buffer, uint32_t& linesRead);
    // `lines` rows to the page's encoder; 1 when it took them.
    int writeBandData(unsigned char* rows, uint32_t lines);
    // Finishes and deletes the page's reader and its library initialisation.
    void deinitScallerForFAX();
    // A page that will not end: its reader and encoder go, and with the
    // encoder its unfinished file.
    void abandonPage();

    // Reads `lines` fax lines (in read-buffer pieces) and encodes them; the
    // fax lines read are added to `linesRead`. 0 after a failure, logged
    // and notified.
    int readAndEncode(uint32_t lines, uint32_t& linesRead);
    // Painted rows of the page that the reader has not taken yet.
    uint32_t unreadPaintedRows();
    // Of the next `lines` fax lines, the most that the page's scaler can
    // make from the painted rows the reader has not taken yet.
    uint32_t faxLinesWithinReach(uint32_t lines);
    // Rows of the read buffer: the fax lines of one band of a page painted
    // `faxHeight` lines high, and the rows copied aside after each band.
    uint32_t readBufferLinesFor(uint32_t faxHeight) const;
    // Why the job's options cannot make a fax page; null when they can.
    const char* checkFaxOptions() const;
    const PrintOptionAttribute::FAXTypeInfo* getFaxTypeInfo() const;

    uint32_t m_nBufferedLines;    // lines handed to the banded stream: where the next window begins
    uint32_t m_nFaxLinesRead;     // fax lines asked of the reader by the band steps
    uint32_t m_nFaxLinesWritten;  // fax lines of the current page handed to the encoder
    uint32_t m_nBandHeight;       // lines per frame-buffer band
    uint32_t m_nReceivedLines;    // lines received from the frame buffer, clipped to the fax height
    uint32_t m_nFaxWidth;         // fax width in pixels
    uint32_t m_nFaxHeight;        // painted height of the page in lines
    uint32_t m_nBandCount;        // bands per page
    uint32_t m_nBandWidthByte;    // 1-bit row bytes at 256-pixel steps; not used further
    std::unique_ptr<FrameBuffer> m_pFrameBuffer;
    std::unique_ptr<unsigned char[]> m_pReadBuffer;          // the scaled rows of one step
    uint32_t m_nReadBufferLines;                             // rows m_pReadBuffer holds
    std::unique_ptr<LumImgLib::ImageEncoder> m_pFaxEncoder;  // the current (or last) page's
    TempFileIOStream* m_pPageFile;  // the file m_pFaxEncoder writes, under its own name; owned by it
    std::string m_strPagePath;      // the name the page's file takes when the page ends
    std::unique_ptr<LumImgLib::ImageReader> m_pImageReader;  // the current page's
    LumImgLib::SharedPtr<LumImgLib::Scaler> m_pScaler;       // the current page's reader's
    LumImgLib::BandedMemoryIOStream* m_pBandedStream;        // the reader's input; owned by its decoder
    std::unique_ptr<bool> m_pImageLibInit;                   // the answer of the page's LumImgLib::Init
    uint32_t m_nRowBytes;  // bytes of every row that passes: 24-bit, 4-aligned
};

}  // namespace FAXComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
