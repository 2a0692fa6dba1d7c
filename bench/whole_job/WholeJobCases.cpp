// The case registry and the option and page helpers the cases share.
#include "bench/whole_job/WholeJobCase.h"

#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/Page.h"

namespace vpc_bench {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PageData::FileImageData;
using VelmoraPDLComposer::PageData::ImageData;
using VelmoraPDLComposer::PageData::Page;

std::vector<WholeJobCase>& WholeJobCases() {
    static std::vector<WholeJobCase> cases;
    return cases;
}

void AddA4Options(PrintOptionSet& options, int pdlType, int dpi, bool colour, const WholeJobInput& input) {
    options.Add(Chromaticity(colour ? Chromaticity::CHROMATICITY_COLOR : Chromaticity::CHROMATICITY_MONOCHROME));
    options.Add(Media(Media::MEDIASIZE_A4, Media::MEDIATYPE_NORMAL, VPC_SIZE{2480, 3508},
                      VPC_MARGIN{50, 50, 50, 50}, 0));
    options.Add(Resolution(static_cast<uint32_t>(dpi), static_cast<uint32_t>(dpi)));
    options.Add(
        Orientation(input.rotated ? Orientation::ORIENTATION_LANDSCAPE : Orientation::ORIENTATION_PORTRAIT));
    options.Add(PDLType(static_cast<PDLType::Enum_PDLType>(pdlType)));
    options.Add(TempFolder(input.tempDir.c_str(), "job"));
}

bool AddImagePage(DocumentSet& documents, const std::string& path) {
    Page page;
    return page.Add(FileImageData(VPC_String(path.c_str()), ImageData::IMAGE_ROTATE_0)) && documents.Add(page);
}

}  // namespace vpc_bench
