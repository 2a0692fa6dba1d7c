// Band-plane helpers shared by the FBB and LZW methods.
//
// A 1-bit band plane is stored row after row, but neighbouring rows of a
// printed page look alike byte column by byte column. Both VPL band methods
// therefore code the plane transposed: each byte column becomes one
// contiguous run of `lines` bytes, and repeats down the page turn into
// repeats along the data.
#ifndef COMPRESSION_FBB_BANDTRANSPOSE_H
#define COMPRESSION_FBB_BANDTRANSPOSE_H

// Word formats the block fields can be written in. The encoders produce only
// the little-endian one.
enum XORBandWordFormat { XORBAND_WORD_LITTLE_ENDIAN = 0 };

// Writes out[x * lines + y] = band[y * rowBytes + x] for every row y and byte
// column x. `out` holds rowBytes * lines bytes and must not overlap `band`.
// Transposing the result again with the sizes swapped gives the band back.
// Non-positive sizes write nothing.
void iiTranspose(const unsigned char* band, long rowBytes, long lines, unsigned char* out);

// The word format the encoders write their block fields in: always
// little-endian. The fields are stored byte by byte, so nothing depends on
// the machine and no process-wide flag is kept.
XORBandWordFormat iiDetectMachineWordFormat();

// XORs every byte, from the last one down to the one at offset rowBytes + 1,
// with the byte one row above it (the byte at offset rowBytes is left as it
// is). Neither encoder calls it; the last argument is not used.
void iiXORDataBlock(unsigned char* data, long rowBytes, long lines, int ignored);

#endif  // COMPRESSION_FBB_BANDTRANSPOSE_H
