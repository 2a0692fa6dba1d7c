// The per-image controller's choice by kind: what a custom source is asked
// and how its answers come back, the kinds with nothing to open, the
// buffer-size check on every scaled read, and the document-quality question.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/CustomImageData.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/raster/PrintDataController.h"
#include "fake_image_data_controller.h"
#include "log_capture.h"

namespace {

using namespace VelmoraPDLComposer;
using PageData::BufferImageData;
using PageData::CustomImageData;
using PageData::ImageData;
using PageData::PrintDataController;
using PageData::PrintLayoutInfo;
using PrintOptionAttribute::PrintOptionSet;
using vpc_test::FakeImageDataController;

// Image data of a kind without a class of its own (3), or of no known kind.
class KindOnlyImageData : public ImageData {
  public:
    // The cast lets a test name a kind by number, including one the controller does not know, and
    // the null second argument leaves the base class without a handle.
    explicit KindOnlyImageData(int kind)
        : ImageData(static_cast<Enum_ImageDataType>(kind), nullptr, IMAGE_ROTATE_0) {}
    // Copies come from new and end in ReleaseAlloc's delete this, so only a copy made here may be
    // released that way, not the stack objects the tests declare.
    KindOnlyImageData* CopyAlloc() const override { return new KindOnlyImageData(*this); }
    void ReleaseAlloc() override { delete this; }
    Common::Util::VPC_String GetIDString() const override { return "kind"; }
    bool GetImageInfo(uint32_t&, uint32_t&, uint32_t&) const override { return false; }
};

// Gives the image a layout whose source is twice the destination each way. The X and Y rates
// differ from each other and from the common rate passed in, so a swapped or reused rate shows up.
// A failed ASSERT here leaves only this helper, not the calling test.
void Place(ImageData& image, int32_t dw, int32_t dh, double scale) {
    PrintLayoutInfo layout;
    layout.SetSizeSrcImage({dw * 2, dh * 2});
    layout.SetSizeDestImage({dw, dh});
    layout.SetDrawArea({0, 0, dw, dh});
    layout.SetScaleRate(scale);
    layout.SetScaleRateX(0.25);
    layout.SetScaleRateY(0.75);
    ASSERT_TRUE(image.SetPrintLayoutInfo(layout));
}

}  // namespace

// The fake records its arguments and gives preset answers, each a different number (7, 5, 3, 4),
// so an answer taken from the wrong call, or replaced by the controller's own 1, would be noticed.
TEST(PrintDataController, ACustomSourceIsAskedWithThePageAndItsAnswersPassThrough) {
    FakeImageDataController source;
    CustomImageData image(&source, 12);
    image.RotatePlus90();
    Place(image, 10, 6, 0.5);
    PrintOptionSet options;
    {
        PrintDataController controller;
        ASSERT_EQ(0, controller.OpenData(image, options));
        source.initScaledAnswer = 7;
        // The first flag selects the delivery: 1 reaches the source's scaled init here, 0 its raw
        // init further down. The non-zero answer does not block the reads that follow.
        EXPECT_EQ(7, controller.InitData(image, 1, 1, 0));
        ASSERT_EQ(1u, source.scaledInits.size());
        EXPECT_EQ(12u, source.scaledInits[0].page);
        EXPECT_EQ(90, source.scaledInits[0].rotation);
        EXPECT_DOUBLE_EQ(0.5, source.scaledInits[0].scaleRate);
        EXPECT_EQ(1, source.scaledInits[0].colorOrder);
        EXPECT_DOUBLE_EQ(0.25, source.scaledInits[0].scaleRateX);
        EXPECT_DOUBLE_EQ(0.75, source.scaledInits[0].scaleRateY);

        // Ten 3-byte pixels take 30 bytes, padded to a multiple of four: 32. The buffer therefore
        // holds exactly the 128 bytes that four rows need.
        std::vector<uint8_t> band(32 * 4);  // 4 rows of 10 pixels, 32 bytes each
        EXPECT_EQ(0,
                  controller.GetScaledBandRaw24BitData(image, 40, 4, 64, band.data(), uint32_t(band.size())));
        ASSERT_EQ(1u, source.scaledReads.size());
        // Row 40 lies beyond the layout's destination height of 6, yet it reaches the source
        // unchanged: the controller checks the buffer, not the row range.
        EXPECT_EQ(40u, source.scaledReads[0].firstRow);
        EXPECT_EQ(4u, source.scaledReads[0].rows);
        EXPECT_EQ(10u, source.scaledReads[0].destWidth);
        EXPECT_EQ(6u, source.scaledReads[0].destHeight);
        // A buffer one byte short of the rows is refused before the source is asked.
        EXPECT_EQ(1, controller.GetScaledBandRaw24BitData(image, 44, 4, 64, band.data(),
                                                          uint32_t(band.size() - 1)));
        EXPECT_EQ(1u, source.scaledReads.size());
        // The refused call never reached the source, so the next read is the second one it sees.
        // Its two rows need 64 of the 128 bytes, so the 5 can only be the source's answer.
        source.failScaledReadAt = 2;
        source.failScaledReadAnswer = 5;
        EXPECT_EQ(5,
                  controller.GetScaledBandRaw24BitData(image, 44, 2, 64, band.data(), uint32_t(band.size())));

        source.initRawAnswer = 3;
        EXPECT_EQ(3, controller.InitData(image, 0, 1, 1));
        EXPECT_EQ(std::vector<int>{1}, source.rawGray);
        uint32_t got = 0;
        source.readRawAnswer = 4;
        EXPECT_EQ(4, controller.ExtractImageToRGBRawData(image, 9, 2, band.data(), got));
        ASSERT_EQ(1u, source.rawReads.size());
        EXPECT_EQ(12u, source.rawReads[0].page);
        EXPECT_EQ(9u, source.rawReads[0].firstRow);
        EXPECT_EQ(2u, source.rawReads[0].rows);
    }
    // The source outlives the controller: it was never the controller's to delete.
    EXPECT_EQ(2u, source.scaledReads.size());

    // A custom image without a layout has no scaled delivery.
    CustomImageData unplaced(&source, 1);
    PrintDataController controller;
    ASSERT_EQ(0, controller.OpenData(unplaced, options));
    // Opening succeeds without a layout, but the scaled init does not. The source would still
    // answer 7, so this 1 is the controller's own.
    EXPECT_EQ(1, controller.InitData(unplaced, 1, 0, 0));
    // One 3-byte pixel padded to four bytes fits exactly, so the read below is not refused for its
    // buffer size.
    uint8_t row[4];
    EXPECT_EQ(1, controller.GetScaledBandRaw24BitData(unplaced, 0, 1, 1, row, sizeof row));
}

TEST(PrintDataController, KindsWithoutASourceToRead) {
    PrintOptionSet options;
    uint8_t row[16];
    uint32_t got = 0;
    {
        // Nothing opened yet.
        PrintDataController controller;
        FakeImageDataController source;
        CustomImageData image(&source, 0);
        EXPECT_EQ(1, controller.InitData(image, 1, 0, 0));
        EXPECT_EQ(1, controller.GetScaledBandRaw24BitData(image, 0, 1, 1, row, sizeof row));
        EXPECT_EQ(1, controller.ExtractImageToRGBRawData(image, 0, 1, row, got));
        // The refusals above came before the source was asked for a scaled init.
        EXPECT_TRUE(source.scaledInits.empty());
    }
    {
        // Opening this kind reports success although it delivers nothing, so a 0 from OpenData
        // does not promise that InitData or a read will work.
        KindOnlyImageData nothing(3);
        PrintDataController controller;
        EXPECT_EQ(0, controller.OpenData(nothing, options));
        EXPECT_EQ(1, controller.InitData(nothing, 1, 0, 0));
        EXPECT_EQ(1, controller.ExtractImageToRGBRawData(nothing, 0, 1, row, got));
        EXPECT_FALSE(PrintDataController::IsJPGFile(nothing));
    }
    {
        // Unlike kind 3, an unknown kind already fails at opening, and the raw init fails too.
        KindOnlyImageData unknown(9);
        PrintDataController controller;
        EXPECT_EQ(1, controller.OpenData(unknown, options));
        EXPECT_EQ(1, controller.InitData(unknown, 0, 0, 0));
    }
    {
        // The capture is created before the calls whose messages it is searched for. The texts are
        // matched literally, down to the newline, so rewording a log message breaks this test.
        vpc_test::LogCapture log;
        CustomImageData orphan(nullptr, 0);
        PrintDataController controller;
        // A custom image with a null source answers 2, which sets it apart from the 1 of an
        // unknown kind.
        EXPECT_EQ(2, controller.OpenData(orphan, options));
        EXPECT_TRUE(
            log.Contains("ERROR - ArdoMobileController * pArdoMobileController = new "
                         "ArdoMobileController(rArdoImageData.GetHandle()\n"));
        EXPECT_EQ(1, controller.InitData(orphan, 1, 0, 0));
        // A preset value shows that a failed quality question leaves the caller's variable
        // untouched.
        int whole = 5;
        EXPECT_EQ(2, PrintDataController::SetDocumentQuality(orphan, 1, 10, 10, whole, options));
        EXPECT_EQ(5, whole);
        EXPECT_TRUE(
            log.Contains("ERROR - IMAGEDATA_TYPE_CUSTOMIMAGE * pArdoMobileController = new "
                         "ArdoMobileController(rArdoImageData.GetHandle()\n"));
    }
}

// A buffer image's scaled rows are checked against the buffer too: rows of
// the delivered width at 4-byte alignment.
TEST(PrintDataController, ScaledReadsOfABufferImageMustFitTheBuffer) {
    // Four 3-byte pixels make 12 bytes, already a multiple of four, so the rows have no padding.
    // With every byte equal, the final comparison tests delivery, not channel or row order.
    std::vector<uint8_t> pixels(12 * 4, 0x33);  // 4 x 4 BGR, 12-byte rows
    BufferImageData image(pixels.data(), uint32_t(pixels.size()), 4, 4, BufferImageData::COLORSPACE_BGR,
                          ImageData::IMAGE_ROTATE_0);
    Place(image, 4, 4, 1.0);
    // Place set an 8 x 8 source, but the image is 4 x 4 and the scale is 1. The layout is copied,
    // corrected and set again before the controller is opened.
    PrintLayoutInfo layout = *image.GetPrintLayoutInfo();
    layout.SetSizeSrcImage({4, 4});
    ASSERT_TRUE(image.SetPrintLayoutInfo(layout));
    PrintOptionSet options;
    PrintDataController controller;
    ASSERT_EQ(0, controller.OpenData(image, options));
    ASSERT_EQ(0, controller.InitData(image, 1, 0, 0));
    std::vector<uint8_t> band(12 * 2);
    // Three rows need 36 bytes and the buffer has 24, so they are refused; two rows fill it
    // exactly and pass.
    EXPECT_EQ(1, controller.GetScaledBandRaw24BitData(image, 0, 3, 4, band.data(), uint32_t(band.size())));
    EXPECT_EQ(0, controller.GetScaledBandRaw24BitData(image, 0, 2, 4, band.data(), uint32_t(band.size())));
    EXPECT_EQ(std::vector<uint8_t>(24, 0x33), band);
    // A null buffer is refused even when the stated size of 100 would hold the 12-byte row.
    EXPECT_EQ(1, controller.GetScaledBandRaw24BitData(image, 0, 1, 4, nullptr, 100));
}

TEST(PrintDataController, DocumentQualityIsOnlyACustomSourcesQuestion) {
    PrintOptionSet options;
    FakeImageDataController source;
    source.wholeScaleAnswer = 1;
    source.qualityAnswer = 6;
    CustomImageData custom(&source, 0);
    int whole = 0;
    // The return value is the source's quality answer, while its whole-scale answer comes back
    // through the reference argument. No controller has to be opened, since the call is static.
    EXPECT_EQ(6, PrintDataController::SetDocumentQuality(custom, 1, 300, 200, whole, options));
    EXPECT_EQ(1, whole);
    ASSERT_EQ(1u, source.qualityCalls.size());
    EXPECT_EQ(1, source.qualityCalls[0].quality);
    EXPECT_EQ(300u, source.qualityCalls[0].width);
    EXPECT_EQ(200u, source.qualityCalls[0].height);

    const uint8_t px[3] = {};
    BufferImageData buffer(px, 3, 1, 1, BufferImageData::COLORSPACE_RGB, ImageData::IMAGE_ROTATE_0);
    // For a buffer image the return value is the image's own kind, and the reference argument
    // keeps what the caller put in it. Callers must therefore set it beforehand.
    whole = 9;
    EXPECT_EQ(ImageData::IMAGEDATA_TYPE_BUFFER,
              PrintDataController::SetDocumentQuality(buffer, 1, 300, 200, whole, options));
    EXPECT_EQ(9, whole);
}
