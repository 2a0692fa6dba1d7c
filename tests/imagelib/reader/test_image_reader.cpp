// The reader's protocol: states and misuse, the policy's stream rule and its
// log lines, derived sizes, multi-page sources, and the ends of reads that
// must not hang, read out of bounds or pass short rows off as success.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_decoder.h"
#include "imagelib/codec/RawDecoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/reader/ImageReader.h"
#include "reader_oracle.h"
#include "temp_path.h"

using namespace LumImgLib;
using namespace reader_test;

namespace {

typedef ImageReader::ImageTransformationPolicy Policy;
const Policy kDisabled = ImageReader::ImageTransformationPolicyDisabled;
const Policy kTmpStream = ImageReader::ImageTransformationPolicyTmpStream;
const Policy kReread = ImageReader::ImageTransformationPolicyRereadInput;

const ImageFormat kRgb(ColorSpaceRGB, 8, 1);

// A reader over a fake decoder of the given pages, initialised; `fake`
// stays valid while the reader holds the decoder.
struct Fixture {
    FakeDecoder* fake;
    ImageReader reader;
    explicit Fixture(std::vector<Picture> pages)
        : fake(new FakeDecoder(std::move(pages))), reader(SharedPtr<ImageDecoder>(fake)) {}
    explicit Fixture(uint32_t w = 100, uint32_t h = 50)
        : Fixture(std::vector<Picture>{Pattern(kRgb, w, h)}) {}
};

SharedPtr<IOStream> NewMemoryStream() {
    return SharedPtr<IOStream>(new MemoryIOStream(true, true, true));
}

// A scaler that never plans a row, as a scaler without a usable step does.
class NoRowsScaler : public Scaler {
  public:
    uint32_t getDestScanlinesForSourceMemoryLimit(uint32_t) override { return 0; }
    uint32_t getDestScanlinesForSourceAndDestMemoryLimit(uint32_t) override { return 0; }
    uint32_t getSourceScanlinesNeeded(uint32_t) override { return 0; }
    bool scaleScanlines(const uint8_t*, uint32_t, uint32_t, uint8_t*, uint32_t& produced) override {
        produced = 0;
        return true;
    }

  protected:
    Status doReset(const ImageFormat&, uint32_t, uint32_t, uint32_t, uint32_t) override { return StatusOk; }
};

TEST(ImageReader, PolicyNamesAndDefaults) {
    EXPECT_STREQ(ImageTransformationPolicyToString(kDisabled), "Disabled");
    EXPECT_STREQ(ImageTransformationPolicyToString(kTmpStream), "Temporary stream");
    EXPECT_STREQ(ImageTransformationPolicyToString(kReread), "Reread input");
    EXPECT_STREQ(ImageTransformationPolicyToString(static_cast<Policy>(3)), "Undefined");

    ImageReader reader{SharedPtr<IOStream>()};
    EXPECT_EQ(reader.workingBudget, 64000u);
    EXPECT_EQ(reader.getState(), ImageReader::StateCreated);
    EXPECT_EQ(reader.getImageTransformationPolicy(), kDisabled);
    EXPECT_EQ(reader.getMimeType(), "");
    EXPECT_EQ(reader.getDestImageInfo(), ImageInfo());
    EXPECT_EQ(reader.getSourceImageInfo(), ImageInfo());
    // No decoder: the pass-through operations answer 2 or 0.
    EXPECT_EQ(reader.setDecoderBufferMaxSize(10), StatusMisuse);
    EXPECT_EQ(reader.getDecoderBufferMaxSize(), 0u);
    EXPECT_EQ(reader.setPageNumber(0), StatusMisuse);
    EXPECT_EQ(reader.getNumberOfPages(), 0u);
    EXPECT_EQ(reader.setInterleavedTmpStream(NewMemoryStream()), StatusMisuse);
    EXPECT_FALSE(reader.isInterleaved());
    EXPECT_FALSE(reader.canReadScanlines());
    EXPECT_FALSE(reader.canGetWholeImage());
    // Without an input stream there is nothing to probe.
    EXPECT_EQ(reader.init(), StatusMisuse);
    EXPECT_EQ(reader.getState(), ImageReader::StateFinished);
}

TEST(ImageReader, EveryOperationChecksTheState) {
    Fixture f;
    ImageReader& r = f.reader;
    uint8_t row[300];
    uint32_t n = 0;
    // State 0: setters and reads are refused.
    EXPECT_EQ(r.setRotation(Rotation90), StatusMisuse);
    EXPECT_EQ(r.setScale(1, 1), StatusMisuse);
    EXPECT_EQ(r.startReadScanlines(), StatusMisuse);
    EXPECT_EQ(r.getWholeImage(NewMemoryStream()), StatusMisuse);

    ASSERT_EQ(r.init(), StatusOk);
    EXPECT_EQ(r.init(), StatusMisuse);
    EXPECT_EQ(r.getMimeType(), "image/x-fake");
    EXPECT_EQ(r.readScanlines(row, 1, n), StatusMisuse);
    EXPECT_EQ(r.setRotation(static_cast<Rotation>(45)), StatusMisuse);
    EXPECT_EQ(r.setImageTransformationPolicy(static_cast<Policy>(7), SharedPtr<IOStream>()), StatusMisuse);
    EXPECT_EQ(r.setScaler(SharedPtr<Scaler>()), StatusMisuse);
    EXPECT_EQ(r.getState(), ImageReader::StateInitialized);

    ASSERT_EQ(r.startReadScanlines(), StatusOk);
    EXPECT_EQ(r.getMimeType(), "");  // only while initialised
    // Setters only in state 1.
    EXPECT_EQ(r.setImageCrop({0, 0, 1, 1}), StatusMisuse);
    EXPECT_EQ(r.setRotation(Rotation0), StatusMisuse);
    EXPECT_EQ(r.setScale(1, 1), StatusMisuse);
    EXPECT_EQ(r.resetScale(), StatusMisuse);
    EXPECT_EQ(r.setDestImageFormat(kRgb), StatusMisuse);
    EXPECT_EQ(r.setImageTransformationPolicy(kDisabled, SharedPtr<IOStream>()), StatusMisuse);
    EXPECT_EQ(r.readScanlines(nullptr, 1, n), StatusMisuse);
    EXPECT_EQ(r.readScanlines(row, 0, n), StatusOk);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(r.getState(), ImageReader::StateReading);  // misuse changed nothing

    r.finish();
    EXPECT_EQ(r.getState(), ImageReader::StateFinished);
    EXPECT_EQ(r.readScanlines(row, 1, n), StatusMisuse);
    EXPECT_EQ(r.startReadScanlines(), StatusMisuse);
    EXPECT_EQ(r.getWholeImage(NewMemoryStream()), StatusMisuse);
    EXPECT_EQ(r.getMimeType(), "");
}

TEST(ImageReader, PolicyStreamRuleIsLogged) {
    Fixture f;
    ASSERT_EQ(f.reader.init(), StatusOk);
    reader_test::LogFile log;
    EXPECT_EQ(f.reader.setImageTransformationPolicy(kTmpStream, SharedPtr<IOStream>()), StatusMisuse);
    EXPECT_EQ(f.reader.setImageTransformationPolicy(kReread, NewMemoryStream()), StatusMisuse);
    EXPECT_EQ(f.reader.getImageTransformationPolicy(), kDisabled);
    EXPECT_EQ(f.reader.setImageTransformationPolicy(kTmpStream, NewMemoryStream()), StatusOk);
    EXPECT_EQ(f.reader.setImageTransformationPolicy(kReread, SharedPtr<IOStream>()), StatusOk);
    const std::string text = log.text();
    EXPECT_NE(
        text.find(
            "[ERROR] setImageTransformationPolicy: TmpStream transformation policy requires a stream\n"),
        std::string::npos);
    EXPECT_NE(
        text.find("[ERROR] setImageTransformationPolicy: Transformation policies other than TmpStream do not "
                  "need a stream\n"),
        std::string::npos);
}

TEST(ImageReader, RotationWithoutAPolicyCannotBeReadAsScanlinesButWhole) {
    Fixture f(7, 5);
    ASSERT_EQ(f.reader.init(), StatusOk);
    EXPECT_FALSE(f.reader.hasTransformations());
    ASSERT_EQ(f.reader.setRotation(Rotation90), StatusOk);
    EXPECT_TRUE(f.reader.hasTransformations());
    EXPECT_FALSE(f.reader.canReadScanlines());
    EXPECT_TRUE(f.reader.canGetWholeImage());
    EXPECT_EQ(f.reader.startReadScanlines(), StatusMisuse);
    EXPECT_EQ(f.reader.getState(), ImageReader::StateInitialized);
    const Picture whole = WholeToStream(f.reader);
    EXPECT_EQ(whole.pixels(), Rotate(Pattern(kRgb, 7, 5), Rotation90).pixels());
}

TEST(ImageReader, RotatedAndScaledSizesAndResolutions) {
    Fixture f(300, 120);  // resolutions 300 x 150
    ASSERT_EQ(f.reader.init(), StatusOk);
    ASSERT_EQ(f.reader.setImageCrop({10, 5, 200, 100}), StatusOk);
    ASSERT_EQ(f.reader.setRotation(Rotation90), StatusOk);
    ImageInfo d = f.reader.getDestImageInfo();
    EXPECT_EQ(d.width, 100u);
    EXPECT_EQ(d.height, 200u);
    EXPECT_EQ(d.xResolution, 150u);
    EXPECT_EQ(d.yResolution, 300u);
    ASSERT_EQ(f.reader.setScale(50, 100), StatusOk);
    d = f.reader.getDestImageInfo();
    EXPECT_EQ(d.width, 50u);
    EXPECT_EQ(d.height, 100u);
    EXPECT_EQ(d.xResolution, 150u);  // scaling leaves the resolutions alone
    EXPECT_EQ(d.yResolution, 300u);
    ASSERT_EQ(f.reader.resetScale(), StatusOk);
    EXPECT_EQ(f.reader.getDestImageInfo().width, 100u);
    EXPECT_EQ(f.reader.getSourceImageInfo().width, 300u);
}

// A crop reaching past the image is clamped once, in one place, and what
// getDestImageInfo announces is what every path delivers.
TEST(ImageReader, CropPastTheImageIsClampedConsistently) {
    const struct {
        Window crop;
        Window fixed;
    } cases[] = {
        {{10, 10, 1000, 1000}, {10, 10, 90, 40}},
        {{5, 0, 0xFFFFFFFFu, 3}, {5, 0, 95, 3}},  // x + width passes 32 bits
        {{99, 49, 5, 5}, {99, 49, 1, 1}},
        {{150, 60, 10, 10}, {100, 50, 0, 0}},  // wholly outside: nothing
    };
    const Picture image = Pattern(kRgb, 100, 50);
    for (const auto& c : cases) {
        for (Rotation rotation : {Rotation0, Rotation90}) {
            SCOPED_TRACE(std::to_string(c.crop.x) + "," + std::to_string(c.crop.y) + " rotation " +
                         std::to_string(rotation));
            for (Policy policy : {kTmpStream, kReread}) {
                Fixture f({image});
                ASSERT_EQ(f.reader.init(), StatusOk);
                ASSERT_EQ(f.reader.setImageCrop(c.crop), StatusOk);
                ASSERT_EQ(f.reader.setRotation(rotation), StatusOk);
                ASSERT_EQ(f.reader.setImageTransformationPolicy(
                              policy, policy == kTmpStream ? NewMemoryStream() : SharedPtr<IOStream>()),
                          StatusOk);
                const Window fixed = f.reader.getFixedCropWindow();
                EXPECT_EQ(fixed.x, c.fixed.x);
                EXPECT_EQ(fixed.y, c.fixed.y);
                EXPECT_EQ(fixed.width, c.fixed.width);
                EXPECT_EQ(fixed.height, c.fixed.height);
                const Picture expected = Rotate(Crop(image, c.fixed), rotation);
                const ImageInfo info = f.reader.getDestImageInfo();
                EXPECT_EQ(info.width, expected.width);
                EXPECT_EQ(info.height, expected.height);
                ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
                EXPECT_EQ(ReadAll(f.reader, 16).pixels(), expected.pixels());
                EXPECT_EQ(WholeToStream(f.reader).pixels(), expected.pixels());
            }
        }
    }
}

TEST(ImageReader, ReadingPastTheEndGivesTheRowsLeftThenNone) {
    Fixture f(4, 5);
    ASSERT_EQ(f.reader.init(), StatusOk);
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    std::vector<uint8_t> rows(12 * 8);
    uint32_t n = 0;
    ASSERT_EQ(f.reader.readScanlines(rows.data(), 3, n), StatusOk);
    EXPECT_EQ(n, 3u);
    ASSERT_EQ(f.reader.readScanlines(rows.data(), 8, n), StatusOk);
    EXPECT_EQ(n, 2u);
    ASSERT_EQ(f.reader.readScanlines(rows.data(), 8, n), StatusOk);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(f.reader.getState(), ImageReader::StateReading);
}

TEST(ImageReader, TemporaryStreamIsFilledOnceAndReusedOnRestart) {
    Fixture f(9, 6);
    ASSERT_EQ(f.reader.init(), StatusOk);
    ASSERT_EQ(f.reader.setRotation(Rotation270), StatusOk);
    ASSERT_EQ(f.reader.setImageTransformationPolicy(kTmpStream, NewMemoryStream()), StatusOk);
    f.reader.workingBudget = 30;  // several bands
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(f.fake->rowsDecoded, 6u);
    const Picture expected = Rotate(Pattern(kRgb, 9, 6), Rotation270);
    EXPECT_EQ(ReadAll(f.reader, 2).pixels(), expected.pixels());
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(f.fake->rowsDecoded, 6u);  // not rotated again
    EXPECT_EQ(ReadAll(f.reader, 100).pixels(), expected.pixels());
}

// Each band of a quarter turn is a walk over the whole input. A walk makes
// as many rotated rows as two thirds of the budget hold, however few the
// caller asks for at a time; without a budget one walk makes them all.
TEST(ImageReader, RereadInputDecodesAgainForEveryBand) {
    const struct {
        uint32_t budget, rowsPerCall, walks;
    } cases[] = {
        {54, 1, 3},  // 36 bytes hold 3 rotated rows of 18 bytes: 8 rows in 3 walks
        {54, 8, 1},  // a call for all rows is one band
        {0, 1, 1},   // no budget: one walk, however the rows are asked for
        {0, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("budget " + std::to_string(c.budget) + " rows " + std::to_string(c.rowsPerCall));
        Fixture f(8, 6);
        ASSERT_EQ(f.reader.init(), StatusOk);
        ASSERT_EQ(f.reader.setRotation(Rotation90), StatusOk);
        ASSERT_EQ(f.reader.setImageTransformationPolicy(kReread, SharedPtr<IOStream>()), StatusOk);
        f.reader.workingBudget = c.budget;
        ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
        const uint32_t startsBefore = f.fake->starts;
        EXPECT_EQ(ReadAll(f.reader, c.rowsPerCall).pixels(),
                  Rotate(Pattern(kRgb, 8, 6), Rotation90).pixels());
        EXPECT_EQ(f.fake->rowsDecoded, c.walks * 6u);
        EXPECT_EQ(f.fake->starts - startsBefore, c.walks - 1);  // the first walk needs no restart
    }
}

TEST(ImageReader, PagesArePassedToTheDecoderAndTheCropIsClampedToEach) {
    const Picture first = Pattern(kRgb, 10, 8, 1), second = Pattern(kRgb, 6, 4, 2);
    Fixture f({first, second});
    EXPECT_EQ(f.reader.getNumberOfPages(), 2u);  // the decoder's answer before init
    ASSERT_EQ(f.reader.init(), StatusOk);
    EXPECT_EQ(f.reader.getNumberOfPages(), 2u);
    ASSERT_EQ(f.reader.setImageCrop({2, 1, 7, 6}), StatusOk);
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(ReadAll(f.reader, 3).pixels(), Crop(first, {2, 1, 7, 6}).pixels());

    ASSERT_EQ(f.reader.setPageNumber(1), StatusOk);
    EXPECT_EQ(f.reader.getPageNumber(), 1u);
    EXPECT_EQ(f.reader.setPageNumber(2), StatusMisuse);
    const Window fixed = f.reader.getFixedCropWindow();
    EXPECT_EQ(fixed.width, 4u);
    EXPECT_EQ(fixed.height, 3u);
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(ReadAll(f.reader, 3).pixels(), Crop(second, {2, 1, 4, 3}).pixels());
}

// The temporary stream holds one page's rotation: a page change rotates
// again, and rows of the larger page before are not served after the
// smaller one's end.
TEST(ImageReader, TemporaryStreamFollowsThePage) {
    const Picture first = Pattern(kRgb, 10, 8, 1), second = Pattern(kRgb, 6, 4, 2);
    Fixture f({first, second});
    ASSERT_EQ(f.reader.init(), StatusOk);
    ASSERT_EQ(f.reader.setRotation(Rotation90), StatusOk);
    ASSERT_EQ(f.reader.setImageTransformationPolicy(kTmpStream, NewMemoryStream()), StatusOk);
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(ReadAll(f.reader, 3).pixels(), Rotate(first, Rotation90).pixels());
    ASSERT_EQ(f.reader.setPageNumber(1), StatusOk);
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(ReadAll(f.reader, 3).pixels(), Rotate(second, Rotation90).pixels());
}

// A scaler that plans no rows must end the read, not spin on it.
TEST(ImageReader, ReadEndsWhenTheScalerPlansNoRows) {
    for (Policy policy : {kDisabled, kReread}) {
        SCOPED_TRACE(policy);
        // Scaling to no rows at all: the bilinear scaler plans none, and
        // the image simply has no rows to deliver.
        {
            Fixture f(20, 10);
            ASSERT_EQ(f.reader.init(), StatusOk);
            ASSERT_EQ(f.reader.setScale(8, 0), StatusOk);
            ASSERT_EQ(f.reader.setImageTransformationPolicy(policy, SharedPtr<IOStream>()), StatusOk);
            ASSERT_EQ(f.reader.setRotation(policy == kReread ? Rotation90 : Rotation0), StatusOk);
            ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
            RunBounded([&] {
                std::vector<uint8_t> rows(8 * 3 * 4);
                uint32_t n = 9;
                EXPECT_EQ(f.reader.readScanlines(rows.data(), 4, n), StatusOk);
                EXPECT_EQ(n, 0u);
            });
            RunBounded([&] {
                // The whole-image path plans its bands the same way.
                EXPECT_EQ(WholeToStream(f.reader).pixels().size(), 0u);
            });
        }
        // Rows to deliver but a scaler that plans none: the read fails.
        {
            Fixture f(20, 10);
            ASSERT_EQ(f.reader.init(), StatusOk);
            ASSERT_EQ(f.reader.setScaler(SharedPtr<Scaler>(new NoRowsScaler())), StatusOk);
            ASSERT_EQ(f.reader.setScale(8, 8), StatusOk);
            ASSERT_EQ(f.reader.setImageTransformationPolicy(policy, SharedPtr<IOStream>()), StatusOk);
            ASSERT_EQ(f.reader.setRotation(policy == kReread ? Rotation90 : Rotation0), StatusOk);
            ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
            RunBounded([&] {
                std::vector<uint8_t> rows(8 * 3 * 4);
                uint32_t n = 9;
                EXPECT_EQ(f.reader.readScanlines(rows.data(), 4, n), StatusUnknownError);
                EXPECT_EQ(n, 0u);
            });
            EXPECT_EQ(f.reader.getState(), ImageReader::StateFinished);
        }
        {
            Fixture f(20, 10);
            ASSERT_EQ(f.reader.init(), StatusOk);
            ASSERT_EQ(f.reader.setScaler(SharedPtr<Scaler>(new NoRowsScaler())), StatusOk);
            ASSERT_EQ(f.reader.setScale(8, 8), StatusOk);
            RunBounded([&] { EXPECT_EQ(f.reader.getWholeImage(NewMemoryStream()), StatusUnknownError); });
            EXPECT_EQ(f.reader.getState(), ImageReader::StateFinished);
        }
    }
}

// A window without pixels gives a scaler nothing to sample: refused before
// any scaler buffer is touched, and the reader stays usable.
TEST(ImageReader, EmptyWindowWithAScaleIsRefused) {
    const Window crops[] = {{5, 0, 0, 10}, {0, 3, 10, 0}, {200, 0, 10, 10}};
    for (const Window& crop : crops) {
        for (Rotation rotation : {Rotation0, Rotation90}) {
            Fixture f(20, 10);
            ASSERT_EQ(f.reader.init(), StatusOk);
            ASSERT_EQ(f.reader.setImageCrop(crop), StatusOk);
            ASSERT_EQ(f.reader.setRotation(rotation), StatusOk);
            ASSERT_EQ(f.reader.setImageTransformationPolicy(kReread, SharedPtr<IOStream>()), StatusOk);
            ASSERT_EQ(f.reader.setScale(16, 16), StatusOk);
            EXPECT_EQ(f.reader.startReadScanlines(), StatusMisuse);
            EXPECT_EQ(f.reader.getWholeImage(NewMemoryStream()), StatusMisuse);
            EXPECT_EQ(f.reader.getState(), ImageReader::StateInitialized);
            // Without the scale the empty window reads as an empty image.
            ASSERT_EQ(f.reader.resetScale(), StatusOk);
            ASSERT_EQ(f.reader.setImageCrop({0, 0, 0, 0}), StatusOk);
            ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
            EXPECT_EQ(ReadAll(f.reader, 4).bytes.size(), 0u);
        }
    }
}

// A decoder that ends before the rows it described: every path reports 1
// instead of delivering rows it never filled, and none of them hangs.
TEST(ImageReader, ShortDecoderRowsFailEveryPath) {
    const struct {
        const char* name;
        Rotation rotation;
        Policy policy;
        bool scale;
        bool whole;
    } cases[] = {
        {"whole", Rotation0, kDisabled, false, true},
        {"whole rotated", Rotation90, kDisabled, false, true},
        {"whole scaled", Rotation180, kDisabled, true, true},
        {"tmp stream", Rotation90, kTmpStream, false, false},
        {"reread", Rotation270, kReread, false, false},
        {"reread scaled", Rotation90, kReread, true, false},
        {"scaled", Rotation0, kDisabled, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(12, 10);
        f.fake->rowLimit = 6;
        ASSERT_EQ(f.reader.init(), StatusOk);
        ASSERT_EQ(f.reader.setRotation(c.rotation), StatusOk);
        ASSERT_EQ(f.reader.setImageTransformationPolicy(
                      c.policy, c.policy == kTmpStream ? NewMemoryStream() : SharedPtr<IOStream>()),
                  StatusOk);
        if (c.scale) {
            ASSERT_EQ(f.reader.setScale(5, 9), StatusOk);
        }
        f.reader.workingBudget = 0;  // one band: the short read is in the first
        RunBounded([&] {
            if (c.whole) {
                EXPECT_EQ(f.reader.getWholeImage(NewMemoryStream()), StatusUnknownError);
                return;
            }
            Status status = f.reader.startReadScanlines();
            if (status == StatusOk) {
                std::vector<uint8_t> rows(36 * 12);
                uint32_t n = 0;
                status = f.reader.readScanlines(rows.data(), 12, n);
            }
            EXPECT_EQ(status, StatusUnknownError);
        });
        EXPECT_EQ(f.reader.getState(), ImageReader::StateFinished);
    }
    // Unrotated and unscaled, rows go straight to the caller: the read ends
    // early with the rows there are, as at the end of any image.
    Fixture f(12, 10);
    f.fake->rowLimit = 6;
    ASSERT_EQ(f.reader.init(), StatusOk);
    ASSERT_EQ(f.reader.startReadScanlines(), StatusOk);
    std::vector<uint8_t> rows(36 * 12);
    uint32_t n = 0;
    EXPECT_EQ(f.reader.readScanlines(rows.data(), 12, n), StatusOk);
    EXPECT_EQ(n, 6u);
}

TEST(ImageReader, WholeImageBufferMustHoldTheImage) {
    Fixture f(6, 4);
    ASSERT_EQ(f.reader.init(), StatusOk);
    ASSERT_EQ(f.reader.setDestImageFormat(ImageFormat(ColorSpaceGray, 8, 4)), StatusOk);
    std::vector<uint8_t> buffer(8 * 4 + 1, 0xEE);
    EXPECT_EQ(f.reader.getWholeImage(buffer.data(), 8 * 4 - 1), StatusMisuse);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(f.reader.getWholeImage(nullptr, 100), StatusMisuse);
    EXPECT_EQ(f.reader.getState(), ImageReader::StateInitialized);
    ASSERT_EQ(f.reader.getWholeImage(buffer.data(), buffer.size()), StatusOk);
    EXPECT_EQ(buffer[8 * 4], 0xEE);  // nothing past the image
}

TEST(ImageReader, FailedTemporaryStreamIsAnIOError) {
    Fixture f(6, 4);
    ASSERT_EQ(f.reader.init(), StatusOk);
    ASSERT_EQ(f.reader.setRotation(Rotation90), StatusOk);
    // Read-only memory: the rotater cannot write the rotated image.
    static uint8_t bytes[4];
    ASSERT_EQ(f.reader.setImageTransformationPolicy(kTmpStream, SharedPtr<IOStream>(new MemoryIOStream(
                                                                    bytes, sizeof bytes, true, false, true))),
              StatusOk);
    EXPECT_EQ(f.reader.startReadScanlines(), StatusIOError);
    EXPECT_EQ(f.reader.getState(), ImageReader::StateFinished);
}

TEST(ImageReader, DecoderGivenAtConstructionIsInitialisedByInit) {
    Picture raw = Pattern(ImageFormat(ColorSpaceRGB, 8, 4), 5, 3);
    SharedPtr<IOStream> s(
        new MemoryIOStream(raw.bytes.data(), static_cast<uint32_t>(raw.bytes.size()), true, false, true));
    SharedPtr<ImageDecoder> d(new RawDecoder(s, ImageInfo(raw.format, 5, 3)));
    ImageReader reader(d);
    ASSERT_EQ(reader.init(), StatusOk);
    EXPECT_EQ(reader.getMimeType(), "application/octet-stream");
    const Window w = reader.getFixedCropWindow();
    EXPECT_EQ(w.width, 5u);
    EXPECT_EQ(w.height, 3u);
    EXPECT_EQ(reader.setDecoderBufferMaxSize(1234), StatusOk);
    EXPECT_EQ(reader.getDecoderBufferMaxSize(), 1234u);
    // A decoder that fails init finishes the reader with its answer.
    SharedPtr<ImageDecoder> broken(new RawDecoder(s, ImageInfo(ImageFormat(), 5, 3)));
    ImageReader failing(broken);
    EXPECT_EQ(failing.init(), StatusUnknownError);
    EXPECT_EQ(failing.getState(), ImageReader::StateFinished);
}

}  // namespace
