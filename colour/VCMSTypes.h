// Records and codes shared by every stage of the colour pipeline.
//
// The pipeline passes plain records between its interface, its service
// manager and the stage services. Numbers are 32-bit words; where a record
// carries an address it is a real pointer, so on a 64-bit build those records
// are larger than the 32-bit layout they were first drawn for. Nothing here
// is ever written to or read from a file.
#pragma once

#include <cstdint>

// Size of every file-name field of the pipeline, the terminating zero
// included. A CTS path of up to 459 characters must fit; longer names are
// refused rather than cut, so a name is never shortened into another one.
constexpr int VCMS_PATH_SIZE = 512;

// Pixel format codes: the values of ID_INPUTFORMAT and ID_OUTPUTFORMAT and the
// format word of every TVCMSImageDataInfo. The comment gives the byte layout.
enum EVCMSPixelFormat : int32_t {
    VCMS_FMT_BLACK1 = 0,           // 1 bit per pixel, one plane
    VCMS_FMT_BLACK2 = 4,           // 2 bits per pixel, one plane
    VCMS_FMT_BLACK4 = 7,           // 4 bits per pixel, one plane
    VCMS_FMT_GRAY8 = 10,           // 8-bit gray
    VCMS_FMT_GRAY8INV = 11,        // 8-bit gray, inverted
    VCMS_FMT_GRAY8PO8 = 12,        // 8-bit gray plane followed by a second 8-bit plane
    VCMS_FMT_RGB24 = 20,           // R, G, B
    VCMS_FMT_BGR24 = 21,           // B, G, R
    VCMS_FMT_BGRO32 = 22,          // B, G, R, other
    VCMS_FMT_BGRA32 = 23,          // B, G, R, A
    VCMS_FMT_RGBO32 = 24,          // R, G, B, other
    VCMS_FMT_RGBA32 = 25,          // R, G, B, A
    VCMS_FMT_ORGB32 = 26,          // other, R, G, B
    VCMS_FMT_ARGB32 = 27,          // A, R, G, B
    VCMS_FMT_OBGR32 = 28,          // other, B, G, R
    VCMS_FMT_ABGR32 = 29,          // A, B, G, R
    VCMS_FMT_CMYK32 = 30,          // C, M, Y, K
    VCMS_FMT_KCMY32 = 31,          // K, C, M, Y
    VCMS_FMT_CMYK32PO8 = 34,       // CMYK32 followed by an 8-bit plane
    VCMS_FMT_KCMY1X4 = 40,         // four 1-bit planes K, C, M, Y
    VCMS_FMT_KCMY2X4 = 44,         // four 2-bit planes
    VCMS_FMT_KCMY4X4 = 47,         // four 4-bit planes
    VCMS_FMT_KCMY8X4 = 60,         // four 8-bit planes
    VCMS_FMT_KCMYO8X5 = 70,        // five 8-bit planes
    VCMS_FMT_GRAY8DIRECT = 9998,   // 8-bit gray, no conversion wanted
    VCMS_FMT_CMYK32DIRECT = 9999,  // CMYK32, no conversion wanted
};

// Stage ids, in chain order.
enum EVCMSStageID : int32_t {
    VCMS_STAGE_EX = 1,  // extension slots
    VCMS_STAGE_BC = 2,
    VCMS_STAGE_CM = 3,  // colour matching
    VCMS_STAGE_AC = 4,
    VCMS_STAGE_HT = 5,  // halftoning
};

// Codes of ID_CONVERSIONMODE (conversion word 3).
enum EVCMSConversionMode : int32_t {
    VCMS_MODE_PRINT = 0,
    VCMS_MODE_PREVIEW = 1,
    VCMS_MODE_PSEMUL = 2,
    VCMS_MODE_PCLEMUL = 3,
};

// Codes of ID_RESOLUTION (conversion word 19).
enum EVCMSResolution : int32_t {
    VCMS_RES_6X6X1 = 20,
    VCMS_RES_6X6X2 = 21,
    VCMS_RES_6X6X4 = 22,
    VCMS_RES_12X12X1 = 30,
    VCMS_RES_12X6X1 = 31,
    VCMS_RES_12X6X2 = 35,
    VCMS_RES_12X12X2 = 36,
    VCMS_RES_12X6X2L = 37,
};

// One band as every stage reads and writes it. The caller fills a source
// record completely and a destination record without a data pointer; the
// pipeline puts the address of its own output buffer into the destination.
struct TVCMSImageDataInfo {
    int32_t nFormat;         // pixel format code
    int32_t nWidth;          // pixels
    int32_t nHeight;         // rows
    int32_t nWidthBytes;     // bytes per row
    int32_t nBufferSize;     // bytes
    unsigned char* pData;    // first row
    int32_t nLeadingLines;   // overlap rows above the band
    int32_t nTrailingLines;  // overlap rows below the band
    int32_t nReserved[8];    // zero
};

// Out-record of handle creation; zeroed by the caller.
struct TVCMSReturnFlag {
    int32_t nReserved0;
    int32_t nHandleState;  // 2 once the handle was created
    int32_t nReserved[14];
};

// In/out record of conversion set-up; zeroed by the caller.
struct TVCMSReturnInfo {
    int32_t nPlanes;        // output planes
    int32_t nBitsPerPixel;  // bits per pixel in one plane
    int32_t nOverlapLines;  // overlap rows the pipeline needs
    void* pCTSImage;  // a CTS file image (or a host 3D table) supplied instead of the file; null for none
    int32_t nReserved[9];
};

// The description of a raw CMYK source read from the direct-raw file.
struct TVCMSDirectRawInfo {
    int32_t nWidth;
    int32_t nHeight;
    char szRawFile[VCMS_PATH_SIZE];
};

// The conversion parameters decoded from the conversion string. An absent
// key leaves 0, except the six adjustments, whose neutral value is 50.
struct TVCMSConversionInfo {
    int32_t nInputFormat;     // ID_INPUTFORMAT
    int32_t nOutputFormat;    // ID_OUTPUTFORMAT
    int32_t nSourceHeight;    // N_SOURCEHEIGHT: rows of the page
    int32_t nConversionMode;  // ID_CONVERSIONMODE
    int32_t nRGBColor;        // ID_RGBCOLOR
    int32_t nQuality;         // ID_QUALITY
    int32_t nPaperType;       // ID_PAPERTYPE
    int32_t nEPEnv;           // ID_EPENV
    int32_t nDuplex;          // ID_DUPLEX
    int32_t nCurlMode;        // ID_CURLMODE
    int32_t nDarkenText;      // ID_DARKENTEXT
    int32_t nHalftoneLPI;     // ID_HALFTONELPI
    int32_t nRenderLine;      // N_RENDERLINE
    int32_t nBrightness;      // N_BRIGHTNESS, 0..100, 50 neutral
    int32_t nContrast;        // N_CONTRAST
    int32_t nSaturation;      // N_SATURATION
    int32_t nRCBalance;       // N_RCBALANCE: red-cyan
    int32_t nGMBalance;       // N_GMBALANCE: green-magenta
    int32_t nBYBalance;       // N_BYBALANCE: blue-yellow
    int32_t nResolution;      // ID_RESOLUTION, or derived from N_XRES/N_YRES
    int32_t nBlackOpt;        // N_BLACKOPT
    int32_t nTonerSave;       // N_TONERSAVE, 0..255
    int32_t nSaveMode;        // ID_SAVEMODE
    int32_t nReserved[2];
    void* pCTSImage;  // CTS file image in memory, or a host 3D table (EXT3D); null for none
    TVCMSDirectRawInfo* pDirectRawInfo;  // the handle's direct-raw record
};

// One stage's part in the chain. The service manager clears the first word
// and writes the offered and asked formats; the stage fills the rest.
struct TVCMSIPApplyInfo {
    int32_t fApply;            // the stage takes part (1) or not (0)
    int32_t nInputFormat;      // format the stage is offered
    int32_t nOutputFormat;     // format the stage is asked for
    int32_t nNeedInputFormat;  // format the stage needs on its input
    int32_t nProduceFormat;    // format the stage produces
    int32_t nOverlapLines;     // rows needed above and below each band
};

// Result of a stage's band operation (op 3) and of a chain. A band that held
// only white pixels is not converted: its output stays the white (0xFF) of
// the stage buffer. That is a success for the caller, unlike an error.
enum EVCMSBandResult : int {
    VCMS_BAND_ERROR = 0,      // refused or failed; the output is not valid
    VCMS_BAND_CONVERTED = 1,  // converted
    VCMS_BAND_BLANK = 2,      // every source pixel white; the output is white
};

// The file names handed to the stages.
struct TVCMSExtFileInfo {
    char szSubLibrary[VCMS_PATH_SIZE];  // sub-library name (built, never loaded)
    char szCTSFile[VCMS_PATH_SIZE];     // CTS file; empty for the built-in tables
    char szSecondFile[VCMS_PATH_SIZE];  // second table file (the UCS file); no key fills it
};

// Number of stage groups in the IP array and selection bytes per group.
constexpr int VCMS_IP_GROUPS = 5;
constexpr int VCMS_IP_GROUP_SIZE = 16;

// The stage selections: one group of 16 bytes per stage id, EX, BC, CM, AC, HT.
struct TVCMSIPArray {
    uint8_t aGroup[VCMS_IP_GROUPS][VCMS_IP_GROUP_SIZE];
};

// The process chain chosen at initialisation.
struct TVCMSProcessInfo {
    int32_t nInputFormat;
    int32_t nOutputFormat;
    int32_t nOverlapLines;
    int32_t nFirstStage;  // stage id, 0 for none
    int32_t nLastStage;
    TVCMSIPApplyInfo BC;
    TVCMSIPApplyInfo CM;
    TVCMSIPApplyInfo AC;
    TVCMSIPApplyInfo HT;
};

// One stage's handle: its selection bytes and its service object.
struct TIPFWServiceHandle {
    uint8_t aSelection[VCMS_IP_GROUP_SIZE];
    void* pService;  // the stage's service, owned by the stage entry; null until created
};

// The fourth argument of every stage entry, built afresh for each call.
struct TIPFWServiceParam {
    const char* pszSubLibrary;
    const char* pszCTSFile;
    const char* pszSecondFile;
    TVCMSConversionInfo* pConversion;
    int32_t nRow;  // rows of the page before this band; 0 outside processing
    TIPFWServiceHandle* pHandle;
};

// Stage entry protocol: (op, a, b, param) -> 1 or 0 (op 3: EVCMSBandResult).
enum EVCMSStageOp : unsigned {
    VCMS_OP_CREATE = 1,
    VCMS_OP_INITIALIZE = 2,  // a: the stage's TVCMSIPApplyInfo
    VCMS_OP_PROCESS = 3,     // a: source, b: destination TVCMSImageDataInfo
    VCMS_OP_RELEASE = 4,
};
typedef int (*TIPFWStageEntry)(unsigned op, void* a, void* b, TIPFWServiceParam* param);
