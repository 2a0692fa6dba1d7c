// Run-length coding of raster data as PCL XL's eRLECompression expects it:
// PackBits records (see compression/PackBitsRecords.h) over the input taken
// as one byte string, followed by a padding record that makes the decoded
// length a multiple of 4.
#ifndef COMPRESSION_RLECONVERT_H
#define COMPRESSION_RLECONVERT_H

#include <cstdint>

// Largest number of bytes RLEConvert can write for `length` input bytes:
// length + floor(length / 128) + 3 (literal headers, one of them possibly
// left over from a short last run, plus the 2-byte padding record).
// Answers 0 for a length of 0 or less and -1 for a length too large to
// code (more than 2^60 bytes). Size the output buffer with this.
int64_t RLEConvertWorstCaseSize(long length);

// Codes src[0 .. length) into dst and stores the number of bytes written in
// *outLength. dst must hold RLEConvertWorstCaseSize(length) bytes. Runs of
// three or more equal bytes become repeat records of up to 128 bytes; all
// else goes into literal records of up to 128 bytes. When length is not a
// multiple of 4, a padding record follows that decodes to the missing zero
// bytes (0xFE 0x00, 0xFF 0x00 or 0x00 0x00).
// Returns 1; a length of 0 or less writes nothing and gives *outLength 0.
// Returns 0, writing nothing, when outLength is null, or when src or dst is
// null with a positive length.
int RLEConvert(const uint8_t* src, long length, long* outLength, uint8_t* dst);

#endif  // COMPRESSION_RLECONVERT_H
