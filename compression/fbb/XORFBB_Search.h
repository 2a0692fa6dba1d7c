// The two stages of the FBB encoder, kept apart so that each can be read
// (and tested) on its own: the analysis that picks the 64 distances, and the
// coder that writes the block body with them.
#ifndef COMPRESSION_FBB_XORFBB_SEARCH_H
#define COMPRESSION_FBB_XORFBB_SEARCH_H

#include <cstddef>

#include "compression/fbb/XORFBB.h"

constexpr size_t kFBBDistances = 64;           // entries of the distance table
constexpr size_t kFBBMaxDistance = 1024;       // farthest a reference reaches
constexpr size_t kFBBMaxLeading = 128;         // most leading bytes stored as they are
constexpr size_t kFBBMinMatch = 3;             // shortest back reference
constexpr size_t kFBBMaxMatch = 514;           // longest back reference
constexpr size_t kFBBMaxLiteralRun = 128;      // longest literal run
constexpr size_t kFBBTableOffset = 8;          // distance table in the block
constexpr size_t kFBBDataOffset = 8 + 2 * 64;  // leading bytes in the block

// Fills `tables` from `rowCount` rows of `rowLength` bytes: counts, at sample
// positions from 1024 on, how often each distance 1..1024 repeats the byte,
// keeps the 64 most frequent (ties in distance order) and sets the
// thresholds for `level`. With 1024 bytes of data or fewer nothing is
// sampled and the table is 1..64.
void iFindXFXOffs(const unsigned char* data, size_t rowLength, size_t rowCount, int level,
                  XORFBB_SearchTables* tables);

// Writes the table, R, the leading bytes and the tokens of the data after
// the magic at `stream` and answers the block size, or XORBAND_ERR_GAVE_UP
// when a literal byte would take the body past three quarters of the data.
int iCSTFBB_WriteBiLLine(unsigned char* stream, const unsigned char* data, size_t rowLength, size_t rowCount,
                         const XORFBB_SearchTables& tables);

#endif  // COMPRESSION_FBB_XORFBB_SEARCH_H
