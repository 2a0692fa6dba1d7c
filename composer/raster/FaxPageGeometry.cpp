#include "composer/raster/FaxPageGeometry.h"

#include <cstdint>

#include "composer/options/Media.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/PDLType.h"
#include "composer/options/PDLTypeInfos.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace FaxPageGeometry {

using PrintOptionAttribute::FAXTypeInfo;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::PDLType;

namespace {

struct FaxPaper {
    int32_t paperSize;
    uint32_t width;
    uint32_t standardLines;
    uint32_t fineLines;
};

constexpr FaxPaper kFaxPapers[] = {
    {Media::MEDIASIZE_LETTER, 1728, 1079, 2181}, {Media::MEDIASIZE_LEGAL, 1728, 1373, 2776},
    {Media::MEDIASIZE_A3, 2432, 1660, 3354},     {Media::MEDIASIZE_A4, 1728, 1179, 2383},
    {Media::MEDIASIZE_JISB4, 2048, 1402, 2834},
};

const Media* MediaOf(const PrintOptionSet& options) {
    return GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
}

const FaxPaper* PaperOf(const PrintOptionSet& options) {
    const Media* media = MediaOf(options);
    if (media == nullptr) return nullptr;
    for (const FaxPaper& paper : kFaxPapers) {
        if (paper.paperSize == media->GetPaperSizeID()) return &paper;
    }
    return nullptr;
}

bool UsableMedia(const Media* media) {
    return media != nullptr && media->GetMediaWidth() > 0 && media->GetMediaHeight() > 0;
}

}  // namespace

uint32_t getFaxWidth(const PrintOptionSet& options) {
    const FaxPaper* paper = PaperOf(options);
    return paper != nullptr ? paper->width : 0;
}

uint32_t getFaxRealHeight(const PrintOptionSet& options) {
    const FaxPaper* paper = PaperOf(options);
    if (paper == nullptr) return 0;
    const auto* pdl = GetOption<PDLType>(options, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE);
    const auto* fax = pdl != nullptr && pdl->GetValue() == PDLType::PDLTYPE_FAX
                          ? static_cast<const FAXTypeInfo*>(pdl->GetPDLTypeInfo())
                          : nullptr;
    const bool standard = fax != nullptr && fax->GetQualityType() == FAXTypeInfo::QUALITYTYPE_STANDARD;
    return standard ? paper->standardLines : paper->fineLines;
}

uint32_t getFaxHeight(const PrintOptionSet& options) {
    const Media* media = MediaOf(options);
    if (!UsableMedia(media)) return 0;
    const double height =
        getFaxWidth(options) * (double(media->GetMediaHeight()) / double(media->GetMediaWidth()));
    return height < double(INT32_MAX) ? static_cast<uint32_t>(height) : 0;
}

double getScaleRateX(const PrintOptionSet& options) {
    const Media* media = MediaOf(options);
    if (!UsableMedia(media)) return 0;
    return double(getFaxWidth(options)) / double(media->GetMediaWidth());
}

double getScaleRateY(const PrintOptionSet& options) {
    const Media* media = MediaOf(options);
    if (!UsableMedia(media)) return 0;
    return double(getFaxHeight(options)) / double(media->GetMediaHeight());
}

}  // namespace FaxPageGeometry
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
