// The rows a decoder keeps for the walks over its image after the first. A
// reader rotating under "Reread input" walks the image from the top once
// for every band of output; a decoder whose restart would decode its input
// again instead keeps each row once it has decoded it, whole and as it
// made it (before the conversion into the destination format, so a one-bit
// page stays one bit a pixel), in the caller's reread stream, a temporary
// file, and later walks read back only the columns they ask for.
//
// A walk for a quarter turn takes a narrow strip of columns of every row,
// and a row at a time from a file would cost a seek and a read for a few
// bytes. The rows are therefore laid out in groups of rows, and each
// group's rows in tiles of columns: a group holds its rows' first tile one
// row after another, then their second tile, and so on, so that one read
// brings the strip of a whole group and a full-width band of rows is still
// read straight through. A group goes to the stream once it is complete;
// until then its rows are served from memory. In memory there are at most
// two groups (the one being filled and the tiles read last) and one span of
// a row, within the bytes the owner allows.
//
// The stream is read and written through one position: the store seeks
// whenever it turns from writing to reading or back, as the C library's
// files require.
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/core/Status.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class RereadRowStore {
  public:
    RereadRowStore();

    // Starts an empty store for `height` rows of `width` pixels in `format`
    // (each format.rowBytes(width) long) in `stream`, written from its
    // beginning, whose two groups take at most `memoryBytes` (one row a
    // group at least). False, and nothing kept, when the rows would pass
    // the stream's 32-bit positions or the memory cannot be had.
    bool start(const SharedPtr<IOStream>& stream, const ImageFormat& format, uint32_t width, uint32_t height,
               uint64_t memoryBytes);
    // Lets go of the stream and keeps nothing more; the span handed out
    // last stays valid until the next start or clear.
    void stop();
    // stop(), and the memory freed.
    void clear();

    bool active() const { return static_cast<bool>(stream); }
    // Rows kept, from the page's first.
    uint32_t rows() const;

    // Appends the next row (rowBytes long); the caller appends no more rows
    // than the page has. False when the stream refused the group it
    // completed.
    bool append(const uint8_t* row);
    // Hands what was written to the stream's storage before it is read
    // back. False when the stream refuses (a write that fails late).
    bool flush();
    // Columns [x, x + columns) of kept row `row` (the caller keeps both
    // inside what was kept): `pixels` points at them, the first pixel at the
    // start of a byte, until the next call. 4 for a refused seek or read, 1
    // for a group shorter than it was written.
    Status readSpan(uint32_t row, uint32_t x, uint32_t columns, const uint8_t*& pixels);
    // The same columns of a whole row in the store's form held in memory:
    // inside the row itself, or shifted into the store's span where a
    // one-bit window starts inside a byte.
    const uint8_t* spanOf(const uint8_t* row, uint32_t x, uint32_t columns);

  private:
    uint32_t rowsOfGroup(uint32_t group) const;
    uint64_t tileLength(uint32_t tile) const;
    bool writeGroup();
    // Reads tiles [first, last] of a written group into `loaded`.
    Status loadTiles(uint32_t group, uint32_t first, uint32_t last);
    // Moves the stream to `target`; `write` says what comes next.
    bool seekTo(uint64_t target, bool write);

    SharedPtr<IOStream> stream;
    uint32_t bitsPerPixel;
    uint64_t rowBytes;
    uint32_t height;
    uint32_t groupRows;  // rows of every group but perhaps the last
    uint64_t tileBytes;  // bytes of every tile of a row but perhaps the last
    uint32_t groupsWritten;
    uint32_t pendingRows;          // rows of the next group, held in `pending`
    std::vector<uint8_t> pending;  // those rows, one after another
    // Tiles [loadedFirst, loadedLast] of group loadedGroup as read, when
    // loadedValid; also the place where a group is laid out for writing.
    std::vector<uint8_t> loaded;
    bool loadedValid;
    uint32_t loadedGroup, loadedFirst, loadedLast;
    std::vector<uint8_t> span;
    uint64_t position;  // the stream's position while it is known
    bool known;         // false after a failure: the next access seeks from the start
    bool writing;       // the last access wrote
};

}  // namespace LumImgLib
