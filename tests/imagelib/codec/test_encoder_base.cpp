// The encoder base's protocol over a scripted encoder.
#include <gtest/gtest.h>

#include "imagelib/codec/ImageEncoder.h"
#include "imagelib/core/Noncopyable.h"

using namespace LumImgLib;

namespace {

// Checks the order of calls the encoder base accepts, using an encoder whose hooks return what its
// fields say and count their calls. The source info comes first, since it settles the destination
// format; then come start, the rows and finish. A single-page encoder takes rows right after
// start, while a multi-page one needs startPage and finishPage around them. Calls out of order
// give StatusMisuse, whereas a failing start or write hook finishes the encoder as aborted. No
// pixels are encoded: the tests look at statuses, states, formats and counts.
class ScriptedEncoder : public ImageEncoder, private Noncopyable {
  public:
    explicit ScriptedEncoder(bool multi) : ImageEncoder(multi) {}
    // Done here while doFinish still resolves to this class; in the base's destructor it no longer
    // would.
    ~ScriptedEncoder() override { callFinish(true); }

    PixelFormatSet formats = {{ColorSpaceGray, 8}, {ColorSpaceRGB, 8}, {ColorSpaceBW, 1}};
    bool accept = true;
    ImageFormat suggestion{ColorSpaceRGB, 8, 4};
    Status startStatus = StatusOk, writeStatus = StatusOk;
    int writes = 0, finishes = 0, abortedFinishes = 0, pages = 0;

  protected:
    PixelFormatSet doGetSupportedDestPixelFormats() override { return formats; }
    // The suggestion is filled in even on refusal, so `accept` and `suggestion` can be varied
    // separately.
    bool doSetSourceImageInfo(const ImageInfo&, ImageFormat& suggested) override {
        suggested = suggestion;
        return accept;
    }
    Status doStart() override { return startStatus; }
    Status doStartPage() override {
        ++pages;
        return StatusOk;
    }
    Status doWriteScanlines(const uint8_t*, uint32_t) override {
        ++writes;
        return writeStatus;
    }
    Status doFinishPage() override { return StatusOk; }
    Status doFinish(bool aborted) override {
        ++finishes;
        if (aborted) ++abortedFinishes;
        return StatusOk;
    }
};

// The pixels are RGBA, so a row is 5 * 4 = 20 bytes and both rows fill the 40-byte buffers used
// below.
const ImageInfo kRGB(ImageFormat(ColorSpaceRGBA, 8, 1), 5, 2, 200, 100);

}  // namespace

TEST(ImageEncoderBase, SourceAndDestinationFormats) {
    ScriptedEncoder e(false);
    EXPECT_EQ(e.setSourceImageInfo(ImageInfo()), StatusMisuse);      // unknown colour space
    EXPECT_EQ(e.setDestPixelFormat({ColorSpaceGray, 8}), StatusOk);  // before a source: the set decides
    e.accept = false;
    EXPECT_EQ(e.setSourceImageInfo(kRGB), StatusNotSupported);
    e.accept = true;
    e.suggestion = ImageFormat(ColorSpaceBGR, 8, 1);
    EXPECT_EQ(e.setSourceImageInfo(kRGB), StatusUnknownError);  // suggestion outside the set
    e.suggestion = ImageFormat(ColorSpaceRGB, 8, 4);
    ASSERT_EQ(e.setSourceImageInfo(kRGB), StatusOk);
    // Format and alignment come from the suggestion, size and resolution from the source.
    EXPECT_EQ(e.getDestImageInfo(), ImageInfo(ImageFormat(ColorSpaceRGB, 8, 4), 5, 2, 200, 100));

    // RGBA is not in the encoder's set, even though it is the source's own colour space.
    EXPECT_EQ(e.setDestPixelFormat({ColorSpaceRGBA, 8}), StatusNotSupported);
    ASSERT_EQ(e.setDestPixelFormat({ColorSpaceGray, 8}), StatusOk);
    EXPECT_EQ(e.getDestImageInfo().rowAlignment, 4u);  // the alignment stays
    // BW is made by the encoders' own binarisation, not by the changer.
    EXPECT_EQ(e.setDestPixelFormat({ColorSpaceBW, 1}), StatusOk);

    // Indexed rows cannot be converted into RGB: refused instead of written unconverted.
    ScriptedEncoder idx(false);
    // Gray 8 is in the set, so the refusal below is about converting the source, not about the
    // suggestion.
    idx.suggestion = ImageFormat(ColorSpaceGray, 8, 1);
    EXPECT_EQ(idx.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceIndexed, 8, 1), 4, 4)),
              StatusNotSupported);
    EXPECT_EQ(idx.start(), StatusMisuse);  // no source info taken
}

TEST(ImageEncoderBase, SinglePageLifeCycle) {
    ScriptedEncoder e(false);
    const uint8_t rows[40] = {};
    EXPECT_EQ(e.start(), StatusMisuse);  // no source yet
    ASSERT_EQ(e.setSourceImageInfo(kRGB), StatusOk);
    EXPECT_EQ(e.writeScanlines(rows, 1), StatusMisuse);  // not started
    ASSERT_EQ(e.start(), StatusOk);
    EXPECT_EQ(e.start(), StatusMisuse);
    EXPECT_EQ(e.setSourceImageInfo(kRGB), StatusMisuse);  // single-page: only before start
    EXPECT_EQ(e.startPage(), StatusMisuse);
    EXPECT_EQ(e.writeScanlines(rows, 0), StatusOk);
    // Writing no rows succeeds without reaching doWriteScanlines.
    EXPECT_EQ(e.writes, 0);
    ASSERT_EQ(e.writeScanlines(rows, 2), StatusOk);
    EXPECT_EQ(e.finish(), StatusOk);
    // A repeated finish is harmless: it returns StatusOk and, as the count shows, does not run
    // doFinish again.
    EXPECT_EQ(e.finish(), StatusOk);
    EXPECT_EQ(e.finishes, 1);
    EXPECT_EQ(e.abortedFinishes, 0);
    EXPECT_EQ(e.writeScanlines(rows, 1), StatusMisuse);
}

TEST(ImageEncoderBase, MultiPageLifeCycle) {
    ScriptedEncoder e(true);
    const uint8_t rows[40] = {};
    ASSERT_EQ(e.setSourceImageInfo(kRGB), StatusOk);
    ASSERT_EQ(e.start(), StatusOk);
    EXPECT_EQ(e.writeScanlines(rows, 1), StatusMisuse);  // outside a page
    // No page is open yet, so there is none to finish.
    EXPECT_EQ(e.finishPage(), StatusMisuse);
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(e.setSourceImageInfo(kRGB), StatusOk);  // allowed between pages
        ASSERT_EQ(e.startPage(), StatusOk);
        // The source is fixed from startPage until finishPage.
        EXPECT_EQ(e.setSourceImageInfo(kRGB), StatusMisuse);
        ASSERT_EQ(e.writeScanlines(rows, 2), StatusOk);
        ASSERT_EQ(e.finishPage(), StatusOk);
    }
    EXPECT_EQ(e.pages, 2);
    EXPECT_EQ(e.finish(), StatusOk);
    EXPECT_EQ(e.getState(), ImageEncoder::StateFinished);
}

TEST(ImageEncoderBase, FailuresFinishAsAborted) {
    const uint8_t rows[40] = {};
    ScriptedEncoder s(false);
    s.startStatus = StatusIOError;
    ASSERT_EQ(s.setSourceImageInfo(kRGB), StatusOk);
    EXPECT_EQ(s.start(), StatusIOError);
    // doFinish runs even when doStart failed, and is told that the work was aborted.
    EXPECT_EQ(s.abortedFinishes, 1);
    EXPECT_EQ(s.getState(), ImageEncoder::StateFinished);

    ScriptedEncoder w(false);
    w.writeStatus = StatusBadFormat;
    ASSERT_EQ(w.setSourceImageInfo(kRGB), StatusOk);
    ASSERT_EQ(w.start(), StatusOk);
    EXPECT_EQ(w.writeScanlines(rows, 1), StatusBadFormat);
    EXPECT_EQ(w.abortedFinishes, 1);
    EXPECT_EQ(w.writeScanlines(rows, 1), StatusMisuse);
    // The failure was reported by the write; the encoder is already finished, so this call has
    // nothing left to do and returns StatusOk.
    EXPECT_EQ(w.finish(), StatusOk);
    EXPECT_EQ(w.finishes, 1);
}
