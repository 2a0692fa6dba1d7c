// The base of every printer-language composer. It fixes the shape of a job
// (generate): prepare, lay the documents out into printable pages, count
// them, open the output and begin the job, run the page loop over copies and
// documents (with the blank backs that duplex printing needs and the cancel
// and connection checks between pages), end the job and close the output.
// The composers fill in the steps through the virtual operations; the base
// sends the status notifications of the steps it owns, applies the copy and
// collation rules and writes the PJL header common to every language.
//
// A composer prints one job and is then deleted by the print job. It
// borrows the option set, the data output (owned by the concrete composer
// that made it), the continue flag and the status monitor.
#pragma once

#include <atomic>
#include <cstdint>

#include "composer/common/VPCTypes.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/IDocument.h"
#include "composer/pagedata/ImageData.h"
#include "composer/pagedata/PrintLayoutInfo.h"
#include "composer/stream/IDataOutput.h"
#include "composer/stream/IPrintingStatusMonitor.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

class IPDLComposer {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;
    using DocumentSet = PageData::DocumentSet;
    using IDocument = PageData::IDocument;
    using IDataOutput = DataStream::IDataOutput;
    using IPrintingStatusMonitor = DataStream::IPrintingStatusMonitor;

    // Size of the buffer that every option text goes through before it is
    // written; a text must leave room for its NUL.
    static constexpr unsigned long kPJLTextBufferSize = 256;
    // The first number that getNextTempFileNumber gives.
    static constexpr int32_t kFirstTempFileNumber = 100;

    // `dataOutput` may be null only when it could not be made; the job then
    // fails when it would open the output. `continueFlag` is cleared from
    // another thread to cancel the job.
    IPDLComposer(PrintOptionSet& options, IDataOutput* dataOutput, const std::atomic<int32_t>& continueFlag,
                 IPrintingStatusMonitor& statusMonitor);
    virtual ~IPDLComposer();
    IPDLComposer(const IPDLComposer&) = delete;
    IPDLComposer& operator=(const IPDLComposer&) = delete;

    // --- Steps the composers fill in. A composer that replaces beginJob,
    // endJob, beginPage or endPage calls the base first, so that every
    // composer sends their notifications; each answers 0 when the base did
    // or its own writing failed. ---

    // The copies line of the PJL header.
    virtual int writeCopiesPJL(const PrintOptionSet& options) const;
    // Fixes the collation from the options and checks that the credentials
    // can be written unchanged (error 99 when one cannot, before anything
    // is written); 1 when the job may go on.
    virtual int prepareToPrint();
    // Notify BEGIN_JOB / END_JOB with the total page count given; answer 1.
    virtual int beginJob(uint32_t totalPageCount);
    virtual int endJob(uint32_t totalPageCount);
    // Notify BEGIN_PAGE / END_PAGE with the page number given; answer 1.
    virtual int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies);
    virtual int endPage(uint32_t pageNo, const IDocument* document, uint16_t copies);
    // The blank back of a sheet on duplex jobs; the base writes nothing.
    virtual int printBlankPage();
    // Called once when the job ends, except after a failure inside the page
    // loop; the base does nothing.
    virtual void finishPrint();
    // CANCELED with 0.
    virtual void notifyCanceled();
    // ERROR with OUTPUT_STREAM while the job is not cancelled, else the
    // cancel notification.
    virtual void notifyOutputStreamERRORorCanceled();
    // ERROR with `errorCode` (an Enum_PrintingErrorType).
    virtual void notifyError(uint32_t errorCode);
    // Where the printable area starts on the page; (0, 0) in the base.
    virtual VPC_POSITION getStartPosBaseOnPDL();
    // The PJL header common to every language: secure release, confidential
    // hold, job accounting, user name, copies and job name. 1 on success, 0
    // at the first failed write (nothing after it is written).
    virtual int WritePJL() const;
    // One page; the base does nothing and answers 1.
    virtual int printPage(const IDocument* document);
    // Lays the job's pages out into m_documentSet as sheets of placed
    // images (composer/raster/PrintableLayout.cpp); 1 when every image was
    // placed.
    virtual int composePrintableLayout(const DocumentSet& documents);

    // --- The frame. ---

    // Prints the whole job; 1 on success.
    int generate(const DocumentSet& documents);
    // The same job in three calls: startPrintPerPage(pages) prepares,
    // counts and begins; generatePerPage lays out and prints one set, page
    // numbers going on from the previous call; endPrintPerPage ends.
    int startPrintPerPage(uint32_t pageCount);
    int generatePerPage(const DocumentSet& documents);
    int endPrintPerPage(uint32_t pageCount);

    // The three stages of generate: open and begin; the page loop over
    // m_documentSet (its argument is not read); end and close.
    int startComposer();
    int generateData(const DocumentSet& documents);
    int finishComposer();

    // Copy counts and page numbers for a job of `pageCount` laid-out pages.
    void initPageCntInfo(uint32_t pageCount);
    // The copies asked for (1 without a Copies option), but 1 whenever the
    // printer makes the copies (Collate 3).
    uint16_t getCopies() const;
    int isCollate() const { return m_nCollate; }
    void setCollate(int collate) { m_nCollate = collate; }
    // Collated passes unless a Collate option other than 2 is given.
    void setCollateAuto();
    uint16_t getUnCollateCopies() const { return m_usUnCollateCopies; }
    // 100, 101, ...: numbers for temporary file names.
    int getNextTempFileNumber() { return m_nNextTempFileNumber++; }

    // --- PJL line writers; each answers 1 when all its writes succeeded,
    // and stops at the first that failed. ---

    // name, value, "\r\n". The third argument is not used.
    int writePJLData(const char* name, const char* value, unsigned long unused = 0) const;
    // name, the decimal text of `value` made in `buffer`, "\r\n". Answers 0,
    // writing nothing, when the buffer cannot hold the text.
    int writePJLDataInt(const char* name, uint32_t value, char* buffer, unsigned long bufferSize) const;
    // name, '"', value, '"', "\r\n". The third argument is not used.
    int writePJLDataDQ(const char* name, const char* value, unsigned long unused = 0) const;

    // --- Layout operations of the raster composers
    // (composer/raster/PrintableLayout.cpp). ---

    // Places `image` in `frame` (device pixels, on the sheet): scales it to
    // fit (with `wholeScale` non-zero to a whole-number scale of at least 1),
    // centres it and gives it a PrintLayoutInfo whose draw area is relative
    // to `start`. A crop is first cut to the (turned) image, and the image is
    // sized by what is left of it; each side of the destination is at least
    // one pixel. 0, the image unchanged, when its description cannot be had,
    // it or the frame has no size, its crop keeps nothing of it, or the area
    // would not fit 32-bit coordinates.
    int setImageInfo(const VPC_POSITION& start, const VPC_AREA& frame, PageData::ImageData& image,
                     int wholeScale);
    // min(areaW / imageW, areaH / imageH): the scale that fits the image
    // inside the area; 0 for an image without size.
    double getScaleRate(uint32_t areaW, uint32_t areaH, uint32_t imageW, uint32_t imageH) const;
    // max(areaW / imageW, areaH / imageH): the scale that fills the area; 0
    // for an image without size.
    double getScaleRateMin(uint32_t areaW, uint32_t areaH, uint32_t imageW, uint32_t imageH) const;
    // Shrinks a crop of cropW x cropH to the proportions of the area, along
    // the side that is too long; a crop without size stays as it is. The
    // layout is not changed.
    void setCropInfo(uint32_t areaW, uint32_t areaH, uint32_t& cropW, uint32_t& cropH,
                     PageData::PrintLayoutInfo& layout) const;

    // --- Secure-print fields (composer/pjl/SecurePrintFields.h). ---

    // A key-seed table row index, 0 to 99.
    int getAesSeedTableIDX() const;
    // The golden key of row `index` into `out`; 0 for a null `out`, a too
    // small buffer or an index outside the table.
    int getGoldenKeyString(uint32_t index, char* out, unsigned long size) const;
    // The encrypted field of `plain` into `out` (callers give 128 bytes); 0
    // for a null pointer or a text of more than 43 bytes. The second
    // argument is not used.
    int doAesEncryptData(const char* plain, unsigned long unused, char* out, unsigned long size) const;

  protected:
    // Whether the credentials can be written as given: every identifier and
    // password written in clear under 256 bytes and free of quotes and
    // control bytes, every encrypted one at most 43 bytes; the confidential
    // ID, written as a user name, under 256 bytes. Job and user names are
    // cut and blanked instead (see WritePJL).
    bool securePrintFieldsFit() const;
    // Whether the continue flag still allows the job to go on.
    bool isContinue() const { return m_continueFlag.load(std::memory_order_relaxed) != 0; }
    // One status notification.
    void notify(IPrintingStatusMonitor::Enum_PrintingStatusType type, long value);
    // The progress of the frame-buffer composers after a band: band index
    // (from 0) / bands x 100, in double precision, truncated.
    void notifyBandProgress(uint32_t bandIndex, uint32_t bandCount);

    uint16_t m_usJobCopies;                      // passes of the page loop over the document set
    uint16_t m_usUnCollateCopies;                // copies of each page asked of beginPage and endPage
    uint32_t m_ulTotalPageCount;                 // copies x laid-out pages, for beginJob and endJob
    uint32_t m_ulCurrentPageNo;                  // page being printed, from 1 over all passes
    DocumentSet m_documentSet;                   // the laid-out pages the page loop prints
    PrintOptionSet& m_printOptionSet;            // the job's options, borrowed
    IDataOutput* m_pDataOutput;                  // all output goes through it, borrowed
    const std::atomic<int32_t>& m_continueFlag;  // 0 once the job is cancelled
    IPrintingStatusMonitor& m_statusMonitor;     // where notifications go, borrowed
    int32_t m_nCollate;             // 1: passes repeat the set; 0: one pass, each page all copies
    int32_t m_nNextTempFileNumber;  // next temporary file number

  private:
    // The page loop of generateData over m_documentSet.
    int printDocumentPasses();
    // Whether the Duplex option asks for two-sided printing.
    bool isDuplex() const;
};

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
