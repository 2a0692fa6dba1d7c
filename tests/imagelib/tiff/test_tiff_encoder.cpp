// The TIFF encoder, read back with libtiff: fields and rows of each source
// and compression, bi-level pages binarised by the BW encoder, multi-page
// files, refused pairs, and encoders that fail or are never finished.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imagelib/bw/BWEncoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/tiff/TIFFEncoder.h"
#include "tiff_test_files.h"

using namespace LumImgLib;

namespace {

// Source rows: `format` at `width` x `height`, padded rows left at 0xEE.
std::vector<uint8_t> SourceRows(const ImageFormat& format, uint32_t width, uint32_t height) {
    // A row takes `stride` bytes but only the first `used` hold pixels. For RGB at width 45 with
    // alignment 4 that is 135 of 136, so one 0xEE byte ends each row and would show up in a
    // comparison if padding were taken for pixels.
    const size_t stride = static_cast<size_t>(format.rowBytes(width));
    const size_t used = static_cast<size_t>(format.unpaddedRowBytes(width));
    std::vector<uint8_t> rows(stride * height, 0xEE);
    // The value depends on both column and row, so swapped channels, shifted rows or a wrong
    // stride change the result. The cast wraps it modulo 256.
    for (uint32_t y = 0; y < height; ++y)
        for (size_t i = 0; i < used; ++i)
            rows[y * stride + i] = static_cast<uint8_t>(i * 5 + y * 17 + (i * y) % 7);
    // The bits past a bi-level row's last pixel are 0 (the CCITT codecs do
    // not keep them).
    const uint32_t tail = width % 8;
    // Width 45 leaves a tail of 5: 0xFF00 >> 5 is 0x7F8, cut to 0xF8, which keeps the five
    // leftmost pixels of the last byte. A tail of 0 must be skipped, because the mask would then
    // be 0x00 and wipe eight real pixels.
    if (format.colorSpace == ColorSpaceBW && tail != 0)
        for (uint32_t y = 0; y < height; ++y)
            rows[y * stride + used - 1] &= static_cast<uint8_t>(0xFF00 >> tail);
    return rows;
}

// What the file's rows must hold: the source in the destination's channel
// order, unpadded.
std::vector<uint8_t> ExpectedRows(const ImageFormat& source, const ImageFormat& dest, uint32_t width,
                                  uint32_t height, const std::vector<uint8_t>& rows) {
    // Alignment 1 makes rowBytes equal the unpadded length, which is how libtiff returns
    // scanlines. The converter therefore drops the source padding as well as reordering channels.
    const ImageFormat unpadded(dest, 1);
    std::vector<uint8_t> out(static_cast<size_t>(unpadded.rowBytes(width)) * height);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return void and do not compile in a
    // function that returns a value. After a failure the caller still gets a buffer of the right
    // size.
    EXPECT_TRUE(ImageFormatChanger(source, unpadded).convert(rows.data(), out.data(), width, height));
    return out;
}

// Puts encoded bytes on disk so that libtiff can open them by path, and deletes the file on scope
// exit, also when an ASSERT leaves the test early. Keep it as a local: a copy would delete the
// same path when it dies.
struct Written {
    std::string path;
    explicit Written(const std::vector<uint8_t>& bytes) : path(tifftest::TempPath("encoded.tif")) {
        tifftest::WriteBytes(path, bytes);
    }
    ~Written() { std::remove(path.c_str()); }
};

// Copies the stream's contents, so the result stays as it was when the stream is later written
// again or reused by another encoder.
std::vector<uint8_t> Bytes(const SharedPtr<MemoryIOStream>& s) {
    return std::vector<uint8_t>(s->getData(), s->getData() + s->getSize());
}

// The page's scanlines as libtiff reads them.
std::vector<uint8_t> RawRows(TIFF* tif) {
    // Reads the directory currently selected in `tif`. Height starts at 0, so a missing length tag
    // gives an empty vector, as does a row that fails to read; either one then fails the
    // comparison with real rows.
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const tmsize_t size = TIFFScanlineSize(tif);
    std::vector<uint8_t> out(static_cast<size_t>(size) * height);
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFReadScanline(tif, out.data() + y * size, y, 0) < 0) return {};
    return out;
}

// Returns 0xFFFF when the tag is not in the file, because TIFFGetField fills in no default for it.
// Use it just for tags that libtiff returns as uint16_t: a 32-bit one such as the image width
// would be written past `v`.
uint16_t Field16(TIFF* tif, uint32_t tag) {
    uint16_t v = 0xFFFF;
    return TIFFGetField(tif, tag, &v) ? v : 0xFFFF;
}

// BWEncoder's bytes for the same rows: what a bi-level page must hold.
std::vector<uint8_t> BWRows(const ImageInfo& info, const std::vector<uint8_t>& rows) {
    SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
    BWEncoder bw(out);
    EXPECT_EQ(bw.setSourceImageInfo(info), StatusOk);
    EXPECT_EQ(bw.start(), StatusOk);
    // The whole page goes in with one call, while the TIFF test splits the same rows 7 + 12. The
    // two outputs match only if the TIFF encoder carries its binarising state from one call to the
    // next.
    EXPECT_EQ(bw.writeScanlines(rows.data(), info.height), StatusOk);
    return Bytes(out);
}

}  // namespace

// Encodes one page per case, writes it to disk and reads it back with libtiff: first the tags,
// then the pixels. How the pixels are compared depends on the case: a tolerance for JPEG,
// BWEncoder's output for pages reduced to bi-level, exact converted rows for the rest.
TEST(TIFFEncoder, SinglePagesReadBackWithLibtiff) {
    tifftest::QuietLibtiff();
    // `source` and `dest` drive the encoder; the fields from `photometric` on are the tag values
    // expected in the file. An empty `dest` has an unknown colour space, and then
    // setDestPixelFormat is not called.
    const struct {
        const char* name;
        ImageFormat source;
        PixelFormat dest;  // unknown: the encoder's suggestion
        Compression compression;
        uint16_t photometric, bits, samples, tiffCompression;
    } cases[] = {
        {"gray", {ColorSpaceGray, 8, 1}, {}, CompressionNone, PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_NONE},
        {"gray+alpha",
         {ColorSpaceGrayAlpha, 8, 1},
         {},
         CompressionNone,
         PHOTOMETRIC_MINISBLACK,
         8,
         2,
         COMPRESSION_NONE},
        {"rgb padded", {ColorSpaceRGB, 8, 4}, {}, CompressionNone, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE},
        {"bgr", {ColorSpaceBGR, 8, 1}, {}, CompressionNone, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_NONE},
        {"rgba", {ColorSpaceRGBA, 8, 1}, {}, CompressionNone, PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE},
        {"bgra", {ColorSpaceBGRA, 8, 4}, {}, CompressionNone, PHOTOMETRIC_RGB, 8, 4, COMPRESSION_NONE},
        {"rgb as gray",
         {ColorSpaceRGB, 8, 1},
         {ColorSpaceGray, 8},
         CompressionNone,
         PHOTOMETRIC_MINISBLACK,
         8,
         1,
         COMPRESSION_NONE},
        {"bw", {ColorSpaceBW, 1, 1}, {}, CompressionNone, PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_NONE},
        {"bw g3",
         {ColorSpaceBW, 1, 1},
         {},
         CompressionFAXG3,
         PHOTOMETRIC_MINISWHITE,
         1,
         1,
         COMPRESSION_CCITTFAX3},
        {"bw g4",
         {ColorSpaceBW, 1, 1},
         {},
         CompressionFAXG4,
         PHOTOMETRIC_MINISWHITE,
         1,
         1,
         COMPRESSION_CCITTFAX4},
        {"gray to bw g4",
         {ColorSpaceGray, 8, 1},
         {ColorSpaceBW, 1},
         CompressionFAXG4,
         PHOTOMETRIC_MINISWHITE,
         1,
         1,
         COMPRESSION_CCITTFAX4},
        {"bgra to bw",
         {ColorSpaceBGRA, 8, 4},
         {ColorSpaceBW, 1},
         CompressionNone,
         PHOTOMETRIC_MINISWHITE,
         1,
         1,
         COMPRESSION_NONE},
        {"rgb jpeg", {ColorSpaceRGB, 8, 4}, {}, CompressionJPEG, PHOTOMETRIC_RGB, 8, 3, COMPRESSION_JPEG},
        {"gray jpeg",
         {ColorSpaceGray, 8, 1},
         {},
         CompressionJPEG,
         PHOTOMETRIC_MINISBLACK,
         8,
         1,
         COMPRESSION_JPEG},
    };
    // 45 is a multiple of neither 8 nor 4, so bi-level rows end inside a byte and the aligned RGB
    // rows carry padding. The two resolutions differ so that swapping them would be noticed.
    const uint32_t width = 45, height = 19;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageInfo info(c.source, width, height, 300, 150);
        const std::vector<uint8_t> rows = SourceRows(c.source, width, height);
        SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
        TIFFEncoder e(out, false);
        ASSERT_EQ(e.setCompression(c.compression), StatusOk);
        EXPECT_EQ(e.getCompression(), c.compression);
        ASSERT_EQ(e.setSourceImageInfo(info), StatusOk);
        if (c.dest.colorSpace != ColorSpaceUnknown) {
            ASSERT_EQ(e.setDestPixelFormat(c.dest), StatusOk);
        }
        ASSERT_EQ(e.start(), StatusOk);
        // In two calls: the bi-level errors carry across them.
        const size_t stride = static_cast<size_t>(c.source.rowBytes(width));
        ASSERT_EQ(e.writeScanlines(rows.data(), 7), StatusOk);
        // Starts at row 7, counted in padded source rows, and brings the total to exactly 19. With
        // fewer rows, finish would answer Misuse unless short pages are completed.
        ASSERT_EQ(e.writeScanlines(rows.data() + 7 * stride, height - 7), StatusOk);
        ASSERT_EQ(e.finish(), StatusOk);

        Written file(Bytes(out));
        TIFF* tif = TIFFOpen(file.path.c_str(), "rc");  // c: the strips as stored, not chopped
        ASSERT_NE(tif, nullptr);
        EXPECT_EQ(TIFFNumberOfDirectories(tif), 1);
        // Zero stands for a tag that could not be read. None of the values expected below is 0, so
        // a missing tag fails its check.
        uint32_t w = 0, h = 0, rps = 0, subfile = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rps);
        TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // The page is stored as a single strip: RowsPerStrip equals the height and there is one
        // strip in all.
        EXPECT_EQ(rps, height);
        EXPECT_EQ(TIFFNumberOfStrips(tif), 1u);
        EXPECT_EQ(subfile, uint32_t{FILETYPE_PAGE});
        EXPECT_EQ(Field16(tif, TIFFTAG_PHOTOMETRIC), c.photometric);
        EXPECT_EQ(Field16(tif, TIFFTAG_BITSPERSAMPLE), c.bits);
        EXPECT_EQ(Field16(tif, TIFFTAG_SAMPLESPERPIXEL), c.samples);
        EXPECT_EQ(Field16(tif, TIFFTAG_COMPRESSION), c.tiffCompression);
        EXPECT_EQ(Field16(tif, TIFFTAG_PLANARCONFIG), PLANARCONFIG_CONTIG);
        EXPECT_EQ(Field16(tif, TIFFTAG_FILLORDER), FILLORDER_MSB2LSB);
        EXPECT_EQ(Field16(tif, TIFFTAG_RESOLUTIONUNIT), 0xFFFF);  // not written
        float xRes = 0, yRes = 0;
        EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes) &&
                    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes));
        EXPECT_EQ(xRes, 300.0f);
        EXPECT_EQ(yRes, 150.0f);

        const std::vector<uint8_t> got = RawRows(tif);
        if (c.tiffCompression == COMPRESSION_JPEG) {
            // Lossy: close to the source on average.
            const std::vector<uint8_t> want =
                ExpectedRows(c.source, ImageFormat(c.source, 1), width, height, rows);
            // Stops here if a row could not be read, as RawRows then returns nothing; the loop
            // below indexes both vectors with the same `i`.
            ASSERT_EQ(got.size(), want.size());
            long total = 0;
            for (size_t i = 0; i < got.size(); ++i) total += std::abs(got[i] - want[i]);
            // Allows an average difference of 8 per byte. The RGB page has 45 * 3 * 19 = 2565
            // bytes, so its total may reach 20520.
            EXPECT_LE(total, static_cast<long>(got.size()) * 8);
        } else if (c.source.colorSpace != ColorSpaceBW && c.bits == 1) {
            // A gray or colour source reduced to one bit has no plain conversion to compare with,
            // so BWEncoder's rows serve as reference. This holds for the G4 case too, since that
            // compression loses nothing.
            EXPECT_EQ(got, BWRows(info, rows));
        } else {
            // BW rows are written as they come (read as 1 = black).
            const PixelFormat dest = c.dest.colorSpace != ColorSpaceUnknown ? c.dest : e.getDestImageInfo();
            EXPECT_EQ(got, ExpectedRows(c.source, ImageFormat(dest, 1), width, height, rows));
        }
        TIFFClose(tif);
    }
}

// Writes three pages that differ in format, size, resolution and compression into one file, then
// checks each directory. It also fixes the call order: start opens the file, and every page then
// runs through startPage, writeScanlines and finishPage.
TEST(TIFFEncoder, MultiPageFileHasOneDirectoryPerPage) {
    tifftest::QuietLibtiff();
    SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
    TIFFEncoder e(out, true);
    const ImageInfo pages[3] = {ImageInfo(ImageFormat(ColorSpaceBW, 1, 1), 40, 12, 203, 98),
                                ImageInfo(ImageFormat(ColorSpaceRGB, 8, 4), 21, 9, 72, 72),
                                ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 16, 16, 0, 0)};
    const Compression compressions[3] = {CompressionFAXG4, CompressionNone, CompressionJPEG};
    ASSERT_EQ(e.setSourceImageInfo(pages[0]), StatusOk);
    ASSERT_EQ(e.start(), StatusOk);
    // In multi-page mode start opens no page, so rows are refused here. This refusal does not end
    // the encoder: the startPage calls below still succeed.
    EXPECT_EQ(e.writeScanlines(SourceRows(pages[0], 40, 12).data(), 1), StatusMisuse);  // outside a page
    for (int i = 0; i < 3; ++i) {
        // Source and compression are set again between pages, while no page is open, and take
        // effect with the next startPage.
        ASSERT_EQ(e.setSourceImageInfo(pages[i]), StatusOk);
        ASSERT_EQ(e.setCompression(compressions[i]), StatusOk);
        ASSERT_EQ(e.startPage(), StatusOk);
        const std::vector<uint8_t> rows = SourceRows(pages[i], pages[i].width, pages[i].height);
        ASSERT_EQ(e.writeScanlines(rows.data(), pages[i].height), StatusOk);
        ASSERT_EQ(e.finishPage(), StatusOk);
    }
    ASSERT_EQ(e.finish(), StatusOk);

    Written file(Bytes(out));
    // A second count, made by the tiffinfo tool, which has to be on the PATH. grep -c prints the
    // number and a newline, hence "3\n"; without the tool it would print 0 and the check would
    // fail.
    EXPECT_EQ(tifftest::CommandOutput("tiffinfo " + file.path + " 2>/dev/null | grep -c 'TIFF Directory at'"),
              "3\n");
    TIFF* tif = TIFFOpen(file.path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    ASSERT_EQ(TIFFNumberOfDirectories(tif), 3);
    for (uint16_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Directories count from 0, and RawRows reads whichever one is selected here.
        ASSERT_TRUE(TIFFSetDirectory(tif, i));
        uint32_t w = 0, h = 0, subfile = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        EXPECT_EQ(w, pages[i].width);
        EXPECT_EQ(h, pages[i].height);
        // NewSubfileType is set once, when the file is opened: on the first page.
        EXPECT_EQ(TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfile) ? subfile : 0u, i == 0 ? 2u : 0u);
        // The third page is JPEG and would not match byte for byte, so only its size and subfile
        // type are checked.
        if (i < 2) {
            const std::vector<uint8_t> rows = SourceRows(pages[i], pages[i].width, pages[i].height);
            // Page 0 stays bi-level. Page 1 loses its padding: 21 RGB pixels take 63 bytes out of
            // a 64-byte source row.
            const ImageFormat dest(i == 0 ? ColorSpaceBW : ColorSpaceRGB, i == 0 ? 1 : 8, 1);
            EXPECT_EQ(RawRows(tif), ExpectedRows(pages[i], dest, pages[i].width, pages[i].height, rows));
        }
    }
    TIFFClose(tif);

    // An encoder made for a single page has its page opened by start, so startPage is refused.
    // Reusing `out` does not disturb the checks above, which read the copy on disk.
    TIFFEncoder single(out, false);
    ASSERT_EQ(single.setSourceImageInfo(pages[1]), StatusOk);
    EXPECT_EQ(single.startPage(), StatusMisuse);
}

// Checks that combinations of destination format and compression which cannot be written are
// refused with their exact log message, that an indexed source is refused, and that a zero
// resolution survives the round trip.
TEST(TIFFEncoder, RefusedPairsAndZeroResolution) {
    tifftest::QuietLibtiff();
    // Capture begins before Init and is read after Deinit, so the log's whole life falls inside
    // it.
    testing::internal::CaptureStderr();
    Init("", true);
    const struct {
        ColorSpace source;
        PixelFormat dest;
        Compression compression;
        const char* message;
    } refused[] = {
        {ColorSpaceGray, {ColorSpaceBW, 1}, CompressionJPEG, "The ColorSpaceBW and JPEG is not compatible"},
        {ColorSpaceRGB,
         {ColorSpaceRGB, 8},
         CompressionFAXG3,
         "The ColorSpaceRGB and FAXG3 is not compatible"},
        {ColorSpaceGray,
         {ColorSpaceGray, 8},
         CompressionFAXG4,
         "The ColorSpaceGray and FAXG4 is not compatible"},
        {ColorSpaceRGB, {ColorSpaceRGB, 8}, CompressionLZW, "The LZW is not supported"},
        {ColorSpaceRGB, {ColorSpaceRGB, 8}, CompressionNotSupported, "The Not supported is not supported"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
        TIFFEncoder e(out, false);
        // The setter is not where an unsupported compression is refused; the pair is judged when
        // the page is configured, which for a single page happens inside start.
        e.setCompression(c.compression);
        ASSERT_EQ(e.setSourceImageInfo(ImageInfo(ImageFormat(c.source, 8, 1), 8, 8)), StatusOk);
        ASSERT_EQ(e.setDestPixelFormat(c.dest), StatusOk);
        EXPECT_EQ(e.start(), StatusMisuse);
        // A refused start ends the encoder. In multi-page mode a refused startPage does not:
        // finish can still return Ok for the pages already done.
        EXPECT_EQ(e.getState(), ImageEncoder::StateFinished);
        // The header libtiff wrote when it opened, and no directory.
        EXPECT_EQ(out->getSize(), 8u);
    }
    Deinit();
    const std::string log = testing::internal::GetCapturedStderr();
    // The search text includes the prefix and the newline, so the message has to match to its end.
    for (const auto& c : refused)
        EXPECT_NE(log.find(std::string("[ERROR] doConfigurePage: ") + c.message + "\n"), std::string::npos)
            << c.message;

    SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
    TIFFEncoder indexed(out, false);
    // Refused by the setter already, before any start. The same stream then serves `zero` below.
    EXPECT_EQ(indexed.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceIndexed, 8, 1), 8, 8)),
              StatusNotSupported);

    // A resolution of 0 x 0 is written as 0 x 0.
    TIFFEncoder zero(out, false);
    ASSERT_EQ(zero.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 4, 2)), StatusOk);
    ASSERT_EQ(zero.start(), StatusOk);
    const uint8_t rows[8] = {};
    ASSERT_EQ(zero.writeScanlines(rows, 2), StatusOk);
    ASSERT_EQ(zero.finish(), StatusOk);
    Written file(Bytes(out));
    TIFF* tif = TIFFOpen(file.path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    // Starting from -1 keeps an unwritten resolution from passing for 0.
    float xRes = -1, yRes = -1;
    EXPECT_TRUE(TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xRes) &&
                TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yRes));
    EXPECT_EQ(xRes, 0.0f);
    EXPECT_EQ(yRes, 0.0f);
    TIFFClose(tif);
}

// Covers three ways to end without a good file: destroyed before finish, aborted by a write, and a
// stream that refuses data. In the first two nothing beyond the 8-byte header may reach the
// stream.
TEST(TIFFEncoder, FailedOrUnfinishedEncodersLeaveNoDirectory) {
    tifftest::QuietLibtiff();
    const ImageInfo info(ImageFormat(ColorSpaceGray, 8, 1), 64, 64, 100, 100);
    const std::vector<uint8_t> rows = SourceRows(info, 64, 64);
    // Tells whether libtiff can open the stream's bytes as a TIFF. The temporary file is removed
    // on return.
    const auto readable = [](const SharedPtr<MemoryIOStream>& s) {
        Written file(Bytes(s));
        TIFF* tif = TIFFOpen(file.path.c_str(), "r");
        if (tif != nullptr) TIFFClose(tif);
        return tif != nullptr;
    };

    // Destroyed with its rows written but never finished: libtiff holds the
    // strip and would write it and the directory on close.
    SharedPtr<MemoryIOStream> unfinished(new MemoryIOStream(true, true, true));
    {
        // The inner block makes the destructor run before the size is checked. All 64 rows are
        // written, so the page lacks nothing but the finish call.
        TIFFEncoder e(unfinished, false);
        ASSERT_EQ(e.setSourceImageInfo(info), StatusOk);
        ASSERT_EQ(e.start(), StatusOk);
        ASSERT_EQ(e.writeScanlines(rows.data(), 64), StatusOk);
    }
    EXPECT_EQ(unfinished->getSize(), 8u);
    EXPECT_FALSE(readable(unfinished));

    // Aborted by a failing write (more rows than the page has): nothing more.
    SharedPtr<MemoryIOStream> aborted(new MemoryIOStream(true, true, true));
    TIFFEncoder a(aborted, false);
    ASSERT_EQ(a.setSourceImageInfo(info), StatusOk);
    ASSERT_EQ(a.start(), StatusOk);
    ASSERT_EQ(a.writeScanlines(rows.data(), 60), StatusOk);
    // 60 + 5 = 65 rows for a page of 64. Too many rows end the encoder, whereas too few at
    // finishPage leave the page open.
    EXPECT_EQ(a.writeScanlines(rows.data(), 5), StatusMisuse);
    EXPECT_EQ(a.getState(), ImageEncoder::StateFinished);
    // Ok here does not mean that a file exists. A caller has to keep the status of the write that
    // failed.
    EXPECT_EQ(a.finish(), StatusOk);  // already finished
    EXPECT_EQ(aborted->getSize(), 8u);
    EXPECT_FALSE(readable(aborted));

    // A stream that refuses the strip or the directory: finish is not Ok.
    SharedPtr<tifftest::LimitedStream> full(new tifftest::LimitedStream(1000));
    TIFFEncoder f(full, false);
    ASSERT_EQ(f.setSourceImageInfo(info), StatusOk);
    ASSERT_EQ(f.start(), StatusOk);
    ASSERT_EQ(f.writeScanlines(rows.data(), 64), StatusOk);
    EXPECT_EQ(f.finish(), StatusIOError);
    EXPECT_GT(full->refused, 0);
    const int refused = full->refused;
    // The I/O error is reported once; a repeated finish answers Ok, and the unchanged counter
    // shows that it attempts no further write.
    EXPECT_EQ(f.finish(), StatusOk);
    EXPECT_EQ(full->refused, refused);  // nothing tried after finishing
}

// Runs the ways a page can be left incomplete and checks three things for each: the status of
// finish, the state afterwards and the number of pages libtiff can read.
TEST(TIFFEncoder, IncompletePagesAnswerMisuseWithoutDirectory) {
    tifftest::QuietLibtiff();
    const ImageInfo info(ImageFormat(ColorSpaceGray, 8, 1), 40, 30, 100, 100);
    const std::vector<uint8_t> rows = SourceRows(info, 40, 30);
    // Both markers are negative because 0 is a real row count: the page is open but received no
    // row.
    const int kNoPage = -1;       // the last page is never started
    const int kRefusedPage = -2;  // its startPage is refused (LZW)
    const struct {
        const char* name;
        bool multiPage;
        int completePages;  // finished with finishPage before the last one
        int lastRows;       // rows written on the last page, or kNoPage / kRefusedPage
        bool completesShortPage;
        Status finished;
        int pagesRead;  // what libtiff finds in the file
    } cases[] = {
        {"multi-page, no page", true, 0, kNoPage, false, StatusMisuse, 0},
        {"multi-page, only a refused page", true, 0, kRefusedPage, false, StatusMisuse, 0},
        {"single page, no row", false, 0, 0, false, StatusMisuse, 0},
        {"single page, short", false, 0, 29, false, StatusMisuse, 0},
        {"multi-page, short first page", true, 0, 12, false, StatusMisuse, 0},
        // The finished pages are complete and stay readable; only the short
        // page is left out.
        {"multi-page, short last page", true, 2, 12, false, StatusMisuse, 2},
        {"multi-page, refused last page", true, 1, kRefusedPage, false, StatusOk, 1},
        {"multi-page, complete last page left to finish", true, 1, 30, false, StatusOk, 2},
        {"single page, short but completed", false, 0, 12, true, StatusOk, 1},
    };
    testing::internal::CaptureStderr();
    Init("", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
        TIFFEncoder e(out, c.multiPage);
        // With this on, a page that got 12 of its 30 rows is accepted by finish and still has a
        // height of 30 in the file.
        e.setCompletesShortPage(c.completesShortPage);
        ASSERT_EQ(e.setSourceImageInfo(info), StatusOk);
        ASSERT_EQ(e.start(), StatusOk);
        // All pages share the source set above; startPage needs no new one.
        for (int p = 0; p < c.completePages; ++p) {
            ASSERT_EQ(e.startPage(), StatusOk);
            ASSERT_EQ(e.writeScanlines(rows.data(), 30), StatusOk);
            ASSERT_EQ(e.finishPage(), StatusOk);
        }
        if (c.lastRows == kRefusedPage) {
            // The setter accepts LZW and startPage refuses it. The encoder stays usable, so finish
            // answers Ok if an earlier page was completed and Misuse if there was none.
            ASSERT_EQ(e.setCompression(CompressionLZW), StatusOk);
            ASSERT_EQ(e.startPage(), StatusMisuse);
        } else if (c.lastRows >= 0) {
            // For a single page, start has already opened it.
            if (c.multiPage) {
                ASSERT_EQ(e.startPage(), StatusOk);
            }
            ASSERT_EQ(e.writeScanlines(rows.data(), static_cast<uint32_t>(c.lastRows)), StatusOk);
            // A last page with all 30 rows is deliberately left open: finish has to close it
            // itself, which gives that case its second page.
            if (c.multiPage && c.lastRows < 30) {
                // Refused, and the page stays open for the rows still missing.
                EXPECT_EQ(e.finishPage(), StatusMisuse);
                EXPECT_EQ(e.getState(), ImageEncoder::StateInPage);
            }
        }
        EXPECT_EQ(e.finish(), c.finished);
        // finish ends the encoder even when it answers Misuse.
        EXPECT_EQ(e.getState(), ImageEncoder::StateFinished);

        Written file(Bytes(out));
        TIFF* tif = TIFFOpen(file.path.c_str(), "r");
        if (c.pagesRead == 0) {
            // A file without pages must not open at all. TIFFClose is called only if it did, since
            // it cannot take a null pointer, and the loop goes on to the next case.
            EXPECT_EQ(tif, nullptr);
            if (tif != nullptr) TIFFClose(tif);
            continue;
        }
        ASSERT_NE(tif, nullptr);
        ASSERT_EQ(TIFFNumberOfDirectories(tif), c.pagesRead);
        for (int p = 0; p < c.pagesRead; ++p) {
            SCOPED_TRACE(p);
            ASSERT_TRUE(TIFFSetDirectory(tif, static_cast<uint16_t>(p)));
            uint32_t h = 0;
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
            EXPECT_EQ(h, 30u);
            // The source is gray with alignment 1, so its rows compare directly without
            // ExpectedRows. For a completed page only the height is checked, not what fills the 18
            // missing rows.
            if (!c.completesShortPage) {
                EXPECT_EQ(RawRows(tif), rows);
            }
        }
        TIFFClose(tif);
    }
    Deinit();
    const std::string log = testing::internal::GetCapturedStderr();
    // The log gathers all cases, so each message has to appear at least once, without being tied
    // to a particular case.
    EXPECT_NE(log.find("[ERROR] doFinish: No page was written\n"), std::string::npos);
    EXPECT_NE(log.find("[ERROR] doFinish: Fewer rows than the page height\n"), std::string::npos);
    EXPECT_NE(log.find("[ERROR] doFinishPage: Fewer rows than the page height\n"), std::string::npos);
}
