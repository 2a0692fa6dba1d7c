// A coefficient array of libjpeg laid out in the backing store by columns,
// so that an output pass the decoder cropped reads only the columns it
// transforms.
//
// The library keeps each component's coefficients in a virtual array: rows
// of 128-byte blocks, moved between memory and the store a chunk of whole
// rows at a time, one chunk of each array in memory. Laid out as the
// library hands them over, a pass reads every block of every row, whatever
// part of the rows it transforms. Laid out by tiles of columns, a pass
// reads the tiles its columns touch and leaves the rest of the library's
// chunk as it was, which that pass never looks at. Two layouts derive from
// this base: JPEGTiledArray (whole rows at fixed places, which can be
// written again) and JPEGPackedArray (packed rows, each written once).
//
// A chunk holding the array's first row may stay in the library's memory
// from the end of one pass to the start of the next, unread: when the pass's
// columns change, refresh() gives it the new ones.
#pragma once

#include <cstdint>

#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class JPEGColumnArray {
  public:
    // `rows` rows of `rowBytes`, in tiles of `tileBytes` (both whole blocks).
    JPEGColumnArray(uint64_t rows, uint64_t rowBytes, uint64_t tileBytes);
    virtual ~JPEGColumnArray();

    uint64_t rowBytes() const { return bytesPerRow; }

    // Each answers 0, or the library error of the step that failed: 67
    // (seek), 66 (read, a short stream, bytes that do not unpack, rows not
    // written) or 68 (write, or a row the layout cannot take), and 66 or 68
    // when the array's memory cannot be had.
    //
    // Writes `count` rows, rowBytes apart in `rows`, as rows firstRow on.
    int write(IOStream& stream, const uint8_t* rows, uint64_t firstRow, uint64_t count);
    // Reads the bytes [firstByte, endByte) of rows firstRow to firstRow +
    // count - 1, widened to whole tiles, into `rows` (rowBytes apart); the
    // other bytes of `rows` are left as they were.
    int read(IOStream& stream, uint8_t* rows, uint64_t firstRow, uint64_t count, uint64_t firstByte,
             uint64_t endByte);
    // The pass now needs the bytes [firstByte, endByte) of each row: the
    // last chunk read, when it holds the first row and not all of them,
    // gets them.
    int refresh(IOStream& stream, uint64_t firstByte, uint64_t endByte);

  protected:
    virtual int doWrite(IOStream& stream, const uint8_t* rows, uint64_t firstRow, uint64_t count) = 0;
    // The tiles [firstTile, endTile) of the rows; count >= 1.
    virtual int doRead(IOStream& stream, uint8_t* rows, uint64_t firstRow, uint64_t count, uint64_t firstTile,
                       uint64_t endTile) = 0;

    uint64_t tileCount() const { return (bytesPerRow + tileBytes - 1) / tileBytes; }
    uint64_t tileWidth(uint64_t tile) const;

    const uint64_t rowCount;
    const uint64_t bytesPerRow;
    const uint64_t tileBytes;

  private:
    // The last chunk read, as the library keeps it: where, its rows and the
    // tiles it holds; nothing once a write came after it.
    uint8_t* lastRows;
    uint64_t lastRow, lastCount, lastTile, lastEndTile;
};

}  // namespace LumImgLib
