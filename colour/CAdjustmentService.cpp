// The adjustment steps and the black optimisation of CMYK tables.
#include "colour/CAdjustmentService.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Adjusts gray and RGB light values on a nominal 0 to 65535 scale and, separately, shifts colour
// ink to black in CMYK tables. An Initialize call turns the conversion settings into the record
// held by m_pParam, and the process methods then run the single steps with it; without a record
// they skip those steps. The steps work in place and may leave the nominal range, so clipping
// waits until MonoAdjustmentProcess or ColorAdjustmentProcess produces its output. The black
// optimisation uses no member state and applies one node rule to both 16-bit and 8-bit tables.
constexpr int32_t kNeutral = 50;
constexpr int32_t kMaxIndex = 100;
constexpr int32_t kMiddle = 32767;
constexpr int32_t kWhite16 = 65535;

// Offset of index i: (i - 50) x 65535 / 50, truncated toward zero.
constexpr int32_t Offset(int32_t index) {
    return (index - kNeutral) * kWhite16 / kNeutral;
}

// x >> n rounding down, also for negative x.
constexpr int64_t FloorShift(int64_t x, int n) {
    // Adding 2^n - 1 before the shift rounds the magnitude up: -43 by 3 bits gives -(50 >> 3) =
    // -6, where plain division would give -5.
    return x >= 0 ? x >> n : -((-x + (int64_t{1} << n) - 1) >> n);
}

// Pass exactly int64_t or double: a plain int argument is ambiguous between the two overloads.
int32_t Saturate32(int64_t x) {
    return static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

// Converting a double outside the int32_t range is undefined behaviour, so both ends are tested
// before the cast.
int32_t Saturate32(double x) {
    if (!(x > INT32_MIN)) return INT32_MIN;  // also NaN
    if (x > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(x);  // truncates toward zero
}

// Brightness, contrast and saturation: 7 steps either side of 50.
int32_t MapBasicIndex(int32_t v) {
    // Holds settings above 100 at the top step; without it 106 would map to 57.
    if (v >= 100) return 56;
    // Settings 0 to 2 give 44, 35 to 42 give 49, and 43 to 57 all stay at 50. Negative settings
    // count as 0.
    if (v < kNeutral) return static_cast<int32_t>(kNeutral + FloorShift(std::max(v, 0) - 43, 3));
    return kNeutral + ((v - kNeutral) >> 3);
}

// The colour balances: 3 steps either side of 50.
int32_t MapBalanceIndex(int32_t v) {
    if (v >= 100) return 53;
    // Same scheme in steps of 16: 0 to 2 give 47, 19 to 34 give 49, and 35 to 65 stay at 50.
    if (v < kNeutral) return static_cast<int32_t>(kNeutral + FloorShift(std::max(v, 0) - 35, 4));
    return kNeutral + ((v - kNeutral) >> 4);
}

bool ValidIndex(int32_t index) {
    return index >= 0 && index <= kMaxIndex;
}

}  // namespace

CAdjustmentService::CAdjustmentService() = default;

CAdjustmentService::~CAdjustmentService() = default;

// ------------------------------------------------------------ initialisation

bool CAdjustmentService::CheckBasicMonoAdjustParam(const TVCMSConversionInfo* c) {
    // Tests the raw settings, before mapping, so a contrast of 52 creates a record even though it
    // maps to the neutral 50.
    return c->nContrast != kNeutral || c->nBrightness != kNeutral || c->nTonerSave > 0;
}

bool CAdjustmentService::CheckBasicAdjustParam(const TVCMSConversionInfo* c) {
    return CheckBasicMonoAdjustParam(c) || c->nSaturation != kNeutral || c->nRCBalance != kNeutral ||
           c->nGMBalance != kNeutral || c->nBYBalance != kNeutral;
}

int CAdjustmentService::InitializeMonoAdjustment(const TVCMSConversionInfo* conversion) {
    // Drops the old record first, so settings from an earlier mono or colour call cannot survive a
    // neutral, null or failed initialisation.
    m_pParam.reset();
    if (conversion == nullptr || !CheckBasicMonoAdjustParam(conversion)) return 0;
    // The values fill the record by position and must keep this order. Clamping and mapping put
    // each one in the range its step accepts, which is why the processes can ignore the steps'
    // return values.
    m_pParam.reset(new (std::nothrow) TAdjustParam{
        std::clamp(conversion->nTonerSave, 0, 255), MapBasicIndex(conversion->nBrightness),
        MapBasicIndex(conversion->nContrast), kNeutral, kNeutral, kNeutral, kNeutral});
    return m_pParam != nullptr ? 1 : 0;
}

int CAdjustmentService::InitializeColorAdjustment(const TVCMSConversionInfo* conversion) {
    m_pParam.reset();
    if (conversion == nullptr || !CheckBasicAdjustParam(conversion)) return 0;
    m_pParam.reset(new (std::nothrow) TAdjustParam{
        std::clamp(conversion->nTonerSave, 0, 255), MapBasicIndex(conversion->nBrightness),
        MapBasicIndex(conversion->nContrast), MapBasicIndex(conversion->nSaturation),
        MapBalanceIndex(conversion->nRCBalance), MapBalanceIndex(conversion->nGMBalance),
        MapBalanceIndex(conversion->nBYBalance)});
    return m_pParam != nullptr ? 1 : 0;
}

// ------------------------------------------------------------ single steps

int CAdjustmentService::ApplyTonerSaveBright(int32_t* x, int32_t tonerSave) {
    if (x == nullptr || tonerSave < 0 || tonerSave > 255) return 0;
    // Scales towards black, then lifts by 256 per unit: with tonerSave 100, 0 becomes 25600, while
    // 65280 (255 x 256) stays where it is.
    if (tonerSave > 0) *x = Saturate32((255 - tonerSave) * int64_t{*x} / 255 + 256 * tonerSave);
    return 1;
}

int CAdjustmentService::ApplyContrast(int32_t* x, int32_t index) {
    // Stretches or squeezes the distance from the middle. Index 44 turns 0 into 32767 - 28834 =
    // 3933; index 51 divides by 65535 and so changes nothing; index 56 divides by 58981, a gain of
    // about 1.11.
    if (x == nullptr || !ValidIndex(index)) return 0;
    if (index < kNeutral) {
        *x = Saturate32(kMiddle + index * (int64_t{*x} - kMiddle) / kNeutral);
    } else if (index > kNeutral) {
        // Index 51 to 100 divides by offset[100] down to offset[51], all
        // positive; the range check keeps the table index within 0..100.
        *x = Saturate32(kMiddle + (static_cast<double>(*x) - kMiddle) * kWhite16 / Offset(151 - index));
    }
    return 1;
}

int CAdjustmentService::ApplyBrightness(int32_t* x, int32_t index) {
    if (x == nullptr || !ValidIndex(index)) return 0;
    *x = Saturate32(int64_t{*x} + Offset(index));
    return 1;
}

int CAdjustmentService::ApplyColorBalance(int32_t* x, int32_t index) {
    // A balance is a plain shift of one component: index 53 adds 3932, index 47 subtracts it.
    return ApplyBrightness(x, index);
}

void CAdjustmentService::AssignMinMaxBuffer(TFixedPointRGB* rgb, int32_t** maximum, int32_t** minimum) {
    // The results point into rgb, so writing through them changes the colour. Ties keep the
    // pointers on different components, even when all three are equal.
    if (rgb->R >= rgb->G) {
        *maximum = &rgb->R;
        *minimum = &rgb->G;
    } else {
        *maximum = &rgb->G;
        *minimum = &rgb->R;
    }
    if (rgb->B > **maximum) {
        *maximum = &rgb->B;
    } else if (rgb->B < **minimum) {
        *minimum = &rgb->B;
    }
}

void CAdjustmentService::UpdateSatuation(int32_t* maximum, int32_t* minimum, int32_t index) {
    const int64_t sum = int64_t{*maximum} + *minimum;
    const int64_t diff = int64_t{*maximum} - *minimum;
    // The same quantity scales the saturation and the new difference: the
    // distance of the mean from black, or from white in the light half.
    const int64_t range = sum > 65534 ? 131070 - sum : sum;
    if (range == 0) return;  // components outside 0..65535 can meet this; no saturation defined
    // The range cancels out again below, so up to rounding the difference scales by index / 50,
    // and by its square above 50.
    double factor = static_cast<double>(diff) / static_cast<double>(range) * index / kNeutral;
    if (index > kNeutral) factor = factor * index / kNeutral;
    const int64_t newDiff = Saturate32(static_cast<double>(range) * factor);
    // Each end moves by half the change, which keeps their mean. For 40000 and 20000 at index 40
    // the difference falls to about 16000, giving 38000 and 22000. The middle component is not
    // touched.
    const int64_t half = (newDiff - diff) / 2;
    *maximum = Saturate32(*maximum + half);
    *minimum = Saturate32(*minimum - half);
}

int CAdjustmentService::ApplySaturation(TFixedPointRGB* rgb, int32_t index) {
    if (rgb == nullptr || !ValidIndex(index)) return 0;
    if (index == kNeutral) return 1;
    int32_t* maximum = nullptr;
    int32_t* minimum = nullptr;
    AssignMinMaxBuffer(rgb, &maximum, &minimum);
    if (*maximum == *minimum) return 1;
    if (index == 0) {
        // The gray is the mean of the largest and smallest components only; the middle one has no
        // say.
        const int32_t mean = static_cast<int32_t>(FloorShift(int64_t{*maximum} + *minimum, 1));
        rgb->R = rgb->G = rgb->B = mean;
        return 1;
    }
    UpdateSatuation(maximum, minimum, index);
    return 1;
}

// ------------------------------------------------------------ processes

int CAdjustmentService::MonoAdjustmentProcess(int value) const {
    // Brings the 8-bit value to the 16-bit scale. With brightness index 56 alone, 128 becomes
    // 32768 + 7864 = 40632 and returns as 158.
    int32_t x = Saturate32(int64_t{value} * 256);
    if (m_pParam != nullptr) {
        ApplyTonerSaveBright(&x, m_pParam->nTonerSave);
        ApplyContrast(&x, m_pParam->nContrast);
        ApplyBrightness(&x, m_pParam->nBrightness);
    }
    if (x > 65534) return 255;
    if (x < 0) return 0;
    return x >> 8;
}

int CAdjustmentService::ColorBasicAdjustmentProcess(TFixedPointRGB* rgb) const {
    if (rgb == nullptr) return 0;
    if (m_pParam == nullptr) return 1;
    const TAdjustParam& p = *m_pParam;
    for (int32_t* x : {&rgb->R, &rgb->G, &rgb->B}) ApplyTonerSaveBright(x, p.nTonerSave);
    for (int32_t* x : {&rgb->R, &rgb->G, &rgb->B}) ApplyContrast(x, p.nContrast);
    for (int32_t* x : {&rgb->R, &rgb->G, &rgb->B}) ApplyBrightness(x, p.nBrightness);
    // Saturation needs all three components with their tone steps done, and the balances come
    // after it so that it does not scale their shifts.
    ApplySaturation(rgb, p.nSaturation);
    ApplyColorBalance(&rgb->R, p.nRCBalance);
    ApplyColorBalance(&rgb->G, p.nGMBalance);
    ApplyColorBalance(&rgb->B, p.nBYBalance);
    return 1;
}

int CAdjustmentService::ColorAdjustmentProcess(TFixedPointRGB* rgb, unsigned short out[3]) const {
    if (rgb == nullptr || out == nullptr) return 0;
    ColorBasicAdjustmentProcess(rgb);
    // Only the copies in out are clipped; rgb keeps the adjusted, possibly out-of-range values.
    out[0] = static_cast<unsigned short>(std::clamp(rgb->R, 0, kWhite16));
    out[1] = static_cast<unsigned short>(std::clamp(rgb->G, 0, kWhite16));
    out[2] = static_cast<unsigned short>(std::clamp(rgb->B, 0, kWhite16));
    return 1;
}

// ------------------------------------------------------------ black optimisation

TUCCMBlackOptimizeInfo CAdjustmentService::DefaultBlackOptimizeInfo() {
    return {34, 8, 3, 4, 7};
}

namespace {

constexpr int kGridPoints = 17;

// Grid value of axis index i on the 8-bit scale: 0, 16, ..., 240, 255.
int GridValue(int i) {
    // The last point is 255, not 256, so spreads of 15, 31 and 47 occur beside the multiples of
    // 16.
    return i == kGridPoints - 1 ? 255 : 16 * i;
}

// Moves one node's colour ink towards black as its grid colour nears the gray
// axis. `cmyk` holds C, M, Y, K as light values with `white` for no ink;
// returns false when the node is left as it is.
bool OptimizeNode(const TUCCMBlackOptimizeInfo& info, int spread, int64_t white, int64_t cmyk[4]) {
    const int limit = info.nLimit;
    if (spread >= limit) return false;
    int64_t u = (cmyk[0] + cmyk[1] + cmyk[2]) / 3;
    // Darkens the colour mean by the black already present, roughly u x K / white. On the 8-bit
    // scale a mean of 100 with K 200 gives 200 - 121 = 79.
    if (cmyk[3] != white) u = cmyk[3] - (white - u) * cmyk[3] / white;
    const int64_t v = std::min(u, white);
    // With a limit of 34 only exact grays (spread 0) lose all colour ink here; spreads 15 and 16
    // take the A weights, 31 and 32 the B weights, and wider ones stay unchanged.
    if (spread < limit - 20) {
        cmyk[0] = cmyk[1] = cmyk[2] = white;
        cmyk[3] = std::min(cmyk[3], v);
        return true;
    }
    const bool nearer = spread < limit - 10;
    const int64_t colourWeight = nearer ? info.nColorWeightA : info.nColorWeightB;
    const int64_t blackWeight = nearer ? info.nBlackWeightA : info.nBlackWeightB;
    // Weights are tenths of the ink kept: 8 turns a light value of 100 into (800 + 510) / 10 =
    // 131. v was taken before this, from the original inks.
    for (int i = 0; i < 3; ++i) cmyk[i] = (colourWeight * cmyk[i] + (10 - colourWeight) * white) / 10;
    // Black only ever gets darker; a K already at or below v stays.
    if (v < cmyk[3]) cmyk[3] = (blackWeight * v + (10 - blackWeight) * cmyk[3]) / 10;
    // Weights above 10 would push a value past the scale; keep it on it.
    for (int i = 0; i < 4; ++i) cmyk[i] = std::clamp<int64_t>(cmyk[i], 0, white);
    return true;
}

// Walks the 17 x 17 x 17 nodes in [R][G][B] order and hands each node's grid
// spread to `visit`.
template <typename Visit>
void ForEachNode(Visit visit) {
    // The index equals (r x 17 + g) x 17 + b, so tables must hold 4913 nodes of four values with B
    // varying fastest.
    int node = 0;
    for (int r = 0; r < kGridPoints; ++r) {
        for (int g = 0; g < kGridPoints; ++g) {
            for (int b = 0; b < kGridPoints; ++b, ++node) {
                const int R = GridValue(r), G = GridValue(g), B = GridValue(b);
                const int spread = std::max({std::abs(R - G), std::abs(G - B), std::abs(B - R)});
                visit(node, spread);
            }
        }
    }
}

}  // namespace

int CAdjustmentService::uccmBlackOptimizeCMYK17(const TUCCMBlackOptimizeInfo* info, unsigned short* table) {
    if (table == nullptr) return 0;
    const TUCCMBlackOptimizeInfo weights = info != nullptr ? *info : DefaultBlackOptimizeInfo();
    ForEachNode([&](int node, int spread) {
        unsigned short* p = table + 4 * node;
        int64_t cmyk[4] = {p[0], p[1], p[2], p[3]};
        if (!OptimizeNode(weights, spread, kWhite16, cmyk)) return;
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned short>(cmyk[i]);
    });
    return 1;
}

int CAdjustmentService::uccmBlackOptimize(const TUCCMBlackOptimizeInfo* info, const unsigned char* source,
                                          unsigned char* destination) {
    if (source == nullptr || destination == nullptr) return 0;
    const TUCCMBlackOptimizeInfo weights = info != nullptr ? *info : DefaultBlackOptimizeInfo();
    ForEachNode([&](int node, int spread) {
        const unsigned char* s = source + 4 * node;
        unsigned char* d = destination + 4 * node;
        int64_t cmyk[4] = {s[0], s[1], s[2], s[3]};
        // The result is ignored on purpose: a node left alone still has its source values in cmyk
        // and must be copied. Each node is read before it is written, so source and destination
        // may be the same buffer.
        OptimizeNode(weights, spread, 255, cmyk);
        for (int i = 0; i < 4; ++i) d[i] = static_cast<unsigned char>(cmyk[i]);
    });
    return 1;
}
