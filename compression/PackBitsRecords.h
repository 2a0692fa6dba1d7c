// The PackBits record layout (TIFF 6.0, section 9, compression 32773),
// shared by the run-length coders that use it: RLEConvert, TiffCompression
// and the byte variant of the VPL frame TIFF coder.
//
// A header byte h, read as signed, is followed by
//   h = 0..127:   h + 1 literal bytes;
//   h = -127..-1: one byte, repeated 1 - h times.
// -128 is never written. A "repeat" of one byte has the header 0, which is
// the same two bytes as a one-byte literal.
#ifndef COMPRESSION_PACKBITSRECORDS_H
#define COMPRESSION_PACKBITSRECORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PackBits {

constexpr size_t kMaxLiteral = 128;  // bytes one literal record holds
constexpr size_t kMaxRepeat = 128;   // bytes one repeat record stands for

// Header of a literal record of n bytes, 1 <= n <= 128.
inline uint8_t literalHeader(size_t n) {
    return static_cast<uint8_t>(n - 1);
}

// Header of a repeat record of count bytes, 1 <= count <= 128.
inline uint8_t repeatHeader(size_t count) {
    return static_cast<uint8_t>(1 - static_cast<int>(count));
}

// Writes n bytes of src (n may be 0) as literal records of at most 128
// bytes each; returns the position after the last byte written. Writes
// n + ceil(n / 128) bytes.
inline uint8_t* putLiterals(uint8_t* dst, const uint8_t* src, size_t n) {
    while (n > 0) {
        const size_t piece = n < kMaxLiteral ? n : kMaxLiteral;
        *dst++ = literalHeader(piece);
        std::memcpy(dst, src, piece);
        dst += piece;
        src += piece;
        n -= piece;
    }
    return dst;
}

// Writes one repeat record of count bytes of value v, 1 <= count <= 128.
inline uint8_t* putRepeat(uint8_t* dst, uint8_t v, size_t count) {
    dst[0] = repeatHeader(count);
    dst[1] = v;
    return dst + 2;
}

}  // namespace PackBits

#endif  // COMPRESSION_PACKBITSRECORDS_H
