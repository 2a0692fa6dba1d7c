// The three VPL version filters, read back by the test-side VPL reader: the
// records each layout writes for pages of image and blank bands, in colour
// and monochrome, the planes decoded again (LZW and frame TIFF from their
// formats, JBIG by libjbig) and compared with what the filter was given,
// the version 2 packet stream at its boundaries, a page left unfinished,
// and failed writes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "composer/composers/vpl/VPLCommandUtil.h"
#include "composer/composers/vpl/VPLv1v2FixedFilter.h"
#include "composer/composers/vpl/VPLv2Filter.h"
#include "composer/composers/vpl/VPLv3Filter.h"
#include "tests/compression/BandPlaneSamples.h"
#include "vpl_reader.h"
#include "vpl_test_support.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using namespace VelmoraPDLComposer::PDLComposer::VPLComposer;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using vpl_test::Bytes;
using vpl_test::FailingDataOutput;

constexpr uint32_t kBandWidthByte = 608;  // 4864 pixels
constexpr uint32_t kBandLines = 128;
constexpr uint32_t kPlaneSize = kBandWidthByte * kBandLines;

// A page of bands, each with four planes (K, C, M, Y) and whether an image
// reached into it; a band without an image is white.
struct BandedPage {
    std::vector<std::array<Bytes, 4>> bands;
    std::vector<int> hasImage;
    uint32_t height = 0;  // lines

    explicit BandedPage(const std::vector<int>& images, uint32_t lines = 0, uint32_t seed = 1)
        : hasImage(images) {
        for (size_t b = 0; b < images.size(); ++b) {
            std::array<Bytes, 4> planes;
            for (uint32_t p = 0; p < 4; ++p) {
                // Halftone in K and C, noise in M, text-like strokes in Y:
                // each plane different, and some of them hard to compress.
                const uint32_t s = seed * 97 + static_cast<uint32_t>(b) * 4 + p;
                planes[p] = !images[b] ? Bytes(kPlaneSize, 0xFF)
                            : p == 2   ? band_samples::randomBytes(kPlaneSize, s)
                            : p == 3   ? band_samples::textLike(kBandWidthByte, kBandLines)
                                       : band_samples::halftonedPhoto(kBandWidthByte, kBandLines, s);
            }
            bands.push_back(planes);
        }
        height = lines != 0 ? lines : static_cast<uint32_t>(images.size()) * kBandLines;
    }

    // Plane p of the whole page, cut to its height.
    Bytes Plane(int p) const {
        Bytes out;
        for (const auto& band : bands) out.insert(out.end(), band[p].begin(), band[p].end());
        out.resize(size_t{height} * kBandWidthByte);
        return out;
    }
};

// A job around the pages a filter writes.
class Rig {
  public:
    Rig() {
        m_options.Add(Media(Media::MEDIASIZE_A4, Media::MEDIATYPE_NORMAL, VPC_SIZE{2480, 3508},
                            VPC_MARGIN{50, 50, 50, 50}, 0));
        m_util.WriteUEL();
        m_util.WritePJL(m_options, 1);
    }

    bool Print(IVPLTypeFilter& filter, const BandedPage& page, int colorMode, uint16_t copies = 1) {
        if (!filter.beginPage(m_options, colorMode, kBandWidthByte, page.height, kBandLines, copies))
            return false;
        if (!SendBands(filter, page, colorMode, page.bands.size())) return false;
        return filter.endPage(m_options, colorMode, copies);
    }
    bool SendBands(IVPLTypeFilter& filter, const BandedPage& page, int colorMode, size_t count) {
        for (size_t b = 0; b < count; ++b) {
            std::array<unsigned char*, 4> planes;
            for (int p = 0; p < 4; ++p) planes[p] = const_cast<unsigned char*>(page.bands[b][p].data());
            if (!filter.sendBandData(static_cast<uint32_t>(b), colorMode, planes.data(), kPlaneSize,
                                     kBandWidthByte, kBandLines, page.hasImage[b]))
                return false;
        }
        return true;
    }

    // The job so far with its end, and what the reader makes of it (from
    // byte `from` of the VPL data on, when given).
    vpl_reader::Job Read(uint32_t pageLines, bool decode = true, size_t from = 0) {
        m_util.WriteExit();
        m_util.WriteUEL();
        Bytes bytes = m_out.Written();
        if (from != 0) {
            Bytes head(bytes.begin(), bytes.begin() + static_cast<long>(m_pjlSize));
            head.insert(head.end(), bytes.begin() + static_cast<long>(from), bytes.end());
            bytes = head;
        }
        return vpl_reader::ReadJob(bytes, {pageLines, decode});
    }
    size_t Written() { return m_out.Written().size(); }
    void MarkPJLEnd() { m_pjlSize = Written(); }

    FailingDataOutput& Out() { return m_out; }
    VPLCommandUtil& Util() { return m_util; }
    const PrintOptionSet& Options() const { return m_options; }

  private:
    FailingDataOutput m_out;
    VPLCommandUtil m_util{&m_out};
    PrintOptionSet m_options;
    size_t m_pjlSize = 0;
};

Bytes White(uint32_t lines) {
    return Bytes(size_t{lines} * kBandWidthByte, 0xFF);
}

TEST(VPLFilters, SingleBandLayoutsSendImageBandsOfTheBlackPlane) {
    struct Case {
        const char* name;
        int kind;  // 1: VPLv1v2FixedFilter, 3: VPLv3Filter
        CompMode mode;
        uint8_t version;
        uint16_t widthField;
    };
    const Case cases[] = {
        {"version 1 LZW", 1, COMPMODE_LZW, 1, kBandWidthByte * 8},
        {"version 1 frame TIFF", 1, COMPMODE_FRAME_TIFF, 1, kBandWidthByte * 8},
        {"version 2 LZW", 1, COMPMODE_LZW, 2, kBandWidthByte * 8},
        {"version 3 LZW", 3, COMPMODE_LZW, 3, kBandWidthByte},
    };
    const BandedPage page({1, 0, 1, 1, 0});
    for (const Case& c : cases) {
        for (int colorMode : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (colorMode ? " colour" : " mono"));
            Rig rig;
            VPLCommandUtil& util = rig.Util();
            std::unique_ptr<IVPLTypeFilter> filter;
            if (c.kind == 1)
                filter = std::make_unique<VPLv1v2FixedFilter>(util, c.mode, c.version);
            else
                filter = std::make_unique<VPLv3Filter>(util, c.mode, c.version);
            EXPECT_TRUE(filter->writesBlackPlaneOnly());
            ASSERT_TRUE(rig.Print(*filter, page, colorMode, 3));
            const vpl_reader::Job job = rig.Read(page.height);
            ASSERT_TRUE(job.ok()) << job.error;
            ASSERT_EQ(job.pages.size(), 1u);
            const vpl_reader::Page& p = job.pages[0];
            EXPECT_EQ(p.begin.version, c.version);
            EXPECT_EQ(p.begin.copies, 3);
            EXPECT_EQ(p.endCopies, 3);
            EXPECT_TRUE(p.compressedHeaders.empty());
            // Bands 0, 2 and 3: the black plane only, whatever the colour mode.
            ASSERT_EQ(p.bands.size(), 3u);
            const uint8_t numbers[] = {0, 2, 3};
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(p.bands[i].number, numbers[i]);
                EXPECT_EQ(p.bands[i].plane, 0) << "a monochrome band header";
                EXPECT_EQ(p.bands[i].width, c.widthField);
                EXPECT_EQ(p.bands[i].lines, kBandLines);
                EXPECT_EQ(p.bands[i].compMode, c.mode);
            }
            ASSERT_EQ(p.planes.size(), 1u);
            EXPECT_EQ(p.planes[0].id, vpl_reader::kPlaneK);
            EXPECT_EQ(p.planes[0].rows, page.Plane(0));
        }
    }
}

TEST(VPLFilters, Version3JBIGSendsEachPlaneAfterOneHeaderPerPage) {
    for (int colorMode : {1, 0}) {
        SCOPED_TRACE(colorMode ? "colour" : "mono");
        Rig rig;
        VPLv3Filter filter(rig.Util(), COMPMODE_JBIG, 3);
        EXPECT_FALSE(filter.writesBlackPlaneOnly());
        const BandedPage first({0, 1, 1, 0}, 0, 1), blank({0, 0, 0, 0}), second({1, 0, 0, 1}, 0, 2);
        ASSERT_TRUE(rig.Print(filter, first, colorMode));
        ASSERT_TRUE(rig.Print(filter, blank, colorMode));
        ASSERT_TRUE(rig.Print(filter, second, colorMode));
        const vpl_reader::Job job = rig.Read(4 * kBandLines);
        ASSERT_TRUE(job.ok()) << job.error;
        ASSERT_EQ(job.pages.size(), 3u);
        const BandedPage* pages[] = {&first, &blank, &second};
        const size_t planes = colorMode ? 4 : 1;
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            const vpl_reader::Page& p = job.pages[i];
            const size_t imageBands =
                static_cast<size_t>(std::count(pages[i]->hasImage.begin(), pages[i]->hasImage.end(), 1));
            ASSERT_EQ(p.compressedHeaders.size(), imageBands != 0 ? 1u : 0u)
                << "one header, and none for no image";
            ASSERT_EQ(p.bands.size(), imageBands * planes);
            // In the planes' order K, C, M, Y, with CompMode 21 and the width in bytes.
            for (size_t b = 0; b < p.bands.size(); ++b) {
                EXPECT_EQ(p.bands[b].plane, IVPLTypeFilter::kPlaneIDs[b % planes]);
                EXPECT_EQ(p.bands[b].compMode, 21);
                EXPECT_EQ(p.bands[b].width, kBandWidthByte);
            }
            if (imageBands == 0) continue;
            // The header: XD 4864, YD = L0 = 128, one plane, no typical
            // prediction (options 0x40: two-line template only).
            Bytes bih = {0, 0, 1, 0};
            vpl_test::PutU32(bih, kBandWidthByte * 8);
            vpl_test::PutU32(bih, kBandLines);
            vpl_test::PutU32(bih, kBandLines);
            bih.insert(bih.end(), {0, 0, 0, 0x40});
            EXPECT_EQ(p.compressedHeaders[0], bih);
            ASSERT_EQ(p.planes.size(), planes);
            for (size_t k = 0; k < planes; ++k) {
                EXPECT_EQ(p.planes[k].id, IVPLTypeFilter::kPlaneIDs[k]);
                EXPECT_EQ(p.planes[k].rows, pages[i]->Plane(static_cast<int>(k))) << "plane " << k;
            }
        }
    }
}

TEST(VPLFilters, Version2SendsEveryBandInPacketsOfOneImagePerPlane) {
    for (int colorMode : {1, 0}) {
        SCOPED_TRACE(colorMode ? "colour" : "mono");
        Rig rig;
        VPLv2Filter filter(rig.Util(), COMPMODE_JBIG, 2);
        // 600 lines in 5 bands: the last band's lines below the page are
        // not part of the image. A page of blank bands is sent too.
        const BandedPage page({1, 0, 1, 1, 1}, 600), blank({0, 0, 0, 0, 0}, 600);
        ASSERT_TRUE(rig.Print(filter, page, colorMode, 2));
        ASSERT_TRUE(rig.Print(filter, blank, colorMode, 2));
        const vpl_reader::Job job = rig.Read(600);
        ASSERT_TRUE(job.ok()) << job.error;
        ASSERT_EQ(job.pages.size(), 2u);
        const size_t planes = colorMode ? 4 : 1;
        for (size_t i = 0; i < 2; ++i) {
            const vpl_reader::Page& p = job.pages[i];
            EXPECT_EQ(p.begin.version, 2);
            ASSERT_EQ(p.planes.size(), planes);
            for (size_t k = 0; k < planes; ++k) {
                EXPECT_EQ(p.planes[k].widthBytes, kBandWidthByte);
                EXPECT_EQ(p.planes[k].height, 600u) << "YD is the page height";
                EXPECT_EQ(p.planes[k].rows, i == 0 ? page.Plane(static_cast<int>(k)) : White(600)) << k;
            }
            // First the headers of planes 4, 1, 2, 3 alone, last the ends in
            // the same order; every packet between them full.
            const auto& packets = p.packets;
            ASSERT_GE(packets.size(), 2 * planes);
            for (size_t k = 0; k < planes; ++k) {
                const vpl_reader::Packet& head = packets[k];
                EXPECT_EQ(head.plane, IVPLTypeFilter::kPlaneIDs[k]);
                EXPECT_EQ(head.state, 0);
                EXPECT_EQ(head.sequence, 0);
                EXPECT_EQ(head.payload, 20u);
                const vpl_reader::Packet& tail = packets[packets.size() - planes + k];
                EXPECT_EQ(tail.plane, IVPLTypeFilter::kPlaneIDs[k]);
                EXPECT_EQ(tail.state, 2);
            }
            for (size_t j = planes; j < packets.size() - planes; ++j) {
                EXPECT_EQ(packets[j].state, 1);
                EXPECT_EQ(packets[j].payload, 16384u);
            }
            if (i == 0 && colorMode == 1) {
                EXPECT_GT(packets.size(), 2 * planes + 4) << "the noise plane fills packets";
            }
            for (const vpl_reader::Band& b : p.bands) {
                EXPECT_EQ(b.compMode, 19);
                EXPECT_EQ(b.width, kBandWidthByte);
            }
        }
    }
}

// A compressor that puts out scripted byte counts: the header at init,
// then one count per compress call, the last at finalize.
class ScriptedCompressor : public ICompressor {
  public:
    explicit ScriptedCompressor(std::vector<int> script) : m_script(std::move(script)) {}
    bool init(int, int, int) override { return Emit(20); }
    bool finalize() override { return Emit(m_script.back()); }
    int compress(const unsigned char*, int, int) override {
        Emit(m_script[m_next < m_script.size() - 1 ? m_next++ : m_next]);
        return COMPMODE_JBIG;
    }
    unsigned char* getCompressedBuf() override { return m_out.data(); }
    int getCompressedSize() override { return static_cast<int>(m_out.size()); }
    bool clearCompressedBuf() override {
        m_out.clear();
        return true;
    }
    bool setProperty(enumCompProperty, int) override { return true; }
    int getBitsPerPixel() override { return 1; }

  private:
    bool Emit(int count) {
        m_out.assign(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i)
            m_out[static_cast<size_t>(i)] = static_cast<uint8_t>(1 + (m_bytes++ % 250));
        return true;
    }
    std::vector<int> m_script;  // per compress call, the last for finalize
    size_t m_next = 0;
    uint32_t m_bytes = 0;
    std::vector<uint8_t> m_out;
};

class ScriptedV2Filter : public VPLv2Filter {
  public:
    ScriptedV2Filter(VPLCommandUtil& util, std::vector<int> script)
        : VPLv2Filter(util, COMPMODE_JBIG, 2), m_script(std::move(script)) {}

  protected:
    ICompressor* createCompressor(bool) override { return new ScriptedCompressor(m_script); }

  private:
    std::vector<int> m_script;
};

TEST(VPLFilters, Version2PacketBoundaries) {
    struct Expected {
        uint8_t sequence, state;
        uint32_t payload, padding;
    };
    struct Case {
        const char* name;
        std::vector<int> script;  // per band, then the end
        std::vector<Expected> packets;
    };
    const Case cases[] = {
        {"100 bytes in the last packet", {60, 40}, {{0, 0, 20, 0}, {1, 2, 128, 28}}},
        {"a full packet, then the rest",
         {10000, 10000, 400},
         {{0, 0, 20, 0}, {1, 1, 16384, 0}, {2, 2, 4032, 16}}},
        {"data ending at the packet's end", {16384, 0}, {{0, 0, 20, 0}, {1, 1, 16384, 0}, {2, 2, 0, 0}}},
        {"two full packets from one band",
         {32768, 32},
         {{0, 0, 20, 0}, {1, 1, 16384, 0}, {2, 1, 16384, 0}, {3, 2, 32, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ScriptedV2Filter filter(rig.Util(), c.script);
        const BandedPage page(std::vector<int>(c.script.size() - 1, 1), 0);
        ASSERT_TRUE(rig.Print(filter, page, 0));
        const vpl_reader::Job job = rig.Read(0, false);
        ASSERT_TRUE(job.ok()) << job.error;
        const auto& packets = job.pages.at(0).packets;
        ASSERT_EQ(packets.size(), c.packets.size());
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].plane, vpl_reader::kPlaneK);
            EXPECT_EQ(packets[i].sequence, c.packets[i].sequence) << i;
            EXPECT_EQ(packets[i].state, c.packets[i].state) << i;
            EXPECT_EQ(packets[i].payload, c.packets[i].payload) << i;
            EXPECT_EQ(packets[i].trailingZeros, c.packets[i].padding) << i;
        }
        // The header of the first packet carries the band height, the later
        // ones the band's lines; all carry the plane row in bytes.
        for (const vpl_reader::Band& b : job.pages[0].bands) {
            EXPECT_EQ(b.width, kBandWidthByte);
            EXPECT_EQ(b.lines, kBandLines);
        }
    }
    EXPECT_EQ(VPLv2Filter::paddingOf(0, 100, 32), 0u);
    EXPECT_EQ(VPLv2Filter::paddingOf(1, 16384, 32), 0u);
    EXPECT_EQ(VPLv2Filter::paddingOf(2, 1, 32), 31u);
}

TEST(VPLFilters, Version2StartsAFreshImageAfterAnUnfinishedPage) {
    // A page whose writing stopped after two bands (no end page), then a
    // whole page: the second page's planes start again from their header.
    Rig rig;
    VPLv2Filter filter(rig.Util(), COMPMODE_JBIG, 2);
    rig.MarkPJLEnd();
    const BandedPage broken({1, 1, 1, 1}, 0, 5), page({1, 0, 1}, 300, 6);
    ASSERT_TRUE(filter.beginPage(rig.Options(), 1, kBandWidthByte, broken.height, kBandLines, 1));
    ASSERT_TRUE(rig.SendBands(filter, broken, 1, 2));
    const size_t secondPage = rig.Written();
    ASSERT_TRUE(rig.Print(filter, page, 1));
    const vpl_reader::Job job = rig.Read(300, true, secondPage);
    ASSERT_TRUE(job.ok()) << job.error;
    ASSERT_EQ(job.pages.size(), 1u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(job.pages[0].planes.at(k).rows, page.Plane(k)) << k;

    // A filter destroyed in the middle of a page frees its planes (the
    // sanitizer build checks).
    auto unfinished = std::make_unique<VPLv2Filter>(rig.Util(), COMPMODE_JBIG, 2);
    ASSERT_TRUE(unfinished->beginPage(rig.Options(), 1, kBandWidthByte, broken.height, kBandLines, 1));
    ASSERT_TRUE(rig.SendBands(*unfinished, broken, 1, 1));
    unfinished.reset();
}

TEST(VPLFilters, FailedWritesAreReportedAsOutputFailures) {
    struct Case {
        const char* name;
        int kind;
        CompMode mode;
        uint8_t version;
    };
    const Case cases[] = {
        {"version 1 LZW", 1, COMPMODE_LZW, 1},   {"version 1 frame TIFF", 1, COMPMODE_FRAME_TIFF, 1},
        {"version 2 JBIG", 2, COMPMODE_JBIG, 2}, {"version 3 JBIG", 3, COMPMODE_JBIG, 3},
        {"version 3 LZW", 3, COMPMODE_LZW, 3},
    };
    const BandedPage page({1, 1, 1});
    for (const Case& c : cases) {
        // Fail from the first write of a band, then from the end of the page.
        for (bool inEndPage : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (inEndPage ? " at the end" : " in a band"));
            Rig rig;
            std::unique_ptr<IVPLTypeFilter> filter;
            if (c.kind == 1) filter = std::make_unique<VPLv1v2FixedFilter>(rig.Util(), c.mode, c.version);
            if (c.kind == 2) filter = std::make_unique<VPLv2Filter>(rig.Util(), c.mode, c.version);
            if (c.kind == 3) filter = std::make_unique<VPLv3Filter>(rig.Util(), c.mode, c.version);
            ASSERT_TRUE(filter->beginPage(rig.Options(), 1, kBandWidthByte, page.height, kBandLines, 1));
            if (inEndPage) {
                ASSERT_TRUE(rig.SendBands(*filter, page, 1, 3));
            }
            rig.Out().FailCalls(1);
            const bool ok =
                inEndPage ? filter->endPage(rig.Options(), 1, 1) : rig.SendBands(*filter, page, 1, 3);
            EXPECT_FALSE(ok);
            EXPECT_EQ(filter->getLastFailure(), IVPLTypeFilter::FAILURE_OUTPUT);
        }
    }
}

TEST(VPLFilters, TheSingleBandLayoutRefusesJBIG) {
    Rig rig;
    VPLv1v2FixedFilter filter(rig.Util(), COMPMODE_JBIG, 2);
    EXPECT_FALSE(filter.beginPage(rig.Options(), 0, kBandWidthByte, 256, kBandLines, 1));
    EXPECT_EQ(filter.getLastFailure(), IVPLTypeFilter::FAILURE_COMPRESSION);
}

}  // namespace
