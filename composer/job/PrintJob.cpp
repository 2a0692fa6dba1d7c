/*
 * Runs a print job by keeping private copies of its options and documents and handing them to a
 * composer made for the PDL type. Print does the whole job in one call and needs Prepare first,
 * because the composer is made from the option copy; the per-page route calls StartJobPerPage,
 * which prepares by itself, then PrintPerPage and EndJobPerPage. Cancel reaches the running
 * composer through the shared continue flag and the output stream. The image memory budget is
 * static, so constructing a job changes it for the whole process.
 */
#include "composer/job/PrintJob.h"

#include <new>

#include "composer/common/NativeLog.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/job/ImageMemoryBudget.h"

namespace VelmoraPDLComposer {

namespace {

// Part of every job's memory limit that is kept back from image decoding.
constexpr uint32_t kReservedMemorySize = 7000000;
// The least budget any job offers the image library.
constexpr uint32_t kMinimumImageMemorySize = 131072;

using DataStream::IPrintingStatusMonitor;

}  // namespace

// Constant-initialised, so it holds its start value before any constructor runs.
uint32_t PrintJob::ms_nAvailableMemorySize = 2000000;

uint32_t PrintJob::GetAvailableImageLirarySize() {
    return ms_nAvailableMemorySize;
}

uint32_t GetImageMemoryBudget() {
    return PrintJob::GetAvailableImageLirarySize();
}

void PrintJob::SetAvailableMemorySize(uint32_t memoryLimit) {
    // A limit that leaves nothing above the reserve would wrap the unsigned
    // difference into a budget of several gigabytes; it gets the floor.
    if (memoryLimit <= kReservedMemorySize) {
        ms_nAvailableMemorySize = kMinimumImageMemorySize;
        return;
    }
    const uint32_t above = memoryLimit - kReservedMemorySize;
    // With the JNI entry's 10000000 bytes, 3000000 lie above the reserve and the budget is
    // 2700000. A limit of 7100000 would give 90000, which the next line raises to 131072.
    const uint32_t budget = static_cast<uint32_t>(0.9 * static_cast<double>(above));
    ms_nAvailableMemorySize = budget < kMinimumImageMemorySize ? kMinimumImageMemorySize : budget;
}

PrintJob::PrintJob(DataStream::IOutputStream& outputStream, IPrintingStatusMonitor& statusMonitor,
                   uint32_t memoryLimit)
    : m_pOutputStream(&outputStream),
      m_pStatusMonitor(&statusMonitor),
      m_nContinuePrint(1),
      m_pDocumentSet(nullptr),
      m_pPrintOptionSet(nullptr),
      m_pPDLComposer(nullptr) {
    SetAvailableMemorySize(memoryLimit);
}

PrintJob::~PrintJob() {
    delete m_pPrintOptionSet;
    // The set came from CopyAlloc, so it is given back through ReleaseAlloc and not deleted.
    if (m_pDocumentSet != nullptr) m_pDocumentSet->ReleaseAlloc();
    DeleteComposer();
}

void PrintJob::DeleteComposer() {
    delete m_pPDLComposer;
    m_pPDLComposer = nullptr;
}

void PrintJob::Prepare(const PrintOptionSet& options) {
    // The old copy is deleted before the new one is made, so the job's own set would otherwise be
    // read after it was freed.
    if (&options == m_pPrintOptionSet) return;
    delete m_pPrintOptionSet;
    m_pPrintOptionSet = new (std::nothrow) PrintOptionSet(options);
    if (m_pPrintOptionSet == nullptr) VPC_LOGE("Error - no memory for the print options. Prepare\n");
}

bool PrintJob::KeepDocuments(const DocumentSet* documents) {
    if (documents == nullptr) return false;
    if (documents == m_pDocumentSet) return true;
    if (m_pDocumentSet != nullptr) m_pDocumentSet->ReleaseAlloc();
    m_pDocumentSet = documents->CopyAlloc();
    if (m_pDocumentSet == nullptr) {
        VPC_LOGE("Error - no memory for the documents. Print\n");
        // The member is null here, so a later call or the destructor does not release the old set
        // twice.
        return false;
    }
    return true;
}

int PrintJob::Print(const DocumentSet* documents) {
    m_pStatusMonitor->Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_START, 0);
    if (!KeepDocuments(documents)) return 0;
    // A composer may still be held from a per-page job that was never ended or whose end failed.
    DeleteComposer();
    m_pPDLComposer = createPDLComposer();
    if (m_pPDLComposer == nullptr) return 0;
    const int printed = m_pPDLComposer->generate(*m_pDocumentSet);
    DeleteComposer();
    return printed != 0 ? 1 : 0;
}

void PrintJob::Cancel() {
    // Cleared before the stream is cancelled, so a composer returning from an interrupted write
    // already finds 0. Nothing in this class sets it back to 1.
    m_nContinuePrint.store(0);
    m_pOutputStream->Cancel();
}

int PrintJob::StartJobPerPage(const PrintOptionSet& options, uint32_t pageCount) {
    Prepare(options);
    DeleteComposer();
    m_pPDLComposer = createPDLComposer();
    if (m_pPDLComposer == nullptr) return 0;
    // Unlike in Print, the start is notified only once a composer exists.
    m_pStatusMonitor->Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_START, 0);
    return m_pPDLComposer->startPrintPerPage(pageCount) != 0 ? 1 : 0;
}

int PrintJob::PrintPerPage(const DocumentSet* documents) {
    // The composer test comes first, so a call without a started job leaves the document copy
    // untouched.
    if (m_pPDLComposer == nullptr || !KeepDocuments(documents)) return 0;
    return m_pPDLComposer->generatePerPage(*documents) != 0 ? 1 : 0;
}

int PrintJob::EndJobPerPage(uint32_t pageCount) {
    if (m_pPDLComposer == nullptr) return 0;
    if (m_pPDLComposer->endPrintPerPage(pageCount) == 0) return 0;
    DeleteComposer();
    return 1;
}

}  // namespace VelmoraPDLComposer
