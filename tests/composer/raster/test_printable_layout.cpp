// The base layout step of the raster composers: sheets, frames, scale,
// centring and quarter turns worked out by hand; crops cut to the turned
// image and turned with it, read back through the raw delivery; the
// document-quality question put to a custom image source; the jobs it
// refuses; and two properties over every raster composer's page geometry:
// no placed image leaves the raster its composer paints, and every image
// whose place in the preview's frame lies on the raster is printed exactly
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "composer/common/VPC_String.h"
#include "composer/layout/LayoutCalculator.h"
#include "composer/options/StringOptions.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/CustomImageData.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/raster/PrintDataController.h"
#include "fake_image_data_controller.h"
#include "raster_fixtures.h"
#include "status_recorder.h"

namespace {

using namespace raster_test;
using PageData::BufferImageData;
using PageData::CustomImageData;
using PageData::FileImageData;
using PageData::PrintDataController;
using vpc_test::FakeImageDataController;
using vpc_test::StatusRecorder;
using Events = std::vector<StatusRecorder::Event>;

const unsigned char kPixel[4] = {0, 0, 0, 0};

// An image the layout can describe (it never reads the pixels).
BufferImageData Picture(uint32_t width, uint32_t height,
                        ImageData::Enum_ImageRotateMode rotate = ImageData::IMAGE_ROTATE_0) {
    return BufferImageData(kPixel, sizeof kPixel, width, height, BufferImageData::COLORSPACE_RGB, rotate);
}

struct Job {
    PrintOptionSet options;
    StatusRecorder status;
    DocumentSet documents;

    Job(PDLType::Enum_PDLType pdl, const Media& media) {
        options.Add(PDLType(pdl));
        options.Add(media);
    }
    void AddPage(const std::vector<const ImageData*>& images) { documents.Add(PageOf(images)); }
    // Runs the layout step with the given start position.
    int LayOut(LayoutComposer& composer) { return composer.composePrintableLayout(documents); }
};

void ExpectArea(const VPC_AREA& a, int32_t x, int32_t y, int32_t w, int32_t h) {
    EXPECT_EQ(x, a.x);
    EXPECT_EQ(y, a.y);
    EXPECT_EQ(w, a.width);
    EXPECT_EQ(h, a.height);
}

}  // namespace

// A4 at 600 dpi (PCL XL, factors 2): the sheet is 4960 x 7014 with margins
// of 100, the one frame (gap 100) is 4760 x 6814 at (100, 100). A 1190 x
// 1000 image scales by min(4, 6.814) = 4 to 4760 x 4000 and is centred
// down: y = 100 + (6814 - 4000) / 2 = 1507.
TEST(PrintableLayout, OnePortraitImageIsScaledToFitAndCentred) {
    Job job(PDLType::PDLTYPE_PCL6, Media());
    job.options.Add(Resolution(600, 600));
    const BufferImageData image = Picture(1190, 1000);
    job.AddPage({&image});
    LayoutComposer composer(job.options, job.status);
    ASSERT_EQ(1, job.LayOut(composer));

    const auto sheets = Sheets(composer.Laid());
    ASSERT_EQ(1u, sheets.size());
    ASSERT_EQ(1u, sheets[0].size());
    const PrintLayoutInfo* layout = sheets[0][0]->GetPrintLayoutInfo();
    ASSERT_NE(nullptr, layout);
    ExpectArea(layout->GetDrawArea(), 100, 1507, 4760, 4000);
    EXPECT_EQ(4760, layout->GetSizeDestImage().width);
    EXPECT_EQ(4000, layout->GetSizeDestImage().height);
    EXPECT_EQ(1190, layout->GetSizeSrcImage().width);
    EXPECT_EQ(1000, layout->GetSizeSrcImage().height);
    EXPECT_EQ(24, layout->GetSrcBitCount());
    EXPECT_DOUBLE_EQ(4.0, layout->GetScaleRate());
    EXPECT_EQ(0, layout->GetStartPosOnArea().x);
    EXPECT_EQ(ImageData::IMAGE_ROTATE_0, sheets[0][0]->GetRotateMode());
    EXPECT_TRUE(job.status.Events().empty());
}

// The draw area is made relative to the composer's start position (times
// the resolution factors), and a turned image is scaled by its turned size.
TEST(PrintableLayout, StartPositionAndTurnedSource) {
    Job job(PDLType::PDLTYPE_PCL3GUI, Media());
    job.options.Add(Resolution(600, 600));
    const BufferImageData image = Picture(1000, 1190, ImageData::IMAGE_ROTATE_90);
    job.AddPage({&image});
    LayoutComposer composer(job.options, job.status);
    composer.m_start = {25, 25};
    ASSERT_EQ(1, job.LayOut(composer));
    const PrintLayoutInfo* layout = Sheets(composer.Laid())[0][0]->GetPrintLayoutInfo();
    ExpectArea(layout->GetDrawArea(), 50, 1457, 4760, 4000);
    EXPECT_EQ(1000, layout->GetSizeSrcImage().width);  // the source as decoded, unturned
}

TEST(PrintableLayout, OrientationTurnsImagesUnlessTheFramesAreTurned) {
    const struct Case {
        int nup;
        int orientation;
        ImageData::Enum_ImageRotateMode expected;
    } cases[] = {
        {1, Orientation::ORIENTATION_LANDSCAPE, ImageData::IMAGE_ROTATE_90},
        {1, Orientation::ORIENTATION_PORTRAIT, ImageData::IMAGE_ROTATE_0},
        {2, Orientation::ORIENTATION_LANDSCAPE, ImageData::IMAGE_ROTATE_0},  // 2-up frames lie turned
        {2, Orientation::ORIENTATION_PORTRAIT, ImageData::IMAGE_ROTATE_90},
        {4, Orientation::ORIENTATION_LANDSCAPE, ImageData::IMAGE_ROTATE_90},
    };
    for (const Case& c : cases) {
        Job job(PDLType::PDLTYPE_PCL6, Media());
        job.options.Add(NUP(c.nup, 20, 0));
        job.options.Add(Orientation(c.orientation));
        const BufferImageData image = Picture(600, 800);
        job.AddPage({&image});
        LayoutComposer composer(job.options, job.status);
        ASSERT_EQ(1, job.LayOut(composer));
        EXPECT_EQ(c.expected, Sheets(composer.Laid())[0][0]->GetRotateMode())
            << c.nup << "-up, orientation " << c.orientation;
    }
}

TEST(PrintableLayout, FourUpWithFivePagesGivesTwoSheets) {
    Job job(PDLType::PDLTYPE_PCL6, Media());
    job.options.Add(NUP(4, 20, 0));
    const BufferImageData a = Picture(400, 300), b = Picture(300, 400);
    for (int i = 0; i < 5; ++i) job.AddPage({i % 2 == 0 ? &a : &b});
    LayoutComposer composer(job.options, job.status);
    ASSERT_EQ(1, job.LayOut(composer));
    const auto sheets = Sheets(composer.Laid());
    ASSERT_EQ(2u, sheets.size());
    EXPECT_EQ(4u, sheets[0].size());
    EXPECT_EQ(1u, sheets[1].size());
    EXPECT_EQ(2u, composer.Laid().GetTotalPageCnt());
    // Every page takes the next frame: the four of the first sheet differ.
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j) {
            const VPC_AREA& p = sheets[0][i]->GetPrintLayoutInfo()->GetDrawArea();
            const VPC_AREA& q = sheets[0][j]->GetPrintLayoutInfo()->GetDrawArea();
            EXPECT_FALSE(p.x == q.x && p.y == q.y) << i << " and " << j;
        }
}

// All images of one page share its frame; a page without images still
// takes a frame and leaves it empty, and a sheet that gets no image at all
// is not kept.
TEST(PrintableLayout, ImagesOfAPageShareItsFrameAndEmptyPagesKeepTheirFrame) {
    Job job(PDLType::PDLTYPE_PCL6, Media());
    job.options.Add(NUP(2, 20, 0));
    const BufferImageData a = Picture(400, 300), b = Picture(300, 400);
    job.AddPage({&a, &b});
    job.AddPage({});
    job.AddPage({});
    job.AddPage({});
    job.AddPage({&b});
    LayoutComposer composer(job.options, job.status);
    ASSERT_EQ(1, job.LayOut(composer));
    const auto sheets = Sheets(composer.Laid());
    ASSERT_EQ(2u, sheets.size());  // sheet 2 (pages 3 and 4) held nothing
    ASSERT_EQ(2u, sheets[0].size());
    ASSERT_EQ(1u, sheets[1].size());
    // Both images of the first page lie in the top frame, the image of page
    // 5 in the top frame of the third sheet.
    const VPC_AREA& first = sheets[0][0]->GetPrintLayoutInfo()->GetDrawArea();
    const VPC_AREA& second = sheets[0][1]->GetPrintLayoutInfo()->GetDrawArea();
    EXPECT_LT(first.y, 1754);
    EXPECT_LT(second.y, 1754);
    EXPECT_LT(sheets[1][0]->GetPrintLayoutInfo()->GetDrawArea().y, 1754);
}

// A 1200 x 1000 template at 600 dpi (2400 x 2000 pixels) on the 4760 x 6814
// printable sheet: upright 1 x 3 frames, turned 2 x 2, so the frames turn;
// the images do not, in either orientation. A turned frame's extent across
// is the template's height.
TEST(PrintableLayout, TemplateFramesTurnButImagesDoNot) {
    for (int orientation : {Orientation::ORIENTATION_PORTRAIT, Orientation::ORIENTATION_LANDSCAPE}) {
        Job job(PDLType::PDLTYPE_PCL6, Media());
        job.options.Add(Resolution(600, 600));
        job.options.Add(ImageSize(1200, 1000, 0));
        job.options.Add(Orientation(orientation));
        const BufferImageData image = Picture(2000, 2400);
        for (int i = 0; i < 5; ++i) job.AddPage({&image});
        LayoutComposer composer(job.options, job.status);
        ASSERT_EQ(1, job.LayOut(composer));
        const auto sheets = Sheets(composer.Laid());
        ASSERT_EQ(2u, sheets.size());
        ASSERT_EQ(4u, sheets[0].size());
        for (const ImageData* placed : sheets[0]) {
            EXPECT_EQ(ImageData::IMAGE_ROTATE_0, placed->GetRotateMode());
            EXPECT_EQ(2000, placed->GetPrintLayoutInfo()->GetSizeDestImage().width);
            EXPECT_EQ(2400, placed->GetPrintLayoutInfo()->GetSizeDestImage().height);
        }
    }
}

// VPL asks for whole-number scaling, and a custom source lets it stay: a
// 4000 x 4000 image in the 2380 x 3407 frame (scale 0.595) is drawn at scale
// 1, its destination cut to the frame. File and buffer images never keep it.
TEST(PrintableLayout, WholeNumberScalingOnlyWhereTheCustomSourceAllowsIt) {
    const struct Case {
        bool custom;
        int allow;
        bool whole;
    } cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
    for (const Case& c : cases) {
        Job job(PDLType::PDLTYPE_VPL, Media());
        FakeImageDataController source;
        source.SetPage(3, 4000, 4000);
        source.wholeScaleAnswer = c.allow;
        const CustomImageData custom(&source, 3);
        const BufferImageData buffer = Picture(4000, 4000);
        job.AddPage({c.custom ? static_cast<const ImageData*>(&custom) : &buffer});
        LayoutComposer composer(job.options, job.status);
        composer.m_start = {50, 50};
        ASSERT_EQ(1, job.LayOut(composer));
        const PrintLayoutInfo* layout = Sheets(composer.Laid())[0][0]->GetPrintLayoutInfo();
        if (c.whole) {
            EXPECT_DOUBLE_EQ(1.0, layout->GetScaleRate());
            EXPECT_EQ(2380, layout->GetSizeDestImage().width);
            EXPECT_EQ(3407, layout->GetSizeDestImage().height);
            ExpectArea(layout->GetDrawArea(), 0, 0, 2380, 3407);
        } else {
            EXPECT_NEAR(0.595, layout->GetScaleRate(), 1e-12);
            EXPECT_LE(layout->GetSizeDestImage().width, 2380);
            EXPECT_GE(layout->GetSizeDestImage().width, 2379);
        }
    }
}

// The first image of the job is put to its source once, with the quality
// and a size: the frame's, or for large paper the sheet's (not for VPL and
// FAX); width x height in landscape, height x width in portrait.
TEST(PrintableLayout, DocumentQualityIsAskedOnceWithTheQualityAndSize) {
    const int kNone = -1;
    const struct Case {
        PDLType::Enum_PDLType pdl;
        int qualityOption;
        int paper;
        int orientation;
        int quality;
        uint32_t width, height;
    } cases[] = {
        // PCL3GUI at 600 dpi, A4: frame 4760 x 6814, portrait gives height first.
        {PDLType::PDLTYPE_PCL3GUI, kNone, Media::MEDIASIZE_A4, Orientation::ORIENTATION_PORTRAIT, 1, 6814,
         4760},
        {PDLType::PDLTYPE_PCL3GUI, 0, Media::MEDIASIZE_A4, Orientation::ORIENTATION_LANDSCAPE, 0, 4760, 6814},
        // PCL XL on A3 (3508 x 4961 dots): the sheet 7016 x 9922, low quality by default.
        {PDLType::PDLTYPE_PCL6, kNone, Media::MEDIASIZE_A3, Orientation::ORIENTATION_LANDSCAPE, 0, 7016,
         9922},
        {PDLType::PDLTYPE_PCL6, 1, Media::MEDIASIZE_A3, Orientation::ORIENTATION_PORTRAIT, 1, 9922, 7016},
        // VPL on A3 keeps the frame: 3408 x 4861.
        {PDLType::PDLTYPE_VPL, kNone, Media::MEDIASIZE_A3, Orientation::ORIENTATION_PORTRAIT, 1, 4861, 3408},
    };
    for (const Case& c : cases) {
        const Media media = c.paper == Media::MEDIASIZE_A3 ? MakeMedia(c.paper, 3508, 4961, 50) : Media();
        Job job(c.pdl, media);
        job.options.Add(Resolution(600, 600));
        job.options.Add(Orientation(c.orientation));
        if (c.qualityOption != kNone) job.options.Add(DocumentQuality(c.qualityOption));
        FakeImageDataController source;
        source.SetPage(0, 300, 300);
        source.SetPage(1, 300, 300);
        const CustomImageData first(&source, 0), second(&source, 1);
        job.AddPage({&first});
        job.AddPage({&second});
        LayoutComposer composer(job.options, job.status);
        composer.m_start = c.pdl == PDLType::PDLTYPE_VPL ? VPC_POSITION{50, 50} : VPC_POSITION{0, 0};
        ASSERT_EQ(1, job.LayOut(composer));
        ASSERT_EQ(1u, source.qualityCalls.size());
        EXPECT_EQ(c.quality, source.qualityCalls[0].quality) << "pdl " << c.pdl;
        EXPECT_EQ(c.width, source.qualityCalls[0].width) << "pdl " << c.pdl;
        EXPECT_EQ(c.height, source.qualityCalls[0].height) << "pdl " << c.pdl;
    }
}

TEST(PrintableLayout, RefusedJobsAndImages) {
    const Events kGeneral{{7, 99}}, kContents{{7, 7}};
    FakeImageDataController source;
    source.SetPage(0, 0, 10);  // a page without width
    source.SetPage(1, 500, 500);
    const CustomImageData noWidth(&source, 0), fine(&source, 1);
    const BufferImageData zeroCrop(kPixel, sizeof kPixel, 100, 100, BufferImageData::COLORSPACE_RGB,
                                   VPC_AREA{0, 0, 0, 50}, ImageData::IMAGE_ROTATE_0);
    const FileImageData missing(Common::Util::VPC_String("/nonexistent/a.jpg"), ImageData::IMAGE_ROTATE_0);
    const BufferImageData cropRight(kPixel, sizeof kPixel, 100, 100, BufferImageData::COLORSPACE_RGB,
                                    VPC_AREA{100, 0, 50, 50}, ImageData::IMAGE_ROTATE_0);
    const BufferImageData cropBefore(kPixel, sizeof kPixel, 100, 100, BufferImageData::COLORSPACE_RGB,
                                     VPC_AREA{-60, -10, 60, 50}, ImageData::IMAGE_ROTATE_0);
    const BufferImageData cropTurned(kPixel, sizeof kPixel, 100, 200, BufferImageData::COLORSPACE_RGB,
                                     VPC_AREA{0, 150, 50, 40}, ImageData::IMAGE_ROTATE_90);
    const struct Case {
        const char* name;
        PDLType::Enum_PDLType pdl;
        bool media;
        Media paper;
        int resolution;                      // 0: no Resolution option; -1: 2^32 - 1 dpi
        uint32_t templateSize;               // 0: no template
        std::vector<const ImageData*> page;  // one page of these
        Events events;
    } cases[] = {
        {"no Media option", PDLType::PDLTYPE_PCL6, false, Media(), 0, 0, {&fine}, kGeneral},
        {"150 dpi", PDLType::PDLTYPE_PCL6, true, Media(), 150, 0, {&fine}, kGeneral},
        {"150 dpi PCL3GUI", PDLType::PDLTYPE_PCL3GUI, true, Media(), 150, 0, {&fine}, kGeneral},
        {"fax paper outside the table",
         PDLType::PDLTYPE_FAX,
         true,
         MakeMedia(70, 1240, 1748, 0),
         0,
         0,
         {&fine},
         kGeneral},
        {"margins wider than the sheet",
         PDLType::PDLTYPE_PCL6,
         true,
         MakeMedia(9, 2480, 3507, 2000),
         0,
         0,
         {&fine},
         kGeneral},
        {"a negative paper width",
         PDLType::PDLTYPE_PCL6,
         true,
         MakeMedia(9, -2480, 3507, 50),
         0,
         0,
         {&fine},
         kGeneral},
        // Frames past 32-bit coordinates: the image cannot be placed.
        {"absurd paper at an absurd resolution",
         PDLType::PDLTYPE_PCL6,
         true,
         MakeMedia(9, 0x7FFFFFFF, 0x7FFFFFFF, 50),
         -1,
         0,
         {&fine},
         kContents},
        {"an image without width", PDLType::PDLTYPE_PCL6, true, Media(), 0, 0, {&fine, &noWidth}, kContents},
        {"a crop without width", PDLType::PDLTYPE_VPL, true, Media(), 0, 0, {&zeroCrop}, kContents},
        {"a crop right of the image", PDLType::PDLTYPE_PCL6, true, Media(), 0, 0, {&cropRight}, kContents},
        {"a crop above and left of the image",
         PDLType::PDLTYPE_PCL3GUI,
         true,
         Media(),
         0,
         0,
         {&cropBefore},
         kContents},
        // Inside the 100 x 200 source, below the 200 x 100 image it turns into.
        {"a crop below the turned image",
         PDLType::PDLTYPE_VPL,
         true,
         Media(),
         0,
         0,
         {&cropTurned},
         kContents},
        {"a file that cannot be read", PDLType::PDLTYPE_PCL3GUI, true, Media(), 0, 0, {&missing}, kContents},
        {"a template no frame of which fits",
         PDLType::PDLTYPE_PCL6,
         true,
         Media(),
         0,
         5000,
         {&fine},
         kGeneral},
        {"VPL margins at the 32-bit limit",
         PDLType::PDLTYPE_VPL,
         true,
         MakeMedia(9, 2480, 3507, INT32_MIN),
         0,
         0,
         {&fine},
         kGeneral},
    };
    for (const Case& c : cases) {
        PrintOptionSet options;
        options.Add(PDLType(c.pdl));
        if (c.media) options.Add(c.paper);
        if (c.resolution != 0) options.Add(Resolution(uint32_t(c.resolution), uint32_t(c.resolution)));
        if (c.templateSize != 0) options.Add(ImageSize(c.templateSize, c.templateSize, 0));
        DocumentSet documents;
        documents.Add(PageOf(c.page));
        documents.Add(PageOf({&fine}));
        StatusRecorder status;
        LayoutComposer composer(options, status);
        EXPECT_EQ(0, composer.composePrintableLayout(documents)) << c.name;
        EXPECT_EQ(c.events, status.Events()) << c.name;
        EXPECT_EQ(0u, composer.Laid().GetTotalPageCnt()) << c.name;
    }
}

TEST(PrintableLayout, ScaleRatesAndCropProportions) {
    PrintOptionSet options;
    StatusRecorder status;
    LayoutComposer composer(options, status);
    EXPECT_DOUBLE_EQ(0.5, composer.getScaleRate(100, 300, 200, 200));
    EXPECT_DOUBLE_EQ(1.5, composer.getScaleRateMin(100, 300, 200, 200));
    EXPECT_EQ(0.0, composer.getScaleRate(100, 100, 0, 50));
    // A 400 x 400 crop for a 200 x 100 area: 200 / 400 > 100 / 400, so the
    // height loses (200 - 100) / 0.5 = 200.
    uint32_t w = 400, h = 400;
    PrintLayoutInfo info;
    composer.setCropInfo(200, 100, w, h, info);
    EXPECT_EQ(400u, w);
    EXPECT_EQ(200u, h);
    w = 400, h = 400;
    composer.setCropInfo(100, 200, w, h, info);
    EXPECT_EQ(200u, w);
    EXPECT_EQ(400u, h);
    w = 0;
    composer.setCropInfo(100, 200, w, h, info);
    EXPECT_EQ(0u, w);
}

// The destination is sized by what of the crop lies on the image as its
// rotate mode turns it, and never has a side of 0 pixels. PCL XL on A4 at
// 600 dpi: one frame of 4760 x 6814 at (100, 100); each crop is cut to
// the image by hand here, and the scale is min(4760 / w, 6814 / h) of what
// is left. A turned crop sized by its unturned extent gives other
// proportions (the 300 x 800 crop would become 4760 x 1785).
TEST(PrintableLayout, DestinationsAreSizedByTheCropCutToTheTurnedImage) {
    const auto r0 = ImageData::IMAGE_ROTATE_0, r90 = ImageData::IMAGE_ROTATE_90,
               r270 = ImageData::IMAGE_ROTATE_270;
    const VPC_AREA none{0, 0, 0, 0};
    const struct Case {
        const char* name;
        uint32_t width, height;
        ImageData::Enum_ImageRotateMode rotate;
        VPC_AREA crop;  // as given, on the turned image; none: not cropped
        VPC_AREA cut;   // what of it lies on the turned image
        int32_t destWidth, destHeight;
    } cases[] = {
        {"crop past the right edge", 100, 20, r0, {60, 0, 100, 20}, {60, 0, 40, 20}, 4760, 2380},
        {"turned image, 90", 1000, 600, r90, {0, 0, 300, 800}, {0, 0, 300, 800}, 2555, 6814},
        {"turned image, 270", 1000, 600, r270, {100, 50, 400, 900}, {100, 50, 400, 900}, 3028, 6814},
        {"crop with a negative origin", 200, 200, r0, {-50, -20, 100, 100}, {0, 0, 50, 80}, 4258, 6814},
        {"crop past two edges", 1201, 801, r0, {900, 300, 600, 600}, {900, 300, 301, 501}, 4093, 6814},
        // Inside the 1201 x 801 source, past the 801 x 1201 image it turns into.
        {"past the turned image", 1201, 801, r90, {600, 900, 600, 600}, {600, 900, 201, 301}, 4550, 6814},
        {"a 1 x 20000 image", 1, 20000, r0, none, none, 1, 6814},
        {"a 20000 x 1 image", 20000, 1, r0, none, none, 4760, 1},
    };
    for (const Case& c : cases) {
        Job job(PDLType::PDLTYPE_PCL6, Media());
        job.options.Add(Resolution(600, 600));
        const bool cropped = c.crop.width != 0;
        const BufferImageData image = cropped
                                          ? BufferImageData(kPixel, sizeof kPixel, c.width, c.height,
                                                            BufferImageData::COLORSPACE_RGB, c.crop, c.rotate)
                                          : Picture(c.width, c.height, c.rotate);
        job.AddPage({&image});
        LayoutComposer composer(job.options, job.status);
        ASSERT_EQ(1, job.LayOut(composer)) << c.name;
        const ImageData& laid = *Sheets(composer.Laid())[0][0];
        const PrintLayoutInfo& layout = *laid.GetPrintLayoutInfo();
        EXPECT_EQ(c.destWidth, layout.GetSizeDestImage().width) << c.name;
        EXPECT_EQ(c.destHeight, layout.GetSizeDestImage().height) << c.name;
        ExpectArea(layout.GetDrawArea(), 100 + (4760 - c.destWidth) / 2, 100 + (6814 - c.destHeight) / 2,
                   c.destWidth, c.destHeight);
        if (cropped) {
            const VPC_AREA& cut = laid.GetRotatedCropArea();
            ExpectArea(cut, c.cut.x, c.cut.y, c.cut.width, c.cut.height);
            // The proportions of the destination are those of the cut crop.
            EXPECT_NEAR(double(c.cut.width) / c.cut.height,
                        double(layout.GetSizeDestImage().width) / layout.GetSizeDestImage().height, 0.002)
                << c.name;
        }
        EXPECT_TRUE(job.status.Events().empty()) << c.name;
    }
}

// The PCL XL banded paths declare the rows the raw delivery really hands
// out (the crop window cut to the image) and draw them at the layout's
// destination: both must show one scale across and down. A crop (900, 300,
// 600, 600) of a 1201 x 801 image sized by its whole extent would stretch
// the 301 x 501 rows 15.8 times across and 9.5 times down.
TEST(PrintableLayout, RowsDeliveredAndTheDestinationShareOneScale) {
    const uint32_t kWidth = 1201, kHeight = 801;
    const std::vector<uint8_t> pixels(size_t((kWidth * 3 + 3) / 4 * 4) * kHeight, 0x80);
    for (const auto rotate : {ImageData::IMAGE_ROTATE_0, ImageData::IMAGE_ROTATE_90}) {
        const VPC_AREA crop =
            rotate == ImageData::IMAGE_ROTATE_0 ? VPC_AREA{900, 300, 600, 600} : VPC_AREA{600, 900, 600, 600};
        const BufferImageData image(pixels.data(), uint32_t(pixels.size()), kWidth, kHeight,
                                    BufferImageData::COLORSPACE_RGB, crop, rotate);
        Job job(PDLType::PDLTYPE_PCL6, Media());
        job.options.Add(Resolution(600, 600));
        job.AddPage({&image});
        LayoutComposer composer(job.options, job.status);
        ASSERT_EQ(1, job.LayOut(composer));
        const ImageData& laid = *Sheets(composer.Laid())[0][0];
        PrintDataController controller;
        ASSERT_EQ(0, controller.OpenData(laid, job.options));
        ASSERT_EQ(0, controller.InitData(laid, 0, 1, 0));
        uint32_t rowsW = 0, rowsH = 0;
        ASSERT_TRUE(controller.GetRawDeliverySize(laid, rowsW, rowsH));
        // The raw rows keep the source's orientation; the printer turns them.
        const VPC_SIZE dest = laid.GetPrintLayoutInfo()->GetSizeDestImage();
        const bool turned = rotate == ImageData::IMAGE_ROTATE_90;
        const double across = double(turned ? dest.height : dest.width) / rowsW;
        const double down = double(turned ? dest.width : dest.height) / rowsH;
        EXPECT_EQ(301u, rowsW) << rotate;
        EXPECT_EQ(turned ? 201u : 501u, rowsH) << rotate;
        EXPECT_NEAR(across, down, 0.01 * down) << rotate;
    }
}

// When the layout turns a cropped image a quarter (landscape 1-up, the
// turned frames of portrait 2-up), its crop turns with it: every layout
// reads the same source rows as portrait 1-up. Read back through the raw
// delivery (no scaling: the destinations are larger than the crop), the
// rows are exactly the source window's; the image of a second frame too.
TEST(PrintableLayout, ALayoutTurnTurnsTheCropWithTheImage) {
    const uint32_t kWidth = 120, kHeight = 80;
    std::vector<uint8_t> pixels(size_t((kWidth * 3 + 3) / 4 * 4) * kHeight);
    const size_t stride = pixels.size() / kHeight;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth * 3; ++x) pixels[y * stride + x] = uint8_t((x * 7 + y * 13) % 251);
    const struct Source {
        ImageData::Enum_ImageRotateMode rotate;
        VPC_AREA crop;    // on the image as the application turned it
        VPC_AREA window;  // the same rectangle on the source
    } sources[] = {
        {ImageData::IMAGE_ROTATE_0, {30, 10, 50, 40}, {30, 10, 50, 40}},
        // 90: (x, y, w, h) on the 80 x 120 image is (y, 80 - x - w, h, w) on the source.
        {ImageData::IMAGE_ROTATE_90, {20, 30, 40, 50}, {30, 20, 50, 40}},
        {ImageData::IMAGE_ROTATE_270, {5, 60, 30, 45}, {15, 5, 45, 30}},
    };
    const struct Layout {
        int nup;
        int orientation;
        int turns;  // quarter turns the layout adds
    } layouts[] = {
        {1, Orientation::ORIENTATION_PORTRAIT, 0},
        {1, Orientation::ORIENTATION_LANDSCAPE, 1},
        {2, Orientation::ORIENTATION_PORTRAIT, 1},
        {2, Orientation::ORIENTATION_LANDSCAPE, 0},
    };
    for (const Source& src : sources) {
        const BufferImageData image(pixels.data(), uint32_t(pixels.size()), kWidth, kHeight,
                                    BufferImageData::COLORSPACE_RGB, src.crop, src.rotate);
        std::vector<uint8_t> expected;
        for (int32_t y = src.window.y; y < src.window.y + src.window.height; ++y)
            expected.insert(expected.end(), pixels.begin() + long(y * stride + 3 * src.window.x),
                            pixels.begin() + long(y * stride + 3 * (src.window.x + src.window.width)));
        for (const Layout& l : layouts) {
            const std::string what = "rotate " + std::to_string(src.rotate) + ", " + std::to_string(l.nup) +
                                     "-up, orientation " + std::to_string(l.orientation);
            Job job(PDLType::PDLTYPE_PCL6, Media());
            job.options.Add(NUP(l.nup, 20, 0));
            job.options.Add(Orientation(l.orientation));
            job.AddPage({&image});
            job.AddPage({&image});
            LayoutComposer composer(job.options, job.status);
            ASSERT_EQ(1, job.LayOut(composer)) << what;
            std::vector<const ImageData*> laid;
            for (const auto& sheet : Sheets(composer.Laid()))
                laid.insert(laid.end(), sheet.begin(), sheet.end());
            ASSERT_EQ(2u, laid.size()) << what;
            for (const ImageData* placed : laid) {
                EXPECT_EQ((src.rotate + 90 * l.turns) % 360, placed->GetRotateValue()) << what;
                const VPC_AREA window = placed->GetPreRotateCropArea();
                ExpectArea(window, src.window.x, src.window.y, src.window.width, src.window.height);

                PrintDataController controller;
                ASSERT_EQ(0, controller.OpenData(*placed, job.options)) << what;
                ASSERT_EQ(0, controller.InitData(*placed, 0, 1, 0)) << what;
                const uint32_t rowBytes = (uint32_t(src.window.width) * 24 + 31) / 32 * 4;
                std::vector<uint8_t> rows(size_t(rowBytes) * uint32_t(src.window.height));
                uint32_t read = 0;
                ASSERT_EQ(0, controller.ExtractImageToRGBRawData(*placed, 0, uint32_t(src.window.height),
                                                                 rows.data(), read))
                    << what;
                ASSERT_EQ(uint32_t(src.window.height), read) << what;
                std::vector<uint8_t> got;
                for (uint32_t r = 0; r < read; ++r)
                    got.insert(got.end(), rows.begin() + long(r * rowBytes),
                               rows.begin() + long(r * rowBytes + 3 * uint32_t(src.window.width)));
                EXPECT_TRUE(got == expected) << what;
            }
        }
    }
}

// Every raster composer's raster, as its own preparation makes it: VPL the
// Media option's printable area (the paper less 100 dots) from its left and
// top margin; PCL3GUI the paper times the resolution factors from (25, 25)
// times the factors, or from (0, 0) on paper enlarged by 58 dots when it
// prints borderless (left and top margins 0); FAX the fax page; PCL XL,
// which has no raster, the paper times the factors.
namespace {

struct Raster {
    PDLType::Enum_PDLType pdl;
    Media media;  // as the composer leaves it in the option set
    VPC_POSITION start;
    int32_t width, height;
};

Raster RasterOf(PDLType::Enum_PDLType pdl, int32_t margin) {
    const int32_t w = 2480, h = 3507;
    const Media paper = MakeMedia(Media::MEDIASIZE_A4, w, h, margin);
    switch (pdl) {
        case PDLType::PDLTYPE_VPL:
            return {pdl, paper, {margin, margin}, w - 100, h - 100};
        case PDLType::PDLTYPE_PCL3GUI:
            if (margin == 0)
                return {pdl,
                        MakeMedia(Media::MEDIASIZE_A4, w + 58, h + 58, 0),
                        {0, 0},
                        2 * (w + 58),
                        2 * (h + 58)};
            return {pdl, paper, {25, 25}, 2 * w, 2 * h};
        case PDLType::PDLTYPE_FAX:
            return {pdl, paper, {0, 0}, 1728, 2443};  // 1728 x 3507 / 2480
        default:
            return {pdl, paper, {0, 0}, 2 * w, 2 * h};
    }
}

}  // namespace

TEST(PrintableLayout, NoPlacedImageLeavesTheComposersRaster) {
    const BufferImageData wide = Picture(3000, 1000), tall = Picture(800, 2600), square = Picture(1500, 1500),
                          turned = Picture(2600, 900, ImageData::IMAGE_ROTATE_90),
                          cropped = BufferImageData(
                              kPixel, sizeof kPixel, 2000, 2000, BufferImageData::COLORSPACE_RGB,
                              VPC_AREA{100, 200, 1900, 700}, ImageData::IMAGE_ROTATE_270);
    const std::vector<const ImageData*> images{&wide, &tall, &square, &turned, &cropped};
    struct LayoutChoice {
        int nup;          // 0: template
        uint32_t margin;  // N-up or template margin
        uint32_t w, h;    // template frame
    };
    std::vector<LayoutChoice> layouts;
    for (int nup : {1, 2, 4})
        for (uint32_t m : {0u, 20u, 50u}) layouts.push_back({nup, m, 0, 0});
    layouts.push_back({0, 0, 1200, 1000});
    layouts.push_back({0, 20, 600, 900});
    layouts.push_back({0, 50, 2300, 1600});

    int placed = 0;
    for (PDLType::Enum_PDLType pdl :
         {PDLType::PDLTYPE_VPL, PDLType::PDLTYPE_PCL3GUI, PDLType::PDLTYPE_FAX, PDLType::PDLTYPE_PCL6}) {
        for (int32_t margin : {0, 10, 50}) {
            for (const LayoutChoice& choice : layouts) {
                for (int orientation :
                     {Orientation::ORIENTATION_PORTRAIT, Orientation::ORIENTATION_LANDSCAPE}) {
                    const Raster raster = RasterOf(pdl, margin);
                    PrintOptionSet options;
                    options.Add(PDLType(pdl));
                    options.Add(raster.media);
                    options.Add(Resolution(600, 600));
                    options.Add(Orientation(orientation));
                    if (choice.nup == 0) {
                        options.Add(ImageSize(choice.w, choice.h, choice.margin));
                    } else {
                        options.Add(NUP(choice.nup, choice.margin, 0));
                    }
                    DocumentSet documents;
                    for (const ImageData* image : images) documents.Add(PageOf({image}));
                    StatusRecorder status;
                    LayoutComposer composer(options, status);
                    composer.m_start = raster.start;
                    const std::string what = "pdl " + std::to_string(pdl) + " margin " +
                                             std::to_string(margin) + " nup " + std::to_string(choice.nup) +
                                             " gap " + std::to_string(choice.margin) + " orientation " +
                                             std::to_string(orientation);
                    ASSERT_EQ(1, composer.composePrintableLayout(documents)) << what;
                    for (const auto& sheet : Sheets(composer.Laid())) {
                        for (const ImageData* image : sheet) {
                            const PrintLayoutInfo* layout = image->GetPrintLayoutInfo();
                            const VPC_AREA& a = layout->GetDrawArea();
                            const VPC_SIZE& d = layout->GetSizeDestImage();
                            EXPECT_GT(d.width, 0) << what;
                            EXPECT_GT(d.height, 0) << what;
                            EXPECT_LE(d.width, raster.width) << what;
                            EXPECT_GE(a.x, 0) << what;
                            EXPECT_GE(a.y, 0) << what;
                            EXPECT_LE(int64_t(a.x) + d.width, raster.width) << what;
                            EXPECT_LE(int64_t(a.y) + d.height, raster.height) << what;
                            ++placed;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(placed, 0);
}

// The application's N-up preview shows the frames of the sheet and margins
// as written (the frame-layout calls run a LayoutCalculator on them). Over
// 20,000 seeded random jobs on each composer's geometry (VPL, PCL3GUI and PCL XL
// on A4 at 600 dpi, margins of 0 to 120 dots each, every N-up count and
// image-size templates, both orientations), every image is placed here
// from the preview's frame as the layout puts it: scaled to fit, each side
// at least 1 pixel, centred. Where that placement lies on the composer's
// raster the print must be exactly it; elsewhere the printed image lies on
// the raster and inside its preview frame. (A FAX page has no margins: its
// frames always lie on its raster.)
namespace {

struct Geometry {
    Media media;                                         // as the composer leaves it in the option set
    VPC_POSITION start;                                  // the composer's start position, in dots
    double factor;                                       // device pixels per dot
    double rasterX, rasterY, rasterWidth, rasterHeight;  // on the sheet
};

Geometry GeometryOf(PDLType::Enum_PDLType pdl, const VPC_MARGIN& m) {
    const int32_t w = 2480, h = 3507;
    if (pdl == PDLType::PDLTYPE_VPL)
        return {Media(Media::MEDIASIZE_A4, {w, h}, m, 0), {m.left, m.top}, 1, 50, 50, w - 100, h - 100};
    if (pdl == PDLType::PDLTYPE_PCL3GUI && m.left == 0 && m.top == 0)
        return {
            Media(Media::MEDIASIZE_A4, {w + 58, h + 58}, m, 0), {0, 0}, 2, 0, 0, 2 * (w + 58), 2 * (h + 58)};
    if (pdl == PDLType::PDLTYPE_PCL3GUI)
        return {Media(Media::MEDIASIZE_A4, {w, h}, m, 0), {25, 25}, 2, 50, 50, 2 * w, 2 * h};
    return {Media(Media::MEDIASIZE_A4, {w, h}, m, 0), {0, 0}, 2, 0, 0, 2 * w, 2 * h};
}

// A small deterministic generator (the standard distributions differ
// between libraries).
struct Dice {
    uint64_t state;
    uint32_t Below(uint32_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t((state >> 33) % n);
    }
};

}  // namespace

TEST(PrintableLayout, PrintedImagesAreWhereThePreviewPutsThemWhereverThatFits) {
    Dice dice{20270104};
    int compared = 0, broughtIn = 0, jobs = 0;
    const int nups[] = {1, 2, 4, 6, 9, 16};
    const PDLType::Enum_PDLType pdls[] = {PDLType::PDLTYPE_VPL, PDLType::PDLTYPE_PCL3GUI,
                                          PDLType::PDLTYPE_PCL6};
    for (int i = 0; i < 20000; ++i) {
        const PDLType::Enum_PDLType pdl = pdls[i % 3];
        VPC_MARGIN margin{int32_t(dice.Below(121)), int32_t(dice.Below(121)), int32_t(dice.Below(121)),
                          int32_t(dice.Below(121))};
        // The reviewed job first: VPL A4, margins 50/50/25/50, 4-up, gap 5.
        if (i == 0) margin = {50, 50, 25, 50};
        const Geometry g = GeometryOf(pdl, margin);
        const bool isTemplate = i != 0 && dice.Below(4) == 0;
        const int nup = i == 0 ? 4 : nups[dice.Below(6)];
        const uint32_t gap = i == 0 ? 5 : dice.Below(61);
        const uint32_t tw = 300 + dice.Below(1700), th = 300 + dice.Below(1700);
        const bool landscape = dice.Below(2) == 1;

        PrintOptionSet options;
        options.Add(PDLType(pdl));
        options.Add(g.media);
        options.Add(Resolution(600, 600));
        options.Add(
            Orientation(landscape ? Orientation::ORIENTATION_LANDSCAPE : Orientation::ORIENTATION_PORTRAIT));
        if (isTemplate) {
            options.Add(ImageSize(tw, th, gap));
        } else {
            options.Add(NUP(nup, gap, 0));
        }

        // The preview's frames.
        const double f = g.factor;
        PDLComposer::LayoutCalculator preview;
        preview.SetMediaSize(g.media.GetMediaWidth() * f, g.media.GetMediaHeight() * f, margin.left * f,
                             margin.top * f, margin.right * f, margin.bottom * f);
        if (isTemplate) {
            ASSERT_EQ(1, preview.SetFrameSize(tw * f, th * f, gap * f));
        } else {
            ASSERT_EQ(1, preview.SetNup(nup, gap * f, 0));
        }
        const int frames = preview.GetFrameCntInMedia();
        if (frames < 1) continue;

        std::vector<BufferImageData> images;
        const uint32_t pages = 1 + dice.Below(5);
        for (uint32_t p = 0; p < pages; ++p) {
            const auto rotate = static_cast<ImageData::Enum_ImageRotateMode>(90 * dice.Below(4));
            images.push_back(Picture(1 + dice.Below(4000), 1 + dice.Below(4000), rotate));
        }
        DocumentSet documents;
        for (const BufferImageData& image : images) documents.Add(PageOf({&image}));
        StatusRecorder status;
        LayoutComposer composer(options, status);
        composer.m_start = g.start;
        ASSERT_EQ(1, composer.composePrintableLayout(documents)) << i;
        ++jobs;
        std::vector<const ImageData*> laid;
        for (const auto& sheet : Sheets(composer.Laid())) laid.insert(laid.end(), sheet.begin(), sheet.end());
        ASSERT_EQ(images.size(), laid.size()) << i;

        for (size_t k = 0; k < images.size(); ++k) {
            double fx = 0, fy = 0, fw = 0, fh = 0;
            int rotated = 0;
            ASSERT_EQ(1, preview.GetFrameInfo(uint32_t(k % frames), fx, fy, fw, fh, rotated));
            const int64_t ax = int64_t(fx), ay = int64_t(fy);
            const int64_t aw = int64_t(rotated != 0 ? fh : fw), ah = int64_t(rotated != 0 ? fw : fh);
            uint32_t iw = 0, ih = 0, bits = 0;
            ASSERT_TRUE(images[k].GetImageInfo(iw, ih, bits));
            int turns = images[k].GetRotateValue() / 90;
            if (!isTemplate && landscape != (rotated != 0)) ++turns;
            if (turns % 2 == 1) std::swap(iw, ih);
            const double scale = std::min(double(aw) / iw, double(ah) / ih);
            const int64_t dw = std::max<int64_t>(1, std::min<int64_t>(aw, int64_t(std::floor(iw * scale))));
            const int64_t dh = std::max<int64_t>(1, std::min<int64_t>(ah, int64_t(std::floor(ih * scale))));
            const int64_t x = ax + (aw - dw) / 2, y = ay + (ah - dh) / 2;

            const double rx = g.rasterX, ry = g.rasterY;
            const VPC_AREA& a = laid[k]->GetPrintLayoutInfo()->GetDrawArea();
            const double px = a.x + rx, py = a.y + ry;  // the printed image on the sheet
            const std::string what =
                "job " + std::to_string(i) + " image " + std::to_string(k) + " pdl " + std::to_string(pdl);
            if (x >= rx && y >= ry && x + dw <= rx + g.rasterWidth && y + dh <= ry + g.rasterHeight) {
                ++compared;
                EXPECT_EQ(x, px) << what;
                EXPECT_EQ(y, py) << what;
                EXPECT_EQ(dw, a.width) << what;
                EXPECT_EQ(dh, a.height) << what;
            } else {
                ++broughtIn;
                EXPECT_NE(0, i) << "the reviewed job's images lie on the raster: " << what;
                EXPECT_GE(px, rx) << what;
                EXPECT_GE(py, ry) << what;
                EXPECT_LE(px + a.width, rx + g.rasterWidth) << what;
                EXPECT_LE(py + a.height, ry + g.rasterHeight) << what;
                EXPECT_GE(px, ax) << what;
                EXPECT_GE(py, ay) << what;
                EXPECT_LE(px + a.width, ax + aw) << what;
                EXPECT_LE(py + a.height, ay + ah) << what;
            }
        }
    }
    // Both kinds occur often.
    EXPECT_GT(jobs, 19000);
    EXPECT_GT(compared, 40000);
    EXPECT_GT(broughtIn, 1000);
    std::printf("%d jobs: %d images where the preview puts them, %d brought onto the raster\n", jobs,
                compared, broughtIn);
}
