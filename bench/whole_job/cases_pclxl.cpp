// PCL XL jobs of the photo, fit to the page at 600 dpi, one per compression
// type: delta-row and run-length bands, JPEG bands, and the whole-image
// JPEG, which for a JPEG file is the file passed through.
//
// Ghostscript's pxlcolor does not rasterise a placed photo: it sends the
// source image as it is (run-length coded, the same bytes on any paper), so
// it stands beside every row as a pass-through. The rasterising peers are
// a 24-bit RGB raster of the page: PackBits-coded TIFF for the delta-row
// and run-length bands, a JPEG of the page for the JPEG bands. The
// whole-image JPEG is a pass-through itself and has pxlcolor as its peer.
#include "bench/whole_job/WholeJobCase.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionAttributes.h"

namespace vpc_bench {
namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;

bool MakePclxl(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents,
               PCL6TypeInfo::Enum_CompressionType compression) {
    AddPageOptions(options, PDLType::PDLTYPE_PCL6, 600, true, input);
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

constexpr GsPeer kPxlcolor{"pxlcolor", "-sDEVICE=pxlcolor", "600"};
constexpr GsPeer kRgbRaster{"tiff24nc pack", "-sDEVICE=tiff24nc -sCompression=pack", "600"};
constexpr GsPeer kJpegRaster{"jpeg", "-sDEVICE=jpeg", "600"};

WholeJobCaseRegistrar deltaRow({"pclxl-deltarow", "PCL XL delta row", kRgbRaster, kPxlcolor, true,
                                MakeDeltaRow});
WholeJobCaseRegistrar jpegBands({"pclxl-jpeg-bands", "PCL XL JPEG bands", kJpegRaster, kPxlcolor, true,
                                 MakeJpegBands});
WholeJobCaseRegistrar jpegImage(
    {"pclxl-jpeg-image", "PCL XL whole JPEG (pass-through)", {}, kPxlcolor, true, MakeJpegImage});
WholeJobCaseRegistrar rle({"pclxl-rle", "PCL XL RLE", kRgbRaster, kPxlcolor, true, MakeRle});

}  // namespace
}  // namespace vpc_bench
