// TiffCompression (PackBits): worked examples, libtiff's own PackBits
// decoding as witness, and the worst-case bound on every short string over
// a small alphabet.
#include <gtest/gtest.h>

#include "band_decoders.h"
#include "compression/TiffCompression.h"
#include "packbits_witness.h"

namespace {

using band_test::Bytes;

// Compresses into a buffer of exactly the worst-case size and trims it to the length reported. The
// bound is checked here, so every test that calls this also tests the bound, even where it only
// compares decoded bytes.
Bytes packBits(const Bytes& in) {
    const int64_t bound = TiffCompressionWorstCaseSize(static_cast<long>(in.size()));
    Bytes out(static_cast<size_t>(bound));
    // Starts below zero so that a call which never sets the length fails the check for n >= 0.
    long n = -1;
    EXPECT_EQ(TiffCompression(in.data(), static_cast<long>(in.size()), out.data(), &n), 1);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, bound);
    out.resize(static_cast<size_t>(n));
    return out;
}

struct Example {
    const char* name;
    Bytes in;
    Bytes out;
};

TEST(TiffCompression, WorkedExamples) {
    // A header byte of 0 to 127 means that many plus one literal bytes follow: 0x02 precedes
    // three. Read as signed, a negative header repeats the next byte one minus header times: 0xFE
    // is -2, so three copies, and 0x81 is -127, so 128, the longest run one header can hold.
    const Example examples[] = {
        {"one byte", {'A'}, {0x00, 'A'}},
        {"two different bytes", {'A', 'B'}, {0x00, 'A', 0x00, 'B'}},
        {"an equal pair", {'A', 'A'}, {0xFF, 'A'}},
        {"literal, then the last two on their own",
         {'A', 'B', 'C', 'D', 'E'},
         {0x02, 'A', 'B', 'C', 0x00, 'D', 0x00, 'E'}},
        {"last two equal", {'A', 'B', 'B'}, {0x00, 'A', 0xFF, 'B'}},
        {"run then one byte", {'A', 'A', 'A', 'B'}, {0xFE, 'A', 0x00, 'B'}},
        {"literal then run", {'A', 'B', 'C', 'C', 'C'}, {0x01, 'A', 'B', 0xFE, 'C'}},
        {"pair inside the literal",
         {'A', 'B', 'B', 'C', 'D', 'D', 'D'},
         {0x03, 'A', 'B', 'B', 'C', 0xFE, 'D'}},
        {"run of 129 ends in a one-byte piece", Bytes(129, 'x'), {0x81, 'x', 0x00, 'x'}},
        {"run of 130 ends in a repeat of 2", Bytes(130, 'x'), {0x81, 'x', 0xFF, 'x'}},
    };
    for (const auto& e : examples) EXPECT_EQ(packBits(e.in), e.out) << e.name;
}

TEST(TiffCompression, RoundTripsThroughReferenceDecoderAndLibtiff) {
    for (const auto& s : band_test::shapes()) {
        const Bytes out = packBits(s.bytes);
        EXPECT_EQ(band_test::decodePackBits(out), s.bytes) << s.name;
        EXPECT_EQ(band_test::libtiffUnpackBits(out, static_cast<uint32_t>(s.bytes.size()), 1), s.bytes)
            << s.name << " (libtiff)";
    }
}

TEST(TiffCompression, BoundHoldsForAllShortInputs) {
    for (size_t len = 0; len <= 10; ++len) {
        size_t combos = 1;
        for (size_t i = 0; i < len; ++i) combos *= 3;
        Bytes in(len);
        for (size_t c = 0; c < combos; ++c) {
            size_t v = c;
            // The base-3 digits of c become the bytes, lowest digit first: with len 3, c = 5 gives
            // 2, 1, 0. Length 0 still runs once, on the empty input.
            for (size_t i = 0; i < len; ++i, v /= 3) in[i] = static_cast<uint8_t>(v % 3);
            ASSERT_EQ(band_test::decodePackBits(packBits(in)), in) << "len " << len << " combo " << c;
        }
    }
}

TEST(TiffCompression, BoundHoldsForLongWorstCasePatterns) {
    Bytes pattern;
    while (pattern.size() < 20000)
        pattern = band_test::concat({pattern, band_test::distinctBytes(129, 3), Bytes(3, 0xEE)});
    for (const Bytes& in : {pattern, band_test::distinctBytes(20000), band_test::randomBytes(20001, 5)})
        EXPECT_EQ(band_test::decodePackBits(packBits(in)), in);
}

TEST(TiffCompression, EmptyAndInvalidArguments) {
    long n = 99;
    EXPECT_EQ(TiffCompression(nullptr, 0, nullptr, &n), 1);
    EXPECT_EQ(n, 0);
    n = 99;
    // A negative length is treated like an empty input: success, with the length set to 0.
    EXPECT_EQ(TiffCompression(nullptr, -3, nullptr, &n), 1);
    EXPECT_EQ(n, 0);
    uint8_t in[2] = {1, 2}, out[8];
    // Set again so that the final check shows the refused calls left the length untouched.
    n = 99;
    EXPECT_EQ(TiffCompression(nullptr, 2, out, &n), 0);
    EXPECT_EQ(TiffCompression(in, 2, nullptr, &n), 0);
    EXPECT_EQ(TiffCompression(in, 2, out, nullptr), 0);
    EXPECT_EQ(n, 99);
}

}  // namespace
