// A coefficient array whose rows are written once, in order (a single-scan
// file): each chunk the library writes is packed (JPEGBlockPacking.h) and
// appended to the stream in one piece, tile by tile, each tile's rows one
// after another. The store takes about half the bytes of whole rows, all
// written in order; a pass reads, for each chunk, the one range that
// holds the tiles its columns touch.
//
// The packed size of every row of every tile is kept in memory (two bytes
// each, tiles x rows), and the chunks' places in a list. A row written
// again, or out of order, is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagelib/jpeg/JPEGColumnArray.h"

namespace LumImgLib {

class JPEGPackedArray : public JPEGColumnArray {
  public:
    // The memory the array keeps for its sizes.
    static uint64_t IndexBytes(uint64_t rows, uint64_t rowBytes, uint64_t tileBytes);

    // `rows` rows of `rowBytes` in tiles of `tileBytes` (both whole blocks),
    // appended to the stream at *appendPoint, which each write moves on
    // (and which must outlive the array); reads and writes go through a
    // buffer of `bufferBytes` (raised to what one packed tile row needs).
    // Throws std::bad_alloc when the sizes cannot be kept.
    JPEGPackedArray(uint64_t rows, uint64_t rowBytes, uint64_t tileBytes, uint64_t bufferBytes,
                    uint64_t* appendPoint);

  protected:
    int doWrite(IOStream& stream, const uint8_t* rows, uint64_t firstRow, uint64_t count) override;
    int doRead(IOStream& stream, uint8_t* rows, uint64_t firstRow, uint64_t count, uint64_t firstTile,
               uint64_t endTile) override;

  private:
    // One write of the library: its rows, packed from `offset` on.
    struct Chunk {
        uint64_t firstRow;
        uint64_t rows;
        uint64_t offset;
    };
    // One tile of one row that a read needs.
    struct Piece {
        uint64_t offset;
        uint64_t bytes;
        uint64_t tile;
        uint64_t row;
    };

    // The buffer, room for one more chunk and for `pieceCount` pieces.
    bool getBuffer(uint64_t pieceCount);
    uint64_t size(uint64_t tile, uint64_t row) const {
        return sizes[static_cast<size_t>(tile * rowCount + row)];
    }
    int readChunk(IOStream& stream, const Chunk& chunk, uint8_t* rows, uint64_t firstRow, uint64_t from,
                  uint64_t to, uint64_t firstTile, uint64_t endTile);

    const uint64_t bufferBytes;
    uint64_t* const appendPoint;
    uint64_t rowsWritten;
    std::vector<uint16_t> sizes;  // packed bytes of each tile row, tile by tile
    std::vector<Chunk> chunks;    // in row order
    std::vector<Piece> pieces;    // of the chunk being read, in the stream's order
    std::vector<uint8_t> buffer;
};

}  // namespace LumImgLib
