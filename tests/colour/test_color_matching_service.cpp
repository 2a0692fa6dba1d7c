// Colour matching: built-in and CTS tables, the interpolation's rounding on
// grid nodes, the exactness of tetrahedral interpolation on affine tables,
// gray curves, every source layout, table ids by mode and refused tables.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "colour/CColorMatchingService.h"
#include "cts_builder.h"
#include "vcms_fixtures.h"

namespace {

using vpc_test::Band;
using vpc_test::ChannelSignature;
using vpc_test::CtsBuilder;
using vpc_test::CtsPayload;
using vpc_test::NeutralConversion;
using vpc_test::NewFormHeader;
using vpc_test::TempFile;

// 4913 nodes; with four channels a full table has 19652 values.
constexpr int kNodes = 17 * 17 * 17;

// Node values of a 3D table in [R][G][B][channel] order.
using NodeFunction = std::array<int32_t, 4> (*)(int r, int g, int b);

// Flattens the function with B running fastest and the four channels of a node side by side, so
// channel k of a node is found at ((r * 17 + g) * 17 + b) * 4 + k. A value outside 0..65535 would
// wrap in the cast.
std::vector<uint16_t> Nodes(NodeFunction f) {
    std::vector<uint16_t> v;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                for (int32_t x : f(r, g, b)) v.push_back(static_cast<uint16_t>(x));
    return v;
}

// The host form: grid points, channels, bytes per value, values.
CtsPayload HostTable(const std::vector<uint16_t>& nodes, int bytesPerValue = 2, uint16_t grid = 17) {
    CtsPayload p;
    // The shape is written as given and not compared with the number of nodes, which lets the
    // tests below build tables whose header and content disagree.
    p.U16(grid).U16(4).U16(static_cast<uint16_t>(bytesPerValue));
    // With one byte per value just the high byte is stored, so a node survives the trip only if it
    // is a multiple of 256.
    for (uint16_t v : nodes) bytesPerValue == 2 ? p.U16(v) : p.U8(static_cast<uint8_t>(v >> 8));
    return p;
}

CtsPayload NewForm3D(const std::vector<uint16_t>& nodes) {
    // The announced length counts 16-bit values and includes the three shape fields: 3 + 19652 =
    // 19655 for a full table. The second argument is the length of the curve part, which is empty.
    CtsPayload p = NewFormHeader(static_cast<uint32_t>(3 + nodes.size()), 0);
    p.U16(17).U16(4).U16(2);
    for (uint16_t v : nodes) p.U16(v);
    return p;
}

CtsPayload NewFormCurve(std::vector<uint8_t> curve) {
    // The reverse of the 3D form: no table values, and the curve's length in the second field.
    CtsPayload p = NewFormHeader(0, static_cast<uint32_t>(curve.size()));
    for (uint8_t v : curve) p.U8(v);
    return p;
}

CtsPayload OldCurve(std::vector<uint8_t> curve) {
    CtsPayload p;
    // The old form starts with the number of entries and the bytes per entry; the curve bytes
    // follow directly.
    p.U16(static_cast<uint16_t>(curve.size())).U16(1);
    for (uint8_t v : curve) p.U8(v);
    return p;
}

// A flat curve hides whatever the 3D table yields, so the output byte tells which curve was
// applied.
std::vector<uint8_t> Constant(uint8_t v) {
    return std::vector<uint8_t>(256, v);
}

// A CM service initialised for `input` -> `asked`, with `cts` as table file.
struct Stage {
    CColorMatchingService service;
    TVCMSIPApplyInfo apply{};
    TVCMSConversionInfo conversion;
    int result = 0;

    Stage(int32_t input, int32_t asked, const char* cts = nullptr,
          TVCMSConversionInfo c = NeutralConversion())
        : conversion(c) {
        // Formats that a test has set in its conversion record are kept; only a 0 is filled in.
        // The gray test relies on this to ask for colour planes with a gray source.
        if (conversion.nInputFormat == 0) conversion.nInputFormat = input;
        if (conversion.nOutputFormat == 0)
            conversion.nOutputFormat = asked == VCMS_FMT_CMYK32 ? VCMS_FMT_KCMY1X4 : VCMS_FMT_BLACK1;
        apply.nInputFormat = input;
        apply.nOutputFormat = asked;
        unsigned char selections[16] = {};
        // The answer is stored and not checked, because some tests build a stage from a pair that
        // must be refused. A null `cts` leaves the built-in tables in use.
        result = service.InitNormalMode(&apply, &conversion, selections, cts, nullptr);
    }

    // Converts one row of pixels; the destination starts at `fill`.
    std::vector<uint8_t> Convert(int32_t format, const std::vector<uint8_t>& pixels, int bytesPerPixel,
                                 int* bandResult = nullptr, uint8_t fill = 0xFF) {
        const int width = static_cast<int>(pixels.size()) / bytesPerPixel;
        Band src(format, width, 1, static_cast<int>(pixels.size()));
        // The assignment may move the vector's storage, so the record's pointer is set again on
        // the next line.
        src.Bytes() = pixels;
        src.Record()->pData = src.Bytes().data();
        // The size of a destination pixel follows the format that the service said it would
        // produce, not the one asked for.
        const int outBytes = apply.nProduceFormat == VCMS_FMT_CMYK32 ? 4 : 1;
        Band dst(apply.nProduceFormat, width, 1, width * outBytes, 1, fill);
        // The source format is that of the band and may differ from the one the stage was
        // initialised with; the gray test uses this.
        int r = service.DoColorConversion(src.Record(), dst.Record(), nullptr);
        if (bandResult != nullptr) *bandResult = r;
        return dst.Bytes();
    }

    // White comes back as four times 255 because the converter doesn't write it and the default
    // fill is 0xFF.
    std::vector<uint8_t> CMYK(uint8_t r, uint8_t g, uint8_t b) {
        return Convert(VCMS_FMT_RGB24, {r, g, b}, 3);
    }
};

TEST(ColorMatching, DefaultTablePrintsBlackWithKOnlyAndLeavesWhiteUnwritten) {
    Stage s(VCMS_FMT_BGR24, VCMS_FMT_CMYK32);
    ASSERT_EQ(s.result, 1);
    EXPECT_EQ(s.apply.fApply, 1);
    EXPECT_EQ(s.apply.nNeedInputFormat, VCMS_FMT_BGR24);
    EXPECT_EQ(s.apply.nProduceFormat, VCMS_FMT_CMYK32);
    // The output bytes are amounts of light: 255 is no ink and 0 is full ink, so black is printed
    // with K alone.
    EXPECT_EQ(s.CMYK(0, 0, 0), (std::vector<uint8_t>{255, 255, 255, 0}));

    int result = -1;
    // The fill 0xAB differs from white's 255, so a pixel that was written as white could not pass
    // for one that was left alone.
    std::vector<uint8_t> white = s.Convert(VCMS_FMT_BGR24, {255, 255, 255, 255, 255, 255}, 3, &result, 0xAB);
    EXPECT_EQ(result, VCMS_BAND_BLANK);
    EXPECT_EQ(white, std::vector<uint8_t>(8, 0xAB)) << "white pixels are not written";

    std::vector<uint8_t> mixed = s.Convert(VCMS_FMT_BGR24, {255, 255, 255, 0, 0, 0}, 3, &result, 0xAB);
    // One pixel that isn't white is enough to make the whole band count as converted, while the
    // white one beside it still keeps its fill.
    EXPECT_EQ(result, VCMS_BAND_CONVERTED);
    EXPECT_EQ(mixed, (std::vector<uint8_t>{0xAB, 0xAB, 0xAB, 0xAB, 255, 255, 255, 0}));
}

// On a grid node the output is the node value rounded up to a multiple of
// 256 and divided by 256 (3126 gives 13), saturating at 255.
TEST(ColorMatching, GridNodesRoundUpToTheNextMultipleOf256) {
    auto scrambled = [](int r, int g, int b) -> std::array<int32_t, 4> {
        const int n = (r * 17 + g) * 17 + b;
        // Node (1, 2, 3) gets chosen values: (3126 + 255) >> 8 = 13, 0 stays 0, 65280 gives
        // exactly 255, and 65535 would give 256 and is held at 255. The other nodes get scattered
        // values.
        if (r == 1 && g == 2 && b == 3) return {3126, 0, 65535, 65280};
        return {(n * 7919) % 65536, (n * 104729) % 65536, 65535 - (n * 31) % 65536, (n * 257) % 65536};
    };
    const std::vector<uint16_t> nodes = Nodes(scrambled);
    TempFile f(CtsBuilder().Add(5, {}, NewForm3D(nodes)).Build());
    Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath());
    ASSERT_EQ(s.result, 1);

    // Grid nodes are 16 apart, so this colour is node (1, 2, 3) with all fractions 0.
    EXPECT_EQ(s.CMYK(16, 32, 48), (std::vector<uint8_t>{13, 0, 255, 255}));
    // Stops at 15 because node 16 would need the component 256, which doesn't fit a byte.
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) {
                std::vector<uint8_t> out = s.CMYK(static_cast<uint8_t>(16 * r), static_cast<uint8_t>(16 * g),
                                                  static_cast<uint8_t>(16 * b));
                for (int k = 0; k < 4; ++k) {
                    const int v = nodes[static_cast<size_t>(((r * 17 + g) * 17 + b) * 4 + k)];
                    ASSERT_EQ(out[k], std::min(255, (v + 255) >> 8))
                        << r << "," << g << "," << b << " ch " << k;
                }
            }
}

// Node value a + bR iR + bG iG + bB iB per channel: any correct tetrahedral
// interpolation then equals the affine function itself, so with the
// pipeline's rounding the output for an 8-bit colour is
// clamp((((S + 15) >> 4) + 255) >> 8) with S = 16 a + bR R + bG G + bB B.
struct Affine {
    // The value at node 0 and the change per grid step along R, G and B.
    int32_t a, bR, bG, bB;
};
using AffineSet = std::array<Affine, 4>;
// Each channel mixes different slopes, so exchanged axes or channels change the result. The sums
// stay within 16 bits at every corner: the second channel, for one, runs from 4000 to 64800.
constexpr AffineSet kAffine16 = {{
    {7000, 3000, -400, 250},  // C: rises with R, falls a little with G
    {60000, -2000, 300, -1500},
    {200, 900, 1100, 1700},
    {40000, 1100, -1900, 400},
}};
// For tables of 8-bit values: every coefficient a multiple of 256.
constexpr AffineSet kAffine8 = {{
    {20 * 256, 10 * 256, -1 * 256, 2 * 256},
    {230 * 256, -8 * 256, 1 * 256, -5 * 256},
    {5 * 256, 3 * 256, 4 * 256, 6 * 256},
    {128 * 256, 4 * 256, -4 * 256, 3 * 256},
}};

std::vector<uint16_t> AffineNodes(const AffineSet& f) {
    std::vector<uint16_t> v;
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                for (const Affine& c : f) {
                    const int32_t x = c.a + c.bR * r + c.bG * g + c.bB * b;
                    // A value out of range would wrap in the cast below, and the table would no
                    // longer be affine.
                    EXPECT_TRUE(x >= 0 && x <= 65535);
                    v.push_back(static_cast<uint16_t>(x));
                }
    return v;
}

int AffineExpected(const Affine& f, int r, int g, int b) {
    // One 8-bit step is a sixteenth of a grid step, hence the factor 16 on the base. For the first
    // channel at R = 8, G = B = 0, S is 112000 + 24000 = 136000; that is 8500, halfway between the
    // nodes 7000 and 10000, and (8500 + 255) >> 8 gives 34.
    const int32_t s = 16 * f.a + f.bR * r + f.bG * g + f.bB * b;
    const int32_t u = (((s + 15) >> 4) + 255) >> 8;
    return u > 254 ? 255 : (u < 0 ? 0 : u);
}

TEST(ColorMatching, TetrahedralInterpolationReproducesAnAffineTableExactly) {
    // Both node lists must live as long as the cases, which hold pointers to them.
    const std::vector<uint16_t> nodes16 = AffineNodes(kAffine16);
    const std::vector<uint16_t> nodes8 = AffineNodes(kAffine8);
    struct Case {
        const char* name;
        uint32_t id;
        CtsPayload table;
        const AffineSet* affine;
        const std::vector<uint16_t>* nodes;
    };
    const Case cases[] = {
        {"new form", 5, NewForm3D(nodes16), &kAffine16, &nodes16},
        {"old form, 16-bit values", 0, HostTable(nodes16), &kAffine16, &nodes16},
        {"old form, 8-bit values", 0, HostTable(nodes8, 1), &kAffine8, &nodes8},
    };
    for (const Case& c : cases) {
        // One entry per byte order: index 0 is little-endian and index 1 big-endian.
        std::vector<std::vector<uint8_t>> outputs;
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bigEndian ? ", big-endian" : ", little-endian"));
            TempFile f(CtsBuilder().BigEndian(bigEndian).Add(c.id, {}, c.table).Build());
            Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath());
            ASSERT_EQ(s.result, 1);
            const uint16_t* values = s.service.Table3D().pValues;
            // Compares the decoded table with the nodes before any pixel is converted, so an error
            // in reading shows up apart from one in interpolation. For the 8-bit table this also
            // shows the widening: a stored 20 must come back as 5120.
            ASSERT_EQ(std::vector<uint16_t>(values, values + 4 * kNodes), *c.nodes);

            // Every R and G, and B in steps of 5 (every fraction occurs), one band per B.
            std::vector<uint8_t> all;
            Band src(VCMS_FMT_RGB24, 256, 256, 3 * 256);
            Band dst(VCMS_FMT_CMYK32, 256, 256, 4 * 256);
            // 5 and 16 have no common factor, so the 52 values of B reach all sixteen fractions.
            for (int b = 0; b < 256; b += 5) {
                for (int g = 0; g < 256; ++g)
                    for (int r = 0; r < 256; ++r) {
                        uint8_t* p = src.Row(g) + 3 * r;
                        p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g),
                        p[2] = static_cast<uint8_t>(b);
                    }
                // Resets the band so that the white pixel, which isn't written, holds the same
                // bytes in both runs; the outputs are compared whole at the end.
                std::fill(dst.Bytes().begin(), dst.Bytes().end(), 0xFF);
                ASSERT_EQ(s.service.DoColorConversion(src.Record(), dst.Record(), nullptr),
                          VCMS_BAND_CONVERTED);
                for (int g = 0; g < 256; ++g)
                    for (int r = 0; r < 256; ++r) {
                        if (r == 255 && g == 255 && b == 255) continue;  // white is not written
                        const uint8_t* o = dst.Row(g) + 4 * r;
                        for (int k = 0; k < 4; ++k)
                            ASSERT_EQ(o[k], AffineExpected((*c.affine)[k], r, g, b))
                                << r << "," << g << "," << b << " channel " << k;
                    }
                all.insert(all.end(), dst.Bytes().begin(), dst.Bytes().end());
            }
            outputs.push_back(std::move(all));
        }
        EXPECT_TRUE(outputs[0] == outputs[1]) << c.name << ": both byte orders give the same output";
    }
}

// On a table that is not affine the result depends on the tetrahedron, so
// here the band converter and the single-colour routine are held against
// the rule as written: the path by the six fraction orders, the steps'
// differences weighted by their fractions, the two roundings.
int ByTheRule(const std::vector<uint16_t>& nodes, int k, int R, int G, int B) {
    // The high four bits choose the cell and the low four the fraction within it. A cell index is
    // at most 15, so the far corner is at most 16 and stays inside the 17 grid points.
    const int iR = R >> 4, iG = G >> 4, iB = B >> 4, fR = R & 15, fG = G & 15, fB = B & 15;
    // Channel k at a corner of the cell; r, g and b are 0 or 1.
    auto V = [&](int r, int g, int b) {
        return static_cast<int>(nodes[static_cast<size_t>((((iR + r) * 17 + iG + g) * 17 + iB + b) * 4 + k)]);
    };
    int dR, dG, dB;
    // The path goes from corner (0, 0, 0) to (1, 1, 1), taking the axis with the largest fraction
    // first. Fractions 8, 4, 0 weight V(0, 0, 0) by 8/16 and V(1, 0, 0) and V(1, 1, 0) by 4/16
    // each. For ties the branch doesn't matter: with equal fractions the two differences add up to
    // the same total in either order.
    if (fR >= fG && fG >= fB) {  // R, G, B
        dR = V(1, 0, 0) - V(0, 0, 0), dG = V(1, 1, 0) - V(1, 0, 0), dB = V(1, 1, 1) - V(1, 1, 0);
    } else if (fG > fR && fR >= fB) {  // G, R, B
        dG = V(0, 1, 0) - V(0, 0, 0), dR = V(1, 1, 0) - V(0, 1, 0), dB = V(1, 1, 1) - V(1, 1, 0);
    } else if (fR >= fB && fB > fG) {  // R, B, G
        dR = V(1, 0, 0) - V(0, 0, 0), dB = V(1, 0, 1) - V(1, 0, 0), dG = V(1, 1, 1) - V(1, 0, 1);
    } else if (fB > fR && fR >= fG) {  // B, R, G
        dB = V(0, 0, 1) - V(0, 0, 0), dR = V(1, 0, 1) - V(0, 0, 1), dG = V(1, 1, 1) - V(1, 0, 1);
    } else if (fG >= fB && fB > fR) {  // G, B, R
        dG = V(0, 1, 0) - V(0, 0, 0), dB = V(0, 1, 1) - V(0, 1, 0), dR = V(1, 1, 1) - V(0, 1, 1);
    } else {  // B, G, R
        dB = V(0, 0, 1) - V(0, 0, 0), dG = V(0, 1, 1) - V(0, 0, 1), dR = V(1, 1, 1) - V(0, 1, 1);
    }
    // Adding 15 before the shift rounds up, also for negative sums: 1 gives 1 and -1 gives 0.
    const int t = (fR * dR + fG * dG + fB * dB + 15) >> 4;
    // The second rounding goes up to the next multiple of 256 and takes the base value in.
    // Rounding once over both parts would not always give the same byte.
    const int u = (V(0, 0, 0) + t + 255) >> 8;
    return u > 254 ? 255 : (u < 0 ? 0 : u);
}

// Node values without any smoothness: a hash of the node.
std::array<int32_t, 4> Rough(int r, int g, int b) {
    // Unsigned arithmetic wraps by definition, so the table is the same on every run and machine.
    uint32_t h = static_cast<uint32_t>((r * 17 + g) * 17 + b) * 2654435761u;
    std::array<int32_t, 4> v;
    // Moves the generator on once per channel and takes the upper 16 bits, which gives values over
    // the full range 0..65535.
    for (int32_t& x : v) h = h * 1103515245u + 12345u, x = static_cast<int32_t>(h >> 16);
    return v;
}

TEST(ColorMatching, EveryTetrahedronFollowsTheRuleOnARoughTable) {
    // Neighbouring nodes are unrelated, so a wrong corner or a wrong path shows in the output; an
    // affine table would hide a wrong path.
    const std::vector<uint16_t> nodes = Nodes(Rough);
    vpc_test::TempFile f(CtsBuilder().Add(0, {}, HostTable(nodes)).Build());
    Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath());
    ASSERT_EQ(s.result, 1);

    // Every fraction triple (all six orders and their ties) in a few cells.
    std::vector<uint8_t> pixels;
    for (int cell : {0, 5, 15})
        for (int fR = 0; fR < 16; ++fR)
            for (int fG = 0; fG < 16; ++fG)
                for (int fB = 0; fB < 16; ++fB) {
                    // R, G and B lie in different cells (0, 3, 7 for the first), so exchanged axes
                    // would read other nodes.
                    const int R = 16 * cell + fR, G = 16 * ((cell + 3) % 16) + fG,
                              B = 16 * ((cell + 7) % 16) + fB;
                    // White is left out because the converter leaves it unwritten, while the rule
                    // gives it a value.
                    if (R == 255 && G == 255 && B == 255) continue;
                    pixels.insert(pixels.end(), {static_cast<uint8_t>(R), static_cast<uint8_t>(G),
                                                 static_cast<uint8_t>(B)});
                }
    // All colours go through as one row, so the result of pixel i starts at 4 * i.
    const std::vector<uint8_t> out = s.Convert(VCMS_FMT_RGB24, pixels, 3);
    for (size_t i = 0; i < pixels.size() / 3; ++i) {
        const unsigned char rgb[3] = {pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]};
        unsigned char single[4];
        // Reads the table that the stage has loaded, with no curve in between; the band output can
        // be held against the same number because this file brings no curves.
        CColorMatchingService::TedrachedralInterpolation(rgb, single, s.service.Table3D());
        for (int k = 0; k < 4; ++k) {
            const int expected = ByTheRule(nodes, k, rgb[0], rgb[1], rgb[2]);
            ASSERT_EQ(out[4 * i + k], expected)
                << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]) << " ch " << k;
            ASSERT_EQ(single[k], expected);
        }
    }
}

// A band of varied colours (repeats, whites, every cell) through a rough
// table and four different ink curves: each output byte is its ink's curve
// at the value of the rule.
TEST(ColorMatching, InkCurvesApplyToEveryPixelOfABand) {
    const std::vector<uint16_t> nodes = Nodes(Rough);
    std::vector<uint8_t> curves[4];
    CtsBuilder b;
    b.Add(0, {}, HostTable(nodes));
    for (int ink = 0; ink < 4; ++ink) {
        // The factors 3, 5, 7 and 9 are odd, so each curve is a permutation of 0..255 and two
        // different table results can't end in the same byte. The value 100 becomes 44 through the
        // first curve and 29 through the second.
        for (int v = 0; v < 256; ++v)
            curves[ink].push_back(static_cast<uint8_t>((v * (2 * ink + 3) + 41 * ink) % 256));
        // The channel number in the signature starts at 1, so ink 0 is stored as channel 1.
        b.Add(1, ChannelSignature(static_cast<uint8_t>(ink + 1)), OldCurve(curves[ink]));
    }
    TempFile f(b.Build());
    Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath());
    ASSERT_EQ(s.result, 1);

    std::vector<uint8_t> pixels;
    // A fixed start value, so a failure can be repeated with the same pixels.
    uint32_t h = 5;
    for (int i = 0; i < 3000; ++i) {
        h = h * 1103515245u + 12345u;
        // The top four bits decide: 0 repeats the pixel before, 1 makes a white one, about one in
        // sixteen each. The first pixel has nothing before it to repeat.
        const bool repeat = i > 0 && (h >> 28) == 0, white = (h >> 28) == 1;
        // Each push lengthens the vector by one, so the entry three from the end is always the
        // same component of the previous pixel.
        for (int k = 0; k < 3; ++k)
            pixels.push_back(white    ? 255
                             : repeat ? pixels[pixels.size() - 3]
                                      : static_cast<uint8_t>(h >> (8 * k)));
    }
    const std::vector<uint8_t> out = s.Convert(VCMS_FMT_RGB24, pixels, 3);
    for (size_t i = 0; i < pixels.size() / 3; ++i) {
        const int r = pixels[3 * i], g = pixels[3 * i + 1], bl = pixels[3 * i + 2];
        for (int k = 0; k < 4; ++k) {
            // The three values AND to 255 only if all of them are 255. White bypasses the curves
            // as well: the first curve would turn 255 into 253, but the fill of 255 has to remain.
            const int expected = (r & g & bl) == 255 ? 255 : curves[k][ByTheRule(nodes, k, r, g, bl)];
            ASSERT_EQ(out[4 * i + k], expected) << r << "," << g << "," << bl << " ink " << k;
        }
    }
}

TEST(ColorMatching, EverySourceLayoutConvertsLikeRGB24) {
    // Three different values and a fourth byte of 7, so a wrong channel order or use of the fourth
    // byte changes the result.
    const uint8_t R = 200, G = 90, B = 30;
    struct Layout {
        int32_t format;
        std::vector<uint8_t> pixel;
    };
    const Layout layouts[] = {
        {VCMS_FMT_RGB24, {R, G, B}},     {VCMS_FMT_BGR24, {B, G, R}},     {VCMS_FMT_BGRO32, {B, G, R, 7}},
        {VCMS_FMT_BGRA32, {B, G, R, 7}}, {VCMS_FMT_RGBO32, {R, G, B, 7}}, {VCMS_FMT_RGBA32, {R, G, B, 7}},
        {VCMS_FMT_ORGB32, {7, R, G, B}}, {VCMS_FMT_ARGB32, {7, R, G, B}}, {VCMS_FMT_OBGR32, {7, B, G, R}},
        {VCMS_FMT_ABGR32, {7, B, G, R}},
    };
    Stage reference(VCMS_FMT_RGB24, VCMS_FMT_CMYK32);
    const std::vector<uint8_t> cmyk = reference.CMYK(R, G, B);
    // The weights add up to 16: (1000 + 810 + 60) >> 4 = 116. With R and B exchanged it would be
    // 85.
    const uint8_t gray = static_cast<uint8_t>((5 * R + 9 * G + 2 * B) >> 4);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.format);
        const int bpp = static_cast<int>(l.pixel.size());
        Stage toGray(l.format, VCMS_FMT_GRAY8);
        ASSERT_EQ(toGray.result, 1);
        EXPECT_EQ(toGray.apply.fApply, 1);
        EXPECT_EQ(toGray.Convert(l.format, l.pixel, bpp), std::vector<uint8_t>{gray});

        Stage toCMYK(l.format, VCMS_FMT_CMYK32);
        // The four layouts with an O are accepted for gray output but refused for CMYK.
        const bool cmykSource = l.format != VCMS_FMT_BGRO32 && l.format != VCMS_FMT_RGBO32 &&
                                l.format != VCMS_FMT_ORGB32 && l.format != VCMS_FMT_OBGR32;
        EXPECT_EQ(toCMYK.result, cmykSource ? 1 : 0);
        EXPECT_EQ(toCMYK.apply.fApply, cmykSource ? 1 : 0);
        if (cmykSource) {
            EXPECT_EQ(toCMYK.Convert(l.format, l.pixel, bpp), cmyk);
        }
    }
}

TEST(ColorMatching, GraySourcesAndTheGrayCurve) {
    std::vector<uint8_t> curve(256);
    // Falls from 255 to 128, so the result differs from the identity and from a plain inversion.
    for (int v = 0; v < 256; ++v) curve[v] = static_cast<uint8_t>(255 - v / 2);
    TempFile f(CtsBuilder().Add(6, ChannelSignature(5), NewFormCurve(curve)).Build());

    // Gray8 with the identity curve needs no stage; with a curve it does.
    Stage identity(VCMS_FMT_GRAY8, VCMS_FMT_GRAY8);
    // The stage is accepted, yet fApply stays 0 because there is nothing to change.
    EXPECT_EQ(identity.result, 1);
    EXPECT_EQ(identity.apply.fApply, 0);
    TVCMSConversionInfo bright = NeutralConversion();
    bright.nBrightness = 100;
    // Brightness alone, without a table file, bends the gray curve and makes the stage necessary.
    EXPECT_EQ(Stage(VCMS_FMT_GRAY8, VCMS_FMT_GRAY8, nullptr, bright).apply.fApply, 1);

    Stage curved(VCMS_FMT_GRAY8, VCMS_FMT_GRAY8, f.CPath());
    ASSERT_EQ(curved.apply.fApply, 1);
    EXPECT_EQ(curved.Convert(VCMS_FMT_GRAY8, {0, 100, 255}, 1), (std::vector<uint8_t>{255, 205, 128}));
    // The inverted form is turned round before the curve: 100 becomes 155, and 255 - 77 = 178.
    EXPECT_EQ(curved.Convert(VCMS_FMT_GRAY8INV, {0, 100, 255}, 1), (std::vector<uint8_t>{128, 178, 255}));
    EXPECT_EQ(curved.Convert(VCMS_FMT_GRAY8PO8, {0, 100, 255}, 1), (std::vector<uint8_t>{255, 205, 128}));
    EXPECT_EQ(curved.Convert(VCMS_FMT_GRAY8DIRECT, {0, 100, 255}, 1), (std::vector<uint8_t>{0, 100, 255}))
        << "the direct form wants no conversion";
    // White stays unwritten for gray output too, although the curve would take 255 to 128.
    EXPECT_EQ(curved.Convert(VCMS_FMT_RGB24, {0, 0, 0, 255, 255, 255}, 3, nullptr, 0xAB),
              (std::vector<uint8_t>{255, 0xAB}));

    // The gray curve is read only for black outputs.
    TVCMSConversionInfo toPlanes = NeutralConversion(VCMS_FMT_GRAY8, VCMS_FMT_KCMY1X4);
    // The file is the one whose curve was applied above, but the output format is now colour
    // planes; the curve stays unread and the stage has nothing to do.
    EXPECT_EQ(Stage(VCMS_FMT_GRAY8, VCMS_FMT_GRAY8, f.CPath(), toPlanes).apply.fApply, 0);
}

TEST(ColorMatching, InkCurvesAndTableIdsByConversionMode) {
    // Two flat tables, told apart by their first value. The constant curves hide the table in the
    // converted pixels, so the test looks at pValues[0] to see which was loaded.
    auto flat = [](int, int, int) -> std::array<int32_t, 4> { return {0, 0, 0, 0}; };
    auto half = [](int, int, int) -> std::array<int32_t, 4> { return {32768, 32768, 32768, 32768}; };
    CtsBuilder b;
    b.Add(100000, {}, NewForm3D(Nodes(flat)));  // PSEMUL
    b.Add(0, {}, HostTable(Nodes(half)));       // the old form, for every other mode
    for (uint8_t ch = 1; ch <= 4; ++ch) {
        b.Add(100001, ChannelSignature(ch), NewFormCurve(Constant(static_cast<uint8_t>(10 * ch))));
        b.Add(1, ChannelSignature(ch), OldCurve(Constant(static_cast<uint8_t>(100 + ch))));
    }
    TempFile f(b.Build());

    TVCMSConversionInfo psemul = NeutralConversion();
    psemul.nConversionMode = VCMS_MODE_PSEMUL;
    Stage ps(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath(), psemul);
    // The old curves are in the same file and would give 101 to 104, so the output proves that the
    // mode chose the ids.
    EXPECT_EQ(ps.CMYK(10, 20, 30), (std::vector<uint8_t>{10, 20, 30, 40})) << "curves of 100001 per channel";
    EXPECT_EQ(ps.service.Table3D().pValues[0], 0) << "3D table 100000";

    Stage print(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath());
    // The file has no table 5 or 6, so the neutral mode falls back to the old ids 0 and 1.
    EXPECT_EQ(print.CMYK(10, 20, 30), (std::vector<uint8_t>{101, 102, 103, 104})) << "old curves by channel";
    EXPECT_EQ(print.service.Table3D().pValues[0], 32768) << "old 3D table 0";
}

// A 3D table or curve whose shape or size does not hold what is read from
// it is not used: the built-in table and the identity take its place.
TEST(ColorMatching, MisshapenTablesFallBackToTheBuiltInOnes) {
    auto half = [](int, int, int) -> std::array<int32_t, 4> { return {32768, 32768, 32768, 32768}; };
    const std::vector<uint16_t> nodes = Nodes(half);
    // 19651 values, one fewer than the header's shape calls for.
    std::vector<uint16_t> shortNodes(nodes.begin(), nodes.end() - 1);
    struct Case {
        const char* name;
        uint32_t id;
        CtsPayload table;
    };
    // Each table breaks one condition. The one with 16 grid points carries more values than such a
    // grid needs, so it must be refused for its shape and not for its size.
    const Case cases[] = {
        {"one value short", 0, HostTable(shortNodes)},
        {"3 bytes per value", 0, HostTable(nodes, 2).U16(0)},
        {"16 grid points", 0, HostTable(nodes, 2, 16)},
        {"new form without values", 5, NewFormHeader(3, 0).U16(17).U16(4).U16(2)},
        {"new form shorter than its header", 5, CtsPayload().U32(1).U32(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CtsPayload table = c.table;
        // Replaces the list's entry with a table that really has three bytes per value. The
        // payload is then long enough for the width it states, so only the width can be the reason
        // for refusing it.
        if (std::string(c.name) == "3 bytes per value") {
            table = CtsPayload().U16(17).U16(4).U16(3);
            for (uint16_t v : nodes) table.U16(v).U8(0);
        }
        TempFile f(CtsBuilder()
                       .Add(c.id, {}, table)
                       .Add(1, ChannelSignature(4), OldCurve(Constant(9)).U8(0))
                       .Build());
        Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath());
        ASSERT_EQ(s.result, 1);
        // K = 9 shows that the file was read and its curve used; without the curve K would be 0.
        // If the refused table had been taken, C, M and Y would be 128. The curve has one byte too
        // many, which doesn't rule it out.
        EXPECT_EQ(s.CMYK(0, 0, 0), (std::vector<uint8_t>{255, 255, 255, 9})) << "built-in table, CTS K curve";
    }

    // Curves of fewer than 256 entries or of 2-byte entries are not used.
    TempFile f(CtsBuilder()
                   .Add(1, ChannelSignature(1), OldCurve(std::vector<uint8_t>(255, 9)))
                   .Add(1, ChannelSignature(2), CtsPayload().U16(256).U16(2).U16s(256))
                   .Add(6, ChannelSignature(3), NewFormCurve(std::vector<uint8_t>(200, 9)))
                   .Build());
    Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, f.CPath());
    EXPECT_EQ(s.CMYK(0, 0, 0), (std::vector<uint8_t>{255, 255, 255, 0}));
    // Looks at the curves themselves, because a single colour would test just one entry of each.
    // Slot 3 has no curve in the file and must be the identity as well.
    for (int slot = 0; slot < 4; ++slot)
        for (int v = 0; v < 256; ++v) ASSERT_EQ(s.service.Curve(slot)[v], v) << "slot " << slot;
}

TEST(ColorMatching, AdjustmentsBendTheTableBeforeTheLookUp) {
    TVCMSConversionInfo bright = NeutralConversion();
    bright.nBrightness = 100;  // +7864 on every component before the table
    // Without a table file, so just the adjustment can move the result away from K = 0. The
    // pipeline rounds 7864 / 256 = 30.7 up to 31, whereas the mono adjustment cuts it to 30.
    Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32, nullptr, bright);
    ASSERT_EQ(s.result, 1);
    // Black becomes the gray 7864: with the built-in table K = 7864 / 256
    // rounded up, C, M and Y stay white.
    EXPECT_EQ(s.CMYK(0, 0, 0), (std::vector<uint8_t>{255, 255, 255, 31}));
}

TEST(ColorMatching, RefusedPairsAndRecords) {
    struct Pair {
        int32_t input, asked;
    };
    // Gray and CMYK sources can't become CMYK, RGB is no valid output, and a CMYK source can't
    // become gray either.
    for (Pair p : {Pair{VCMS_FMT_GRAY8, VCMS_FMT_CMYK32}, Pair{VCMS_FMT_CMYK32, VCMS_FMT_CMYK32},
                   Pair{VCMS_FMT_RGB24, VCMS_FMT_RGB24}, Pair{VCMS_FMT_CMYK32, VCMS_FMT_GRAY8}}) {
        Stage s(p.input, p.asked);
        EXPECT_EQ(s.result, 0) << p.input << " -> " << p.asked;
        EXPECT_EQ(s.apply.fApply, 0);
    }

    Stage s(VCMS_FMT_RGB24, VCMS_FMT_CMYK32);
    // Filled with 0, so all pixels are black and the band can't be reported as blank.
    Band src(VCMS_FMT_RGB24, 4, 2, 12, 1, 0);
    Band dst(VCMS_FMT_CMYK32, 4, 2, 16);
    // The undamaged pair must convert first; otherwise the errors below could have another cause.
    EXPECT_EQ(s.service.DoColorConversion(src.Record(), dst.Record(), nullptr), VCMS_BAND_CONVERTED);
    struct Damage {
        const char* name;
        void (*apply)(TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst);
    };
    // The sizes miss by one: a row of 4 RGB pixels needs 12 bytes, two rows 24, and a row of 4
    // CMYK pixels 16.
    const Damage damages[] = {
        {"source row too short", [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { s->nWidthBytes = 11; }},
        {"source buffer too small", [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { s->nBufferSize = 23; }},
        {"zero width", [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { s->nWidth = 0; }},
        {"destination row too short",
         [](TVCMSImageDataInfo*, TVCMSImageDataInfo* d) { d->nWidthBytes = 15; }},
        {"destination too few rows", [](TVCMSImageDataInfo*, TVCMSImageDataInfo* d) { d->nHeight = 1; }},
        {"no destination data", [](TVCMSImageDataInfo*, TVCMSImageDataInfo* d) { d->pData = nullptr; }},
        {"destination format",
         [](TVCMSImageDataInfo*, TVCMSImageDataInfo* d) { d->nFormat = VCMS_FMT_RGB24; }},
    };
    for (const Damage& d : damages) {
        // Damages copies of the two records, so each case starts from a valid pair and the faults
        // don't add up.
        TVCMSImageDataInfo a = *src.Record(), b = *dst.Record();
        d.apply(&a, &b);
        EXPECT_EQ(s.service.DoColorConversion(&a, &b, nullptr), VCMS_BAND_ERROR) << d.name;
    }
}

}  // namespace
