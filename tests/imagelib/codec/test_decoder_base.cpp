// The decoder base's protocol over a scripted decoder: states, page changes,
// destination formats, windows, and rows served from a temporary stream.
#include <gtest/gtest.h>

#include <vector>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"
#include "imagelib/io/MemoryIOStream.h"

using namespace LumImgLib;

namespace {

// Rows of gray pixels whose value is row * 16 + column; every call counted.
class ScriptedDecoder : public ImageDecoder, private Noncopyable {
  public:
    // Ten one-byte pixels with row alignment 1, so an unpadded row is 10 bytes.
    ImageInfo info{ImageFormat(ColorSpaceGray, 8, 1), 10, 4, 300, 300};
    // The destination format handed to the base by doInit and again on a page change; a test has
    // to set it before init() for it to count there.
    ImageFormat proposal{ColorSpaceGray, 8, 1};
    Status initStatus = StatusOk;
    Status readStatus = StatusOk;
    bool interleavedImage = false;
    bool canWriteInterleaved = false;
    bool acceptFormats = true;
    uint16_t pages = 1;
    int finishes = 0, resets = 0, starts = 0, passes = 0, interleavedWrites = 0;
    // The next source row. Reading and passing both advance it, so a passed row is missing from
    // the next read.
    uint32_t row = 0;

    // Called here because, once the base's destructor runs, a virtual call no longer reaches this
    // class's doFinish.
    ~ScriptedDecoder() override { finish(); }
    uint32_t statePublic() const { return state; }

  protected:
    // The outputs are filled in even when initStatus is a failure, so a test can vary the status
    // without touching the rest.
    Status doInit(ImageInfo& i, ImageFormat& f, bool& il, bool& cgi, std::string& mime) override {
        i = info;
        f = proposal;
        il = interleavedImage;
        cgi = canWriteInterleaved;
        mime = "image/x-test";
        return initStatus;
    }
    uint16_t doGetNumberOfPages() override { return pages; }
    // Relies on the base having set pageNumber to the new page before this call: page 2 gives
    // width 12.
    Status doRefreshImageInfo(ImageInfo& i, ImageFormat& f, bool& il, bool& cgi, std::string& mime) override {
        i = info;
        i.width = 10 + pageNumber;  // each page its own width
        f = proposal;
        il = interleavedImage;
        cgi = canWriteInterleaved;
        mime = "image/x-test";
        return StatusOk;
    }
    bool doSetDestImageFormat(const ImageFormat&) override { return acceptFormats; }
    void doFinish() override { ++finishes; }
    // Writes from row 0 whatever `row` says, and leaves the stream at its start so the rows can be
    // read back from the first one.
    Status doGetInterleavedImage(const SharedPtr<IOStream>& stream) override {
        ++interleavedWrites;
        // The whole image in the destination format (gray 8 or BW 1 here).
        const uint64_t rowBytes = destInfo.rowBytes(destInfo.width);
        // Sized with the destination's padding: 10 gray pixels at alignment 4 make 12 bytes, and
        // the two padding bytes get values as well.
        std::vector<uint8_t> r(static_cast<size_t>(rowBytes));
        for (uint32_t y = 0; y < destInfo.height; ++y) {
            // The value counts bytes, not pixels. In gray 8 byte b is column b; in BW 1 each byte
            // holds eight pixels.
            for (size_t b = 0; b < r.size(); ++b) r[b] = static_cast<uint8_t>(y * 16 + b);
            if (!stream->write(r.data(), static_cast<uint32_t>(r.size()))) return StatusIOError;
        }
        return stream->seek(SeekBegin, 0) ? StatusOk : StatusIOError;
    }
    Status doStartReadScanlines() override {
        ++starts;
        row = 0;
        return StatusOk;
    }
    Status doReset() override {
        ++resets;
        row = 0;
        return StatusOk;
    }
    // Continues at `row` and stops at the image's end, so `read` may be less than `rows`. One byte
    // is stored per column, which fits 8-bit gray only; row 1 read from x = 7 begins with 16 + 7 =
    // 23.
    Status doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                           uint32_t& read) override {
        if (readStatus != StatusOk) return readStatus;
        read = 0;
        // The caller's rows are spaced for the columns asked for, not for the full image width.
        const size_t stride = destInfo.rowBytes(columns);
        for (; read < rows && row < sourceInfo.height; ++read, ++row)
            for (uint32_t c = 0; c < columns; ++c)
                buffer[read * stride + c] = static_cast<uint8_t>(row * 16 + x + c);
        return StatusOk;
    }
    Status doPassScanlines(uint32_t rows, uint32_t& passed) override {
        ++passes;
        passed = 0;
        // Counts only rows that exist: passing 5 with 2 left gives 2.
        for (; passed < rows && row < sourceInfo.height; ++passed) ++row;
        return StatusOk;
    }
};

}  // namespace

TEST(ImageDecoderBase, LifeCycleAndMisuse) {
    ScriptedDecoder d;
    uint32_t n = 0;
    // Room for the largest request below, 5 rows of 10 bytes.
    uint8_t buf[64];
    EXPECT_EQ(d.getNumberOfPages(), 2u);  // before init: the misuse value, not a count
    EXPECT_EQ(d.setPageNumber(0), StatusMisuse);
    EXPECT_EQ(d.startReadScanlines(), StatusMisuse);
    EXPECT_EQ(d.readScanlines(buf, 1, 0, 10, n), StatusMisuse);
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.init(), StatusMisuse);
    EXPECT_EQ(d.getMimeType(), "image/x-test");
    EXPECT_EQ(d.getNumberOfPages(), 1u);
    EXPECT_EQ(d.readScanlines(buf, 1, 0, 10, n), StatusMisuse);  // not started
    EXPECT_EQ(d.getDestImageInfo(), ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 10, 4, 300, 300));

    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    EXPECT_EQ(d.setDestImageFormat({ColorSpaceRGB, 8, 1}), StatusMisuse);  // only before reading
    // Window at the right edge is fine; one column more is misuse and keeps reading.
    ASSERT_EQ(d.readScanlines(buf, 1, 7, 3, n), StatusOk);
    EXPECT_EQ(n, 1u);
    // Row 0, column 7: the window's first column lands at the start of the buffer.
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(d.readScanlines(buf, 1, 7, 4, n), StatusMisuse);
    // The wrapped sum would be 1, which a plain comparison with the width of 10 would let through.
    EXPECT_EQ(d.readScanlines(buf, 1, 0xFFFFFFFFu, 2, n), StatusMisuse);  // x + columns wraps in 32 bits
    // Misuse leaves the decoder usable, unlike a failed read, which finishes it.
    EXPECT_EQ(d.getState(), ImageDecoder::StateReading);
    // 0 columns passes the rows; 0 rows reads nothing.
    ASSERT_EQ(d.readScanlines(buf, 1, 0, 0, n), StatusOk);
    EXPECT_EQ(n, 1u);
    // The request for no columns went to doPassScanlines, and row 1 is now behind.
    EXPECT_EQ(d.passes, 1);
    ASSERT_EQ(d.readScanlines(buf, 0, 0, 10, n), StatusOk);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(d.readScanlines(buf, 5, 0, 10, n), StatusOk);  // the 2 rows that remain
    EXPECT_EQ(n, 2u);
    // The second row delivered starts 10 bytes in and is source row 3, the last one.
    EXPECT_EQ(buf[10], 3 * 16);
    // Reading at the end is a success with a count of 0, so callers have to look at the count to
    // know they are done.
    ASSERT_EQ(d.readScanlines(buf, 5, 0, 10, n), StatusOk);
    EXPECT_EQ(n, 0u);
    // A restart goes back to the first row.
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    // The first start needed no reset; only the restart made one.
    EXPECT_EQ(d.resets, 1);
    ASSERT_EQ(d.readScanlines(buf, 1, 0, 10, n), StatusOk);
    EXPECT_EQ(buf[0], 0);

    d.finish();
    d.finish();
    // The second call did not reach doFinish again, so a decoder's handles are released once.
    EXPECT_EQ(d.finishes, 1);
    EXPECT_EQ(d.readScanlines(buf, 1, 0, 10, n), StatusMisuse);
    EXPECT_EQ(d.passScanlines(1, n), StatusMisuse);
    EXPECT_EQ(d.startReadScanlines(), StatusMisuse);
}

TEST(ImageDecoderBase, FailuresFinishTheDecoder) {
    struct Case {
        const char* name;
        Status initStatus;
        ImageFormat proposal;
        uint32_t width;
        Status expected;
    };
    // The first case fails in doInit itself. In the others doInit succeeds and the base refuses
    // what it was given. In the last one the gray source row of 0xFFFFFFFF bytes still fits 32
    // bits; it is the proposed destination row that does not.
    const Case cases[] = {
        {"decoder refuses", StatusBadFormat, {ColorSpaceGray, 8, 1}, 10, StatusBadFormat},
        {"nothing to deliver", StatusOk, {ColorSpaceUnknown, 8, 1}, 10, StatusUnknownError},
        {"proposal without converter", StatusOk, {ColorSpaceBW, 1, 1}, 10, StatusNotSupported},
        // 0xFFFFFFFF pixels of 16-bit RGBA: rows of 32 GiB cannot be sized.
        {"rows past 32 bits", StatusOk, {ColorSpaceRGBA, 16, 1}, 0xFFFFFFFFu, StatusNotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDecoder d;
        d.initStatus = c.initStatus;
        d.proposal = c.proposal;
        d.info.width = c.width;
        EXPECT_EQ(d.init(), c.expected);
        EXPECT_EQ(d.getState(), ImageDecoder::StateFinished);
        // Counted while d is still alive, so this is the finish made by the failed init(), not the
        // destructor's.
        EXPECT_EQ(d.finishes, 1);
    }

    ScriptedDecoder d;
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    // Set only now, so that init and start succeed and the failure comes from the read alone.
    d.readStatus = StatusIOError;
    uint8_t buf[16];
    uint32_t n = 0;
    EXPECT_EQ(d.readScanlines(buf, 1, 0, 10, n), StatusIOError);
    // The hook's own status reaches the caller, and the decoder ends as finished.
    EXPECT_EQ(d.getState(), ImageDecoder::StateFinished);
}

TEST(ImageDecoderBase, DestinationFormats) {
    ScriptedDecoder d;
    d.info = ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 10, 4);
    d.proposal = ImageFormat(ColorSpaceRGB, 8, 1);
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.setDestImageFormat({ColorSpaceUnknown, 8, 1}), StatusMisuse);
    // No converter from RGB to BW: refused, never delivered as untouched rows.
    EXPECT_EQ(d.setDestImageFormat({ColorSpaceBW, 1, 1}), StatusNotSupported);
    EXPECT_EQ(d.setDestImageFormat({ColorSpaceGray, 4, 1}), StatusNotSupported);
    // The refusals above left the earlier destination in place.
    EXPECT_EQ(d.getDestImageInfo().colorSpace, ColorSpaceRGB);
    // A conversion from RGB to gray exists, so this refusal can only come from the decoder's own
    // doSetDestImageFormat.
    d.acceptFormats = false;
    EXPECT_EQ(d.setDestImageFormat({ColorSpaceGray, 8, 1}), StatusNotSupported);
    d.acceptFormats = true;
    ASSERT_EQ(d.setDestImageFormat({ColorSpaceGray, 16, 4}), StatusOk);
    // Only the format and alignment change; width and height stay those of the image.
    EXPECT_EQ(d.getDestImageInfo(), ImageInfo(ImageFormat(ColorSpaceGray, 16, 4), 10, 4));
    EXPECT_EQ(d.getState(), ImageDecoder::StateInitialized);
}

TEST(ImageDecoderBase, PageChanges) {
    ScriptedDecoder d;
    d.pages = 3;
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.setDestImageFormat({ColorSpaceRGB, 8, 4}), StatusOk);
    EXPECT_EQ(d.setPageNumber(0), StatusOk);  // the current page: nothing happens
    EXPECT_EQ(d.resets, 0);
    EXPECT_EQ(d.getDestImageInfo().colorSpace, ColorSpaceRGB);
    // Pages count from 0, so with three of them 2 is the last.
    EXPECT_EQ(d.setPageNumber(3), StatusMisuse);
    ASSERT_EQ(d.setPageNumber(2), StatusOk);
    // An actual page change resets the decoder even though no reading had started.
    EXPECT_EQ(d.resets, 1);
    EXPECT_EQ(d.getPageNumber(), 2u);
    // The page's proposal replaces the earlier choice; its size is the page's.
    EXPECT_EQ(d.getDestImageInfo(), ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 12, 4, 300, 300));

    // A finished decoder has released its handles: no reset, misuse.
    d.finish();
    // Page 1 exists, so it is the finished state that makes this misuse.
    EXPECT_EQ(d.setPageNumber(1), StatusMisuse);
    EXPECT_EQ(d.resets, 1);
}

TEST(ImageDecoderBase, InterleavedImageServedFromTheTemporaryStream) {
    ScriptedDecoder d;
    d.interleavedImage = true;
    d.canWriteInterleaved = true;
    ASSERT_EQ(d.init(), StatusOk);
    // The rows cannot be read in order until there is a temporary stream to hold the image.
    EXPECT_FALSE(d.canReadScanlines());
    EXPECT_EQ(d.startReadScanlines(), StatusMisuse);
    SharedPtr<IOStream> tmp(new MemoryIOStream(true, true, true));
    ASSERT_EQ(d.setInterleavedTmpStream(tmp), StatusOk);
    // Chosen before the start, because the start writes the image into the stream in the
    // destination format.
    ASSERT_EQ(d.setDestImageFormat({ColorSpaceGray, 8, 4}), StatusOk);  // rows 12 bytes in the stream
    ASSERT_TRUE(d.canReadScanlines());
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    EXPECT_EQ(d.interleavedWrites, 1);
    // The decoder's own row reading is never started; the rows come from the stream.
    EXPECT_EQ(d.starts, 0);

    // Columns 2..4 of rows 0 and 1, into rows of rowBytes(3) = 4 bytes.
    uint8_t buf[16];
    // The marker shows which bytes a read leaves alone, here the padding after each row of three
    // pixels.
    std::fill(buf, buf + 16, 0xEE);
    uint32_t n = 0;
    ASSERT_EQ(d.readScanlines(buf, 2, 2, 3, n), StatusOk);
    ASSERT_EQ(n, 2u);
    // Row 1 from column 2 begins with 16 + 2 = 18; the fourth byte of each row is padding and
    // keeps its marker.
    const uint8_t expected[8] = {2, 3, 4, 0xEE, 18, 19, 20, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), std::vector<uint8_t>(expected, expected + 8));
    ASSERT_EQ(d.passScanlines(1, n), StatusOk);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(d.readScanlines(buf, 4, 0, 10, n), StatusOk);  // only row 3 is left
    EXPECT_EQ(n, 1u);
    // Row 3 starts with 3 * 16 = 48, which shows that the pass skipped row 2 in the stream.
    EXPECT_EQ(buf[0], 48);
    ASSERT_EQ(d.readScanlines(buf, 4, 0, 10, n), StatusOk);
    EXPECT_EQ(n, 0u);
    // Passing at the end behaves like reading there: success and a count of 0.
    ASSERT_EQ(d.passScanlines(4, n), StatusOk);
    EXPECT_EQ(n, 0u);
    // A restart seeks the stream back instead of decoding again.
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    EXPECT_EQ(d.interleavedWrites, 1);
    ASSERT_EQ(d.readScanlines(buf, 1, 9, 1, n), StatusOk);
    // The last column of row 0, so the stream really is back at the first row.
    EXPECT_EQ(buf[0], 9);
}

TEST(ImageDecoderBase, OneBitRowsFromTheTemporaryStream) {
    ScriptedDecoder d;
    // 20 one-bit pixels at alignment 1 take 3 bytes a row.
    d.info = ImageInfo(ImageFormat(ColorSpaceBW, 1, 1), 20, 2);
    d.proposal = ImageFormat(ColorSpaceBW, 1, 1);
    d.interleavedImage = true;
    d.canWriteInterleaved = true;
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.setInterleavedTmpStream(SharedPtr<IOStream>(new MemoryIOStream(true, true, true))), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    // Row 1 is bytes 0x10 0x11 0x12: pixels 4..11 are 0000 0001 -> 0x01.
    uint8_t buf[2] = {};
    uint32_t n = 0;
    ASSERT_EQ(d.passScanlines(1, n), StatusOk);
    // The window starts in the middle of a byte, so its bits must be shifted: the low half of 0x10
    // and the high half of 0x11 join into one byte.
    ASSERT_EQ(d.readScanlines(buf, 1, 4, 8, n), StatusOk);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(buf[0], 0x01);
}

TEST(ImageDecoderBase, TemporaryStreamOnlyForInterleavedImages) {
    ScriptedDecoder d;
    ASSERT_EQ(d.init(), StatusOk);
    // This image's rows can be read directly, so a stream for them is refused rather than ignored.
    EXPECT_EQ(d.setInterleavedTmpStream(SharedPtr<IOStream>(new MemoryIOStream(true, true, true))),
              StatusMisuse);
    EXPECT_FALSE(d.canGetInterleavedImage());
    EXPECT_EQ(d.getInterleavedImage(SharedPtr<IOStream>(new MemoryIOStream(true, true, true))), StatusMisuse);

    // canGetInterleaved is cleared for an image that is not interleaved.
    ScriptedDecoder e;
    e.canWriteInterleaved = true;
    ASSERT_EQ(e.init(), StatusOk);
    EXPECT_FALSE(e.canGetInterleavedImage());
}
