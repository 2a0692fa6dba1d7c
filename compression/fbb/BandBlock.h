// Shared pieces of the FBB and LZW band blocks.
//
// Both VPL band methods wrap their code in the same kind of block: a 32-bit
// magic, a 32-bit field that is either a count or the raw marker, then the
// payload. Every multi-byte field is little-endian whatever the machine, so
// the fields are stored and read a byte at a time. The result codes are the
// ones both codecs answer in place of a size.
#ifndef COMPRESSION_FBB_BANDBLOCK_H
#define COMPRESSION_FBB_BANDBLOCK_H

#include <cstddef>
#include <cstdint>

// Results below zero answered by the FBB and LZW encoders and decoders.
enum : int {
    XORBAND_ERR_MAGIC = -1,      // the block does not start with the expected magic
    XORBAND_ERR_ARGUMENT = -2,   // a null buffer, a negative size or a band above kXORBandMaxBytes
    XORBAND_ERR_GAVE_UP = -3,    // the code would pass three quarters of the input (LZW coder only)
    XORBAND_ERR_TRUNCATED = -4,  // the block ends before its payload does
    XORBAND_ERR_CORRUPT = -5,    // the payload does not decode to exactly the band
};

// Header field 4 of a band stored as it is.
constexpr uint32_t kXORBandRawMarker = 0xFFFFFFFFu;
// Size of the magic and the count field.
constexpr size_t kXORBandHeaderSize = 8;

inline void xorBandPutU16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void xorBandPutU32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline uint16_t xorBandGetU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t xorBandGetU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Largest band the codecs take: 1 GiB. A VPL band is well under a megabyte;
// the bound keeps every block size and every count a decoder reads inside
// the 32-bit results the callers get.
constexpr uint64_t kXORBandMaxBytes = 0x40000000u;

// Checks the band geometry shared by both codecs and gives its byte count.
// False for negative sizes and for bands above kXORBandMaxBytes.
inline bool xorBandSize(int rowBytes, int lines, size_t* size) {
    if (rowBytes < 0 || lines < 0) return false;
    const uint64_t n = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(lines);
    if (n > kXORBandMaxBytes) return false;
    *size = static_cast<size_t>(n);
    return true;
}

#endif  // COMPRESSION_FBB_BANDBLOCK_H
