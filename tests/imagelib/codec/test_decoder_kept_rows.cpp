// Rows kept in the reread stream, at the decoder: walks that a reader does
// not make but a caller may (a later walk going past the rows kept so far,
// rows passed across them, other columns on every walk, a page change while
// reading) give the same rows and statuses with the stream as without it,
// for TIFF, PNG, BMP and GIF; and the stream holds the rows of the page
// being read, not those of the page before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagelib/bmp/BMPDecoder.h"
#include "imagelib/gif/GIFDecoder.h"
#include "imagelib/png/PNGDecoder.h"
#include "imagelib/tiff/TIFFDecoder.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"
#include "tests/imagelib/reader/encoded_files.h"
#include "tests/imagelib/tiff/tiff_test_files.h"

using namespace LumImgLib;
using jpeg_test::TestStream;

namespace {

const ImageFormat kGray(ColorSpaceGray, 8, 4);

// One step of a walk script.
struct Step {
    enum Kind { Start, Read, Pass, Page } kind;
    uint32_t rows = 0, x = 0, columns = 0;  // a read; rows for a pass; the page in `rows`
};

Step Restart() {
    return {Step::Start};
}
Step ReadRows(uint32_t rows, uint32_t x, uint32_t columns) {
    return {Step::Read, rows, x, columns};
}
Step PassRows(uint32_t rows) {
    return {Step::Pass, rows};
}
Step ToPage(uint32_t page) {
    return {Step::Page, page};
}

struct Walked {
    std::vector<uint8_t> bytes;   // every read's rows, one after another
    std::vector<Status> results;  // every step's status
    std::vector<uint32_t> counts;
    std::vector<uint32_t> inputReads;  // the file's read calls after every step
};

template <class Decoder>
Walked Walk(const std::vector<uint8_t>& file, const std::vector<Step>& steps, bool withStream) {
    Walked out;
    auto* input = new TestStream(file);
    Decoder d{SharedPtr<IOStream>(input)};
    EXPECT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.setDestImageFormat(kGray), StatusOk);
    d.setDecoderBufferMaxSize(2000);  // a few rows a group
    if (withStream) {
        EXPECT_EQ(d.setRereadTmpStream(SharedPtr<IOStream>(new TestStream())), StatusOk);
    }
    for (const Step& s : steps) {
        uint32_t n = 0;
        Status st = StatusOk;
        switch (s.kind) {
            case Step::Start:
                st = d.startReadScanlines();
                break;
            case Step::Pass:
                st = d.passScanlines(s.rows, n);
                break;
            case Step::Page:
                st = d.setPageNumber(static_cast<uint16_t>(s.rows));
                break;
            case Step::Read: {
                std::vector<uint8_t> rows(static_cast<size_t>(kGray.rowBytes(s.columns) * s.rows), 0xEE);
                st = d.readScanlines(rows.data(), s.rows, s.x, s.columns, n);
                out.bytes.insert(out.bytes.end(), rows.begin(), rows.end());
                break;
            }
        }
        out.results.push_back(st);
        out.counts.push_back(n);
        out.inputReads.push_back(input->reads);
    }
    return out;
}

std::vector<uint8_t> TwoPageTiff() {
    tifftest::Page bits;
    bits.width = 133;
    bits.height = 57;
    bits.bits = 1;
    bits.photometric = PHOTOMETRIC_MINISWHITE;
    bits.compression = COMPRESSION_CCITTFAX4;
    tifftest::Page gray;
    gray.width = 90;
    gray.height = 40;
    gray.compression = COMPRESSION_LZW;
    gray.rowsPerStrip = 7;
    const std::string path = tifftest::TempPath("kept_rows_pages.tif");
    tifftest::WriteTIFF(path, {bits, gray});
    std::vector<uint8_t> bytes = tifftest::ReadBytes(path);
    std::remove(path.c_str());
    return bytes;
}

// Walks over a 133 x 57 image: later walks past the rows kept, passes across
// them, other columns each time, the whole image last.
const std::vector<Step> kWalks = {
    Restart(),   ReadRows(10, 3, 20),   Restart(),         PassRows(5), ReadRows(20, 50, 30), Restart(),
    PassRows(7), PassRows(30),          ReadRows(2, 1, 9), Restart(),   ReadRows(40, 0, 133), PassRows(3),
    Restart(),   ReadRows(57, 101, 32), ReadRows(1, 0, 1), Restart(),   ReadRows(60, 0, 133),
};

template <class Decoder>
Walked ExpectTheSameWalks(const std::vector<uint8_t>& file, const std::vector<Step>& steps) {
    const Walked kept = Walk<Decoder>(file, steps, true);
    const Walked plain = Walk<Decoder>(file, steps, false);
    EXPECT_EQ(kept.results, plain.results);
    EXPECT_EQ(kept.counts, plain.counts);
    for (Status st : plain.results) EXPECT_EQ(st, StatusOk);
    EXPECT_TRUE(kept.bytes == plain.bytes);
    return kept;
}

}  // namespace

TEST(DecoderKeptRows, WalksOfEveryKindGiveTheSameRows) {
    const reader_test::Picture photo = reader_test::Pattern(ImageFormat(ColorSpaceRGB, 8, 1), 133, 57);
    {
        SCOPED_TRACE("TIFF");
        ExpectTheSameWalks<TIFFDecoder>(TwoPageTiff(), kWalks);
    }
    {
        SCOPED_TRACE("PNG");
        ExpectTheSameWalks<PNGDecoder>(reader_test::EncodePNG(photo, false), kWalks);
    }
    {
        SCOPED_TRACE("BMP");
        ExpectTheSameWalks<BMPDecoder>(reader_test::EncodeBMP(photo), kWalks);
    }
    {
        SCOPED_TRACE("GIF");
        ExpectTheSameWalks<GIFDecoder>(reader_test::EncodeGIF(reader_test::PalettePicture(133, 57), false),
                                       kWalks);
    }
}

// A page change while reading goes on at the new page's first row; the
// rows kept before it belong to the old page and are not served again.
TEST(DecoderKeptRows, APageChangeWhileReadingKeepsTheNewPagesRows) {
    const std::vector<Step> steps = {
        Restart(), ReadRows(20, 0, 133), Restart(),           ReadRows(5, 10, 40),
        ToPage(1), ReadRows(10, 0, 90),  Restart(),           ReadRows(40, 30, 60),
        Restart(), PassRows(12),         ReadRows(28, 0, 90), ToPage(0),
        Restart(), ReadRows(57, 7, 99),  Restart(),           ReadRows(57, 0, 133),
    };
    const Walked kept = ExpectTheSameWalks<TIFFDecoder>(TwoPageTiff(), steps);
    // The walk over the whole second page after it was read once reads
    // nothing of the file: its rows were kept.
    EXPECT_EQ(kept.inputReads[10], kept.inputReads[7]);
}
