// The PCL3GUI composer: whole jobs read back by the test-side reader (rows
// decoded equal to the frame buffer's bands, rows and vertical offsets
// filling every band, page set-ups, blank duplex backs, status sequence
// and progress), the page geometry of Letter at 300 and 600 dpi with and
// without borders, the jobs refused before anything is written, and the
// failures of the output and the cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "composer/pagedata/DirectPrintDoc.h"
#include "log_capture.h"
#include "pcl3gui_job_fixture.h"

namespace {

using namespace pcl3gui_test;
using vpc_test::pcl3gui::Page;

constexpr int kBegin = 1, kBeginPage = 2, kProgress = 3, kEndPage = 4, kEndJob = 5, kCanceled = 6, kError = 7;

struct PictureSize {
    uint32_t width, height;
};

struct WholeJobCase {
    const char* name;
    JobSetup setup;
    std::vector<PictureSize> images;
    std::vector<bool> blankPages;       // per page of the stream: a blank duplex back
    std::vector<std::string> pjlLines;  // the PCL3GUI lines before the language switch
};

JobSetup Setup(const std::function<void(JobSetup&)>& change) {
    JobSetup setup;
    change(setup);
    return setup;
}

const std::vector<bool> kTwo = {false, false};

// A borderless page of 716 x 512 pixels at 600 dpi, four bands exactly,
// with one frame covering all of it: an image of its proportions fills the
// last band down to its last row.
const JobSetup kFullPages = Setup([](JobSetup& s) {
    s.margin = 0;
    s.height = 198;
    s.edgeToEdge = true;
});

void PrintTo(const WholeJobCase& c, std::ostream* os) {
    *os << c.name;
}

class PCL3GUIWholeJob : public ::testing::TestWithParam<WholeJobCase> {};

TEST_P(PCL3GUIWholeJob, ReadsBackAsThePaintedBands) {
    const WholeJobCase& c = GetParam();
    Pages pages;
    for (const PictureSize& size : c.images) pages.Add(size.width, size.height);
    const JobRun run = RunJob(c.setup, pages.documents);
    ASSERT_EQ(run.result, 1);
    ASSERT_EQ(run.job.error, "") << "at byte " << run.job.errorOffset;
    EXPECT_TRUE(run.job.endOfJob);
    EXPECT_EQ(run.job.nullPadding, 10240u);

    // The PJL lines: the common header, then the PCL3GUI lines.
    std::vector<std::string> tail(c.pjlLines);
    tail.push_back("@PJL ENTER LANGUAGE = PCL3GUI\r\n");
    const std::vector<std::string>& lines = run.job.pjlLines;
    ASSERT_GE(lines.size(), tail.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(tail.size()) - 1, lines.end() - 1),
              tail);
    EXPECT_EQ(lines.back(), "@PJL EOJ\n");

    ASSERT_EQ(run.job.pages.size(), c.blankPages.size());
    const int f = c.setup.resolution == 300 ? 1 : 2;
    const bool borderless = c.setup.margin == 0;
    const uint32_t bandHeight = 64u * f;
    EXPECT_EQ(run.bandHeight, bandHeight);
    const uint32_t rasterHeight = static_cast<uint32_t>(run.paperHeight * f);
    EXPECT_EQ(run.bandCount, (rasterHeight + bandHeight - 1) / bandHeight);
    // A blank back is painted as a page without images.
    ASSERT_EQ(run.paintedRows.size(), run.job.pages.size());
    for (size_t i = 0; i < run.job.pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        const Page& page = run.job.pages[i];
        // Every page, blank or not, has the whole set-up.
        EXPECT_EQ(page.driverConfigs, run.job.pages[0].driverConfigs);
        EXPECT_EQ(page.rasterWidth, run.paperWidth * f);
        EXPECT_EQ(page.xResolution, 300 * f);
        EXPECT_EQ(page.yResolution, 300 * f);
        EXPECT_EQ(page.unitResolution, 300 * f);
        EXPECT_EQ(page.compression, 10);
        EXPECT_EQ(page.mono, c.setup.colour == 0);
        EXPECT_EQ(page.borderless[0], borderless ? 29 * f : -1);
        EXPECT_EQ(page.borderless[1], borderless ? 29 * f : -1);
        EXPECT_TRUE(page.rasterStarted && page.rasterEnded);
        // Rows sent and vertical offsets fill the bands, each band a full
        // band high; a band without image is one vertical offset, and a
        // blank back is vertical offsets alone.
        EXPECT_EQ(page.Height(), run.bandCount * bandHeight);
        uint32_t empty = 0;
        for (int hasImage : run.bandHasImage[i]) empty += hasImage == 0;
        if (c.blankPages[i]) {
            EXPECT_EQ(empty, run.bandCount);
        }
        EXPECT_EQ(page.offsetRows, empty * bandHeight);
        ASSERT_LT(i, run.decodedRows.size());
        ASSERT_EQ(run.decodedRows[i].size(), run.paintedRows[i].size());
        for (size_t y = 0; y < run.decodedRows[i].size(); ++y)
            ASSERT_EQ(run.decodedRows[i][y], run.paintedRows[i][y]) << "row " << y;
    }

    // Status: begin job, per page begin, progress for each band with an
    // image (band index / bands x 100, truncated), end; end job.
    // The frame counts every copy, also those the printer makes.
    const long total = static_cast<long>(c.images.size()) * (c.setup.copies > 0 ? c.setup.copies : 1);
    // A blank back is not counted and has no status of its own.
    Events expected = {{kBegin, total}};
    long pageNo = 0;
    for (size_t p = 0; p < run.job.pages.size(); ++p) {
        if (c.blankPages[p]) continue;
        expected.push_back({kBeginPage, ++pageNo});
        for (size_t b = 0; b < run.bandHasImage[p].size(); ++b)
            if (run.bandHasImage[p][b] != 0)
                expected.push_back({kProgress, static_cast<long>(b * 100 / run.bandCount)});
        expected.push_back({kEndPage, pageNo});
    }
    expected.push_back({kEndJob, total});
    EXPECT_EQ(run.events, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, PCL3GUIWholeJob,
    ::testing::Values(
        WholeJobCase{"TwoPagesAt600", JobSetup{}, {{120, 80}, {90, 140}}, kTwo, {}},
        WholeJobCase{"TwoPagesAt300Monochrome",
                     Setup([](JobSetup& s) {
                         s.resolution = 300;
                         s.colour = 0;
                     }),
                     {{120, 80}, {90, 140}},
                     kTwo,
                     {}},
        WholeJobCase{
            "DefaultResolutionIs600", Setup([](JobSetup& s) { s.resolution = 0; }), {{50, 50}}, {false}, {}},
        WholeJobCase{"CollatedCopies",
                     Setup([](JobSetup& s) {
                         s.copies = 2;
                         s.collate = 2;
                     }),
                     {{120, 80}, {90, 140}},
                     {false, false, false, false},
                     {}},
        // The printer makes page copies: the pages go once.
        WholeJobCase{"PageCopies",
                     Setup([](JobSetup& s) {
                         s.copies = 3;
                         s.collate = 1;
                     }),
                     {{120, 80}, {90, 140}},
                     kTwo,
                     {}},
        // Three pages twice on both sides: the second copy starts on a new
        // sheet behind a blank back.
        WholeJobCase{"DuplexOddPagesCollated",
                     Setup([](JobSetup& s) {
                         s.copies = 2;
                         s.collate = 2;
                         s.duplex = 1;
                     }),
                     {{120, 80}, {90, 140}, {60, 60}},
                     {false, false, false, true, false, false, false},
                     {"@PJL SET DUPLEX=ON\r\n", "@PJL SET BINDING=LONGEDGE\r\n"}},
        WholeJobCase{"DuplexShortEdgeEvenPages",
                     Setup([](JobSetup& s) {
                         s.copies = 2;
                         s.collate = 2;
                         s.duplex = 2;
                     }),
                     {{120, 80}, {90, 140}},
                     {false, false, false, false},
                     {"@PJL SET DUPLEX=ON\r\n", "@PJL SET BINDING=SHORTEDGE\r\n"}},
        WholeJobCase{
            "BorderlessAt600", Setup([](JobSetup& s) { s.margin = 0; }), {{120, 80}, {90, 140}}, kTwo, {}},
        WholeJobCase{"BorderlessMonochromeAt300",
                     Setup([](JobSetup& s) {
                         s.margin = 0;
                         s.colour = 0;
                         s.resolution = 300;
                         s.duplex = 0;
                     }),
                     {{120, 80}, {90, 140}},
                     kTwo,
                     {"@PJL SET DUPLEX=OFF\r\n"}},
        // A raster width of 3 mod 4: the band rows carry a padding pixel.
        WholeJobCase{"OddWidthAt300",
                     Setup([](JobSetup& s) {
                         s.width = 203;
                         s.resolution = 300;
                     }),
                     {{77, 130}},
                     {false},
                     {}},
        // Images that fill every page to its first and last rows: page 2's
        // first row follows page 1's last row of image.
        WholeJobCase{"FullPagesOneAfterAnother",
                     kFullPages,
                     {{358, 256}, {358, 256}, {179, 128}},
                     {false, false, false},
                     {}}),
    [](const ::testing::TestParamInfo<WholeJobCase>& info) { return std::string(info.param.name); });

TEST(PCL3GUIComposer, ABlankBackIsWrittenAsAPageWithoutImages) {
    // A page whose bands hold no image, then the blank back of its sheet:
    // the two must be the same bytes.
    for (const uint32_t resolution : {300u, 600u}) {
        SCOPED_TRACE(std::to_string(resolution) + " dpi");
        JobSetup setup;
        setup.resolution = resolution;
        PrintOptionSet options;
        Fill(options, setup);
        vpc_test::MemoryOutputStream stream;
        vpc_test::StatusRecorder status;
        std::atomic<int32_t> flag{1};
        {
            PCL3GUIComposer composer(options, stream, flag, status);
            ASSERT_EQ(composer.startPrintPerPage(1), 1);
            const PageData::Page empty;
            ASSERT_EQ(composer.beginPage(1, &empty, 1), 1);
            ASSERT_EQ(composer.printPage(&empty), 1);
            ASSERT_EQ(composer.endPage(1, &empty, 1), 1);
            ASSERT_EQ(composer.printBlankPage(), 1);
            ASSERT_EQ(composer.endPrintPerPage(1), 1);
        }
        const vpc_test::pcl3gui::Job job = vpc_test::pcl3gui::Reader::Read(stream.Bytes());
        ASSERT_EQ(job.error, "") << "at byte " << job.errorOffset;
        ASSERT_EQ(job.pages.size(), 2u);
        // Each page ends with the end of raster graphics and a form feed.
        const std::string text(stream.Bytes().begin(), stream.Bytes().end());
        const std::string end = "\x1B*rC\x0C";
        const size_t first = text.find(end) + end.size();
        const size_t second = text.find(end, first) + end.size();
        const std::string language = "@PJL ENTER LANGUAGE = PCL3GUI\r\n";
        const size_t start = text.rfind(language, first) + language.size();
        EXPECT_EQ(text.substr(start, first - start), text.substr(first, second - first));
        EXPECT_EQ(job.pages[1].rowsSent, 0u);
        // 200 dots down: four bands of 64 rows at 300 dpi, of 128 at 600.
        EXPECT_EQ(job.pages[1].offsetRows, 256u * resolution / 300);
    }
}

TEST(PCL3GUIComposer, FullPagesStartAndEndOnRowsOfImage) {
    // The fixture of the case above really paints the first and the last
    // row of every page, so that a seed row carried over would show.
    Pages pages;
    pages.Add(358, 256).Add(358, 256);
    const JobRun run = RunJob(kFullPages, pages.documents);
    const std::vector<unsigned char> white(716 * 3, 0xFF);
    ASSERT_EQ(run.paintedRows.size(), 2u);
    for (const auto& rows : run.paintedRows) {
        ASSERT_EQ(rows.size(), 512u);
        EXPECT_NE(rows.front(), RowDigest(white.data(), 716));
        EXPECT_NE(rows.back(), RowDigest(white.data(), 716));
    }
}

// The page geometry of Letter (2550 x 3300 dots).
TEST(PCL3GUIComposer, LaysOutLetterPagesAtEachResolution) {
    struct Case {
        const char* name;
        int32_t margin;
        uint32_t resolution;
        int32_t paperWidth, paperHeight;  // after preparation
        uint32_t bandHeight, bandCount;
        int32_t rasterWidth;
        VPC_POSITION start;  // in 300-dpi dots
    };
    const Case cases[] = {
        {"600 dpi with margins", 50, 600, 2550, 3300, 128, 52, 5100, {25, 25}},
        {"600 dpi borderless", 0, 600, 2608, 3358, 128, 53, 5216, {0, 0}},
        {"300 dpi with margins", 50, 300, 2550, 3300, 64, 52, 2550, {25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pages pages;
        pages.Add(200, 150);
        JobSetup setup;
        setup.width = 2550;
        setup.height = 3300;
        setup.margin = c.margin;
        setup.resolution = c.resolution;
        const JobRun run = RunJob(setup, pages.documents);
        ASSERT_EQ(run.result, 1);
        ASSERT_EQ(run.job.error, "");
        EXPECT_EQ(run.paperWidth, c.paperWidth);
        EXPECT_EQ(run.paperHeight, c.paperHeight);
        EXPECT_EQ(run.bandHeight, c.bandHeight);
        EXPECT_EQ(run.bandCount, c.bandCount);
        EXPECT_EQ(run.start.x, c.start.x);
        EXPECT_EQ(run.start.y, c.start.y);
        ASSERT_EQ(run.job.pages.size(), 1u);
        EXPECT_EQ(run.job.pages[0].rasterWidth, c.rasterWidth);
        EXPECT_EQ(run.job.pages[0].Height(), c.bandHeight * c.bandCount);
        ASSERT_EQ(run.decodedRows.size(), 1u);
        EXPECT_EQ(run.decodedRows[0], run.paintedRows[0]);
    }
}

// Jobs the printer cannot be sent: refused with error 99 before the output
// is opened.
TEST(PCL3GUIComposer, RefusesJobsItCannotPrintBeforeOpeningTheOutput) {
    struct Case {
        const char* name;
        std::function<void(PrintOptionSet&)> change;
    };
    const auto resolution = [](uint32_t x, uint32_t y) {
        return [x, y](PrintOptionSet& o) { o.Add(Resolution(x, y)); };
    };
    const auto paper = [](int32_t width, int32_t height, int32_t margin, int type = 1) {
        return [=](PrintOptionSet& o) {
            o.Add(Media(1, type, {width, height}, {margin, margin, margin, margin}, 0));
        };
    };
    const Case cases[] = {
        {"1200 dpi", resolution(1200, 1200)},
        {"150 dpi", resolution(150, 150)},
        {"0 dpi", resolution(0, 0)},
        {"600 x 300 dpi", resolution(600, 300)},
        {"300 x 600 dpi", resolution(300, 600)},
        {"no Media", [](PrintOptionSet& o) { o.Remove(IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA); }},
        {"no Chromaticity",
         [](PrintOptionSet& o) { o.Remove(IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY); }},
        {"paper without width", paper(0, 3300, 50)},
        {"paper without height", paper(2550, 0, 50)},
        {"negative paper", paper(-2550, 3300, 50)},
        {"width that wraps at 600 dpi", paper(1 << 30, 3300, 50)},
        {"height that wraps at 600 dpi", paper(2550, 1 << 30, 50)},
        {"borderless width that wraps", paper(INT32_MAX - 20, 3300, 0)},
        {"bands beyond the job's memory", paper(5000, 3300, 50)},
        {"media type outside the table", paper(2550, 3300, 50, 2)},
        {"photo paper type 67", paper(2550, 3300, 50, 67)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintOptionSet options;
        Fill(options, JobSetup{});
        c.change(options);
        vpc_test::MemoryOutputStream stream;
        vpc_test::StatusRecorder status;
        std::atomic<int32_t> flag{1};
        Pages pages;
        pages.Add(10, 10);
        PCL3GUIComposer composer(options, stream, flag, status);
        EXPECT_EQ(composer.generate(pages.documents), 0);
        EXPECT_EQ(status.Events(), (Events{{kError, 99}}));
        EXPECT_EQ(stream.OpenCalls(), 0);
        EXPECT_TRUE(stream.Bytes().empty());
    }
}

TEST(PCL3GUIComposer, AcceptsTheLargestPaperItsBandsFit) {
    // A3 borderless at 600 dpi, and a paper of 4500 dots across.
    for (int32_t width : {3508, 4500}) {
        Pages pages;
        pages.Add(30, 20);
        JobSetup setup;
        setup.width = width;
        setup.height = 300;
        setup.margin = width == 3508 ? 0 : 50;
        const JobRun run = RunJob(setup, pages.documents);
        EXPECT_EQ(run.result, 1) << width;
        EXPECT_EQ(run.job.error, "") << width;
    }
}

TEST(PCL3GUIComposer, ReportsAFailedOutputAndWritesNoEnd) {
    Pages pages;
    pages.Add(120, 80).Add(90, 140);
    const JobRun whole = RunJob(JobSetup{}, pages.documents);
    ASSERT_EQ(whole.result, 1);
    const int buffers = static_cast<int>((whole.bytes.size() + 1023) / 1024);
    // In the padding, in the page set-up, in the rows, at the very end.
    for (int n : {1, 11, 12, buffers / 2, buffers - 1, buffers}) {
        SCOPED_TRACE("failing buffer " + std::to_string(n));
        const JobRun run = RunJob(JobSetup{}, pages.documents,
                                  [n](vpc_test::MemoryOutputStream& s) { s.FailWritesFrom(n); });
        EXPECT_EQ(run.result, 0);
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(run.events.back(), (vpc_test::StatusRecorder::Event{kError, 4}));
        // The end-of-job notification may come (it precedes the trailer), but
        // the trailer is not out, and every error is the output's.
        for (const auto& e : run.events) EXPECT_TRUE(e.first != kError || e.second == 4) << e.second;
        EXPECT_FALSE(run.job.endOfJob);
    }
}

TEST(PCL3GUIComposer, ACancelDuringAPageStopsItsBands) {
    Pages pages;
    pages.Add(120, 300).Add(90, 140);
    JobSetup setup;
    setup.height = 400;
    const JobRun run =
        RunJob(setup, pages.documents, nullptr, [](RecordingComposer& composer, std::atomic<int32_t>& flag) {
            composer.afterBand = [&flag](int band) {
                if (band == 1) flag = 0;
            };
        });
    EXPECT_EQ(run.result, 0);
    ASSERT_EQ(run.bandHasImage.size(), 1u);
    EXPECT_EQ(run.bandHasImage[0].size(), 2u);
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), vpc_test::StatusRecorder::Event{kCanceled, 0}),
              1);
    EXPECT_EQ(
        std::count_if(run.events.begin(), run.events.end(), [](const auto& e) { return e.first == kEndJob; }),
        0);
}

TEST(PCL3GUIComposer, RefusesADocumentThatIsNotAPage) {
    vpc_test::LogCapture log;
    PrintOptionSet options;
    Fill(options, JobSetup{});
    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder status;
    std::atomic<int32_t> flag{1};
    PCL3GUIComposer composer(options, stream, flag, status);
    ASSERT_EQ(composer.prepareToPrint(), 1);
    const PageData::DirectPrintDoc document(Common::Util::VPC_String("/tmp/x.pdf"),
                                            PageData::DirectPrintDoc::DIRECTPRINT_TYPE_PDF, 1, 1);
    EXPECT_EQ(composer.beginPage(1, &document, 1), 0);
    EXPECT_EQ(composer.printPage(&document), 0);
    EXPECT_EQ(composer.endPage(1, &document, 1), 0);
    EXPECT_EQ(status.Events(),
              (Events{{kBeginPage, 1}, {kError, 99}, {kError, 99}, {kEndPage, 1}, {kError, 99}}));
    EXPECT_TRUE(log.Contains("Error - Document this is not Page\n"));
    EXPECT_TRUE(stream.Bytes().empty());
}

}  // namespace
