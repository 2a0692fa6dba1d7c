/*
 * Widens byte ranges of rows to whole tiles before a derived layout does the stream access. It
 * also remembers the last chunk read, so that refresh() can fetch other columns into the same
 * memory; a write forgets that chunk. Results are library error codes, with 0 for success.
 */
#include "imagelib/jpeg/JPEGColumnArray.h"

#include <algorithm>

#include "imagelib/jpeg/JPEGLib.h"

namespace LumImgLib {

JPEGColumnArray::JPEGColumnArray(uint64_t rows, uint64_t rowBytes_, uint64_t tileBytes_)
    : rowCount(rows),
      bytesPerRow(rowBytes_),
      tileBytes(tileBytes_),
      lastRows(nullptr),
      lastRow(0),
      lastCount(0),
      lastTile(0),
      lastEndTile(0) {}

JPEGColumnArray::~JPEGColumnArray() {}

uint64_t JPEGColumnArray::tileWidth(uint64_t tile) const {
    // The last tile may be narrower: rows of 5120 bytes in tiles of 2048 end with one of 1024. A
    // tile beyond the row would wrap the subtraction.
    return std::min(tileBytes, bytesPerRow - tile * tileBytes);
}

int JPEGColumnArray::write(IOStream& stream, const uint8_t* rows, uint64_t firstRow, uint64_t count) {
    lastRows = nullptr;
    if (firstRow > rowCount || count > rowCount - firstRow) return JERR_TFILE_WRITE;
    return doWrite(stream, rows, firstRow, count);
}

int JPEGColumnArray::read(IOStream& stream, uint8_t* rows, uint64_t firstRow, uint64_t count,
                          uint64_t firstByte, uint64_t endByte) {
    const uint64_t end = std::min(endByte, bytesPerRow);
    if (firstByte >= end || count == 0) return 0;
    if (firstRow > rowCount || count > rowCount - firstRow) return JERR_TFILE_READ;
    // With tiles of 2048 bytes, the range [3000, 5000) gives t0 1 and t1 3, so tiles 1 and 2 are
    // read.
    const uint64_t t0 = firstByte / tileBytes, t1 = (end + tileBytes - 1) / tileBytes;
    // Only the pointer is kept, so this memory must still exist when refresh() reads into it.
    lastRows = rows;
    lastRow = firstRow;
    lastCount = count;
    lastTile = t0;
    lastEndTile = t1;
    return doRead(stream, rows, firstRow, count, t0, t1);
}

int JPEGColumnArray::refresh(IOStream& stream, uint64_t firstByte, uint64_t endByte) {
    if (lastRows == nullptr || lastRow != 0) return 0;
    const uint64_t end = std::min(endByte, bytesPerRow);
    if (firstByte >= end) return 0;
    if (lastTile <= firstByte / tileBytes && (end + tileBytes - 1) / tileBytes <= lastEndTile) return 0;
    return read(stream, lastRows, lastRow, lastCount, firstByte, endByte);
}

}  // namespace LumImgLib
