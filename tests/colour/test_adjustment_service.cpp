// The user adjustments on 16-bit light values and the black optimisation.
#include <gtest/gtest.h>

#include <vector>

#include "colour/CAdjustmentService.h"

namespace {

TVCMSConversionInfo Neutral() {
    // Zeroing the record leaves every field not set below at 0, which for nTonerSave means off.
    // The six settings that follow need 50 instead, because 0 is an extreme for them: brightness 0
    // shifts a component by -7864.
    TVCMSConversionInfo c = {};
    c.nBrightness = c.nContrast = c.nSaturation = 50;
    c.nRCBalance = c.nGMBalance = c.nBYBalance = 50;
    return c;
}

// The colour (R, G, B) after the colour adjustment of `c`.
std::vector<int> Adjusted(const TVCMSConversionInfo& c, int r, int g, int b) {
    // A new service for each call keeps the settings of one case from leaking into the next.
    CAdjustmentService service;
    // The answer is ignored on purpose: neutral settings give 0, and the process call then still
    // works and merely clamps.
    service.InitializeColorAdjustment(&c);
    TFixedPointRGB rgb = {r, g, b};
    unsigned short out[3] = {};
    EXPECT_EQ(service.ColorAdjustmentProcess(&rgb, out), 1);
    return {out[0], out[1], out[2]};
}

// Whether an adjustment is active depends on the raw parameter, not on the index it maps to.
// Brightness 45 shifts nothing, yet both initialisers report 1. The mono path ignores saturation
// and the three balances, so those cases expect 0 and 1.
TEST(AdjustmentService, ActivityFollowsTheRawParameters) {
    struct Case {
        const char* name;
        void (*set)(TVCMSConversionInfo&);
        int mono;
        int colour;
    };
    const Case cases[] = {
        {"all neutral", [](TVCMSConversionInfo&) {}, 0, 0},
        {"brightness 45 (index 50 all the same)", [](TVCMSConversionInfo& c) { c.nBrightness = 45; }, 1, 1},
        {"contrast", [](TVCMSConversionInfo& c) { c.nContrast = 60; }, 1, 1},
        {"toner save", [](TVCMSConversionInfo& c) { c.nTonerSave = 1; }, 1, 1},
        {"negative toner save", [](TVCMSConversionInfo& c) { c.nTonerSave = -5; }, 0, 0},
        {"saturation", [](TVCMSConversionInfo& c) { c.nSaturation = 0; }, 0, 1},
        {"red-cyan", [](TVCMSConversionInfo& c) { c.nRCBalance = 51; }, 0, 1},
        {"green-magenta", [](TVCMSConversionInfo& c) { c.nGMBalance = 49; }, 0, 1},
        {"blue-yellow", [](TVCMSConversionInfo& c) { c.nBYBalance = 100; }, 0, 1},
    };
    for (const Case& k : cases) {
        TVCMSConversionInfo c = Neutral();
        // Changes one parameter of an otherwise neutral record, so the expected answers belong to
        // that parameter alone.
        k.set(c);
        CAdjustmentService service;
        EXPECT_EQ(service.InitializeMonoAdjustment(&c), k.mono) << k.name;
        // Runs on the service that the mono call has just initialised, so the colour answer also
        // has to be independent of that call.
        EXPECT_EQ(service.InitializeColorAdjustment(&c), k.colour) << k.name;
    }
    CAdjustmentService service;
    EXPECT_EQ(service.InitializeMonoAdjustment(nullptr), 0);
    EXPECT_EQ(service.InitializeColorAdjustment(nullptr), 0);
}

TEST(AdjustmentService, ParametersMapToCoarseIndices) {
    // Brightness and the balances move the middle gray by offset[index].
    struct Case {
        int parameter;
        int brightnessShift;  // offset of the brightness index
        int balanceShift;     // offset of the balance index
    };
    // The values sit on both sides of each step: 35 and 42 share one index, 43 to 57 is neutral,
    // 58 and 65 share the next, 66 starts another. -20 acts like 0 and 1000 like 100. The balances
    // are coarser: 35 to 65 leaves them at 0, where brightness already moves by 1310.
    const Case cases[] = {
        {-20, -7864, -3932}, {0, -7864, -3932}, {35, -1310, 0},    {42, -1310, 0},
        {43, 0, 0},          {57, 0, 0},        {58, 1310, 0},     {65, 1310, 0},
        {66, 2621, 1310},    {99, 7864, 3932},  {100, 7864, 3932}, {1000, 7864, 3932},
    };
    for (const Case& k : cases) {
        TVCMSConversionInfo c = Neutral();
        c.nBrightness = k.parameter;
        // The start value leaves room for the largest shift both ways (24903 to 40631), so the
        // final clamp can't hide a wrong offset.
        EXPECT_EQ(Adjusted(c, 32767, 32767, 32767), std::vector<int>(3, 32767 + k.brightnessShift))
            << "brightness " << k.parameter;
        // Starts from neutral again; otherwise the brightness just set would add its shift to that
        // of the balances.
        c = Neutral();
        c.nRCBalance = c.nGMBalance = c.nBYBalance = k.parameter;
        EXPECT_EQ(Adjusted(c, 32767, 32767, 32767), std::vector<int>(3, 32767 + k.balanceShift))
            << "balance " << k.parameter;
    }
    // Each balance acts on its own component.
    TVCMSConversionInfo c = Neutral();
    // Only G may move: 30000 - 3932 = 26068.
    c.nGMBalance = 0;
    EXPECT_EQ(Adjusted(c, 30000, 30000, 30000), (std::vector<int>{30000, 30000 - 3932, 30000}));
}

TEST(AdjustmentService, WorkedValues) {
    int32_t x = 0;
    struct Step {
        const char* name;
        int (*apply)(int32_t*, int32_t);
        int32_t setting;
        int32_t in;
        int32_t out;
    };
    // The settings are table indices, not user parameters: index 56 adds the same 7864 as user
    // brightness 100. The single steps don't clamp, so contrast 56 takes black to -3641 and white
    // to 69176. Toner save s computes x * (255 - s) / 255 + 256 * s: for s = 100 and x = 30000
    // that is 18235 + 25600 = 43835.
    const Step steps[] = {
        {"brightness 56", CAdjustmentService::ApplyBrightness, 56, 1000, 1000 + 7864},
        {"brightness 44", CAdjustmentService::ApplyBrightness, 44, 1000, 1000 - 7864},
        {"brightness 50", CAdjustmentService::ApplyBrightness, 50, 1234, 1234},
        {"contrast 44 keeps the middle", CAdjustmentService::ApplyContrast, 44, 32767, 32767},
        {"contrast 44 lifts black", CAdjustmentService::ApplyContrast, 44, 0, 3933},
        {"contrast 56 on black", CAdjustmentService::ApplyContrast, 56, 0, -3641},
        {"contrast 56 on 40000", CAdjustmentService::ApplyContrast, 56, 40000, 40803},
        {"contrast 56 on 20000", CAdjustmentService::ApplyContrast, 56, 20000, 18581},
        {"contrast 56 on white", CAdjustmentService::ApplyContrast, 56, 65535, 69176},
        {"contrast 100 (offset[51])", CAdjustmentService::ApplyContrast, 100, 32768, 32817},
        {"toner save 255", CAdjustmentService::ApplyTonerSaveBright, 255, 0, 65280},
        {"toner save 255 on white", CAdjustmentService::ApplyTonerSaveBright, 255, 65535, 65280},
        {"toner save 100", CAdjustmentService::ApplyTonerSaveBright, 100, 30000, 155 * 30000 / 255 + 25600},
        {"balance 53", CAdjustmentService::ApplyColorBalance, 53, 0, 3932},
    };
    for (const Step& s : steps) {
        // The step works in place, so x is loaded afresh for each one.
        x = s.in;
        EXPECT_EQ(s.apply(&x, s.setting), 1) << s.name;
        EXPECT_EQ(x, s.out) << s.name;
    }

    CAdjustmentService service;
    TVCMSConversionInfo c = Neutral();
    c.nBrightness = 100;
    ASSERT_EQ(service.InitializeMonoAdjustment(&c), 1);
    // The mono path takes and returns 8-bit values. White would pass the top of the range and is
    // held at 255; black becomes 7864 >> 8 = 30, cut off and not rounded up.
    EXPECT_EQ(service.MonoAdjustmentProcess(255), 255);
    EXPECT_EQ(service.MonoAdjustmentProcess(0), 7864 >> 8);
    c = Neutral();
    c.nTonerSave = 255;
    ASSERT_EQ(service.InitializeMonoAdjustment(&c), 1);
    // At full toner save the input no longer counts: each value becomes 65280, and 65280 >> 8 =
    // 255.
    for (int v : {0, 128, 255}) EXPECT_EQ(service.MonoAdjustmentProcess(v), 255) << v;
    c = Neutral();
    c.nContrast = 0;  // index 44
    ASSERT_EQ(service.InitializeMonoAdjustment(&c), 1);
    EXPECT_EQ(service.MonoAdjustmentProcess(0), 3933 >> 8);
    c.nContrast = 50;
    // The same service was active with contrast 0 a moment ago. Neutral settings must answer 0 and
    // also replace the old curve, or 0 would still come out as 15.
    EXPECT_EQ(service.InitializeMonoAdjustment(&c), 0);
    for (int v : {0, 1, 254, 255}) EXPECT_EQ(service.MonoAdjustmentProcess(v), v) << "neutral keeps " << v;
}

TEST(AdjustmentService, Saturation) {
    struct Case {
        const char* name;
        int32_t index;
        TFixedPointRGB in;
        TFixedPointRGB out;
    };
    // The step keeps the midpoint of the largest and the smallest component and rescales their
    // difference; the third component stays. At index 0 both fall on the midpoint, (60000 + 10000)
    // / 2 = 35000, and the third follows. In the dark case the sum stays 61000 while the
    // difference grows from 19000 to 23832.
    const Case cases[] = {
        {"index 0 takes the mean", 0, {60000, 30000, 10000}, {35000, 35000, 35000}},
        {"more, dark half", 56, {40000, 30000, 21000}, {42416, 30000, 18584}},
        {"more, green largest", 56, {21000, 40000, 30000}, {18584, 42416, 30000}},
        {"more, light half", 53, {60000, 41000, 50000}, {61174, 39826, 50000}},
        {"less", 47, {50000, 10001, 30000}, {48800, 11201, 30000}},
        {"gray stays", 56, {20000, 20000, 20000}, {20000, 20000, 20000}},
        {"neutral", 50, {1, 2, 3}, {1, 2, 3}},
        // Components that left 0..65535 in earlier steps can meet the two
        // divisors at 0; the step is skipped instead of dividing by zero.
        {"mean at black", 60, {100, 0, -100}, {100, 0, -100}},
        {"mean at white", 60, {70000, 65535, 61070}, {70000, 65535, 61070}},
    };
    for (const Case& c : cases) {
        // Works on a copy, since the step overwrites its argument and the expected values are
        // compared with the result.
        TFixedPointRGB rgb = c.in;
        EXPECT_EQ(CAdjustmentService::ApplySaturation(&rgb, c.index), 1) << c.name;
        EXPECT_EQ(rgb.R, c.out.R) << c.name;
        EXPECT_EQ(rgb.G, c.out.G) << c.name;
        EXPECT_EQ(rgb.B, c.out.B) << c.name;
    }
}

TEST(AdjustmentService, SingleStepsRefuseMissingValuesAndSettingsOutOfRange) {
    // A marker value: after all refused calls below it must still be 777, so a refusal leaves its
    // argument untouched.
    int32_t x = 777;
    TFixedPointRGB rgb = {1, 2, 3};
    EXPECT_EQ(CAdjustmentService::ApplyContrast(nullptr, 60), 0);
    EXPECT_EQ(CAdjustmentService::ApplyBrightness(nullptr, 60), 0);
    EXPECT_EQ(CAdjustmentService::ApplyTonerSaveBright(nullptr, 1), 0);
    EXPECT_EQ(CAdjustmentService::ApplySaturation(nullptr, 60), 0);
    // The contrast table index 151 - c stays within 0..100.
    for (int32_t index : {-1, 101, 151, 200}) {
        EXPECT_EQ(CAdjustmentService::ApplyContrast(&x, index), 0) << index;
        EXPECT_EQ(CAdjustmentService::ApplyBrightness(&x, index), 0) << index;
        EXPECT_EQ(CAdjustmentService::ApplySaturation(&rgb, index), 0) << index;
    }
    // 255 is the highest setting accepted, as the worked values show; 256 is the first one
    // refused.
    EXPECT_EQ(CAdjustmentService::ApplyTonerSaveBright(&x, 256), 0);
    EXPECT_EQ(x, 777);

    CAdjustmentService service;
    // Left without a value because the refused calls aren't followed by a read; the first read
    // comes after a call that succeeded.
    unsigned short out[3];
    EXPECT_EQ(service.ColorAdjustmentProcess(nullptr, out), 0);
    EXPECT_EQ(service.ColorAdjustmentProcess(&rgb, nullptr), 0);
    // Without a record only the clamp applies.
    TFixedPointRGB wide = {-5, 70000, 123};
    EXPECT_EQ(service.ColorAdjustmentProcess(&wide, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 65535);
    EXPECT_EQ(out[2], 123);
}

TEST(AdjustmentService, ColourAdjustmentRunsTheStepsInOrderAndClamps) {
    TVCMSConversionInfo c = Neutral();
    c.nTonerSave = 255;  // every component 65280 first
    c.nBrightness = 100;
    // This fixes the order of the two steps. Toner save gives 65280 and brightness then exceeds
    // 65535. The other way round toner save would discard the brightness shift and leave 65280.
    EXPECT_EQ(Adjusted(c, 0, 30000, 65535), (std::vector<int>{65535, 65535, 65535}));

    c = Neutral();
    c.nContrast = 0;      // index 44: 0 -> 3933, 65535 -> 61602
    c.nBrightness = 0;    // then -7864: (-3931, 53738, 24903)
    c.nSaturation = 100;  // then index 56 on G (largest) and R (smallest):
    // sum 49807, diff 57669, new difference 72339, each moved by 7335.
    EXPECT_EQ(Adjusted(c, 0, 65535, 32767), (std::vector<int>{0, 61073, 24903}));
}

TEST(AdjustmentService, BlackOptimisationMovesInkNearTheGrayAxisToBlack) {
    constexpr int kNodes = 17 * 17 * 17;
    // Index of the first of a node's four values; B runs fastest. Node (8, 8, 8) is entry 2456 and
    // starts at 9824.
    auto node = [](int r, int g, int b) { return ((r * 17 + g) * 17 + b) * 4; };
    std::vector<unsigned short> table(kNodes * 4);
    // The values are amounts of light, so 65535 means no ink: each node has equal C, M and Y and
    // no black.
    for (int i = 0; i < kNodes; ++i) {
        table[4 * i + 0] = table[4 * i + 1] = table[4 * i + 2] = 30000;
        table[4 * i + 3] = 65535;
    }
    table[node(8, 8, 8) + 3] = 20000;  // a gray node that already carries black
    // The 16-bit form changes the table in place; a null record selects the default settings.
    ASSERT_EQ(CAdjustmentService::uccmBlackOptimizeCMYK17(nullptr, table.data()), 1);

    struct Expect {
        const char* name;
        int r, g, b;
        std::vector<int> cmyk;
    };
    // Near the axis the full result is blended with the old node. The nearer weights are 4:6 for
    // C, M, Y (0.4 * 30000 + 0.6 * 65535 = 51321) and 7:3 for K (40660); the farther ones are 8:2
    // and 3:7. Where black is present already the light multiplies: 20000 * 30000 / 65535 is about
    // 9156.
    const Expect expects[] = {
        {"on the axis: all black", 5, 5, 5, {65535, 65535, 65535, 30000}},
        {"on the axis with black", 8, 8, 8, {65535, 65535, 65535, 9156}},
        {"spread 15 (255 against 240)", 16, 15, 16, {51321, 51321, 51321, 40660}},
        {"spread 16: the nearer weights", 1, 0, 0, {51321, 51321, 51321, 40660}},
        {"spread 32: the farther weights", 0, 2, 0, {37107, 37107, 37107, 54874}},
        {"spread 48: untouched", 0, 0, 3, {30000, 30000, 30000, 65535}},
    };
    for (const Expect& e : expects) {
        const int at = node(e.r, e.g, e.b);
        EXPECT_EQ((std::vector<int>{table[at], table[at + 1], table[at + 2], table[at + 3]}), e.cmyk)
            << e.name;
    }

    // The 8-bit form reads one table and writes another, copying far nodes.
    std::vector<unsigned char> source(kNodes * 4, 100), destination(kNodes * 4, 0);
    for (int i = 0; i < kNodes; ++i) source[4 * i + 3] = 255;
    TUCCMBlackOptimizeInfo strict = CAdjustmentService::DefaultBlackOptimizeInfo();
    strict.nLimit = 20;  // no spread is below 0: the axis gets only the nearer weights
    ASSERT_EQ(CAdjustmentService::uccmBlackOptimize(nullptr, source.data(), destination.data()), 1);
    EXPECT_EQ((std::vector<int>{destination[node(3, 3, 3)], destination[node(3, 3, 3) + 3]}),
              (std::vector<int>{255, 100}));
    // This node has a spread of 144. The destination began as zeros, so 100 and 255 prove that it
    // was copied.
    EXPECT_EQ((std::vector<int>{destination[node(0, 9, 0)], destination[node(0, 9, 0) + 3]}),
              (std::vector<int>{100, 255}));
    ASSERT_EQ(CAdjustmentService::uccmBlackOptimize(&strict, source.data(), destination.data()), 1);
    // The source is unchanged by the first run, so the second starts from 100 and 255 again and
    // overwrites the destination with 193 and 146.
    EXPECT_EQ((std::vector<int>{destination[node(3, 3, 3)], destination[node(3, 3, 3) + 3]}),
              (std::vector<int>{(4 * 100 + 6 * 255) / 10, (7 * 100 + 3 * 255) / 10}));
    EXPECT_EQ(CAdjustmentService::uccmBlackOptimize(nullptr, nullptr, destination.data()), 0);
    EXPECT_EQ(CAdjustmentService::uccmBlackOptimizeCMYK17(nullptr, nullptr), 0);
}

}  // namespace
