// The pixel format changer: worked values of each conversion rule, the set
// of supported pairs, row strides and padding, and BW expansion.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "imagelib/format/ImageFormatChanger.h"

using namespace LumImgLib;

namespace {

// Samples to bytes in the changer's layout: 16-bit samples low byte first.
std::vector<uint8_t> Pack(const std::vector<uint32_t>& samples, uint32_t bits) {
    std::vector<uint8_t> out;
    for (uint32_t v : samples) {
        // A width other than 16 takes one byte per sample and keeps only the low 8 bits. 0x1234 at
        // 16 bits becomes 0x34, 0x12.
        if (bits == 16) {
            out.push_back(static_cast<uint8_t>(v));
            out.push_back(static_cast<uint8_t>(v >> 8));
        } else {
            out.push_back(static_cast<uint8_t>(v));
        }
    }
    return out;
}

// The inverse of Pack. With 16 bits the byte count must be even, since each step also reads the
// byte after i.
std::vector<uint32_t> Unpack(const std::vector<uint8_t>& bytes, uint32_t bits) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < bytes.size(); i += bits == 16 ? 2 : 1)
        out.push_back(bits == 16 ? bytes[i] | (uint32_t{bytes[i + 1]} << 8) : bytes[i]);
    return out;
}

// One pixel before and after conversion. Samples stand in the channel order of their colour space,
// so the same colour is 10, 100, 200 in RGB and 200, 100, 10 in BGR.
struct Case {
    ColorSpace src;
    uint32_t srcBits;
    std::vector<uint32_t> in;
    ColorSpace dst;
    uint32_t dstBits;
    std::vector<uint32_t> expected;
};

// The colour spaces that convert freely among each other at 8 and 16 bits. BW and indexed formats
// have narrower rules and are added separately where needed.
const std::vector<ColorSpace> kSix = {ColorSpaceGray, ColorSpaceGrayAlpha, ColorSpaceRGB,
                                      ColorSpaceBGR,  ColorSpaceRGBA,      ColorSpaceBGRA};

}  // namespace

TEST(ImageFormatChanger, WorkedValues) {
    // The gray values fit weights 77, 150 and 29 over 256, rounded: 10, 100, 200 gives 21570 /
    // 256, or 84. Blending over white is also rounded: 10 at alpha 50 gives (10 * 50 + 255 * 205)
    // / 255, or 207. Order matters: gray 84 blended gives 221, while blending the channels first
    // and then taking gray would give 222.
    const Case cases[] = {
        // Colour to gray, by channel name.
        {ColorSpaceRGB, 8, {10, 100, 200}, ColorSpaceGray, 8, {84}},
        {ColorSpaceBGR, 8, {10, 100, 200}, ColorSpaceGray, 8, {120}},
        {ColorSpaceRGB, 8, {10, 100, 200}, ColorSpaceGrayAlpha, 8, {84, 0}},
        // Alpha removed over white, gray computed first and blended once.
        {ColorSpaceRGBA, 8, {10, 100, 200, 50}, ColorSpaceRGB, 8, {207, 225, 244}},
        {ColorSpaceRGBA, 8, {10, 100, 200, 50}, ColorSpaceGray, 8, {221}},
        {ColorSpaceRGBA, 8, {10, 100, 200, 0}, ColorSpaceRGB, 8, {255, 255, 255}},
        {ColorSpaceRGBA, 8, {10, 100, 200, 255}, ColorSpaceRGB, 8, {10, 100, 200}},
        {ColorSpaceBGRA, 8, {200, 100, 10, 50}, ColorSpaceRGB, 8, {207, 225, 244}},
        {ColorSpaceRGBA, 8, {10, 100, 200, 50}, ColorSpaceBGR, 8, {244, 225, 207}},
        {ColorSpaceGrayAlpha, 8, {10, 100}, ColorSpaceGray, 8, {159}},
        {ColorSpaceGrayAlpha, 8, {10, 100}, ColorSpaceRGB, 8, {159, 159, 159}},
        // Alpha added as 0, or kept.
        {ColorSpaceRGB, 8, {10, 100, 200}, ColorSpaceRGBA, 8, {10, 100, 200, 0}},
        {ColorSpaceGray, 8, {9}, ColorSpaceGrayAlpha, 8, {9, 0}},
        {ColorSpaceGray, 8, {9}, ColorSpaceBGRA, 8, {9, 9, 9, 0}},
        {ColorSpaceGrayAlpha, 8, {10, 100}, ColorSpaceRGBA, 16, {2560, 2560, 2560, 25600}},
        {ColorSpaceRGBA, 8, {1, 2, 3, 4}, ColorSpaceBGRA, 8, {3, 2, 1, 4}},
        {ColorSpaceRGB, 8, {1, 2, 3}, ColorSpaceBGR, 8, {3, 2, 1}},
        // Depth: x 256 (so 255 becomes 65280) and the high byte.
        {ColorSpaceGray, 8, {255}, ColorSpaceRGB, 16, {65280, 65280, 65280}},
        {ColorSpaceGray, 16, {0x1234}, ColorSpaceGray, 8, {0x12}},
        {ColorSpaceRGB, 16, {256, 512, 768}, ColorSpaceGray, 16, {464}},
        {ColorSpaceRGB, 16, {256, 512, 768}, ColorSpaceGray, 8, {1}},
        {ColorSpaceRGB, 16, {65535, 65535, 65535}, ColorSpaceGray, 16, {65535}},
        {ColorSpaceRGB, 16, {65535, 65535, 65535}, ColorSpaceGray, 8, {255}},
        {ColorSpaceIndexed, 8, {7}, ColorSpaceIndexed, 16, {1792}},
        {ColorSpaceIndexed, 16, {0x1234}, ColorSpaceIndexed, 8, {0x12}},
        // Blending after widening: the widened alpha 65280 is not opaque.
        {ColorSpaceRGBA, 8, {1, 2, 2, 255}, ColorSpaceRGB, 16, {510, 765, 765}},
        {ColorSpaceRGBA, 8, {1, 2, 2, 255}, ColorSpaceGray, 16, {765}},
        {ColorSpaceGrayAlpha, 8, {1, 255}, ColorSpaceGray, 16, {510}},
        // Blending after narrowing matches the 8-bit blend.
        {ColorSpaceRGBA, 16, {2560, 25600, 51200, 12800}, ColorSpaceRGB, 8, {207, 225, 244}},
        {ColorSpaceRGBA, 16, {2560, 25600, 51200, 12800}, ColorSpaceGray, 8, {221}},
        {ColorSpaceRGBA, 16, {2560, 25600, 51200, 12800}, ColorSpaceGrayAlpha, 8, {84, 50}},
        {ColorSpaceGrayAlpha, 16, {2560, 25600}, ColorSpaceGray, 8, {159}},
        // Copies keep every sample.
        {ColorSpaceBGRA, 16, {1, 0x100, 0xFFFF, 7}, ColorSpaceBGRA, 16, {1, 0x100, 0xFFFF, 7}},
    };
    // The depth change has a fixed place too. For 1, 2, 2 with alpha 255 going to 16-bit gray,
    // gray rounds to 2 at 8 bits, widens to 512 and blends with alpha 65280 to 765. Going down,
    // 256, 512, 768 gives gray 464 first and then its high byte 1; narrowing first would give 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ColorSpaceToString(c.src)) + std::to_string(c.srcBits) + " -> " +
                     ColorSpaceToString(c.dst) + std::to_string(c.dstBits));
        const ImageFormat sf(c.src, c.srcBits, 1), df(c.dst, c.dstBits, 1);
        const ImageFormatChanger changer(sf, df);
        ASSERT_TRUE(changer.hasKernel());
        const std::vector<uint8_t> in = Pack(c.in, c.srcBits);
        // Sized for exactly one pixel, as alignment 1 adds no padding here. The 0xEE fill makes a
        // sample that the kernel fails to write show up as a mismatch.
        std::vector<uint8_t> out(c.expected.size() * (c.dstBits / 8), 0xEE);
        ASSERT_TRUE(changer.convert(in.data(), out.data(), 1, 1));
        EXPECT_EQ(Unpack(out, c.dstBits), c.expected);
    }
}

TEST(ImageFormatChanger, SixteenBitSamplesAreLowByteFirst) {
    const uint8_t in[2] = {0x34, 0x12};
    uint8_t out[2] = {};
    ASSERT_TRUE(ImageFormatChanger({ColorSpaceGray, 16, 1}, {ColorSpaceGray, 8, 1}).convert(in, out, 1, 1));
    EXPECT_EQ(out[0], 0x12);
    // Only the first input byte is read this time. 0x34 widens to 0x3400, stored as 0x00, 0x34.
    ASSERT_TRUE(ImageFormatChanger({ColorSpaceGray, 8, 1}, {ColorSpaceGray, 16, 1}).convert(in, out, 1, 1));
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x34);
}

// The arguments are value, alpha and background: full alpha returns the value, zero alpha the
// background. The casts choose between the 8-bit and 16-bit arithmetic, whose full alpha is 255
// and 65535.
TEST(ImageFormatChanger, AlphaBlend) {
    EXPECT_EQ(ImageFormatChanger::doAlphaBlend((unsigned char)10, (unsigned char)255, (unsigned char)255),
              10);
    EXPECT_EQ(ImageFormatChanger::doAlphaBlend((unsigned char)10, (unsigned char)0, (unsigned char)200), 200);
    EXPECT_EQ(
        ImageFormatChanger::doAlphaBlend((unsigned short)1000, (unsigned short)65535, (unsigned short)65535),
        1000);
    EXPECT_EQ(ImageFormatChanger::doAlphaBlend((unsigned short)0, (unsigned short)0, (unsigned short)65535),
              65535);
    // The largest intermediate sum must not wrap in 32 bits.
    EXPECT_EQ(
        ImageFormatChanger::doAlphaBlend((unsigned short)65535, (unsigned short)65535, (unsigned short)65535),
        65535);
}

// Exactly the 161 pairs of the selection rule have a kernel, each its own.
TEST(ImageFormatChanger, SupportedPairs) {
    // Depths without a kernel are mixed in, so the sweep also checks that unsupported pairs are
    // refused.
    const uint32_t bits[] = {0, 1, 2, 4, 8, 16, 32};
    std::vector<ImageFormatChanger::Kernel> kernels;  // member pointers have no order
    uint32_t count = 0;
    for (int32_t s = 0; s <= 9; ++s)
        for (uint32_t sb : bits)
            for (int32_t d = 0; d <= 9; ++d)
                for (uint32_t db : bits) {
                    const ColorSpace sc = static_cast<ColorSpace>(s), dc = static_cast<ColorSpace>(d);
                    const ImageFormatChanger c({sc, sb, 1}, {dc, db, 1});
                    // The 161 pairs add up as 36 colour space pairs times 4 depth pairs, which is
                    // 144, plus 4 indexed pairs, 12 from BW to the six spaces at two depths, and
                    // the one BW copy.
                    const bool deep = (sb == 8 || sb == 16) && (db == 8 || db == 16);
                    const bool six = s >= ColorSpaceGray && s <= ColorSpaceBGRA;
                    const bool sixDst = d >= ColorSpaceGray && d <= ColorSpaceBGRA;
                    const bool expected =
                        (six && sixDst && deep) ||
                        (sc == ColorSpaceIndexed && dc == ColorSpaceIndexed && deep) ||
                        (sc == ColorSpaceBW && sb == 1 && sixDst && (db == 8 || db == 16)) ||
                        (sc == ColorSpaceBW && sb == 1 && dc == ColorSpaceBW && db == 1);
                    EXPECT_EQ(c.hasKernel(), expected) << s << "/" << sb << " -> " << d << "/" << db;
                    if (c.hasKernel()) {
                        ++count;
                        bool seen = false;
                        // Member pointers can only be compared for equality, so duplicates are
                        // found by a linear search instead of a set.
                        for (ImageFormatChanger::Kernel k : kernels) seen = seen || k == c.kernel;
                        if (!seen) kernels.push_back(c.kernel);
                    }
                }
    EXPECT_EQ(count, 161u);
    // The count alone would still pass if two pairs were wired to the same kernel. Comparing the
    // number of distinct kernels catches that mix-up.
    EXPECT_EQ(kernels.size(), 161u);

    // The destination alignment of 4 must not influence the choice, since a kernel depends only on
    // colour space and depth.
    EXPECT_EQ(ImageFormatChanger({ColorSpaceRGB, 16, 1}, {ColorSpaceGray, 8, 4}).kernel,
              &ImageFormatChanger::RGBToGray168);
    EXPECT_EQ(ImageFormatChanger({ColorSpaceBW, 1, 1}, {ColorSpaceRGBA, 16, 1}).kernel,
              &ImageFormatChanger::BWToRGBA116);
    // A default-constructed changer has no kernel. Its convert must answer false and leave the
    // buffer untouched, which the same byte as source and destination shows.
    const ImageFormatChanger none;
    EXPECT_FALSE(none.hasKernel());
    uint8_t b = 0x5A;
    EXPECT_FALSE(none.convert(&b, &b, 1, 1));
    EXPECT_EQ(b, 0x5A);
}

// Every kernel on buffers of exactly rows x stride bytes (the sanitizer
// build catches a byte read or written outside them), with destination
// padding that must stay as it was.
TEST(ImageFormatChanger, EveryKernelStaysInsideItsRows) {
    // Source and destination alignments differ, 4 against 8, so a kernel that used one stride for
    // both sides would land in the wrong place.
    std::vector<std::pair<ImageFormat, ImageFormat>> pairs;
    for (ColorSpace s : kSix)
        for (ColorSpace d : kSix)
            for (uint32_t sb : {8u, 16u})
                for (uint32_t db : {8u, 16u}) pairs.push_back({{s, sb, 4}, {d, db, 8}});
    for (uint32_t sb : {8u, 16u})
        for (uint32_t db : {8u, 16u})
            pairs.push_back({{ColorSpaceIndexed, sb, 2}, {ColorSpaceIndexed, db, 8}});
    for (ColorSpace d : kSix)
        for (uint32_t db : {8u, 16u}) pairs.push_back({{ColorSpaceBW, 1, 1}, {d, db, 8}});
    pairs.push_back({{ColorSpaceBW, 1, 1}, {ColorSpaceBW, 1, 8}});
    // Ties this list to the count in SupportedPairs. A kernel added there has to be added here
    // too, or its bounds go unchecked.
    ASSERT_EQ(pairs.size(), 161u);

    // 13 is odd and no multiple of 8, so BW rows end inside their second byte and many destination
    // rows get padding: 13 gray bytes become a stride of 16. Three rows make a wrong stride add
    // up.
    const uint32_t width = 13, rows = 3;
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(ColorSpaceToString(p.first.colorSpace)) +
                     std::to_string(p.first.bitsPerChannel) + " -> " +
                     ColorSpaceToString(p.second.colorSpace) + std::to_string(p.second.bitsPerChannel));
        const ImageFormatChanger c(p.first, p.second);
        ASSERT_TRUE(c.hasKernel());
        const size_t ss = p.first.rowBytes(width), ds = p.second.rowBytes(width);
        // Bytes from here up to the stride are padding. For 16-bit RGBA the row is 104 bytes,
        // already a multiple of 8, so the padding loop has nothing to check.
        const size_t used = p.second.unpaddedRowBytes(width);
        std::vector<uint8_t> src(ss * rows);
        // 37 is odd, so the pattern repeats only after 256 bytes and neighbouring samples differ.
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + 11);
        std::vector<uint8_t> dst(ds * rows, 0xEE);
        c.convert(src.data(), dst.data(), width, rows);
        for (uint32_t r = 0; r < rows; ++r)
            for (size_t i = used; i < ds; ++i)
                EXPECT_EQ(dst[r * ds + i], 0xEE) << "row " << r << " byte " << i;
    }
}

TEST(ImageFormatChanger, StridesAndPadding) {
    // 3 RGB pixels a row, source rows 12 bytes apart (alignment 4), gray
    // rows 4 bytes apart; the fourth byte of each gray row is left alone.
    const uint8_t src[24] = {10,  100, 200, 0, 0, 0, 255, 255, 255, 1, 2, 3,
                             200, 100, 10,  1, 1, 1, 2,   2,   2,   9, 9, 9};
    uint8_t dst[8];
    std::fill(dst, dst + 8, 0xEE);
    // The source padding holds nonzero bytes, so reading it as pixels would change the result. Row
    // 1 has to start at byte 12 of the source and byte 4 of the destination, giving 120, 1, 2.
    ASSERT_TRUE(ImageFormatChanger({ColorSpaceRGB, 8, 4}, {ColorSpaceGray, 8, 4}).convert(src, dst, 3, 2));
    const uint8_t expected[8] = {84, 0, 255, 0xEE, 120, 1, 2, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 8), std::vector<uint8_t>(expected, expected + 8));

    // Width 0 or no rows: nothing written.
    std::fill(dst, dst + 8, 0xEE);
    // Both calls have a valid kernel, so the untouched buffer comes from the empty size and not
    // from a refused pair.
    ImageFormatChanger({ColorSpaceRGB, 8, 4}, {ColorSpaceGray, 8, 4}).convert(src, dst, 0, 2);
    ImageFormatChanger({ColorSpaceRGB, 8, 4}, {ColorSpaceGray, 8, 4}).convert(src, dst, 3, 0);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 8), std::vector<uint8_t>(8, 0xEE));

    // A copy moves the unpadded bytes, pad bits of a partial byte included.
    const uint8_t bw[4] = {0xB1, 0x87, 0x0F, 0xFF};
    uint8_t bwOut[8];
    std::fill(bwOut, bwOut + 8, 0xEE);
    // Nine pixels need 2 bytes, while rows lie 2 bytes apart in the source and 4 in the
    // destination. Of 0x87 only the top bit is a pixel, yet the whole byte is copied.
    ASSERT_TRUE(ImageFormatChanger({ColorSpaceBW, 1, 2}, {ColorSpaceBW, 1, 4}).convert(bw, bwOut, 9, 2));
    const uint8_t bwExpected[8] = {0xB1, 0x87, 0xEE, 0xEE, 0x0F, 0xFF, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(bwOut, bwOut + 8), std::vector<uint8_t>(bwExpected, bwExpected + 8));
}

TEST(ImageFormatChanger, BWExpansion) {
    const uint8_t one[1] = {0xB1};
    uint8_t gray[8];
    // Bits are read from the top down and a 1 is white: 0xB1 is 1011 0001, so the row begins 255,
    // 0, 255, 255.
    ASSERT_TRUE(ImageFormatChanger({ColorSpaceBW, 1, 1}, {ColorSpaceGray, 8, 1}).convert(one, gray, 8, 1));
    EXPECT_EQ(std::vector<uint8_t>(gray, gray + 8), (std::vector<uint8_t>{255, 0, 255, 255, 0, 0, 0, 255}));

    // 9-pixel rows: the ninth pixel comes from the top bit of the second byte.
    const uint8_t rows[6] = {0xB1, 0x80, 0x00, 0x7F, 0x00, 0x80};
    std::vector<uint8_t> together(27), single(27);
    ASSERT_TRUE(ImageFormatChanger({ColorSpaceBW, 1, 1}, {ColorSpaceGray, 8, 1})
                    .convert(rows, together.data(), 9, 3));
    // Converting each row alone gives a reference that does not depend on stepping between rows.
    // Source rows are 2 bytes apart and gray rows 9.
    for (uint32_t r = 0; r < 3; ++r)
        ImageFormatChanger({ColorSpaceBW, 1, 1}, {ColorSpaceGray, 8, 1})
            .convert(rows + 2 * r, &single[9 * r], 9, 1);
    EXPECT_EQ(together, single);
    EXPECT_EQ(together[8], 255);
    EXPECT_EQ(together[17], 0);
    EXPECT_EQ(together[26], 255);

    // A 1 bit in 16-bit BGRA: white widened like an 8-bit sample, alpha 0.
    const uint8_t white[1] = {0x80};
    uint8_t bgra[8];
    // White is first 255 and then multiplied by 256, so the colour samples are 65280 and not
    // 65535, in line with the 8-bit to 16-bit conversions above.
    ASSERT_TRUE(ImageFormatChanger({ColorSpaceBW, 1, 1}, {ColorSpaceBGRA, 16, 1}).convert(white, bgra, 1, 1));
    EXPECT_EQ(Unpack(std::vector<uint8_t>(bgra, bgra + 8), 16),
              (std::vector<uint32_t>{65280, 65280, 65280, 0}));
}
