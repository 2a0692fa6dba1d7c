// RLEConvert: the worked examples, round trips through a PackBits decoder
// written from the record layout and through libtiff, and the worst-case
// bound checked on every short string over a small alphabet.
#include <gtest/gtest.h>

#include "band_decoders.h"
#include "compression/RLEConvert.h"
#include "packbits_witness.h"

namespace {

using band_test::Bytes;

// Codes into a heap buffer of exactly the worst-case size, so that the
// sanitizer build catches any byte written past the bound.
Bytes rle(const Bytes& in) {
    const int64_t bound = RLEConvertWorstCaseSize(static_cast<long>(in.size()));
    Bytes out(static_cast<size_t>(bound));
    long n = -1;
    EXPECT_EQ(RLEConvert(in.data(), static_cast<long>(in.size()), &n, out.data()), 1);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, bound);
    out.resize(static_cast<size_t>(n));
    return out;
}

// What the decoder must give back: the input with zeros up to a multiple of 4.
Bytes padded(Bytes in) {
    in.resize((in.size() + 3) / 4 * 4, 0);
    return in;
}

struct Example {
    const char* name;
    Bytes in;
    Bytes out;
};

TEST(RLEConvert, WorkedExamples) {
    const Bytes b300(300, 'b');
    const Example examples[] = {
        {"run then single, no padding", {'A', 'A', 'A', 'B'}, {0xFE, 'A', 0x00, 'B'}},
        {"five zeros pad to eight", Bytes(5, 0), {0xFC, 0x00, 0xFE, 0x00}},
        {"300 equal bytes", b300, {0x81, 'b', 0x81, 'b', 0xD5, 'b'}},
        {"one byte pads three", {7}, {0x00, 7, 0xFE, 0x00}},
        {"two bytes pad two", {7, 7}, {0x01, 7, 7, 0xFF, 0x00}},
        {"three bytes pad one", {1, 2, 3}, {0x02, 1, 2, 3, 0x00, 0x00}},
        {"short runs stay literal", {1, 1, 2, 2}, {0x03, 1, 1, 2, 2}},
        {"run of 130 leaves 2 for the literal", Bytes(130, 4), {0x81, 4, 0x01, 4, 4, 0xFF, 0x00}},
        {"run of 131 is 128 + 3", Bytes(131, 4), {0x81, 4, 0xFE, 4, 0x00, 0x00}},
        {"remainder joins next literal",
         band_test::concat({Bytes(129, 4), Bytes{5, 6, 6}}),
         {0x81, 4, 0x03, 4, 5, 6, 6}},
    };
    for (const auto& e : examples) EXPECT_EQ(rle(e.in), e.out) << e.name;
}

TEST(RLEConvert, LiteralsSplitAt128) {
    const Bytes in = band_test::distinctBytes(302);
    const Bytes out = rle(in);
    ASSERT_EQ(out.size(), 302u + 3 + 2);
    EXPECT_EQ(out[0], 0x7F);
    EXPECT_EQ(out[129], 0x7F);
    EXPECT_EQ(out[258], 45);  // the last 46 bytes
    EXPECT_EQ(Bytes(out.end() - 2, out.end()), (Bytes{0xFF, 0x00}));
}

TEST(RLEConvert, RoundTripsThroughReferenceDecoderAndLibtiff) {
    for (const auto& s : band_test::shapes()) {
        const Bytes out = rle(s.bytes);
        EXPECT_EQ(band_test::decodePackBits(out), padded(s.bytes)) << s.name;
        const auto tiff = band_test::libtiffUnpackBits(out, static_cast<uint32_t>(padded(s.bytes).size()), 1);
        EXPECT_EQ(tiff, padded(s.bytes)) << s.name << " (libtiff)";
    }
}

// Every string of up to 10 bytes over {0, 1, 2} covers all arrangements of
// runs of 1, 2 and 3+ bytes; each is coded into a buffer of exactly the
// bound and decoded back.
TEST(RLEConvert, BoundHoldsForAllShortInputs) {
    for (size_t len = 0; len <= 10; ++len) {
        size_t combos = 1;
        for (size_t i = 0; i < len; ++i) combos *= 3;
        Bytes in(len);
        for (size_t c = 0; c < combos; ++c) {
            size_t v = c;
            for (size_t i = 0; i < len; ++i, v /= 3) in[i] = static_cast<uint8_t>(v % 3);
            const Bytes out = rle(in);
            ASSERT_EQ(band_test::decodePackBits(out), padded(in)) << "len " << len << " combo " << c;
        }
    }
}

TEST(RLEConvert, BoundHoldsForLongWorstCasePatterns) {
    // Literals just over a record's size separated by runs of three, and
    // plain distinct bytes: the densest literal headers.
    Bytes pattern;
    while (pattern.size() < 20000)
        pattern = band_test::concat({pattern, band_test::distinctBytes(129, 3), Bytes(3, 0xEE)});
    for (const Bytes& in : {pattern, band_test::distinctBytes(20000), band_test::randomBytes(20001, 5)}) {
        const Bytes out = rle(in);
        EXPECT_EQ(band_test::decodePackBits(out), padded(in));
    }
    EXPECT_EQ(rle(Bytes{9}).size(), static_cast<size_t>(RLEConvertWorstCaseSize(1)));  // the bound is reached
}

TEST(RLEConvert, EmptyAndInvalidArguments) {
    long n = 99;
    EXPECT_EQ(RLEConvert(nullptr, 0, &n, nullptr), 1);
    EXPECT_EQ(n, 0);
    n = 99;
    EXPECT_EQ(RLEConvert(nullptr, -5, &n, nullptr), 1);
    EXPECT_EQ(n, 0);

    uint8_t in[4] = {1, 2, 3, 4};
    uint8_t out[16];
    n = 99;
    EXPECT_EQ(RLEConvert(nullptr, 4, &n, out), 0);
    EXPECT_EQ(RLEConvert(in, 4, &n, nullptr), 0);
    EXPECT_EQ(n, 99);
    EXPECT_EQ(RLEConvert(in, 4, nullptr, out), 0);

    EXPECT_EQ(RLEConvertWorstCaseSize(0), 0);
    EXPECT_EQ(RLEConvertWorstCaseSize(-1), 0);
    EXPECT_EQ(RLEConvertWorstCaseSize(1), 4);
    EXPECT_EQ(RLEConvertWorstCaseSize(256), 256 + 2 + 3);
}

}  // namespace
