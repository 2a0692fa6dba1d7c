// The colour matching stage (CM) of the pipeline.
//
// At initialisation the service decides from the formats it is offered and
// asked for whether it takes part, reads its tables from the CTS file (a 3D
// RGB-to-CMYK table and one curve per ink, or a gray curve) or falls back to
// its built-in ones, and bends them with the user adjustments. Per band it
// converts RGB-family pixels to CMYK32 by tetrahedral interpolation in the
// 17 x 17 x 17 table followed by the ink curves, or RGB and gray pixels to
// Gray8 through the gray curve.
//
// All 8-bit values are light values: 255 is white (no ink), 0 full ink. A
// CMYK32 pixel is C, M, Y, K in that byte order. White RGB pixels are not
// written: the stage buffer is white (0xFF) already, and a band without any
// other pixel is reported blank.
#pragma once

#include <cstdint>

#include "colour/VCMSTypes.h"

// A 3D table in use: every table of this service has 17 grid points per
// axis, four 16-bit channels C, M, Y, K, nodes in [R][G][B] order with B
// varying fastest.
struct TVCMS3DLUT {
    int32_t nBytesPerValue;  // 2
    int32_t nChannels;       // 4
    int32_t nGridPoints;     // 17
    int32_t nGridInterval;   // 16, in 8-bit units
    int32_t nGridBits;       // 4 (2^4 + 1 = 17 points)
    int32_t nStride3;        // 4: step of the third input axis (B), in values
    int32_t nStride2;        // 68: step of G
    int32_t nStride1;        // 1156: step of R
    int32_t nValues;         // 19652
    uint16_t* pValues;       // owned by the service
};

// A curve: entry v is the output for input v.
struct TVCMS1DLUT {
    unsigned char* pTable;  // 256 bytes, owned by the service; null when unset
};

// The tables handed to the converters.
struct TCMYK3DLUTs {
    const TVCMS3DLUT* pRGBtoCMYK;
};
struct TCMYK1DLUTs {
    const unsigned char* pC;
    const unsigned char* pM;
    const unsigned char* pY;
    const unsigned char* pK;
    const unsigned char* pGray;
};

// Sizes of the stored host form of a 3D table: three 16-bit words (grid
// points, channels, bytes per value) ahead of the values.
constexpr int VCMS_3D_GRID = 17;
constexpr int VCMS_3D_CHANNELS = 4;
constexpr int VCMS_3D_VALUES = VCMS_3D_GRID * VCMS_3D_GRID * VCMS_3D_GRID * VCMS_3D_CHANNELS;
constexpr uint32_t VCMS_HOST_3D_HEADER = 6;

class CColorMatchingService {
  public:
    // The curve slots; the last two are never filled.
    enum Enum_CurveSlot {
        CURVE_C = 0,
        CURVE_M,
        CURVE_Y,
        CURVE_K,
        CURVE_GRAY,
        CURVE_SPARE1,
        CURVE_SPARE2,
        CURVE_SLOTS
    };
    static constexpr int TABLE_SLOTS = 4;
    static constexpr int RGB_TO_CMYK_SLOT = 1;

    CColorMatchingService();
    virtual ~CColorMatchingService();
    CColorMatchingService(const CColorMatchingService&) = delete;
    CColorMatchingService& operator=(const CColorMatchingService&) = delete;

    // Decides whether the stage takes part for the apply record's formats
    // (asked Gray8 from gray or RGB-family sources, or CMYK32 from RGB-family
    // sources), fills the record and builds the tables. `selections` are the
    // stage's 16 selection bytes (byte 0 = 1: the 3D table is the host-form
    // table at conversion->pCTSImage). Returns 0 for a refused format pair or
    // a failed allocation (the stage then does not take part), else 1.
    int InitNormalMode(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion,
                       const unsigned char* selections, const char* ctsName, const char* secondName);

    // Converts one band. The destination must hold at least the source's
    // rows and width in its format and be prefilled white. Returns
    // VCMS_BAND_CONVERTED, VCMS_BAND_BLANK (only white RGB pixels: nothing
    // written) or VCMS_BAND_ERROR (refused pair, record too small, no table).
    int DoColorConversion(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination,
                          TIPFWServiceHandle* handle);

    const TVCMSIPApplyInfo& ApplyInfo() const { return m_ApplyInfo; }
    const TVCMS3DLUT& Table3D() const { return m_a3DLUT[RGB_TO_CMYK_SLOT]; }
    // A curve of 256 bytes, or null when the slot is empty.
    const unsigned char* Curve(int slot) const;

    // Tetrahedral interpolation of an 8-bit colour in `table`, output bytes
    // rounded up from the 16-bit values; see the .cpp for the exact rule.
    static void TedrachedralInterpolation(const unsigned char rgb[3], unsigned char out[4],
                                          const TVCMS3DLUT& table);
    // The same on 16-bit input and output.
    static void TedrachedralInterpolation16(const unsigned short rgb[3], unsigned short out[4],
                                            const TVCMS3DLUT& table);
    // Trilinear interpolation on 16-bit values; no conversion uses it.
    static void TrilinearInterpolation16(const unsigned short rgb[3], unsigned short out[4],
                                         const TVCMS3DLUT& table);
    // Maps 0..65535 onto 0..65536: floor(x * 65536 / 65535 + 0.5).
    static int32_t ToFixedDomain(int32_t x);
    // The pipeline's own gray of an RGB colour: (5 R + 9 G + 2 B) >> 4.
    static int RGBIntensity(int r, int g, int b) { return (5 * r + 9 * g + 2 * b) >> 4; }
    // The built-in 3D table (19652 values), used when no table is found.
    static const uint16_t* DefaultTable();

  private:
    int InitializeGrayConversion(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion,
                                 const char* ctsName, const char* secondName);
    int InitBasicCMYKConversion(TVCMSConversionInfo* conversion, const unsigned char* selections,
                                const char* ctsName, const char* secondName);
    void InitCTSCMSig(const TVCMSConversionInfo* conversion, uint32_t* id3D, uint32_t* id1D,
                      signed char* newSignature, signed char* oldSignature) const;
    bool ApplyCMYKAdjustment(const unsigned char* hostTable, int slot, const TVCMSConversionInfo* conversion);
    bool ApplyMonoAdjustment(const unsigned char* curve, int slot, const TVCMSConversionInfo* conversion);

    int RGBtoCMYKConversion(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) const;
    int RGBtoGrayConversion(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) const;
    int GraytoGrayConversion(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) const;

    // Builds the band converter's copy of the RGB-to-CMYK table.
    bool BuildLaneTable();
    void Release3DBuffer();
    void Release1DBuffer();

    TVCMSIPApplyInfo m_ApplyInfo;
    TVCMS3DLUT m_a3DLUT[TABLE_SLOTS];
    TVCMS1DLUT m_a1DLUT[CURVE_SLOTS];
    int16_t* m_pLaneTable;   // the table in use, each value - 32768, for the band converter; owned
    bool m_fIdentityCurves;  // the four ink curves are the identity
};
