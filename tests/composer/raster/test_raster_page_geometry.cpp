// The page numbers the raster composers share: resolution factors by PDL
// type, and the FAX page of each paper size and quality.
#include <gtest/gtest.h>

#include "composer/common/VPC_String.h"
#include "composer/options/Media.h"
#include "composer/options/PDLType.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/raster/FaxPageGeometry.h"
#include "composer/raster/ResolutionFactors.h"

namespace {

using namespace VelmoraPDLComposer;
using namespace VelmoraPDLComposer::PDLComposer;
using namespace VelmoraPDLComposer::PrintOptionAttribute;

}  // namespace

TEST(RasterPageGeometry, ResolutionFactorsByPdlType) {
    const int kNone = 0;
    const struct Case {
        PDLType::Enum_PDLType pdl;
        uint32_t x, y;  // kNone: no Resolution option
        double fx, fy;  // resolution factors
        double lx, ly;  // layout factors
        bool printable;
    } cases[] = {
        {PDLType::PDLTYPE_PCL6, kNone, kNone, 2, 2, 2, 2, true},
        {PDLType::PDLTYPE_PCL6, 600, 600, 2, 2, 2, 2, true},
        {PDLType::PDLTYPE_PCL3GUI, 1200, 600, 4, 2, 4, 2, true},
        {PDLType::PDLTYPE_PCL3GUI, 599, 300, 1, 1, 1, 1, true},
        {PDLType::PDLTYPE_PCL6, 150, 600, 0, 2, 0, 2, false},
        {PDLType::PDLTYPE_VPL, 600, 600, 2, 2, 1, 1, true},
        {PDLType::PDLTYPE_VPL, 200, 200, 0, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        PrintOptionSet options;
        options.Add(PDLType(c.pdl));
        if (c.x != kNone) options.Add(Resolution(c.x, c.y));
        const ResolutionFactors f = GetResolutionFactors(options);
        const ResolutionFactors l = GetLayoutResolutionFactors(options);
        EXPECT_EQ(c.fx, f.x) << c.pdl << " " << c.x;
        EXPECT_EQ(c.fy, f.y) << c.pdl << " " << c.x;
        EXPECT_EQ(c.lx, l.x) << c.pdl << " " << c.x;
        EXPECT_EQ(c.ly, l.y) << c.pdl << " " << c.x;
        EXPECT_EQ(c.printable, IsPrintableResolution(options)) << c.pdl << " " << c.x;
    }
}

// The default Media (A4, 2480 x 3507 dots): fax width 1728, painted height
// 1728 x 3507 / 2480 = 2443, 1179 lines standard and 2383 fine.
TEST(RasterPageGeometry, FaxPageOfEachPaperAndQuality) {
    const struct Case {
        int paper;
        int32_t width, height;  // dots
        int quality;            // 0: no FAX type info
        uint32_t faxWidth, faxHeight, lines;
    } cases[] = {
        {Media::MEDIASIZE_A4, 2480, 3507, FAXTypeInfo::QUALITYTYPE_STANDARD, 1728, 2443, 1179},
        {Media::MEDIASIZE_A4, 2480, 3507, FAXTypeInfo::QUALITYTYPE_FINE, 1728, 2443, 2383},
        {Media::MEDIASIZE_A4, 2480, 3507, 3, 1728, 2443, 2383},  // any other quality is fine
        {Media::MEDIASIZE_LETTER, 2550, 3300, FAXTypeInfo::QUALITYTYPE_STANDARD, 1728, 2236, 1079},
        {Media::MEDIASIZE_LEGAL, 2550, 4200, FAXTypeInfo::QUALITYTYPE_FINE, 1728, 2846, 2776},
        {Media::MEDIASIZE_A3, 3508, 4961, FAXTypeInfo::QUALITYTYPE_STANDARD, 2432, 3439, 1660},
        {Media::MEDIASIZE_JISB4, 3035, 4299, 0, 2048, 2900, 2834},
        {Media::MEDIASIZE_A6, 1240, 1748, FAXTypeInfo::QUALITYTYPE_STANDARD, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PrintOptionSet options;
        options.Add(Media(c.paper, {c.width, c.height}, {0, 0, 0, 0}, 0));
        if (c.quality != 0) {
            options.Add(
                PDLType(PDLType::PDLTYPE_FAX,
                        FAXTypeInfo(static_cast<FAXTypeInfo::Enum_QualityType>(c.quality), "/f", "p")));
        } else {
            options.Add(PDLType(PDLType::PDLTYPE_FAX));
        }
        EXPECT_EQ(c.faxWidth, FaxPageGeometry::getFaxWidth(options)) << c.paper;
        EXPECT_EQ(c.faxHeight, FaxPageGeometry::getFaxHeight(options)) << c.paper;
        EXPECT_EQ(c.lines, FaxPageGeometry::getFaxRealHeight(options)) << c.paper;
        EXPECT_DOUBLE_EQ(double(c.faxWidth) / c.width, FaxPageGeometry::getScaleRateX(options)) << c.paper;
        EXPECT_DOUBLE_EQ(double(c.faxHeight) / c.height, FaxPageGeometry::getScaleRateY(options)) << c.paper;
        const ResolutionFactors l = GetLayoutResolutionFactors(options);
        EXPECT_DOUBLE_EQ(FaxPageGeometry::getScaleRateX(options), l.x);
    }
    // Without a usable Media option there is no fax page.
    PrintOptionSet none;
    EXPECT_EQ(0u, FaxPageGeometry::getFaxWidth(none));
    EXPECT_EQ(0u, FaxPageGeometry::getFaxHeight(none));
    EXPECT_EQ(0.0, FaxPageGeometry::getScaleRateY(none));
    PrintOptionSet flat;
    flat.Add(Media(Media::MEDIASIZE_A4, {2480, 0}, {0, 0, 0, 0}, 0));
    EXPECT_EQ(0u, FaxPageGeometry::getFaxHeight(flat));
    EXPECT_EQ(0.0, FaxPageGeometry::getScaleRateX(flat));
}
