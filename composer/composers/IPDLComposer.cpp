// The composer frame: generate and its stages, the page loop, the copy and
// collation rules and the status notifications of the base steps.
#include "composer/composers/IPDLComposer.h"

#include "composer/common/NativeLog.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using DataStream::IPrintingStatusMonitor;
using PageData::DocumentSetIterator;
using PrintOptionAttribute::Collate;
using PrintOptionAttribute::Copies;
using PrintOptionAttribute::Duplex;
using PrintOptionAttribute::IPrintOptionAttribute;

IPDLComposer::IPDLComposer(PrintOptionSet& options, IDataOutput* dataOutput,
                           const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor)
    : m_usJobCopies(0),
      m_usUnCollateCopies(0),
      m_ulTotalPageCount(0),
      m_ulCurrentPageNo(0),
      m_documentSet(),
      m_printOptionSet(options),
      m_pDataOutput(dataOutput),
      m_continueFlag(continueFlag),
      m_statusMonitor(statusMonitor),
      m_nCollate(1),
      m_nNextTempFileNumber(kFirstTempFileNumber) {}

IPDLComposer::~IPDLComposer() = default;

void IPDLComposer::notify(IPrintingStatusMonitor::Enum_PrintingStatusType type, long value) {
    m_statusMonitor.Notify(type, value);
}

void IPDLComposer::notifyBandProgress(uint32_t bandIndex, uint32_t bandCount) {
    const double percent = static_cast<double>(bandIndex) / bandCount * 100;
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_PROGRESS,
           static_cast<long>(static_cast<uint32_t>(percent)));
}

// --- Base steps ---

int IPDLComposer::prepareToPrint() {
    setCollateAuto();
    if (!securePrintFieldsFit()) {
        VPC_LOGE("Error - a secure print identifier or password does not fit its PJL field unchanged\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    return 1;
}

int IPDLComposer::beginJob(uint32_t totalPageCount) {
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_BEGIN_JOB, totalPageCount);
    return 1;
}

int IPDLComposer::endJob(uint32_t totalPageCount) {
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_END_JOB, totalPageCount);
    return 1;
}

int IPDLComposer::beginPage(uint32_t pageNo, const IDocument*, uint16_t) {
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_BEGIN_PAGE, pageNo);
    return 1;
}

int IPDLComposer::endPage(uint32_t pageNo, const IDocument*, uint16_t) {
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_END_PAGE, pageNo);
    return 1;
}

int IPDLComposer::printBlankPage() {
    return 1;
}

void IPDLComposer::finishPrint() {}

void IPDLComposer::notifyCanceled() {
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_CANCELED, 0);
}

void IPDLComposer::notifyOutputStreamERRORorCanceled() {
    if (isContinue()) {
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUTPUT_STREAM);
    } else {
        notifyCanceled();
    }
}

void IPDLComposer::notifyError(uint32_t errorCode) {
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_ERROR, static_cast<long>(errorCode));
}

VPC_POSITION IPDLComposer::getStartPosBaseOnPDL() {
    return VPC_POSITION{0, 0};
}

int IPDLComposer::printPage(const IDocument*) {
    return 1;
}

// --- Copies and collation ---

void IPDLComposer::setCollateAuto() {
    const Collate* collate =
        GetOption<Collate>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_COLLATE);
    m_nCollate = (collate == nullptr || collate->GetValue() == Collate::COLLATE_SET_COPIES) ? 1 : 0;
}

uint16_t IPDLComposer::getCopies() const {
    const Collate* collate =
        GetOption<Collate>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_COLLATE);
    if (collate != nullptr && collate->GetValue() == Collate::COLLATE_PRINTER_COPIES) return 1;
    const Copies* copies = GetOption<Copies>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_COPIES);
    return copies == nullptr ? 1 : copies->GetValue();
}

void IPDLComposer::initPageCntInfo(uint32_t pageCount) {
    const uint16_t copies = getCopies();
    if (m_nCollate == 1) {
        m_usJobCopies = copies;
        m_usUnCollateCopies = 1;
    } else {
        m_usJobCopies = 1;
        m_usUnCollateCopies = copies;
    }
    m_ulTotalPageCount = static_cast<uint32_t>(copies) * pageCount;
    m_ulCurrentPageNo = 1;
}

bool IPDLComposer::isDuplex() const {
    const Duplex* duplex = GetOption<Duplex>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX);
    if (duplex == nullptr) return false;
    const Duplex::Enum_Duplex value = duplex->GetValue();
    return value == Duplex::DUPLEX_LONG_EDGE || value == Duplex::DUPLEX_SHORT_EDGE ||
           value == Duplex::DUPLEX_ON;
}

// --- The frame ---

int IPDLComposer::generate(const DocumentSet& documents) {
    if (prepareToPrint() == 0) return 0;
    if (composePrintableLayout(documents) == 0) {
        finishPrint();
        return 0;
    }
    initPageCntInfo(m_documentSet.GetTotalPageCnt());
    if (startComposer() == 0) return 0;
    if (generateData(documents) == 0) return 0;
    return finishComposer() != 0 ? 1 : 0;
}

int IPDLComposer::startPrintPerPage(uint32_t pageCount) {
    if (prepareToPrint() == 0) return 0;
    initPageCntInfo(pageCount);
    return startComposer();
}

int IPDLComposer::generatePerPage(const DocumentSet& documents) {
    if (composePrintableLayout(documents) == 0) {
        finishPrint();
        return 0;
    }
    return generateData(documents);
}

int IPDLComposer::endPrintPerPage(uint32_t) {
    return finishComposer();
}

int IPDLComposer::startComposer() {
    if (m_pDataOutput == nullptr) {
        VPC_LOGE("Error - no data output. startComposer\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        finishPrint();
        return 0;
    }
    if (!m_pDataOutput->Open()) {
        notifyOutputStreamERRORorCanceled();
        finishPrint();
        return 0;
    }
    return beginJob(m_ulTotalPageCount) != 0 ? 1 : 0;
}

int IPDLComposer::finishComposer() {
    if (m_pDataOutput == nullptr) {
        finishPrint();
        return 0;
    }
    int result = endJob(m_ulTotalPageCount) != 0 ? 1 : 0;
    if (!m_pDataOutput->Close()) {
        notifyOutputStreamERRORorCanceled();
        result = 0;
    }
    finishPrint();
    return result;
}

int IPDLComposer::generateData(const DocumentSet&) {
    if (!isContinue()) {
        notifyCanceled();
        finishPrint();
        return 0;
    }
    if (m_pDataOutput == nullptr) {
        VPC_LOGE("Error - no data output. Generate\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    return printDocumentPasses();
}

int IPDLComposer::printDocumentPasses() {
    const bool duplex = isDuplex();
    // Sides put out so far plus one, over all passes: when it is even, the
    // last sheet has a free back that a new pass must not print on.
    uint32_t side = 1;
    for (uint32_t pass = 0; pass < m_usJobCopies; ++pass) {
        DocumentSetIterator* iterator = m_documentSet.CreateIterator();
        if (iterator == nullptr) {
            VPC_LOGE("Error - pIterPages is null. Generate\n");
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
            return 0;
        }
        if (side % 2 == 0 && duplex) {
            // A blank back that failed has sent its own notification; the
            // job stops there rather than answer success for it.
            if (printBlankPage() == 0) {
                PageData::DeleteIterator(iterator);
                return 0;
            }
            ++side;
        }
        bool passOk = true;
        while (passOk && iterator->HasNext()) {
            const IDocument* document = iterator->Next();
            if (!isContinue()) {
                notifyCanceled();
                passOk = false;
            } else if (!m_pDataOutput->IsConnect()) {
                notifyOutputStreamERRORorCanceled();
                passOk = false;
            } else if (beginPage(m_ulCurrentPageNo, document, m_usUnCollateCopies) == 0 ||
                       printPage(document) == 0 ||
                       endPage(m_ulCurrentPageNo, document, m_usUnCollateCopies) == 0) {
                passOk = false;  // the failing step has sent its own notification
            } else {
                ++m_ulCurrentPageNo;
                ++side;
            }
        }
        PageData::DeleteIterator(iterator);
        if (!passOk) return 0;
    }
    return 1;
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
