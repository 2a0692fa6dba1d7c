// The JPEG encoder: djpeg reads what it writes; a small marker parser checks
// the frame's sampling factors, the quantisation tables and the JFIF
// density; settings, extra rows, refusals and aborted encodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "imagelib/jpeg/JPEGEncoder.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"

using namespace LumImgLib;
using namespace jpeg_test;

namespace {

// What the markers of a baseline JFIF stream say.
struct Markers {
    bool soi = false, eoi = false;  // starts with SOI, ends with EOI
    int frameType = -1;             // 0xC0 baseline, 0xC2 progressive
    uint32_t width = 0, height = 0;
    std::vector<std::pair<int, int>> sampling;  // per component, h x v
    std::vector<int> tableOfComponent;
    std::map<int, std::vector<unsigned>> tables;  // slot -> 64 entries in natural order
    int densityUnit = -1, xDensity = -1, yDensity = -1;
};

// The zigzag order of the DCT coefficients (ITU-T T.81, figure A.6): entry k
// of a DQT segment is natural-order coefficient kZigzag[k].
const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                         12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                         35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                         58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Walks the segments from just after SOI up to the first SOS marker and never looks at the
// compressed data. A stream cut inside a segment ends the walk early, so fields whose marker was
// not reached keep their defaults of -1, zero or empty. The end marker is judged only by the last
// two bytes, whatever the walk found.
Markers Parse(const std::vector<uint8_t>& b) {
    Markers m;
    m.soi = b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8;
    m.eoi = b.size() >= 2 && b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9;
    size_t pos = 2;
    while (pos + 4 <= b.size() && b[pos] == 0xFF) {
        const int marker = b[pos + 1];
        // The big-endian length counts its own two bytes but not the marker. The payload therefore
        // starts at pos + 4 and holds len - 2 bytes, and the next marker lies at pos + 2 + len.
        const size_t len = size_t(b[pos + 2]) << 8 | b[pos + 3];
        const uint8_t* seg = &b[pos + 4];
        if (pos + 2 + len > b.size()) break;
        // Five bytes are compared so that the terminating zero of the identifier counts too. A
        // length of at least 14 covers the payload up to seg[11], the last density byte.
        if (marker == 0xE0 && len >= 14 && std::memcmp(seg, "JFIF", 5) == 0) {
            m.densityUnit = seg[7];
            m.xDensity = seg[8] << 8 | seg[9];
            m.yDensity = seg[10] << 8 | seg[11];
        } else if (marker == 0xDB) {
            // One DQT segment may carry several tables, each a slot byte followed by 64 one-byte
            // entries. With len 132 the payload is 130 bytes, so the loop takes i = 0 and i = 65
            // and then stops.
            for (size_t i = 0; i + 65 <= len - 2; i += 65) {
                std::vector<unsigned> t(64);
                for (int k = 0; k < 64; ++k) t[kZigzag[k]] = seg[i + 1 + k];
                // The low four bits of the first byte name the slot. A later table for the same
                // slot replaces the earlier one.
                m.tables[seg[i] & 15] = t;
            }
        } else if (marker == 0xC0 || marker == 0xC2) {
            m.frameType = marker;
            m.height = uint32_t(seg[1] << 8 | seg[2]);
            m.width = uint32_t(seg[3] << 8 | seg[4]);
            // Each component takes three bytes: its id, the sampling factors and the table slot.
            // The factors share one byte, horizontal in the high half, so 0x41 is read as 4 x 1.
            for (int c = 0; c < seg[5]; ++c) {
                m.sampling.push_back({seg[6 + 3 * c + 1] >> 4, seg[6 + 3 * c + 1] & 15});
                m.tableOfComponent.push_back(seg[6 + 3 * c + 2]);
            }
        } else if (marker == 0xDA) {
            // Leaves the while loop, not just the branch: what follows the scan header has no
            // segment lengths to step by.
            break;  // entropy-coded data follows
        }
        pos += 2 + len;
    }
    return m;
}

struct Encoded {
    // Starting from an error value means that a step that was not run cannot be mistaken for one
    // that succeeded.
    Status start = StatusUnknownError, write = StatusUnknownError, finish = StatusUnknownError;
    std::vector<uint8_t> bytes;
};

// Encodes `img` (rows of `format`, packed at its row size) with `setup`
// applied before start, writing `extraRows` more rows than the image holds.
template <class Setup>
Encoded EncodeWith(const Image& img, const ImageInfo& info, Setup setup, uint32_t extraRows = 0) {
    Encoded e;
    // The raw pointer gives access to the TestStream members, while `keep` holds a reference so
    // that the stream outlives the encoder.
    TestStream* out = new TestStream();
    SharedPtr<IOStream> keep(out);
    {
        JPEGEncoder enc(keep);
        EXPECT_EQ(enc.setSourceImageInfo(info), StatusOk);
        setup(enc);
        e.start = enc.start();
        // When start fails, nothing is written or finished, and both of those results stay at
        // StatusUnknownError.
        if (e.start == StatusOk) {
            std::vector<uint8_t> rows(img.pixels);
            // The surplus rows get a fixed filler value, and the buffer really holds every row
            // announced to writeScanlines.
            rows.resize(rows.size() + size_t(extraRows) * info.rowBytes(), 0x55);
            e.write = enc.writeScanlines(rows.data(), info.height + extraRows);
            e.finish = enc.finish();
        }
    }
    // Copied after the inner scope has ended, so the bytes are what the stream holds once the
    // encoder has been destroyed.
    e.bytes.assign(out->getData(), out->getData() + out->getSize());
    return e;
}

void NoSetup(JPEGEncoder&) {}

double MeanDifference(const Image& a, const Image& b) {
    double sum = 0;
    // Runs over the samples of `a`, so `b` must have at least as many. The result is the mean
    // absolute difference per sample, not per pixel.
    for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

}  // namespace

TEST(JPEGEncoder, DjpegReadsEverySourceFormat) {
    // Alpha sources are blended over white by the base's changer, so their
    // alpha is opaque here to keep the pixels comparable.
    struct Case {
        ColorSpace space;
        uint32_t channels;
        uint32_t outChannels;
    } cases[] = {{ColorSpaceRGB, 3, 3},
                 {ColorSpaceBGR, 3, 3},
                 {ColorSpaceRGBA, 4, 3},
                 {ColorSpaceGray, 1, 1},
                 {ColorSpaceGrayAlpha, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ColorSpaceToString(c.space));
        // Neither 97 nor 61 is a multiple of 8, so the image ends in partial blocks on the right
        // and at the bottom.
        Image src = PhotoLike(97, 61, c.channels);
        if (c.channels == 4 || c.channels == 2)
            for (size_t i = c.channels - 1; i < src.pixels.size(); i += c.channels) src.pixels[i] = 255;
        const Encoded e = EncodeWith(src, ImageInfo(ImageFormat(c.space, 8, 1), 97, 61), NoSetup);
        ASSERT_EQ(e.finish, StatusOk);
        const Image back = Djpeg(e.bytes);
        EXPECT_EQ(back.width, 97u);
        EXPECT_EQ(back.height, 61u);
        EXPECT_EQ(back.channels, c.outChannels);
        // Quality 100 by default: close to the source (colour order restored).
        Image expect = back;
        // `expect` starts as a copy of the decoded image only to get its shape; every sample is
        // then overwritten from the source. For BGR, output channel 0 (red) comes from source byte
        // 2, and the alpha byte is skipped because k stays below outChannels.
        for (uint32_t i = 0; i < 97u * 61u; ++i)
            for (uint32_t k = 0; k < c.outChannels; ++k) {
                const uint32_t from = c.space == ColorSpaceBGR ? 2 - k : k;
                expect.pixels[i * c.outChannels + k] = src.pixels[i * c.channels + from];
            }
        // JPEG is lossy even with all divisors at 1, through colour conversion, chroma subsampling
        // and rounding, so the check allows a small mean error.
        EXPECT_LT(MeanDifference(back, expect), 2.0);
        const Markers m = Parse(e.bytes);
        EXPECT_TRUE(m.soi && m.eoi);
        EXPECT_EQ(m.frameType, 0xC0);
        EXPECT_EQ(m.tables.at(0), std::vector<unsigned>(64, 1));  // quality 100
    }
}

TEST(JPEGEncoder, SamplingFactorsFollowTheModeAndRatio) {
    // The 56 entries not listed are zero as well, so they also test the clamp to 1.
    const unsigned luma[64] = {0, 300, 16, 11, 10, 16, 24, 40};  // 0 and 300 are clamped to 1 and 255
    unsigned chroma[64];
    // The values 2 to 65 are all different, so an entry stored at the wrong position, for instance
    // by a missed zigzag step, shows up in the comparison.
    for (int i = 0; i < 64; ++i) chroma[i] = 2 + unsigned(i);
    std::vector<unsigned> lumaUsed(luma, luma + 64);
    lumaUsed[0] = 1;
    lumaUsed[1] = 255;
    for (unsigned& v : lumaUsed) v = v == 0 ? 1 : v;
    const Image img = PhotoLike(40, 24, 3);
    const ImageInfo info(ImageFormat(ColorSpaceRGB, 8, 1), 40, 24);
    // The ratio counts only together with custom tables: ratio 3 gives luma 1 x 1 with them but 2
    // x 2 in quality mode. The setter also accepts 7, which gives 1 x 1 like ratio 3.
    struct Case {
        int ratio;
        bool custom;
        std::pair<int, int> luma;
    } cases[] = {{0, true, {4, 1}}, {1, true, {2, 2}},  {2, true, {2, 1}}, {3, true, {1, 1}},
                 {7, true, {1, 1}}, {0, false, {2, 2}}, {3, false, {2, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ratio) + (c.custom ? " custom" : " quality"));
        const Encoded e = EncodeWith(img, info, [&](JPEGEncoder& enc) {
            EXPECT_EQ(enc.setSamplingRatio(JPEGEncoder::SamplingRatio(c.ratio)), StatusOk);
            if (c.custom) {
                EXPECT_EQ(enc.setQuantizationTable(luma, chroma), StatusOk);
            }
        });
        ASSERT_EQ(e.finish, StatusOk);
        const Markers m = Parse(e.bytes);
        // Has to be fatal, because the lines below index three components.
        ASSERT_EQ(m.sampling.size(), 3u);
        EXPECT_EQ(m.sampling[0], c.luma);
        EXPECT_EQ(m.sampling[1], std::make_pair(1, 1));
        EXPECT_EQ(m.sampling[2], std::make_pair(1, 1));
        // Luma uses slot 0, and both chroma components share slot 1.
        EXPECT_EQ(m.tableOfComponent, (std::vector<int>{0, 1, 1}));
        if (c.custom) {
            EXPECT_EQ(m.tables.at(0), lumaUsed);
            EXPECT_EQ(m.tables.at(1), std::vector<unsigned>(chroma, chroma + 64));
        }
        const Image back = Djpeg(e.bytes);
        EXPECT_EQ(back.width, 40u);
        EXPECT_EQ(back.height, 24u);
    }
}

TEST(JPEGEncoder, WritesTheDensityOfTheResolution) {
    // Unit 1 is dots per inch; unit 0 means the two numbers are only an aspect ratio. With no
    // resolution at all the file says 1:1 without a unit, while a single missing axis is written
    // as 1 beside the real one. The fields are 16 bits wide and keep the low bits, so 70000
    // becomes 70000 - 65536 = 4464.
    struct Case {
        uint32_t x, y;
        int unit, dx, dy;
    } cases[] = {
        {300, 300, 1, 300, 300}, {0, 0, 0, 1, 1}, {600, 0, 1, 600, 1}, {70000, 200, 1, 70000 & 0xFFFF, 200}};
    for (const Case& c : cases) {
        const Encoded e = EncodeWith(PhotoLike(8, 8, 1),
                                     ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 8, 8, c.x, c.y), NoSetup);
        ASSERT_EQ(e.finish, StatusOk);
        const Markers m = Parse(e.bytes);
        EXPECT_EQ(m.densityUnit, c.unit) << c.x;
        EXPECT_EQ(m.xDensity, c.dx) << c.x;
        EXPECT_EQ(m.yDensity, c.dy) << c.x;
    }
}

TEST(JPEGEncoder, OneGrayPixelWithCustomTablesUsesSlotZeroOnly) {
    unsigned luma[64], chroma[64];
    for (int i = 0; i < 64; ++i) {
        luma[i] = 3;
        chroma[i] = 9;
    }
    // Both tables are handed over, yet a gray image has a single component, so the chroma table
    // must not reach the file.
    const Encoded e =
        EncodeWith(PhotoLike(1, 1, 1), ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 1, 1),
                   [&](JPEGEncoder& enc) { EXPECT_EQ(enc.setQuantizationTable(luma, chroma), StatusOk); });
    ASSERT_EQ(e.finish, StatusOk);
    const Markers m = Parse(e.bytes);
    EXPECT_EQ(m.tableOfComponent, std::vector<int>{0});
    EXPECT_EQ(m.tables.count(0), 1u);
    EXPECT_EQ(m.tables.count(1), 0u);
    EXPECT_EQ(Djpeg(e.bytes).width, 1u);
}

TEST(JPEGEncoder, RefusesImagesBeyondTheJPEGLimit) {
    // The cases are a width far past the limit, a height one above libjpeg's maximum dimension of
    // 65500, and an empty image. Setting the source info accepts all three; the refusal comes from
    // start, before a single byte reaches the stream.
    for (const ImageInfo& info : {ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 4000000000u, 1),
                                  ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 1, 65501),
                                  ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 0, 1)}) {
        TestStream* out = new TestStream();
        JPEGEncoder enc{SharedPtr<IOStream>(out)};
        ASSERT_EQ(enc.setSourceImageInfo(info), StatusOk);
        EXPECT_EQ(enc.start(), StatusUnknownError) << info.width;
        EXPECT_EQ(out->getSize(), 0u);
    }
}

TEST(JPEGEncoder, RowsBeyondTheHeightAreIgnored) {
    const Image img = PhotoLike(30, 20, 3);
    // 27 rows are passed for an image of 20. The write still reports success, and the frame header
    // keeps the declared height.
    const Encoded e = EncodeWith(img, ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 30, 20), NoSetup, 7);
    EXPECT_EQ(e.write, StatusOk);
    ASSERT_EQ(e.finish, StatusOk);
    EXPECT_EQ(Djpeg(e.bytes).height, 20u);
}

TEST(JPEGEncoder, SettingsAreCheckedAndFrozenAtStart) {
    SharedPtr<IOStream> out(new TestStream());
    JPEGEncoder enc(out);
    const unsigned table[64] = {1};
    // A refused setting does not spoil the encoder: after these refusals it still takes a valid
    // source format and starts.
    EXPECT_EQ(enc.setQuality(101, true), StatusMisuse);
    EXPECT_EQ(enc.setQuality(0, true), StatusOk);
    EXPECT_EQ(enc.setQuantizationTable(nullptr, table), StatusMisuse);
    EXPECT_EQ(enc.setQuantizationTable(table, nullptr), StatusMisuse);
    EXPECT_EQ(enc.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceIndexed, 8, 1), 4, 4)),
              StatusNotSupported);
    EXPECT_EQ(enc.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceBW, 1, 1), 4, 4)), StatusNotSupported);
    ASSERT_EQ(enc.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 4, 4)), StatusOk);
    ASSERT_EQ(enc.start(), StatusOk);
    // From here on the encoder is started, and each of the three setters is refused even with
    // valid arguments.
    EXPECT_EQ(enc.setQuality(50, true), StatusMisuse);
    EXPECT_EQ(enc.setSamplingRatio(JPEGEncoder::SamplingRatio2x2), StatusMisuse);
    EXPECT_EQ(enc.setQuantizationTable(table, table), StatusMisuse);
    const std::vector<uint8_t> rows(16, 128);
    EXPECT_EQ(enc.writeScanlines(rows.data(), 4), StatusOk);
    EXPECT_EQ(enc.finish(), StatusOk);
    // Quality 0 is the library's lowest quality, 1: every baseline entry at its cap.
    const TestStream& s = static_cast<const TestStream&>(*out);
    const Markers m = Parse(std::vector<uint8_t>(s.getData(), s.getData() + s.getSize()));
    // This also shows that the refused calls left no trace: neither quality 50 nor the custom
    // tables took the place of the quality 0 set before start.
    EXPECT_EQ(m.tables.at(0), std::vector<unsigned>(64, 255));
}

TEST(JPEGEncoder, AbortedEncodeLeavesNoEndMarker) {
    // A large noisy image so that several 4096-byte blocks are written
    // before the encoder is destroyed unfinished.
    const Image img = PhotoLike(512, 256, 3);
    TestStream* out = new TestStream();
    SharedPtr<IOStream> keep(out);
    {
        JPEGEncoder enc(keep);
        ASSERT_EQ(enc.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 512, 256)), StatusOk);
        ASSERT_EQ(enc.start(), StatusOk);
        // Only 200 of the 256 rows are written and finish is not called, so the encoder's
        // destructor has to abort the image.
        ASSERT_EQ(enc.writeScanlines(img.pixels.data(), 200), StatusOk);
    }
    // Needed before the modulo check, which an empty stream would pass as well.
    ASSERT_GT(out->getSize(), 0u);
    EXPECT_EQ(out->getSize() % 4096, 0u);  // nothing of the held partial block
    const std::vector<uint8_t> bytes(out->getData(), out->getData() + out->getSize());
    EXPECT_FALSE(Parse(bytes).eoi);

    // A stream that refuses its third write fails the write with 4 and
    // finishes the encoder as aborted.
    TestStream* failing = new TestStream();
    failing->failWrite = 3;
    SharedPtr<IOStream> keepFailing(failing);
    JPEGEncoder enc(keepFailing);
    ASSERT_EQ(enc.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 512, 256)), StatusOk);
    ASSERT_EQ(enc.start(), StatusOk);
    // All rows are offered in one call, so the third block is refused while the call is still
    // running. The two blocks accepted before it stay in the stream, which gives the 8192 bytes
    // checked below.
    EXPECT_EQ(enc.writeScanlines(img.pixels.data(), 256), StatusIOError);
    EXPECT_EQ(enc.getState(), uint32_t(ImageEncoder::StateFinished));
    EXPECT_EQ(failing->getSize(), 2u * 4096u);
    // The failure is reported by the write alone. A caller that looks only at the result of finish
    // sees success, although the stream holds a truncated image.
    EXPECT_EQ(enc.finish(), StatusOk);  // already finished
}

TEST(JPEGEncoder, FailingFlushAtFinishIsAnIOError) {
    // Writes succeed as in the base class and only the flush fails, so the error can first appear
    // in finish, after all rows were accepted.
    class NoFlush : public TestStream {
      protected:
        bool doFlush() override { return false; }
    };
    SharedPtr<IOStream> out(new NoFlush());
    JPEGEncoder enc(out);
    ASSERT_EQ(enc.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 8, 8)), StatusOk);
    ASSERT_EQ(enc.start(), StatusOk);
    const std::vector<uint8_t> rows(64, 9);
    ASSERT_EQ(enc.writeScanlines(rows.data(), 8), StatusOk);
    EXPECT_EQ(enc.finish(), StatusIOError);
}
