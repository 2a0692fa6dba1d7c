// The compressor framework: one dispatch table over every mode, each output
// decoded back to its rows by an independent decoder (jbigkit for JBIG, the
// record-layout decoders of band_decoders.h, the FBB and LZW block
// decoders); then the streaming compressor's page-spanning streams, the
// property table and the failure paths.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compression/BufferedCompressor.h"
#include "compression/CompressedOutput.h"
#include "compression/CompressorFactory.h"
#include "compression/StreamCompressor.h"
#include "compression/fbb/XORFBB.h"
#include "compression/lzw/XORLZW77.h"
#include "tests/compression/JbigWitness.h"
#include "tests/compression/band_decoders.h"

namespace {

using jbigwitness::Bytes;
using jbigwitness::Image;

// Pairs a test image with the label that SCOPED_TRACE prints, so a failure inside the nested loops
// tells which band it came from.
struct Band {
    std::string name;
    Image image;  // 1-bit rows; width a multiple of 8 except where noted
};

// The sizes range from 4 bytes of rows (16x2) to a 4960-pixel-wide halftone. The 1001-pixel band
// is the one whose rows end inside a byte: 1001 rounds up to 1008, so 7 bits of the last byte lie
// past the width.
std::vector<Band> bands() {
    return {
        {"text_4864x128", jbigwitness::textImage(4864, 128, 4)},
        {"halftone_4960x128", jbigwitness::halftoneImage(4960, 128, 6)},
        {"blank_1024x128", jbigwitness::blankImage(1024, 128)},
        {"tiny_16x2", jbigwitness::noiseImage(16, 2, 40, 3)},
        {"odd_width_1001x40", jbigwitness::noiseImage(1001, 40, 10, 8)},
    };
}

// Takes the mode as a plain int so that a test can pass a number such as 42 that it has no name
// for. The unique_ptr deletes the compressor when the test leaves its scope, also when an ASSERT
// returns early.
std::unique_ptr<ICompressor> make(int mode, bool stream, int bpp = 1) {
    return std::unique_ptr<ICompressor>(CompressorFactory::create(static_cast<CompMode>(mode), stream, bpp));
}

// Copies the bytes out, because the next compress, init or finalize on the same compressor
// replaces what the buffer holds. A null buffer gives an empty result, so callers can append or
// compare without a check of their own.
Bytes output(ICompressor& c) {
    const unsigned char* p = c.getCompressedBuf();
    return p ? Bytes(p, p + c.getCompressedSize()) : Bytes();
}

// Decodes `coded` as `mode` produced it and answers the rows, or nullopt.
std::optional<Bytes> decodeAs(int mode, const Bytes& coded, const Image& img) {
    const size_t rowBytes = jbigwitness::rowBytes(img.width);
    // Byte count of the uncompressed band, against which the decoded lengths below are sized or
    // checked.
    const size_t raw = rowBytes * img.height;
    switch (mode) {
        case COMPMODE_FRAME_TIFF:
            return band_test::decodeFrameTiff(coded, img.height, rowBytes);
        case COMPMODE_FRAME_BYTE_TIFF:
            return band_test::decodeFrameByteTiff(coded, img.height, rowBytes);
        // Both block decoders write into rows the caller has sized and need a work pool whose size
        // depends on the row bytes and the line count.
        case COMPMODE_FBB:
        case COMPMODE_LZW: {
            Bytes rows(raw);
            const bool fbb = mode == COMPMODE_FBB;
            const int r = static_cast<int>(rowBytes), l = static_cast<int>(img.height);
            // The extra byte keeps the vector from being empty, so data() points at real storage
            // even if the needed size comes back as 0.
            Bytes pool(
                static_cast<size_t>(fbb ? XORFBB_BMP_NeedPoolSize(r, l) : XORLZW77_BMP_NeedPoolSize(r, l)) +
                1);
            const int used =
                fbb ? XORFBB_BMP_Data_De(coded.data(), coded.size(), rows.data(), r, l, pool.data())
                    : XORLZW77_BMP_Data_De(coded.data(), coded.size(), rows.data(), r, l, pool.data());
            // The decoder has to consume exactly the coded length. A stream with bytes left over,
            // or one that stops early, fails here even if the rows look right.
            if (used != static_cast<int>(coded.size())) return std::nullopt;
            return rows;
        }
        case COMPMODE_JBIG: {
            const jbigwitness::Decoded d = jbigwitness::decodeWithJbigkit(coded);
            // The header carries the width rounded up to whole bytes, so a 1001-pixel image is
            // expected back as (1001 + 7) & ~7 = 1008 pixels wide.
            if (d.status != JBG_EOK || d.width != ((img.width + 7) & ~7u) || d.height != img.height)
                return std::nullopt;
            return d.rows;
        }
        case COMPMODE_RLE: {
            auto rows = band_test::decodePackBits(coded);
            // The padding record brings the decoded length to a multiple of 4 with zeros.
            if (!rows || rows->size() != (raw + 3) / 4 * 4) return std::nullopt;
            // With 5 raw bytes the decoded length must be (5 + 3) / 4 * 4 = 8, and bytes 5 to 7
            // must be zero. They are then cut off so that the caller compares rows alone.
            for (size_t i = raw; i < rows->size(); ++i)
                if ((*rows)[i] != 0) return std::nullopt;
            rows->resize(raw);
            return rows;
        }
        // The first row is coded as a difference too, so the decoder has to start from the same
        // all-zero seed row as the compressor.
        case COMPMODE_DELTA_ROW:
            return band_test::decodeDeltaRow(coded, rowBytes, Bytes(rowBytes, 0));
        case COMPMODE_RAW_COPY:
            return coded;
        // A mode without a decoder here gives nullopt, which the calling test reports as a
        // failure, so a newly added mode needs its own case.
        default:
            return std::nullopt;
    }
}

// Runs every band through every mode case with a fresh compressor, so no property or buffer
// carries over from one case to the next.
TEST(BufferedCompressor, EveryModeDecodesBackToItsRows) {
    struct ModeCase {
        int mode;
        int expected;  // mode answered by compress
        int autoAllowsLZW;
        int resolution;
    };
    // Expected modes are mostly written as numbers, so renumbering the enum fails the test. The
    // three AUTO cases show the choice: 17 by default, 18 once LZW is allowed at 600 dpi, and 17
    // again at 1200 dpi even with LZW allowed. The unlisted mode 42 falls back to a raw copy.
    const ModeCase modes[] = {
        {COMPMODE_FRAME_TIFF, 14, 0, 600},
        {COMPMODE_FBB, 17, 0, 600},
        {COMPMODE_LZW, 18, 0, 600},
        {COMPMODE_JBIG, 19, 0, 600},
        {COMPMODE_FRAME_BYTE_TIFF, 71, 0, 600},
        {COMPMODE_RLE, 80, 0, 600},
        {COMPMODE_DELTA_ROW, 81, 0, 600},
        {COMPMODE_AUTO, 17, 0, 600},
        {COMPMODE_AUTO, 18, 1, 600},
        {COMPMODE_AUTO, 17, 1, 1200},
        {42, COMPMODE_RAW_COPY, 0, 600},
    };
    for (const Band& band : bands()) {
        for (const ModeCase& m : modes) {
            SCOPED_TRACE(band.name + " mode " + std::to_string(m.mode) + " -> " + std::to_string(m.expected));
            auto c = make(m.mode, false);
            ASSERT_TRUE(c);
            // Both properties must be accepted whatever the mode, although the expected results
            // differ by them in the AUTO cases alone.
            EXPECT_TRUE(c->setProperty(COMPPROP_AUTO_ALLOWS_LZW, m.autoAllowsLZW));
            EXPECT_TRUE(c->setProperty(COMPPROP_RESOLUTION, m.resolution));
            ASSERT_TRUE(c->init(static_cast<int>(band.image.width), static_cast<int>(band.image.height), 0));
            const int used = c->compress(band.image.rows.data(), static_cast<int>(band.image.width),
                                         static_cast<int>(band.image.height));
            ASSERT_EQ(used, m.expected);
            // The mode that compress answered, not the one requested, selects the decoder; for
            // AUTO and 42 the two differ.
            const Bytes coded = output(*c);
            EXPECT_GT(coded.size(), 0u);
            const auto rows = decodeAs(used, coded, band.image);
            ASSERT_TRUE(rows.has_value());
            // Either form of the rows passes, since coders may treat the bits past the width
            // differently. This matters for the 1001-pixel band, where the last byte of a row
            // holds one pixel and 7 spare bits.
            EXPECT_TRUE(*rows == jbigwitness::maskedRows(band.image) || *rows == band.image.rows);
            // finalize leaves a buffered compressor with no output, so the coded bytes have to be
            // fetched before it.
            EXPECT_TRUE(c->finalize());
            EXPECT_EQ(c->getCompressedSize(), 0);
        }
    }
}

// These modes answer COMPMODE_NONE, which is not an error code: the caller gets no bytes and no
// failure. The calls also show that a buffered compressor can take compress without init.
TEST(BufferedCompressor, ModesWithoutOutput) {
    const Image img = jbigwitness::textImage(512, 16, 1);
    for (int mode : {COMPMODE_NONE, COMPMODE_BEST_OF_1, COMPMODE_BEST_OF_2, COMPMODE_BEST_OF_3}) {
        SCOPED_TRACE(mode);
        auto c = make(mode, false);
        EXPECT_EQ(c->compress(img.rows.data(), 512, 16), COMPMODE_NONE);
        EXPECT_EQ(c->getCompressedSize(), 0);
    }
    // Width and lines both 0 mean no band, whatever the mode.
    auto c = make(COMPMODE_RLE, false);
    // Both sizes have to be 0 for this answer. One zero beside a nonzero size is an argument
    // error, as RefusesBandsItCannotCode checks.
    EXPECT_EQ(c->compress(img.rows.data(), 0, 0), COMPMODE_NONE);
    EXPECT_EQ(c->getCompressedSize(), 0);
}

TEST(BufferedCompressor, JbigBandCarriesItsHeaderAndOptions) {
    const Image img = jbigwitness::textImage(4864, 128, 2);
    for (int noTp : {0, 1}) {
        auto c = make(COMPMODE_JBIG, false);
        c->setProperty(COMPPROP_JBIG_NO_TP, noTp);
        ASSERT_EQ(c->compress(img.rows.data(), 4864, 128), COMPMODE_JBIG);
        const Bytes coded = output(*c);
        // The 20-byte JBIG header, big-endian: 0x1300 is the width 4864, the first 0x80 the height
        // 128 and the second 0x80 the lines per stripe. In the last byte, the options, bit 0x08
        // stands for typical prediction, so switching it off turns 0x48 into 0x40.
        const Bytes bih = {
            0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00,
            0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, static_cast<uint8_t>(noTp ? 0x40 : 0x48)};
        // Guards the begin() + 20 below, which would run past the end of a shorter output.
        ASSERT_GT(coded.size(), bih.size());
        EXPECT_TRUE(Bytes(coded.begin(), coded.begin() + 20) == bih);
        // The same bytes as our encoder gives the image on its own.
        EXPECT_TRUE(coded ==
                    jbigwitness::encodeWithOurs(img, 128, noTp ? kJBIGOptionsNoTP : kJBIGOptionsDefault));
    }
}

TEST(BufferedCompressor, JbigOutputBeyondHalfAgainTheBandIsKeptWhole) {
    // With 8 x 2 pixels (2 bytes) the 20-byte header alone is far more than
    // 1.5 x raw; random pixels code to about their own size.
    for (const Image& img :
         {jbigwitness::noiseImage(8, 2, 50, 1), jbigwitness::noiseImage(4096, 64, 50, 12)}) {
        auto c = make(COMPMODE_JBIG, false);
        ASSERT_EQ(c->compress(img.rows.data(), static_cast<int>(img.width), static_cast<int>(img.height)),
                  COMPMODE_JBIG);
        const Bytes coded = output(*c);
        // Confirms that the output really did outgrow the band; without this the decode below
        // could pass on an image that never reached the case under test.
        EXPECT_GT(coded.size(), img.rows.size());
        const jbigwitness::Decoded d = jbigwitness::decodeWithJbigkit(coded);
        ASSERT_EQ(d.status, JBG_EOK) << d.error;
        EXPECT_TRUE(d.rows == img.rows);
    }
}

TEST(BufferedCompressor, FbbLevelFollowsTheBandPosition) {
    // Five bands at 600 dpi code at levels 10, 0, 0, 50, 10; level 0 reuses
    // the page's last analysis. 1200 dpi always codes at level 100.
    const int rowBytes = 256, lines = 64;
    // Every band gets its own seed, so reusing an analysis from another band leads to different
    // input than analysing the band itself.
    std::vector<Bytes> planes;
    for (uint32_t i = 0; i < 5; ++i)
        planes.push_back(jbigwitness::halftoneImage(rowBytes * 8, lines, 40 + i).rows);
    // One page setting and the level expected for each band index 0 to 4.
    struct Page {
        int resolution;
        int levels[5];
    };
    for (const Page& page : {Page{600, {10, 0, 0, 50, 10}}, Page{1200, {100, 100, 100, 100, 100}}}) {
        // One compressor serves all five bands of a page, because the level 0 bands depend on what
        // an earlier band left behind. A new one is made for each resolution.
        auto c = make(COMPMODE_FBB, false);
        c->setProperty(COMPPROP_BAND_COUNT, 5);
        c->setProperty(COMPPROP_RESOLUTION, page.resolution);
        // Has to live as long as the page: band 0 fills the tables at level 10, and bands 1 and 2
        // at level 0 read them. Declared inside the band loop, the reference encoder would have no
        // analysis to reuse.
        XORFBB_SearchTables tables;
        Bytes pool(static_cast<size_t>(XORFBB_BMP_NeedPoolSize(rowBytes, lines)));
        for (int band = 0; band < 5; ++band) {
            SCOPED_TRACE("band " + std::to_string(band) + " at " + std::to_string(page.resolution));
            // The index has to be set before each compress, as the level is chosen from it and the
            // band count.
            c->setProperty(COMPPROP_BAND_INDEX, band);
            ASSERT_EQ(c->compress(planes[band].data(), rowBytes * 8, lines), COMPMODE_FBB);
            // Room for the raw plane plus 1024 bytes: 256 * 64 + 1024 = 17408.
            Bytes expected(static_cast<size_t>(rowBytes * lines + 1024));
            const int n = XORFBB_BMP_Data_En(expected.data(), planes[band].data(), rowBytes, lines,
                                             pool.data(), page.levels[band], &tables);
            // Checked before the resize, where a negative result cast to size_t would ask for an
            // enormous vector.
            ASSERT_GT(n, 0);
            expected.resize(static_cast<size_t>(n));
            // Compares coded bytes rather than decoded rows, since a round trip would succeed at
            // other levels too and could not show which one was used.
            EXPECT_TRUE(output(*c) == expected);
        }
    }
}

TEST(BufferedCompressor, RefusesBandsItCannotCode) {
    // Large enough for the two biggest bands that could be read at all: 8 pixels by 70000 lines
    // takes 70000 bytes, and 66000 pixels at 8 bits takes 66000. The bands beyond an int must be
    // refused before any row is read.
    const Bytes rows(70000, 0x0F);
    struct Case {
        const char* name;
        int mode, bpp, width, lines;
        bool nullRows;
        int expected;
    };
    // The limits are crossed closely where possible. A row of 1 << 30 pixels is 2^27 bytes, and 16
    // of them make 2^31, one more than INT_MAX. The two frame formats get 70000 lines and 66000
    // row bytes, both above 65535. Mode 42 is a raw copy, so its case tests the size arithmetic
    // rather than a coder's limit.
    const Case cases[] = {
        {"zero width", COMPMODE_RLE, 1, 0, 5, false, COMP_ERR_ARGUMENT},
        {"zero lines", COMPMODE_RLE, 1, 64, 0, false, COMP_ERR_ARGUMENT},
        {"negative width", COMPMODE_JBIG, 1, -8, 5, false, COMP_ERR_ARGUMENT},
        {"negative lines", COMPMODE_FBB, 1, 64, -1, false, COMP_ERR_ARGUMENT},
        {"no rows", COMPMODE_LZW, 1, 64, 4, true, COMP_ERR_ARGUMENT},
        {"band beyond an int", COMPMODE_RLE, 1, 1 << 30, 16, false, COMP_ERR_ARGUMENT},
        {"row beyond an int", 42, 16, INT_MAX, 1, false, COMP_ERR_ARGUMENT},
        {"frame TIFF past 16-bit lines", COMPMODE_FRAME_TIFF, 1, 8, 70000, false, COMP_ERR_ARGUMENT},
        {"frame byte TIFF past 16-bit row bytes", COMPMODE_FRAME_BYTE_TIFF, 8, 66000, 1, false,
         COMP_ERR_ARGUMENT},
        {"JBIG of 8-bit rows", COMPMODE_JBIG, 8, 64, 4, false, COMP_ERR_ARGUMENT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = make(k.mode, false, k.bpp);
        EXPECT_EQ(c->compress(k.nullRows ? nullptr : rows.data(), k.width, k.lines), k.expected);
        // A refused band must leave no output behind that a caller could send on.
        EXPECT_EQ(c->getCompressedSize(), 0);
    }
}

// Pins down that a second band of the same size is written into the same buffer. It follows that a
// pointer from getCompressedBuf shows the new band's bytes after the next compress, so whoever
// needs the old ones must copy them first.
TEST(BufferedCompressor, EqualBandsReuseTheirBuffers) {
    const Image a = jbigwitness::textImage(2048, 128, 1), b = jbigwitness::textImage(2048, 128, 2);
    for (int mode : {COMPMODE_FBB, COMPMODE_RLE, COMPMODE_JBIG}) {
        SCOPED_TRACE(mode);
        auto c = make(mode, false);
        ASSERT_EQ(c->compress(a.rows.data(), 2048, 128), mode);
        const unsigned char* first = c->getCompressedBuf();
        ASSERT_EQ(c->compress(b.rows.data(), 2048, 128), mode);
        EXPECT_EQ(c->getCompressedBuf(), first);
        EXPECT_TRUE(c->clearCompressedBuf());
        EXPECT_EQ(c->getCompressedSize(), 0);
    }
}

TEST(Compressors, PropertiesEachKindTakes) {
    auto buffered = make(COMPMODE_FBB, false, 1);
    auto stream = make(COMPMODE_JBIG, true, 1);
    // Indexed by property number: 0 to 2 belong to the streaming kind, 3 to 6 to the buffered
    // kind, and 7 is taken by both. Adding or reordering properties means changing both arrays and
    // the loop bound.
    const bool bufferedTakes[] = {false, false, false, true, true, true, true, true};
    const bool streamTakes[] = {true, true, true, false, false, false, false, true};
    for (int p = 0; p < 8; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(buffered->setProperty(static_cast<enumCompProperty>(p), 1), bufferedTakes[p]);
        EXPECT_EQ(stream->setProperty(static_cast<enumCompProperty>(p), 1), streamTakes[p]);
    }
    // The first number past the known properties must be refused, not silently accepted.
    EXPECT_FALSE(buffered->setProperty(static_cast<enumCompProperty>(8), 1));
    EXPECT_EQ(make(COMPMODE_RLE, false, 24)->getBitsPerPixel(), 24);
    EXPECT_NE(dynamic_cast<StreamCompressor*>(stream.get()), nullptr);
    EXPECT_NE(dynamic_cast<BufferedCompressor*>(buffered.get()), nullptr);
}

// Feeds a page through a streaming JBIG compressor in bands of `bandLines`
// rows, the last band padded to full height as the VPL filter sends it, and
// collects every byte the compressor hands out.
Bytes streamPage(ICompressor& c, const Image& page, int bandLines, int capacity = 0) {
    const size_t bpl = jbigwitness::rowBytes(page.width);
    Bytes all;
    EXPECT_TRUE(c.init(static_cast<int>(page.width), static_cast<int>(page.height), capacity));
    // The JBIG header is handed out by init, so it has to be collected before the first compress
    // replaces it.
    const Bytes head = output(c);
    all.insert(all.end(), head.begin(), head.end());
    for (uint32_t y = 0; y < page.height; y += static_cast<uint32_t>(bandLines)) {
        Bytes band(bpl * static_cast<size_t>(bandLines), 0x3C);  // rows past the page are junk
        // Rows of the page that this band really holds: with 300 lines and bands of 128, the band
        // at y = 256 gets min(128, 44) = 44.
        const size_t n = std::min<size_t>(bandLines, page.height - y);
        std::copy(page.rows.begin() + y * bpl, page.rows.begin() + (y + n) * bpl, band.begin());
        // Passes the full band height even for the last band, so the compressor itself has to stop
        // at the page height given to init. If it did not, the 0x3C filler would turn up in the
        // decoded rows.
        EXPECT_EQ(c.compress(band.data(), static_cast<int>(page.width), bandLines), COMPMODE_JBIG);
        const Bytes part = output(c);
        all.insert(all.end(), part.begin(), part.end());
    }
    // finalize can still hand out bytes, and the stream is complete once they are appended.
    EXPECT_TRUE(c.finalize());
    const Bytes tail = output(c);
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// Checks each page in two ways: an independent decoder must return the rows, and the bytes must
// equal those of encoding the page in one go. The 257-line page leaves a single line for its last
// 128-line band.
TEST(StreamCompressor, JbigPageAcrossBandsDecodesToTheWholePage) {
    // 300 lines: the last 128-line band holds only 44 of them.
    const Image pages[] = {jbigwitness::textImage(4864, 300, 9), jbigwitness::halftoneImage(1024, 257, 4)};
    for (const Image& page : pages) {
        for (int noTp : {0, 1}) {
            auto c = make(COMPMODE_JBIG, true);
            c->setProperty(COMPPROP_JBIG_NO_TP, noTp);
            const Bytes stream = streamPage(*c, page, 128);
            EXPECT_EQ(stream[19], noTp ? 0x40 : 0x48);
            const jbigwitness::Decoded d = jbigwitness::decodeWithJbigkit(stream);
            ASSERT_EQ(d.status, JBG_EOK) << d.error;
            EXPECT_EQ(d.height, page.height);
            EXPECT_TRUE(d.rows == page.rows);
            EXPECT_TRUE(stream == jbigwitness::encodeWithOurs(page, page.height,
                                                              noTp ? kJBIGOptionsNoTP : kJBIGOptionsDefault));
            // Bands of other heights give the same stream.
            auto c2 = make(COMPMODE_JBIG, true);
            // Bands of 37 lines cut the pages at other rows and leave 4 lines (300 - 8 * 37) and
            // 35 lines (257 - 6 * 37) for the last band. Equal bytes show that band boundaries
            // leave no trace in the stream.
            c2->setProperty(COMPPROP_JBIG_NO_TP, noTp);
            EXPECT_TRUE(streamPage(*c2, page, 37) == stream);
        }
    }
}

TEST(StreamCompressor, JbigHeaderFitsATinyCapacityAndFinalizeCompletesThePage) {
    auto c = make(COMPMODE_JBIG, true);
    ASSERT_TRUE(c->init(13, 100, 4));  // capacity below the 20-byte header; width rounds up to 16
    const Bytes head = output(*c);
    ASSERT_EQ(head.size(), 20u);
    // Bytes 4 to 11 hold width and height: 0x10 is 16, the rounded width, and 0x64 is 100.
    EXPECT_EQ(jbigwitness::Bytes(head.begin() + 4, head.begin() + 12),
              (Bytes{0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x64}));
    const Image top = jbigwitness::noiseImage(16, 10, 30, 2);
    // The image is made 16 pixels wide while compress is told 13; both come to 2 bytes a row, so
    // the row layout agrees.
    ASSERT_EQ(c->compress(top.rows.data(), 13, 10), COMPMODE_JBIG);
    Bytes stream = head;
    const Bytes mid = output(*c);
    stream.insert(stream.end(), mid.begin(), mid.end());
    ASSERT_TRUE(c->finalize());  // the other 90 lines come out white
    const Bytes tail = output(*c);
    stream.insert(stream.end(), tail.begin(), tail.end());
    const jbigwitness::Decoded d = jbigwitness::decodeWithJbigkit(stream);
    ASSERT_EQ(d.status, JBG_EOK) << d.error;
    // The expected page is 100 blank rows of 2 bytes, with the 10 supplied rows copied over its
    // start.
    Bytes expected = jbigwitness::blankImage(16, 100).rows;
    std::copy(top.rows.begin(), top.rows.end(), expected.begin());
    EXPECT_TRUE(d.rows == expected);
}

TEST(StreamCompressor, AbandonedPagesAreReleased) {
    // Under the asan preset a leak of the open image fails this test.
    const Image band = jbigwitness::textImage(1024, 128, 3);
    auto c = make(COMPMODE_JBIG, true);
    // Opens an image of 1000 lines but supplies 128, so it is still incomplete when the next init
    // arrives.
    ASSERT_TRUE(c->init(1024, 1000, 0));
    ASSERT_EQ(c->compress(band.rows.data(), 1024, 128), COMPMODE_JBIG);
    // init again without finalize: the first image is dropped, the second is whole.
    const Image page = jbigwitness::textImage(1024, 128, 5);
    // Equality with a one-shot encoding also shows that nothing from the abandoned image gets into
    // the new stream.
    EXPECT_TRUE(streamPage(*c, page, 128) == jbigwitness::encodeWithOurs(page, 128, kJBIGOptionsDefault));
    ASSERT_TRUE(c->init(1024, 1000, 0));
    ASSERT_EQ(c->compress(band.rows.data(), 1024, 128), COMPMODE_JBIG);
    // Destroys the compressor while an image is open; the destructor then has to free it, as no
    // finalize will come.
    c.reset();  // deleted with an open image
}

TEST(StreamCompressor, RunLengthAndDeltaRowStreams) {
    const Image page = jbigwitness::textImage(800, 96, 6);  // 100 bytes a row
    const size_t bpl = 100;
    for (int mode : {COMPMODE_RLE, COMPMODE_DELTA_ROW}) {
        SCOPED_TRACE(mode);
        auto c = make(mode, true);
        ASSERT_TRUE(c->init(800, 96, 0));
        Bytes stream;
        // Three calls of 32 rows, 3200 bytes each, so that state kept between calls can be told
        // from state that starts over.
        for (size_t y = 0; y < 96; y += 32) {
            ASSERT_EQ(c->compress(page.rows.data() + y * bpl, 800, 32), mode);
            const Bytes part = output(*c);
            // Each part is decoded alone here, whereas the delta rows can be decoded only after
            // all parts are joined, because a later part starts from the last row of the one
            // before.
            if (mode == COMPMODE_RLE) {
                // Each call is its own run-length unit.
                const auto rows = band_test::decodePackBits(part);
                ASSERT_TRUE(rows.has_value());
                EXPECT_TRUE(Bytes(rows->begin(), rows->begin() + 32 * bpl) ==
                            Bytes(page.rows.begin() + y * bpl, page.rows.begin() + (y + 32) * bpl));
            }
            stream.insert(stream.end(), part.begin(), part.end());
        }
        if (mode == COMPMODE_DELTA_ROW) {
            // The seed row carries over: the calls make one delta stream.
            const auto rows = band_test::decodeDeltaRow(stream, bpl, Bytes(bpl, 0));
            ASSERT_TRUE(rows.has_value());
            EXPECT_TRUE(*rows == page.rows);
            // A call whose rows do not match the seed row is refused.
            EXPECT_EQ(c->compress(page.rows.data(), 808, 1), COMP_ERR_ARGUMENT);
        }
        // For these two modes finalize adds nothing to the stream, unlike JBIG, so there is no
        // tail to collect.
        EXPECT_TRUE(c->finalize());
        EXPECT_EQ(c->getCompressedSize(), 0);
    }
}

// The factory still returns an object for these modes; it is init that answers false, so callers
// have to check its result.
TEST(StreamCompressor, RefusesWhatItDoesNotStream) {
    for (int mode : {0, 14, 17, 18, 100, 42}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(make(mode, true)->init(64, 8, 0));
    }
    EXPECT_FALSE(make(COMPMODE_JBIG, true, 8)->init(64, 8, 0));
    EXPECT_FALSE(make(COMPMODE_JBIG, true)->init(0, 8, 0));
    EXPECT_FALSE(make(COMPMODE_JBIG, true)->init(64, -1, 0));
    EXPECT_FALSE(make(COMPMODE_DELTA_ROW, true)->init(0, 8, 0));

    const Bytes rows(1024, 0);
    auto jbig = make(COMPMODE_JBIG, true);
    // The same 64x8 band fits the image opened on the next line, so what is refused here is the
    // missing init.
    EXPECT_EQ(jbig->compress(rows.data(), 64, 8), COMP_ERR_ARGUMENT);  // no image open
    ASSERT_TRUE(jbig->init(64, 8, 0));
    // With an image open, these three calls fail for their arguments alone: too wide, no rows, and
    // no lines.
    EXPECT_EQ(jbig->compress(rows.data(), 128, 4), COMP_ERR_ARGUMENT);  // wider than the image
    EXPECT_EQ(jbig->compress(nullptr, 64, 4), COMP_ERR_ARGUMENT);
    EXPECT_EQ(jbig->compress(rows.data(), 64, 0), COMP_ERR_ARGUMENT);
    auto delta = make(COMPMODE_DELTA_ROW, true);
    EXPECT_EQ(delta->compress(rows.data(), 64, 8), COMP_ERR_ARGUMENT);  // no seed row before init
}

TEST(CompressedOutput, SinkGrowsAndKeepsItsBytes) {
    tCompressedOutput out;
    // Starts at 3 bytes so that the 10000 appends below force the buffer to grow. The cast keeps
    // the low 8 bits, so byte 9999 must read 15 (9999 - 39 * 256); a lost or shifted byte shows up
    // in the comparison.
    ASSERT_TRUE(reserveCompressedOutput(&out, 3));
    for (int i = 0; i < 10000; ++i) appendCompressedByte(static_cast<unsigned char>(i), &out);
    ASSERT_EQ(out.size, 10000);
    EXPECT_FALSE(out.overflow);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(out.buffer[i], static_cast<unsigned char>(i));
    appendCompressedByte(1, nullptr);  // no record: nothing happens
    // The int64_t makes the addition 64-bit; in plain int, INT_MAX + 1 would overflow before the
    // call. A refused reservation leaves the capacity at 0, so the bytes gathered earlier can no
    // longer be counted on.
    EXPECT_FALSE(reserveCompressedOutput(&out, int64_t{INT_MAX} + 1));
    EXPECT_EQ(out.capacity, 0);
    releaseCompressedOutput(&out);
}

}  // namespace
