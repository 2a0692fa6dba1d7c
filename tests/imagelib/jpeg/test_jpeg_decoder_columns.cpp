// The JPEG decoder's rows straight from the library against djpeg of the same
// build: BGR written by the library itself for every kind of file, and
// windows of columns, which a sequential file decodes by cropping the
// library's rows, equal to the same columns of the whole rows; windows that
// change within a pass; a stream that cannot seek.
#include <gtest/gtest.h>

#include <string>

#include "imagelib/jpeg/JPEGDecoder.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"

using namespace LumImgLib;
using namespace jpeg_test;

namespace {

const std::vector<FileKind>& kKinds = SamplingKinds();

// Reads the pieces one after another from a fresh decoder into rows of
// their own width, one row after another; the padding stays 0xEE.
std::vector<uint8_t> ReadPieces(const std::vector<uint8_t>& jpeg, const ImageFormat& format,
                                const std::vector<Piece>& pieces, bool seekable = true) {
    JPEGDecoder d(SharedPtr<IOStream>(new TestStream(jpeg, seekable)));
    EXPECT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.setDestImageFormat(format), StatusOk);
    if (d.isInterleaved()) {
        EXPECT_EQ(d.setInterleavedTmpStream(SharedPtr<IOStream>(new TestStream())), StatusOk);
    }
    EXPECT_EQ(d.startReadScanlines(), StatusOk);
    std::vector<uint8_t> out;
    for (const Piece& p : pieces) {
        const size_t stride = size_t(format.rowBytes(p.columns));
        std::vector<uint8_t> rows(stride * p.rows, 0xEE);
        uint32_t got = 0;
        EXPECT_EQ(d.readScanlines(rows.data(), p.rows, p.x, p.columns, got), StatusOk);
        EXPECT_EQ(got, p.rows);
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
}

// The same pieces cut from djpeg's whole rows (RGB or gray), in the
// channel order of `format`, 8 bits, alpha added as 0.
std::vector<uint8_t> ReferencePieces(const Image& ref, const ImageFormat& format,
                                     const std::vector<Piece>& pieces) {
    std::vector<uint8_t> out;
    uint32_t y = 0;
    for (const Piece& p : pieces) {
        const std::vector<uint8_t> rows = CutRows(ref, format, y, p.rows, p.x, p.columns);
        out.insert(out.end(), rows.begin(), rows.end());
        y += p.rows;
    }
    return out;
}

}  // namespace

// BGR 8 of the whole width is the library's row itself; BGRA and windows
// are cut and widened from it.
TEST(JPEGDecoderColumns, BgrFromTheLibraryEqualsDjpegRgbSwapped) {
    for (const FileKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> jpeg = Encode(PhotoLike(k.width, k.height, k.channels), k.options);
        const Image rgb = Djpeg(jpeg, "-rgb");
        for (const ImageFormat& f : {ImageFormat(ColorSpaceBGR, 8, 1), ImageFormat(ColorSpaceBGR, 8, 4),
                                     ImageFormat(ColorSpaceBGRA, 8, 1)}) {
            SCOPED_TRACE(std::string(ColorSpaceToString(f.colorSpace)) + " aligned " +
                         std::to_string(f.rowAlignment));
            const std::vector<Piece> whole = {{k.height, 0, k.width}};
            EXPECT_TRUE(ReadPieces(jpeg, f, whole) == ReferencePieces(rgb, f, whole));
        }
    }
}

// Windows at both edges, on and beside iMCU boundaries, of one column and
// of all but a few: each equal to the same columns of djpeg's whole rows.
TEST(JPEGDecoderColumns, WindowsEqualTheColumnsOfWholeRows) {
    for (const FileKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> jpeg = Encode(PhotoLike(k.width, k.height, k.channels), k.options);
        const Image rgb = Djpeg(jpeg, "-rgb");
        const Image gray = Djpeg(jpeg, "-grayscale");
        const uint32_t w = k.width;
        const Piece windows[] = {{k.height, 0, 1},      {k.height, w - 1, 1},   {k.height, 100, 1},
                                 {k.height, 31, 2},     {k.height, 32, 64},     {k.height, 47, w - 94},
                                 {k.height, 0, w - 40}, {k.height, 40, w - 40}, {k.height, 33, w - 66},
                                 {k.height, 64, 33}};
        for (const Piece& p : windows) {
            SCOPED_TRACE(std::to_string(p.x) + " + " + std::to_string(p.columns));
            for (const ImageFormat& f : {ImageFormat(ColorSpaceBGR, 8, 1), ImageFormat(ColorSpaceRGB, 8, 4),
                                         ImageFormat(ColorSpaceGray, 8, 1)}) {
                const Image& ref = f.colorSpace == ColorSpaceGray ? gray : rgb;
                EXPECT_TRUE(ReadPieces(jpeg, f, {p}) == ReferencePieces(ref, f, {p}))
                    << ColorSpaceToString(f.colorSpace);
            }
        }
    }
}

// A pass cropped to its first window still delivers any later window: the
// rows so far are decoded again without cropping. A stream that cannot
// seek is never cropped.
TEST(JPEGDecoderColumns, LaterWindowsOutsideTheFirstOne) {
    const std::vector<uint8_t> jpeg = Encode(PhotoLike(333, 90, 3), With(false, 2, 2));
    const Image rgb = Djpeg(jpeg, "-rgb");
    const ImageFormat bgr(ColorSpaceBGR, 8, 1);
    const std::vector<Piece> pieces = {{17, 150, 20}, {5, 140, 40}, {20, 0, 333}, {30, 250, 83}, {18, 3, 7}};
    EXPECT_TRUE(ReadPieces(jpeg, bgr, pieces) == ReferencePieces(rgb, bgr, pieces));
    EXPECT_TRUE(ReadPieces(jpeg, bgr, pieces, false) == ReferencePieces(rgb, bgr, pieces));

    // After a restart the pass starts again at the first row.
    JPEGDecoder d(SharedPtr<IOStream>(new TestStream(jpeg)));
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.setDestImageFormat(bgr), StatusOk);
    std::vector<uint8_t> first(20 * 3 * 90), second(first.size());
    uint32_t n = 0;
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    ASSERT_EQ(d.readScanlines(first.data(), 90, 200, 20, n), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    ASSERT_EQ(d.readScanlines(second.data(), 90, 200, 20, n), StatusOk);
    EXPECT_EQ(n, 90u);
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first == ReferencePieces(rgb, bgr, {{90, 200, 20}}));
}
