// The PCL3GUI command writer: the page set-up byte for byte with its
// borderless and monochrome extensions, the media tables, the PJL lines,
// the job framing, the band rows and vertical offsets read back by the
// test-side decoder, and the stop at the first failed write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "composer/composers/pcl3gui/Mode10.h"
#include "composer/composers/pcl3gui/PCL3GUICommandUtil.h"
#include "composer/options/Media.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "log_capture.h"
#include "pcl3gui_reader.h"
#include "pcl3gui_test_output.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using pcl3gui_test::B;
using pcl3gui_test::Bytes;
using pcl3gui_test::RecordingOutput;
using VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10;
using VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::PCL3GUICommandUtil;
using pcl3gui_test::operator+;

// Kept apart from the command text because a hex escape takes as many hex digits as follow: in one
// literal, "\x1BE" would swallow the E as a digit.
const std::string E = "\x1B";

// The defaults describe the page that PageSetUp() expects when called without arguments, so a
// change here has to be matched there.
struct JobOptions {
    int mediaSize = 1;
    int mediaType = 1;
    int paperWidth = 2550;
    int chromaticity = 1;  // -1: none
    int resolution = 600;  // 0: no Resolution option
    int duplex = -1;       // -1: none
};

// An option switched off by its marker value is not added at all, so the writer sees it as absent.
// Duplex 0 and chromaticity 0 are real values, hence the tests against >= 0, while a resolution of
// 0 means absent.
void Fill(PrintOptionSet& options, const JobOptions& o) {
    options.Add(Media(o.mediaSize, o.mediaType, {o.paperWidth, 3300}, {50, 50, 50, 50}, 0));
    if (o.chromaticity >= 0) options.Add(Chromaticity(o.chromaticity));
    if (o.resolution > 0)
        options.Add(Resolution(static_cast<uint32_t>(o.resolution), static_cast<uint32_t>(o.resolution)));
    if (o.duplex >= 0) options.Add(Duplex(o.duplex));
}

// A colour page `paperWidth` dots across at 300 dpi.
void FillAt300Dpi(PrintOptionSet& options, int paperWidth) {
    // The other defaults stay, so the page is in colour and its raster is as many dots wide as the
    // paper: paper width 203 gives raster width 203.
    JobOptions o;
    o.resolution = 300;
    o.paperWidth = paperWidth;
    Fill(options, o);
}

// The page set-up of a colour page at 600 dpi on media size 1 and type 1
// with a paper width of 2550, from the printer's command list; `afterL` and
// `afterO` are spliced in after ESC&l0L and after ESC&l0O.
Bytes PageSetUp(const Bytes& afterL = {}, const Bytes& afterO = {}, const std::string& width = "5100",
                const std::string& dpi = "600", const Bytes& dpiBytes = {0x02, 0x58}) {
    // The number before each W counts the bytes that follow it, so a spliced value must keep its
    // length: after *g12W come 4 fixed bytes, dpiBytes twice and 4 more, which makes 12 only if
    // dpiBytes is two bytes long. Those two are the resolution, high byte first: 0x02 0x58 is 2 *
    // 256 + 88 = 600. The closing ESC*b is left open on purpose; row and offset commands such as
    // "4w" and "128y" continue it without an ESC of their own.
    return B(E + "*o5W") + Bytes{0x0B, 0x09, 0x00, 0x00, 0x04} + B(E + "&b16W") +
           Bytes{0x50, 0x4D, 0x4C, 0x20, 0x04, 0x00, 0x06, 0x01,
                 0x04, 0x01, 0x04, 0x01, 0x06, 0x08, 0x01, 0x00} +
           B(E + "&l7H" + E + "&l2A" + E + "&l0M" + E + "*o5W") + Bytes{0x0D, 0x03, 0x00, 0x00, 0x01} +
           B(E + "*r" + width + "S" + E + "&u" + dpi + "D" + E + "*o0M" + E + "&l0E" + E + "&l0L") + afterL +
           B(E + "&l0O") + afterO + B(E + "*o5W") + Bytes{0x0E, 0x03, 0x00, 0x00, 0x00} + B(E + "*o7W") +
           Bytes{0x08, 0x09, 0x00, 0x00, 0x07, 0x00, 0x01} + B(E + "*g12W") + Bytes{0x06, 0x07, 0x00, 0x01} +
           dpiBytes + dpiBytes + Bytes{0x0A, 0x01, 0x20, 0x01} + B(E + "*r1A" + E + "*b");
}

// Both commands carry the same value, which follows the resolution: the cases below expect 58 at
// 600 dpi and 29 at 300 dpi.
Bytes Borderless(unsigned char v) {
    return B(E + "*o5W") + Bytes{0x0E, 0x02, 0x00, 0x00, v} + B(E + "*o5W") +
           Bytes{0x0E, 0x01, 0x00, 0x00, v};
}
// Built from E during static initialization, so it has to stay below E in this file.
const Bytes kMono = B(E + "*o5W") + Bytes{0x0B, 0x01, 0x00, 0x00, 0x02};

// The expected bytes are the whole output of CmdBeginPage, so an extra or reordered command fails
// the case as surely as a wrong one.
struct SetUpCase {
    const char* name;
    JobOptions options;
    int borderless;
    Bytes expected;
};

TEST(PCL3GUIPageSetUp, WritesTheSetUpOfEachKindOfPage) {
    JobOptions mono;
    mono.chromaticity = 0;
    JobOptions at300;
    at300.resolution = 300;
    JobOptions noResolution;
    noResolution.resolution = 0;
    // The two extensions go in at different places, borderless after ESC&l0L and monochrome after
    // ESC&l0O, and the combined case checks that neither displaces the other. Without a Resolution
    // option the page comes out the same as at 600 dpi.
    const SetUpCase cases[] = {
        {"colour", {}, 0, PageSetUp()},
        {"borderless at 600 dpi", {}, 1, PageSetUp(Borderless(58))},
        {"monochrome", mono, 0, PageSetUp({}, kMono)},
        {"borderless monochrome", mono, 1, PageSetUp(Borderless(58), kMono)},
        {"borderless at 300 dpi", at300, 1, PageSetUp(Borderless(29), {}, "2550", "300", {0x01, 0x2C})},
        {"600 dpi without a Resolution option", noResolution, 0, PageSetUp()},
    };
    for (const SetUpCase& c : cases) {
        PrintOptionSet options;
        Fill(options, c.options);
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        util.setBoarderless(c.borderless);
        // setInitValue is not called first, so CmdBeginPage has to work out the raster width from
        // the options by itself: 2550 * 600 / 300 = 5100, or 2550 at 300 dpi.
        EXPECT_TRUE(util.CmdBeginPage(options)) << c.name;
        EXPECT_EQ(out.Data(), c.expected) << c.name;
    }
}

TEST(PCL3GUIPageSetUp, MapsMediaSizesToPageSizeCodes) {
    struct Case {
        int mediaSize, code;
        const char* logLine;
    };
    // Several sizes may share a code: 13 and 34 both give 45, and 3, 8 and 0 all give 101. These
    // still succeed, unlike the media types refused in the next test.
    const Case cases[] = {
        {1, 2, nullptr},
        {5, 3, nullptr},
        {7, 1, nullptr},
        {9, 26, nullptr},
        {11, 25, nullptr},
        {13, 45, nullptr},
        {34, 45, nullptr},
        {20, 81, nullptr},
        {27, 90, nullptr},
        {28, 91, nullptr},
        {37, 80, nullptr},
        {70, 73, nullptr},
        {3, 101, nullptr},
        {8, 101, nullptr},
        {0, 101, nullptr},
        {250, 121, "MEDIA_SIZE_PHOTO_BOARDERLESS_3_5X5IN"},
        {252, 74, "MEDIA_SIZE_PHOTO_BOARDERLESS_4X6IN"},
        {254, 122, "MEDIA_SIZE_PHOTO_BOARDERLESS_5X7IN"},
    };
    for (const Case& c : cases) {
        vpc_test::LogCapture log;
        JobOptions o;
        o.mediaSize = c.mediaSize;
        PrintOptionSet options;
        Fill(options, o);
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        EXPECT_TRUE(util.writeMediaSize(options));
        EXPECT_EQ(out.Text(), E + "&l" + std::to_string(c.code) + "A") << c.mediaSize;
        EXPECT_TRUE(log.Contains("eMediaSize : " + std::to_string(c.mediaSize))) << c.mediaSize;
        // A null logLine only means that no special line is looked for; it does not check that
        // none was logged.
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.mediaSize;
        }
    }
}

// A media type yields two things that have to agree: the number in ESC&l#M, which may be negative,
// and a two-byte index that ends the five-byte ESC*o5W block. For type 1 these are 0 and 00 01,
// the same as in PageSetUp.
TEST(PCL3GUIPageSetUp, MapsMediaTypesToCodesAndIndexesAndRefusesOthers) {
    struct Case {
        int mediaType;
        std::string command;
        Bytes index;
        const char* logLine;
    };
    const Case cases[] = {
        {0, "-1", {0x04, 0x11}, nullptr},
        {1, "0", {0x00, 0x01}, nullptr},
        {100, "3", {0x04, 0x2D}, "MEDIA_TYPE_PHOTO"},
        {101, "2", {0x04, 0x31}, "MEDIA_TYPE_COATED"},
    };
    for (const Case& c : cases) {
        vpc_test::LogCapture log;
        JobOptions o;
        o.mediaType = c.mediaType;
        PrintOptionSet options;
        Fill(options, o);
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        EXPECT_TRUE(util.writeMediaType(options)) << c.mediaType;
        const Bytes expected = B(E + "&l" + c.command + "M" + E + "*o5W") + Bytes{0x0D, 0x03, 0x00} + c.index;
        EXPECT_EQ(out.Data(), expected) << c.mediaType;
        if (c.logLine != nullptr) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.mediaType;
        }
    }
    // Mostly neighbours of the accepted values 0, 1, 100 and 101, so a range test in place of
    // exact matches would be caught.
    for (int type : {2, 9, 67, 99, 102, -1}) {
        vpc_test::LogCapture log;
        JobOptions o;
        o.mediaType = type;
        PrintOptionSet options;
        Fill(options, o);
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        util.setInitValue(options);
        EXPECT_FALSE(util.CmdBeginPage(options)) << type;
        EXPECT_TRUE(log.Contains("ERROR - Error in getPCLPaperType")) << type;
        // The refusal comes part way through the set-up, so commands may already be out. What
        // counts is that the raster is never started with ESC*r1A.
        EXPECT_EQ(out.Text().find(E + "*r1A"), std::string::npos) << type;
    }
}

TEST(PCL3GUIPageSetUp, FailsWithoutMediaOrChromaticity) {
    {
        vpc_test::LogCapture log;
        PrintOptionSet options;
        // Resolution is absent as well, but that alone does not fail a page, as the set-up cases
        // show, so the failure here comes from the missing Media.
        options.Add(Chromaticity(1));
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        EXPECT_FALSE(util.CmdBeginPage(options));
        EXPECT_TRUE(log.Contains("Error - Media is null\n"));
    }
    {
        vpc_test::LogCapture log;
        JobOptions o;
        // Makes Fill leave Chromaticity out, with Media and Resolution still present.
        o.chromaticity = -1;
        PrintOptionSet options;
        Fill(options, o);
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        EXPECT_FALSE(util.CmdBeginPage(options));
        EXPECT_TRUE(log.Contains("Error - Chromaticity is null\n"));
        EXPECT_EQ(out.Text().find(E + "*r1A"), std::string::npos);
    }
}

// The width is the paper width scaled from 300 dpi, with only the x value counting: 600 by 300
// gives 2550 * 2 = 5100, the same as 600 by 600.
TEST(PCL3GUIPageSetUp, RasterWidthFollowsTheXResolution) {
    struct Case {
        uint32_t x, y;
        int width;
    };
    // Other resolutions keep the width as it was: 0 on a first page.
    for (const Case& c : {Case{600, 600, 5100}, Case{300, 300, 2550}, Case{600, 300, 5100},
                          Case{1200, 1200, 0}, Case{150, 150, 0}}) {
        PrintOptionSet options;
        options.Add(Media(1, 1, {2550, 3300}, {50, 50, 50, 50}, 0));
        options.Add(Resolution(c.x, c.y));
        // No output is needed, since setInitValue and the getters are used here without writing
        // anything.
        PCL3GUICommandUtil util(nullptr);
        util.setInitValue(options);
        EXPECT_EQ(util.GetRasterWidth(), c.width) << c.x;
        // The resolution is stored even where the width is not updated: at 1200 dpi the getter
        // returns 1200 while the width stays 0.
        EXPECT_EQ(util.GetXResolution(), static_cast<int>(c.x));
        EXPECT_EQ(util.GetYResolution(), static_cast<int>(c.y));
    }
}

TEST(PCL3GUIJobFraming, WritesPaddingResetsPJLLinesAndTheEnd) {
    RecordingOutput out;
    PCL3GUICommandUtil util(&out);
    ASSERT_TRUE(util.WriteNullPadding());
    EXPECT_EQ(out.Data(), Bytes(10240, 0));
    out.Clear();
    // CmdStartVLMPrinter succeeds but adds no bytes, which is why the expected text ends with the
    // EOJ line.
    ASSERT_TRUE(util.WriteEscUEL() && util.WriteEOJ() && util.CmdStartVLMPrinter());
    EXPECT_EQ(out.Text(), E + "E" + E + "%-12345X" + "@PJL EOJ\n");
    out.Clear();
    // The argument leaves no trace in the output: only the end of raster and a form feed are
    // written.
    ASSERT_TRUE(util.CmdEndPage(3));
    EXPECT_EQ(out.Text(), E + "*rC\x0C");
}

TEST(PCL3GUIJobFraming, WritesTheDuplexLinesBeforeTheLanguageSwitch) {
    const std::string enter = "@PJL ENTER LANGUAGE = PCL3GUI\r\n";
    struct Case {
        int duplex;
        std::string lines;
    };
    // -1 leaves the Duplex option out, and 3 is a value without a mapping; both give no duplex
    // line, yet WritePJL still succeeds. The language switch has to come last, because PJL lines
    // after it would no longer be read as PJL.
    const Case cases[] = {
        {-1, ""},
        {0, "@PJL SET DUPLEX=OFF\r\n"},
        {1, "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n"},
        {2, "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n"},
        {3, ""},
    };
    for (const Case& c : cases) {
        JobOptions o;
        o.duplex = c.duplex;
        PrintOptionSet options;
        Fill(options, o);
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        ASSERT_TRUE(util.WritePJL(options));
        EXPECT_EQ(out.Text(), c.lines + enter) << c.duplex;
    }
}

TEST(PCL3GUIEscapes, WritesTheSequencePieces) {
    RecordingOutput out;
    PCL3GUICommandUtil util(&out);
    const unsigned char head[] = {0x01, 0x02};
    // The overloads differ in how they write a number: after a byte array it goes out as two
    // binary bytes, high byte first (0x1234 as 12 34), while before a letter it is decimal text.
    // The smallest int is the longest such text, and is spelled as a subtraction because
    // 2147483648 does not fit an int.
    ASSERT_TRUE(util.writeEscCmd('E') && util.writeEscCmd("*b") && util.writeEscCmd("&l", -1, 'M') &&
                util.writeCmd(head, 2, 0x1234) && util.writeCmd(0, 'w') &&
                util.writeCmd(-2147483647 - 1, 'y'));
    const Bytes expected =
        B(E + "E" + E + "*b" + E + "&l-1M") + Bytes{0x01, 0x02, 0x12, 0x34} + B("0w-2147483648y");
    EXPECT_EQ(out.Data(), expected);
    // A text of more than 31 characters is refused whole.
    out.Clear();
    // The refused text must leave nothing behind, not even its ESC; the output is compared only
    // after the 31-character call, so any stray byte would show up there.
    EXPECT_FALSE(util.writeEscCmd(std::string(32, 'a').c_str()));
    EXPECT_TRUE(util.writeEscCmd(std::string(31, 'a').c_str()));
    EXPECT_EQ(out.Text(), E + std::string(31, 'a'));
}

// --- Bands. ---

// A band of `rows` rows, `width` pixels, rows `stride` bytes apart (the
// padding white, as the frame buffer leaves it), filled by `pixel`.
Bytes Band(uint32_t width, uint32_t stride, uint32_t rows,
           const std::function<void(uint32_t, uint32_t, unsigned char*)>& pixel) {
    // The stride has to be at least 3 * width, or pixels would run into the next row and, on the
    // last row, past the end of the buffer.
    Bytes band(static_cast<size_t>(stride) * rows, 0xFF);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < width; ++x) pixel(x, y, &band[y * stride + 3 * x]);
    return band;
}

// One page around `raster` (the bytes after ESC*b) read back by the reader.
vpc_test::pcl3gui::Job ReadPage(const PrintOptionSet& options,
                                const std::function<bool(PCL3GUICommandUtil&)>& raster) {
    // Writes a complete job in the order the reader expects, with the raster callback between page
    // start and page end. The checks are EXPECT, not ASSERT, because a fatal assertion can only be
    // used in a function returning void.
    RecordingOutput out;
    PCL3GUICommandUtil util(&out);
    EXPECT_TRUE(util.WriteNullPadding() && util.WriteEscUEL() && util.WritePJL(options));
    util.setInitValue(options);
    EXPECT_TRUE(util.CmdBeginPage(options));
    EXPECT_TRUE(raster(util));
    EXPECT_TRUE(util.CmdEndPage(1) && util.WriteEscUEL() && util.WriteEOJ() && util.WriteEscUEL());
    return vpc_test::pcl3gui::Reader::Read(out.Data());
}

TEST(PCL3GUIBands, RowsDecodeToTheBandAndOffsetsToWhite) {
    // 203 pixels at 300 dpi: 3 mod 4, so the rows carry a padding pixel
    // that is not part of the raster.
    PrintOptionSet options;
    FillAt300Dpi(options, 203);
    // A row holds 203 * 3 = 609 bytes of pixels, and the stride of 612 leaves 3 bytes, one white
    // pixel, of padding.
    const uint32_t width = 203, stride = 612, rows = 64;
    Bytes band = Band(width, stride, rows, [](uint32_t x, uint32_t y, unsigned char* p) {
        // Dark rows whose right end turns white: a run to the row's end.
        const bool white = x >= 200 && y % 2 == 1;
        p[0] = white ? 255 : static_cast<unsigned char>(x + y);
        p[1] = white ? 255 : static_cast<unsigned char>(y * 3);
        p[2] = white ? 255 : static_cast<unsigned char>(x ^ y);
    });
    // sendRGBBand takes a writable pointer, so the comparison uses a copy taken before the band is
    // handed over.
    const Bytes original = band;
    const vpc_test::pcl3gui::Job job = ReadPage(options, [&](PCL3GUICommandUtil& util) {
        // Sizes the compressor for the full stride, padding included, before the first band is
        // sent.
        util.setWidthByte(stride);
        return util.sendRGBBand(band.data(), stride, rows) && util.skipBand(64) &&
               util.sendRGBBand(band.data(), stride, rows);
    });
    ASSERT_EQ(job.error, "") << job.errorOffset;
    ASSERT_EQ(job.pages.size(), 1u);
    const vpc_test::pcl3gui::Page& page = job.pages[0];
    EXPECT_EQ(page.rasterWidth, 203);
    EXPECT_EQ(page.rowsSent, 128u);
    EXPECT_EQ(page.offsetRows, 64u);
    // Fatal, because the loop below indexes all 192 rows: 64 sent, 64 skipped and 64 sent again.
    ASSERT_EQ(page.rows.size(), 192u);
    for (uint32_t y = 0; y < 192; ++y) {
        Bytes expected(width * 3, 0xFF);
        // Rows 64 to 127 come from the offset and stay white. The rest map back by y % 64, so row
        // 130 is compared with band row 2, without its padding.
        if (y < 64 || y >= 128) {
            const unsigned char* src = &original[(y % 64) * stride];
            expected.assign(src, src + width * 3);
        }
        // Masked on both sides, so a difference confined to what MaskBlue removes does not fail
        // the test.
        vpc_test::pcl3gui::MaskBlue(expected.data(), width);
        Bytes got = page.rows[y];
        vpc_test::pcl3gui::MaskBlue(got.data(), width);
        ASSERT_EQ(got, expected) << "row " << y;
    }
}

TEST(PCL3GUIBands, ARasterWithoutRowsOrOffsetsIsRefusedByTheReader) {
    // ESC*b with neither a value nor a terminating letter before ESC*rC is
    // no escape sequence: a strict parser refuses it.
    PrintOptionSet options;
    FillAt300Dpi(options, 16);
    const vpc_test::pcl3gui::Job bare = ReadPage(options, [](PCL3GUICommandUtil&) { return true; });
    EXPECT_EQ(bare.error, "an escape sequence without a value or terminating letter");
    // A vertical offset alone, with no row after it, is enough to make the open ESC*b a valid
    // sequence.
    const vpc_test::pcl3gui::Job offset =
        ReadPage(options, [](PCL3GUICommandUtil& util) { return util.skipBand(64); });
    EXPECT_EQ(offset.error, "");
}

TEST(PCL3GUIBands, AVerticalOffsetCodesTheNextRowAgainstWhite) {
    PrintOptionSet options;
    FillAt300Dpi(options, 16);
    const uint32_t stride = 48;
    Bytes dark = Band(16, stride, 1,
                      [](uint32_t x, uint32_t, unsigned char* p) { p[0] = p[1] = p[2] = x & 1 ? 10 : 90; });
    RecordingOutput out;
    PCL3GUICommandUtil util(&out);
    util.setInitValue(options);
    util.setWidthByte(stride);
    // Each send gets its own copy, so a change made to the buffer by one call cannot affect the
    // next.
    Bytes first = dark, second = dark, third = dark;
    ASSERT_TRUE(util.sendRGBBand(first.data(), stride, 1));
    out.Clear();
    ASSERT_TRUE(util.sendRGBBand(second.data(), stride, 1));
    EXPECT_EQ(out.Text(), "0w");  // equal to the row above
    out.Clear();
    // Zero and negative counts succeed without writing, so only "128y" may appear in the output
    // below.
    ASSERT_TRUE(util.skipBand(128) && util.skipBand(0) && util.skipBand(-5));
    ASSERT_TRUE(util.sendRGBBand(third.data(), stride, 1));
    // A new Mode10 that has seen no rows supplies the reference coding. If the offset did not
    // reset the seed row, the third row would match the first two and come out as "0w" instead.
    Mode10 fresh(stride);
    Bytes expectedRow = dark;
    fresh.Process(expectedRow.data(), stride);
    const Bytes coded(fresh.getCompressedBuffer(), fresh.getCompressedBuffer() + fresh.getCompressedSize());
    EXPECT_EQ(out.Data(), B("128y" + std::to_string(coded.size()) + "w") + coded);
}

TEST(PCL3GUIBands, EachPageStartsFromAWhiteSeedRow) {
    PrintOptionSet options;
    FillAt300Dpi(options, 8);
    Bytes dark = Band(8, 24, 1, [](uint32_t, uint32_t, unsigned char* p) { p[0] = p[1] = p[2] = 0; });
    RecordingOutput out;
    PCL3GUICommandUtil util(&out);
    util.setWidthByte(24);
    ASSERT_TRUE(util.CmdBeginPage(options));
    Bytes row = dark;
    ASSERT_TRUE(util.sendRGBBand(row.data(), 24, 1) && util.CmdEndPage(1));
    out.Clear();
    // The same writer is reused, so the black row of the first page would still be the seed if
    // starting a page did not reset it.
    ASSERT_TRUE(util.CmdBeginPage(options));
    row = dark;
    ASSERT_TRUE(util.sendRGBBand(row.data(), 24, 1));
    // Against white the dark row is a run of 8 black pixels, not "0w".
    const std::string text = out.Text();
    // Only the last 6 bytes are compared, as the page set-up comes before them: "4w" and 4 coded
    // bytes. The explicit length is needed because the coded bytes include zeros, which would end
    // a C string.
    EXPECT_EQ(text.substr(text.size() - 6), "4w" + std::string("\x86\x00\x00\x00", 4));
}

TEST(PCL3GUIBands, RefusesBandsItCannotCode) {
    PrintOptionSet options;
    FillAt300Dpi(options, 8);
    // Four black rows of 8 pixels at 24 bytes each, matching the raster width of 8.
    Bytes band(24 * 4, 0);
    {
        // No compressor buffers.
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        util.setInitValue(options);
        util.setWidthByte(0);
        EXPECT_FALSE(util.isCompressorReady());
        // Having been given a width of 0, the writer does not make a compressor from the band's
        // own stride, unlike in the last block, where setWidthByte is never called.
        EXPECT_FALSE(util.sendRGBBand(band.data(), 24, 4));
        EXPECT_TRUE(out.Data().empty());
    }
    {
        // A raster width wider than the rows, and no raster width at all.
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        util.setInitValue(options);
        // 21 bytes hold 7 pixels, one fewer than the raster width of 8.
        EXPECT_FALSE(util.sendRGBBand(band.data(), 21, 4));
        // setInitValue is not called on this one, so its raster width is still 0. It shares the
        // output with the writer above, and the check for emptiness covers both.
        PCL3GUICommandUtil noWidth(&out);
        EXPECT_FALSE(noWidth.sendRGBBand(band.data(), 24, 4));
        EXPECT_TRUE(out.Data().empty());
    }
    {
        // The compressor is made by the first band when none was made.
        RecordingOutput out;
        PCL3GUICommandUtil util(&out);
        util.setInitValue(options);
        EXPECT_TRUE(util.sendRGBBand(band.data(), 24, 4));
        EXPECT_TRUE(util.isCompressorReady());
        // The first row is coded against white; the other three equal the row above and cost only
        // "0w" each.
        EXPECT_EQ(out.Text(), std::string("4w\x86\x00\x00\x00", 6) + "0w0w0w");
    }
}

// Every writer stops at its first failed write.
TEST(PCL3GUIWrites, StopAtTheFirstFailedWrite) {
    // Monochrome and duplex, together with borderless below, bring the optional commands into the
    // output, so their writes are made to fail too.
    JobOptions o;
    o.chromaticity = 0;
    o.duplex = 1;
    PrintOptionSet options;
    Fill(options, o);
    // Two rows of 5100 pixels, the raster width at 600 dpi.
    Bytes band(5100 * 3 * 2, 0x40);
    const std::vector<std::pair<const char*, std::function<bool(PCL3GUICommandUtil&)>>> writers = {
        {"page set-up",
         [&](PCL3GUICommandUtil& u) {
             u.setBoarderless(1);
             return u.CmdBeginPage(options);
         }},
        {"PJL lines", [&](PCL3GUICommandUtil& u) { return u.WritePJL(options); }},
        {"framing",
         [&](PCL3GUICommandUtil& u) { return u.WriteEscUEL() && u.WriteEOJ() && u.CmdEndPage(1); }},
        {"band",
         [&](PCL3GUICommandUtil& u) {
             u.setInitValue(options);
             // The writer runs once for reference and once per failing write, so each run works on
             // a fresh copy of the same band.
             Bytes copy = band;
             return u.sendRGBBand(copy.data(), 5100 * 3, 2) && u.skipBand(3);
         }},
    };
    for (const auto& writer : writers) {
        RecordingOutput whole;
        PCL3GUICommandUtil reference(&whole);
        ASSERT_TRUE(writer.second(reference)) << writer.first;
        // The undisturbed run gives the number of writes, and the loop then makes each of them
        // fail in turn with a new output and a new writer.
        const int calls = whole.Calls();
        for (int n = 1; n <= calls; ++n) {
            RecordingOutput out(n);
            PCL3GUICommandUtil util(&out);
            EXPECT_FALSE(writer.second(util)) << writer.first << " " << n;
            // The failing call is itself counted, so exactly n calls means nothing was attempted
            // after it.
            EXPECT_EQ(out.Calls(), n) << writer.first << ": wrote on after failed write " << n;
            // What did get out has to be a prefix of the undisturbed output, so a failure neither
            // alters nor reorders the bytes before it.
            EXPECT_EQ(
                Bytes(whole.Data().begin(), whole.Data().begin() + static_cast<long>(out.Data().size())),
                out.Data())
                << writer.first << " " << n;
        }
    }
}

}  // namespace
