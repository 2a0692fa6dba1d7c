// The halftoning stage (HT) of the pipeline.
//
// Gray8 bands are screened into one 1-bit black plane and CMYK32 bands into
// four 1-bit planes K, C, M, Y, by comparing every pixel with a threshold
// matrix (a dither table) tiled over the page: a dot prints where the light
// value is below its threshold. The matrices come from the CTS file, in the
// new or the old stored form, or from the built-in matrix. The output has
// the source's resolution (H1V1) or twice it both ways (H2V2), chosen by the
// ratio of the destination band to the source band.
//
// In the output a 1 bit is white and the most significant bit is the
// leftmost dot. Only dots are written: the stage buffer comes prefilled with
// 0xFF. Bi-level table rows are stored padded with their own first
// thresholds again, so eight thresholds for one output byte are always one
// contiguous run, and the column offset of every output byte is computed
// once per band width.
//
// Two- and four-bit outputs have no screening rule: their tables are read
// and aligned, but the initialisation refuses them, so a chain asking for
// them fails instead of producing white bands.
#pragma once

#include <cstdint>

#include "colour/VCMSTypes.h"

class CCTSTableFile;

// A matrix in use.
struct TVCMSDitherTable {
    int32_t nWidth;        // threshold cells per row
    int32_t nHeight;       // rows
    int32_t nStride;       // bytes per row in memory
    int32_t nLevels;       // thresholds per cell: 1 bi-level, 3 four-level, 15 sixteen-level
    unsigned char* pData;  // owned; null when unset
};

// Column offsets into a table's rows for one band width.
struct TVCMSDitherIndexBuffer {
    int32_t nBuiltFor;   // the table width (bi-level) or stride the offsets were built for
    int32_t nEntries;    // entries allocated
    uint32_t* pOffsets;  // owned; null when unset
};

// What a screening core is given, for the inks K, C, M, Y in that order.
struct TCMYKDitherTables {
    const TVCMSDitherTable* pTable[4];
    const TVCMSDitherIndexBuffer* pIndex[4];
};

class CHalftoningService {
  public:
    // Inks in plane order; slot = ink x 3 (the first slot of each group).
    enum Enum_Ink { INK_K = 0, INK_C = 1, INK_M = 2, INK_Y = 3, INKS = 4 };
    static constexpr int SLOTS = 12;
    static constexpr int DEFAULT_WIDTH = 192;
    static constexpr int DEFAULT_HEIGHT = 96;

    CHalftoningService();
    virtual ~CHalftoningService();
    CHalftoningService(const CHalftoningService&) = delete;
    CHalftoningService& operator=(const CHalftoningService&) = delete;

    // Builds the black table for the apply record's produced format (0, 4 or
    // 7). 1 when a table was built and the format can be screened (BLACK1),
    // else 0.
    int InitGrayHT(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion, const char* ctsName,
                   const char* secondName);
    // The same for the four inks (40, 44 or 47); 1 only when all four
    // tables were built and the format can be screened (KCMY1X4).
    int InitCMYKHT(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion, const char* ctsName,
                   const char* secondName);

    // Screens one band; `row` is the number of source rows of the page before
    // it. Returns VCMS_BAND_CONVERTED, VCMS_BAND_BLANK (every pixel white:
    // nothing written) or VCMS_BAND_ERROR (refused formats or ratio, records
    // too small, no table).
    int DoScreening(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row);

    // Applies the yellow rule to a whole four-plane band: where K, C and M
    // all print, Y does not. 0 for a record that is not a valid KCMY1X4 band.
    static int DoDotSeparation(TVCMSImageDataInfo* record);

    const TVCMSDitherTable& DitherTable(int ink) const { return m_aDither[3 * ink]; }
    // The built-in matrix, DEFAULT_WIDTH x DEFAULT_HEIGHT thresholds 1..255.
    static const unsigned char* DefaultDither();
    // Row stride of a bi-level table of `width` cells: the width rounded up
    // to a multiple of 8, plus 8 when it is not a multiple of 4.
    static int32_t BiLevelStride(int32_t width);

  private:
    int GenerateVCMSDither(CCTSTableFile& file, uint32_t id, const signed char* newSig,
                           const signed char* oldSig, int32_t alignFormat, int slot);
    int GetDefaultDither(int32_t alignFormat, int slot);
    int DitherAlign(const unsigned char* table, uint32_t size, int32_t alignFormat, int slot);
    int DitherOldAlign(const unsigned char* table, uint32_t size, int32_t alignFormat, int slot);
    int DitherBiLevelAlign(const unsigned char* rows, int32_t width, int32_t height, int slot);
    int DitherMultiLevelAlign(const unsigned char* rows, int32_t cells, int32_t height, int32_t levels,
                              int32_t storedCellBytes, bool copyLastByte, int slot);
    int GetDitherIndex(const TVCMSDitherTable& table, int32_t bandWidth, TVCMSDitherIndexBuffer* buffer);

    int DoMonoHalftone32(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row);
    int DoCMYKHalftone32(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row);
    int DoMonoHalftone32H1V1(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                             const TCMYKDitherTables& t);
    int DoMonoHalftone32H2V2(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                             const TCMYKDitherTables& t);
    int DoCMYKHalftone32H1V1(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                             const TCMYKDitherTables& t);
    int DoCMYKHalftone32H2V2(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                             const TCMYKDitherTables& t);
    TCMYKDitherTables Tables() const;

    void ReleaseDitherBuffer(int slot);
    void ReleaseIndexBuffer(int slot);

    TVCMSIPApplyInfo m_ApplyInfo;
    TVCMSDitherTable m_aDither[SLOTS];
    TVCMSDitherIndexBuffer m_aIndex[SLOTS];
};
