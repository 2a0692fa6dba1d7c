// Direct print of the photo file: the pass-through that every other job is
// measured against, and a plain copy of the file for the floor under it.
#include "bench/whole_job/WholeJobCase.h"
#include "composer/common/VPC_String.h"
#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/DirectPrintDoc.h"

namespace vpc_bench {
namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PageData::DirectPrintDoc;

bool MakeDirectPrint(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    AddPageOptions(options, PDLType::PDLTYPE_DIRECTPRINT, 600, true, input);
    return documents.Add(
        DirectPrintDoc(VPC_String(input.imagePath.c_str()), DirectPrintDoc::DIRECTPRINT_TYPE_JPEG, 1, 1));
}

WholeJobCaseRegistrar directPrint(
    {"direct-print", "direct print (pass-through)", {}, {}, false, MakeDirectPrint});

}  // namespace
}  // namespace vpc_bench
