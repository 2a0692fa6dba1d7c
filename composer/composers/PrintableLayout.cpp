// The base layout step of the raster composers: placing each page's images
// in the frames of the sheet. The placement itself (frames, crop, scale and
// rotation per image) is not part of this library yet, so the step refuses
// the job rather than print pages that were not laid out. The direct-print
// composer has a layout step of its own and does not come here.
#include "composer/common/NativeLog.h"
#include "composer/composers/IPDLComposer.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

int IPDLComposer::composePrintableLayout(const DocumentSet&) {
    m_documentSet.RemoveAll();
    VPC_LOGE("Error - printable layout is not available. composePrintableLayout\n");
    notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
    return 0;
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
