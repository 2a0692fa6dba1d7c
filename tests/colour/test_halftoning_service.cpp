// Halftoning: table alignment and strides, bit-exact screening against a
// dot-by-dot reference at both scales, density on the built-in matrix, band
// splitting, the yellow rule, refused pairs and the multi-level outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour/CHalftoningService.h"
#include "colour/VCMSTestHooks.h"
#include "cts_builder.h"
#include "vcms_fixtures.h"

namespace {

using vpc_test::Band;
using vpc_test::ChannelSignature;
using vpc_test::CtsBuilder;
using vpc_test::CtsPayload;
using vpc_test::NeutralConversion;
using vpc_test::NewFormHeader;
using vpc_test::TempFile;

// A threshold matrix as the tests see it: rows of cells.
struct Matrix {
    int width, height;
    std::vector<uint8_t> cells;
    uint8_t At(int64_t x, int64_t y) const {
        return cells[static_cast<size_t>((y % height) * width + x % width)];
    }
};

Matrix Pseudorandom(int width, int height, int seed) {
    Matrix m{width, height, {}};
    uint32_t s = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int i = 0; i < width * height; ++i) {
        s = s * 1103515245u + 12345u;
        m.cells.push_back(static_cast<uint8_t>(1 + (s >> 16) % 255));
    }
    return m;
}

CtsPayload OldDither(const Matrix& m) {
    CtsPayload p;
    p.U16(static_cast<uint16_t>(m.width)).U16(static_cast<uint16_t>(m.height));
    for (uint8_t v : m.cells) p.U8(v);
    return p;
}

// A HT service initialised for `produced` with `cts` as table file.
struct Stage {
    CHalftoningService service;
    TVCMSIPApplyInfo apply{};
    TVCMSConversionInfo conversion;
    int result = 0;

    Stage(int32_t produced, const char* cts = nullptr, TVCMSConversionInfo c = NeutralConversion())
        : conversion(c) {
        apply.nOutputFormat = apply.nProduceFormat = produced;
        const bool mono =
            produced == VCMS_FMT_BLACK1 || produced == VCMS_FMT_BLACK2 || produced == VCMS_FMT_BLACK4;
        apply.nNeedInputFormat = mono ? VCMS_FMT_GRAY8 : VCMS_FMT_CMYK32;
        result = mono ? service.InitGrayHT(&apply, &conversion, cts, nullptr)
                      : service.InitCMYKHT(&apply, &conversion, cts, nullptr);
    }
};

// Source pixels: Gray8 (1 byte) or CMYK32 (4 bytes), varied but with white
// runs, so that the cores' white skipping is crossed too.
Band SourceBand(int32_t format, int width, int height, int seed) {
    const int bpp = format == VCMS_FMT_GRAY8 ? 1 : 4;
    Band b(format, width, height, (bpp * width + 3) & ~3, 1, 0x5A);
    uint32_t s = static_cast<uint32_t>(seed) + 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < bpp; ++k) {
                s = s * 1103515245u + 12345u;
                const bool white = ((x / 9 + y) % 4) == 0;
                b.Row(y)[bpp * x + k] = white ? 255 : static_cast<uint8_t>((s >> 16) & 0xFF);
            }
    return b;
}

// The expected planes, dot by dot: a dot of plane p at output (X, Y) prints
// (bit 0) when its source value is below matrix[p] at (X, row x scale + Y);
// then, in four planes, Y does not print where K, C and M all print.
std::vector<uint8_t> Reference(Band& src, const std::vector<Matrix>& matrices, int row, int scale,
                               int rowBytes, int dstHeight) {
    const TVCMSImageDataInfo& s = *src.Record();
    const int planes = s.nFormat == VCMS_FMT_GRAY8 ? 1 : 4;
    std::vector<uint8_t> out(static_cast<size_t>(planes) * dstHeight * rowBytes, 0xFF);
    auto bit = [&](int p, int X, int Y) -> uint8_t& {
        return out[(static_cast<size_t>(p) * dstHeight + Y) * rowBytes + X / 8];
    };
    for (int Y = 0; Y < scale * s.nHeight; ++Y)
        for (int X = 0; X < scale * s.nWidth; ++X) {
            const uint8_t* px = src.Row(Y / scale) + planes * (X / scale);
            for (int p = 0; p < planes; ++p) {
                const int component = planes == 1 ? 0 : (p + 3) % 4;  // plane K C M Y <- byte 3 0 1 2
                if (px[component] < matrices[p].At(X, int64_t{scale} * row + Y))
                    bit(p, X, Y) &= static_cast<uint8_t>(~(0x80 >> (X % 8)));
            }
            if (planes == 4) {
                const bool k = !(bit(0, X, Y) & (0x80 >> (X % 8))), c = !(bit(1, X, Y) & (0x80 >> (X % 8))),
                           m = !(bit(2, X, Y) & (0x80 >> (X % 8)));
                if (k && c && m) bit(3, X, Y) |= static_cast<uint8_t>(0x80 >> (X % 8));
            }
        }
    return out;
}

int Screen(Stage& s, Band& src, Band& dst, int row) {
    return s.service.DoScreening(src.Record(), dst.Record(), row);
}

TEST(Halftoning, BiLevelRowsArePaddedWithTheirOwnFirstThresholds) {
    EXPECT_EQ(CHalftoningService::BiLevelStride(100), 104);
    EXPECT_EQ(CHalftoningService::BiLevelStride(101), 112);
    EXPECT_EQ(CHalftoningService::BiLevelStride(192), 192);
    for (int width : {100, 101, 192, 3}) {
        SCOPED_TRACE(width);
        Matrix m = Pseudorandom(width, 2, width);
        TempFile f(CtsBuilder().Add(2, {}, OldDither(m)).Build());
        Stage s(VCMS_FMT_BLACK1, f.CPath());
        ASSERT_EQ(s.result, 1);
        const TVCMSDitherTable& t = s.service.DitherTable(CHalftoningService::INK_K);
        ASSERT_EQ(t.nWidth, width);
        EXPECT_EQ(t.nStride, CHalftoningService::BiLevelStride(width));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < t.nStride; ++x)
                ASSERT_EQ(t.pData[y * t.nStride + x], m.At(x, y)) << x << "," << y;
    }
}

// Widths with a trailing partial byte at both scales, a row phase and a
// matrix whose width is no multiple of 8 (its stride gets the extra 8).
TEST(Halftoning, MonoScreeningMatchesTheDotByDotRule) {
    // By hand: thresholds 100, 200 across; a flat 150 prints every second dot.
    TempFile pair(CtsBuilder().Add(2, {}, CtsPayload().U16(2).U16(1).U8(100).U8(200)).Build());
    Stage byHand(VCMS_FMT_BLACK1, pair.CPath());
    Band flat(VCMS_FMT_GRAY8, 9, 1, 12, 1, 150);
    Band h1(VCMS_FMT_BLACK1, 9, 1, 2);
    Band h2(VCMS_FMT_BLACK1, 18, 2, 3);
    ASSERT_EQ(Screen(byHand, flat, h1, 0), VCMS_BAND_CONVERTED);
    ASSERT_EQ(Screen(byHand, flat, h2, 0), VCMS_BAND_CONVERTED);
    EXPECT_EQ(h1.Bytes(), (std::vector<uint8_t>{0xAA, 0xFF}));
    EXPECT_EQ(h2.Bytes(), (std::vector<uint8_t>{0xAA, 0xAA, 0xBF, 0xAA, 0xAA, 0xBF}));

    const Matrix m = Pseudorandom(13, 5, 1);
    TempFile f(CtsBuilder().Add(2, {}, OldDither(m)).Build());
    Stage s(VCMS_FMT_BLACK1, f.CPath());
    ASSERT_EQ(s.result, 1);
    for (int scale : {1, 2})
        for (int width : {1, 8, 29, 64}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", width " + std::to_string(width));
            Band src = SourceBand(VCMS_FMT_GRAY8, width, 7, width);
            const int rowBytes = (scale * width + 7) / 8 + 1;  // one spare byte stays white
            Band dst(VCMS_FMT_BLACK1, scale * width, scale * 7, rowBytes);
            ASSERT_EQ(Screen(s, src, dst, 3), VCMS_BAND_CONVERTED);
            EXPECT_EQ(dst.Bytes(), Reference(src, {m}, 3, scale, rowBytes, scale * 7));
        }
}

TEST(Halftoning, FourInkScreeningMatchesTheDotByDotRuleWithTheYellowRule) {
    // Each ink its own matrix, with its own height and so its own row phase.
    const std::vector<Matrix> m = {Pseudorandom(13, 5, 1), Pseudorandom(8, 3, 2), Pseudorandom(20, 7, 3),
                                   Pseudorandom(5, 4, 4)};  // K, C, M, Y
    const uint8_t channel[4] = {4, 1, 2, 3};
    CtsBuilder b;
    for (int p = 0; p < 4; ++p) b.Add(2, ChannelSignature(channel[p]), OldDither(m[p]));
    TempFile f(b.Build());
    Stage s(VCMS_FMT_KCMY1X4, f.CPath());
    ASSERT_EQ(s.result, 1);
    for (int scale : {1, 2})
        for (int width : {3, 16, 37}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", width " + std::to_string(width));
            Band src = SourceBand(VCMS_FMT_CMYK32, width, 6, width);
            const int rowBytes = (scale * width + 7) / 8;
            Band dst(VCMS_FMT_KCMY1X4, scale * width, scale * 6, rowBytes, 4);
            ASSERT_EQ(Screen(s, src, dst, 5), VCMS_BAND_CONVERTED);
            EXPECT_EQ(dst.Bytes(), Reference(src, m, 5, scale, rowBytes, scale * 6));
        }

    // C, M, K and Y all full: C, M and K print, Y does not.
    Band src(VCMS_FMT_CMYK32, 1, 1, 4, 1, 0);
    Band dst(VCMS_FMT_KCMY1X4, 1, 1, 1, 4);
    ASSERT_EQ(Screen(s, src, dst, 0), VCMS_BAND_CONVERTED);
    EXPECT_EQ(dst.Bytes(), (std::vector<uint8_t>{0x7F, 0x7F, 0x7F, 0xFF}));
}

// CMYK32 pixels of one kind of content: each byte from `value` at (x, y, ink).
template <typename F>
Band ContentBand(int width, int height, F value) {
    Band b(VCMS_FMT_CMYK32, width, height, 4 * width + 4, 1, 0x33);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k) b.Row(y)[4 * x + k] = static_cast<uint8_t>(value(x, y, k));
    return b;
}

// The vectorised four-ink core against the plain one: many widths (whole
// output bytes, a partial last byte, both), contents, row phases, the
// built-in and odd-sized matrices, and destinations prefilled white and not.
TEST(Halftoning, VectorisedFourInkCoreGivesThePlainCoresBytes) {
    const std::vector<Matrix> odd = {Pseudorandom(13, 5, 1), Pseudorandom(8, 3, 2), Pseudorandom(20, 7, 3),
                                     Pseudorandom(101, 4, 4)};
    const uint8_t channel[4] = {4, 1, 2, 3};
    CtsBuilder b;
    for (int p = 0; p < 4; ++p) b.Add(2, ChannelSignature(channel[p]), OldDither(odd[p]));
    TempFile f(b.Build());
    Stage oddTables(VCMS_FMT_KCMY1X4, f.CPath());
    Stage builtIn(VCMS_FMT_KCMY1X4);
    ASSERT_EQ(oddTables.result, 1);
    ASSERT_EQ(builtIn.result, 1);

    uint32_t seed = 99;
    struct Content {
        const char* name;
        Band (*make)(int width, int height, uint32_t& seed);
    };
    const Content contents[] = {
        {"white",
         [](int w, int h, uint32_t&) { return ContentBand(w, h, [](int, int, int) { return 255; }); }},
        {"black", [](int w, int h, uint32_t&) { return ContentBand(w, h, [](int, int, int) { return 0; }); }},
        {"photo",
         [](int w, int h, uint32_t&) {
             return ContentBand(w, h,
                                [](int x, int y, int k) { return (x * (k + 3) + y * 5 + k * 60) % 256; });
         }},
        {"text",  // white with dark strokes: the white skip on and off
         [](int w, int h, uint32_t&) {
             return ContentBand(
                 w, h, [](int x, int y, int k) { return (x % 11 < 2 || y % 7 == 3) ? k * 20 : 255; });
         }},
        {"random", [](int w, int h, uint32_t& s) { return SourceBand(VCMS_FMT_CMYK32, w, h, int(s++)); }},
    };
    for (Stage* stage : {&oddTables, &builtIn})
        for (const Content& content : contents)
            for (int width : {1, 3, 4, 5, 8, 13, 16, 37, 64, 100, 333, 2432})
                for (int row : {0, 7})
                    for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x5A}}) {
                        SCOPED_TRACE(std::string(content.name) + " width " + std::to_string(width) + " row " +
                                     std::to_string(row) + " fill " + std::to_string(fill) +
                                     (stage == &builtIn ? " built-in" : " odd tables"));
                        Band src = content.make(width, 6, seed);
                        const int rowBytes = (2 * width + 7) / 8 + 1;
                        Band vector(VCMS_FMT_KCMY1X4, 2 * width, 12, rowBytes, 4, fill);
                        Band plain(VCMS_FMT_KCMY1X4, 2 * width, 12, rowBytes, 4, fill);
                        const int fast = Screen(*stage, src, vector, row);
                        vcms_internal::UsePlainLoops(true);
                        const int reference = Screen(*stage, src, plain, row);
                        vcms_internal::UsePlainLoops(false);
                        EXPECT_EQ(fast, reference);
                        EXPECT_TRUE(vector.Bytes() == plain.Bytes());
                    }
}

// On one whole tile of the built-in matrix a flat level v prints exactly as
// many dots as the matrix has thresholds above v.
TEST(Halftoning, FlatLevelsPrintOneDotPerThresholdAboveThem) {
    Stage s(VCMS_FMT_BLACK1);
    ASSERT_EQ(s.result, 1);
    const int w = CHalftoningService::DEFAULT_WIDTH, h = CHalftoningService::DEFAULT_HEIGHT;
    const unsigned char* matrix = CHalftoningService::DefaultDither();
    for (int v : {0, 1, 37, 128, 200, 254, 255}) {
        int thresholdsAbove = 0;
        for (int i = 0; i < w * h; ++i) thresholdsAbove += matrix[i] > v;
        Band src(VCMS_FMT_GRAY8, w, h, w, 1, static_cast<uint8_t>(v));
        Band dst(VCMS_FMT_BLACK1, w, h, w / 8);
        EXPECT_EQ(Screen(s, src, dst, 0), v == 255 ? VCMS_BAND_BLANK : VCMS_BAND_CONVERTED);
        int dots = 0;
        for (uint8_t byte : dst.Bytes()) dots += 8 - __builtin_popcount(byte);
        EXPECT_EQ(dots, thresholdsAbove) << "level " << v;
        EXPECT_EQ(dots, v == 0 ? w * h : (v == 255 ? 0 : dots)) << "0 prints every dot, 255 none";
    }
}

TEST(Halftoning, TwoBandsOf64RowsEqualOneBandOf128) {
    for (int32_t format : {VCMS_FMT_GRAY8, VCMS_FMT_CMYK32})
        for (int scale : {1, 2}) {
            SCOPED_TRACE("format " + std::to_string(format) + ", scale " + std::to_string(scale));
            const bool mono = format == VCMS_FMT_GRAY8;
            const int32_t out = mono ? VCMS_FMT_BLACK1 : VCMS_FMT_KCMY1X4;
            const int planes = mono ? 1 : 4, width = 300;
            const int rowBytes = (scale * width + 7) / 8;
            Stage s(out);
            Band whole = SourceBand(format, width, 128, 9);
            Band wholeOut(out, scale * width, scale * 128, rowBytes, planes);
            ASSERT_EQ(Screen(s, whole, wholeOut, 0), VCMS_BAND_CONVERTED);
            for (int half = 0; half < 2; ++half) {
                Band part(format, width, 64, whole.Record()->nWidthBytes);
                std::copy(whole.Row(64 * half), whole.Row(64 * half) + 64 * part.Record()->nWidthBytes,
                          part.Bytes().begin());
                Band partOut(out, scale * width, scale * 64, rowBytes, planes);
                ASSERT_EQ(Screen(s, part, partOut, 64 * half), VCMS_BAND_CONVERTED);
                for (int p = 0; p < planes; ++p) {
                    const std::vector<uint8_t> expected = wholeOut.Plane(p);
                    const size_t size = static_cast<size_t>(scale) * 64 * rowBytes;
                    EXPECT_TRUE(partOut.Plane(p) ==
                                std::vector<uint8_t>(expected.begin() + half * size,
                                                     expected.begin() + (half + 1) * size))
                        << "plane " << p << ", band " << half;
                }
            }
        }
}

// Overlap rows around a source band are for stages that look at neighbours;
// screening leaves them out.
TEST(Halftoning, OverlapRowsOfTheSourceAreLeftOut) {
    Stage s(VCMS_FMT_BLACK1);
    Band withOverlap = SourceBand(VCMS_FMT_GRAY8, 24, 7, 3);
    withOverlap.Record()->nLeadingLines = 2;
    withOverlap.Record()->nTrailingLines = 1;
    Band middle(VCMS_FMT_GRAY8, 24, 4, withOverlap.Record()->nWidthBytes);
    std::copy(withOverlap.Row(2), withOverlap.Row(6), middle.Bytes().begin());
    Band a(VCMS_FMT_BLACK1, 24, 4, 3), b(VCMS_FMT_BLACK1, 24, 4, 3);
    ASSERT_EQ(Screen(s, withOverlap, a, 10), VCMS_BAND_CONVERTED);
    ASSERT_EQ(Screen(s, middle, b, 10), VCMS_BAND_CONVERTED);
    EXPECT_EQ(a.Bytes(), b.Bytes());
    withOverlap.Record()->nTrailingLines = 5;  // nothing left of the band
    EXPECT_EQ(Screen(s, withOverlap, a, 10), VCMS_BAND_ERROR);
}

TEST(Halftoning, WhiteBandsAreBlankAndDirectFormatsAreScreened) {
    Stage mono(VCMS_FMT_BLACK1);
    Stage planes(VCMS_FMT_KCMY1X4);
    Band white(VCMS_FMT_CMYK32, 50, 4, 200);
    Band out(VCMS_FMT_KCMY1X4, 100, 8, 13, 4);
    EXPECT_EQ(Screen(planes, white, out, 0), VCMS_BAND_BLANK);
    EXPECT_EQ(out.Bytes(), std::vector<uint8_t>(out.Bytes().size(), 0xFF));

    Band direct(VCMS_FMT_CMYK32DIRECT, 8, 1, 32, 1, 0);
    Band directOut(VCMS_FMT_KCMY1X4, 8, 1, 1, 4);
    EXPECT_EQ(Screen(planes, direct, directOut, 0), VCMS_BAND_CONVERTED);
    EXPECT_EQ(directOut.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0xFF}));
    Band gray(VCMS_FMT_GRAY8DIRECT, 8, 1, 8, 1, 0);
    Band grayOut(VCMS_FMT_BLACK1, 8, 1, 1);
    EXPECT_EQ(Screen(mono, gray, grayOut, 0), VCMS_BAND_CONVERTED);
    EXPECT_EQ(grayOut.Bytes(), std::vector<uint8_t>{0});
}

TEST(Halftoning, RefusedRatiosFormatsAndRecords) {
    Stage mono(VCMS_FMT_BLACK1);
    struct Case {
        const char* name;
        int srcWidth, srcHeight, dstWidth, dstHeight, dstRowBytes;
        int32_t srcFormat, dstFormat;
    };
    const Case cases[] = {
        {"three times the width", 10, 4, 30, 12, 4, VCMS_FMT_GRAY8, VCMS_FMT_BLACK1},
        {"twice the width, same height", 10, 4, 20, 4, 3, VCMS_FMT_GRAY8, VCMS_FMT_BLACK1},
        {"half the width", 10, 4, 5, 2, 1, VCMS_FMT_GRAY8, VCMS_FMT_BLACK1},
        {"zero source width", 0, 4, 8, 4, 1, VCMS_FMT_GRAY8, VCMS_FMT_BLACK1},
        {"destination row too short", 17, 4, 17, 4, 2, VCMS_FMT_GRAY8, VCMS_FMT_BLACK1},
        {"gray into four planes", 8, 4, 8, 4, 1, VCMS_FMT_GRAY8, VCMS_FMT_KCMY1X4},
        {"RGB source", 8, 4, 8, 4, 1, VCMS_FMT_RGB24, VCMS_FMT_BLACK1},
    };
    for (const Case& c : cases) {
        Band src(c.srcFormat, c.srcWidth, c.srcHeight, 32, 1, 0);
        Band dst(c.dstFormat, c.dstWidth, c.dstHeight, c.dstRowBytes, 4);
        const std::vector<uint8_t> before = dst.Bytes();
        EXPECT_EQ(Screen(mono, src, dst, 0), VCMS_BAND_ERROR) << c.name;
        EXPECT_EQ(dst.Bytes(), before) << c.name;
    }
}

TEST(Halftoning, TableFallbacksAndTheMultiLevelOutputs) {
    // Damaged or empty bi-level tables: the built-in matrix.
    for (const CtsPayload& p : {CtsPayload().U16(0).U16(4).Bytes(4), CtsPayload().U16(4).U16(0),
                                CtsPayload().U16(8).U16(8).Bytes(63)}) {
        TempFile f(CtsBuilder().Add(2, {}, p).Build());
        Stage s(VCMS_FMT_BLACK1, f.CPath());
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(s.service.DitherTable(CHalftoningService::INK_K).nWidth, CHalftoningService::DEFAULT_WIDTH);
    }

    // PSEMUL asks for table 100002 (new form) before the old table 2.
    CtsPayload newForm = NewFormHeader(0, 12 + 6).U16(6).U16(1).U32(0).U32(1).Bytes(6, 40);
    TempFile f(CtsBuilder().Add(100002, {}, newForm).Add(2, {}, OldDither(Pseudorandom(9, 2, 5))).Build());
    TVCMSConversionInfo psemul = NeutralConversion();
    psemul.nConversionMode = VCMS_MODE_PSEMUL;
    EXPECT_EQ(Stage(VCMS_FMT_BLACK1, f.CPath(), psemul).service.DitherTable(0).nWidth, 6);
    EXPECT_EQ(Stage(VCMS_FMT_BLACK1, f.CPath()).service.DitherTable(0).nWidth, 9);

    // Two- and four-bit outputs have no screening rule: the tables are
    // aligned (three thresholds and a fourth byte per cell), but the
    // initialisation fails, so no chain takes the stage.
    TempFile fourLevel(CtsBuilder().Add(2, {}, CtsPayload().U16(6).U16(1).Bytes(6, 10)).Build());
    Stage two(VCMS_FMT_BLACK2, fourLevel.CPath());
    EXPECT_EQ(two.result, 0);
    const TVCMSDitherTable& t = two.service.DitherTable(0);
    EXPECT_EQ(t.nLevels, 3);
    EXPECT_EQ(t.nStride, 8);
    EXPECT_EQ(std::vector<uint8_t>(t.pData, t.pData + 8),
              (std::vector<uint8_t>{10, 11, 12, 0, 13, 14, 15, 0}));
    EXPECT_EQ(Stage(VCMS_FMT_BLACK2).result, 0) << "no built-in four-level matrix";
    EXPECT_EQ(Stage(VCMS_FMT_KCMY4X4).result, 0);
    TempFile badWidth(CtsBuilder().Add(2, {}, CtsPayload().U16(7).U16(1).Bytes(7)).Build());
    EXPECT_EQ(Stage(VCMS_FMT_BLACK2, badWidth.CPath()).service.DitherTable(0).pData, nullptr);

    // At 12X6X2L the two-bit outputs align bi-level tables, still unscreened.
    TVCMSConversionInfo res37 = NeutralConversion();
    res37.nResolution = VCMS_RES_12X6X2L;
    Stage l(VCMS_FMT_KCMY2X4, nullptr, res37);
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.service.DitherTable(CHalftoningService::INK_Y).nLevels, 1);
}

}  // namespace
