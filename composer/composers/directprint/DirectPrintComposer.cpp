#include "composer/composers/directprint/DirectPrintComposer.h"

#include <new>

#include "composer/common/FileUtil.h"
#include "composer/common/NativeLog.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace DirectPrintComposer {

using DataStream::IPrintingStatusMonitor;
using PageData::DocumentSetIterator;
using PrintOptionAttribute::IPrintOptionAttribute;

namespace {

// The frame's number for the job and its pages: a direct-print job reports
// documents, not printed pages.
constexpr uint32_t kJobNotifyValue = 1;
constexpr uint32_t kPageNotifyValue = 0;

}  // namespace

// Only text and file bytes are written, so the byte order plays no part.
DirectPrintComposer::DirectPrintComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                                         const std::atomic<int32_t>& continueFlag,
                                         IPrintingStatusMonitor& statusMonitor)
    : IPDLComposer(options, new (std::nothrow) DataStream::OutputDataStreamLittleEndian(stream), continueFlag,
                   statusMonitor),
      m_util(m_pDataOutput),
      m_ulFileSize(0),
      m_ulWrittenSize(0),
      m_ulNotifyStep(0),
      m_ulNextNotifySize(0),
      m_pOpenDocument(nullptr) {}

DirectPrintComposer::~DirectPrintComposer() {
    closeDocumentFile();
    delete m_pDataOutput;
    m_pDataOutput = nullptr;
}

const PageData::DirectPrintDoc* DirectPrintComposer::AsDirectPrintDoc(const IDocument* document) {
    if (document == nullptr || document->m_nDocumentType != IDocument::DOCUMENT_TYPE_DIRECTPRINT)
        return nullptr;
    return static_cast<const DirectPrintDoc*>(document);
}

int DirectPrintComposer::writeCopiesPJL(const PrintOptionSet& options) const {
    return IPDLComposer::writeCopiesPJL(options);
}

int DirectPrintComposer::prepareToPrint() {
    if (IPDLComposer::prepareToPrint() == 0) return 0;
    if (m_printOptionSet.Get(IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA) == nullptr ||
        m_printOptionSet.Get(IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY) == nullptr) {
        VPC_LOGE("Error - Media or Chromaticity option is missing\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    return 1;
}

int DirectPrintComposer::beginJob(uint32_t) {
    return IPDLComposer::beginJob(kJobNotifyValue);
}

int DirectPrintComposer::endJob(uint32_t) {
    return IPDLComposer::endJob(kJobNotifyValue);
}

int DirectPrintComposer::composePrintableLayout(const DocumentSet& documents) {
    m_documentSet.RemoveAll();
    DocumentSetIterator* iterator = documents.CreateIterator();
    if (iterator == nullptr) {
        VPC_LOGE("Error - pIterPages is null. composePrintableLayout\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    bool added = true;
    while (added && iterator->HasNext()) {
        const IDocument* document = iterator->Next();
        if (AsDirectPrintDoc(document) != nullptr) added = m_documentSet.Add(*document);
    }
    PageData::DeleteIterator(iterator);
    if (!added) {
        VPC_LOGE("Error - a document could not be kept. composePrintableLayout\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    return 1;
}

int DirectPrintComposer::beginPage(uint32_t, const IDocument* document, uint16_t copies) {
    if (IPDLComposer::beginPage(kPageNotifyValue, document, copies) == 0) return 0;
    const DirectPrintDoc* doc = AsDirectPrintDoc(document);
    if (doc == nullptr) {
        VPC_LOGE("Error - Document this is not Page\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    // A file that cannot be sent fails the document before its PJL job is
    // opened, so that the printer is never left inside a job without data.
    if (!openDocumentFile(doc)) return 0;
    if (!m_util.WriteUEL() || WritePJL() == 0 || !m_util.WritePJL(m_printOptionSet, doc, m_ulFileSize)) {
        closeDocumentFile();
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

int DirectPrintComposer::printPage(const IDocument* document) {
    if (IPDLComposer::printPage(document) == 0) return 0;
    const DirectPrintDoc* doc = AsDirectPrintDoc(document);
    if (doc == nullptr) {
        VPC_LOGE("Error - Document this is not PDF file\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    return directPrintDoc(doc) != 0 ? 1 : 0;
}

int DirectPrintComposer::endPage(uint32_t, const IDocument* document, uint16_t copies) {
    if (IPDLComposer::endPage(kPageNotifyValue, document, copies) == 0) return 0;
    if (!m_util.WriteUEL()) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

bool DirectPrintComposer::openDocumentFile(const DirectPrintDoc* document) {
    closeDocumentFile();
    const DocumentFile::Enum_OpenResult result = m_documentFile.Open(document->GetFileFullPath());
    if (result != DocumentFile::OPEN_OK) {
        VPC_LOGE("Error - the document %s cannot be sent: %s\n", document->GetFileFullPath().GetString(),
                 DocumentFileProblem(result));
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE);
        return false;
    }
    m_pOpenDocument = document;
    m_ulFileSize = m_documentFile.GetSize();
    return true;
}

void DirectPrintComposer::closeDocumentFile() {
    m_documentFile.Close();
    m_pOpenDocument = nullptr;
}

int DirectPrintComposer::directPrintDoc(const DirectPrintDoc* document) {
    if (document == nullptr || m_pDataOutput == nullptr) return 0;
    // The file beginPage opened and measured for this document; opened
    // here when the document is sent without it.
    if ((m_pOpenDocument != document || !m_documentFile.IsOpen()) && !openDocumentFile(document)) return 0;
    m_ulWrittenSize = 0;
    m_ulNotifyStep = m_ulFileSize / 100;
    m_ulNextNotifySize = m_ulNotifyStep;
    const bool sent = PlatformDependent::WriteOpenFileToStream_Use_Notifier_VPC(*m_pDataOutput,
                                                                                m_documentFile.Get(), *this);
    closeDocumentFile();
    if (!sent) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

void DirectPrintComposer::NotifyWriteStatus(unsigned long bytes) {
    m_ulWrittenSize += static_cast<uint32_t>(bytes);
    if (m_ulFileSize == 0 || m_ulWrittenSize < m_ulNextNotifySize) return;
    m_ulNextNotifySize += m_ulNotifyStep;
    double percent = static_cast<double>(m_ulWrittenSize) / static_cast<double>(m_ulFileSize) * 100.0;
    if (percent > 4294967295.0) percent = 4294967295.0;  // a file that grew while being sent
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_PROGRESS,
           static_cast<long>(static_cast<uint32_t>(percent)));
}

}  // namespace DirectPrintComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
