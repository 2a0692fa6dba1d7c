// PCL XL jobs of the photo, fit to A4 at 600 dpi, one per compression type:
// delta-row and run-length bands (the targets: at most half of Ghostscript's
// pxlcolor time unrotated), JPEG bands, and the whole-image JPEG, which for
// a JPEG file is the file passed through (the target: at most twice the
// time of copying the file).
#include "bench/whole_job/WholeJobCase.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionAttributes.h"

namespace vpc_bench {
namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;

bool MakePclxl(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents,
               PCL6TypeInfo::Enum_CompressionType compression) {
    AddA4Options(options, PDLType::PDLTYPE_PCL6, 600, true, input);
    return options.Add(PDLType(PDLType::PDLTYPE_PCL6, PCL6TypeInfo(compression))) &&
           AddImagePage(documents, input.imagePath);
}

bool MakeDeltaRow(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    return MakePclxl(input, options, documents, PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW);
}
bool MakeJpegBands(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    return MakePclxl(input, options, documents, PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND);
}
bool MakeJpegImage(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    return MakePclxl(input, options, documents, PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE);
}
bool MakeRle(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    return MakePclxl(input, options, documents, PCL6TypeInfo::COMPRESSIONTYPE_RLE);
}

WholeJobCaseRegistrar deltaRow({"pclxl-deltarow", "PCL XL delta row", "pxlcolor", "600", true, MakeDeltaRow});
WholeJobCaseRegistrar jpegBands({"pclxl-jpeg-bands", "PCL XL JPEG bands", "pxlcolor", "600", true,
                                 MakeJpegBands});
WholeJobCaseRegistrar jpegImage({"pclxl-jpeg-image", "PCL XL whole JPEG (pass-through)", "pxlcolor", "600",
                                 true, MakeJpegImage});
WholeJobCaseRegistrar rle({"pclxl-rle", "PCL XL RLE", "pxlcolor", "600", true, MakeRle});

}  // namespace
}  // namespace vpc_bench
