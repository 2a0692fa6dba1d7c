// User adjustments of the colour pipeline.
//
// Brightness, contrast, saturation, the three colour balances and toner save
// of the conversion parameters become arithmetic on single light values on a
// 16-bit scale (0 black, 65535 white, 32767 the middle). The colour matching
// service uses the mono form to bend its gray curve and the colour form on
// every grid colour of its 3D table, before the table look-up. The service
// also carries the black optimisation of 17-point CMYK tables.
//
// The parameters (normally 0 to 100, 50 neutral) are first mapped to coarse
// indices; an index of 50 is neutral, and every index step moves a value by
// one entry of the offset table (65535 / 50 per step).
#pragma once

#include <cstdint>
#include <memory>

#include "colour/VCMSTypes.h"

// A colour on the 16-bit light scale; components may leave 0..65535 between
// the adjustment steps.
struct TFixedPointRGB {
    int32_t R;
    int32_t G;
    int32_t B;
};

// Weights of the black optimisation; CAdjustmentService::DefaultBlackOptimizeInfo
// gives the defaults used when no record is passed.
struct TUCCMBlackOptimizeInfo {
    uint8_t nLimit;         // L: gray-axis distance below which ink is moved to black (34)
    uint8_t nColorWeightB;  // Wb (8)
    uint8_t nBlackWeightB;  // Kb (3)
    uint8_t nColorWeightA;  // Wa (4)
    uint8_t nBlackWeightA;  // Ka (7)
};

class CAdjustmentService {
  public:
    CAdjustmentService();
    virtual ~CAdjustmentService();
    CAdjustmentService(const CAdjustmentService&) = delete;
    CAdjustmentService& operator=(const CAdjustmentService&) = delete;

    // 1 and an active record when contrast or brightness is not 50 or toner
    // save is above 0; else 0 and no record (also for null parameters).
    int InitializeMonoAdjustment(const TVCMSConversionInfo* conversion);
    // The same for colour, where saturation and the three balances count too.
    int InitializeColorAdjustment(const TVCMSConversionInfo* conversion);

    // Adjusts an 8-bit light value: toner save, contrast and brightness on
    // 256 x value, then back to 0..255. Without a record the value only goes
    // to 16 bits and back.
    int MonoAdjustmentProcess(int value) const;

    // Adjusts `rgb` in place (toner save, contrast, brightness, saturation,
    // balances) and stores it clamped into 0..65535 in `out`. Without a
    // record only the clamp happens. 0 for a null argument, else 1.
    int ColorAdjustmentProcess(TFixedPointRGB* rgb, unsigned short out[3]) const;
    // The unclamped steps of ColorAdjustmentProcess. 0 for null, else 1.
    int ColorBasicAdjustmentProcess(TFixedPointRGB* rgb) const;

    // Single steps on one value `x`; each leaves x unchanged at its neutral
    // setting and refuses a null value or a setting outside its range
    // (toner save 0..255, indices 0..100) with 0.
    static int ApplyTonerSaveBright(int32_t* x, int32_t tonerSave);
    static int ApplyContrast(int32_t* x, int32_t index);
    static int ApplyBrightness(int32_t* x, int32_t index);
    static int ApplyColorBalance(int32_t* x, int32_t index);
    // Saturation on a whole colour: moves the largest and the smallest
    // component apart (index above 50) or together (below 50).
    static int ApplySaturation(TFixedPointRGB* rgb, int32_t index);

    // Black optimisation of a 17 x 17 x 17 table of C, M, Y, K nodes in
    // [R][G][B] order (B fastest): nodes near the gray axis lose colour ink in
    // favour of black. The 16-bit form works in place with white 65535, the
    // 8-bit form reads `source` and writes `destination` with white 255.
    // `info` may be null for the defaults. 0 for a null table, else 1.
    static int uccmBlackOptimizeCMYK17(const TUCCMBlackOptimizeInfo* info, unsigned short* table);
    static int uccmBlackOptimize(const TUCCMBlackOptimizeInfo* info, const unsigned char* source,
                                 unsigned char* destination);

    static TUCCMBlackOptimizeInfo DefaultBlackOptimizeInfo();

  private:
    // The active adjustment: toner save 0..255, then indices, 50 neutral.
    struct TAdjustParam {
        int32_t nTonerSave;
        int32_t nBrightness;
        int32_t nContrast;
        int32_t nSaturation;
        int32_t nRCBalance;
        int32_t nGMBalance;
        int32_t nBYBalance;
    };

    static bool CheckBasicMonoAdjustParam(const TVCMSConversionInfo* conversion);
    static bool CheckBasicAdjustParam(const TVCMSConversionInfo* conversion);
    static void UpdateSatuation(int32_t* maximum, int32_t* minimum, int32_t index);
    static void AssignMinMaxBuffer(TFixedPointRGB* rgb, int32_t** maximum, int32_t** minimum);

    std::unique_ptr<TAdjustParam> m_pParam;  // none while every adjustment is neutral
};
