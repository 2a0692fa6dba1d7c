// FBB band encoder: transpose, analyse, code, or fall back to the raw block.
#include <cstring>

#include "compression/fbb/BandBlock.h"
#include "compression/fbb/BandTranspose.h"
#include "compression/fbb/XORFBB.h"
#include "compression/fbb/XORFBB_Search.h"

namespace {

// Tables a caller filled or changed by hand are analysed afresh unless every
// distance is one a reference can carry.
bool tablesUsable(const XORFBB_SearchTables& t) {
    if (!t.analysed) return false;
    for (size_t j = 0; j < kFBBDistances; ++j) {
        if (t.distance[j] < 1 || t.distance[j] > kFBBMaxDistance) return false;
        if (t.threshold[j] < kFBBMinMatch) return false;
    }
    return true;
}

}  // namespace

int XORFBB_BMP_Data_En(unsigned char* dst, const unsigned char* band, int rowBytes, int lines,
                       unsigned char* pool, int level, XORFBB_SearchTables* tables) {
    size_t n = 0;
    if (dst == nullptr || tables == nullptr || !xorBandSize(rowBytes, lines, &n)) return XORBAND_ERR_ARGUMENT;
    if (band == nullptr && n > 0) return XORBAND_ERR_ARGUMENT;

    iiDetectMachineWordFormat();
    xorBandPutU32(dst, kXORFBBMagic);

    // Bands of one row or one byte column gain nothing from the transpose.
    const bool transpose = pool != nullptr && rowBytes != 1 && lines != 1;
    const unsigned char* data = band;
    size_t rowLength = static_cast<size_t>(rowBytes);
    size_t rowCount = static_cast<size_t>(lines);
    if (transpose) {
        iiTranspose(band, rowBytes, lines, pool);
        data = pool;
        rowLength = static_cast<size_t>(lines);
        rowCount = static_cast<size_t>(rowBytes);
    }

    if (level != 0 || !tablesUsable(*tables)) iFindXFXOffs(data, rowLength, rowCount, level, tables);

    const int size = iCSTFBB_WriteBiLLine(dst, data, rowLength, rowCount, *tables);
    if (size >= 0) return size;

    // Stored raw: the header keeps its magic, the rows follow untransposed.
    xorBandPutU32(dst + 4, kXORBandRawMarker);
    if (n > 0) std::memcpy(dst + kXORBandHeaderSize, band, n);
    return static_cast<int>(kXORBandHeaderSize + n);
}

int XORFBB_BMP_Data_En(unsigned char* dst, const unsigned char* band, int rowBytes, int lines,
                       unsigned char* pool, int level) {
    XORFBB_SearchTables tables;
    return XORFBB_BMP_Data_En(dst, band, rowBytes, lines, pool, level, &tables);
}

int XORFBB_BMP_NeedPoolSize(int rowBytes, int lines) {
    size_t n = 0;
    if (!xorBandSize(rowBytes, lines, &n)) return XORBAND_ERR_ARGUMENT;
    if (rowBytes == 1 || lines == 1) return 0;
    return static_cast<int>(n);
}
