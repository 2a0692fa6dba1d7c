// LZW band encoder: transpose, code, or fall back to the raw block.
#include <cstring>

#include "compression/fbb/BandBlock.h"
#include "compression/fbb/BandTranspose.h"
#include "compression/lzw/LZW77Code.h"
#include "compression/lzw/XORLZW77.h"

int iLZW77_AdditionalPoolSize() {
    return static_cast<int>(kLZW77DictionaryBytes);
}

int XORLZW77_BMP_Data_En(unsigned char* dst, const unsigned char* band, int rowBytes, int lines,
                         unsigned char* pool, int transpose) {
    size_t n = 0;
    if (dst == nullptr || pool == nullptr || !xorBandSize(rowBytes, lines, &n)) return XORBAND_ERR_ARGUMENT;
    if (band == nullptr && n > 0) return XORBAND_ERR_ARGUMENT;

    iiDetectMachineWordFormat();
    const bool transposed = transpose != 0 && rowBytes > 1 && lines > 1;
    xorBandPutU32(dst, transposed ? kXORLZW77MagicTransposed : kXORLZW77MagicRows);
    const unsigned char* data = band;
    if (transposed) {
        unsigned char* columns = pool + kLZW77DictionaryBytes;
        iiTranspose(band, rowBytes, lines, columns);
        data = columns;
    }

    // An empty band gives an empty code (n is 0, so data may be null).
    const int code = n == 0 ? 0 : iCompress_LZW77(data, data + n, dst + kXORBandHeaderSize, pool);
    if (code == XORBAND_ERR_GAVE_UP) {
        // Stored raw: the header keeps its magic, the rows follow untransposed.
        xorBandPutU32(dst + 4, kXORBandRawMarker);
        std::memcpy(dst + kXORBandHeaderSize, band, n);
        return static_cast<int>(kXORBandHeaderSize + n);
    }
    if (code < 0) return code;
    xorBandPutU32(dst + 4, static_cast<uint32_t>(code));
    return static_cast<int>(kXORBandHeaderSize) + code;
}

int XORLZW77_BMP_NeedPoolSize(int rowBytes, int lines) {
    size_t n = 0;
    if (!xorBandSize(rowBytes, lines, &n)) return XORBAND_ERR_ARGUMENT;
    const size_t columns = (rowBytes == 1 || lines == 1) ? 0 : n;
    return static_cast<int>((columns + kLZW77DictionaryBytes + 3) & ~static_cast<size_t>(3));
}
