// The TIFF decoder against libtiff's own TIFFReadRGBAImage: a matrix of
// storage forms written with libtiff (and tiffcp), multi-page files with
// mixed pages, the RGBA strip path's read/pass walk, the refusals, and the
// hostile or unusual files behind the decoder's size and error checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imagelib/core/Log.h"
#include "imagelib/reader/ImageReader.h"
#include "imagelib/tiff/TIFFClientIO.h"
#include "imagelib/tiff/TIFFDecoder.h"
#include "tiff_test_files.h"

using namespace LumImgLib;
using tifftest::Page;

namespace {

// Reads columns [x, x + columns) of page `page` into `dest`, passing the
// first `skip` rows, in bands of 5 rows. Answers the first failure.
Status Decode(const std::vector<uint8_t>& bytes, uint16_t page, const ImageFormat& dest, uint32_t x,
              uint32_t columns, uint32_t skip, std::vector<uint8_t>& out, ImageInfo* info = nullptr) {
    // Callers reuse one vector for several calls, so old rows go first. After a failure it holds
    // just the bands delivered before it.
    out.clear();
    TIFFDecoder d(tifftest::StreamOf(bytes));
    Status st = d.init();
    if (st != StatusOk) return st;
    // init already stands on page 0, so only other pages need the change.
    if (page != 0 && (st = d.setPageNumber(page)) != StatusOk) return st;
    // Set after the page change, because changing the page can replace the destination format, as
    // MultiPageFileWithMixedPages shows.
    if ((st = d.setDestImageFormat(dest)) != StatusOk) return st;
    // Taken after the page change too, so it describes the page asked for.
    if (info != nullptr) *info = d.getSourceImageInfo();
    if ((st = d.startReadScanlines()) != StatusOk) return st;
    uint32_t n = 0;
    if (skip != 0 && (st = d.passScanlines(skip, n)) != StatusOk) return st;
    // The stride is that of the window, not of the page: 10 columns of RGB are 30 bytes, however
    // wide the page is.
    const size_t stride = static_cast<size_t>(dest.rowBytes(columns));
    std::vector<uint8_t> band(stride * 5);
    // A short band does not end the loop, only an empty one does. A page of 23 rows gives 5, 5, 5,
    // 5, 3 and then 0, so each successful call also checks that reading at the end of the page
    // answers StatusOk with no rows.
    do {
        if ((st = d.readScanlines(band.data(), 5, x, columns, n)) != StatusOk) return st;
        // Only the n rows delivered are kept; behind them the band still holds rows of the
        // previous round.
        out.insert(out.end(), band.begin(), band.begin() + n * stride);
    } while (n != 0);
    return StatusOk;
}

// The witness's pixels of the same window, in 8-bit RGB or RGBA.
std::vector<uint8_t> WitnessWindow(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                   uint32_t x, uint32_t columns, uint32_t skip, uint32_t channels) {
    // The witness has 4 bytes per pixel at full page width; 3 channels drop its alpha. The height
    // is the row to stop before, not a count, so a smaller value cuts the window off early. Column
    // 5 of row 7 at width 37 starts at (7 * 37 + 5) * 4 = 1056. Nothing is bounds-checked, so
    // callers must pass a window inside the witness.
    std::vector<uint8_t> out;
    for (uint32_t y = skip; y < height; ++y)
        for (uint32_t i = x; i < x + columns; ++i)
            for (uint32_t c = 0; c < channels; ++c) out.push_back(rgba[(size_t{y} * width + i) * 4 + c]);
    return out;
}

// One storage form to write and read back. The name is a string literal used for the failure
// trace, so the pointer needs no owner.
struct StorageCase {
    const char* name;
    Page page;
};

// Zero rows per strip asks for a single strip with all rows. The resolutions and the YCbCr flag
// are not parameters; they keep the defaults of Page unless the caller sets them afterwards.
Page MakePage(uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint16_t photometric,
              uint16_t compression, uint32_t rowsPerStrip, uint16_t planar = PLANARCONFIG_CONTIG) {
    Page p;
    p.width = w;
    p.height = h;
    p.bits = bits;
    p.samples = samples;
    p.photometric = photometric;
    p.compression = compression;
    p.rowsPerStrip = rowsPerStrip;
    p.planar = planar;
    return p;
}

// The matrix comes to 30 bi-level, 48 contiguous, 12 plain planar, 2 compressed planar and 9 JPEG
// forms, 101 in all. Each is written twice by the test that walks it, so the pages are kept small.
std::vector<StorageCase> StorageCases() {
    std::vector<StorageCase> cases;
    // The codecs shared by the 8-bit and 16-bit forms; the CCITT ones code bi-level rows only and
    // stay in the loop below.
    const uint16_t kLossless[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS};
    // Bi-level: every codec, both photometrics, strips of 1, 5 and all rows;
    // the width ends inside a byte.
    for (uint16_t c : {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_PACKBITS, COMPRESSION_CCITTFAX3,
                       COMPRESSION_CCITTFAX4})
        for (uint16_t ph : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK})
            for (uint32_t rps : {1u, 5u, 0u})
                cases.push_back({"bilevel", MakePage(37, 23, 1, 1, ph, c, rps)});
    for (uint16_t c : kLossless) {
        // 17 rows in strips of 3 leave a last strip of 2 rows, so a reader that assumes full
        // strips is caught; 0 puts the page in one strip.
        for (uint32_t rps : {3u, 0u}) {
            cases.push_back({"gray8", MakePage(19, 17, 8, 1, PHOTOMETRIC_MINISBLACK, c, rps)});
            cases.push_back({"gray8 min-is-white", MakePage(19, 17, 8, 1, PHOTOMETRIC_MINISWHITE, c, rps)});
            cases.push_back({"gray16", MakePage(19, 17, 16, 1, PHOTOMETRIC_MINISBLACK, c, rps)});
            cases.push_back({"gray+alpha", MakePage(19, 17, 8, 2, PHOTOMETRIC_MINISBLACK, c, rps)});
            cases.push_back(
                {"gray+alpha min-is-white", MakePage(19, 17, 8, 2, PHOTOMETRIC_MINISWHITE, c, rps)});
            cases.push_back({"rgb8", MakePage(19, 17, 8, 3, PHOTOMETRIC_RGB, c, rps)});
            cases.push_back({"rgb16", MakePage(19, 17, 16, 3, PHOTOMETRIC_RGB, c, rps)});
            cases.push_back({"rgba8", MakePage(19, 17, 8, 4, PHOTOMETRIC_RGB, c, rps)});
        }
    }
    // Separate planes: any strip size uncompressed; compressed planes are read
    // row by row across the planes, which libtiff can do with one-row strips.
    for (uint32_t rps : {1u, 4u, 0u}) {
        // The last argument, 2, is PLANARCONFIG_SEPARATE: each sample has its own run of strips.
        cases.push_back({"rgb8 planar", MakePage(19, 17, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, rps, 2)});
        cases.push_back({"rgb16 planar", MakePage(19, 17, 16, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, rps, 2)});
        cases.push_back({"rgba8 planar", MakePage(19, 17, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, rps, 2)});
        cases.push_back({"gray+alpha min-is-white planar",
                         MakePage(19, 17, 8, 2, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, rps, 2)});
    }
    // One row per strip is the only size usable here: larger strips of compressed planes are
    // refused at init, which RefusesWhatItCannotRead checks.
    for (uint16_t c : {COMPRESSION_LZW, COMPRESSION_PACKBITS})
        cases.push_back({"rgb8 planar compressed", MakePage(19, 17, 8, 3, PHOTOMETRIC_RGB, c, 1, 2)});
    // JPEG: gray, RGB and YCbCr, through the RGBA strips.
    // (Strips of YCbCr JPEG hold whole 2 x 2 subsampled blocks of 8 x 8.)
    for (uint32_t rps : {16u, 32u, 0u}) {
        // 37 rows make strips of 16, 16 and 5, or 32 and 5, or one of 37, so the last strip ends
        // inside a block of 16 rows.
        cases.push_back({"gray jpeg", MakePage(40, 37, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_JPEG, rps)});
        cases.push_back({"rgb jpeg", MakePage(40, 37, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG, rps)});
        StorageCase y{"ycbcr jpeg", MakePage(40, 37, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, rps)};
        y.page.ycbcrFromRGB = true;
        cases.push_back(y);
    }
    return cases;
}

}  // namespace

TEST(TIFFDecoder, StorageFormsMatchLibtiffsOwnReading) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("storage.tif");
    for (const StorageCase& c : StorageCases()) {
        const Page& p = c.page;
        SCOPED_TRACE(std::string(c.name) + " compression " + std::to_string(p.compression) + " rps " +
                     std::to_string(p.rowsPerStrip) + " photometric " + std::to_string(p.photometric));
        // libtiff's RGBA reader does not apply min-is-white to separate
        // planes; the witness reads the same picture stored contiguously.
        Page contiguous = p;
        // Only the plane layout changes. For the forms that are contiguous already, the witness
        // file and the tested file are written from equal pages.
        contiguous.planar = PLANARCONFIG_CONTIG;
        tifftest::WriteTIFF(path, {contiguous});
        uint32_t w = 0, h = 0;
        // The witness must be taken before the next write, which puts the tested form at the same
        // path.
        const std::vector<uint8_t> witness = tifftest::WitnessRGBA(path, 0, w, h);
        tifftest::WriteTIFF(path, {p});
        // A hard stop, because WitnessWindow indexes this vector without checking its size.
        ASSERT_EQ(witness.size(), size_t{p.width} * p.height * 4);
        const std::vector<uint8_t> bytes = tifftest::ReadBytes(path);
        // Two samples are gray with alpha, four are RGB with alpha. Only these are compared with
        // the alpha channel; the others drop it from the witness.
        const bool alpha = p.samples == 2 || p.samples == 4;
        // An alignment of 1 means rows without padding, which is how WitnessWindow packs its
        // bytes.
        const ImageFormat dest(alpha ? ColorSpaceRGBA : ColorSpaceRGB, 8, 1);
        const uint32_t channels = alpha ? 4 : 3;

        std::vector<uint8_t> got;
        ImageInfo info;
        // First the whole page from column 0, which also brings back the source info for the
        // checks below.
        ASSERT_EQ(Decode(bytes, 0, dest, 0, w, 0, got, &info), StatusOk);
        EXPECT_EQ(info.width, p.width);
        EXPECT_EQ(info.height, p.height);
        EXPECT_EQ(info.bitsPerChannel, p.bits);
        EXPECT_EQ(got, WitnessWindow(witness, w, h, 0, w, 0, channels));
        // A window that starts inside a byte of a bi-level row, after rows
        // passed (decoded and dropped by the codecs that cannot skip).
        ASSERT_EQ(Decode(bytes, 0, dest, 5, w - 9, 7, got), StatusOk);
        EXPECT_EQ(got, WitnessWindow(witness, w, h, 5, w - 9, 7, channels));
    }
    std::remove(path.c_str());
}

TEST(TIFFDecoder, BilevelRowsAreWhiteOneWhicheverPhotometric) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("bilevel.tif");
    std::vector<uint8_t> rows[2];
    for (int i = 0; i < 2; ++i) {
        const uint16_t ph = i == 0 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
        Page p = MakePage(37, 9, 1, 1, ph, COMPRESSION_CCITTFAX4, 0);
        tifftest::WriteTIFF(path, {p});
        // Stored the same bits, so min-is-white holds the opposite picture;
        // invert the expectation instead of the file.
        ASSERT_EQ(Decode(tifftest::ReadBytes(path), 0, ImageFormat(ColorSpaceBW, 1, 1), 0, 37, 0, rows[i]),
                  StatusOk);
        // 37 columns take 5 bytes, with 3 pad bits at the end. The loop below stops at column 36,
        // so the value of the pad bits is left open.
        ASSERT_EQ(rows[i].size(), 5u * 9);
        for (uint32_t y = 0; y < 9; ++y)
            for (uint32_t x = 0; x < 37; ++x) {
                // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted down by 7
                // - 2 = 5.
                const bool bit = (rows[i][y * 5 + x / 8] >> (7 - x % 8)) & 1;
                // Page::Bit gives the bit as stored. In a min-is-white page a stored 0 is white,
                // so the expected picture is its opposite.
                const bool white = ph == PHOTOMETRIC_MINISWHITE ? !Page::Bit(x, y) : Page::Bit(x, y);
                ASSERT_EQ(bit, white) << "x " << x << " y " << y;
            }
    }
    std::remove(path.c_str());
}

TEST(TIFFDecoder, MultiPageFileWithMixedPages) {
    tifftest::QuietLibtiff();
    // Three single-page files joined by tiffcp: min-is-white bi-level G4, RGB
    // LZW, YCbCr JPEG.
    const std::string parts[3] = {tifftest::TempPath("p0.tif"), tifftest::TempPath("p1.tif"),
                                  tifftest::TempPath("p2.tif")};
    const std::string path = tifftest::TempPath("multi.tif");
    tifftest::WriteTIFF(parts[0], {MakePage(40, 30, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0)});
    tifftest::WriteTIFF(parts[1], {MakePage(50, 20, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 6)});
    Page y = MakePage(24, 40, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 16);
    y.ycbcrFromRGB = true;
    tifftest::WriteTIFF(parts[2], {y});
    // tiffcp appends its inputs in the order given, so page i of the joined file is parts[i]. A
    // result other than 0 stops the test before the missing file is read.
    ASSERT_EQ(std::system(("tiffcp " + parts[0] + " " + parts[1] + " " + parts[2] + " " + path).c_str()), 0);
    const std::vector<uint8_t> bytes = tifftest::ReadBytes(path);

    std::vector<uint8_t> witness[3];
    uint32_t w[3], h[3];
    // Each page has its own size, so the widths and heights are kept beside the pixels and used
    // for the buffers below.
    for (uint16_t i = 0; i < 3; ++i) witness[i] = tifftest::WitnessRGBA(path, i, w[i], h[i]);

    // Page by page in RGB, in order and back to the first.
    TIFFDecoder d(tifftest::StreamOf(bytes));
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.getNumberOfPages(), 3);
    EXPECT_EQ(d.getMimeType(), "image/tiff");
    ASSERT_EQ(d.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    // The first step selects the page the decoder is already on, and the last goes backwards from
    // the JPEG page to the bi-level one, so settings from a later page must not stay behind.
    for (uint16_t page : {0, 1, 2, 0}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(d.setPageNumber(page), StatusOk);
        EXPECT_EQ(d.getSourceImageInfo().width, w[page]);
        EXPECT_EQ(d.getSourceImageInfo().height, h[page]);
        // RGB was asked for once, before the loop. It has to survive each page change, even onto
        // the bi-level page.
        EXPECT_EQ(d.getDestImageInfo().colorSpace, ColorSpaceRGB);
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        std::vector<uint8_t> got(size_t{w[page]} * 3 * h[page]);
        uint32_t n = 0;
        // One row more than the page has is requested while the buffer holds exactly the page: the
        // decoder must stop at the last row and report the true count.
        ASSERT_EQ(d.readScanlines(got.data(), h[page] + 1, 0, w[page], n), StatusOk);
        EXPECT_EQ(n, h[page]);
        EXPECT_EQ(got, WitnessWindow(witness[page], w[page], h[page], 0, w[page], 0, 3));
    }

    // Left at the first page's bi-level proposal, a change to the RGB page
    // takes that page's own format instead of ending the decoder.
    TIFFDecoder plain(tifftest::StreamOf(bytes));
    ASSERT_EQ(plain.init(), StatusOk);
    EXPECT_EQ(plain.getDestImageInfo().colorSpace, ColorSpaceBW);
    ASSERT_EQ(plain.setPageNumber(1), StatusOk);
    EXPECT_EQ(plain.getDestImageInfo().colorSpace, ColorSpaceRGB);
    // Pages count from 0, so in a file of three this is the first number out of range.
    EXPECT_EQ(plain.setPageNumber(3), StatusMisuse);
    std::vector<uint8_t> got;
    // A new decoder jumps straight to the last page, with no reading of the pages before it.
    ASSERT_EQ(Decode(bytes, 2, ImageFormat(ColorSpaceRGB, 8, 1), 0, w[2], 0, got), StatusOk);
    EXPECT_EQ(got, WitnessWindow(witness[2], w[2], h[2], 0, w[2], 0, 3));

    for (const std::string& p : parts) std::remove(p.c_str());
    std::remove(path.c_str());
}

TEST(TIFFDecoder, RGBAStripsReadPassAndRestart) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("ycbcr.tif");
    // 40 rows in strips of 16: the last strip holds 8 rows.
    Page y = MakePage(24, 40, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 16);
    y.ycbcrFromRGB = true;
    tifftest::WriteTIFF(path, {y});
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> witness = tifftest::WitnessRGBA(path, 0, w, h);
    TIFFDecoder d(tifftest::StreamOf(tifftest::ReadBytes(path)));
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)), StatusOk);
    const size_t stride = size_t{w} * 3;
    // Room for 10 rows, less than a strip, so the decoder has to keep a decoded strip between
    // calls.
    std::vector<uint8_t> got(stride * 10);
    uint32_t n = 0;
    // The restart must go back to row 0 and must not serve rows from the last strip, where the
    // first round ended.
    for (int pass = 0; pass < 2; ++pass) {  // the second time after a restart
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        ASSERT_EQ(d.readScanlines(got.data(), 10, 0, w, n), StatusOk);
        ASSERT_EQ(n, 10u);
        EXPECT_EQ(got, WitnessWindow(witness, w, 10, 0, w, 0, 3));
        // Passes rows 10 to 29, leaving the first strip at row 16 and stopping inside the second
        // one.
        ASSERT_EQ(d.passScanlines(20, n), StatusOk);
        EXPECT_EQ(n, 20u);
        // Rows 30 to 39 cross the boundary at row 32 into the short last strip, so rows from two
        // strips must join correctly.
        ASSERT_EQ(d.readScanlines(got.data(), 10, 0, w, n), StatusOk);
        ASSERT_EQ(n, 10u);
        EXPECT_EQ(got, WitnessWindow(witness, w, h, 0, w, 30, 3));
        // Past the last row, reading and passing both answer StatusOk with a count of 0; the end
        // of the page is not an error.
        ASSERT_EQ(d.readScanlines(got.data(), 10, 0, w, n), StatusOk);
        EXPECT_EQ(n, 0u);
        ASSERT_EQ(d.passScanlines(5, n), StatusOk);
        EXPECT_EQ(n, 0u);
    }
    std::remove(path.c_str());
}

TEST(TIFFDecoder, ResolutionsAreWholeDotsPerInch) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("res.tif");
    // Fractions are cut off, not rounded: 299.9 gives 299 and 72.5 gives 72. A stored 0 comes
    // through as 0 and is not replaced by a default.
    const struct {
        float x, y;
        uint32_t wantX, wantY;
    } cases[] = {{300, 150, 300, 150}, {299.9f, 72.5f, 299, 72}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        Page p = MakePage(8, 2, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0);
        p.xRes = c.x;
        p.yRes = c.y;
        tifftest::WriteTIFF(path, {p});
        TIFFDecoder d(tifftest::StreamOf(tifftest::ReadBytes(path)));
        ASSERT_EQ(d.init(), StatusOk);
        EXPECT_EQ(d.getSourceImageInfo().xResolution, c.wantX);
        EXPECT_EQ(d.getSourceImageInfo().yResolution, c.wantY);
    }
    std::remove(path.c_str());
}

TEST(TIFFDecoder, RefusesWhatItCannotRead) {
    tifftest::QuietLibtiff();
    // Capturing starts before Init and ends after Deinit, so the text searched at the end holds
    // the log of the whole test.
    testing::internal::CaptureStderr();
    Init("", true);
    const std::string path = tifftest::TempPath("refused.tif");

    // Refused at init, with the words of each check.
    const struct {
        const char* name;
        Page page;
        Status want;
        // A part of the expected log line. The status is checked in the loop, the message only at
        // the end, when the captured log can be read.
        const char* message;
    } atInit[] = {
        {"palette", MakePage(8, 4, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 0), StatusNotSupported,
         "setConfigForPage: Problem, the unsupported photometric of file"},
        {"deflate", MakePage(8, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE, 0),
         StatusNotSupported, "setConfigForPage: Problem, the unsupported format of compression of the file"},
        {"4-bit gray", MakePage(8, 4, 4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0), StatusNotSupported,
         "Problem, the unsupported format of bit per channel and color space of the file"},
        {"5 samples", MakePage(8, 4, 8, 5, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE, 0), StatusNotSupported,
         "Problem, the unsupported format of color space of file"},
        {"cmyk", MakePage(8, 4, 8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE, 0), StatusNotSupported,
         "Problem, the unsupported photometric of file"},
        {"bi-level rgb", MakePage(8, 4, 1, 1, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0), StatusNotSupported,
         "Problem, the unsupported format of file"},
        // Compressed planes cannot be read row by row across the planes in
        // strips of several rows (nor JPEG planes at all): refused before
        // any path, plain or through a crop, rotation or scale, reads.
        {"lzw planes in strips of 4 rows",
         MakePage(8, 8, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 4, PLANARCONFIG_SEPARATE), StatusNotSupported,
         "Problem, compressed separate planes in strips of several rows are not supported"},
        {"packbits planes in one strip",
         MakePage(8, 8, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 0, PLANARCONFIG_SEPARATE),
         StatusNotSupported,
         "Problem, compressed separate planes in strips of several rows are not supported"},
        {"jpeg planes", MakePage(16, 16, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG, 8, PLANARCONFIG_SEPARATE),
         StatusNotSupported,
         "Problem, compressed separate planes in strips of several rows are not supported"},
    };
    for (const auto& c : atInit) {
        SCOPED_TRACE(c.name);
        if (c.page.photometric == PHOTOMETRIC_PALETTE) {
            // libtiff wants a colour map for a palette page.
            TIFF* tif = TIFFOpen(path.c_str(), "w");
            ASSERT_NE(tif, nullptr);
            // A palette has 2^8 = 256 entries per channel for 8-bit samples. The same zeros serve
            // as red, green and blue, since the page is refused before its colours matter.
            std::vector<uint16_t> map(256, 0);
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
            uint8_t row[8] = {};
            for (uint32_t r = 0; r < 4; ++r) TIFFWriteScanline(tif, row, r, 0);
            TIFFClose(tif);
        } else {
            tifftest::WriteTIFF(path, {c.page});
        }
        TIFFDecoder d(tifftest::StreamOf(tifftest::ReadBytes(path)));
        EXPECT_EQ(d.init(), c.want);
        // A refused init leaves the decoder finished, not waiting for another try.
        EXPECT_EQ(d.getState(), ImageDecoder::StateFinished);
    }

    // A stream that cannot seek, and bytes that are no TIFF.
    tifftest::WriteTIFF(path, {MakePage(8, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0)});
    TIFFDecoder unseekable(tifftest::StreamOf(tifftest::ReadBytes(path), false));
    EXPECT_EQ(unseekable.init(), StatusIOError);
    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    TIFFDecoder noStream{SharedPtr<IOStream>()};
    EXPECT_EQ(noStream.init(), StatusIOError);
    // A TIFF begins with II or MM for its byte order, so 64 letters x fail at the header. The
    // answer is a bad format, unlike the I/O error of the two streams above.
    TIFFDecoder notTIFF(tifftest::StreamOf(std::vector<uint8_t>(64, 'x')));
    EXPECT_EQ(notTIFF.init(), StatusBadFormat);

    // The reader's probe stops at that answer too.
    tifftest::WriteTIFF(path,
                        {MakePage(8, 8, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 4, PLANARCONFIG_SEPARATE)});
    ImageReader planes(tifftest::StreamOf(tifftest::ReadBytes(path)));
    EXPECT_EQ(planes.init(), StatusNotSupported);

    // A tiled page, which no strip reader can read.
    {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 32);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 32);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // Tile sides must be multiples of 16 in TIFF; a page of 32 x 32 therefore takes four
        // tiles, written by their top left corners.
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(16 * 16, 0x55);
        for (uint32_t y = 0; y < 32; y += 16)
            for (uint32_t x = 0; x < 32; x += 16) ASSERT_GT(TIFFWriteTile(tif, tile.data(), x, y, 0, 0), 0);
        // Closing writes the directory, so the file must be closed before its bytes are read.
        TIFFClose(tif);
    }
    TIFFDecoder tiled(tifftest::StreamOf(tifftest::ReadBytes(path)));
    EXPECT_EQ(tiled.init(), StatusNotSupported);
    EXPECT_EQ(tiled.getState(), ImageDecoder::StateFinished);

    // Refused when reading: a 16-bit min-is-white page cannot be inverted.
    std::vector<uint8_t> got;
    tifftest::WriteTIFF(path, {MakePage(8, 4, 16, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 0)});
    // This page gets through init; the refusal comes from the row reader, as the
    // doReadScanlinesColor line searched for below shows.
    EXPECT_EQ(Decode(tifftest::ReadBytes(path), 0, ImageFormat(ColorSpaceGray, 8, 1), 0, 8, 0, got),
              StatusNotSupported);

    // Only a bi-level page may be delivered as BW; no page as indexed.
    tifftest::WriteTIFF(path, {MakePage(8, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0)});
    TIFFDecoder gray(tifftest::StreamOf(tifftest::ReadBytes(path)));
    ASSERT_EQ(gray.init(), StatusOk);
    // The page is readable as it is; only the requested format is refused. A second request is
    // still answered with its own status.
    EXPECT_EQ(gray.setDestImageFormat(ImageFormat(ColorSpaceBW, 1, 1)), StatusNotSupported);
    EXPECT_EQ(gray.setDestImageFormat(ImageFormat(ColorSpaceIndexed, 8, 1)), StatusNotSupported);
    EXPECT_EQ(gray.getInterleavedImage(tifftest::StreamOf({})), StatusMisuse);

    Deinit();
    // This call also ends the capture, so later output goes to the real error stream again.
    const std::string log = testing::internal::GetCapturedStderr();
    for (const auto& c : atInit) EXPECT_NE(log.find(c.message), std::string::npos) << c.message;
    EXPECT_NE(log.find("[ERROR] doInit: Problem: stream does not exist or it is not seekable\n"),
              std::string::npos);
    EXPECT_NE(log.find("[ERROR] doInit: Problem with memory allocating for inner structures\n"),
              std::string::npos);
    EXPECT_NE(
        log.find("[ERROR] doReadScanlinesColor: Problem the inversion and the color space is not supported "
                 "now\n"),
        std::string::npos);
    EXPECT_NE(log.find("[ERROR] setConfigForPage: Problem, tiled pages are not supported\n"),
              std::string::npos);
    std::remove(path.c_str());
}

TEST(TIFFDecoder, PageAfterAMinIsWhitePageIsNotInverted) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("flags.tif");
    // The first page needs its samples inverted, the other two do not. A gray and an RGB follower
    // are both tried because they are stored differently.
    tifftest::WriteTIFF(path, {MakePage(16, 4, 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 0),
                               MakePage(16, 4, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0),
                               MakePage(16, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0)});
    const std::vector<uint8_t> bytes = tifftest::ReadBytes(path);
    for (uint16_t page : {1, 2}) {
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> witness = tifftest::WitnessRGBA(path, page, w, h);
        std::vector<uint8_t> got;
        // A new decoder for each round, so that both pages are entered directly from the
        // min-is-white one.
        TIFFDecoder d(tifftest::StreamOf(bytes));
        ASSERT_EQ(d.init(), StatusOk);
        ASSERT_EQ(d.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)), StatusOk);
        ASSERT_EQ(d.startReadScanlines(), StatusOk);  // the min-is-white page is configured first
        // Changing the page after the start needs no second startReadScanlines: the read below
        // goes straight on with the new page. An inversion left over from page 0 would turn a
        // sample of 10 into 245.
        ASSERT_EQ(d.setPageNumber(page), StatusOk);
        got.resize(size_t{w} * 3 * h);
        uint32_t n = 0;
        ASSERT_EQ(d.readScanlines(got.data(), h, 0, w, n), StatusOk);
        EXPECT_EQ(got, WitnessWindow(witness, w, h, 0, w, 0, 3)) << "page " << page;
    }
    std::remove(path.c_str());
}

TEST(TIFFDecoder, UnusualButLegalFiles) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("legal.tif");
    std::vector<uint8_t> got;

    // A bi-level file with only the fields TIFF 6.0 cannot default: no
    // BitsPerSample, SamplesPerPixel, Compression or RowsPerStrip.
    const uint32_t offset = tifftest::HandMadeTIFF::DataOffset(5);
    // The entries are in rising tag order, as TIFF requires. The four data bytes are two rows of
    // 12 pixels, each padded to 2 bytes.
    const std::vector<uint8_t> minimal = tifftest::HandMadeTIFF()
                                             .entry(TIFFTAG_IMAGEWIDTH, TIFF_SHORT, 12)
                                             .entry(TIFFTAG_IMAGELENGTH, TIFF_SHORT, 2)
                                             .entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, PHOTOMETRIC_MINISWHITE)
                                             .entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, offset)
                                             .entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 4)
                                             .build({0xF0, 0x30, 0x0F, 0xC0});
    ASSERT_EQ(Decode(minimal, 0, ImageFormat(ColorSpaceBW, 1, 1), 0, 12, 0, got), StatusOk);
    // Min-is-white: the stored 1 bits are black and come out 0.
    EXPECT_EQ(got, (std::vector<uint8_t>{0x0F, 0xCF, 0xF0, 0x3F}));

    // A single strip stored as 2^32 - 1 rows, read through the RGBA raster.
    Page y = MakePage(24, 20, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 0xFFFFFFFFu);
    y.ycbcrFromRGB = true;
    tifftest::WriteTIFF(path, {y});
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> witness = tifftest::WitnessRGBA(path, 0, w, h);
    ASSERT_EQ(Decode(tifftest::ReadBytes(path), 0, ImageFormat(ColorSpaceRGB, 8, 1), 0, w, 0, got), StatusOk);
    EXPECT_EQ(got, WitnessWindow(witness, w, h, 0, w, 0, 3));

    // More rows than a 16-bit counter holds.
    tifftest::WriteTIFF(path, {MakePage(9, 70000, 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, 0)});
    // Passing 65530 rows and reading on takes the row number across 65535, where a 16-bit counter
    // would start again at 0 and deliver the top of the page.
    ASSERT_EQ(Decode(tifftest::ReadBytes(path), 0, ImageFormat(ColorSpaceBW, 1, 1), 0, 9, 65530, got),
              StatusOk);
    // Nine columns take 2 bytes, and 70000 - 65530 = 4470 rows remain, so 8940 bytes are expected.
    ASSERT_EQ(got.size(), 2u * (70000 - 65530));
    for (uint32_t y2 = 65530; y2 < 70000; ++y2)
        for (uint32_t x = 0; x < 9; ++x)
            ASSERT_EQ((got[(y2 - 65530) * 2 + x / 8] >> (7 - x % 8)) & 1, Page::Bit(x, y2) ? 1 : 0) << y2;
    std::remove(path.c_str());
}

TEST(TIFFDecoder, DamagedDataIsAnErrorNotStaleRows) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("damaged.tif");
    std::vector<uint8_t> got;
    // Strips that lie beyond the end of the file: the bi-level, the gray and
    // the planar reader.
    const struct {
        uint16_t bits, samples, planar, photometric;
        Status want;  // the planar reader answers 3 for every failed plane read
    } beyond[] = {{1, 1, 1, PHOTOMETRIC_MINISBLACK, StatusBadFormat},
                  {8, 1, 1, PHOTOMETRIC_MINISBLACK, StatusBadFormat},
                  {8, 1, 2, PHOTOMETRIC_MINISBLACK, StatusNotSupported}};
    for (const auto& c : beyond) {
        // The directory is complete and only the strip offset points far outside the file, so init
        // and the start succeed and the failure appears at the first read.
        const std::vector<uint8_t> file = tifftest::HandMadeTIFF()
                                              .entry(TIFFTAG_IMAGEWIDTH, TIFF_SHORT, 16)
                                              .entry(TIFFTAG_IMAGELENGTH, TIFF_SHORT, 4)
                                              .entry(TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, c.bits)
                                              .entry(TIFFTAG_SAMPLESPERPIXEL, TIFF_SHORT, c.samples)
                                              .entry(TIFFTAG_PHOTOMETRIC, TIFF_SHORT, c.photometric)
                                              .entry(TIFFTAG_PLANARCONFIG, TIFF_SHORT, c.planar)
                                              .entry(TIFFTAG_STRIPOFFSETS, TIFF_LONG, 100000)
                                              .entry(TIFFTAG_STRIPBYTECOUNTS, TIFF_LONG, 64)
                                              .build({});
        TIFFDecoder d(tifftest::StreamOf(file));
        ASSERT_EQ(d.init(), StatusOk);
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        // Enough for the largest case: 4 rows of 16 gray bytes. The bi-level case uses 4 * 2 = 8
        // of them.
        uint8_t rows[64];
        // A value the decoder would not deliver, so the check for 0 proves that a failed read sets
        // the count itself.
        uint32_t n = 99;
        EXPECT_EQ(d.readScanlines(rows, 4, 0, 16, n), c.want) << c.bits << " bits, planar " << c.planar;
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(d.getState(), ImageDecoder::StateFinished);
    }

    // JPEG data overwritten with zeros: the RGBA strip read fails.
    Page y = MakePage(24, 16, 8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 16);
    y.ycbcrFromRGB = true;
    tifftest::WriteTIFF(path, {y});
    std::vector<uint8_t> bytes = tifftest::ReadBytes(path);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    // libtiff is used only to find where the data lies. The page has 16 rows in strips of 16, so
    // strip 0 is the whole picture.
    const uint64_t start = TIFFGetStrileOffset(tif, 0), size = TIFFGetStrileByteCount(tif, 0);
    TIFFClose(tif);
    // Keeps the fill below inside the vector.
    ASSERT_LE(start + size, bytes.size());
    // Only the strip is overwritten; the directory stays intact, so the file still opens as a
    // TIFF.
    std::fill(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(start + size), 0);
    EXPECT_EQ(Decode(bytes, 0, ImageFormat(ColorSpaceRGB, 8, 1), 0, 24, 0, got), StatusBadFormat);
    // The first band already fails, and Decode appends a band only after a successful read, so no
    // rows get out.
    EXPECT_TRUE(got.empty());
    std::remove(path.c_str());
}

namespace {
// Seeks succeed; telling the position does not.
class NoTellStream : public tifftest::OwnedStream {
  public:
    NoTellStream() : OwnedStream(std::vector<uint8_t>(64)) {}

  protected:
    // The position argument is left untouched, so a caller must go by the answer and not by the
    // value.
    bool doTell(uint32_t&) override { return false; }
};
}  // namespace

TEST(TIFFClientIO, SeekAnswersTheNewPositionOrFailure) {
    // libtiff's offset type is unsigned, so failure is the value with all bits set, not a negative
    // number.
    const toff_t failed = static_cast<toff_t>(-1);
    tifftest::OwnedStream stream(std::vector<uint8_t>(100));
    // The callbacks get their stream as an untyped libtiff handle, so the pointer is first made an
    // IOStream*, the type they work with.
    IOStream* s = &stream;
    EXPECT_EQ(LumImgLib::TIFFSeekStream(s, 40, SEEK_SET), 40u);
    // A negative offset arrives as a huge unsigned number, here 2^64 - 10, and must be taken as
    // signed: 40 - 10 = 30. The next line does the same from the end: 100 - 1 = 99.
    EXPECT_EQ(LumImgLib::TIFFSeekStream(s, static_cast<toff_t>(-10), SEEK_CUR), 30u);
    EXPECT_EQ(LumImgLib::TIFFSeekStream(s, static_cast<toff_t>(-1), SEEK_END), 99u);
    EXPECT_EQ(LumImgLib::TIFFSizeProc(s), 100u);
    // Beyond the 32-bit range of the streams.
    EXPECT_EQ(LumImgLib::TIFFSeekStream(s, uint64_t{1} << 33, SEEK_SET), failed);
    EXPECT_EQ(LumImgLib::TIFFSeekStream(s, uint64_t{1} << 33, SEEK_CUR), failed);
    NoTellStream noTellStream;
    IOStream* noTell = &noTellStream;
    // The seek itself works here, but the new position cannot be told. libtiff relies on the
    // returned position, so this has to count as a failure.
    EXPECT_EQ(LumImgLib::TIFFSeekStream(noTell, 8, SEEK_SET), failed);
    EXPECT_EQ(LumImgLib::TIFFSeekStream(nullptr, 8, SEEK_SET), failed);

    uint8_t buf[8];
    EXPECT_EQ(LumImgLib::TIFFReadDestination(nullptr, buf, 8), -1);
    EXPECT_EQ(LumImgLib::TIFFReadDestination(s, buf, -1), -1);
    EXPECT_EQ(LumImgLib::TIFFSeekStream(s, 96, SEEK_SET), 96u);
    // From position 96 of 100 only 4 bytes are left, and the answer is the count read, not the 8
    // asked for.
    EXPECT_EQ(LumImgLib::TIFFReadDestination(s, buf, 8), 4);  // the end of the data
    // A read the stream refuses (past its end) is a short read, never -1,
    // which libtiff's strip reader would add to its buffer offset.
    EXPECT_EQ(LumImgLib::TIFFSeekStream(s, 200, SEEK_SET), 200u);
    EXPECT_EQ(LumImgLib::TIFFReadDestination(s, buf, 8), 0);
    EXPECT_EQ(LumImgLib::TIFFWriteDestination(s, buf, 4), -1);  // not writable
    // The stream is a local object of this test, so closing the libtiff side must not delete it.
    EXPECT_EQ(LumImgLib::TIFFCloseProc(s), 0);
}

TEST(TIFFDecoder, RefusedPageChangeReadsNothing) {
    tifftest::QuietLibtiff();
    const std::string path = tifftest::TempPath("refused_page.tif");
    // The second page is refused late, after its (much larger) size was read.
    tifftest::WriteTIFF(path,
                        {MakePage(8, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0),
                         MakePage(4000, 4, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE, 0)});
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> witness = tifftest::WitnessRGBA(path, 0, w, h);
    const std::vector<uint8_t> bytes = tifftest::ReadBytes(path);
    // Exactly the first page in RGB: 8 * 4 * 3 = 96 bytes. A single row of the second page has
    // 4000 samples and would run far over it.
    std::vector<uint8_t> rows(8 * 4 * 3);
    uint32_t n = 0;

    // Back to a readable page after the refusal.
    TIFFDecoder d(tifftest::StreamOf(bytes));
    ASSERT_EQ(d.init(), StatusOk);
    ASSERT_EQ(d.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    EXPECT_EQ(d.setPageNumber(1), StatusNotSupported);
    // A refused page change must not finish the decoder, or this return to page 0 would fail.
    ASSERT_EQ(d.setPageNumber(0), StatusOk);
    // Read without another start, so the return to page 0 must have set the decoder up again in
    // full, with the RGB destination chosen earlier.
    ASSERT_EQ(d.readScanlines(rows.data(), 4, 0, 8, n), StatusOk);
    EXPECT_EQ(rows, WitnessWindow(witness, w, h, 0, w, 0, 3));

    // Reading on after the refusal: the page is not configured, so nothing
    // is read into buffers of the first page's size.
    TIFFDecoder e(tifftest::StreamOf(bytes));
    ASSERT_EQ(e.init(), StatusOk);
    // No destination format is set here, so the decoder's buffers are those of the first page in
    // its own format.
    ASSERT_EQ(e.startReadScanlines(), StatusOk);
    EXPECT_EQ(e.setPageNumber(1), StatusNotSupported);
    // The read repeats the status of the refused page instead of using the setup of the page
    // before it.
    EXPECT_EQ(e.readScanlines(rows.data(), 4, 0, 8, n), StatusNotSupported);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(e.passScanlines(4, n), StatusMisuse);  // the failed read finished the decoder
    std::remove(path.c_str());
}
