// The BMP decoder against files from netpbm's ppmtobmp and hand-built
// headers, compared with netpbm's bmptopnm: every bit depth, bottom-up and
// top-down rows, windows of columns, restarts, and headers that lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_builder.h"
#include "imagelib/bmp/BMPDecoder.h"
#include "imagelib/io/MemoryIOStream.h"
#include "tests/imagelib/png/netpbm_tool.h"

using namespace LumImgLib;
using vpc_test::BmpPicture;
using vpc_test::BuildBmp;

namespace {

struct Source {
    std::vector<uint8_t> bytes;
    SharedPtr<IOStream> stream;
    explicit Source(std::vector<uint8_t> b, bool seekable = true) : bytes(std::move(b)) {
        stream = SharedPtr<IOStream>(
            new MemoryIOStream(bytes.data(), static_cast<uint32_t>(bytes.size()), true, false, seekable));
    }
};

struct Decoded {
    Status init = StatusOk, start = StatusOk, read = StatusOk;
    ImageInfo info;
    uint32_t rows = 0;
    std::vector<uint8_t> pixels;
};

Decoded Decode(const std::vector<uint8_t>& file, const ImageFormat& dest = ImageFormat(ColorSpaceRGB, 8, 1)) {
    Decoded out;
    Source src(file);
    BMPDecoder d(src.stream);
    if ((out.init = d.init()) != StatusOk) return out;
    out.info = d.getSourceImageInfo();
    if (d.setDestImageFormat(dest) != StatusOk) return out;
    if ((out.start = d.startReadScanlines()) != StatusOk) return out;
    const ImageInfo& di = d.getDestImageInfo();
    out.pixels.assign(static_cast<size_t>(di.rowBytes() * di.height), 0xEE);
    out.read = d.readScanlines(out.pixels.data(), di.height, 0, di.width, out.rows);
    return out;
}

// bmptopnm's pixels as RGB bytes.
std::vector<uint8_t> Witness(const std::vector<uint8_t>& bmp) {
    const vpc_test::NetpbmImage img = vpc_test::RunNetpbm("bmptopnm", bmp);
    std::vector<uint8_t> rgb;
    if (!img.ok) return rgb;
    for (size_t i = 0; i < size_t{img.width} * img.height; ++i)
        for (uint32_t c = 0; c < 3; ++c)
            rgb.push_back(static_cast<uint8_t>(img.samples[i * img.depth + (img.depth == 1 ? 0 : c)]));
    return rgb;
}

// A P6 image of `w` x `h` pixels drawing from `colours` distinct colours.
std::vector<uint8_t> Ppm(uint32_t w, uint32_t h, uint32_t colours) {
    std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::vector<uint8_t> ppm(header.begin(), header.end());
    uint32_t seed = 5;
    for (uint32_t i = 0; i < w * h; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t k = (seed >> 16) % colours;
        ppm.push_back(static_cast<uint8_t>(k * 97));
        ppm.push_back(static_cast<uint8_t>(k * 31 + 7));
        ppm.push_back(static_cast<uint8_t>(255 - k * 13));
    }
    return ppm;
}

// Stored rows of random bytes for a hand-built file.
std::vector<uint8_t> Rows(int32_t w, int32_t h, uint32_t bits) {
    std::vector<uint8_t> rows(size_t{vpc_test::BmpRowBytes(w, bits)} * static_cast<uint32_t>(h < 0 ? -h : h));
    uint32_t seed = 11;
    for (auto& b : rows) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return rows;
}

}  // namespace

TEST(BMPDecoder, PpmtobmpFilesMatchBmptopnm) {
    struct Case {
        uint32_t bpp, colours;
    };
    for (const Case c : {Case{1, 2}, Case{4, 16}, Case{8, 200}, Case{24, 1000}}) {
        for (uint32_t w : {1u, 3u, 13u, 32u}) {
            SCOPED_TRACE(std::to_string(c.bpp) + " bpp, width " + std::to_string(w));
            const std::vector<uint8_t> bmp =
                vpc_test::RunTool("ppmtobmp -bpp=" + std::to_string(c.bpp), Ppm(w, 7, c.colours));
            ASSERT_FALSE(bmp.empty());
            const Decoded d = Decode(bmp);
            ASSERT_EQ(d.read, StatusOk);
            EXPECT_EQ(d.info.colorSpace, ColorSpaceBGR);
            EXPECT_EQ(d.rows, 7u);
            EXPECT_EQ(d.pixels, Witness(bmp));
        }
    }
}

TEST(BMPDecoder, HandBuiltFilesMatchBmptopnm) {
    // 16 and 32 bits, top-down rows, a palette shorter than the depth's and
    // an info header longer than 40 bytes: bytes bmptopnm reads too.
    struct Case {
        uint16_t bits;
        int32_t height;
        uint32_t clrUsed;
        uint32_t headerSize;
    };
    for (const Case c : {Case{32, 5, 0, 40}, Case{32, -5, 0, 40}, Case{24, -4, 0, 40}, Case{8, -3, 20, 40},
                         Case{4, 6, 5, 40}, Case{8, 4, 0, 108}, Case{1, -2, 2, 40}}) {
        for (int32_t w : {1, 5, 17}) {
            SCOPED_TRACE(std::to_string(c.bits) + " bits, height " + std::to_string(c.height) + ", width " +
                         std::to_string(w));
            BmpPicture s;
            s.width = w;
            s.height = c.height;
            s.bits = c.bits;
            s.headerSize = c.headerSize;
            s.clrUsed = c.clrUsed;
            if (c.bits <= 8) {
                const uint32_t entries = c.clrUsed != 0 ? c.clrUsed : 1u << c.bits;
                s.palette = Rows(static_cast<int32_t>(entries), 1, 32);
                // Only the stored entries are indexed: bmptopnm refuses others.
                s.pixels.assign(
                    size_t{vpc_test::BmpRowBytes(w, c.bits)} * (c.height < 0 ? -c.height : c.height), 0);
                for (size_t i = 0; i < s.pixels.size(); ++i) {
                    const uint32_t perByte = 8 / c.bits;
                    uint8_t byte = 0;
                    for (uint32_t k = 0; k < perByte; ++k)
                        byte = static_cast<uint8_t>(byte << c.bits | ((i * 3 + k) % entries));
                    s.pixels[i] = byte;
                }
            } else {
                s.pixels = Rows(w, c.height, c.bits);
            }
            const std::vector<uint8_t> bmp = BuildBmp(s);
            const Decoded d = Decode(bmp);
            ASSERT_EQ(d.read, StatusOk);
            const std::vector<uint8_t> witness = Witness(bmp);
            ASSERT_FALSE(witness.empty());
            EXPECT_EQ(d.pixels, witness);
        }
    }
}

TEST(BMPDecoder, ThirtyTwoBitSpareByteIsNotAlpha) {
    // A 32-bit file whose fourth bytes are all 0: the colours, not a white page.
    BmpPicture s;
    s.width = 2;
    s.bits = 32;
    s.pixels = {10, 20, 30, 0, 40, 50, 60, 0};
    Decoded d = Decode(BuildBmp(s));
    EXPECT_EQ(d.info.colorSpace, ColorSpaceBGR);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
    d = Decode(BuildBmp(s), ImageFormat(ColorSpaceBGRA, 8, 1));
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{10, 20, 30, 0, 40, 50, 60, 0}));  // added alpha is 0
}

TEST(BMPDecoder, SixteenBitComponentsAndResolution) {
    BmpPicture s;
    s.width = 3;
    s.bits = 16;
    s.pixels = {0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03, 0, 0};  // 0x7FFF, 0x001F, 0x03E0, row padding
    s.pixelsPerMetre = 2835;
    const Decoded d = Decode(BuildBmp(s));
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{248, 248, 248, 0, 0, 248, 0, 248, 0}));
    EXPECT_EQ(d.info.xResolution, 73u);  // rounded up
    s.pixelsPerMetre = 0;
    EXPECT_EQ(Decode(BuildBmp(s)).info.yResolution, 0u);
    s.pixelsPerMetre = -5000;
    EXPECT_EQ(Decode(BuildBmp(s)).info.yResolution, 0u);
}

TEST(BMPDecoder, WindowsPassesAndRestarts) {
    // Bottom-up 24-bit, width 3, height 2: stored rows of 12 bytes, the
    // second stored row being the top image row.
    BmpPicture s;
    s.width = 3;
    s.height = 2;
    s.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    Source src(BuildBmp(s));
    BMPDecoder d(src.stream);
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.getMimeType(), "image/bmp");
    ASSERT_EQ(d.setDestImageFormat(ImageFormat(ColorSpaceBGR, 8, 4)), StatusOk);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    std::vector<uint8_t> out(24, 0xEE);
    uint32_t n = 0;
    ASSERT_EQ(d.readScanlines(out.data(), 2, 0, 3, n), StatusOk);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out, (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 0xEE, 0xEE, 0xEE,
                                         1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE}));
    ASSERT_EQ(d.readScanlines(out.data(), 2, 0, 3, n), StatusOk);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    ASSERT_EQ(d.passScanlines(1, n), StatusOk);
    ASSERT_EQ(d.readScanlines(out.data(), 1, 1, 2, n), StatusOk);  // columns 1 and 2 of the bottom row
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6), (std::vector<uint8_t>{4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(d.startReadScanlines(), StatusOk);
    ASSERT_EQ(d.readScanlines(out.data(), 1, 0, 1, n), StatusOk);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), (std::vector<uint8_t>{11, 12, 13}));

    // A 4-bit window from column 3 for 2 columns: the low nibble of the
    // second byte and the high nibble of the third.
    BmpPicture f;
    f.width = 8;
    f.bits = 4;
    f.palette = Rows(16, 1, 32);
    f.pixels = {0x01, 0x23, 0x45, 0x67};
    Source fs(BuildBmp(f));
    BMPDecoder fd(fs.stream);
    ASSERT_EQ(fd.init(), StatusOk);
    ASSERT_EQ(fd.startReadScanlines(), StatusOk);
    ASSERT_EQ(fd.readScanlines(out.data(), 1, 3, 2, n), StatusOk);
    const uint8_t* p3 = f.palette.data() + 3 * 4;
    const uint8_t* p4 = f.palette.data() + 4 * 4;
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6),
              (std::vector<uint8_t>{p3[0], p3[1], p3[2], p4[0], p4[1], p4[2]}));

    // One stored palette entry: index 1 is black.
    BmpPicture one;
    one.width = 2;
    one.bits = 1;
    one.clrUsed = 1;
    one.palette = {50, 60, 70, 0};
    one.pixels = {0x40, 0, 0, 0};
    EXPECT_EQ(Decode(BuildBmp(one)).pixels, (std::vector<uint8_t>{70, 60, 50, 0, 0, 0}));
}

TEST(BMPDecoder, RefusesWhatItCannotRead) {
    auto initOf = [](const BmpPicture& s) { return Decode(BuildBmp(s)).init; };
    BmpPicture s;
    s.width = 2;
    s.height = 2;
    s.pixels = Rows(2, 2, 24);
    EXPECT_EQ(initOf(s), StatusOk);
    BmpPicture t = s;
    t.zeroSizeImage = true;  // replaced by the computed size
    EXPECT_EQ(Decode(BuildBmp(t)).pixels, Decode(BuildBmp(s)).pixels);

    struct Case {
        const char* what;
        void (*change)(BmpPicture&);
        Status status;
    };
    const Case cases[] = {
        {"2 bits", [](BmpPicture& b) { b.bits = 2; }, StatusBadFormat},
        {"run-length", [](BmpPicture& b) { b.compression = 1; }, StatusNotSupported},
        {"OS/2 header", [](BmpPicture& b) { b.headerSize = 12; }, StatusNotSupported},
        {"short header", [](BmpPicture& b) { b.headerSize = 30; }, StatusBadFormat},
        {"width 0", [](BmpPicture& b) { b.width = 0; }, StatusBadFormat},
        {"height 0", [](BmpPicture& b) { b.height = 0; }, StatusBadFormat},
        {"2 planes", [](BmpPicture& b) { b.planes = 2; }, StatusBadFormat},
        {"offset at the file end",
         [](BmpPicture& b) { b.offBitsDelta = static_cast<int64_t>(b.pixels.size()); }, StatusBadFormat},
        {"offset inside the header", [](BmpPicture& b) { b.offBitsDelta = -4; }, StatusBadFormat},
        {"8 bits, 257 colours",
         [](BmpPicture& b) {
             b.bits = 8;
             b.clrUsed = 257;
         },
         StatusBadFormat},
        {"32 bits, any colour count",
         [](BmpPicture& b) {
             b.bits = 32;
             b.clrUsed = 100000;
         },
         StatusOk},
        // Sizes that pass 32 bits: the header skip, a row of 2^31 pixels of
        // 32 bits, and |biHeight| = 2^31 rows.
        {"huge header", [](BmpPicture& b) { b.headerSize = 0xFFFFFF00u; }, StatusBadFormat},
        {"huge width",
         [](BmpPicture& b) {
             b.width = 0x7FFFFFFF;
             b.bits = 32;
         },
         StatusBadFormat},
        {"huge height", [](BmpPicture& b) { b.height = INT32_MIN; }, StatusBadFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpPicture b = s;
        c.change(b);
        if (b.headerSize > 0x10000) {
            // Written by hand: the builder would pad the header to its size.
            std::vector<uint8_t> file = BuildBmp(s);
            file[14] = 0x00;
            file[15] = 0xFF;
            file[16] = 0xFF;
            file[17] = 0xFF;
            // The skip lands past the pixel data's offset.
            EXPECT_EQ(Decode(file).init, StatusBadFormat);
            continue;
        }
        EXPECT_EQ(initOf(b), c.status);
    }

    // A lying height over few rows: the rows fail short, with 5.
    BmpPicture tall = s;
    tall.height = 100000;
    const Decoded d = Decode(BuildBmp(tall));
    EXPECT_EQ(d.init, StatusOk);
    EXPECT_EQ(d.read, StatusBadFormat);

    // A stream that cannot seek fails at the skip after the header.
    Source ns(BuildBmp(s), false);
    BMPDecoder nd(ns.stream);
    EXPECT_EQ(nd.init(), StatusIOError);

    // Not a BMP, and every truncation of a real one: a clean failure, or
    // the whole image when only the last row's padding is cut.
    EXPECT_EQ(Decode(std::vector<uint8_t>(10, 'B')).init, StatusBadFormat);
    const std::vector<uint8_t> file = BuildBmp(s);
    const std::vector<uint8_t> whole = Decode(file).pixels;
    for (size_t n = 0; n < file.size(); ++n) {
        const Decoded cut = Decode(std::vector<uint8_t>(file.begin(), file.begin() + n));
        if (cut.init == StatusOk && cut.read == StatusOk) {
            EXPECT_EQ(cut.pixels, whole) << n;
        }
    }
}
