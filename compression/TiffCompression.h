// PackBits coding (TIFF compression 32773) of a byte string.
#ifndef COMPRESSION_TIFFCOMPRESSION_H
#define COMPRESSION_TIFFCOMPRESSION_H

#include <cstdint>

// Largest number of bytes TiffCompression can write for `length` input
// bytes: length + floor(length / 128) + 3 (literal headers, plus the last
// two bytes written as two records of their own). Answers 0 for a length of
// 0 or less and -1 for a length too large to code (more than 2^60 bytes).
int64_t TiffCompressionWorstCaseSize(long length);

// Codes src[0 .. length) as PackBits records (compression/PackBitsRecords.h)
// into dst and stores the number of bytes written in *outLength. dst must
// hold TiffCompressionWorstCaseSize(length) bytes. Three or more equal bytes
// become repeat records of up to 128 bytes; the bytes before them literal
// records of up to 128 bytes; the last two bytes of the input, when they are
// not part of such a run, are written as records of their own.
// Returns 1; a length of 0 or less gives *outLength 0. Returns 0, writing
// nothing, when outLength is null, or when src or dst is null with a
// positive length.
int TiffCompression(const uint8_t* src, long length, uint8_t* dst, long* outLength);

#endif  // COMPRESSION_TIFFCOMPRESSION_H
