// The PNG decoder against files written by libpng's own writer: compositing
// over white compared with netpbm's pngtopam, interlaced files against their
// non-interlaced twins, the transformation edge cases, restarts, the buffer
// limit for interlaced images, and damaged or cut files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/png/PNGDecoder.h"
#include "netpbm_tool.h"
#include "png_writer.h"

using namespace LumImgLib;
using vpc_test::PngPicture;
using vpc_test::WritePng;

namespace {

// A file image and a stream over it.
struct Source {
    std::vector<uint8_t> bytes;
    SharedPtr<IOStream> stream;
    explicit Source(std::vector<uint8_t> b, bool seekable = true) : bytes(std::move(b)) {
        stream = SharedPtr<IOStream>(
            new MemoryIOStream(bytes.data(), static_cast<uint32_t>(bytes.size()), true, false, seekable));
    }
};

struct Decoded {
    Status init = StatusOk, format = StatusOk, start = StatusOk, read = StatusOk;
    ImageInfo info;
    uint32_t rows = 0;
    std::vector<uint8_t> pixels;  // destination rows back to back
};

// Decodes the whole image into `dest`, through a growable temporary stream
// when the file is interlaced.
Decoded Decode(const std::vector<uint8_t>& file, const ImageFormat& dest, uint32_t limit = 1u << 24) {
    Decoded out;
    Source src(file);
    PNGDecoder d(src.stream);
    d.setDecoderBufferMaxSize(limit);
    if ((out.init = d.init()) != StatusOk) return out;
    out.info = d.getSourceImageInfo();
    if ((out.format = d.setDestImageFormat(dest)) != StatusOk) return out;
    if (d.isInterleaved())
        d.setInterleavedTmpStream(SharedPtr<IOStream>(new MemoryIOStream(true, true, true)));
    if ((out.start = d.startReadScanlines()) != StatusOk) return out;
    const ImageInfo& di = d.getDestImageInfo();
    out.pixels.assign(static_cast<size_t>(di.rowBytes() * di.height), 0xEE);
    out.read = d.readScanlines(out.pixels.data(), di.height, 0, di.width, out.rows);
    return out;
}

uint32_t g_seed = 12345;
uint8_t Next() {
    g_seed = g_seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(g_seed >> 16);
}

std::vector<uint8_t> Noise(size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = Next();
    return v;
}

// Alpha samples that cover the edges: fully transparent, fully opaque and
// in between.
uint8_t AlphaAt(size_t i) {
    static const uint8_t a[] = {0, 255, 128, 1, 254, 64, 200};
    return i % 3 == 0 ? a[(i / 3) % 7] : Next();
}

enum Kind {
    RGBA8,
    RGBA16,
    GrayAlpha8,
    GrayAlpha16,
    Palette8Trns,
    Palette4Trns,
    Gray8Trns,
    Gray2Trns,
    RGB8Trns
};

PngPicture MakePicture(Kind kind, uint32_t w, uint32_t h, bool gamma) {
    PngPicture s;
    s.width = w;
    s.height = h;
    s.gamma = gamma ? 45455 : 0;
    auto withAlpha = [&](size_t channels, size_t bytesPerSample) {
        const size_t px = size_t{w} * h;
        s.rows.resize(px * channels * bytesPerSample);
        for (size_t i = 0; i < px; ++i) {
            uint8_t* p = s.rows.data() + i * channels * bytesPerSample;
            for (size_t c = 0; c + 1 < channels; ++c)
                for (size_t b = 0; b < bytesPerSample; ++b) p[c * bytesPerSample + b] = Next();
            const uint8_t a = AlphaAt(i);
            p[(channels - 1) * bytesPerSample] = a;
            if (bytesPerSample == 2) p[(channels - 1) * 2 + 1] = a == 0 || a == 255 ? a : Next();
        }
    };
    auto packed = [&](int depth, uint32_t maxIndex) {
        const size_t rowBytes = (size_t{w} * depth + 7) / 8;
        s.rows.assign(rowBytes * h, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t v = Next() % (maxIndex + 1);
                const size_t bit = size_t{x} * depth;
                s.rows[y * rowBytes + bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
            }
    };
    switch (kind) {
        case RGBA8:
            s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
            withAlpha(4, 1);
            break;
        case RGBA16:
            s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
            s.bitDepth = 16;
            withAlpha(4, 2);
            break;
        case GrayAlpha8:
            s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
            withAlpha(2, 1);
            break;
        case GrayAlpha16:
            s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
            s.bitDepth = 16;
            withAlpha(2, 2);
            break;
        case Palette8Trns:
        case Palette4Trns: {
            s.colorType = PNG_COLOR_TYPE_PALETTE;
            s.bitDepth = kind == Palette8Trns ? 8 : 4;
            for (int i = 0; i < 16; ++i) s.palette.push_back({Next(), Next(), Next()});
            // Entry 0 is transparent and dark: a decoder that shows entry 0's
            // colour for transparent pixels fails the comparison.
            s.palette[0] = {10, 20, 30};
            s.paletteAlpha = {0, 255, 128, 1, 254, 64, 200, 30};
            packed(s.bitDepth, 15);
            break;
        }
        case Gray8Trns:
            s.colorType = PNG_COLOR_TYPE_GRAY;
            packed(8, 255);
            for (size_t i = 0; i < s.rows.size(); i += 3) s.rows[i] = 77;
            s.trnsColor = true;
            s.trnsValue.gray = 77;
            break;
        case Gray2Trns:
            s.colorType = PNG_COLOR_TYPE_GRAY;
            s.bitDepth = 2;
            packed(2, 3);
            s.trnsColor = true;
            s.trnsValue.gray = 1;
            break;
        case RGB8Trns:
            s.colorType = PNG_COLOR_TYPE_RGB;
            s.rows.resize(size_t{w} * h * 3);
            for (size_t i = 0; i < s.rows.size(); i += 3) {
                const bool key = (i / 3) % 4 == 0;
                s.rows[i] = key ? 1 : Next();
                s.rows[i + 1] = key ? 2 : Next();
                s.rows[i + 2] = key ? 3 : Next();
            }
            s.trnsColor = true;
            s.trnsValue.red = 1;
            s.trnsValue.green = 2;
            s.trnsValue.blue = 3;
            break;
    }
    return s;
}

const char* KindName(Kind k) {
    static const char* names[] = {"RGBA8",        "RGBA16",    "GrayAlpha8", "GrayAlpha16", "Palette8Trns",
                                  "Palette4Trns", "Gray8Trns", "Gray2Trns",  "RGB8Trns"};
    return names[k];
}

// The expected composite over white, as 8-bit samples. `mix` is pngtopam's
// own composite (16-bit samples by their high byte, which is what the
// decoder keeps of a 16-bit file). pngtopam ignores a gray or RGB colour key
// (tRNS), so for those the expected pixels come from the file's own rows.
// Gray is libpng's: the BT.709 weights, in linear light when the file has a
// gAMA chunk (libpng then converts through its gamma tables), blended over
// white afterwards; `fg` is pngtopam's foreground with its alpha for that.
struct Reference {
    vpc_test::NetpbmImage mix;
    vpc_test::NetpbmImage fg;  // -alphapam: colour and alpha, not composed
    bool linearGray = false;

    uint32_t sample(uint32_t x, uint32_t y, uint32_t c) const {
        const uint32_t v = mix.at(x, y, mix.depth == 1 ? 0 : c);
        return mix.maxval > 255 ? v >> 8 : v;
    }
    uint32_t gray(uint32_t x, uint32_t y) const {
        if (!linearGray) {
            if (mix.depth == 1) return sample(x, y, 0);
            return (6968 * sample(x, y, 0) + 23434 * sample(x, y, 1) + 2366 * sample(x, y, 2) + 16384) >> 15;
        }
        const uint32_t colours = fg.depth - 1;
        const uint32_t alpha = fg.maxval > 255 ? fg.at(x, y, colours) >> 8 : fg.at(x, y, colours);
        uint32_t value;
        if (colours == 1) {
            value = fg.maxval > 255 ? fg.at(x, y, 0) >> 8 : fg.at(x, y, 0);
        } else if (fg.maxval <= 255) {
            // libpng's 8-bit path: samples to 8-bit linear light through a
            // table, the weighted sum, and back through a table.
            auto toLinear = [](uint32_t v) { return std::lround(255 * std::pow(v / 255.0, 2.2)); };
            const uint32_t lin = (6968 * toLinear(fg.at(x, y, 0)) + 23434 * toLinear(fg.at(x, y, 1)) +
                                  2366 * toLinear(fg.at(x, y, 2)) + 16384) >>
                                 15;
            value = static_cast<uint32_t>(std::lround(255 * std::pow(lin / 255.0, 1 / 2.2)));
        } else {
            double lin = 0;
            const double weights[3] = {6968 / 32768.0, 23434 / 32768.0, 2366 / 32768.0};
            for (uint32_t c = 0; c < 3; ++c) lin += weights[c] * std::pow(fg.at(x, y, c) / 65535.0, 2.2);
            value = static_cast<uint32_t>(65535 * std::pow(lin, 1 / 2.2) + 0.5) >> 8;
        }
        return (value * alpha + (255 - alpha) * 255 + 127) / 255;
    }
};

// Whether pixel i of a colour-keyed file is its key colour.
bool KeyAt(const PngPicture& s, size_t i) {
    const uint32_t x = static_cast<uint32_t>(i % s.width), y = static_cast<uint32_t>(i / s.width);
    if (s.colorType == PNG_COLOR_TYPE_GRAY) {
        const size_t rowBytes = (size_t{s.width} * s.bitDepth + 7) / 8;
        const size_t bit = size_t{x} * s.bitDepth;
        return ((s.rows[y * rowBytes + bit / 8] >> (8 - s.bitDepth - bit % 8)) & ((1u << s.bitDepth) - 1)) ==
               s.trnsValue.gray;
    }
    const uint8_t* p = s.rows.data() + (size_t{y} * s.width + x) * 3;
    return p[0] == s.trnsValue.red && p[1] == s.trnsValue.green && p[2] == s.trnsValue.blue;
}

// The composite of a colour-keyed file, from its rows: key pixels white.
Reference KeyedReference(const PngPicture& s) {
    Reference r;
    const bool gray = s.colorType == PNG_COLOR_TYPE_GRAY;
    const uint32_t depth = gray ? 1 : 3;
    for (vpc_test::NetpbmImage* img : {&r.mix, &r.fg}) {
        img->width = s.width;
        img->height = s.height;
        img->maxval = 255;
        img->ok = true;
    }
    r.mix.depth = depth;
    r.fg.depth = depth + 1;  // the same pixels with the key as alpha, for the gray conversion
    const size_t rowBytes = (size_t{s.width} * s.bitDepth * depth + 7) / 8;
    const uint32_t maxSample = (1u << s.bitDepth) - 1;
    for (size_t i = 0; i < size_t{s.width} * s.height; ++i) {
        const bool key = KeyAt(s, i);
        const size_t x = i % s.width, y = i / s.width;
        for (uint32_t c = 0; c < depth; ++c) {
            uint32_t v;
            if (gray) {
                const size_t bit = x * s.bitDepth;
                v = ((s.rows[y * rowBytes + bit / 8] >> (8 - s.bitDepth - bit % 8)) & maxSample) * 255 /
                    maxSample;
            } else {
                v = s.rows[y * rowBytes + 3 * x + c];
            }
            r.mix.samples.push_back(key ? 255 : v);
            r.fg.samples.push_back(v);
        }
        r.fg.samples.push_back(key ? 0 : 255);
    }
    r.linearGray = s.gamma != 0;
    return r;
}

Reference MixReference(const std::string& command, const std::vector<uint8_t>& file) {
    Reference r;
    r.mix = vpc_test::RunNetpbm(command, file);
    return r;
}

int MaxDiff(const Decoded& d, const Reference& ref, ColorSpace space) {
    int worst = 0;
    const uint32_t w = d.info.width;
    for (uint32_t y = 0; y < d.info.height; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            for (uint32_t c = 0; c < (space == ColorSpaceGray ? 1u : 3u); ++c) {
                uint32_t expected;
                size_t at;
                if (space == ColorSpaceGray) {
                    expected = ref.gray(x, y);
                    at = size_t{y} * w + x;
                } else {
                    expected = ref.sample(x, y, space == ColorSpaceBGR ? 2 - c : c);
                    at = (size_t{y} * w + x) * 3 + c;
                }
                worst =
                    std::max(worst, std::abs(static_cast<int>(d.pixels[at]) - static_cast<int>(expected)));
            }
        }
    return worst;
}

}  // namespace

TEST(PNGDecoder, CompositesOverWhiteLikePngtopam) {
    const Kind kinds[] = {RGBA8,        RGBA16,    GrayAlpha8, GrayAlpha16, Palette8Trns,
                          Palette4Trns, Gray8Trns, Gray2Trns,  RGB8Trns};
    const ColorSpace spaces[] = {ColorSpaceRGB, ColorSpaceBGR, ColorSpaceGray};
    for (Kind kind : kinds) {
        for (bool gamma : {false, true}) {
            const PngPicture picture = MakePicture(kind, 13, 7, gamma);
            const std::vector<uint8_t> file = WritePng(picture);
            ASSERT_FALSE(file.empty());
            const bool keyed = kind == Gray8Trns || kind == Gray2Trns || kind == RGB8Trns;
            Reference ref =
                keyed ? KeyedReference(picture) : MixReference("pngtopam -mix -background=white", file);
            ASSERT_TRUE(ref.mix.ok) << "no reference for " << KindName(kind);
            if (gamma && !keyed) {
                ref.fg = vpc_test::RunNetpbm("pngtopam -alphapam", file);
                ASSERT_TRUE(ref.fg.ok);
                ref.linearGray = true;
            }
            // A 16-bit file keeps its high bytes before the blend, where the
            // witness blends all 16 bits: one more step of rounding.
            const int tolerance = picture.bitDepth == 16 ? 2 : 1;
            for (ColorSpace space : spaces) {
                SCOPED_TRACE(std::string(KindName(kind)) + (gamma ? " gAMA" : "") + " to " +
                             ColorSpaceToString(space));
                const Decoded d = Decode(file, ImageFormat(space, 8, 1));
                ASSERT_EQ(d.start, StatusOk);
                ASSERT_EQ(d.read, StatusOk);
                ASSERT_EQ(d.rows, 7u);
                EXPECT_LE(MaxDiff(d, ref, space), tolerance);
            }
        }
    }
}

TEST(PNGDecoder, SixteenBitCompositeKeepsSixteenBits) {
    const std::vector<uint8_t> file = WritePng(MakePicture(RGBA16, 9, 4, false));
    const vpc_test::NetpbmImage ref = vpc_test::RunNetpbm("pngtopam -mix -background=white", file);
    ASSERT_TRUE(ref.ok);
    ASSERT_EQ(ref.maxval, 65535u);
    const Decoded d = Decode(file, ImageFormat(ColorSpaceRGB, 16, 1));
    ASSERT_EQ(d.read, StatusOk);
    for (size_t i = 0; i < ref.samples.size(); ++i) {
        const uint32_t got = d.pixels[2 * i] | uint32_t{d.pixels[2 * i + 1]} << 8;  // low byte first
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(ref.samples[i]), 1.0) << i;
    }
}

TEST(PNGDecoder, KeepsTransparencyWhenTheDestinationHasAlpha) {
    // RGBA 8 with a bKGD chunk, asked for RGBA: the samples come through as
    // stored, the background colour is not applied.
    PngPicture s = MakePicture(RGBA8, 5, 3, false);
    s.bkgd = true;
    s.bkgdValue.red = 0;
    s.bkgdValue.green = 255;
    s.bkgdValue.blue = 0;
    const Decoded d = Decode(WritePng(s), ImageFormat(ColorSpaceRGBA, 8, 1));
    ASSERT_EQ(d.read, StatusOk);
    EXPECT_EQ(d.pixels, s.rows);

    // A palette with tRNS asked for BGRA: the entries' colours and alphas.
    PngPicture p = MakePicture(Palette8Trns, 6, 2, false);
    const Decoded dp = Decode(WritePng(p), ImageFormat(ColorSpaceBGRA, 8, 1));
    ASSERT_EQ(dp.read, StatusOk);
    for (size_t i = 0; i < 12; ++i) {
        const uint8_t index = p.rows[i];
        const png_color& c = p.palette[index];
        const uint8_t a = index < p.paletteAlpha.size() ? p.paletteAlpha[index] : 255;
        const std::vector<uint8_t> want = {c.blue, c.green, c.red, a};
        EXPECT_EQ(std::vector<uint8_t>(dp.pixels.begin() + 4 * i, dp.pixels.begin() + 4 * i + 4), want) << i;
    }

    // An opaque file asked for RGBA gets the library's added alpha, 0.
    PngPicture o;
    o.width = 2;
    o.rows = {1, 2, 3, 4, 5, 6};
    const Decoded dop = Decode(WritePng(o), ImageFormat(ColorSpaceRGBA, 8, 1));
    EXPECT_EQ(dop.pixels, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(PNGDecoder, AppliesTheFileBackgroundWhenAlphaGoesAway) {
    for (Kind kind : {RGBA8, Palette8Trns}) {
        SCOPED_TRACE(KindName(kind));
        PngPicture s = MakePicture(kind, 11, 5, false);
        s.bkgd = true;
        if (kind == Palette8Trns) {
            s.palette[5] = {0, 200, 100};
            s.bkgdValue.index = 5;
        } else {
            s.bkgdValue.red = 0;
            s.bkgdValue.green = 200;
            s.bkgdValue.blue = 100;
        }
        const std::vector<uint8_t> file = WritePng(s);
        // pngtopam's -mix mistakes the bKGD colour; it is given explicitly.
        const Reference ref = MixReference("pngtopam -mix -background=rgb:00/c8/64", file);
        ASSERT_TRUE(ref.mix.ok);
        const Decoded d = Decode(file, ImageFormat(ColorSpaceRGB, 8, 1));
        ASSERT_EQ(d.read, StatusOk);
        EXPECT_LE(MaxDiff(d, ref, ColorSpaceRGB), 1);
    }
}

TEST(PNGDecoder, InterlacedFilesDecodeToTheRowsOfTheirTwins) {
    struct Case {
        Kind kind;
        ColorSpace space;
        uint32_t bits;
    };
    const Case cases[] = {
        {RGBA8, ColorSpaceRGBA, 8},       {RGBA16, ColorSpaceGray, 8},     {RGBA16, ColorSpaceRGB, 16},
        {Palette4Trns, ColorSpaceRGB, 8}, {Gray2Trns, ColorSpaceBGRA, 16}, {GrayAlpha8, ColorSpaceRGB, 8},
    };
    // Odd sizes, including ones narrower and shorter than the 8 x 8 Adam7 block.
    const uint32_t sizes[][2] = {{1, 1}, {3, 2}, {1, 9}, {37, 23}};
    for (const Case& c : cases) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(KindName(c.kind)) + " " + std::to_string(size[0]) + "x" +
                         std::to_string(size[1]));
            PngPicture s = MakePicture(c.kind, size[0], size[1], false);
            const Decoded flat = Decode(WritePng(s), ImageFormat(c.space, c.bits, 4));
            s.interlace = true;
            const std::vector<uint8_t> file = WritePng(s);
            const ImageFormat dest(c.space, c.bits, 4);
            const Decoded laced = Decode(file, dest, 0);
            ASSERT_EQ(flat.read, StatusOk);
            ASSERT_EQ(laced.start, StatusOk);
            ASSERT_EQ(laced.read, StatusOk);
            EXPECT_EQ(laced.rows, size[1]);
            EXPECT_EQ(laced.pixels, flat.pixels);
        }
    }
}

TEST(PNGDecoder, InterlacedImageMustFitTheBufferLimit) {
    PngPicture s = MakePicture(RGBA8, 20, 10, false);
    s.interlace = true;
    const std::vector<uint8_t> file = WritePng(s);
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);
    // The passes hold the library's rows, RGBA (the alpha is blended over
    // white by the changer): 20 x 10 x 4 bytes fit, a byte less does not.
    for (uint32_t limit : {800u, 0u}) {  // 0: no limit
        const Decoded d = Decode(file, rgb, limit);
        EXPECT_EQ(d.start, StatusOk) << limit;
        EXPECT_EQ(d.read, StatusOk) << limit;
        EXPECT_EQ(d.rows, 10u) << limit;
    }
    EXPECT_EQ(Decode(file, rgb, 799).start, StatusUnknownError);

    // Without a temporary stream an interlaced image cannot be read.
    Source src(file);
    PNGDecoder d(src.stream);
    ASSERT_EQ(d.init(), StatusOk);
    EXPECT_TRUE(d.isInterleaved());
    EXPECT_EQ(d.startReadScanlines(), StatusMisuse);
}

TEST(PNGDecoder, TransformationEdgeCases) {
    // 1-bit gray: Gray 8 with samples 0 and 255.
    PngPicture bw;
    bw.width = 10;
    bw.colorType = PNG_COLOR_TYPE_GRAY;
    bw.bitDepth = 1;
    bw.rows = {0xA5, 0xC0};
    bw.pixelsPerMetre = 394;
    Decoded d = Decode(WritePng(bw), ImageFormat(ColorSpaceGray, 8, 1));
    EXPECT_EQ(d.info.colorSpace, ColorSpaceGray);
    EXPECT_EQ(d.info.bitsPerChannel, 8u);
    EXPECT_EQ(d.info.xResolution, 10u);  // 394 x 0.0254 + 0.5, truncated
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{255, 0, 255, 0, 0, 255, 0, 255, 255, 255}));

    // 16-bit RGB: RGB 16 little-endian, RGB 8 the high bytes; no pHYs: 0 dpi.
    PngPicture deep;
    deep.bitDepth = 16;
    deep.rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    d = Decode(WritePng(deep), ImageFormat(ColorSpaceRGB, 16, 1));
    EXPECT_EQ(d.info.xResolution, 0u);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}));
    d = Decode(WritePng(deep), ImageFormat(ColorSpaceRGB, 8, 1));
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0x12, 0x56, 0x9A}));

    // 8-bit RGB to RGBA 16: expanded to RGBA 8 (alpha 0) and widened.
    PngPicture rgb;
    rgb.rows = {1, 2, 3};
    d = Decode(WritePng(rgb), ImageFormat(ColorSpaceRGBA, 16, 1));
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0, 1, 0, 2, 0, 3, 0, 0}));

    // A window of columns, with row padding left alone.
    PngPicture wide;
    wide.width = 4;
    wide.height = 2;
    wide.colorType = PNG_COLOR_TYPE_GRAY;
    wide.rows = {10, 11, 12, 13, 20, 21, 22, 23};
    Source src(WritePng(wide));
    PNGDecoder dec(src.stream);
    ASSERT_EQ(dec.init(), StatusOk);
    EXPECT_EQ(dec.getMimeType(), "image/png");
    EXPECT_EQ(dec.setDestImageFormat(ImageFormat(ColorSpaceIndexed, 8, 1)), StatusNotSupported);
    ASSERT_EQ(dec.setDestImageFormat(ImageFormat(ColorSpaceGray, 8, 4)), StatusOk);
    ASSERT_EQ(dec.startReadScanlines(), StatusOk);
    std::vector<uint8_t> out(8, 0xEE);
    uint32_t n = 0;
    ASSERT_EQ(dec.readScanlines(out.data(), 5, 1, 2, n), StatusOk);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(out, (std::vector<uint8_t>{11, 12, 0xEE, 0xEE, 21, 22, 0xEE, 0xEE}));
}

TEST(PNGDecoder, RestartsReadFromTheTop) {
    PngPicture s = MakePicture(RGBA8, 6, 5, false);
    const std::vector<uint8_t> file = WritePng(s);
    for (bool seekable : {true, false}) {
        Source src(file, seekable);
        PNGDecoder d(src.stream);
        ASSERT_EQ(d.init(), StatusOk);
        ASSERT_EQ(d.setDestImageFormat(ImageFormat(ColorSpaceRGBA, 8, 1)), StatusOk);
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        std::vector<uint8_t> row(24);
        uint32_t n = 0;
        ASSERT_EQ(d.passScanlines(2, n), StatusOk);
        ASSERT_EQ(d.readScanlines(row.data(), 1, 0, 6, n), StatusOk);
        EXPECT_EQ(row, std::vector<uint8_t>(s.rows.begin() + 48, s.rows.begin() + 72));
        if (!seekable) {
            EXPECT_EQ(d.startReadScanlines(), StatusNotSupported);
            EXPECT_EQ(d.getState(), ImageDecoder::StateFinished);
            continue;
        }
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        ASSERT_EQ(d.readScanlines(row.data(), 1, 0, 6, n), StatusOk);
        EXPECT_EQ(row, std::vector<uint8_t>(s.rows.begin(), s.rows.begin() + 24));
        ASSERT_EQ(d.readScanlines(nullptr, 9, 0, 0, n), StatusOk);  // 0 columns: passes
        EXPECT_EQ(n, 4u);
        ASSERT_EQ(d.readScanlines(row.data(), 1, 0, 6, n), StatusOk);
        EXPECT_EQ(n, 0u);
    }
}

namespace {
// A stream that refuses reads after `limit` bytes.
class FailingStream : public IOStream {
  public:
    FailingStream(const std::vector<uint8_t>& b, uint32_t limit)
        : IOStream(true, false, true), bytes(b), limit(limit) {}

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) override {
        if (pos >= limit) return false;
        bytesRead = std::min<uint32_t>(length, std::min<uint32_t>(limit, bytes.size()) - pos);
        std::copy(bytes.begin() + pos, bytes.begin() + pos + bytesRead, buffer);
        pos += bytesRead;
        return true;
    }
    bool doSeek(SeekPivot pivot, int32_t offset) override {
        pos = pivot == SeekBegin ? offset : pos + offset;
        return true;
    }
    bool doTell(uint32_t& p) override {
        p = pos;
        return true;
    }

  private:
    std::vector<uint8_t> bytes;
    uint32_t limit;
    uint32_t pos = 0;
};
}  // namespace

TEST(PNGDecoder, DamagedFilesFailCleanly) {
    PngPicture s = MakePicture(RGB8Trns, 40, 30, false);
    s.rows = Noise(40 * 30 * 3);  // little to compress: the image data are long
    const std::vector<uint8_t> file = WritePng(s);
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);

    // Cut inside the image data: the rows answer 5, the premature end.
    Decoded d = Decode(std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 2), rgb);
    EXPECT_EQ(d.init, StatusOk);
    EXPECT_EQ(d.read, StatusBadFormat);
    // Cut inside the header.
    EXPECT_EQ(Decode(std::vector<uint8_t>(file.begin(), file.begin() + 20), rgb).init, StatusBadFormat);
    // Not a PNG at all, and a damaged CRC: the library's own errors, 1.
    EXPECT_EQ(Decode(std::vector<uint8_t>(100, 'x'), rgb).init, StatusUnknownError);
    std::vector<uint8_t> crc = file;
    crc[20] ^= 0x40;  // inside IHDR's data
    EXPECT_EQ(Decode(crc, rgb).init, StatusUnknownError);
    // A stream that refuses to read: 4.
    SharedPtr<IOStream> failing(new FailingStream(file, 200));
    PNGDecoder fd(failing);
    ASSERT_EQ(fd.init(), StatusOk);
    ASSERT_EQ(fd.startReadScanlines(), StatusOk);
    std::vector<uint8_t> out(40 * 3 * 30);
    uint32_t n = 0;
    EXPECT_EQ(fd.readScanlines(out.data(), 30, 0, 40, n), StatusIOError);
    EXPECT_EQ(fd.getState(), ImageDecoder::StateFinished);

    // A header claiming a huge image over a few bytes of data.
    PngPicture big;
    big.width = 1000000;
    big.colorType = PNG_COLOR_TYPE_GRAY;
    big.bitDepth = 1;
    big.rows.assign(125000, 0);
    std::vector<uint8_t> huge = WritePng(big);
    ASSERT_FALSE(huge.empty());
    // Patch the IHDR height to 1000000 and fix its CRC.
    huge[20] = 0x00;
    huge[21] = 0x0F;
    huge[22] = 0x42;
    huge[23] = 0x40;
    const uint32_t c = static_cast<uint32_t>(crc32(0, huge.data() + 12, 17));
    huge[29] = c >> 24;
    huge[30] = c >> 16;
    huge[31] = c >> 8;
    huge[32] = c;
    // Refused at the default buffer limit, which no row a million pixels
    // wide fits; with no limit, read until the data run out.
    Source limited(huge);
    PNGDecoder ld(limited.stream);
    EXPECT_EQ(ld.init(), StatusNotSupported);
    Source hs(huge);
    PNGDecoder hd(hs.stream);
    hd.setDecoderBufferMaxSize(0);
    ASSERT_EQ(hd.init(), StatusOk);
    EXPECT_EQ(hd.getSourceImageInfo().height, 1000000u);
    ASSERT_EQ(hd.startReadScanlines(), StatusOk);
    std::vector<uint8_t> one(1000000);
    ASSERT_EQ(hd.readScanlines(one.data(), 1, 0, 1000000, n), StatusOk);
    EXPECT_NE(hd.readScanlines(one.data(), 1, 0, 1000000, n), StatusOk);
}

namespace {

// The whole image of an interlaced file through getInterleavedImage into
// `stream`, as the reader's whole-image path asks for it.
Status WholeInterlaced(const std::vector<uint8_t>& file, const ImageFormat& dest, uint32_t limit,
                       const SharedPtr<IOStream>& stream) {
    Source src(file);
    PNGDecoder d(src.stream);
    d.setDecoderBufferMaxSize(limit);
    Status st = d.init();
    if (st == StatusOk) st = d.setDestImageFormat(dest);
    if (st == StatusOk) st = d.getInterleavedImage(stream);
    return st;
}

}  // namespace

// An interlaced file with alpha read into a format without it: the library
// delivers its rows with alpha, wider than the destination rows. The passes
// keep those wider rows to themselves, the limit counts them, and the
// caller gets exactly the destination rows: into a growable stream, and
// into a buffer of the image's size, as the reader's whole-image buffer is.
TEST(PNGDecoder, InterlacedAlphaIntoAFormatWithoutAlphaGivesExactlyTheImage) {
    const Kind kinds[] = {RGBA8, GrayAlpha8, Palette8Trns, Gray2Trns, RGBA16};
    const ColorSpace spaces[] = {ColorSpaceRGB, ColorSpaceGray};
    for (Kind kind : kinds) {
        for (ColorSpace space : spaces) {
            SCOPED_TRACE(std::string(KindName(kind)) + " to " + ColorSpaceToString(space));
            PngPicture s = MakePicture(kind, 90, 27, false);
            const ImageFormat dest(space, 8, 1);
            const Decoded flat = Decode(WritePng(s), dest);
            ASSERT_EQ(flat.read, StatusOk);
            s.interlace = true;
            const std::vector<uint8_t> file = WritePng(s);
            const uint32_t imageBytes = static_cast<uint32_t>(dest.rowBytes(90) * 27);

            SharedPtr<IOStream> grown(new MemoryIOStream(true, true, true));
            ASSERT_EQ(WholeInterlaced(file, dest, 0, grown), StatusOk);
            uint32_t size = 0;
            ASSERT_TRUE(grown->size(size));
            EXPECT_EQ(size, imageBytes);
            std::vector<uint8_t> got(imageBytes);
            uint32_t n = 0;
            ASSERT_TRUE(grown->seek(SeekBegin, 0));
            ASSERT_TRUE(grown->read(got.data(), imageBytes, n));
            EXPECT_EQ(got, flat.pixels);

            std::vector<uint8_t> buffer(imageBytes, 0xEE);
            SharedPtr<IOStream> fixed(new MemoryIOStream(buffer.data(), imageBytes, true, true, true));
            ASSERT_EQ(WholeInterlaced(file, dest, 0, fixed), StatusOk);
            EXPECT_EQ(buffer, flat.pixels);

            // The library rows are what the passes hold: the limit counts them.
            const uint32_t libraryBytes = static_cast<uint32_t>(
                ImageFormat(space == ColorSpaceRGB ? ColorSpaceRGBA : ColorSpaceGrayAlpha, 8, 1)
                    .rowBytes(90) *
                27);
            EXPECT_EQ(WholeInterlaced(file, dest, libraryBytes,
                                      SharedPtr<IOStream>(new MemoryIOStream(true, true, true))),
                      StatusOk);
            EXPECT_EQ(WholeInterlaced(file, dest, libraryBytes - 1,
                                      SharedPtr<IOStream>(new MemoryIOStream(true, true, true))),
                      StatusUnknownError);
        }
    }
}

// A 1-, 2- or 4-bit gray file with a colour key (tRNS) and a background
// colour (bKGD), read without alpha: the key pixels come out as the
// background, at the file's own depth widened to 8 bits like every sample.
TEST(PNGDecoder, LowDepthGrayKeyIsCompositedOverTheFileBackground) {
    for (int depth : {1, 2, 4}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const uint32_t maxSample = (1u << depth) - 1;
        PngPicture s;
        s.width = 23;
        s.height = 5;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = depth;
        const size_t rowBytes = (size_t{s.width} * depth + 7) / 8;
        s.rows.assign(rowBytes * s.height, 0);
        for (uint32_t y = 0; y < s.height; ++y)
            for (uint32_t x = 0; x < s.width; ++x) {
                const uint32_t v = (x * 3 + y) % (maxSample + 1);
                const size_t bit = size_t{x} * depth;
                s.rows[y * rowBytes + bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
            }
        s.trnsColor = true;
        s.trnsValue.gray = static_cast<png_uint_16>(maxSample == 1 ? 1 : 2);
        s.bkgd = true;
        s.bkgdValue.gray = 0;  // black: a key pixel shown as its own gray is never 0
        const std::vector<uint8_t> file = WritePng(s);
        for (ColorSpace space : {ColorSpaceGray, ColorSpaceRGB}) {
            SCOPED_TRACE(ColorSpaceToString(space));
            const Decoded d = Decode(file, ImageFormat(space, 8, 1));
            ASSERT_EQ(d.read, StatusOk);
            const uint32_t channels = space == ColorSpaceGray ? 1 : 3;
            for (uint32_t y = 0; y < s.height; ++y)
                for (uint32_t x = 0; x < s.width; ++x) {
                    const uint32_t v = (x * 3 + y) % (maxSample + 1);
                    const uint32_t want = v == s.trnsValue.gray ? 0 : v * 255 / maxSample;
                    for (uint32_t c = 0; c < channels; ++c)
                        ASSERT_EQ(d.pixels[(size_t{y} * s.width + x) * channels + c], want) << x << "," << y;
                }
        }
    }
}

namespace {

// A PNG of one 1 x 1 gray pixel whose second chunk is `type` with the
// length field `length` and no data after it: 57 bytes.
std::vector<uint8_t> ChunkLengthFile(const char* type, uint32_t length) {
    std::vector<uint8_t> f = {137, 80, 78, 71, 13, 10, 26, 10};
    auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<uint8_t>(v >> s));
    };
    auto chunk = [&](const char* name, const std::vector<uint8_t>& data, uint32_t lengthField) {
        put32(lengthField);
        const size_t start = f.size();
        f.insert(f.end(), name, name + 4);
        f.insert(f.end(), data.begin(), data.end());
        put32(static_cast<uint32_t>(crc32(0, f.data() + start, static_cast<uInt>(f.size() - start))));
    };
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}, 13);
    chunk(type, {}, length);
    chunk("IEND", {}, 0);
    return f;
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// A chunk whose length field claims 2 GiB in a 57-byte file must not make
// libpng allocate (and clear) that much before the file ends: the chunks
// the decoder never reads are skipped unread, and what remains is held to
// the decoder's buffer limit.
TEST(PNGDecoder, HugeChunkLengthsAllocateNothingLarge) {
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf", "iCCP"}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> file = ChunkLengthFile(type, 0x7FFFFFFF);
        ASSERT_EQ(file.size(), 57u);
        const long before = PeakResidentKiB();
        const Decoded d = Decode(file, ImageFormat(ColorSpaceGray, 8, 1), 64000);
        EXPECT_NE(d.init, StatusOk);
        EXPECT_LT(PeakResidentKiB() - before, 64 * 1024);  // far below the 2 GiB claimed
    }
    // A small text chunk is passed over and the image reads as usual.
    PngPicture s;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.width = 2;
    s.rows = {7, 9};
    std::vector<uint8_t> file = WritePng(s);
    const std::vector<uint8_t> text = ChunkLengthFile("tEXt", 0);  // a 0-length tEXt chunk
    file.insert(file.begin() + 33, text.begin() + 33, text.begin() + 45);
    const Decoded d = Decode(file, ImageFormat(ColorSpaceGray, 8, 1));
    ASSERT_EQ(d.read, StatusOk);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{7, 9}));
}

// An image whose narrowest row (one byte a pixel) cannot fit the decoder's
// buffer limit is refused when its header is read, with 3; with no limit
// (0) only libpng's own limits apply.
TEST(PNGDecoder, ImageWiderThanTheBufferLimitIsRefused) {
    PngPicture s;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.bitDepth = 1;
    s.width = 2001;
    s.rows.assign((2001 + 7) / 8, 0);
    const std::vector<uint8_t> file = WritePng(s);
    EXPECT_EQ(Decode(file, ImageFormat(ColorSpaceGray, 8, 1), 2000).init, StatusNotSupported);
    for (uint32_t limit : {2001u, 0u}) {
        const Decoded d = Decode(file, ImageFormat(ColorSpaceGray, 8, 1), limit);
        EXPECT_EQ(d.init, StatusOk) << limit;
        EXPECT_EQ(d.rows, 1u) << limit;
    }
}
