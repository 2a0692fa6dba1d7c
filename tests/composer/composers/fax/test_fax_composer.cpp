// The FAX composer: whole jobs into a temporary folder, each page file read
// back with libtiff (and tiffinfo) as the independent witness; the page
// geometry and band figures of A4 in both qualities; copies, collation and
// duplex backs; the options refused before any file is made; page files
// that cannot be written; cancel; and a job through PrintJob that writes
// nothing to its output stream.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "composer/composers/fax/FAXComposer.h"
#include "composer/job/PrintJob.h"
#include "composer/options/Media.h"
#include "composer/options/PDLType.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/ImageController.h"
#include "fax_reader.h"
#include "file_size_limit.h"
#include "imagelib/scaler/AdaptiveScaler.h"
#include "imagelib/scaler/BilinearScaler.h"
#include "log_capture.h"
#include "memory_output_stream.h"
#include "status_recorder.h"
#include "temp_path.h"

namespace fs = std::filesystem;
using namespace VelmoraPDLComposer;
using namespace VelmoraPDLComposer::PrintOptionAttribute;
using PageData::BufferImageData;
using PageData::DocumentSet;
using PageData::ImageData;
using PageData::Page;
using PDLComposer::FAXComposer::FAXComposer;

namespace {

constexpr int32_t kA4Width = 2480;  // dots at 300 dpi
constexpr int32_t kA4Height = 3507;

// The test picture, 600 x 800 RGB on white: a black rectangle, a pure blue
// and a pure red patch, and a gray ramp from black to white across.
constexpr uint32_t kPicWidth = 600;
constexpr uint32_t kPicHeight = 800;
struct Box {
    uint32_t x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};
constexpr Box kBlackBox = {100, 100, 300, 250};
constexpr Box kBluePatch = {350, 100, 550, 250};
constexpr Box kRedPatch = {350, 300, 550, 450};
constexpr Box kRamp = {0, 520, 600, 760};

bool In(const Box& b, uint32_t x, uint32_t y) {
    return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
}

std::vector<unsigned char> Picture() {
    const uint32_t stride = (kPicWidth * 3 + 3) / 4 * 4;
    std::vector<unsigned char> px(size_t{stride} * kPicHeight, 0xFF);
    for (uint32_t y = 0; y < kPicHeight; ++y)
        for (uint32_t x = 0; x < kPicWidth; ++x) {
            unsigned char* p = &px[size_t{y} * stride + 3 * x];
            if (In(kBlackBox, x, y)) {
                p[0] = p[1] = p[2] = 0;
            } else if (In(kBluePatch, x, y)) {
                p[0] = 0, p[1] = 0, p[2] = 255;
            } else if (In(kRedPatch, x, y)) {
                p[0] = 255, p[1] = 0, p[2] = 0;
            } else if (In(kRamp, x, y)) {
                p[0] = p[1] = p[2] = static_cast<unsigned char>(x * 255 / (kPicWidth - 1));
            }
        }
    return px;
}

// A composer whose figures and laid-out pages the tests can read; it
// records the fax lines read after each band step.
class ProbeComposer : public FAXComposer {
  public:
    using FAXComposer::FAXComposer;
    using FAXComposer::getBandBaseInfo;
    using FAXComposer::getDPIY;
    using FAXComposer::getFaxRealHeight;

    int completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines, int rowStride,
                                  int hasImage) override {
        const int ok =
            FAXComposer::completedToMakeBandDataFB(bandIndex, bandData, width, lines, rowStride, hasImage);
        linesAfterBand.push_back(m_nFaxLinesRead);
        bandLines.push_back(m_nReceivedLines);
        return ok;
    }
    int printBlankPage() override {
        ++blankPages;
        return FAXComposer::printBlankPage();
    }
    int endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override {
        linesBeforeEnd = m_nFaxLinesWritten;
        const int ok = FAXComposer::endPage(pageNo, document, copies);
        pageLines.push_back(m_nFaxLinesWritten);
        return ok;
    }

    uint32_t faxHeight() const { return m_nFaxHeight; }
    uint32_t bandCount() const { return m_nBandCount; }
    uint32_t readBufferLines() const { return m_nReadBufferLines; }
    const DocumentSet& laid() const { return m_documentSet; }

    std::vector<uint32_t> linesAfterBand;  // m_nFaxLinesRead after each band of the job
    std::vector<uint32_t> bandLines;       // m_nReceivedLines after each band
    std::vector<uint32_t> pageLines;       // fax lines each page handed to the encoder
    uint32_t linesBeforeEnd = 0;
    int blankPages = 0;
};

class FaxJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder = vpc_test::UniqueTempPath(
            "fax_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_picture = Picture();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A4 (or the given media) with the FAX type info into the test folder.
    PrintOptionSet Options(int quality, const Media& media = Media(Media::MEDIASIZE_A4, {kA4Width, kA4Height},
                                                                   {50, 50, 50, 50}, 0)) {
        PrintOptionSet options;
        EXPECT_TRUE(options.Add(media));
        const FAXTypeInfo fax(static_cast<FAXTypeInfo::Enum_QualityType>(quality), m_folder.c_str(), "P");
        EXPECT_TRUE(options.Add(PDLType(PDLType::PDLTYPE_FAX, fax)));
        return options;
    }

    // `pages` pages, each the test picture.
    DocumentSet Documents(int pages) {
        DocumentSet set;
        const BufferImageData image(m_picture.data(), static_cast<uint32_t>(m_picture.size()), kPicWidth,
                                    kPicHeight, BufferImageData::COLORSPACE_RGB, ImageData::IMAGE_ROTATE_0);
        for (int i = 0; i < pages; ++i) {
            Page page;
            EXPECT_TRUE(page.Add(image));
            EXPECT_TRUE(set.Add(page));
        }
        return set;
    }

    // The names of the files in the folder, sorted.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string m_folder;
    std::vector<unsigned char> m_picture;
    vpc_test::MemoryOutputStream m_stream;
    vpc_test::StatusRecorder m_status;
    std::atomic<int32_t> m_continue{1};
};

// The laid-out image of the first sheet.
const PageData::PrintLayoutInfo& FirstLayout(const DocumentSet& set) {
    PageData::DocumentSetIterator* it = set.CreateIterator();
    const auto* page = static_cast<const Page*>(it->Next());
    PageData::DeleteIterator(it);
    PageData::PageIterator* images = page->CreateIterator();
    const auto* image = static_cast<const ImageData*>(images->Next());
    PageData::DeleteIterator(images);
    return *image->GetPrintLayoutInfo();
}

// Where a box of the picture lands on the fax page: across as the layout
// placed it in the frame buffer's pixels, down scaled from the painted lines
// to the fax lines.
Box OnFaxPage(const Box& b, const PageData::PrintLayoutInfo& layout, double linesPerPaintedLine) {
    const VPC_AREA& area = layout.GetDrawArea();
    const double sx = double(layout.GetSizeDestImage().width) / kPicWidth;
    const double sy = double(layout.GetSizeDestImage().height) / kPicHeight;
    auto across = [&](uint32_t v) { return static_cast<uint32_t>(area.x + v * sx + 0.5); };
    auto down = [&](uint32_t v) {
        return static_cast<uint32_t>((area.y + v * sy) * linesPerPaintedLine + 0.5);
    };
    return {across(b.x0), down(b.y0), across(b.x1), down(b.y1)};
}

double BlackShare(const vpc_test::FaxPage& page, const Box& b) {
    // Inset by 3 pixels: the edges blend with the white around.
    const Box in = {b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3};
    return double(page.blackIn(in.x0, in.y0, in.x1, in.y1)) / (double(in.x1 - in.x0) * (in.y1 - in.y0));
}

// The edges of the solid black area found near `expected`: the first and
// last rows and columns in which most pixels of the box's span are black.
Box FoundBlackBox(const vpc_test::FaxPage& page, const Box& expected) {
    const uint32_t margin = 12;
    Box found = {UINT32_MAX, UINT32_MAX, 0, 0};
    for (uint32_t y = expected.y0 - margin; y < expected.y1 + margin; ++y) {
        const uint64_t n = page.blackIn(expected.x0, y, expected.x1, y + 1);
        if (n * 2 > expected.x1 - expected.x0) found.y0 = std::min(found.y0, y), found.y1 = y + 1;
    }
    for (uint32_t x = expected.x0 - margin; x < expected.x1 + margin; ++x) {
        const uint64_t n = page.blackIn(x, expected.y0, x + 1, expected.y1);
        if (n * 2 > expected.y1 - expected.y0) found.x0 = std::min(found.x0, x), found.x1 = x + 1;
    }
    return found;
}

std::string TiffInfo(const std::string& path) {
    std::string out;
    if (FILE* p = ::popen(("tiffinfo " + path + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

using vpc_test::FileSizeLimit;

std::vector<long> Progress(const vpc_test::StatusRecorder& status) {
    std::vector<long> values;
    for (const auto& e : status.Events())
        if (e.first == 3) values.push_back(e.second);
    return values;
}

}  // namespace

// One page in each quality and with each scaler, reduced and enlarged to the
// fax lines, and pages whose last band is short: libtiff finds one Group 4
// page of the fax size and resolution, min-is-white, 1 bit; tiffinfo agrees;
// the black rectangle lies where the layout placed it; the blue and red
// patches are as dark as their own gray (so the painted blue, green, red
// bytes are read in that order); the ramp darkens from right to left. Every
// fax line was read from the bands and encoded. An old file of the same name
// is overwritten.
TEST_F(FaxJobTest, WholePagesReadBackByLibtiff) {
    const struct {
        const char* what;
        int quality;
        int scaleMode;  // -1: no ColorScaleMode option
        int32_t mediaHeight;
        uint32_t lines;
        float yRes;
    } cases[] = {
        {"standard, bilinear", 1, -1, kA4Height, 1179, 98},
        {"fine, bilinear", 2, 0, kA4Height, 2383, 196},
        {"standard, adaptive", 1, 1, kA4Height, 1179, 98},
        {"fine, adaptive", 2, 1, kA4Height, 2383, 196},
        // 2440 painted lines: the last band holds 8, fewer than the rows
        // copied aside after each band.
        {"fine, a last band of 8 lines", 2, -1, 3502, 2383, 196},
        // Last bands of 1 to 4 lines (2433, 3458, 3459 and 3460 painted
        // lines): the page end reads rows of the band before as well.
        {"standard, a last band of 1 line", 1, -1, 3492, 1179, 98},
        {"fine, a last band of 2 lines", 2, -1, 4963, 2383, 196},
        {"standard, a last band of 3 lines", 1, -1, 4965, 1179, 98},
        {"standard, a last band of 4 lines", 1, -1, 4966, 1179, 98},
        // Fewer painted lines than fax lines (1114, 1537 and 1672): each
        // scaler enlarges, the adaptive one looking further ahead.
        {"standard, bilinear, enlarging", 1, -1, 1600, 1179, 98},
        {"fine, bilinear, enlarging", 2, 0, 2206, 2383, 196},
        {"standard, adaptive, enlarging", 1, 1, 1600, 1179, 98},
        {"fine, adaptive, enlarging", 2, 1, 1600, 2383, 196},
        {"fine, adaptive, enlarging a little", 2, 1, 2400, 2383, 196},
        // 6967 painted lines, 5.9 to each fax line: the reader lags more
        // than 10 painted lines behind the end of each band.
        {"standard, bilinear, a tall page", 1, -1, 10000, 1179, 98},
        {"standard, adaptive, a tall page", 1, 1, 10000, 1179, 98},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p1 = vpc_test::FaxPagePath(m_folder, "P", 1);
        std::ofstream(p1) << "an old page file, longer than nothing";
        PrintOptionSet options =
            Options(c.quality, Media(Media::MEDIASIZE_A4, {kA4Width, c.mediaHeight}, {50, 50, 50, 50}, 0));
        if (c.scaleMode >= 0) {
            ASSERT_TRUE(options.Add(ColorScaleMode(c.scaleMode)));
        }
        vpc_test::StatusRecorder status;
        ProbeComposer composer(options, m_stream, m_continue, status);
        const DocumentSet documents = Documents(1);
        ASSERT_EQ(1, composer.generate(documents));
        EXPECT_EQ(0, status.Count(7));
        EXPECT_EQ(c.lines, composer.pageLines.at(0));

        const vpc_test::FaxJob job = vpc_test::ReadFaxJob(m_folder, "P");
        EXPECT_TRUE(job.problems.empty()) << job.problems.front();
        ASSERT_EQ(1u, job.pages.size());
        EXPECT_EQ((std::set<std::string>{"P1"}), Files());
        const vpc_test::FaxPage& page = job.pages[0];
        EXPECT_EQ(1728u, page.width);
        EXPECT_EQ(c.lines, page.height);
        EXPECT_EQ(203.0f, page.xResolution);
        EXPECT_EQ(c.yRes, page.yResolution);
        EXPECT_EQ(COMPRESSION_CCITTFAX4, page.compression);
        EXPECT_EQ(PHOTOMETRIC_MINISWHITE, page.photometric);
        EXPECT_EQ(1, page.bitsPerSample);
        EXPECT_EQ(1, page.samplesPerPixel);
        EXPECT_EQ(1, page.directories);
        EXPECT_EQ(1u, page.strips);

        const std::string info = TiffInfo(p1);
        EXPECT_NE(std::string::npos, info.find("Image Width: 1728 Image Length: " + std::to_string(c.lines)))
            << info;
        EXPECT_NE(std::string::npos, info.find("Resolution: 203, " + std::to_string(int(c.yRes)))) << info;
        EXPECT_NE(std::string::npos, info.find("Compression Scheme: CCITT Group 4")) << info;
        EXPECT_NE(std::string::npos, info.find("Photometric Interpretation: min-is-white")) << info;

        const double down = double(c.lines) / composer.faxHeight();
        const PageData::PrintLayoutInfo& layout = FirstLayout(composer.laid());
        const Box expected = OnFaxPage(kBlackBox, layout, down);
        const Box found = FoundBlackBox(page, expected);
        EXPECT_NEAR(expected.x0, found.x0, 2);
        EXPECT_NEAR(expected.x1, found.x1, 2);
        EXPECT_NEAR(expected.y0, found.y0, 2);
        EXPECT_NEAR(expected.y1, found.y1, 2);
        EXPECT_GT(BlackShare(page, expected), 0.99);
        // The encoder's error diffusion takes gray 16 for black: a patch of
        // gray g comes out about (255 - g) / 239 black. Blue weighs 29 of 256
        // in the gray and red 77, so read the other way round they would
        // trade their shares.
        auto share = [](double gray) { return (255 - gray) / 239; };
        EXPECT_NEAR(share(29), BlackShare(page, OnFaxPage(kBluePatch, layout, down)), 0.02);
        EXPECT_NEAR(share(77), BlackShare(page, OnFaxPage(kRedPatch, layout, down)), 0.02);
        // The ramp's darkest and lightest fifths, of mean gray 25.5 and 229.5.
        const Box ramp = OnFaxPage(kRamp, layout, down);
        const uint32_t fifth = (ramp.x1 - ramp.x0) / 5;
        EXPECT_NEAR(share(25.5), BlackShare(page, {ramp.x0, ramp.y0, ramp.x0 + fifth, ramp.y1}), 0.03);
        EXPECT_NEAR(share(229.5), BlackShare(page, {ramp.x1 - fifth, ramp.y0, ramp.x1, ramp.y1}), 0.03);
        // White above the picture and in the page margin.
        EXPECT_EQ(0u, page.blackIn(0, 0, page.width, expected.y0 - 40));
    }
}

// The figures of A4 (2480 x 3507 dots): a painted page of 2443 lines in 20
// bands, the last with 11; read buffers of 71 and 134 rows of 5184 bytes;
// the first band step reads 60 and 122 fax lines, the page end the last 1
// and 2; progress 0, 5, ..., 95.
TEST_F(FaxJobTest, A4Figures) {
    const struct {
        int quality;
        uint32_t lines, readBuffer, firstStep, lastLines, dpiY;
    } cases[] = {
        {1, 1179, 71, 60, 1, 98},
        {2, 2383, 134, 122, 2, 196},
        {3, 2383, 134, 122, 2, 196},  // any quality but 1 is fine
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        PrintOptionSet options = Options(c.quality);
        vpc_test::StatusRecorder status;
        ProbeComposer composer(options, m_stream, m_continue, status);
        EXPECT_EQ(1728u, composer.getFaxWidth());
        EXPECT_EQ(2443u, composer.getFaxHeight());
        EXPECT_DOUBLE_EQ(1728.0 / 2480, composer.getScaleRateX());
        EXPECT_DOUBLE_EQ(2443.0 / 3507, composer.getScaleRateY());
        EXPECT_DOUBLE_EQ(double(c.lines) / 3507, composer.getRealScaleRateY());
        EXPECT_EQ(c.lines, composer.getFaxRealHeight());
        EXPECT_EQ(c.dpiY, composer.getDPIY());
        uint32_t count = 0, widthBytes = 0;
        composer.getBandBaseInfo(2443, 1728, count, widthBytes);
        EXPECT_EQ(20u, count);
        EXPECT_EQ(224u, widthBytes);  // 1792 pixels

        const DocumentSet documents = Documents(1);
        ASSERT_EQ(1, composer.generate(documents));
        EXPECT_EQ(2443u, composer.faxHeight());
        EXPECT_EQ(20u, composer.bandCount());
        EXPECT_EQ(c.readBuffer, composer.readBufferLines());
        ASSERT_EQ(20u, composer.linesAfterBand.size());
        EXPECT_EQ(c.firstStep, composer.linesAfterBand.front());
        EXPECT_EQ(2443u - 2432u, composer.bandLines[19] - composer.bandLines[18]);
        EXPECT_EQ(c.lines - c.lastLines, composer.linesAfterBand.back());
        EXPECT_EQ(c.lines - c.lastLines, composer.linesBeforeEnd);
        EXPECT_EQ(c.lines, composer.pageLines.at(0));
        std::vector<long> expected;
        for (long p = 0; p < 100; p += 5) expected.push_back(p);
        EXPECT_EQ(expected, Progress(status));
    }
}

// One file per printed page, numbered over all copies; the blank back that
// duplex puts between copies of an odd page count makes no file and takes no
// number. The band counter on standard output goes on over pages and jobs.
TEST_F(FaxJobTest, CopiesCollationAndDuplexBacks) {
    const struct {
        const char* what;
        int pages, copies, collate, duplex, blanks;
        std::vector<long> begunPages;  // and their files, P1, P2, ...
    } cases[] = {
        {"two pages, two collated copies", 2, 2, 2, -1, 0, {1, 2, 3, 4}},
        {"two pages, two copies of each page", 2, 2, 1, -1, 0, {1, 2}},
        {"two pages, two collated duplex copies", 2, 2, 2, 1, 0, {1, 2, 3, 4}},
        {"one page, two collated duplex copies", 1, 2, 2, 1, 1, {1, 2}},
        {"three pages, three collated duplex copies", 3, 3, 2, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : Files()) fs::remove(fs::path(m_folder) / name);
        PrintOptionSet options = Options(1);
        ASSERT_TRUE(options.Add(Copies(static_cast<uint16_t>(c.copies))));
        ASSERT_TRUE(options.Add(Collate(c.collate)));
        if (c.duplex >= 0) {
            ASSERT_TRUE(options.Add(Duplex(c.duplex)));
        }
        vpc_test::StatusRecorder status;
        ProbeComposer composer(options, m_stream, m_continue, status);
        const DocumentSet documents = Documents(c.pages);
        ::testing::internal::CaptureStdout();
        const int result = composer.generate(documents);
        const std::string out = ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(1, result);
        std::vector<long> begun;
        for (const auto& e : status.Events())
            if (e.first == 2) begun.push_back(e.second);
        EXPECT_EQ(c.begunPages, begun);
        EXPECT_EQ(c.blanks, composer.blankPages);
        std::set<std::string> files;
        for (long page : c.begunPages) files.insert("P" + std::to_string(page));
        EXPECT_EQ(files, Files());
        const vpc_test::FaxJob job = vpc_test::ReadFaxJob(m_folder, "P");
        EXPECT_TRUE(job.problems.empty());
        EXPECT_EQ(files.size(), job.pages.size());

        // "nTotalCnt = N\r\n" after every band, N never going back.
        std::vector<long> counts;
        for (size_t at = out.find("nTotalCnt = "); at != std::string::npos;
             at = out.find("nTotalCnt = ", at + 1))
            counts.push_back(std::stol(out.substr(at + 12)));
        EXPECT_EQ(20 * begun.size(), counts.size());
        EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
        EXPECT_NE(std::string::npos, out.find("\r\n"));
        static long s_lastCount = 0;
        ASSERT_FALSE(counts.empty());
        EXPECT_GT(counts.front(), s_lastCount);
        s_lastCount = counts.back();
    }
}

TEST_F(FaxJobTest, ScalerFollowsColorScaleMode) {
    const struct {
        int mode;  // -1: no option
        bool adaptive;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        PrintOptionSet options = Options(1);
        if (c.mode >= 0) {
            ASSERT_TRUE(options.Add(ColorScaleMode(c.mode)));
        }
        // The FAX composer's reader takes the scaler the image controllers choose.
        const LumImgLib::SharedPtr<LumImgLib::Scaler> scaler =
            VelmoraPDLComposer::PageDataController::ImageController::CreateScaler(options);
        EXPECT_EQ(c.adaptive, dynamic_cast<LumImgLib::AdaptiveScaler*>(scaler.get()) != nullptr) << c.mode;
        EXPECT_EQ(!c.adaptive, dynamic_cast<LumImgLib::BilinearScaler*>(scaler.get()) != nullptr) << c.mode;
    }
}

// Options that cannot make a fax page are refused in the preparation, with
// error 99, before the output is opened and before any file is made.
TEST_F(FaxJobTest, RefusedBeforeAnyFile) {
    const std::string file = m_folder + "/not_a_folder";
    const struct {
        const char* what;
        bool media, pdlType, faxInfo;
        int paper;
        int32_t width, height;
        std::string folder;
    } cases[] = {
        {"no Media option", false, true, true, 9, kA4Width, kA4Height, m_folder},
        {"paper outside the fax table", true, true, true, Media::MEDIASIZE_TABLOID, 3300, 5100, m_folder},
        {"paper size 0", true, true, true, 0, kA4Width, kA4Height, m_folder},
        {"media width 0", true, true, true, 9, 0, kA4Height, m_folder},
        {"negative media height", true, true, true, 9, kA4Width, -5, m_folder},
        {"no PDL type option", true, false, true, 9, kA4Width, kA4Height, m_folder},
        {"no FAX type info", true, true, false, 9, kA4Width, kA4Height, m_folder},
        {"fax height 1", true, true, true, 9, kA4Width, 2, m_folder},
        {"a page stretched past the image memory", true, true, true, 9, kA4Width, 100, m_folder},
        {"a raw page past 2^31 bytes", true, true, true, 9, 1, 250000, m_folder},
        {"empty folder", true, true, true, 9, kA4Width, kA4Height, ""},
        {"missing folder", true, true, true, 9, kA4Width, kA4Height, m_folder + "/missing"},
        {"a file for a folder", true, true, true, 9, kA4Width, kA4Height, file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file) << "x";
        PrintOptionSet options;
        if (c.media) {
            ASSERT_TRUE(options.Add(Media(c.paper, {c.width, c.height}, {0, 0, 0, 0}, 0)));
        }
        if (c.pdlType && c.faxInfo) {
            ASSERT_TRUE(options.Add(PDLType(
                PDLType::PDLTYPE_FAX, FAXTypeInfo(FAXTypeInfo::QUALITYTYPE_FINE, c.folder.c_str(), "P"))));
        } else if (c.pdlType) {
            ASSERT_TRUE(options.Add(PDLType(PDLType::PDLTYPE_FAX)));
        }
        vpc_test::StatusRecorder status;
        vpc_test::MemoryOutputStream stream;
        ProbeComposer composer(options, stream, m_continue, status);
        const DocumentSet documents = Documents(1);
        EXPECT_EQ(0, composer.generate(documents));
        EXPECT_EQ((std::vector<vpc_test::StatusRecorder::Event>{{7, 99}}), status.Events());
        EXPECT_EQ(0, stream.OpenCalls());
        EXPECT_EQ((std::set<std::string>{"not_a_folder"}), Files());
        EXPECT_FALSE(fs::exists("/P1"));
    }
}

// A page file that cannot be created, or whose bytes do not all reach the
// disk, ends the job with error 99 and without the page's end, and leaves
// no file of its own in the folder, even while the composer lives.
TEST_F(FaxJobTest, PageFilesThatCannotBeWritten) {
    // The size of a sound page file, to let a later one stop short of it.
    uint64_t pageSize = 0;
    {
        PrintOptionSet options = Options(1);
        ProbeComposer composer(options, m_stream, m_continue, m_status);
        const DocumentSet documents = Documents(1);
        ASSERT_EQ(1, composer.generate(documents));
        pageSize = fs::file_size(vpc_test::FaxPagePath(m_folder, "P", 1));
        fs::remove(vpc_test::FaxPagePath(m_folder, "P", 1));
    }
    const struct {
        const char* what;
        const char* prefix;
        uint64_t fileLimit;  // the largest file the process may write, 0 for no limit
        const char* logged;  // the line that says where it failed
    } cases[] = {
        {"a prefix naming a missing folder", "missing/P", 0, "cannot be created"},
        {"a disk full from the first byte", "P", 1, "the FAX encoder does not start"},
        // The rows fit, the directory written last does not: only the
        // encoder's finish sees it.
        {"a disk full at the page's end", "P", pageSize - 16, "the page file could not be completed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintOptionSet options;
        ASSERT_TRUE(options.Add(Media(Media::MEDIASIZE_A4, {kA4Width, kA4Height}, {50, 50, 50, 50}, 0)));
        ASSERT_TRUE(options.Add(PDLType(PDLType::PDLTYPE_FAX, FAXTypeInfo(FAXTypeInfo::QUALITYTYPE_STANDARD,
                                                                          m_folder.c_str(), c.prefix))));
        vpc_test::StatusRecorder status;
        vpc_test::LogCapture log;
        ProbeComposer composer(options, m_stream, m_continue, status);
        const DocumentSet documents = Documents(2);
        {
            FileSizeLimit limit(c.fileLimit);
            EXPECT_EQ(0, composer.generate(documents));
        }
        EXPECT_EQ(1, status.Count(7, 99));
        EXPECT_EQ(1, status.Count(7));
        EXPECT_EQ(0, status.Count(4));  // no page ended
        EXPECT_EQ(0, status.Count(5));  // nor the job
        EXPECT_EQ(1, status.Count(2));  // the second page was never begun
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(std::set<std::string>(), Files());
    }
}

// A job that stops after page 1 or in the middle of page 2, cancelled or
// failing: page 1's file stays whole, page 2 leaves no file, neither while
// the composer lives nor after, and the stop is notified.
TEST_F(FaxJobTest, StoppedJobsKeepOnlyFinishedPages) {
    enum Stop { kFailingBand, kCancelAfterPage1, kCancelInPage2 };
    // Clears the continue flag at the end of page 1, or at the progress
    // notification of 50 % of page 2.
    class Canceller : public vpc_test::StatusRecorder {
      public:
        Canceller(std::atomic<int32_t>& flag, Stop stop) : m_flag(flag), m_stop(stop) {}
        void Notify(const Enum_PrintingStatusType& type, long value) override {
            vpc_test::StatusRecorder::Notify(type, value);
            if (type == PRINTING_STATUSTYPE_BEGIN_PAGE) m_page = value;
            if (m_stop == kCancelAfterPage1 && type == PRINTING_STATUSTYPE_END_PAGE) m_flag = 0;
            if (m_stop == kCancelInPage2 && m_page == 2 && type == PRINTING_STATUSTYPE_PROGRESS &&
                value == 50)
                m_flag = 0;
        }

      private:
        std::atomic<int32_t>& m_flag;
        const Stop m_stop;
        long m_page = 0;
    };
    // Its band step fails at the given band of the job, as a read or an
    // encoder refusal would.
    class FailingComposer : public ProbeComposer {
      public:
        FailingComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                        const std::atomic<int32_t>& flag, IPrintingStatusMonitor& status, int failAt)
            : ProbeComposer(options, stream, flag, status), m_failAt(failAt) {}
        int completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines,
                                      int rowStride, int hasImage) override {
            if (m_bands++ == m_failAt) {
                notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
                return 0;
            }
            return ProbeComposer::completedToMakeBandDataFB(bandIndex, bandData, width, lines, rowStride,
                                                            hasImage);
        }

      private:
        const int m_failAt;
        int m_bands = 0;
    };
    const struct {
        const char* what;
        Stop stop;
    } cases[] = {
        {"a cancel after page 1", kCancelAfterPage1},
        {"a cancel in the middle of page 2", kCancelInPage2},
        {"a band step failing in the middle of page 2", kFailingBand},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : Files()) fs::remove(fs::path(m_folder) / name);
        m_continue = 1;
        Canceller status(m_continue, c.stop);
        PrintOptionSet options = Options(1);
        {
            // Band 30 of the job is band 10 of page 2.
            FailingComposer composer(options, m_stream, m_continue, status, c.stop == kFailingBand ? 30 : -1);
            const DocumentSet documents = Documents(3);
            EXPECT_EQ(0, composer.generate(documents));
            EXPECT_EQ((std::set<std::string>{"P1"}), Files());
        }
        EXPECT_EQ((std::set<std::string>{"P1"}), Files());
        const bool cancelled = c.stop != kFailingBand;
        EXPECT_EQ(cancelled ? 1 : 0, status.Count(6));
        EXPECT_EQ(cancelled ? 0 : 1, status.Count(7, 99));
        EXPECT_EQ(1, status.Count(4));  // only page 1 ended
        const vpc_test::FaxJob job = vpc_test::ReadFaxJob(m_folder, "P");
        EXPECT_TRUE(job.problems.empty());
        ASSERT_EQ(1u, job.pages.size());
        EXPECT_EQ(1179u, job.pages[0].height);
        const std::string info = TiffInfo(vpc_test::FaxPagePath(m_folder, "P", 1));
        EXPECT_EQ(std::string::npos, info.find("arning")) << info;
    }
}

// A link in the folder under a page's name is replaced by the page's file;
// nothing is written through it.
TEST_F(FaxJobTest, APageReplacesALinkUnderItsName) {
    const std::string target = m_folder + "/elsewhere";
    std::ofstream(target) << "not a page";
    ASSERT_EQ(0, ::symlink(target.c_str(), vpc_test::FaxPagePath(m_folder, "P", 1).c_str()));
    PrintOptionSet options = Options(1);
    ProbeComposer composer(options, m_stream, m_continue, m_status);
    const DocumentSet documents = Documents(1);
    ASSERT_EQ(1, composer.generate(documents));
    EXPECT_FALSE(fs::is_symlink(vpc_test::FaxPagePath(m_folder, "P", 1)));
    std::ifstream in(target);
    const std::string kept(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(kept == "not a page") << kept.size() << " bytes in the link's target";
    const vpc_test::FaxJob job = vpc_test::ReadFaxJob(m_folder, "P");
    EXPECT_TRUE(job.problems.empty());
    EXPECT_EQ(1u, job.pages.size());
}

// PDL type 5 through the print job: the pages go to files, not one byte to
// the output stream, which the frame still opens, tests and closes.
TEST_F(FaxJobTest, ThroughThePrintJobNothingReachesTheOutput) {
    PrintJob job(m_stream, m_status, 10000000u);
    job.Prepare(Options(2));
    DocumentSet documents = Documents(2);
    ASSERT_EQ(1, job.Print(&documents));
    EXPECT_EQ(0u, m_stream.Bytes().size());
    EXPECT_EQ(1, m_stream.OpenCalls());
    EXPECT_EQ(2, m_stream.IsConnectCalls());
    EXPECT_LE(1, m_stream.CloseCalls());
    EXPECT_EQ((std::set<std::string>{"P1", "P2"}), Files());
    using Events = std::vector<vpc_test::StatusRecorder::Event>;
    const Events& events = m_status.Events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ((Events{{0, 0}, {1, 2}, {2, 1}}), Events(events.begin(), events.begin() + 3));
    EXPECT_EQ((vpc_test::StatusRecorder::Event{5, 2}), events.back());
    EXPECT_EQ(1, m_status.Count(4, 1));
    EXPECT_EQ(1, m_status.Count(4, 2));
    EXPECT_EQ(0, m_status.Count(7));
    const vpc_test::FaxJob pages = vpc_test::ReadFaxJob(m_folder, "P");
    EXPECT_TRUE(pages.problems.empty());
    ASSERT_EQ(2u, pages.pages.size());
    EXPECT_EQ(2383u, pages.pages[1].height);
}
