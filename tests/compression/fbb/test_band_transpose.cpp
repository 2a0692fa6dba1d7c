// The byte transpose both band methods code through, and the row XOR.
#include <gtest/gtest.h>

#include "compression/fbb/BandTranspose.h"
#include "tests/compression/BandPlaneSamples.h"

namespace {

using band_samples::Bytes;

TEST(BandTranspose, MatchesTheDefinitionAndUndoesItself) {
    // Shapes with and without whole groups of 8 rows and of 4 columns.
    const struct {
        long rowBytes, lines;
    } shapes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 5}, {4, 8}, {8, 8}, {13, 17}, {4, 12}, {620, 128}, {7, 23}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.rowBytes << " x " << s.lines);
        const size_t n = static_cast<size_t>(s.rowBytes * s.lines);
        const Bytes band = band_samples::randomBytes(n, static_cast<uint32_t>(n));
        Bytes out(n), back(n);
        iiTranspose(band.data(), s.rowBytes, s.lines, out.data());
        for (long y = 0; y < s.lines; ++y)
            for (long x = 0; x < s.rowBytes; ++x)
                ASSERT_EQ(out[x * s.lines + y], band[y * s.rowBytes + x]) << "x " << x << " y " << y;
        iiTranspose(out.data(), s.lines, s.rowBytes, back.data());
        EXPECT_EQ(back, band);
    }
}

TEST(BandTranspose, NonPositiveSizesWriteNothing) {
    const Bytes band(16, 0xAA);
    Bytes out(16, 0x55);
    iiTranspose(band.data(), 0, 4, out.data());
    iiTranspose(band.data(), 4, -1, out.data());
    EXPECT_EQ(out, Bytes(16, 0x55));
}

TEST(BandTranspose, XorWithRowAboveLeavesTheFirstByteOfRowOne) {
    // 3 rows of 3: bytes from offset rowBytes + 1 on take the XOR with the
    // byte above (as it was before the call); offset rowBytes stays.
    Bytes data = {0x01, 0x02, 0x04, 0x10, 0x20, 0x40, 0x11, 0x22, 0x44};
    iiXORDataBlock(data.data(), 3, 3, 0);
    const Bytes expected = {0x01, 0x02, 0x04, 0x10, 0x22, 0x44, 0x01, 0x02, 0x04};
    EXPECT_EQ(data, expected);
    EXPECT_EQ(iiDetectMachineWordFormat(), XORBAND_WORD_LITTLE_ENDIAN);
}

}  // namespace
