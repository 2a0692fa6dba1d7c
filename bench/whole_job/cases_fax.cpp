// The FAX job: the photo fit to a fax page of the paper in fine quality (on
// A4 1728 x 2383 at 203 x 196 dpi, CCITT Group 4), written as a page file
// into the run's private folder; beside Ghostscript's Group 4 TIFF device
// at 204 x 196 dpi, which halftones and codes G4 pages as well. A fax page
// has a width for A4, A3 and Letter, none for A5.
#include "bench/whole_job/WholeJobCase.h"
#include "composer/common/VPC_String.h"
#include "composer/options/PrintOptionAttributes.h"

namespace vpc_bench {
namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::Common::Util::VPC_String;

bool MakeFaxFine(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    AddPageOptions(options, PDLType::PDLTYPE_FAX, 300, true, input);
    const FAXTypeInfo fax(FAXTypeInfo::QUALITYTYPE_FINE, VPC_String(input.tempDir.c_str()), VPC_String("P"));
    return options.Add(PDLType(PDLType::PDLTYPE_FAX, fax)) && AddImagePage(documents, input.imagePath);
}

WholeJobCaseRegistrar faxFine({"fax-fine",
                               "FAX fine (G4 page file)",
                               {"tiffg4", "-sDEVICE=tiffg4", "204x196"},
                               {},
                               true,
                               MakeFaxFine,
                               "A4 A3 Letter"});

}  // namespace
}  // namespace vpc_bench
