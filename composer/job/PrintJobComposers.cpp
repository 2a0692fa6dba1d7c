// The composer of each PDL type: 1 PCL XL, 2 VPL, 3 direct print, 4
// PCL3GUI, 5 FAX. Any other type answers null, so the job prints nothing
// and answers 0.
#include <new>

#include "composer/composers/directprint/DirectPrintComposer.h"
#include "composer/composers/fax/FAXComposer.h"
#include "composer/composers/pcl3gui/PCL3GUIComposer.h"
#include "composer/composers/pclxl/PCL6Composer.h"
#include "composer/composers/vpl/VPLComposer.h"
#include "composer/job/PrintJob.h"
#include "composer/options/PDLType.h"

namespace VelmoraPDLComposer {

using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::PDLType;

// Picks the composer class from the PDL type option and builds it on the job's own members, so the
// job must outlive the result. The caller owns the object; the job's methods store it in
// m_pPDLComposer and free it through DeleteComposer.
PDLComposer::IPDLComposer* PrintJob::createPDLComposer() {
    if (m_pPrintOptionSet == nullptr) return nullptr;
    // The cast relies on the set holding a PDLType object under this attribute type. The options
    // reader adds none for a type it does not know, and the null test below covers that.
    const auto* pdlType =
        static_cast<const PDLType*>(m_pPrintOptionSet->Get(IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE));
    if (pdlType == nullptr) return nullptr;
    switch (pdlType->GetValue()) {
        case PDLType::PDLTYPE_VPL:
            // A failed nothrow allocation yields null, which callers handle just like an
            // unsupported type: Print and StartJobPerPage answer 0. The continue flag handed over
            // is the job's own atomic, the one Cancel clears.
            return new (std::nothrow) PDLComposer::VPLComposer::VPLComposer(
                *m_pPrintOptionSet, *m_pOutputStream, m_nContinuePrint, *m_pStatusMonitor);
        case PDLType::PDLTYPE_PCL3GUI:
            return new (std::nothrow) PDLComposer::PCL3GUIComposer::PCL3GUIComposer(
                *m_pPrintOptionSet, *m_pOutputStream, m_nContinuePrint, *m_pStatusMonitor);
        case PDLType::PDLTYPE_PCL6:
            return new (std::nothrow) PDLComposer::PCL6Composer::PCL6Composer(
                *m_pPrintOptionSet, *m_pOutputStream, m_nContinuePrint, *m_pStatusMonitor);
        case PDLType::PDLTYPE_DIRECTPRINT:
            return new (std::nothrow) PDLComposer::DirectPrintComposer::DirectPrintComposer(
                *m_pPrintOptionSet, *m_pOutputStream, m_nContinuePrint, *m_pStatusMonitor);
        case PDLType::PDLTYPE_FAX:
            return new (std::nothrow) PDLComposer::FAXComposer::FAXComposer(
                *m_pPrintOptionSet, *m_pOutputStream, m_nContinuePrint, *m_pStatusMonitor);
        default:
            return nullptr;
    }
}

}  // namespace VelmoraPDLComposer
