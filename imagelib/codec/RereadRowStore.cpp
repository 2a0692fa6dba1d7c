/*
 * Keeps a page's rows in a stream and gives back any span of columns without reading whole rows.
 * Appended rows collect in pending until a group is full; the group is then written tile by tile,
 * each tile holding a narrow column range of all the group's rows. readSpan takes recent rows from
 * pending and older ones from the tiles in loaded, fetching those from the stream when needed.
 * start must succeed before rows go in, and reads and writes share one tracked stream position.
 */
#include "imagelib/codec/RereadRowStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

namespace {
// A row is cut into about this many tiles, so that a strip of a few columns
// reads a small part of each group's rows.
constexpr uint64_t kTilesPerRow = 64;
// Tiles narrower than this would only add pieces to copy.
constexpr uint64_t kMinTileBytes = 16;
}  // namespace

RereadRowStore::RereadRowStore()
    : bitsPerPixel(0),
      rowBytes(0),
      height(0),
      groupRows(1),
      tileBytes(1),
      groupsWritten(0),
      pendingRows(0),
      loadedValid(false),
      loadedGroup(0),
      loadedFirst(0),
      loadedLast(0),
      position(0),
      known(false),
      writing(false) {}

bool RereadRowStore::start(const SharedPtr<IOStream>& target, const ImageFormat& format, uint32_t width,
                           uint32_t rowCount, uint64_t memoryBytes) {
    clear();
    const uint64_t bytes = format.rowBytes(width);
    // The stream's positions are 32-bit.
    if (!target || bytes == 0 || rowCount == 0 || bytes > std::numeric_limits<uint32_t>::max() / rowCount)
        return false;
    // Half the memory goes to pending and half to loaded, with one row as the minimum even when
    // that exceeds the limit. With 512 KiB and rows of 620 bytes, 262144 / 620 gives groups of 422
    // rows.
    const uint64_t rows = std::min<uint64_t>(std::max<uint64_t>(memoryBytes / 2 / bytes, 1), rowCount);
    try {
        pending.resize(static_cast<size_t>(rows * bytes));
        loaded.resize(static_cast<size_t>(rows * bytes));
        span.resize(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
        clear();
        return false;
    }
    stream = target;
    bitsPerPixel = format.bitsPerPixel();
    rowBytes = bytes;
    height = rowCount;
    groupRows = static_cast<uint32_t>(rows);
    // Rows of 620 bytes would give tiles of 10 bytes, so the minimum of 16 applies: 39 tiles, the
    // last one 12 bytes long.
    tileBytes = std::min(bytes, std::max(kMinTileBytes, (bytes + kTilesPerRow - 1) / kTilesPerRow));
    // Where the stream stands on arrival is unknown, so the first seek goes through its beginning.
    known = false;
    return true;
}

// Leaves the buffers allocated, so a span already handed out by readSpan still points at live
// memory; clear() ends that.
void RereadRowStore::stop() {
    stream.reset();
    groupsWritten = 0;
    pendingRows = 0;
    loadedValid = false;
}

void RereadRowStore::clear() {
    stop();
    // Swapping with an empty vector gives the memory back, which resizing to zero would not.
    std::vector<uint8_t>().swap(pending);
    std::vector<uint8_t>().swap(loaded);
    std::vector<uint8_t>().swap(span);
}

uint32_t RereadRowStore::rows() const {
    // The last group may be short, hence the limit: 1000 rows in groups of 422 fill three groups,
    // and 3 * 422 = 1266 is cut to 1000.
    const uint64_t written = std::min<uint64_t>(uint64_t{groupsWritten} * groupRows, height);
    return static_cast<uint32_t>(written) + pendingRows;
}

// The group must begin within the page, as the subtraction is unsigned. Of 1000 rows in groups of
// 422, group 2 holds 1000 - 844 = 156.
uint32_t RereadRowStore::rowsOfGroup(uint32_t group) const {
    const uint64_t first = uint64_t{group} * groupRows;
    return static_cast<uint32_t>(std::min<uint64_t>(groupRows, height - first));
}

uint64_t RereadRowStore::tileLength(uint32_t tile) const {
    return std::min(tileBytes, rowBytes - tile * tileBytes);
}

bool RereadRowStore::seekTo(uint64_t target, bool write) {
    // A file read after a write, or written after a read, must be sought
    // in between, even where it stands.
    if (known && target == position && write == writing) return true;
    bool ok;
    if (known && target >= position) {
        ok = target > position ? SeekForward(*stream, target - position) : stream->seek(SeekCurrent, 0);
    } else {
        ok = stream->seek(SeekBegin, 0) && SeekForward(*stream, target);
    }
    // After a failed seek the position is no longer trusted, and the next call starts again from
    // the beginning.
    known = ok;
    position = target;
    writing = write;
    return ok;
}

// Copies the row, so the caller may reuse its memory at once. The row that completes a group, or
// the page's short last group, triggers the write, and a failure of that write is returned here.
bool RereadRowStore::append(const uint8_t* row) {
    if (!active()) return false;
    std::memcpy(pending.data() + pendingRows * rowBytes, row, static_cast<size_t>(rowBytes));
    ++pendingRows;
    return pendingRows < rowsOfGroup(groupsWritten) || writeGroup();
}

bool RereadRowStore::writeGroup() {
    const uint32_t rowsIn = pendingRows;
    const uint64_t bytes = rowsIn * rowBytes;  // within 32 bits, as the whole page is
    const uint32_t tiles = static_cast<uint32_t>((rowBytes + tileBytes - 1) / tileBytes);
    const uint8_t* out = pending.data();
    // A single row, or rows of a single tile, already lie in tile order and go out directly from
    // pending. Otherwise 422 rows with 16-byte tiles put tile 1 at offset 6752 of the group, so a
    // strip one tile wide costs 6752 bytes to read instead of 261640.
    if (rowsIn > 1 && tiles > 1) {
        // The group's rows tile after tile, in the buffer of loaded tiles.
        loadedValid = false;
        uint8_t* at = loaded.data();
        for (uint32_t t = 0; t < tiles; ++t) {
            const size_t length = static_cast<size_t>(tileLength(t));
            for (uint32_t r = 0; r < rowsIn; ++r, at += length)
                std::memcpy(at, pending.data() + r * rowBytes + t * tileBytes, length);
        }
        out = loaded.data();
    }
    if (!seekTo(uint64_t{groupsWritten} * groupRows * rowBytes, true)) return false;
    if (!stream->write(out, static_cast<uint32_t>(bytes))) {
        known = false;
        return false;
    }
    position += bytes;
    ++groupsWritten;
    pendingRows = 0;
    return true;
}

// Rows still in pending are not written by this; readSpan serves them from memory.
bool RereadRowStore::flush() {
    return active() && stream->flush();
}

Status RereadRowStore::loadTiles(uint32_t group, uint32_t first, uint32_t last) {
    loadedValid = false;
    const uint64_t rowsIn = rowsOfGroup(group);
    // Every group before this one is full, and so is every tile before `first`, so the offset
    // needs no table. Only the page's last group has fewer rows and only a row's last tile fewer
    // bytes.
    const uint64_t offset = uint64_t{group} * groupRows * rowBytes + rowsIn * first * tileBytes;
    const uint64_t length =
        rowsIn * (std::min((uint64_t{last} + 1) * tileBytes, rowBytes) - first * tileBytes);
    if (!seekTo(offset, false)) return StatusIOError;
    uint32_t got = 0;
    if (!ReadFully(*stream, loaded.data(), static_cast<uint32_t>(length), got)) {
        known = false;
        return StatusIOError;
    }
    // A short read still leaves the position known, so it is advanced by what arrived before the
    // shortage is reported.
    position += got;
    if (got < length) return StatusUnknownError;
    loadedValid = true;
    loadedGroup = group;
    loadedFirst = first;
    loadedLast = last;
    return StatusOk;
}

// Needs a row below rows(), at least one column, and a span inside the width. The result starts at
// a byte boundary and points into pending or span, so it must be used before the store is called
// again.
Status RereadRowStore::readSpan(uint32_t row, uint32_t x, uint32_t columns, const uint8_t*& pixels) {
    pixels = span.data();
    if (!active()) return StatusMisuse;
    const uint32_t written = rows() - pendingRows;
    if (row >= written) {
        pixels = spanOf(pending.data() + (row - written) * rowBytes, x, columns);
        return StatusOk;
    }
    const uint64_t startBit = uint64_t{x} * bitsPerPixel;
    const uint64_t start = startBit / 8;
    const uint32_t shift = static_cast<uint32_t>(startBit % 8);
    const uint64_t bits = uint64_t{columns} * bitsPerPixel;
    // With 1 bit a pixel, x = 13 and 10 columns start in byte 1 with shift 5 and end at 1 + (5 +
    // 10 + 7) / 8 = 3, so bytes 1 and 2 are gathered.
    const uint64_t end = start + (shift + bits + 7) / 8;  // within the row
    const uint32_t group = row / groupRows;
    const uint32_t first = static_cast<uint32_t>(start / tileBytes);
    const uint32_t last = static_cast<uint32_t>((end - 1) / tileBytes);
    // Successive rows of one strip find their tiles already loaded, so the stream is read once per
    // group.
    if (!loadedValid || loadedGroup != group || first < loadedFirst || last > loadedLast) {
        const Status st = loadTiles(group, first, last);
        if (st != StatusOk) return st;
    }
    // The row's piece of each tile, gathered into the span.
    const uint64_t rowsIn = rowsOfGroup(group);
    const uint64_t inGroup = row % groupRows;
    uint8_t* out = span.data();
    for (uint64_t at = start; at < end;) {
        const uint32_t tile = static_cast<uint32_t>(at / tileBytes);
        const uint64_t length = tileLength(tile);
        const uint64_t inTile = at - tile * tileBytes;
        const uint64_t take = std::min(end - at, length - inTile);
        // Offsets count from loadedFirst, which may lie before this span's first tile. For row 3
        // of a 422-row group, byte 40 is byte 8 of tile 2; with tile 1 loaded first it lies at
        // 6752 + 3 * 16 + 8 = 6808.
        const uint64_t from = (tile - loadedFirst) * rowsIn * tileBytes + inGroup * length + inTile;
        std::memcpy(out, loaded.data() + from, static_cast<size_t>(take));
        out += take;
        at += take;
    }
    // Shifts the gathered bits within the span itself, so CopyBits has to accept the same memory
    // as source and destination.
    if (shift != 0) CopyBits(span.data(), static_cast<size_t>(end - start), shift, bits, span.data());
    return StatusOk;
}

const uint8_t* RereadRowStore::spanOf(const uint8_t* row, uint32_t x, uint32_t columns) {
    const uint64_t startBit = uint64_t{x} * bitsPerPixel;
    // A span starting on a whole byte is returned in place without a copy: at 1 bit a pixel x = 16
    // points at byte 2, while x = 13 has to be shifted into span.
    if (startBit % 8 == 0) return row + startBit / 8;
    CopyBits(row, static_cast<size_t>(rowBytes), startBit, uint64_t{columns} * bitsPerPixel, span.data());
    return span.data();
}

}  // namespace LumImgLib
