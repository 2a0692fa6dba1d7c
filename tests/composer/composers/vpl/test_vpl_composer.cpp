// The VPL composer on whole jobs of image pages, read back by the test-side
// VPL reader. Every band the frame buffer hands over is recorded and run
// through a second colour pipeline in the test; the planes the reader
// decodes from the job must equal what that second run makes of the bands,
// for every version and compression pair, in colour and monochrome. Also:
// the job framing and page records, duplex blank pages and copies, the
// 300 and 600 dpi geometry and plane rows, progress, the options refused
// before anything is written, a colour page through a black-only layout,
// cancel from another thread, and a write failure in the middle of a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "colour/CVCMSInterface.h"
#include "composer/composers/vpl/VPLComposer.h"
#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/Page.h"
#include "memory_output_stream.h"
#include "status_recorder.h"
#include "tests/colour/cts_builder.h"
#include "vpl_reader.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using namespace VelmoraPDLComposer::PDLComposer::VPLComposer;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::DataStream::IPrintingStatusMonitor;
using VelmoraPDLComposer::PageData::BufferImageData;
using VelmoraPDLComposer::PageData::DirectPrintDoc;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::IDocument;
using VelmoraPDLComposer::PageData::ImageData;
using VelmoraPDLComposer::PageData::Page;
using Bytes = std::vector<uint8_t>;
using Events = std::vector<vpc_test::StatusRecorder::Event>;

// A test CTS file: an RGB to CMYK grid that takes the grey into black, so
// colours print as C, M, Y and black as K.
class TestColourTables {
  public:
    // The file exists for as long as this object does. JobOptions keeps a bare pointer to the
    // path, so the tables must outlive every job that uses them.
    TestColourTables() : m_file(Build()) {}
    const char* Path() const { return m_file.Path().c_str(); }

  private:
    static std::vector<uint8_t> Build() {
        vpc_test::CtsPayload grid;
        // The fourth field, 3 + 4913 * 4 = 19655, equals the number of 16-bit values that follow
        // the seven 32-bit ones: the three on the next line and four for each grid node. A
        // different grid size has to change both together.
        grid.U32(0).U32(0).U32(0).U32(3 + 17 * 17 * 17 * 4).U32(0).U32(0).U32(0);
        grid.U16(17).U16(4).U16(2);
        for (int r = 0; r < 17; ++r)
            for (int g = 0; g < 17; ++g)
                for (int b = 0; b < 17; ++b) {
                    // The 17 nodes step by 16, and the last one, 16 * 16 = 256, is capped to 255
                    // so that it stands for full intensity.
                    const int light[3] = {std::min(255, r * 16), std::min(255, g * 16),
                                          std::min(255, b * 16)};
                    // The grey share moves into black, and the colours keep what is left. Stored
                    // values are inverted: 65535 is no ink and 0 is full ink. Pure red gives
                    // 65535, 0, 0, 65535, which is magenta and yellow. A mid grey of 128 has black
                    // = 127, so its three colours come out at 65535 and K at 128 * 257 = 32896.
                    const int black = 255 - std::max({light[0], light[1], light[2]});
                    for (int v : light) grid.U16(static_cast<uint16_t>(std::min(255, v + black) * 257));
                    grid.U16(static_cast<uint16_t>((255 - black) * 257));
                }
        return vpc_test::CtsBuilder().Add(5, std::vector<uint8_t>(8, 0), grid).Build();
    }
    vpc_test::TempFile m_file;
};

// An RGB picture, rows padded to 4 bytes: colour bars (red, green, blue,
// black), a grey ramp and a white field with black strokes.
struct Picture {
    uint32_t width, height;
    Bytes pixels;

    Picture(uint32_t w, uint32_t h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, bool plain = false)
        : width(w), height(h), pixels(size_t{(w * 3 + 3) / 4 * 4} * h, 0xFF) {
        // The stride must match the size computed in the initialiser. A row of 230 pixels needs
        // 690 bytes and is padded to 692. The 0xFF fill whitens the padding and each pixel the
        // loop leaves alone.
        const size_t stride = (w * 3 + 3) / 4 * 4;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint8_t* p = &pixels[y * stride + x * 3];
                if (plain) {
                    p[0] = r, p[1] = g, p[2] = b;
                    continue;
                }
                // The top half is split into six columns: four solid bars, then two columns of
                // ramp. At a width of 230 the ramp begins at x = 154.
                const uint32_t bar = x * 6 / w;
                const uint8_t bars[4][3] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {0, 0, 0}};
                if (y < h / 2 && bar < 4) {
                    std::copy(bars[bar], bars[bar] + 3, p);
                } else if (y < h / 2) {
                    // The ramp runs from black at the top towards white; with a height of 150 it
                    // ends at 74 * 255 / 75 = 251. The division is never by zero, since y < h / 2
                    // already means that h / 2 is at least 1.
                    p[0] = p[1] = p[2] = static_cast<uint8_t>(y * 255 / (h / 2));
                } else if ((x / 3 + y / 5) % 7 == 0) {
                    p[0] = p[1] = p[2] = 0;
                }
            }
    }
    BufferImageData Image() const {
        return BufferImageData(pixels.data(), static_cast<uint32_t>(pixels.size()), width, height,
                               BufferImageData::COLORSPACE_RGB, ImageData::IMAGE_ROTATE_0);
    }
};

// A composer that records every band the frame buffer hands over, page by
// page, before it converts and writes it.
class RecordingComposer : public VPLComposer {
  public:
    struct Band {
        int index, width, lines, stride, hasImage;
        Bytes data;
    };
    using VPLComposer::VPLComposer;

    int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override {
        // The page's entry has to exist before the base class runs, because
        // completedToMakeBandDataFB adds to the last entry. Blank pages open one for the same
        // reason.
        m_pages.emplace_back();
        return VPLComposer::beginPage(pageNo, document, copies);
    }
    int printBlankPage() override {
        m_pages.emplace_back();
        return VPLComposer::printBlankPage();
    }
    int completedToMakeBandDataFB(int bandIndex, unsigned char* data, int width, int lines, int stride,
                                  int hasImage) override {
        // The band is copied in full, stride times lines, before the base class gets the buffer.
        // Whatever the conversion does with that memory, the test keeps the original input for its
        // second run.
        m_pages.back().push_back({bandIndex, width, lines, stride, hasImage,
                                  Bytes(data, data + static_cast<size_t>(stride) * lines)});
        return VPLComposer::completedToMakeBandDataFB(bandIndex, data, width, lines, stride, hasImage);
    }

    const std::vector<std::vector<Band>>& Pages() const { return m_pages; }
    uint32_t BandWidthByte() const { return m_nBandWidthByte; }
    uint32_t PrintableHeight() const { return m_nPrintableHeight; }
    uint32_t BandCount() const { return m_nBandCount; }
    int32_t ColorMode() const { return m_nColorMode; }
    int AllocatedPlanes() const { return m_nAllocatedPlanes; }

  private:
    std::vector<std::vector<Band>> m_pages;
};

// What the colour pipeline makes of a page's recorded bands, run again in
// the test: the planes of the page, each row `bandWidthByte` bytes, white
// where no band with an image wrote.
std::vector<Bytes> ExpectedPlanes(const std::vector<RecordingComposer::Band>& bands, const char* cts,
                                  bool colour, uint32_t pageLines, uint32_t bandWidthByte, uint32_t scale) {
    // The second run must be set up as the composer is: the same tables, the page height, and
    // either four planes or black alone. White is 0xFF because a clear bit is a dot of ink.
    const size_t count = colour ? 4 : 1;
    std::vector<Bytes> planes(count, Bytes(size_t{pageLines} * bandWidthByte, 0xFF));
    CVCMSInterface vcms;
    // The frame buffer's bands are BGR, although the pictures are handed over as RGB.
    EXPECT_TRUE(vcms.init(cts, BGR24, pageLines, colour ? KCMY1x4 : BLACK1));
    for (const auto& band : bands) {
        if (!band.hasImage) continue;
        // The recorded band is const and the source descriptor takes a writable pointer, so the
        // pipeline works on a copy.
        Bytes copy = band.data;
        SImageBufferDesc source{static_cast<uint32_t>(band.width), static_cast<uint32_t>(band.lines), 0,
                                copy.data()};
        // The output pointer starts as null and is set by process. If it is still null afterwards,
        // the band stays white in the expected planes.
        SImageBufferDesc out{source.width * scale, source.height * scale, 0, nullptr};
        EXPECT_TRUE(vcms.process(source, out));
        if (out.data == nullptr) continue;
        // Rows are rounded up to whole bytes, so 4724 dots take 591. The smaller of the two widths
        // is copied: the output row may be shorter than the plane's row, and the rest of that row
        // stays white.
        const size_t rowBytes = (out.width + 7) / 8, copyBytes = std::min<size_t>(rowBytes, bandWidthByte);
        for (size_t p = 0; p < count; ++p)
            for (size_t y = 0; y < out.height; ++y) {
                const size_t line = size_t(band.index) * 128 + y;
                if (line >= pageLines) break;
                std::copy_n(out.data + p * (out.size / count) + y * rowBytes, copyBytes,
                            planes[p].begin() + static_cast<long>(line * bandWidthByte));
            }
    }
    return planes;
}

size_t InkedDots(const Bytes& plane) {
    size_t n = 0;
    // Ink is a clear bit, so the byte is inverted before counting: 0xFE counts as one dot. The
    // inner cast is needed because ~ works on an int and would otherwise bring in 24 more set
    // bits.
    for (uint8_t v : plane) n += static_cast<size_t>(__builtin_popcount(static_cast<uint8_t>(~v)));
    return n;
}

// Media sizes are in 300 dpi dots at both resolutions, and the 50-dot margins come off each side.
// The default 612 x 484 leaves 512 x 384, which is 1024 x 768 at 600 dpi, or 6 bands of 128 lines.
// The default pair, version 2 with compression 2, is one that prints, so a test can change one
// field and know what caused the result.
struct JobOptions {
    int version = 2, compression = 2, widthAlign = 0;
    int chromaticity = 1;  // -1: no option
    int resolution = 600;  // 0: no option
    int resolutionY = 0;   // 0: as resolution
    int mediaWidth = 612, mediaHeight = 484, mediaType = Media::MEDIATYPE_NORMAL;
    int duplex = -1, copies = 0, collate = 0;
    const char* cts = "";
    bool typeInfo = true, media = true;
};

// Fields at their "no option" value are left out of the set and not added with a default, so the
// tests also reach the composer's handling of missing options. Copies and collate use 0 for this,
// duplex and chromaticity -1.
PrintOptionSet MakeOptions(const JobOptions& o) {
    PrintOptionSet options;
    if (o.chromaticity >= 0) options.Add(Chromaticity(o.chromaticity));
    if (o.media)
        options.Add(Media(Media::MEDIASIZE_A4, o.mediaType, VPC_SIZE{o.mediaWidth, o.mediaHeight},
                          VPC_MARGIN{50, 50, 50, 50}, 0));
    if (o.resolution != 0)
        options.Add(Resolution(static_cast<uint32_t>(o.resolution),
                               static_cast<uint32_t>(o.resolutionY != 0 ? o.resolutionY : o.resolution)));
    if (o.duplex >= 0) options.Add(Duplex(o.duplex));
    if (o.copies > 0) options.Add(Copies(static_cast<uint16_t>(o.copies)));
    if (o.collate > 0) options.Add(Collate(o.collate));
    // Without the type info the set still names VPL as its PDL type but carries no version or
    // compression, and the composer refuses such a job.
    if (o.typeInfo)
        options.Add(
            PDLType(PDLType::PDLTYPE_VPL, VPLTypeInfo(o.cts, o.version, o.compression, o.widthAlign)));
    else
        options.Add(PDLType(PDLType::PDLTYPE_VPL));
    return options;
}

// One job: the composer, its stream and status, and the documents.
struct Job {
    // Members are built in the order they are declared, not in the order written here. The
    // composer takes references to the other four, so it must stay last; that also destroys it
    // first.
    explicit Job(const JobOptions& o) : options(MakeOptions(o)), composer(options, stream, flag, status) {}
    int Print(const DocumentSet& documents) { return composer.generate(documents); }
    // The reader is given the page height from the composer, which is worked out while the job is
    // prepared. Call this after Print.
    vpl_reader::Job Read(bool decode = true) {
        return vpl_reader::ReadJob(stream.Bytes(), {composer.PrintableHeight(), decode});
    }

    PrintOptionSet options;
    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder status;
    std::atomic<int32_t> flag{1};
    RecordingComposer composer;
};

// A null entry makes an empty page. The checks are EXPECT and not ASSERT because an ASSERT needs a
// function that returns void.
DocumentSet Pages(const std::vector<const Picture*>& pictures) {
    DocumentSet documents;
    for (const Picture* picture : pictures) {
        Page page;
        if (picture != nullptr) {
            EXPECT_TRUE(page.Add(picture->Image()));
        }
        EXPECT_TRUE(documents.Add(page));
    }
    return documents;
}

// The reader's planes of a page equal the second pipeline run of its bands.
void ExpectPlanesMatch(const vpl_reader::Page& page, const std::vector<RecordingComposer::Band>& bands,
                       const char* cts, bool colourPlanes, const RecordingComposer& composer,
                       uint32_t scale) {
    // The expected planes come in the order K, C, M, Y, the same as the ids below, so one index
    // serves both. In the black-only case the list has one entry and only K is compared.
    const std::vector<Bytes> expected =
        ExpectedPlanes(bands, cts, colourPlanes, composer.PrintableHeight(), composer.BandWidthByte(), scale);
    const uint8_t ids[4] = {vpl_reader::kPlaneK, vpl_reader::kPlaneC, vpl_reader::kPlaneM,
                            vpl_reader::kPlaneY};
    for (size_t p = 0; p < expected.size(); ++p) {
        const vpl_reader::Plane* plane = page.plane(ids[p]);
        // A plane that is absent from the job is accepted only when the second run also finds it
        // free of ink. Without this check a lost plane would pass unnoticed.
        if (plane == nullptr) {
            // Not sent: every band of it was blank.
            EXPECT_EQ(InkedDots(expected[p]), 0u) << "plane " << int(ids[p]);
            continue;
        }
        EXPECT_EQ(plane->widthBytes, composer.BandWidthByte());
        EXPECT_EQ(plane->height, composer.PrintableHeight());
        // The comparison is reduced to true or false, so a mismatch does not print two whole
        // planes into the log.
        EXPECT_TRUE(plane->rows == expected[p]) << "plane " << int(ids[p]);
    }
    if (!colourPlanes) {
        EXPECT_LE(page.planes.size(), 1u) << "a black-only page sends one plane";
    }
}

const Picture& Bars() {
    static const Picture picture(230, 150);
    return picture;
}

// The plain flag keeps its default of false, so the three zeros have no effect. This is the same
// pattern as Bars at 120 x 200.
const Picture& Strokes() {
    static const Picture picture(120, 200, 0, 0, 0);
    return picture;
}

TEST(VPLComposer, EveryVersionAndCompressionPrintsThePipelinesPlanes) {
    // The last column marks the pairs that send one black plane even for a colour job. In this
    // table those are compressions 1 and 4, while 2 and 3 send four planes in colour.
    struct Case {
        const char* name;
        int version, compression;
        bool blackOnly;
    };
    const Case cases[] = {
        {"version 1 LZW", 1, 1, true},           {"version 1 frame TIFF", 1, 4, true},
        {"version 2 JBIG packets", 2, 2, false}, {"version 2 LZW", 2, 1, true},
        {"version 3 JBIG", 3, 3, false},         {"version 3 LZW", 3, 1, true},
        {"a later version, JBIG", 5, 3, false},
    };
    const TestColourTables tables;
    for (const Case& c : cases) {
        for (int chromaticity : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (chromaticity ? ", colour" : ", monochrome"));
            JobOptions o;
            o.version = c.version, o.compression = c.compression, o.chromaticity = chromaticity;
            o.cts = tables.Path();
            Job job(o);
            ASSERT_EQ(job.Print(Pages({&Bars(), &Strokes()})), 1);
            const vpl_reader::Job read = job.Read();
            ASSERT_TRUE(read.ok()) << read.error;
            ASSERT_EQ(read.pages.size(), 2u);
            // Four planes need both a colour job and a layout that carries them. Each case runs in
            // colour and in monochrome, so the black-only layouts are checked from both sides.
            const bool colourPlanes = chromaticity == 1 && !c.blackOnly;
            EXPECT_EQ(job.composer.ColorMode(), colourPlanes ? 1 : 0);
            EXPECT_EQ(job.composer.AllocatedPlanes(), colourPlanes ? 4 : 1);
            for (size_t i = 0; i < 2; ++i) {
                const vpl_reader::Page& page = read.pages[i];
                EXPECT_EQ(page.begin.version, c.version);
                // The scale is 2 because these jobs print at the default 600 dpi, where the frame
                // buffer works at half that.
                ExpectPlanesMatch(page, job.composer.Pages().at(i), tables.Path(), colourPlanes, job.composer,
                                  2);
                // Two blank results would also match each other, so the ink count makes sure that
                // something was printed at all.
                size_t ink = 0;
                for (const auto& plane : page.planes) ink += InkedDots(plane.rows);
                EXPECT_GT(ink, 1000u) << "the page prints";
            }
            EXPECT_EQ(read.pjl.front(), "@PJL SET COPIES=1");
            // The PJL names the job's chromaticity and not the planes sent, so a black-only layout
            // still announces COLOR for a colour job.
            EXPECT_EQ(read.pjl[2], chromaticity ? "@PJL SET COLORMODE=COLOR" : "@PJL SET COLORMODE=MONO");
        }
    }
}

TEST(VPLComposer, JobFramingAndPageRecords) {
    JobOptions o;
    o.version = 3, o.compression = 3;
    Job job(o);
    ASSERT_EQ(job.Print(Pages({&Bars()})), 1);
    const Bytes& bytes = job.stream.Bytes();
    // Building the string from iterators keeps the zero bytes of the binary part, so string
    // positions equal byte offsets in the stream.
    const std::string text(bytes.begin(), bytes.end());
    const std::string head =
        "\x1B%-12345X@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"Lumeryx\"\r\n@PJL SET COLORMODE=COLOR\r\n"
        "@PJL SET PAPERTYPE=OFF\r\n@PJL ENTER LANGUAGE = VOXL\r\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // The begin page: 600 dpi both ways, 1 copy, A4 (paper id 2), the
    // media size, tray 1, simplex, version 3.
    const Bytes begin(bytes.begin() + static_cast<long>(head.size()),
                      bytes.begin() + static_cast<long>(head.size()) + 17);
    // 0x0264 is 612 and 0x01E4 is 484: the record carries the whole media size, before the margins
    // are taken off.
    EXPECT_EQ(begin, (Bytes{0x00, 6, 0, 1, 2, 0x02, 0x64, 0x01, 0xE4, 1, 0, 0, 0, 0, 3, 1, 6}));
    // The end of the job: end page (1 copy), end of job, UEL.
    EXPECT_EQ(text.substr(text.size() - 13), std::string("\x01\x00\x01\x09\x1B%-12345X", 13));
    const vpl_reader::Job read = job.Read();
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.exitSeen);
    // The exit sequence is counted once in front of the PJL lines and once at the very end.
    EXPECT_EQ(read.universalExits, 2);

    // Status: start is the job's; here begin job 1, page 1 with one progress
    // value per band, end page, end job.
    Events expected = {{1, 1}, {2, 1}};
    // Progress is the share of bands done before the current one, cut to a whole number. Six bands
    // give 0, 16, 33, 50, 66 and 83, and the value never reaches 100.
    for (uint32_t b = 0; b < job.composer.BandCount(); ++b)
        expected.push_back(
            {3, static_cast<long>(static_cast<uint32_t>(double(b) / job.composer.BandCount() * 100))});
    expected.push_back({4, 1});
    expected.push_back({5, 1});
    EXPECT_EQ(job.status.Events(), expected);
}

TEST(VPLComposer, ProgressOfA55BandPage) {
    JobOptions o;
    o.version = 3, o.compression = 1, o.mediaWidth = 356, o.mediaHeight = 3620;
    Job job(o);
    ASSERT_EQ(job.Print(Pages({&Bars()})), 1);
    // The height of 3620 less 100 for the margins is 3520 lines, which is 55 bands of 64 at half
    // resolution.
    ASSERT_EQ(job.composer.BandCount(), 55u);
    std::vector<long> progress;
    for (const auto& e : job.status.Events())
        if (e.first == 3) progress.push_back(e.second);
    ASSERT_EQ(progress.size(), 55u);
    // 1/55, 2/55 and 3/55 are 1.8, 3.6 and 5.5 percent and are cut off, not rounded. The last band
    // gives 54/55, which is 98.
    EXPECT_EQ(std::vector<long>(progress.begin(), progress.begin() + 4), (std::vector<long>{0, 1, 3, 5}));
    EXPECT_EQ(progress.back(), 98);
    const vpl_reader::Job read = job.Read();
    ASSERT_TRUE(read.ok()) << read.error;
    // Progress is reported for all 55 bands, including those that are not sent, so the number of
    // bands in the job cannot be derived from the events.
    const auto& bands = read.pages.at(0).bands;
    EXPECT_FALSE(bands.empty());
    EXPECT_LT(bands.size(), 10u) << "the bands the picture misses are not sent";
}

TEST(VPLComposer, DuplexBlankPagesAndCopies) {
    // Two collated copies of three pages, long-edge duplex: the second copy
    // starts on a new sheet, after a blank back.
    for (int version : {2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        JobOptions o;
        o.version = version, o.compression = version == 2 ? 2 : 3;
        o.duplex = 1, o.copies = 2, o.collate = 2;
        Job job(o);
        ASSERT_EQ(job.Print(Pages({&Bars(), &Strokes(), &Bars()})), 1);
        const vpl_reader::Job read = job.Read();
        ASSERT_TRUE(read.ok()) << read.error;
        // Three pages, one blank back and three pages make seven. The blank is at index 3 and the
        // second copy starts at index 4. Each page record asks for one copy, because the repeats
        // are separate pages in the job.
        ASSERT_EQ(read.pages.size(), 7u);
        for (const auto& page : read.pages) {
            EXPECT_EQ(page.begin.longEdge, 1);
            EXPECT_EQ(page.begin.duplex, 1);
            EXPECT_EQ(page.begin.copies, 1);
        }
        const vpl_reader::Page& blank = read.pages[3];
        // The versions differ in how they show an empty page. Version 2 sends all four planes in
        // full and white, while version 3 sends no band at all.
        if (version == 2) {
            ASSERT_EQ(blank.planes.size(), 4u) << "the blank page's images are whole and white";
            for (const auto& plane : blank.planes) EXPECT_EQ(InkedDots(plane.rows), 0u);
        } else {
            EXPECT_TRUE(blank.bands.empty());
        }
        EXPECT_EQ(InkedDots(read.pages[4].planes.at(0).rows), InkedDots(read.pages[0].planes.at(0).rows));
        // Type 2 is the begin-page event. Seven pages are in the job and six are announced.
        EXPECT_EQ(job.status.Count(2), 6) << "the blank page is not counted";
        EXPECT_TRUE(std::find(read.pjl.begin(), read.pjl.end(), "@PJL SET BINDING=LONGEDGE") !=
                    read.pjl.end());
    }

    // Collate 1: one pass, each page asked for its three copies.
    JobOptions o;
    o.version = 3, o.compression = 1, o.copies = 3, o.collate = 1;
    Job job(o);
    ASSERT_EQ(job.Print(Pages({&Bars(), &Strokes()})), 1);
    const vpl_reader::Job read = job.Read();
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.pages.size(), 2u);
    for (const auto& page : read.pages) {
        EXPECT_EQ(page.begin.copies, 3);
        EXPECT_EQ(page.endCopies, 3);
    }
    EXPECT_EQ(read.pjl.front(), "@PJL SET COPIES=3");
}

TEST(VPLComposer, GeometryAt300And600Dpi) {
    // Without width-align type 2 the rows in this table are rounded up to a multiple of 256
    // pixels: 4724 becomes 4864, or 608 bytes, and 2362 becomes 2560, or 320 bytes. With type 2
    // the row is 620 bytes, even for the 512 pixels of the third case.
    struct Case {
        int resolution, mediaWidth, widthAlign;
        int frameLines;          // lines of the frame buffer's bands
        uint32_t bandWidthByte;  // of the planes
    };
    const Case cases[] = {
        {600, 2462, 0, 64, 608},   // 4724 pixels round up to 4864
        {300, 2462, 0, 128, 320},  // 2362 pixels round up to 2560
        {300, 612, 2, 128, 620},   // width-align type 2: 620 bytes whatever the width
        {600, 2580, 2, 64, 620},   // 4960 pixels: the fixed row exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.resolution) + " dpi, media width " + std::to_string(c.mediaWidth));
        JobOptions o;
        o.version = 3, o.compression = 3, o.resolution = c.resolution, o.mediaWidth = c.mediaWidth;
        o.mediaHeight = 356, o.widthAlign = c.widthAlign;
        Job job(o);
        ASSERT_EQ(job.Print(Pages({&Bars()})), 1);
        EXPECT_EQ(job.composer.BandWidthByte(), c.bandWidthByte);
        // The printable height is 356 - 100 = 256 lines at 300 dpi and 512 at 600. Multiplying
        // before dividing keeps the integer result exact.
        EXPECT_EQ(job.composer.PrintableHeight(), 256u * c.resolution / 300);
        for (const auto& band : job.composer.Pages().at(0)) EXPECT_EQ(band.lines, c.frameLines);
        const vpl_reader::Job read = job.Read();
        ASSERT_TRUE(read.ok()) << read.error;
        const vpl_reader::Page& page = read.pages.at(0);
        EXPECT_EQ(page.begin.vres, c.resolution / 100);
        EXPECT_EQ(page.begin.hres, c.resolution / 100);
        ASSERT_FALSE(page.bands.empty());
        // The bands in the job are 128 lines high at both resolutions, although the frame buffer
        // hands over 64 at 600 dpi. This is where the doubling becomes visible.
        for (const auto& band : page.bands) {
            EXPECT_EQ(band.lines, 128);
            EXPECT_EQ(band.width, c.bandWidthByte);
        }
        ExpectPlanesMatch(page, job.composer.Pages()[0], "", true, job.composer, c.resolution == 300 ? 1 : 2);
    }
}

TEST(VPLComposer, ColourThroughABlackOnlyLayoutPrintsAsGrey) {
    // Pure red is magenta and yellow without black: the four-plane layout
    // carries it in M and Y; a layout that sends the black plane alone gets
    // it converted to black, so it does not vanish.
    const Picture red(200, 150, 255, 0, 0, true);
    struct Case {
        int version, compression;
        bool blackOnly;
    };
    // The same picture goes through one four-plane layout and three black-only ones. The picture
    // is a single plain colour, so the ink found in a plane can come from nothing but that red.
    for (const Case c : {Case{3, 3, false}, Case{3, 1, true}, Case{1, 4, true}, Case{2, 1, true}}) {
        SCOPED_TRACE("version " + std::to_string(c.version) + ", compression " +
                     std::to_string(c.compression));
        JobOptions o;
        o.version = c.version, o.compression = c.compression;
        Job job(o);
        ASSERT_EQ(job.Print(Pages({&red})), 1);
        const vpl_reader::Job read = job.Read();
        ASSERT_TRUE(read.ok()) << read.error;
        const vpl_reader::Page& page = read.pages.at(0);
        const vpl_reader::Plane* k = page.plane(vpl_reader::kPlaneK);
        // The black plane must be present in both kinds of layout. With four planes it is sent
        // although it holds no ink, which the check further down confirms.
        ASSERT_NE(k, nullptr);
        if (c.blackOnly) {
            EXPECT_EQ(page.planes.size(), 1u);
            EXPECT_GT(InkedDots(k->rows), 10000u) << "red prints as grey";
        } else {
            EXPECT_EQ(InkedDots(k->rows), 0u);
            EXPECT_GT(InkedDots(page.plane(vpl_reader::kPlaneM)->rows), 10000u);
            EXPECT_GT(InkedDots(page.plane(vpl_reader::kPlaneY)->rows), 10000u);
        }
        // The PJL still names the job's colour mode.
        EXPECT_EQ(read.pjl[2], "@PJL SET COLORMODE=COLOR");
    }
}

TEST(VPLComposer, TheColourTablesOfTheTypeInfoAreUsed) {
    // A grid that prints everything as cyan alone.
    vpc_test::CtsPayload grid;
    grid.U32(0).U32(0).U32(0).U32(3 + 17 * 17 * 17 * 4).U32(0).U32(0).U32(0).U16(17).U16(4).U16(2);
    // Each node holds the same four values in the order C, M, Y, K: full ink for cyan and none for
    // the others. The input colour no longer matters, so any ink outside the cyan plane would mean
    // that other tables were used.
    for (int node = 0; node < 17 * 17 * 17; ++node) grid.U16(0).U16(65535).U16(65535).U16(65535);
    const vpc_test::TempFile cyan(vpc_test::CtsBuilder().Add(5, std::vector<uint8_t>(8, 0), grid).Build());
    JobOptions o;
    // The options keep only the pointer, so the file object has to live until the job has printed.
    o.version = 3, o.compression = 3, o.cts = cyan.Path().c_str();
    Job job(o);
    ASSERT_EQ(job.Print(Pages({&Bars()})), 1);
    const vpl_reader::Job read = job.Read();
    ASSERT_TRUE(read.ok()) << read.error;
    const vpl_reader::Page& page = read.pages.at(0);
    EXPECT_GT(InkedDots(page.plane(vpl_reader::kPlaneC)->rows), 10000u);
    for (uint8_t id : {vpl_reader::kPlaneK, vpl_reader::kPlaneM, vpl_reader::kPlaneY})
        EXPECT_EQ(InkedDots(page.plane(id)->rows), 0u) << int(id);
}

TEST(VPLComposer, OptionsThatCannotBePrintedAreRefusedBeforeTheOutputOpens) {
    struct Case {
        const char* name;
        JobOptions options;
        // Two codes are told apart: 6 for a version and compression that do not go together, and
        // 99 for the other refusals in the table.
        long error;
    };
    // Builds a row from the printable defaults and applies the given change, so a refusal can be
    // traced to the fields named in that row.
    auto with = [](auto change) {
        JobOptions o;
        change(o);
        return o;
    };
    // Several rows sit just past a limit. A height of 100 + 64 * 256 + 1 needs a 257th band. A
    // width of 100 + 32768 doubles to 65536 pixels, one more than 16 bits hold. A width of 2581
    // leaves 2481, doubled to 4962, where a 620-byte row holds 4960.
    const Case cases[] = {
        {"1200 dpi", with([](JobOptions& o) { o.resolution = 1200; }), 99},
        {"150 dpi", with([](JobOptions& o) { o.resolution = 150; }), 99},
        {"299 dpi", with([](JobOptions& o) { o.resolution = 299; }), 99},
        {"600 x 300 dpi", with([](JobOptions& o) { o.resolutionY = 300; }), 99},
        {"300 x 600 dpi", with([](JobOptions& o) { o.resolution = 300, o.resolutionY = 600; }), 99},
        {"media 100 dots wide", with([](JobOptions& o) { o.mediaWidth = 100; }), 99},
        {"media 40 dots high", with([](JobOptions& o) { o.mediaHeight = 40; }), 99},
        {"media of negative width", with([](JobOptions& o) { o.mediaWidth = -5000; }), 99},
        {"media wider than its field", with([](JobOptions& o) { o.mediaWidth = 70000; }), 99},
        {"257 bands", with([](JobOptions& o) { o.mediaHeight = 100 + 64 * 256 + 1; }), 99},
        {"band row past 65535 pixels", with([](JobOptions& o) { o.mediaWidth = 100 + 32768; }), 99},
        {"paper type without a PJL word", with([](JobOptions& o) { o.mediaType = 13; }), 99},
        // The fixed rows of width-align type 2 hold 4960 pixels.
        {"4962 pixels in 620-byte rows",
         with([](JobOptions& o) { o.widthAlign = 2, o.mediaWidth = 2581, o.version = 3, o.compression = 1; }),
         99},
        {"A3 at 600 dpi in 620-byte rows",
         with([](JobOptions& o) { o.widthAlign = 2, o.mediaWidth = 3508, o.mediaHeight = 4961; }), 99},
        {"4961 pixels in 620-byte rows at 300 dpi",
         with([](JobOptions& o) { o.widthAlign = 2, o.mediaWidth = 5061, o.resolution = 300; }), 99},
        // The begin-page record carries the version in one byte.
        {"version 258", with([](JobOptions& o) { o.version = 258, o.compression = 1; }), 99},
        {"version 256", with([](JobOptions& o) { o.version = 256, o.compression = 3; }), 99},
        {"version -1", with([](JobOptions& o) { o.version = -1, o.compression = 3; }), 99},
        {"no Media option", with([](JobOptions& o) { o.media = false; }), 99},
        {"no type info", with([](JobOptions& o) { o.typeInfo = false; }), 99},
        {"version 1 with JBIG packets", with([](JobOptions& o) { o.version = 1, o.compression = 2; }), 6},
        {"version 1 with JBIG", with([](JobOptions& o) { o.version = 1, o.compression = 3; }), 6},
        {"version 2 with JBIG", with([](JobOptions& o) { o.version = 2, o.compression = 3; }), 6},
        {"version 2 with frame TIFF", with([](JobOptions& o) { o.version = 2, o.compression = 4; }), 6},
        {"version 3 with JBIG packets", with([](JobOptions& o) { o.version = 3, o.compression = 2; }), 6},
        {"version 3 with frame TIFF", with([](JobOptions& o) { o.version = 3, o.compression = 4; }), 6},
        {"version 3 with compression 0", with([](JobOptions& o) { o.version = 3, o.compression = 0; }), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job job(c.options);
        EXPECT_EQ(job.Print(Pages({&Bars()})), 0);
        // The error is the only event: the refusal comes before the begin-job notification and
        // before the stream is opened, so nothing reaches the output.
        EXPECT_EQ(job.status.Events(), (Events{{7, c.error}}));
        EXPECT_EQ(job.stream.OpenCalls(), 0);
        EXPECT_TRUE(job.stream.Bytes().empty());
    }
    // At the edges: 256 bands, and a band row of 65280 pixels, print.
    JobOptions tall;
    // One line less than the refused height gives exactly 256 bands. prepareToPrint is called
    // directly, so the geometry can be checked without printing so large a page.
    tall.mediaHeight = 100 + 64 * 256;
    Job tallJob(tall);
    EXPECT_EQ(tallJob.composer.prepareToPrint(), 1);
    EXPECT_EQ(tallJob.composer.BandCount(), 256u);
    JobOptions wide;
    // 32640 dots double to 65280 pixels, already a multiple of 256, and make rows of 8160 bytes.
    wide.mediaWidth = 100 + 32640, wide.mediaHeight = 164;
    Job wideJob(wide);
    EXPECT_EQ(wideJob.composer.prepareToPrint(), 1);
    EXPECT_EQ(wideJob.composer.BandWidthByte(), 8160u);
    // Versions 0 and 255 fit their byte and print.
    for (int version : {0, 255}) {
        SCOPED_TRACE("version " + std::to_string(version));
        JobOptions o;
        o.version = version, o.compression = 1;
        Job job(o);
        ASSERT_EQ(job.Print(Pages({&Bars()})), 1);
        const vpl_reader::Job read = job.Read();
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.pages.at(0).begin.version, version);
    }
}

TEST(VPLComposer, AnythingButAPageIsRefused) {
    JobOptions o;
    Job job(o);
    // The layout is prepared first, so the refusal that follows is due to the document's type and
    // not to a composer that was never set up.
    ASSERT_EQ(job.composer.prepareToPrint(), 1);
    const DirectPrintDoc document(VPC_String("/tmp/x.pdf"), DirectPrintDoc::DIRECTPRINT_TYPE_PDF, 1, 1);
    EXPECT_EQ(job.composer.printPage(&document), 0);
    EXPECT_EQ(job.status.Events(), (Events{{7, 99}}));
}

// A status monitor that, at the progress of a chosen band, hands the cancel
// to another thread and waits until that thread has cleared the job's
// continue flag.
class CancellingMonitor : public vpc_test::StatusRecorder {
  public:
    // The trigger is a progress value, not a band index, so it has to be one that the page's band
    // count really produces.
    CancellingMonitor(std::atomic<int32_t>& flag, long atProgress) : m_flag(flag), m_at(atProgress) {}
    void Notify(const Enum_PrintingStatusType& type, long value) override {
        // The event is recorded before the cancel, so the band that triggers it is part of the
        // counts checked later.
        vpc_test::StatusRecorder::Notify(type, value);
        // The done flag makes the cancel happen once, even if a later page reports the same
        // progress value.
        if (type != PRINTING_STATUSTYPE_PROGRESS || value != m_at || m_done) return;
        m_done = true;
        std::thread canceller([this] { m_flag.store(0); });
        // Joining here means that the flag is already 0 when Notify returns. The composer must
        // then see the cancel at its next check, and the test does not depend on thread timing.
        canceller.join();
    }

  private:
    std::atomic<int32_t>& m_flag;
    long m_at;
    bool m_done = false;
};

TEST(VPLComposer, CancelFromAnotherThreadStopsBetweenBands) {
    for (int version : {2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        JobOptions o;
        o.version = version, o.compression = version == 2 ? 2 : 3;
        PrintOptionSet options = MakeOptions(o);
        vpc_test::MemoryOutputStream stream;
        std::atomic<int32_t> flag{1};
        // With six bands the progress values are 0, 16 and 33 for the first three, so the cancel
        // arrives in the third band and exactly three progress events are expected.
        CancellingMonitor status(flag, 33);  // band 2 of 6
        {
            // The inner scope destroys the composer before the events are read, so anything it
            // might report on the way out would be counted too.
            VPLComposer composer(options, stream, flag, status);
            EXPECT_EQ(composer.generate(Pages({&Bars(), &Bars()})), 0);
        }
        const auto& events = status.Events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.back(), (vpc_test::StatusRecorder::Event{6, 0}));
        EXPECT_EQ(status.Count(3), 3) << "no band after the cancel";
        // The cancelled page gets no end-page event and the job no end-job event, so the cancel
        // notification is the last thing the monitor hears.
        EXPECT_EQ(status.Count(4), 0);
        EXPECT_EQ(status.Count(5), 0);
    }
}

TEST(VPLComposer, AWriteFailureInAPageEndsTheJobWithTheOutputError) {
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        JobOptions o;
        // Each version is paired with a compression it accepts: 1 with 1, 2 with 2 and 3 with 3. A
        // refused pair would end with error 6 before the first write.
        o.version = version, o.compression = version == 2 ? 2 : version == 3 ? 3 : 1;
        PrintOptionSet options = MakeOptions(o);
        vpc_test::MemoryOutputStream stream;
        stream.FailWritesFrom(2);  // the header fits the first kilobyte
        vpc_test::StatusRecorder status;
        std::atomic<int32_t> flag{1};
        {
            VPLComposer composer(options, stream, flag, status);
            EXPECT_EQ(composer.generate(Pages({&Bars(), &Bars()})), 0);
        }
        // The two counts together say that error 4 was sent once and that no other error came with
        // it, even though the failure has to pass up through several calls.
        EXPECT_EQ(status.Count(7, 4), 1);
        EXPECT_EQ(status.Count(7), 1);
        EXPECT_EQ(status.Count(2), 1) << "no second page";
        EXPECT_EQ(status.Count(5), 0);
    }
}

}  // namespace
