// Buffered compression: the mode decision, buffer sizing and codec dispatch
// for one self-contained band per call.
//
// Output buffers are sized by each codec's own worst case, so no codec can
// write past them: the JBIG output starts at 3 x raw / 2 plus room for the
// header and grows in the byte sink if a band codes larger, and a band that
// cannot be held is reported as a failure rather than cut short.
#include "compression/BufferedCompressor.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "compression/DeltaRowCompression.h"
#include "compression/FrameTiffComp.h"
#include "compression/RLEConvert.h"
#include "compression/jbig/JBIGEncoder.h"
#include "compression/lzw/XORLZW77.h"

namespace {

// Work pool of the FBB and LZW coders: the transposed band and, for LZW, its
// dictionary in front of it.
constexpr int64_t kDictionaryPoolExtra = 67584;
// Output room beyond the band that FBB and LZW blocks may need.
constexpr int64_t kBandBlockExtra = 1024;
// Room for the JBIG header and stripe framing beyond 3 x raw / 2.
constexpr int64_t kJBIGExtra = 64;

}  // namespace

BufferedCompressor::BufferedCompressor(CompMode mode, int bitsPerPixel)
    : m_eMode(mode), m_nBitsPerPixel(bitsPerPixel) {}

BufferedCompressor::~BufferedCompressor() {
    std::free(m_pWorkPool);
    releaseCompressedOutput(&m_output);
}

bool BufferedCompressor::init(int, int, int) {
    return true;
}

bool BufferedCompressor::finalize() {
    m_output.size = 0;
    return true;
}

bool BufferedCompressor::clearCompressedBuf() {
    m_output.size = 0;
    return true;
}

bool BufferedCompressor::setProperty(enumCompProperty property, int value) {
    switch (property) {
        case COMPPROP_BAND_INDEX:
            m_nBandIndex = value;
            return true;
        case COMPPROP_BAND_COUNT:
            m_nBandCount = value;
            return true;
        case COMPPROP_RESOLUTION:
            m_nResolution = value;
            return true;
        case COMPPROP_AUTO_ALLOWS_LZW:
            m_nAutoAllowsLZW = value;
            return true;
        case COMPPROP_JBIG_NO_TP:
            m_nJBIGNoTP = value;
            return true;
        default:
            return false;
    }
}

int BufferedCompressor::decideCompMode(const unsigned char*, int width, int lines, int, int) const {
    if (width == 0 && lines == 0) return COMPMODE_NONE;
    switch (m_eMode) {
        case COMPMODE_AUTO:
            if (m_nAutoAllowsLZW == 0) return COMPMODE_FBB;
            return m_nResolution <= 600 ? COMPMODE_LZW : COMPMODE_FBB;
        case COMPMODE_BEST_OF_1:
        case COMPMODE_BEST_OF_2:
        case COMPMODE_BEST_OF_3:
            return COMPMODE_NONE;  // the best-of choice settles on no output
        default:
            return m_eMode;
    }
}

bool BufferedCompressor::updateLocalBuffer(int mode, int, int lines, int rowBytes) {
    const int64_t raw = int64_t{lines} * rowBytes;
    int64_t output = 2 * raw;
    int64_t pool = 0;
    switch (mode) {
        case COMPMODE_NONE:
            output = 0;
            break;
        case COMPMODE_JBIG:
            output = 3 * raw / 2 + kJBIGExtra;
            break;
        case COMPMODE_FBB:
        case COMPMODE_LZW:
            output = raw + kBandBlockExtra;
            pool = raw + kDictionaryPoolExtra;
            break;
        case COMPMODE_FRAME_TIFF:
            output = std::max(output, FrameTiffCompWorstCaseSize(static_cast<uint16_t>(lines),
                                                                 static_cast<uint16_t>(rowBytes)));
            break;
        case COMPMODE_FRAME_BYTE_TIFF:
            output = std::max(output, FrameByteTiffCompWorstCaseSize(static_cast<uint16_t>(lines),
                                                                     static_cast<uint16_t>(rowBytes)));
            break;
        case COMPMODE_RLE:
            output = std::max(output, RLEConvertWorstCaseSize(static_cast<long>(raw)));
            break;
        case COMPMODE_DELTA_ROW:
            output = std::max(output, DeltaRowCompressionWorstCaseSize(static_cast<long>(raw), rowBytes));
            break;
        default:
            output = raw;
            break;  // raw copy
    }
    if (output < 0) return false;
    if (!reserveCompressedOutput(&m_output, output)) return false;
    if (pool > m_nWorkPoolCapacity) {
        std::free(m_pWorkPool);
        m_nWorkPoolCapacity = 0;
        m_pWorkPool =
            pool <= INT_MAX ? static_cast<unsigned char*>(std::malloc(static_cast<size_t>(pool))) : nullptr;
        if (m_pWorkPool == nullptr) return false;
        m_nWorkPoolCapacity = static_cast<int>(pool);
    }
    return true;
}

int BufferedCompressor::fbbLevel() const {
    if (m_nResolution >= 1200) return 100;
    if (m_nBandCount <= 0) return 100;
    if (m_nBandIndex == 0 || m_nBandIndex == m_nBandCount - 1) return 10;  // first and last band
    if (m_nBandIndex % 4 == 3) return 50;
    return 0;
}

int BufferedCompressor::compress(const unsigned char* rows, int width, int lines) {
    resetCompressedOutput(&m_output);
    const bool empty = width == 0 && lines == 0;
    if (!empty && (width <= 0 || lines <= 0 || rows == nullptr || m_nBitsPerPixel <= 0))
        return COMP_ERR_ARGUMENT;
    const int64_t rowBytes64 = (int64_t{width} * (m_nBitsPerPixel > 0 ? m_nBitsPerPixel : 0) + 7) / 8;
    const int64_t raw = rowBytes64 * lines;
    if (rowBytes64 > INT_MAX || raw > INT_MAX) return COMP_ERR_ARGUMENT;
    const int rowBytes = static_cast<int>(rowBytes64);
    m_nLines = lines;
    m_nRowBytes = rowBytes;

    const int mode = decideCompMode(rows, width, lines, m_nBitsPerPixel, rowBytes);
    if (mode == COMPMODE_NONE) return COMPMODE_NONE;
    // The frame TIFF coders count lines and row bytes in 16 bits.
    if ((mode == COMPMODE_FRAME_TIFF || mode == COMPMODE_FRAME_BYTE_TIFF) &&
        (lines > 0xFFFF || rowBytes > 0xFFFF))
        return COMP_ERR_ARGUMENT;
    if (mode == COMPMODE_JBIG && m_nBitsPerPixel != 1) return COMP_ERR_ARGUMENT;
    if (!updateLocalBuffer(mode, width, lines, rowBytes)) return COMP_ERR_NOMEM;

    int size = 0;
    switch (mode) {
        case COMPMODE_FRAME_TIFF:
        case COMPMODE_FRAME_BYTE_TIFF: {
            auto* coder = mode == COMPMODE_FRAME_TIFF ? FrameTiffComp : FrameByteTiffComp;
            size = coder(m_output.buffer, rows, static_cast<uint16_t>(lines), static_cast<uint16_t>(rowBytes),
                         0);
            break;
        }
        case COMPMODE_FBB:
            size = XORFBB_BMP_Data_En(m_output.buffer, rows, rowBytes, lines, m_pWorkPool, fbbLevel(),
                                      &m_fbbTables);
            break;
        case COMPMODE_LZW:
            size = XORLZW77_BMP_Data_En(m_output.buffer, rows, rowBytes, lines, m_pWorkPool, 1);
            break;
        case COMPMODE_JBIG:
            return compressJBIG(rows, width, lines);
        case COMPMODE_RLE: {
            long out = 0;
            size = RLEConvert(rows, static_cast<long>(raw), &out, m_output.buffer) == 1
                       ? static_cast<int>(out)
                       : -1;
            break;
        }
        case COMPMODE_DELTA_ROW:
            return compressDeltaRow(rows, raw, rowBytes);
        default:
            std::memcpy(m_output.buffer, rows, static_cast<size_t>(raw));
            m_output.size = static_cast<int>(raw);
            return COMPMODE_RAW_COPY;
    }
    if (size < 0 || size > m_output.capacity) return COMP_ERR_CODEC;
    m_output.size = size;
    return mode;
}

int BufferedCompressor::compressJBIG(const unsigned char* rows, int width, int lines) {
    // One complete image per call: BIH, one stripe of all the lines, SDNORM.
    tJBIG_EncStateRec state;
    const uint32_t xd = (static_cast<uint32_t>(width) + 7) & ~7u;
    const uint32_t options = m_nJBIGNoTP ? kJBIGOptionsNoTP : kJBIGOptionsDefault;
    const int rc = JBIG_InitializeEncoder(&state, xd, static_cast<uint32_t>(lines), 1, appendCompressedByte,
                                          &m_output, static_cast<uint32_t>(lines), options);
    if (rc != JBIG_OK) return rc == JBIG_ERR_NOMEM ? COMP_ERR_NOMEM : COMP_ERR_ARGUMENT;
    JBIG_EncodeScanlines(&state, rows, static_cast<uint32_t>(lines));
    JBIG_FreeEncoder(&state);
    if (m_output.overflow) {
        m_output.size = 0;
        return COMP_ERR_OVERFLOW;
    }
    return COMPMODE_JBIG;
}

int BufferedCompressor::compressDeltaRow(const unsigned char* rows, int64_t raw, int rowBytes) {
    // Each call is its own delta stream, starting from a zero seed row.
    auto* seed = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(rowBytes), 1));
    if (seed == nullptr) return COMP_ERR_NOMEM;
    long out = 0;
    const int ok = DeltaRowCompression(rows, static_cast<long>(raw), rowBytes, m_output.buffer, &out, seed);
    std::free(seed);
    if (ok != 1 || out < 0 || out > m_output.capacity) return COMP_ERR_CODEC;
    m_output.size = static_cast<int>(out);
    return COMPMODE_DELTA_ROW;
}
