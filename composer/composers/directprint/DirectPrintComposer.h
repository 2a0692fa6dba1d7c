// The direct-print composer: document files that the printer reads itself
// (PDF, TIFF, JPEG, BMP, PNG) go out unchanged, each wrapped in a PJL job of
// its own: the universal exit language, the common PJL header, the
// direct-print lines, the file's bytes and the universal exit language. The
// file is never looked into and never held whole in memory: it passes
// through the file writer's 10240-byte block, which reports each block back
// (NotifyWriteStatus) for the progress notifications.
#pragma once

#include <atomic>
#include <cstdint>

#include "composer/common/IWriteStreamNotifier.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/composers/directprint/DirectPrintCommandUtil.h"
#include "composer/composers/directprint/DocumentFile.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/stream/IOutputStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace DirectPrintComposer {

class DirectPrintComposer : public IPDLComposer, public IWriteStreamNotifier {
  public:
    using DirectPrintDoc = PageData::DirectPrintDoc;

    // Makes its own data output on `stream` (borrowed); the other arguments
    // are those of IPDLComposer.
    DirectPrintComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                        const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor);
    // Deletes the data output, which closes the output stream.
    ~DirectPrintComposer() override;

    // Each pass of the page loop is one copy at the printer: COPIES=c for
    // Collate 1, QTY=c for Collate 3, COPIES=1 when the loop itself repeats
    // the documents (Collate 2 or none).
    int writeCopiesPJL(const PrintOptionSet& options) const override;
    // The base step; then a job without a Media or Chromaticity option is
    // refused with error 99, as its PJL lines cannot be made.
    int prepareToPrint() override;
    // The notifications carry 1; nothing is written.
    int beginJob(uint32_t totalPageCount) override;
    int endJob(uint32_t totalPageCount) override;
    // Opens the document's PJL job (page notifications carry 0). The file is
    // opened and measured once, here: one that is missing, unreadable, not
    // a regular file, empty or 2 GiB or larger fails with error 7 before
    // anything of the document is written.
    int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // Sends the document's file.
    int printPage(const IDocument* document) override;
    // Closes the document's PJL job.
    int endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // Keeps the direct-print documents of `documents`, in order; others are
    // left out.
    int composePrintableLayout(const DocumentSet& documents) override;

    // Sends the document's file through the data output, from the file
    // beginPage opened (opened here when there is none); 0 for null, for a
    // file that cannot be sent (error 7, see beginPage) and for a failed
    // copy (output error).
    int directPrintDoc(const DirectPrintDoc* document);
    // Progress: about one notification per 1 % of the file, at most one per
    // block.
    void NotifyWriteStatus(unsigned long bytes) override;

  private:
    // The document as a direct-print document, or null for another kind.
    static const DirectPrintDoc* AsDirectPrintDoc(const IDocument* document);
    // Opens and checks the document's file and takes its size; error 7 and
    // false when it cannot be sent.
    bool openDocumentFile(const DirectPrintDoc* document);
    void closeDocumentFile();

    DirectPrintCommandUtil m_util;     // writes the direct-print lines
    uint32_t m_ulFileSize;             // bytes of the file being sent
    uint32_t m_ulWrittenSize;          // bytes of it written so far
    uint32_t m_ulNotifyStep;           // bytes between two progress notifications
    uint32_t m_ulNextNotifySize;       // written size at which the next one is due
    DocumentFile m_documentFile;       // the file of the document being printed
    const IDocument* m_pOpenDocument;  // the document m_documentFile was opened for
};

}  // namespace DirectPrintComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
