// The JPEG decoder against djpeg of the same libjpeg build: rows byte for
// byte for every kind of file, in every destination format; header fields;
// restarts; truncated, empty, CMYK and oversized files; failing streams.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "imagelib/core/Log.h"
#include "imagelib/jpeg/JPEGDecoder.h"
#include "imagelib/jpeg/JPEGFormat.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"

using namespace LumImgLib;
using namespace jpeg_test;

namespace {

// Builds a new stream at each call, so no two decoders share a read position. A test that needs
// the stream's counters or failure switches creates its own TestStream instead.
SharedPtr<IOStream> StreamOf(const std::vector<uint8_t>& bytes, bool seekable = true) {
    return SharedPtr<IOStream>(new TestStream(bytes, seekable));
}

// Decodes every row of `jpeg` into `format`, with a temporary stream when
// the file is progressive. Rows are stored at the destination row size.
struct Decode {
    // The three results start out as failures, so a step that is never reached cannot pass for a
    // success. If the start fails, read keeps StatusUnknownError, and a test that checks only read
    // still notices.
    Status init = StatusUnknownError;
    Status start = StatusUnknownError;
    Status read = StatusUnknownError;
    uint32_t rows = 0;
    std::vector<uint8_t> bytes;
    // Held here so that a test can ask for the stream's size after the decoder is gone. It is set
    // only for interleaved files, so it must not be used after decoding a baseline one.
    SharedPtr<IOStream> tmp;

    // Runs the whole decode, and the decoder itself ends with the constructor. A columns value of
    // 0 stands for the full width whatever x is, so a caller with x above 0 has to give its
    // columns as well.
    Decode(const std::vector<uint8_t>& jpeg, const ImageFormat& format, uint32_t limit = 64000,
           uint32_t x = 0, uint32_t columns = 0) {
        JPEGDecoder d(StreamOf(jpeg));
        d.setDecoderBufferMaxSize(limit);
        init = d.init();
        if (init != StatusOk) return;
        // EXPECT is used because the fatal ASSERT macros of googletest return from the function,
        // which does not compile in a constructor. Failures that must stop the decode are handled
        // by the early returns.
        EXPECT_EQ(d.setDestImageFormat(format), StatusOk);
        if (d.isInterleaved()) {
            tmp = SharedPtr<IOStream>(new TestStream());
            // This has to come before the start, which answers StatusMisuse for a progressive file
            // without a temporary stream.
            EXPECT_EQ(d.setInterleavedTmpStream(tmp), StatusOk);
        }
        start = d.startReadScanlines();
        if (start != StatusOk) return;
        const ImageInfo& info = d.getDestImageInfo();
        if (columns == 0) columns = info.width;
        // The stride follows the window and not the image. For example, 23 columns of BGRA take 92
        // bytes, which a row alignment of 8 raises to 96.
        const size_t stride = size_t(info.rowBytes(columns));
        // The fill makes stray writes visible: padding the decoder touches no longer matches the
        // 0xEE that the reference rows keep there.
        bytes.assign(stride * info.height, 0xEE);
        read = d.readScanlines(bytes.data(), info.height, x, columns, rows);
    }
};

// The reference rows in `format`, from djpeg's RGB or gray output: channel
// order, an added alpha of 0, and row padding left as the 0xEE fill.
std::vector<uint8_t> Reference(const Image& ref, const ImageFormat& format, uint32_t x, uint32_t columns) {
    return CutRows(ref, format, 0, ref.height, x, columns);
}

// A file that cannot be opened gives an empty string, so a missing log shows up as a count of 0
// and not as an error here.
std::string ReadLog(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The search resumes one character after each hit, so overlapping matches count separately: "aa"
// is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// Each entry has a width or a height that is no multiple of its MCU size, so partly filled blocks
// at the edges are decoded too. The first one, 333 x 217 with 16 x 16 MCUs, leaves 13 columns and
// 9 rows over.
const FileKind kKinds[] = {
    {"baseline 4:2:0", 333, 217, 3, With(false, 2, 2)},
    {"baseline 4:2:2", 160, 97, 3, With(false, 2, 1)},
    {"baseline 4:4:4", 101, 64, 3, With(false, 1, 1)},
    {"baseline gray", 257, 129, 1, With(false, 1, 1)},
    {"restart markers", 300, 200, 3, With(false, 2, 2, 3)},
    {"progressive 4:2:0", 333, 217, 3, With(true, 2, 2)},
    {"progressive 4:4:4", 120, 90, 3, With(true, 1, 1)},
    {"progressive gray", 257, 129, 1, With(true, 1, 1)},
    {"progressive with restarts", 200, 150, 3, With(true, 2, 1, 2)},
};

}  // namespace

// Progressive files go through the backing store here as well: the default
// 64000-byte limit is below every coefficient image of this table.
TEST(JPEGDecoder, RowsEqualDjpegForEveryFileKind) {
    for (const FileKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> jpeg = Encode(PhotoLike(k.width, k.height, k.channels), k.options);
        const Image rgb = Djpeg(jpeg, "-rgb");
        // Gray has a reference of its own because the decoder is expected to match the library's
        // grayscale output, not a gray worked out from the RGB rows.
        const Image gray = Djpeg(jpeg, "-grayscale");
        const Decode asRgb(jpeg, ImageFormat(ColorSpaceRGB, 8, 1));
        ASSERT_EQ(asRgb.start, StatusOk);
        ASSERT_EQ(asRgb.read, StatusOk);
        EXPECT_EQ(asRgb.rows, k.height);
        EXPECT_TRUE(asRgb.bytes == Reference(rgb, ImageFormat(ColorSpaceRGB, 8, 1), 0, k.width));
        const Decode asGray(jpeg, ImageFormat(ColorSpaceGray, 8, 1));
        ASSERT_EQ(asGray.read, StatusOk);
        EXPECT_TRUE(asGray.bytes == Reference(gray, ImageFormat(ColorSpaceGray, 8, 1), 0, k.width));
    }
}

TEST(JPEGDecoder, DeliversEveryDestinationFormatAndWindow) {
    const std::vector<uint8_t> jpeg = Encode(PhotoLike(123, 45, 3));
    const Image rgb = Djpeg(jpeg, "-rgb");
    const Image gray = Djpeg(jpeg, "-grayscale");
    struct Case {
        ImageFormat format;
        // A window must stay inside the 123 columns, so x + columns is at most 123. The cases 100
        // + 23 and 122 + 1 end exactly at the right edge.
        uint32_t x, columns;
    } cases[] = {
        {ImageFormat(ColorSpaceRGB, 8, 4), 0, 123},  {ImageFormat(ColorSpaceBGR, 8, 1), 7, 50},
        {ImageFormat(ColorSpaceRGBA, 8, 1), 0, 123}, {ImageFormat(ColorSpaceBGRA, 8, 8), 100, 23},
        {ImageFormat(ColorSpaceGray, 8, 4), 1, 121}, {ImageFormat(ColorSpaceGrayAlpha, 8, 1), 0, 123},
        {ImageFormat(ColorSpaceRGB, 8, 1), 122, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ColorSpaceToString(c.format.colorSpace)) + " x " + std::to_string(c.x));
        const Decode got(jpeg, c.format, 64000, c.x, c.columns);
        ASSERT_EQ(got.read, StatusOk);
        // Both gray formats are built from djpeg's single channel; the other formats are reordered
        // or widened from its RGB rows.
        const bool isGray =
            c.format.colorSpace == ColorSpaceGray || c.format.colorSpace == ColorSpaceGrayAlpha;
        EXPECT_TRUE(got.bytes == Reference(isGray ? gray : rgb, c.format, c.x, c.columns));
    }
}

// The two limits lie on either side of what the image needs: 7200 blocks of 128 bytes are 921600
// bytes, above 64000 but below 1000000. A change of the image size has to keep it between them, or
// one half of the test loses its meaning.
TEST(JPEGDecoder, ProgressiveWithSmallLimitUsesTheTemporaryStream) {
    // 4:2:0 at 640 x 480: 7200 blocks of 128 bytes, far above 64000 bytes.
    const std::vector<uint8_t> jpeg = Encode(PhotoLike(640, 480, 3, 7), With(true, 2, 2));
    const Image ref = Djpeg(jpeg, "-rgb");
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);
    const Decode limited(jpeg, rgb, 64000);
    ASSERT_EQ(limited.read, StatusOk);
    uint32_t used = 0;
    ASSERT_TRUE(limited.tmp->size(used));
    EXPECT_GT(used, 64000u);
    EXPECT_TRUE(limited.bytes == Reference(ref, rgb, 0, 640));
    // Without a limit of its own the decoder allows 1000000 bytes, which
    // holds this image: the temporary stream stays empty.
    const Decode roomy(jpeg, rgb, 0);
    ASSERT_EQ(roomy.read, StatusOk);
    ASSERT_TRUE(roomy.tmp->size(used));
    EXPECT_EQ(used, 0u);
    EXPECT_TRUE(roomy.bytes == limited.bytes);
}

TEST(JPEGDecoder, ReportsHeaderFields) {
    struct Case {
        // Unit 1 is dots per inch and passes through. Unit 2 is dots per centimetre, multiplied by
        // 2.54 and cut to an integer: 118 gives 299.72 and so 299, 40 gives 101.6 and so 101. Unit
        // 0 states only an aspect ratio, so both values are 0.
        int unit, x, y;
        uint32_t dpiX, dpiY;
    } cases[] = {{1, 300, 150, 300, 150}, {2, 118, 40, 299, 101}, {0, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        EncodeOptions o;
        o.densityUnit = c.unit;
        o.xDensity = c.x;
        o.yDensity = c.y;
        JPEGDecoder d(StreamOf(Encode(PhotoLike(17, 9, 1), o)));
        ASSERT_EQ(d.init(), StatusOk);
        const ImageInfo& info = d.getSourceImageInfo();
        EXPECT_EQ(info, ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 17, 9, c.dpiX, c.dpiY));
        EXPECT_EQ(d.getMimeType(), "image/jpeg");
        EXPECT_FALSE(d.isInterleaved());
    }
    JPEGDecoder p(StreamOf(Encode(PhotoLike(17, 9, 3), With(true, 2, 2))));
    ASSERT_EQ(p.init(), StatusOk);
    EXPECT_EQ(p.getSourceImageInfo().colorSpace, ColorSpaceRGB);
    EXPECT_TRUE(p.isInterleaved());
    EXPECT_FALSE(p.canGetInterleavedImage());
    EXPECT_EQ(p.startReadScanlines(), StatusMisuse);  // no temporary stream yet
    // A unit outside 0 to 2 counts as no density, whatever the number beside it.
    EXPECT_EQ(JPEGDensityToDPI(3, 300), 0u);
}

TEST(JPEGDecoder, ReadsPastTheEndAndRestarts) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<uint8_t> jpeg = Encode(PhotoLike(64, 40, 3), With(progressive, 2, 2));
        // The shared pointer made on the next line owns the stream. The raw pointer is kept only
        // to read its counter and is valid while the decoder holds the stream.
        TestStream* input = new TestStream(jpeg);
        JPEGDecoder d{SharedPtr<IOStream>(input)};
        ASSERT_EQ(d.init(), StatusOk);
        if (progressive) {
            ASSERT_EQ(d.setInterleavedTmpStream(SharedPtr<IOStream>(new TestStream())), StatusOk);
        }
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        // Both buffers have room for 40 rows but receive 30. The last 10 rows stay zero in each,
        // so comparing the whole vectors is still right.
        std::vector<uint8_t> first(64 * 3 * 40), second(first.size());
        uint32_t n = 0;
        ASSERT_EQ(d.passScanlines(10, n), StatusOk);
        EXPECT_EQ(n, 10u);
        // Asking for 100 rows is cut to the 30 that remain after the 10 passed over. Once the
        // image is used up, the next read succeeds with a count of 0, so callers detect the end by
        // the count and not by the status.
        ASSERT_EQ(d.readScanlines(first.data(), 100, 0, 64, n), StatusOk);
        EXPECT_EQ(n, 30u);
        ASSERT_EQ(d.readScanlines(first.data(), 1, 0, 64, n), StatusOk);
        EXPECT_EQ(n, 0u);
        const uint32_t readsBefore = input->reads;
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        // The same 10 rows are passed over again, so that second begins at the same row as first.
        ASSERT_EQ(d.passScanlines(10, n), StatusOk);
        ASSERT_EQ(d.readScanlines(second.data(), 30, 0, 64, n), StatusOk);
        EXPECT_EQ(n, 30u);
        EXPECT_TRUE(first == second);
        // A progressive restart is a new pass over the buffered image.
        if (progressive) {
            EXPECT_EQ(input->reads, readsBefore);
        } else {
            // A baseline file keeps no coefficient image to replay, so its restart has to read the
            // input again.
            EXPECT_GT(input->reads, readsBefore);
        }
    }
}

TEST(JPEGDecoder, SequentialRestartNeedsASeekableStream) {
    JPEGDecoder d(StreamOf(Encode(PhotoLike(16, 16, 3)), false));
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    // The first start needs no rewind and works; the second would have to go back in the input.
    // The refusal also leaves the decoder in its finished state.
    EXPECT_EQ(d.startReadScanlines(), StatusNotSupported);
    EXPECT_EQ(d.getState(), uint32_t(ImageDecoder::StateFinished));
}

TEST(JPEGDecoder, RefusesWhatItCannotRead) {
    // Empty input, a failing or throwing stream, and bytes that are not a JPEG.
    JPEGDecoder empty(StreamOf({}));
    EXPECT_EQ(empty.init(), StatusIOError);
    TestStream* failing = new TestStream(Encode(PhotoLike(8, 8, 3)));
    failing->failRead = 1;
    JPEGDecoder broken{SharedPtr<IOStream>(failing)};
    EXPECT_EQ(broken.init(), StatusIOError);
    // An exception from the stream stops at the source manager: never
    // unwound through the library.
    TestStream* throwing = new TestStream(Encode(PhotoLike(8, 8, 3)));
    throwing->throwOnRead = true;
    JPEGDecoder thrown{SharedPtr<IOStream>(throwing)};
    EXPECT_EQ(thrown.init(), StatusIOError);
    JPEGDecoder text(StreamOf(std::vector<uint8_t>(100, 'x')));
    // The stream delivers its bytes without trouble here, so the status differs from the I/O error
    // of the streams above.
    EXPECT_EQ(text.init(), StatusUnknownError);
    // Indexed is refused as a destination.
    JPEGDecoder d(StreamOf(Encode(PhotoLike(8, 8, 3))));
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.setDestImageFormat(ImageFormat(ColorSpaceIndexed, 8, 1)), StatusNotSupported);
}

TEST(JPEGDecoder, CMYKFailsWhenDecodingStarts) {
    EncodeOptions o;
    o.cmyk = true;
    const std::vector<uint8_t> jpeg = Encode(PhotoLike(16, 8, 4), o);
    for (ColorSpace cs : {ColorSpaceRGB, ColorSpaceGray}) {
        JPEGDecoder d(StreamOf(jpeg));
        // init succeeds because it does not yet ask for a colour conversion; the refusal comes
        // only when decoding starts.
        ASSERT_EQ(d.init(), StatusOk);  // reported as RGB
        EXPECT_EQ(d.getSourceImageInfo().colorSpace, ColorSpaceRGB);
        ASSERT_EQ(d.setDestImageFormat(ImageFormat(cs, 8, 1)), StatusOk);
        EXPECT_EQ(d.startReadScanlines(), StatusUnknownError);
        EXPECT_EQ(d.getState(), uint32_t(ImageDecoder::StateFinished));
    }
}

TEST(JPEGDecoder, TruncatedFileDeliversTheLibraryRowsWithOneWarning) {
    // The process id keeps test processes running at the same time from sharing a log file.
    const std::string logPath = "/tmp/vpc_jpeg_truncated_" + std::to_string(getpid()) + ".log";
    ASSERT_TRUE(Init(logPath, false));
    std::vector<uint8_t> jpeg = Encode(PhotoLike(200, 120, 3));
    jpeg.resize(jpeg.size() * 2 / 3);  // cut inside the entropy-coded data
    const Image ref = Djpeg(jpeg, "-rgb");
    const Decode got(jpeg, ImageFormat(ColorSpaceRGB, 8, 1));
    // The log is closed down before it is read, and the file is removed before the first assertion
    // on the rows, since a failing ASSERT would leave the test and the file behind.
    Deinit();
    const std::string log = ReadLog(logPath);
    std::remove(logPath.c_str());
    ASSERT_EQ(got.read, StatusOk);
    // Every row the header promises is still delivered. Those after the cut hold what the library
    // fills in, so the reference is djpeg's output for the same shortened bytes.
    EXPECT_EQ(got.rows, 120u);
    EXPECT_TRUE(got.bytes == Reference(ref, ImageFormat(ColorSpaceRGB, 8, 1), 0, 200));
    EXPECT_EQ(Count(log, "[DEBUG] JPEGOutputMessage: Premature end of JPEG file"), 1u) << log;
}

TEST(JPEGDecoder, TruncatedProgressiveFileDeliversTheLibraryRows) {
    std::vector<uint8_t> jpeg = Encode(PhotoLike(200, 120, 3), With(true, 2, 2));
    // The cut costs a progressive file its later data, which refines the picture, so djpeg must
    // decode the cut file too; the rows of the complete file would differ.
    jpeg.resize(jpeg.size() / 2);
    const Decode got(jpeg, ImageFormat(ColorSpaceRGB, 8, 1));
    ASSERT_EQ(got.read, StatusOk);
    EXPECT_EQ(got.rows, 120u);
    EXPECT_TRUE(got.bytes == Reference(Djpeg(jpeg, "-rgb"), ImageFormat(ColorSpaceRGB, 8, 1), 0, 200));
}

// A progressive file whose header claims 65500 x 65500 gray pixels needs an
// 8.6 GB coefficient image: more than a stream can address. The start fails
// as an I/O error instead of wrapping the block offsets.
TEST(JPEGDecoder, RefusesABackingStoreBeyondTheStreamRange) {
    std::vector<uint8_t> jpeg = Encode(PhotoLike(16, 16, 1), With(true, 1, 1));
    // The walk starts after the two-byte SOI marker and goes from segment to segment until FF C2,
    // the progressive frame header. The big-endian length counts its own two bytes but not the
    // marker, so a length of 16 moves on by 18.
    size_t sof = 2;
    while (sof + 1 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC2))
        sof += 2 + (jpeg[sof + 2] << 8 | jpeg[sof + 3]);
    // Stops the test if no such header was found, before the bytes up to sof + 8 are overwritten.
    ASSERT_LT(sof + 9, jpeg.size());
    for (size_t i : {sof + 5, sof + 7}) {  // height, then width, 65500 = 0xFFDC
        jpeg[i] = 0xFF;
        jpeg[i + 1] = 0xDC;
    }
    JPEGDecoder d(StreamOf(jpeg));
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.getSourceImageInfo().width, 65500u);
    TestStream* tmp = new TestStream();
    ASSERT_EQ(d.setInterleavedTmpStream(SharedPtr<IOStream>(tmp)), StatusOk);
    // 65500 pixels are 8188 blocks each way, and 8188 x 8188 x 128 bytes is about 8.58 billion,
    // beyond the 4294967296 that 32 bits can address. The start has to fail before it writes
    // anything, which the size of 0 below confirms.
    EXPECT_EQ(d.startReadScanlines(), StatusIOError);
    EXPECT_EQ(tmp->getSize(), 0u);
}

TEST(JPEGDecoder, FailingTemporaryStreamFailsTheStart) {
    const std::vector<uint8_t> jpeg = Encode(PhotoLike(320, 240, 3), With(true, 2, 2));
    // Each round makes one operation fail, the write or the seek, and leaves the other working
    // with 0.
    for (int failSeek : {0, 1}) {
        JPEGDecoder d(StreamOf(jpeg));
        ASSERT_EQ(d.init(), StatusOk);
        TestStream* tmp = new TestStream();
        tmp->failWrite = failSeek ? 0 : 1;
        tmp->failSeek = failSeek ? 1 : 0;
        ASSERT_EQ(d.setInterleavedTmpStream(SharedPtr<IOStream>(tmp)), StatusOk);
        // Starting a progressive file already fills the coefficient store, so its failure appears
        // here and not at the first row. No limit is set, so the test relies on the decoder's
        // initial one being below the 230400 bytes this image needs; otherwise the stream would
        // not be used.
        EXPECT_EQ(d.startReadScanlines(), StatusIOError);
    }
}
