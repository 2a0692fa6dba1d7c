// The Mode 10 row compressor: hand-made rows coded byte for byte (every
// command kind, first-pixel source, extension and pixel form), and
// thousands of random rows decoded back by the test-side decoder, written
// from the byte format, to the input with blue's lowest bit cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "composer/composers/pcl3gui/Mode10.h"
#include "composer/composers/pcl3gui/Mode10RowFacts.h"
#include "pcl3gui_reader.h"

namespace {

using VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10;
using Bytes = std::vector<unsigned char>;

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb W{255, 255, 255};
constexpr Rgb K{0, 0, 0};
constexpr Rgb R{255, 0, 0};
constexpr Rgb G{0, 255, 0};
constexpr Rgb X{0, 0, 255};

Bytes Row(const std::vector<Rgb>& pixels) {
    Bytes row;
    for (const Rgb& p : pixels) row.insert(row.end(), {p.r, p.g, p.b});
    return row;
}
std::vector<Rgb> Repeat(Rgb pixel, size_t n) {
    return std::vector<Rgb>(n, pixel);
}
std::vector<Rgb> Join(std::vector<Rgb> a, const std::vector<Rgb>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Pixels that differ from their neighbours, from white and from each other.
std::vector<Rgb> Distinct(size_t n) {
    std::vector<Rgb> pixels;
    for (size_t i = 0; i < n; ++i)
        pixels.push_back({static_cast<unsigned char>(i & 0xFF), static_cast<unsigned char>(i >> 8), 0});
    return pixels;
}
Bytes Coded(const Mode10& m) {
    return Bytes(m.getCompressedBuffer(), m.getCompressedBuffer() + m.getCompressedSize());
}
// `n` copies of the 3-byte form of a Distinct pixel against white, with
// the literal's count bytes where they fall.
Bytes DistinctLiteralData(size_t n, const std::vector<std::pair<size_t, unsigned char>>& countBytes) {
    Bytes out;
    const std::vector<Rgb> pixels = Distinct(n);
    size_t next = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t full =
            (uint32_t{pixels[i].r} << 15) | (uint32_t{pixels[i].g} << 7) | (pixels[i].b >> 1);
        out.insert(out.end(), {static_cast<unsigned char>(full >> 16), static_cast<unsigned char>(full >> 8),
                               static_cast<unsigned char>(full)});
        if (next < countBytes.size() && countBytes[next].first == i + 1)
            out.push_back(countBytes[next++].second);
    }
    return out;
}
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct GoldenCase {
    const char* name;
    std::vector<std::vector<Rgb>> rows;  // coded in order; the last row's bytes are checked
    Bytes expected;
};

class Mode10Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Mode10Golden, CodesTheRowsBytes) {
    const GoldenCase& c = GetParam();
    const uint32_t rowBytes = static_cast<uint32_t>(c.rows.front().size() * 3);
    Mode10 mode10(rowBytes);
    ASSERT_FALSE(mode10.IsAllocFailed());
    for (const auto& pixels : c.rows) {
        Bytes row = Row(pixels);
        ASSERT_TRUE(mode10.Process(row.data(), rowBytes));
    }
    EXPECT_EQ(Coded(mode10), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Mode10Golden,
    ::testing::Values(
        // Literal, new, seed copy 2, one pixel, red in the 3-byte form.
        GoldenCase{"RedAmongWhite", {{W, W, R, W, W, W}}, {0x10, 0x7F, 0x80, 0x00}},
        // A run of 6 of a new pixel 0; the last pixel joins the run.
        GoldenCase{"SixBlack", {Repeat(K, 6)}, {0x84, 0x00, 0x00, 0x00}},
        // Seed copy 3 + 2, then the last pixel alone in the 3-byte form.
        GoldenCase{"LastPixelOnly", {Join(Repeat(W, 5), {{64, 80, 96}})}, {0x18, 0x02, 0x20, 0x28, 0x30}},
        GoldenCase{"EqualToSeed", {Repeat(W, 7)}, {}},
        GoldenCase{"EqualToPreviousRow", {Distinct(9), Distinct(9)}, {}},
        // Seed copies of 3 (extension 0) and of 258 (extension FF 00).
        GoldenCase{"SeedCopyThree", {Join(Repeat(W, 3), {K})}, {0x18, 0x00, 0x00, 0x00, 0x00}},
        GoldenCase{"SeedCopy258", {Join(Repeat(W, 258), {K})}, {0x18, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        // Runs of 8 (count 6), 9 (count 7, extension 0) and 264 (FF 00).
        GoldenCase{"RunOfEight", {Repeat(K, 8)}, {0x86, 0x00, 0x00, 0x00}},
        GoldenCase{"RunOfNine", {Repeat(K, 9)}, {0x87, 0x00, 0x00, 0x00, 0x00}},
        GoldenCase{"RunOf264", {Repeat(K, 264)}, {0x87, 0x00, 0x00, 0x00, 0xFF, 0x00}},
        GoldenCase{"RunOf263", {Repeat(K, 263)}, {0x87, 0x00, 0x00, 0x00, 0xFE}},
        // Literals of 7 (count 6), 8 (count byte 0 after the 8th) and 263
        // (255 after the 8th, 0 after the 263rd).
        GoldenCase{"LiteralOfSeven", {Distinct(7)}, Cat({0x06}, DistinctLiteralData(7, {}))},
        GoldenCase{"LiteralOfEight", {Distinct(8)}, Cat({0x07}, DistinctLiteralData(8, {{8, 0}}))},
        GoldenCase{
            "LiteralOf263", {Distinct(263)}, Cat({0x07}, DistinctLiteralData(263, {{8, 255}, {263, 0}}))},
        GoldenCase{
            "LiteralOf264", {Distinct(264)}, Cat({0x07}, DistinctLiteralData(264, {{8, 255}, {263, 1}}))},
        // Run colour from the west: the seed-copied pixel before it.
        GoldenCase{"RunFromWest", {{K, W, W, W}, {K, K, K, W}}, {0xA8}},
        // Literal's first pixel from the north-east; the last pixel is sent
        // as a zero delta.
        GoldenCase{"LiteralFromNorthEast", {{W, G, W}, {G, X, W}}, {0x42, 0x00, 0x00, 0x7F, 0x80, 0x00}},
        // The previous row's literal, new green, and the last pixel included.
        GoldenCase{"LastPixelJoinsLiteral", {{W, G, W}}, {0x09, 0x00, 0x7F, 0x80, 0x80, 0x00}},
        // Red becomes the cached colour; the second red comes from the cache.
        GoldenCase{"CachedColour", {{R, W, R, W}}, {0x00, 0x7F, 0x80, 0x00, 0x69, 0x80, 0x00}},
        // Red +3, green -2, blue +6 against the pixel above: 2 bytes; blue
        // +32 needs the 3-byte form.
        GoldenCase{"ShortDelta", {{{100, 100, 100}}, {{103, 98, 106}}}, {0x00, 0x8F, 0xC3}},
        GoldenCase{"BlueOutOfDeltaRange", {{{100, 100, 100}}, {{103, 98, 132}}}, {0x00, 0x33, 0xB1, 0x42}},
        // Blue's lowest bit is not coded: a row differing only there is equal.
        GoldenCase{"BlueLowBitIgnored", {{{10, 20, 30}, {40, 50, 60}}, {{10, 20, 31}, {40, 50, 61}}}, {}}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

TEST(Mode10, ShortDeltaCodesOnlyDifferencesThatFit) {
    struct Case {
        uint32_t pixel, above, expected;
    };
    const Case cases[] = {
        {0x647A64, 0x646464, 0},  // green +22 does not fit
        {0x676264, 0x646464, 0x8000 | (3u << 10) | (30u << 5) | 0},
        {0x545474, 0x646464, 0x8000 | (16u << 10) | (16u << 5) | 8},   // -16, -16, +16
        {0x737382, 0x646464, 0x8000 | (15u << 10) | (15u << 5) | 15},  // +15, +15, +30
        {0x646444, 0x646464, 0x8000 | (16u)},                          // blue -32
        {0x646484, 0x646464, 0},                                       // blue +32
        {0x536464, 0x646464, 0},                                       // red -17
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mode10::ShortDelta(c.pixel, c.above), c.expected) << std::hex << c.pixel;
}

TEST(Mode10, HandsBackTheRowWithItsLastPixelsBlueBitCleared) {
    Bytes row = Row({K, K, {1, 2, 3}, {7, 7, 7}, {7, 7, 7}});
    Bytes expected = row;
    expected[14] = 6;
    Mode10 mode10(static_cast<uint32_t>(row.size()));
    ASSERT_TRUE(mode10.Process(row.data(), static_cast<uint32_t>(row.size())));
    EXPECT_EQ(row, expected);
}

TEST(Mode10, RefusesRowsLongerThanItsBuffersAndCodesWithoutBuffers) {
    Mode10 mode10(6);
    Bytes row = Row(Repeat(K, 3));
    EXPECT_FALSE(mode10.Process(row.data(), 9));
    EXPECT_EQ(mode10.getCompressedSize(), 0u);
    EXPECT_EQ(row, Row(Repeat(K, 3)));

    Mode10 none(0);
    EXPECT_TRUE(none.IsAllocFailed());
    EXPECT_FALSE(none.Process(row.data(), 0));
    none.initSeedRowBuffer();  // nothing to reset
}

TEST(Mode10, SeedRowResetCodesTheNextRowAgainstWhite) {
    const Bytes dark = Row(Repeat(K, 10));
    Mode10 mode10(static_cast<uint32_t>(dark.size()));
    Bytes row = dark;
    mode10.Process(row.data(), static_cast<uint32_t>(row.size()));
    row = dark;
    mode10.Process(row.data(), static_cast<uint32_t>(row.size()));
    EXPECT_EQ(mode10.getCompressedSize(), 0u);
    mode10.initSeedRowBuffer();
    row = dark;
    mode10.Process(row.data(), static_cast<uint32_t>(row.size()));
    EXPECT_EQ(Coded(mode10), (Bytes{0x87, 0x00, 0x00, 0x00, 0x01}));
}

// --- Round trips through the test-side decoder. ---

// Rows made from stretches that exercise every part of the format: copies
// of the row above (also longer than 263), runs (short and past 264),
// literals (short and past 263), small changes to the row above (2-byte
// deltas), the row above shifted left (north-east sources), a few colours
// used again (cache and west), rows equal to the row above, and now and
// then a blank row.
class RowMaker {
  public:
    explicit RowMaker(uint32_t seed) : m_rng(seed) {}

    Bytes Next(const Bytes& above, uint32_t width) {
        Bytes row(static_cast<size_t>(width) * 3);
        const unsigned kind = Pick(20);
        if (kind == 0) return above;
        if (kind == 1) return Bytes(row.size(), 0xFF);
        uint32_t x = 0;
        while (x < width) {
            const uint32_t length = std::min<uint32_t>(width - x, Length());
            const unsigned stretch = Pick(7);
            for (uint32_t i = 0; i < length; ++i, ++x) {
                unsigned char* p = &row[3 * x];
                const unsigned char* a = &above[3 * x];
                switch (stretch) {
                    case 0:  // copy of the row above
                        p[0] = a[0], p[1] = a[1], p[2] = a[2];
                        break;
                    case 1:  // run of one colour
                        if (i == 0) m_colour = Colour();
                        p[0] = m_colour.r, p[1] = m_colour.g, p[2] = m_colour.b;
                        break;
                    case 2:  // literal of random pixels
                        p[0] = Byte(), p[1] = Byte(), p[2] = Byte();
                        break;
                    case 3:  // small changes to the pixel above
                        p[0] = Nudge(a[0], 16), p[1] = Nudge(a[1], 16), p[2] = Nudge(a[2], 33);
                        break;
                    case 4:  // the pixel above and to the right
                        if (x + 1 < width) {
                            p[0] = above[3 * x + 3], p[1] = above[3 * x + 4], p[2] = above[3 * x + 5];
                        } else {
                            p[0] = Byte(), p[1] = Byte(), p[2] = Byte();
                        }
                        break;
                    case 5: {  // a few colours, alternating
                        const Rgb c = m_palette[Pick(3)];
                        p[0] = c.r, p[1] = c.g, p[2] = c.b;
                        break;
                    }
                    default:  // white
                        p[0] = p[1] = p[2] = 0xFF;
                        break;
                }
            }
        }
        return row;
    }

  private:
    unsigned Pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m_rng); }
    unsigned char Byte() { return static_cast<unsigned char>(Pick(256)); }
    uint32_t Length() {
        switch (Pick(4)) {
            case 0:
                return 1 + Pick(3);
            case 1:
                return 1 + Pick(12);
            case 2:
                return 250 + Pick(30);  // around the 255 of the extensions
            default:
                return 1 + Pick(600);
        }
    }
    unsigned char Nudge(unsigned char v, int range) {
        const int d = static_cast<int>(Pick(2 * range + 1)) - range;
        return static_cast<unsigned char>(std::max(0, std::min(255, v + d)));
    }
    Rgb Colour() { return Pick(3) == 0 ? m_palette[Pick(3)] : Rgb{Byte(), Byte(), Byte()}; }

    std::mt19937 m_rng;
    Rgb m_colour{0, 0, 0};
    Rgb m_palette[3] = {{0, 0, 0}, {255, 255, 255}, {200, 30, 60}};
};

Bytes Masked(Bytes row) {
    vpc_test::pcl3gui::MaskBlue(row.data(), static_cast<uint32_t>(row.size() / 3));
    return row;
}

void RoundTrip(uint32_t width, int rows, uint32_t rngSeed) {
    SCOPED_TRACE("width " + std::to_string(width));
    const uint32_t rowBytes = width * 3;
    Mode10 mode10(rowBytes);
    RowMaker maker(rngSeed);
    Bytes above(rowBytes, 0xFF);
    Bytes printerSeed(rowBytes, 0xFF);
    Bytes decoded(rowBytes);
    Mode10 plain(rowBytes);  // the same rows through the portable loops
    for (int i = 0; i < rows; ++i) {
        const Bytes input = maker.Next(above, width);
        Bytes row = input;
        ASSERT_TRUE(mode10.Process(row.data(), rowBytes));
        Bytes plainRow = input;
        VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::UseMode10PlainLoops(true);
        plain.Process(plainRow.data(), rowBytes);
        VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::UseMode10PlainLoops(false);
        ASSERT_EQ(
            Bytes(plain.getCompressedBuffer(), plain.getCompressedBuffer() + plain.getCompressedSize()),
            Bytes(mode10.getCompressedBuffer(), mode10.getCompressedBuffer() + mode10.getCompressedSize()))
            << "row " << i << ": the SSE2 and the portable loops disagree";
        ASSERT_LE(mode10.getCompressedSize(), rowBytes + rowBytes / 2);
        // The row is handed back unchanged but for blue's lowest bit of its
        // last pixel.
        Bytes handedBack = input;
        handedBack[rowBytes - 1] &= 0xFE;
        ASSERT_EQ(row, handedBack) << "row " << i;
        std::string error;
        ASSERT_TRUE(vpc_test::pcl3gui::Mode10Decoder::DecodeRow(
            mode10.getCompressedBuffer(), mode10.getCompressedSize(), printerSeed.data(), decoded.data(),
            width, &error))
            << "row " << i << ": " << error;
        ASSERT_EQ(Masked(decoded), Masked(input)) << "row " << i;
        printerSeed = decoded;
        above = input;
    }
}

TEST(Mode10RoundTrip, NarrowRowsOfEveryWidth) {
    for (uint32_t width = 1; width <= 40; ++width) RoundTrip(width, 60, width);
}

TEST(Mode10RoundTrip, PageWideRows) {
    RoundTrip(2550, 300, 2550);
    RoundTrip(5216, 300, 5216);
}

TEST(Mode10RoundTrip, WorstCaseRowsFitTheOutputBuffer) {
    // Every pixel sent in 3 bytes, with a command for every pixel or two.
    for (uint32_t width : {1u, 2u, 3u, 8u, 9u, 263u, 264u, 1000u}) {
        Bytes noise(width * 3);
        std::mt19937 rng(width);
        for (unsigned char& b : noise) b = static_cast<unsigned char>(rng());
        Bytes alternating;
        for (uint32_t x = 0; x < width; ++x) alternating.insert(alternating.end(), 3, x % 2 ? W.r : K.r);
        for (const Bytes& input : {noise, alternating}) {
            Mode10 mode10(width * 3);
            Bytes row = input;
            ASSERT_TRUE(mode10.Process(row.data(), width * 3));
            EXPECT_LE(mode10.getCompressedSize(), width * 3 + width * 3 / 2);
            Bytes decoded(width * 3);
            const Bytes white(width * 3, 0xFF);
            ASSERT_TRUE(vpc_test::pcl3gui::Mode10Decoder::DecodeRow(mode10.getCompressedBuffer(),
                                                                    mode10.getCompressedSize(), white.data(),
                                                                    decoded.data(), width, nullptr));
            EXPECT_EQ(Masked(decoded), Masked(input));
        }
    }
}

// --- The row facts: 16 pixels at a time against pixel by pixel. ---

struct FactsBuffers {
    explicit FactsBuffers(uint32_t pixels)
        : bits(4 * (VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10RowFacts::Words(pixels) + 1),
               ~0ull),
          codes(pixels + 8, 0x5555),
          facts(VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10RowFacts::In(bits.data(),
                                                                                     codes.data(), pixels)) {}
    std::vector<uint64_t> bits;
    std::vector<uint16_t> codes;
    VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10RowFacts facts;
};

// A row's planes, filled from its pixels.
struct Planes {
    explicit Planes(const Bytes& row)
        : memory(3 * VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10Planes::PlaneBytes(
                         static_cast<uint32_t>(row.size() / 3)),
                 0x5A),
          planes(VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10Planes::In(
              memory.data(), static_cast<uint32_t>(row.size() / 3))) {
        for (uint32_t x = 0; x < row.size() / 3; ++x)
            planes.Set(x, VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10PixelAt(row.data(), x));
    }
    Bytes memory;
    VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10Planes planes;
};

TEST(Mode10RowFacts, BlocksOfSixteenAgreeWithPixelByPixel) {
    using namespace VelmoraPDLComposer::PDLComposer::PCL3GUIComposer;
    RowMaker maker(99);
    for (uint32_t width : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 2550u}) {
        Bytes seed(width * 3, 0xFF);
        for (int i = 0; i < 40; ++i) {
            const Bytes row = maker.Next(seed, width);
            FactsBuffers fast(width), slow(width);
            const Planes seedPlanes(seed), expectedPlanes(row);
            Planes fastPlanes(seed), slowPlanes(seed);
            FindMode10RowFacts(row.data(), seedPlanes.planes, width, fast.facts, fastPlanes.planes);
            FindMode10RowFactsByPixel(row.data(), seedPlanes.planes, width, slow.facts, slowPlanes.planes);
            for (uint32_t x = 0; x < width; ++x) {
                const bool above = Mode10Bit(slow.facts.sameAbove, x);
                ASSERT_EQ(Mode10Bit(fast.facts.sameAbove, x), above) << width << " " << i << " pixel " << x;
                ASSERT_EQ(Mode10Bit(fast.facts.sameNext, x), Mode10Bit(slow.facts.sameNext, x))
                    << width << " " << x;
                ASSERT_EQ(Mode10Bit(fast.facts.stop, x), Mode10Bit(slow.facts.stop, x)) << width << " " << x;
                if (!above) {
                    ASSERT_EQ(fast.codes[x], slow.codes[x]) << width << " " << i << " pixel " << x;
                }
                ASSERT_EQ(fastPlanes.planes.PixelAt(x), expectedPlanes.planes.PixelAt(x))
                    << width << " " << x;
                ASSERT_EQ(slowPlanes.planes.PixelAt(x), expectedPlanes.planes.PixelAt(x))
                    << width << " " << x;
            }
            seed = row;
        }
    }
}

}  // namespace
