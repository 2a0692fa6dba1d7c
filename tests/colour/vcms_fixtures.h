// Bands, conversion parameters and CTS tables for the colour stage tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "colour/VCMSTypes.h"
#include "cts_builder.h"

namespace vpc_test {

// Conversion parameters as the interface manager leaves them for an empty
// conversion string: every word 0 but the six neutral adjustments.
inline TVCMSConversionInfo NeutralConversion(int32_t input = 0, int32_t output = 0) {
    TVCMSConversionInfo c;
    std::memset(&c, 0, sizeof c);
    c.nInputFormat = input;
    c.nOutputFormat = output;
    c.nBrightness = c.nContrast = c.nSaturation = 50;
    c.nRCBalance = c.nGMBalance = c.nBYBalance = 50;
    return c;
}

// A band buffer with its record. Rows are `rowBytes` apart; `planes` planes
// of `height` rows each.
class Band {
  public:
    Band(int32_t format, int32_t width, int32_t height, int32_t rowBytes, int planes = 1, uint8_t fill = 0xFF)
        : m_bytes(static_cast<size_t>(planes) * height * rowBytes, fill) {
        std::memset(&m_record, 0, sizeof m_record);
        m_record.nFormat = format;
        m_record.nWidth = width;
        m_record.nHeight = height;
        m_record.nWidthBytes = rowBytes;
        m_record.nBufferSize = static_cast<int32_t>(m_bytes.size());
        m_record.pData = m_bytes.data();
    }
    TVCMSImageDataInfo* Record() { return &m_record; }
    uint8_t* Row(int y, int plane = 0) {
        return m_bytes.data() + (static_cast<size_t>(plane) * m_record.nHeight + y) * m_record.nWidthBytes;
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }
    // The bytes of one plane.
    std::vector<uint8_t> Plane(int plane) const {
        const size_t size = static_cast<size_t>(m_record.nHeight) * m_record.nWidthBytes;
        return std::vector<uint8_t>(m_bytes.begin() + plane * size, m_bytes.begin() + (plane + 1) * size);
    }

  private:
    std::vector<uint8_t> m_bytes;
    TVCMSImageDataInfo m_record;
};

// A 12-byte additional signature that matches any request whose channel
// byte (3) is `channel`.
inline std::vector<uint8_t> ChannelSignature(uint8_t channel) {
    std::vector<uint8_t> s(12, 0);
    s[3] = channel;
    return s;
}

// The payload of a new-form CTS table whose data is `bytes16` 16-bit values
// followed by `bytes8` single bytes; the header counts them so that a
// big-endian file converts every 16-bit value.
inline CtsPayload NewFormHeader(uint32_t values16, uint32_t bytes8) {
    return CtsPayload().U32(0).U32(0).U32(0).U32(values16).U32(0).U32(bytes8).U32(0);
}

}  // namespace vpc_test
