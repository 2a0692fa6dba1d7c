// A coefficient array laid out in tiles of columns at fixed places: the
// first tile's bytes of every row, then the next tile's of every row, and
// so on, from the block's offset on. The rows of one tile lie one after
// another, and a row can be written again in place (the scans of a
// progressive file refine the coefficients earlier scans absorbed).
//
// The library's chunks are small (as many rows as its memory limit holds
// at the full width), so the tiles a pass reads come through a cache of
// many rows: a few reads per pass. Writes go tile by tile through the same
// buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/jpeg/JPEGColumnArray.h"

namespace LumImgLib {

class JPEGTiledArray : public JPEGColumnArray {
  public:
    // `rows` rows of `rowBytes` from `offset` on in the stream, in tiles of
    // `tileBytes`; reads and writes go through a buffer of `bufferBytes`
    // (raised to one tile row).
    JPEGTiledArray(uint64_t offset, uint64_t rows, uint64_t rowBytes, uint64_t tileBytes,
                   uint64_t bufferBytes);

  protected:
    int doWrite(IOStream& stream, const uint8_t* rows, uint64_t firstRow, uint64_t count) override;
    int doRead(IOStream& stream, uint8_t* rows, uint64_t firstRow, uint64_t count, uint64_t firstTile,
               uint64_t endTile) override;

  private:
    bool getBuffer();
    // Moves rows between `rows` and the stream a batch of one tile per
    // seek, through the buffer: into the stream from const rows, out of it
    // into others.
    template <typename Rows>
    int transfer(IOStream& stream, Rows rows, uint64_t firstRow, uint64_t count, uint64_t firstTile,
                 uint64_t endTile);

    const uint64_t offset;
    const uint64_t bufferBytes;
    std::vector<uint8_t> buffer;  // staging of writes and direct reads, else the cache of reads
    // The cache: rows [cacheRow, cacheRow + cacheRows) of the tiles
    // [cacheTile, cacheEndTile), one tile's rows after another.
    bool cached;
    uint64_t cacheRow, cacheRows, cacheTile, cacheEndTile;
};

}  // namespace LumImgLib
