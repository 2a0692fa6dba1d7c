// Delta-row coding of raster data (PCL compression method 3) in the form
// PCL XL's eDeltaRowCompression carries: each row is a 16-bit byte count,
// low byte first, followed by that many bytes of commands. A command is a
// command byte, optional offset extension bytes and 1 to 8 replacement
// bytes; it says "skip `offset` bytes of the seed row, then replace the next
// count bytes". A row equal to its seed row is just the count 0.
#ifndef COMPRESSION_DELTAROWCOMPRESSION_H
#define COMPRESSION_DELTAROWCOMPRESSION_H

#include <cstdint>

// Widest row the coder takes: the commands of a row that differs from its
// seed row in every byte take rowBytes + ceil(rowBytes / 8) bytes, and the
// row's count field must hold that in 16 bits.
constexpr long kDeltaRowMaxRowBytes = 58253;

// Largest number of bytes DeltaRowCompression can write for `length` bytes
// of rows of `rowBytes` bytes each: per row 2 + rowBytes + ceil(rowBytes / 8).
// Answers 0 when the coder would refuse the arguments or there are no rows.
// Size the output buffer with this.
int64_t DeltaRowCompressionWorstCaseSize(long length, long rowBytes);

// Codes the length / rowBytes rows at `rows` against seedRow (rowBytes
// bytes, normally all zero before the first row of a band) into dst and
// stores the number of bytes written in *outLength. After each row the seed
// row holds that row, so consecutive calls continue one delta stream. dst
// must hold DeltaRowCompressionWorstCaseSize(length, rowBytes) bytes.
// Returns 1; returns 0 with nothing written and *outLength untouched when
// length is negative or not a multiple of rowBytes, rowBytes is not in
// 1 .. kDeltaRowMaxRowBytes, or a pointer is null.
int DeltaRowCompression(const uint8_t* rows, long length, long rowBytes, uint8_t* dst, long* outLength,
                        uint8_t* seedRow);

#endif  // COMPRESSION_DELTAROWCOMPRESSION_H
