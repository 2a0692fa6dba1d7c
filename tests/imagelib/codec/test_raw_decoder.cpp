// The raw decoder: windows of stored rows, conversion, one-bit rows, short
// streams and refusals.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "imagelib/codec/RawDecoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"

using namespace LumImgLib;

namespace {
struct Raw {
    std::vector<uint8_t> bytes;
    SharedPtr<IOStream> stream;
    explicit Raw(size_t n, bool seekable = true) : bytes(n) {
        std::iota(bytes.begin(), bytes.end(), 0);
        stream = SharedPtr<IOStream>(
            new MemoryIOStream(bytes.data(), static_cast<uint32_t>(n), true, true, seekable));
    }
};
}  // namespace

TEST(RawDecoder, ReadsOnlyTheWindowOfEachRow) {
    // 3 rows of RGB 8-bit, width 5, alignment 4: 16 bytes a row.
    Raw raw(48);
    RawDecoder d(raw.stream, ImageInfo(ImageFormat(ColorSpaceRGB, 8, 4), 5, 3, 72, 72));
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.getMimeType(), "application/octet-stream");
    EXPECT_FALSE(d.isInterleaved());
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    // Columns 1..3 of rows 0 and 1: bytes 3..11 of each row, rows 12 bytes apart.
    std::vector<uint8_t> out(24, 0xEE);
    uint32_t n = 0;
    ASSERT_EQ(d.readScanlines(out.data(), 2, 1, 3, n), StatusOk);
    ASSERT_EQ(n, 2u);
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(out[i], 3 + i);
        EXPECT_EQ(out[12 + i], 16 + 3 + i);
    }
    EXPECT_EQ(out[9], 0xEE);  // destination padding untouched
    // Past the last row: what is left, then nothing.
    ASSERT_EQ(d.readScanlines(out.data(), 2, 0, 5, n), StatusOk);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(out[0], 32);
    ASSERT_EQ(d.readScanlines(out.data(), 2, 0, 5, n), StatusOk);
    EXPECT_EQ(n, 0u);
    // Restart, pass a row, read the next one.
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    ASSERT_EQ(d.passScanlines(1, n), StatusOk);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(d.readScanlines(out.data(), 1, 4, 1, n), StatusOk);
    EXPECT_EQ(out[0], 16 + 12);
}

TEST(RawDecoder, ConvertsIntoTheDestinationFormat) {
    uint8_t rgb[12] = {10, 100, 200, 255, 255, 255, 0, 0, 0, 1, 1, 1};  // 2 rows of 2 pixels
    SharedPtr<IOStream> s(new MemoryIOStream(rgb, 12, true, false, true));
    RawDecoder d(s, ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 2, 2));
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.setDestImageFormat({ColorSpaceIndexed, 8, 1}), StatusNotSupported);
    EXPECT_EQ(d.setDestImageFormat({ColorSpaceBW, 1, 1}), StatusNotSupported);  // no converter
    ASSERT_EQ(d.setDestImageFormat({ColorSpaceGray, 8, 4}), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    uint8_t out[8];
    std::fill(out, out + 8, 0xEE);
    uint32_t n = 0;
    ASSERT_EQ(d.readScanlines(out, 2, 0, 2, n), StatusOk);
    ASSERT_EQ(n, 2u);
    const uint8_t expected[8] = {84, 255, 0xEE, 0xEE, 0, 1, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(expected, expected + 8));
}

TEST(RawDecoder, DeliversOneBitRows) {
    // 2 rows of 20 BW pixels, 3 bytes a row.
    uint8_t bw[6] = {0xB1, 0x5A, 0xF0, 0x0F, 0x00, 0xF0};
    SharedPtr<IOStream> s(new MemoryIOStream(bw, 6, true, false, true));
    RawDecoder d(s, ImageInfo(ImageFormat(ColorSpaceBW, 1, 1), 20, 2));
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    // Pixels 3..14 of row 0 as BW: 1000 1010 1101 -> 0x8A, 0xD_.
    uint8_t out[4] = {};
    uint32_t n = 0;
    ASSERT_EQ(d.readScanlines(out, 1, 3, 12, n), StatusOk);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0], 0x8A);
    EXPECT_EQ(out[1] & 0xF0, 0xD0);

    // The same rows expanded to gray: pixels 2..9 of row 1 (0000 1111 0000 0000 ...).
    RawDecoder g(s, ImageInfo(ImageFormat(ColorSpaceBW, 1, 1), 20, 2));
    ASSERT_EQ(g.init(), StatusOk);
    ASSERT_EQ(g.setDestImageFormat({ColorSpaceGray, 8, 1}), StatusOk);
    ASSERT_EQ(g.startReadScanlines(), StatusOk);
    ASSERT_EQ(g.passScanlines(1, n), StatusOk);
    uint8_t gray[8];
    ASSERT_EQ(g.readScanlines(gray, 1, 2, 8, n), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(gray, gray + 8), (std::vector<uint8_t>{0, 0, 255, 255, 255, 255, 0, 0}));
}

TEST(RawDecoder, StreamFailures) {
    // Rows promised but the stream holds a row and a half: bad format.
    Raw shortRaw(24);
    RawDecoder d(shortRaw.stream, ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 16, 2));
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    std::vector<uint8_t> out(32);
    uint32_t n = 0;
    EXPECT_EQ(d.readScanlines(out.data(), 2, 0, 16, n), StatusBadFormat);
    EXPECT_EQ(d.getState(), ImageDecoder::StateFinished);

    // A stream that cannot seek to its start: I/O error at the start, logged.
    testing::internal::CaptureStderr();
    Init("", true);
    Raw unseekable(16, false);
    RawDecoder u(unseekable.stream, ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 4, 4));
    ASSERT_EQ(u.init(), StatusOk);
    EXPECT_EQ(u.startReadScanlines(), StatusIOError);
    EXPECT_EQ(u.getState(), ImageDecoder::StateFinished);
    Deinit();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[DEBUG] seekToStart: Seek failed\n"),
              std::string::npos);

    // Formats the changer cannot read, and rows past 32 bits, are refused at init.
    Raw any(16);
    RawDecoder four(any.stream, ImageInfo(ImageFormat(ColorSpaceGray, 4, 1), 4, 4));
    EXPECT_EQ(four.init(), StatusNotSupported);
    RawDecoder huge(any.stream, ImageInfo(ImageFormat(ColorSpaceRGBA, 16, 1), 0x80000000u, 1));
    EXPECT_EQ(huge.init(), StatusNotSupported);
    RawDecoder noStream(SharedPtr<IOStream>(), ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 4, 4));
    EXPECT_EQ(noStream.init(), StatusIOError);
}
