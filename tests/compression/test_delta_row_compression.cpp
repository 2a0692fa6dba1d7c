// DeltaRowCompression: the worked examples, round trips through a decoder
// written from the command layout, the seed row carried across calls, and
// the worst-case bound on every short row pattern.
#include <gtest/gtest.h>

#include "band_decoders.h"
#include "compression/DeltaRowCompression.h"

namespace {

using band_test::Bytes;

// Codes into a heap buffer of exactly the worst-case size.
Bytes delta(const Bytes& rows, size_t rowBytes, Bytes& seed) {
    const long length = static_cast<long>(rows.size());
    const int64_t bound = DeltaRowCompressionWorstCaseSize(length, static_cast<long>(rowBytes));
    Bytes out(static_cast<size_t>(bound));
    // Starting at -1 makes a call that returns 1 without storing a length fail the check against 0
    // below.
    long n = -1;
    EXPECT_EQ(
        DeltaRowCompression(rows.data(), length, static_cast<long>(rowBytes), out.data(), &n, seed.data()),
        1);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, bound);
    out.resize(static_cast<size_t>(n));
    return out;
}

Bytes delta(const Bytes& rows, size_t rowBytes) {
    Bytes seed(rowBytes, 0);
    return delta(rows, rowBytes, seed);
}

// rows is coded against a zero seed, and out is the whole expected output. Each coded row is a
// two-byte count, low byte first, then that many bytes of commands. A command byte holds the
// number of changed bytes less one in its top three bits and the number of unchanged bytes before
// them in its low five.
struct Example {
    const char* name;
    size_t rowBytes;
    Bytes rows;
    Bytes out;
};

TEST(DeltaRowCompression, WorkedExamples) {
    // An offset of 31 or more puts 31 in the low five bits and the rest in extension bytes, where
    // 255 means that another follows: 40 is 31 + 9, and 286 is 31 + 255 + 0. The closing 0 has to
    // be there, even for an offset of exactly 31.
    Bytes at40(41, 0);
    at40[40] = 7;
    Bytes at31(32, 0);
    at31[31] = 7;
    Bytes at286(287, 0);
    at286[286] = 7;
    // One command reaches at most 8 changed bytes, so 16 need two: 0xE3 is 8 bytes after 3
    // unchanged, 0xE0 is 8 more at offset 0. The count is 2 x (1 + 8) = 18.
    Bytes sixteen(19, 0);
    for (size_t i = 3; i < 19; ++i) sixteen[i] = static_cast<uint8_t>(i);
    Bytes sixteenOut = {18, 0, 0xE3};
    for (size_t i = 3; i < 11; ++i) sixteenOut.push_back(static_cast<uint8_t>(i));
    sixteenOut.push_back(0xE0);
    for (size_t i = 11; i < 19; ++i) sixteenOut.push_back(static_cast<uint8_t>(i));

    const Example examples[] = {
        {"two identical rows", 4, {1, 2, 3, 4, 1, 2, 3, 4}, {5, 0, 0x60, 1, 2, 3, 4, 0, 0}},
        {"row equal to the zero seed", 3, {0, 0, 0}, {0, 0}},
        {"offset 40", 41, at40, {3, 0, 0x1F, 9, 7}},
        {"offset 31 takes one extension byte 0", 32, at31, {3, 0, 0x1F, 0, 7}},
        {"offset 286 takes 255 and 0", 287, at286, {4, 0, 0x1F, 255, 0, 7}},
        {"16 changed after 3 unchanged", 19, sixteen, sixteenOut},
        {"offset resets after each command", 6, {0, 5, 0, 0, 6, 0}, {4, 0, 0x01, 5, 0x02, 6}},
    };
    // In the last example the second command counts from just past the 5 at index 1, so 0x02 skips
    // two zeros and lands on index 4. The trailing zero needs no command.
    for (const auto& e : examples) EXPECT_EQ(delta(e.rows, e.rowBytes), e.out) << e.name;
}

TEST(DeltaRowCompression, LengthNotAMultipleOfTheRowIsRefused) {
    const Bytes rows(10, 1);
    Bytes seed(4, 0);
    Bytes out(64, 0xCC);
    long n = 1234;
    EXPECT_EQ(DeltaRowCompression(rows.data(), 10, 4, out.data(), &n, seed.data()), 0);
    EXPECT_EQ(n, 1234);
    EXPECT_EQ(out, Bytes(64, 0xCC));
    EXPECT_EQ(seed, Bytes(4, 0));
}

TEST(DeltaRowCompression, InvalidArgumentsAreRefused) {
    Bytes rows(8, 1), seed(8, 0), out(64);
    long n = 1234;
    struct Case {
        const char* name;
        const uint8_t* rows;
        long length;
        long rowBytes;
        uint8_t* dst;
        long* outLength;
        uint8_t* seed;
    } cases[] = {
        {"negative length", rows.data(), -8, 4, out.data(), &n, seed.data()},
        {"zero row bytes", rows.data(), 8, 0, out.data(), &n, seed.data()},
        {"negative row bytes", rows.data(), 8, -4, out.data(), &n, seed.data()},
        {"row wider than the count field allows", rows.data(), 58254, 58254, out.data(), &n, seed.data()},
        {"no rows", nullptr, 8, 4, out.data(), &n, seed.data()},
        {"no output", rows.data(), 8, 4, nullptr, &n, seed.data()},
        {"no length", rows.data(), 8, 4, out.data(), nullptr, seed.data()},
        {"no seed", rows.data(), 8, 4, out.data(), &n, nullptr},
    };
    // The over-wide case passes a length of 58254 with only 8 bytes behind rows, so the width has
    // to be refused before any row is read.
    for (const auto& c : cases) {
        EXPECT_EQ(DeltaRowCompression(c.rows, c.length, c.rowBytes, c.dst, c.outLength, c.seed), 0) << c.name;
        EXPECT_EQ(n, 1234) << c.name;
    }
    // An empty band is valid: it succeeds even with null buffers and still stores a length of 0.
    n = 1234;
    EXPECT_EQ(DeltaRowCompression(nullptr, 0, 4, nullptr, &n, nullptr), 1);
    EXPECT_EQ(n, 0);
}

TEST(DeltaRowCompression, WidestRowFitsItsCountField) {
    // Every byte differs from the seed: the densest commands there are.
    const size_t rowBytes = kDeltaRowMaxRowBytes;
    Bytes row(rowBytes);
    // The values run from 1 to 255 and never hit 0, so no byte matches the zero seed.
    for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(i % 255 + 1);
    const Bytes out = delta(row, rowBytes);
    ASSERT_EQ(out.size(), static_cast<size_t>(DeltaRowCompressionWorstCaseSize(rowBytes, rowBytes)));
    // A fully changed row costs one command byte per 8 data bytes, rounded up: 58253 + 7282 =
    // 65535, the most that two bytes hold. One more byte would give 65536, which is why 58254 is
    // refused above.
    EXPECT_EQ(out[0] | (out[1] << 8), 65535);
    EXPECT_EQ(band_test::decodeDeltaRow(out, rowBytes, Bytes(rowBytes, 0)), row);
}

// Bands of shapes cut into rows of several widths, each band coded against
// a zero seed and decoded back; the seed row ends up as the last row.
TEST(DeltaRowCompression, RoundTripsShapesAsBands) {
    for (const auto& s : band_test::shapes()) {
        for (size_t rowBytes : {1, 2, 3, 7, 8, 9, 64, 620}) {
            const size_t rows = s.bytes.size() / rowBytes;
            if (rows == 0) continue;
            // Bytes after the last whole row are cut off, because a length that is not a multiple
            // of the row is refused.
            const Bytes band(s.bytes.begin(), s.bytes.begin() + rows * rowBytes);
            Bytes seed(rowBytes, 0);
            const Bytes out = delta(band, rowBytes, seed);
            EXPECT_EQ(band_test::decodeDeltaRow(out, rowBytes, Bytes(rowBytes, 0)), band)
                << s.name << " rowBytes " << rowBytes;
            EXPECT_EQ(seed, Bytes(band.end() - rowBytes, band.end())) << s.name;
        }
    }
}

TEST(DeltaRowCompression, SeedRowCarriesAcrossCalls) {
    const size_t rowBytes = 50;
    const Bytes band = band_test::randomBytes(rowBytes * 12, 21, 3);
    Bytes seed(rowBytes, 0);
    // This call leaves row 5 in seed, and the other 7 rows are coded against it. With a seed reset
    // in between, row 6 would be compared with zeros and the joined output could differ from the
    // one-call output.
    const Bytes first = delta(Bytes(band.begin(), band.begin() + rowBytes * 5), rowBytes, seed);
    const Bytes second = delta(Bytes(band.begin() + rowBytes * 5, band.end()), rowBytes, seed);
    EXPECT_EQ(band_test::concat({first, second}), delta(band, rowBytes));
    EXPECT_EQ(band_test::decodeDeltaRow(band_test::concat({first, second}), rowBytes, Bytes(rowBytes, 0)),
              band);
}

// Every row of up to 12 bytes over {0, 1} (equal to or different from the
// zero seed in each byte), coded into a buffer of exactly the bound; then
// two-row bands over {0, 1, 2} so that the second row also meets a seed
// that is not zero.
TEST(DeltaRowCompression, BoundHoldsForAllShortRows) {
    for (size_t rowBytes = 1; rowBytes <= 12; ++rowBytes) {
        Bytes row(rowBytes);
        // Bit i decides byte i, so the counter walks through every pattern, 4096 of them at 12
        // bytes.
        for (uint32_t bits = 0; bits < (1u << rowBytes); ++bits) {
            for (size_t i = 0; i < rowBytes; ++i) row[i] = (bits >> i) & 1;
            const Bytes out = delta(row, rowBytes);
            ASSERT_EQ(band_test::decodeDeltaRow(out, rowBytes, Bytes(rowBytes, 0)), row) << bits;
        }
    }
    for (size_t rowBytes = 1; rowBytes <= 4; ++rowBytes) {
        size_t combos = 1;
        for (size_t i = 0; i < 2 * rowBytes; ++i) combos *= 3;
        Bytes band(2 * rowBytes);
        for (size_t c = 0; c < combos; ++c) {
            size_t v = c;
            // Peels off base-3 digits, lowest first: with rowBytes 1, c = 5 gives the band {2, 1}.
            // v is a copy, so c is still intact for the failure message.
            for (auto& b : band) b = static_cast<uint8_t>(v % 3), v /= 3;
            const Bytes out = delta(band, rowBytes);
            ASSERT_EQ(band_test::decodeDeltaRow(out, rowBytes, Bytes(rowBytes, 0)), band) << c;
        }
    }
}

}  // namespace
