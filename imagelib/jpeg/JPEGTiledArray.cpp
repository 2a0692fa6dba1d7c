/*
 * Stores and fetches coefficient rows tile by tile, translating between the caller's full-width
 * rows and the stream's tile order. Writes, and reads too large for the cache, go through
 * transfer(); other reads are copied from the cache, which doRead refills when it lacks the rows.
 * Both paths share one buffer, so transfer() drops the cache before using it.
 */
#include "imagelib/jpeg/JPEGTiledArray.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "imagelib/jpeg/JPEGLib.h"
#include "imagelib/jpeg/JPEGStreamCalls.h"

namespace LumImgLib {

// Raising the buffer to one tile row keeps the batch in transfer() at one row or more.
JPEGTiledArray::JPEGTiledArray(uint64_t offset_, uint64_t rows, uint64_t rowBytes_, uint64_t tileBytes_,
                               uint64_t bufferBytes_)
    : JPEGColumnArray(rows, rowBytes_, tileBytes_),
      offset(offset_),
      bufferBytes(std::max(bufferBytes_, tileBytes_)),
      cached(false),
      cacheRow(0),
      cacheRows(0),
      cacheTile(0),
      cacheEndTile(0) {}

// Allocates on first use; a failed allocation comes back as false, which callers report as a
// failed read or write.
bool JPEGTiledArray::getBuffer() {
    try {
        if (buffer.size() < bufferBytes) buffer.resize(static_cast<size_t>(bufferBytes));
    } catch (...) {
        return false;
    }
    return true;
}

template <typename Rows>
int JPEGTiledArray::transfer(IOStream& stream, Rows rows, uint64_t firstRow, uint64_t count,
                             uint64_t firstTile, uint64_t endTile) {
    constexpr bool kWrite = std::is_const<std::remove_pointer_t<Rows>>::value;
    const int failed = kWrite ? JERR_TFILE_WRITE : JERR_TFILE_READ;
    if (!getBuffer()) return failed;
    // The staging below overwrites the cached rows, and a write would also make them stale.
    cached = false;
    for (uint64_t t = firstTile; t < endTile; ++t) {
        const uint64_t start = t * tileBytes;
        // The last tile may be narrower. With 100 rows of 1280 bytes in tiles of 512, tile 2 is
        // 256 wide and starts 102400 bytes after `offset`; its row 10 lies 2560 further on.
        const uint64_t width = tileWidth(t);
        // Every tile before this one is a whole tile wide.
        const uint64_t base = offset + start * rowCount;
        const uint64_t batch = bufferBytes / width;
        for (uint64_t done = 0; done < count; done += batch) {
            const uint64_t n = std::min(batch, count - done);
            const Rows row = rows + done * bytesPerRow + start;
            if constexpr (kWrite) {
                for (uint64_t i = 0; i < n; ++i)
                    std::memcpy(buffer.data() + i * width, row + i * bytesPerRow, width);
            }
            if (!CallbackSeekTo(stream, base + (firstRow + done) * width)) return JERR_TFILE_SEEK;
            // At most the buffer, which the layer keeps small.
            const uint32_t bytes = static_cast<uint32_t>(n * width);
            if constexpr (kWrite) {
                if (!CallbackWrite(stream, buffer.data(), bytes)) return failed;
            } else {
                if (!CallbackReadAll(stream, buffer.data(), bytes)) return failed;
                // Only this tile's columns are filled; the rest of each row is left as it was.
                for (uint64_t i = 0; i < n; ++i)
                    std::memcpy(row + i * bytesPerRow, buffer.data() + i * width, width);
            }
        }
    }
    return 0;
}

int JPEGTiledArray::doWrite(IOStream& stream, const uint8_t* rows, uint64_t firstRow, uint64_t count) {
    return transfer(stream, rows, firstRow, count, 0, tileCount());
}

int JPEGTiledArray::doRead(IOStream& stream, uint8_t* rows, uint64_t firstRow, uint64_t count, uint64_t t0,
                           uint64_t t1) {
    const uint64_t spanBytes = std::min(bytesPerRow, t1 * tileBytes) - t0 * tileBytes;  // of one row
    // A hit needs the same tile range, since the cache's layout depends on it, and all the rows
    // asked for.
    if (!(cached && cacheTile == t0 && cacheEndTile == t1 && firstRow >= cacheRow &&
          firstRow + count <= cacheRow + cacheRows)) {
        // A 65536-byte buffer holds 64 rows of two 512-byte tiles; a request for more bypasses the
        // cache.
        const uint64_t capacity = bufferBytes / spanBytes;
        if (capacity < count) return transfer(stream, rows, firstRow, count, t0, t1);
        if (!getBuffer()) return JERR_TFILE_READ;
        // As many rows of these tiles from here on as the cache holds, one
        // read a tile.
        cached = false;
        const uint64_t n = std::min(capacity, rowCount - firstRow);
        uint8_t* at = buffer.data();
        for (uint64_t t = t0; t < t1; ++t) {
            const uint64_t width = tileWidth(t);
            if (!CallbackSeekTo(stream, offset + t * tileBytes * rowCount + firstRow * width))
                return JERR_TFILE_SEEK;
            if (!CallbackReadAll(stream, at, static_cast<uint32_t>(n * width))) return JERR_TFILE_READ;
            at += n * width;
        }
        // Set only once every tile has arrived, so a failed seek or read leaves no half-filled
        // cache in use.
        cached = true;
        cacheRow = firstRow;
        cacheRows = n;
        cacheTile = t0;
        cacheEndTile = t1;
    }
    const uint8_t* tile = buffer.data();
    for (uint64_t t = t0; t < t1; ++t) {
        const uint64_t width = tileWidth(t);
        // With cacheRow 40, row 48 of a 512-byte tile is 4096 bytes into that tile's part.
        const uint8_t* from = tile + (firstRow - cacheRow) * width;
        uint8_t* to = rows + t * tileBytes;
        for (uint64_t i = 0; i < count; ++i, from += width, to += bytesPerRow) std::memcpy(to, from, width);
        // Steps over all the cached rows of the tile, not just the `count` copied.
        tile += cacheRows * width;
    }
    return 0;
}

}  // namespace LumImgLib
