// Streaming compression across the bands of a page.
//
// The JBIG image's row width is fixed by init; a compress call with another
// width would make the encoder read rows at the wrong stride (past the
// caller's rows when narrower), so such calls are refused, as are delta-row
// calls whose rows do not match the seed row.
#include "compression/StreamCompressor.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compression/DeltaRowCompression.h"
#include "compression/RLEConvert.h"

namespace {

int64_t rowBytesOf(int width, int bitsPerPixel) {
    return (int64_t{width} * bitsPerPixel + 7) / 8;
}

}  // namespace

StreamCompressor::StreamCompressor(CompMode mode, int bitsPerPixel)
    : m_eMode(mode), m_nBitsPerPixel(bitsPerPixel) {
    std::memset(&m_jbigState, 0, sizeof m_jbigState);
}

StreamCompressor::~StreamCompressor() {
    if (m_fJBIGOpen) JBIG_AbandonEncoder(&m_jbigState);
    releaseSeedRow();
    releaseCompressedOutput(&m_output);
}

void StreamCompressor::releaseSeedRow() {
    std::free(m_pSeedRow);
    m_pSeedRow = nullptr;
    m_nSeedRowBytes = 0;
}

bool StreamCompressor::clearCompressedBuf() {
    m_output.size = 0;
    return true;
}

bool StreamCompressor::setProperty(enumCompProperty property, int value) {
    switch (property) {
        case COMPPROP_STREAM_VALUE0:
            m_nStreamValue0 = value;
            return true;
        case COMPPROP_STREAM_VALUE1:
            m_nStreamValue1 = value;
            return true;
        case COMPPROP_LINES:
            m_nLines = value;
            return true;
        case COMPPROP_JBIG_NO_TP:
            m_nJBIGNoTP = value;
            return true;
        default:
            return false;
    }
}

bool StreamCompressor::init(int width, int lines, int capacity) {
    switch (m_eMode) {
        case COMPMODE_RLE:
            return true;
        case COMPMODE_DELTA_ROW: {
            releaseSeedRow();
            const int64_t rowBytes = m_nBitsPerPixel > 0 ? rowBytesOf(width, m_nBitsPerPixel) : 0;
            if (width <= 0 || rowBytes <= 0 || rowBytes > kDeltaRowMaxRowBytes) return false;
            m_pSeedRow = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(rowBytes), 1));
            if (m_pSeedRow == nullptr) return false;
            m_nSeedRowBytes = static_cast<size_t>(rowBytes);
            return true;
        }
        case COMPMODE_JBIG:
            return initJBIG(width, lines, capacity);
        default:
            return false;
    }
}

bool StreamCompressor::initJBIG(int width, int lines, int capacity) {
    if (m_nBitsPerPixel != 1) return false;
    // A page abandoned before finalize still holds its image.
    if (m_fJBIGOpen) JBIG_AbandonEncoder(&m_jbigState);
    m_fJBIGOpen = false;
    m_fJBIGLostBytes = false;
    if (width <= 0 || lines <= 0) return false;
    if (capacity <= 0) capacity = kDefaultCapacity;

    releaseCompressedOutput(&m_output);
    resetCompressedOutput(&m_output);
    if (!reserveCompressedOutput(&m_output, capacity)) return false;
    std::memset(&m_jbigState, 0, sizeof m_jbigState);
    m_nLines = lines;
    const uint32_t xd = (static_cast<uint32_t>(width) + 7) & ~7u;
    const uint32_t options = m_nJBIGNoTP ? kJBIGOptionsNoTP : kJBIGOptionsDefault;
    if (JBIG_InitializeEncoder(&m_jbigState, xd, static_cast<uint32_t>(lines), 1, appendCompressedByte,
                               &m_output, static_cast<uint32_t>(lines), options) != JBIG_OK)
        return false;
    m_fJBIGOpen = true;
    return !m_output.overflow;
}

int StreamCompressor::compress(const unsigned char* rows, int width, int lines) {
    if (width <= 0 || lines <= 0 || rows == nullptr || m_nBitsPerPixel <= 0) return COMP_ERR_ARGUMENT;
    const int64_t rowBytes = rowBytesOf(width, m_nBitsPerPixel);
    const int64_t raw = rowBytes * lines;
    if (raw > INT_MAX) return COMP_ERR_ARGUMENT;
    resetCompressedOutput(&m_output);

    switch (m_eMode) {
        case COMPMODE_RLE: {
            if (!reserveCompressedOutput(&m_output,
                                         std::max(2 * raw, RLEConvertWorstCaseSize(static_cast<long>(raw)))))
                return COMP_ERR_NOMEM;
            long out = 0;
            if (RLEConvert(rows, static_cast<long>(raw), &out, m_output.buffer) != 1) return COMP_ERR_CODEC;
            m_output.size = static_cast<int>(out);
            return COMPMODE_RLE;
        }
        case COMPMODE_DELTA_ROW: {
            if (m_pSeedRow == nullptr || static_cast<size_t>(rowBytes) != m_nSeedRowBytes)
                return COMP_ERR_ARGUMENT;
            const int64_t bound = std::max(2 * raw, DeltaRowCompressionWorstCaseSize(
                                                        static_cast<long>(raw), static_cast<long>(rowBytes)));
            if (!reserveCompressedOutput(&m_output, bound)) return COMP_ERR_NOMEM;
            long out = 0;
            if (DeltaRowCompression(rows, static_cast<long>(raw), static_cast<long>(rowBytes),
                                    m_output.buffer, &out, m_pSeedRow) != 1)
                return COMP_ERR_CODEC;
            m_output.size = static_cast<int>(out);
            return COMPMODE_DELTA_ROW;
        }
        case COMPMODE_JBIG: {
            if (!m_fJBIGOpen || (static_cast<uint32_t>(width) + 7) / 8 != (m_jbigState.xd + 7) / 8)
                return COMP_ERR_ARGUMENT;
            // The buffer only grows: bytes already in it belong to no one
            // once the size is cleared.
            if (!reserveCompressedOutput(&m_output, 3 * raw / 2 + 64)) {
                JBIG_AbandonEncoder(&m_jbigState);
                m_fJBIGOpen = false;
                m_fJBIGLostBytes = true;
                return COMP_ERR_NOMEM;
            }
            JBIG_EncodeScanlines(&m_jbigState, rows, static_cast<uint32_t>(lines));
            if (m_output.overflow) {
                m_output.size = 0;
                m_fJBIGLostBytes = true;
                return COMP_ERR_OVERFLOW;
            }
            return COMPMODE_JBIG;
        }
        default:
            return m_eMode;
    }
}

bool StreamCompressor::finalize() {
    resetCompressedOutput(&m_output);
    // An image that lost bytes along the way cannot be completed soundly.
    bool ok = !m_fJBIGLostBytes;
    m_fJBIGLostBytes = false;
    if (m_eMode == COMPMODE_JBIG && m_fJBIGOpen) {
        JBIG_FreeEncoder(&m_jbigState);
        m_fJBIGOpen = false;
        if (m_output.overflow) {
            m_output.size = 0;
            ok = false;
        }
    }
    releaseSeedRow();
    return ok;
}
