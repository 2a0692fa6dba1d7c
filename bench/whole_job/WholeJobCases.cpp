// The case registry, the paper sizes and the option and page helpers the
// cases share.
#include <strings.h>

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

// The list is a function-local static, built on the first call, so a registrar in another source
// file can add its case during static initialisation, whichever file is initialised first.
std::vector<WholeJobCase>& WholeJobCases() {
    static std::vector<WholeJobCase> cases;
    return cases;
}

// The result points into a static table, so callers may keep it for the whole run.
const Paper* FindPaper(const std::string& name) {
    // Sizes are pixels at 300 dpi: A4 is 210 mm wide, and 210 / 25.4 * 300 gives 2480.
    static const Paper papers[] = {
        {"A5", Media::MEDIASIZE_A5, 1748, 2480, "a5"},
        {"A4", Media::MEDIASIZE_A4, 2480, 3508, "a4"},
        {"A3", Media::MEDIASIZE_A3, 3508, 4961, "a3"},
        {"Letter", Media::MEDIASIZE_LETTER, 2550, 3300, "letter"},
    };
    for (const Paper& p : papers) {
        if (strcasecmp(p.name, name.c_str()) == 0) return &p;
    }
    return nullptr;
}

void AddPageOptions(PrintOptionSet& options, int pdlType, int dpi, bool colour, const WholeJobInput& input) {
    // The fallback is dereferenced unchecked, so the table must keep its "A4" entry.
    const Paper& paper = input.paper != nullptr ? *input.paper : *FindPaper("A4");
    options.Add(
        Chromaticity(colour ? Chromaticity::CHROMATICITY_COLOR : Chromaticity::CHROMATICITY_MONOCHROME));
    // The page size goes in at 300 dpi whatever `dpi` is: A4 stays 2480 x 3508 in a 600-dpi job.
    options.Add(Media(static_cast<Media::Enum_MediaSize>(paper.media), Media::MEDIATYPE_NORMAL,
                      VPC_SIZE{static_cast<int>(paper.width300), static_cast<int>(paper.height300)},
                      VPC_MARGIN{50, 50, 50, 50}, 0));
    options.Add(Resolution(static_cast<uint32_t>(dpi), static_cast<uint32_t>(dpi)));
    // Only the orientation turns the picture; the media size stays portrait and AddImagePage adds
    // the image unrotated.
    options.Add(
        Orientation(input.rotated ? Orientation::ORIENTATION_LANDSCAPE : Orientation::ORIENTATION_PORTRAIT));
    options.Add(PDLType(static_cast<PDLType::Enum_PDLType>(pdlType)));
    options.Add(TempFolder(input.tempDir.c_str(), "job"));
}

bool AddImagePage(DocumentSet& documents, const std::string& path) {
    Page page;
    // The page joins the documents only after it has accepted the image.
    return page.Add(FileImageData(VPC_String(path.c_str()), ImageData::IMAGE_ROTATE_0)) &&
           documents.Add(page);
}

}  // namespace vpc_bench
