// LZW: the VPL language's dictionary method for 1-bit band planes.
//
// The band is byte-transposed (compression/fbb/BandTranspose.h) and coded
// with a fixed 12-bit LZW code (LZ78 family, despite the name): codes 0..255
// are single bytes, new strings are numbered from 256 until 4095 and the
// dictionary then stays as it is. There is no clear code and no end code.
// A band whose code would pass three quarters of its size is stored raw.
//
// Block layout, header fields little-endian:
//   0  u32      magic 0x29ABCDEF (transposed) or 0x19ABCDEF (rows as they are)
//   4  u32      C, bytes of code; 0xFFFFFFFF: the rows follow raw, untransposed
//   8  C bytes  codes packed two into three bytes, most significant bits first:
//               c1 >> 4, (c1 & 0xF) << 4 | c2 >> 8, c2 & 0xFF. An odd last
//               code is followed by four zero bits and a zero byte.
#ifndef COMPRESSION_LZW_XORLZW77_H
#define COMPRESSION_LZW_XORLZW77_H

#include <cstddef>
#include <cstdint>

constexpr uint32_t kXORLZW77MagicTransposed = 0x29ABCDEFu;
constexpr uint32_t kXORLZW77MagicRows = 0x19ABCDEFu;

// Bytes at the start of every pool that hold the dictionary: 45200.
int iLZW77_AdditionalPoolSize();

// Codes `lines` rows of `rowBytes` bytes from `band` into `dst` and answers
// the block size (8 + C, or 8 + rowBytes * lines when stored raw), or
// XORBAND_ERR_ARGUMENT for a null dst or pool, a null band with bytes to
// code, or negative or too large sizes.
// `pool`: XORLZW77_BMP_NeedPoolSize(rowBytes, lines) bytes; the dictionary
// lives in the first 45200, the transposed band after them.
// `transpose`: non-zero transposes bands of more than one row and column.
// `dst` must hold 8 + max(n, (3 * n) / 4 + 3) bytes, n = rowBytes * lines;
// rowBytes * lines + 1024 is always enough. Bands under 12 bytes can come
// out larger than they went in.
int XORLZW77_BMP_Data_En(unsigned char* dst, const unsigned char* band, int rowBytes, int lines,
                         unsigned char* pool, int transpose);

// (rowBytes * lines, or 0 when either is 1) + 45200, rounded up to a
// multiple of 4; XORBAND_ERR_ARGUMENT for sizes the coder cannot take.
int XORLZW77_BMP_NeedPoolSize(int rowBytes, int lines);

// Codes the bytes from `data` up to `end` into `out` with the dictionary in
// the 45200 bytes at `dictionary`. Answers the bytes of code written, 0 for
// an empty input, or XORBAND_ERR_GAVE_UP (-3) as soon as the codes written
// before the last one pass (3 * n) / 4 bytes. `out` must hold
// (3 * n) / 4 + 3 bytes.
int iCompress_LZW77(const unsigned char* data, const unsigned char* end, unsigned char* out,
                    unsigned char* dictionary);

// Decodes the code from `code` up to `codeEnd` into `out`, at most up to
// `outEnd`, with its tables in the 45200 bytes at `dictionary`. Answers the
// bytes decoded, or XORBAND_ERR_CORRUPT for a code not yet defined, a string
// that would pass `outEnd`, or more code than the output takes (beyond the
// padding of an odd last code).
int iDecompress_LZW77(const unsigned char* code, const unsigned char* codeEnd, unsigned char* out,
                      unsigned char* outEnd, unsigned char* dictionary);

// Decodes the block of `srcSize` bytes at `src` into `band` (`lines` rows of
// `rowBytes` bytes) and answers the bytes of `src` it used. `pool` as for
// the encoder. Fails with XORBAND_ERR_MAGIC, XORBAND_ERR_TRUNCATED when the
// block is shorter than its count says, XORBAND_ERR_CORRUPT when the code
// does not decode to exactly the band, and XORBAND_ERR_ARGUMENT. On failure
// the band holds an undefined partial result.
int XORLZW77_BMP_Data_De(const unsigned char* src, size_t srcSize, unsigned char* band, int rowBytes,
                         int lines, unsigned char* pool);

#endif  // COMPRESSION_LZW_XORLZW77_H
