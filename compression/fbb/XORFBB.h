// FBB: the VPL language's dictionary coder for 1-bit band planes.
//
// The band is byte-transposed (BandTranspose.h), then coded as literal runs
// and back references. A reference names one of 64 distances that an
// analysis of the band picked by sampling which distances repeat most, so a
// reference costs two bytes and the decoder needs no search. A band that
// does not shrink to three quarters of its size is stored raw.
//
// Block layout, every field little-endian:
//   0    u32        magic 0x09ABCDEF
//   4    u32        R, leading bytes stored as they are (0..128);
//                   0xFFFFFFFF: the rows follow raw, untransposed, from offset 8
//   8    64 x u16   distance table D[0..63], each 1..1024
//   136  R bytes    the first R bytes of the coded data
//   ...  tokens     until the data is complete, no end marker:
//        b0 0x00-0x7F        literal run of b0 + 1 bytes that follow
//        b0 0x80-0xFF, b1    copy ((b1 >> 6) * 128 + (b0 & 0x7F)) + 3 bytes
//                            from D[b1 & 0x3F] bytes back, one at a time
#ifndef COMPRESSION_FBB_XORFBB_H
#define COMPRESSION_FBB_XORFBB_H

#include <cstddef>
#include <cstdint>

constexpr uint32_t kXORFBBMagic = 0x09ABCDEFu;

// The distances and match-length thresholds one analysis produced. A caller
// that codes the bands of one page in order keeps one of these so that bands
// coded at level 0 reuse the last analysis instead of making their own.
// Nothing else holds search state, so two jobs never share it.
struct XORFBB_SearchTables {
    uint16_t distance[64] = {};   // D[j], 1 to 1024, most frequent repeat distance first
    uint16_t threshold[64] = {};  // a match this long at entry j ends the search
    bool analysed = false;        // false until the first analysis fills the tables
};

// Codes `lines` rows of `rowBytes` bytes from `band` into `dst` and answers
// the block size, or XORBAND_ERR_ARGUMENT for a null dst, band or tables and
// for negative or too large sizes.
//
// `pool`: work area of XORFBB_BMP_NeedPoolSize(rowBytes, lines) bytes for the
// transposed band, or null to code the rows as they are.
// `level`: 0 reuses the tables of the last analysis in `tables` (analysing
// only when there is none); 1..99 analyses and ends each search at a match
// of max(514 - j * t, 3) bytes, t = (25700 / (64 * level)) truncated to 8
// bits; any other value analyses and searches for 514-byte matches.
// `dst` must hold rowBytes * lines + 1024 bytes: the raw block needs 8 + n
// and a coded block never passes 8 + 256 + (12 * n) / 13 bytes (literals stop
// at three quarters of n, references cost 2 bytes for 3 or more).
int XORFBB_BMP_Data_En(unsigned char* dst, const unsigned char* band, int rowBytes, int lines,
                       unsigned char* pool, int level, XORFBB_SearchTables* tables);

// The same with tables of its own for this call: every band is analysed, and
// level 0 searches like level 100.
int XORFBB_BMP_Data_En(unsigned char* dst, const unsigned char* band, int rowBytes, int lines,
                       unsigned char* pool, int level);

// Pool bytes the coder needs: rowBytes * lines, or 0 when either is 1 (such
// bands are not transposed). XORBAND_ERR_ARGUMENT for sizes it cannot take.
int XORFBB_BMP_NeedPoolSize(int rowBytes, int lines);

// Decodes the block of `srcSize` bytes at `src` into `band` (`lines` rows of
// `rowBytes` bytes) and answers the bytes of `src` it used. `pool` must be
// what the encoder was given: a transposing pool of NeedPoolSize bytes or
// null. Fails with XORBAND_ERR_MAGIC, XORBAND_ERR_TRUNCATED when the block
// ends early, XORBAND_ERR_CORRUPT when a token reaches outside the data or
// the tokens overrun the band, and XORBAND_ERR_ARGUMENT. On failure the band
// holds an undefined partial result.
int XORFBB_BMP_Data_De(const unsigned char* src, size_t srcSize, unsigned char* band, int rowBytes, int lines,
                       unsigned char* pool);

#endif  // COMPRESSION_FBB_XORFBB_H
