// FrameTiffComp and FrameByteTiffComp: the worked examples of both record
// formats, round trips through decoders written from the record tables,
// libtiff reading the byte variant as PackBits, the size-only pass, records
// split at their limits, and the worst-case bounds on every short line.
#include <gtest/gtest.h>

#include <climits>

#include "band_decoders.h"
#include "compression/FrameTiffComp.h"
#include "packbits_witness.h"

namespace {

using band_test::Bytes;

enum class Variant { Frame, Byte };

int64_t worstCase(Variant v, uint16_t lines, uint16_t rowBytes) {
    return v == Variant::Frame ? FrameTiffCompWorstCaseSize(lines, rowBytes)
                               : FrameByteTiffCompWorstCaseSize(lines, rowBytes);
}

int codeBand(Variant v, uint8_t* dst, const uint8_t* band, uint16_t lines, uint16_t rowBytes, uint8_t flags) {
    return v == Variant::Frame ? FrameTiffComp(dst, band, lines, rowBytes, flags)
                               : FrameByteTiffComp(dst, band, lines, rowBytes, flags);
}

// Codes a band into a heap buffer of exactly the worst-case size and checks
// that the size-only pass answers the same size.
Bytes frame(Variant v, const Bytes& band, uint16_t lines, uint16_t rowBytes) {
    const int64_t bound = worstCase(v, lines, rowBytes);
    Bytes out(static_cast<size_t>(bound));
    const int n = codeBand(v, out.data(), band.data(), lines, rowBytes, 0);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, bound);
    EXPECT_EQ(codeBand(v, nullptr, band.data(), lines, rowBytes, kFrameTiffSizeOnly), n);
    out.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return out;
}

// One line, without the band padding.
Bytes line(Variant v, const Bytes& in) {
    const uint16_t n16 = static_cast<uint16_t>(in.size());
    const int64_t bound = worstCase(v, 1, n16) - 3;  // one line, no padding
    Bytes out(static_cast<size_t>(bound));
    const uint32_t n = v == Variant::Frame ? FrameTiff_Comp(in.data(), out.data(), n16)
                                           : FrameByteTiff_Comp(in.data(), out.data(), n16);
    EXPECT_LE(n, bound);
    EXPECT_EQ(n, v == Variant::Frame ? PreTiffComp(in.data(), n16) : PreByteTiffComp(in.data(), n16));
    out.resize(n);
    return out;
}

std::optional<Bytes> decode(Variant v, const Bytes& coded, size_t lines, size_t rowBytes) {
    return v == Variant::Frame ? band_test::decodeFrameTiff(coded, lines, rowBytes)
                               : band_test::decodeFrameByteTiff(coded, lines, rowBytes);
}

struct Example {
    const char* name;
    Variant variant;
    Bytes in;
    Bytes head;   // expected first bytes of the coded line
    size_t size;  // expected size of the coded line
};

Bytes with(Bytes head, const Bytes& tail) {
    return band_test::concat({head, tail});
}

TEST(FrameTiffComp, WorkedLineExamples) {
    const Bytes d64 = band_test::distinctBytes(64);
    const Bytes d65 = band_test::distinctBytes(65);
    const Bytes d16385 = band_test::distinctBytes(16385);
    const Example examples[] = {
        {"A B C C D", Variant::Frame, {'A', 'B', 'C', 'C', 'D'}, {0x01, 'A', 'B', 0x7F, 'C', 0x00, 'D'}, 7},
        {"100 equal", Variant::Frame, Bytes(100, 'b'), {0xFF, 0x9D, 'b'}, 3},
        {"65 equal", Variant::Frame, Bytes(65, 'b'), {0x40, 'b'}, 2},
        {"66 equal", Variant::Frame, Bytes(66, 'b'), {0xFF, 0xBF, 'b'}, 3},
        {"2 equal", Variant::Frame, Bytes(2, 'b'), {0x7F, 'b'}, 2},
        {"64 distinct", Variant::Frame, d64, with({0x3F}, d64), 65},
        {"65 distinct", Variant::Frame, d65, with({0x80, 0x40}, d65), 67},
        {"one byte", Variant::Frame, {9}, {0x00, 9}, 2},
        {"two different", Variant::Frame, {9, 8}, {0x01, 9, 8}, 3},
        {"triple ends the literal",
         Variant::Frame,
         {1, 2, 3, 3, 3, 4, 5},
         {0x01, 1, 2, 0x7E, 3, 0x01, 4, 5},
         8},
        {"inner pair stays in the literal", Variant::Frame, {1, 2, 2, 3, 4, 5}, {0x05, 1, 2, 2, 3, 4, 5}, 7},
        {"closing pair", Variant::Frame, {1, 2, 3, 4, 4}, {0x02, 1, 2, 3, 0x7F, 4}, 6},
        {"16385 equal: the longest repeat", Variant::Frame, Bytes(16385, 'z'), {0xC0, 0x00, 'z'}, 3},
        {"16386 equal: split, one byte left",
         Variant::Frame,
         Bytes(16386, 'z'),
         {0xC0, 0x00, 'z', 0x00, 'z'},
         5},
        {"16387 equal: split, repeat of 2 left",
         Variant::Frame,
         Bytes(16387, 'z'),
         {0xC0, 0x00, 'z', 0x7F, 'z'},
         5},
        {"16385 distinct: literal split at 16384", Variant::Frame, d16385,
         with(with({0xBF, 0xFF}, Bytes(d16385.begin(), d16385.end() - 1)), {0x00, d16385.back()}), 16388},
        {"byte: 200 equal", Variant::Byte, Bytes(200, 'b'), {0x81, 'b', 0xB9, 'b'}, 4},
        {"byte: A B C C D",
         Variant::Byte,
         {'A', 'B', 'C', 'C', 'D'},
         {0x01, 'A', 'B', 0xFF, 'C', 0x00, 'D'},
         7},
        {"byte: 129 equal", Variant::Byte, Bytes(129, 'b'), {0x81, 'b', 0x00, 'b'}, 4},
        {"byte: 130 distinct", Variant::Byte, band_test::distinctBytes(130), {0x7F}, 132},
    };
    for (const auto& e : examples) {
        const Bytes out = line(e.variant, e.in);
        EXPECT_EQ(out.size(), e.size) << e.name;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + std::min(out.size(), e.head.size())), e.head) << e.name;
    }
    // 130 distinct bytes with PackBits: 128, then the last two as one literal.
    const Bytes d130 = line(Variant::Byte, band_test::distinctBytes(130));
    EXPECT_EQ(d130[129], 0x01);
}

TEST(FrameTiffComp, BandIsPaddedToAMultipleOfFour) {
    // Two lines coding to 7 and 6 bytes: 13, padded to 16.
    const Bytes band = {'A', 'B', 'C', 'C', 'D', 1, 2, 3, 4, 4};
    const Bytes out = frame(Variant::Frame, band, 2, 5);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(Bytes(out.begin() + 13, out.end()), Bytes(3, 0));
    // Already a multiple of 4: no padding.
    EXPECT_EQ(frame(Variant::Frame, Bytes(8, 1), 4, 2).size(), 8u);
    // One-byte lines in an odd count: 3 x 2 bytes + 2 padding.
    EXPECT_EQ(frame(Variant::Frame, Bytes{1, 2, 3}, 3, 1).size(), 8u);
    EXPECT_EQ(frame(Variant::Byte, Bytes{1}, 1, 1), (Bytes{0x00, 1, 0, 0}));
}

TEST(FrameTiffComp, RoundTripsShapesAsBands) {
    for (Variant v : {Variant::Frame, Variant::Byte}) {
        for (const auto& s : band_test::shapes()) {
            for (size_t lines : {1, 2, 3, 5}) {
                const size_t rowBytes = s.bytes.size() / lines;
                if (rowBytes == 0 || rowBytes > 65535) continue;
                const Bytes band(s.bytes.begin(), s.bytes.begin() + lines * rowBytes);
                const Bytes out =
                    frame(v, band, static_cast<uint16_t>(lines), static_cast<uint16_t>(rowBytes));
                EXPECT_EQ(decode(v, out, lines, rowBytes), band) << s.name << " lines " << lines;
                if (v == Variant::Byte) {
                    const auto tiff = band_test::libtiffUnpackBits(out, static_cast<uint32_t>(rowBytes),
                                                                   static_cast<uint32_t>(lines));
                    EXPECT_EQ(tiff, band) << s.name << " lines " << lines << " (libtiff)";
                }
            }
        }
    }
}

TEST(FrameTiffComp, WidestLines) {
    for (Variant v : {Variant::Frame, Variant::Byte}) {
        for (const Bytes& in : {Bytes(65535, 3), band_test::distinctBytes(65535),
                                band_test::randomBytes(65535, 31, 2), band_test::randomBytes(65535, 32)}) {
            const Bytes out = frame(v, in, 1, 65535);
            EXPECT_EQ(decode(v, out, 1, 65535), in);
        }
    }
}

// Every line of up to 9 bytes over {0, 1, 2}, coded alone and as a band of
// 1 to 3 equal lines into buffers of exactly the bound.
TEST(FrameTiffComp, BoundHoldsForAllShortLines) {
    for (Variant v : {Variant::Frame, Variant::Byte}) {
        for (size_t len = 1; len <= 9; ++len) {
            size_t combos = 1;
            for (size_t i = 0; i < len; ++i) combos *= 3;
            Bytes in(len);
            for (size_t c = 0; c < combos; ++c) {
                size_t x = c;
                for (size_t i = 0; i < len; ++i, x /= 3) in[i] = static_cast<uint8_t>(x % 3);
                const Bytes coded = line(v, in);
                const uint16_t lines = static_cast<uint16_t>(c % 3 + 1);
                Bytes band;
                for (int i = 0; i < lines; ++i) band = band_test::concat({band, in});
                ASSERT_EQ(decode(v, frame(v, band, lines, static_cast<uint16_t>(len)), lines, len), band)
                    << "len " << len << " combo " << c;
            }
        }
    }
}

TEST(FrameTiffComp, BoundHoldsForLongWorstCasePatterns) {
    // Literals just long enough for the two-byte header (frame) or just over
    // one record (byte), each closed by three equal bytes, then a line end
    // with a closing pair and a last single byte.
    for (Variant v : {Variant::Frame, Variant::Byte}) {
        const size_t literal = v == Variant::Frame ? 65 : 129;
        Bytes in;
        while (in.size() < 60000)
            in = band_test::concat({in, band_test::distinctBytes(literal, 3), Bytes(3, 0xEE)});
        in = band_test::concat({in, Bytes{1, 2, 3, 3, 4}});
        const Bytes out = frame(v, in, 1, static_cast<uint16_t>(in.size()));
        EXPECT_EQ(decode(v, out, 1, in.size()), in);
    }
}

TEST(FrameTiffComp, EmptyAndInvalidArguments) {
    const Bytes band(16, 1);
    Bytes out(64, 0xCC);
    for (Variant v : {Variant::Frame, Variant::Byte}) {
        EXPECT_EQ(codeBand(v, out.data(), band.data(), 0, 16, 0), 0) << "no lines";
        EXPECT_EQ(codeBand(v, nullptr, nullptr, 0, 16, 0), 0) << "no lines, no buffers";
        EXPECT_EQ(codeBand(v, out.data(), band.data(), 4, 0, 0), 0) << "empty lines";
        EXPECT_EQ(codeBand(v, out.data(), nullptr, 1, 16, 0), -1) << "no band";
        EXPECT_EQ(codeBand(v, nullptr, band.data(), 1, 16, 0), -1) << "no output";
        EXPECT_EQ(worstCase(v, 0, 100), 0);
        // 65535 lines of 65535 bytes could code to more than an int holds:
        // refused before anything is read or written.
        EXPECT_GT(worstCase(v, 65535, 65535), INT_MAX);
        EXPECT_EQ(codeBand(v, out.data(), band.data(), 65535, 65535, 0), -1);
        EXPECT_EQ(codeBand(v, nullptr, band.data(), 65535, 65535, kFrameTiffSizeOnly), -1);
    }
    EXPECT_EQ(out, Bytes(64, 0xCC));
    EXPECT_EQ(FrameTiff_Comp(nullptr, out.data(), 4), 0u);
    EXPECT_EQ(PreTiffComp(band.data(), 0), 0u);
}

}  // namespace
