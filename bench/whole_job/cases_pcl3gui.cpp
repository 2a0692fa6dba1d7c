// The PCL3GUI composer on the photo: one colour page at 600 dpi, Mode 10
// rows of 24-bit RGB bands, beside Ghostscript's generic PCL-3 device in
// its CMYK colour model (a colour raster of the page, halftoned and
// compressed; its default model is gray, one plane only).
#include "bench/whole_job/WholeJobCase.h"
#include "composer/options/PDLType.h"

namespace vpc_bench {
namespace {

using VelmoraPDLComposer::PrintOptionAttribute::PDLType;

bool MakePcl3gui(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    AddPageOptions(options, PDLType::PDLTYPE_PCL3GUI, 600, true, input);
    return AddImagePage(documents, input.imagePath);
}

WholeJobCaseRegistrar pcl3gui({"pcl3gui",
                               "PCL3GUI Mode 10 colour",
                               {"pcl3 CMYK", "-sDEVICE=pcl3 -sColourModel=CMYK", "600"},
                               {},
                               true,
                               MakePcl3gui});

}  // namespace
}  // namespace vpc_bench
