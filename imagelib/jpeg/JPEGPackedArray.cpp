#include "imagelib/jpeg/JPEGPackedArray.h"

#include <algorithm>
#include <limits>

#include "imagelib/jpeg/JPEGBlockPacking.h"
#include "imagelib/jpeg/JPEGLib.h"
#include "imagelib/jpeg/JPEGStreamCalls.h"

namespace LumImgLib {

namespace {
// Positions of an IOStream are 32-bit: the last byte a chunk may occupy.
constexpr uint64_t kStreamLimit = std::numeric_limits<uint32_t>::max();
}  // namespace

uint64_t JPEGPackedArray::IndexBytes(uint64_t rows, uint64_t rowBytes, uint64_t tileBytes) {
    return (rowBytes + tileBytes - 1) / tileBytes * rows * sizeof(uint16_t);
}

JPEGPackedArray::JPEGPackedArray(uint64_t rows, uint64_t rowBytes_, uint64_t tileBytes_,
                                 uint64_t bufferBytes_, uint64_t* appendPoint_)
    : JPEGColumnArray(rows, rowBytes_, tileBytes_),
      bufferBytes(
          std::max<uint64_t>(bufferBytes_, tileBytes_ / kBlockBytes * kMaxPackedBlockBytes + kPackingSlack)),
      appendPoint(appendPoint_),
      rowsWritten(0),
      sizes(static_cast<size_t>(tileCount() * rows), 0) {}

bool JPEGPackedArray::getBuffer(uint64_t pieceCount) {
    try {
        if (buffer.size() < bufferBytes) buffer.resize(static_cast<size_t>(bufferBytes));
        if (chunks.capacity() == chunks.size()) chunks.reserve(chunks.size() * 2 + 16);
        if (pieces.capacity() < pieceCount) pieces.reserve(static_cast<size_t>(pieceCount));
    } catch (...) {
        return false;
    }
    return true;
}

int JPEGPackedArray::doWrite(IOStream& stream, const uint8_t* rows, uint64_t firstRow, uint64_t count) {
    if (firstRow != rowsWritten || !getBuffer(0)) return JERR_TFILE_WRITE;
    const Chunk chunk{firstRow, count, *appendPoint};
    if (!CallbackSeekTo(stream, chunk.offset)) return JERR_TFILE_SEEK;
    const uint64_t maxPiece = tileBytes / kBlockBytes * kMaxPackedBlockBytes;
    uint64_t end = chunk.offset, held = 0;  // end: where the buffer's bytes go
    // Writes what the buffer holds, as long as it ends within a stream's
    // 32-bit range.
    auto flush = [&]() {
        if (end > kStreamLimit || held > kStreamLimit - end) return false;
        if (!CallbackWrite(stream, buffer.data(), static_cast<uint32_t>(held))) return false;
        end += held;
        held = 0;
        return true;
    };
    for (uint64_t t = 0; t < tileCount(); ++t) {
        const size_t blocks = static_cast<size_t>(tileWidth(t) / kBlockBytes);
        for (uint64_t r = 0; r < count; ++r) {
            if (held + maxPiece + kPackingSlack > bufferBytes && !flush()) return JERR_TFILE_WRITE;
            const size_t packed =
                PackBlocks(rows + r * bytesPerRow + t * tileBytes, blocks, buffer.data() + held);
            sizes[static_cast<size_t>(t * rowCount + firstRow + r)] = static_cast<uint16_t>(packed);
            held += packed;
        }
    }
    if (held > 0 && !flush()) return JERR_TFILE_WRITE;
    chunks.push_back(chunk);  // the capacity was reserved by getBuffer
    *appendPoint = end;
    rowsWritten += count;
    return 0;
}

// The rows [from, to) of the tiles [firstTile, endTile) of one chunk: its
// pieces in the stream's order, read in as few ranges of the buffer's size
// as hold them.
int JPEGPackedArray::readChunk(IOStream& stream, const Chunk& chunk, uint8_t* rows, uint64_t firstRow,
                               uint64_t from, uint64_t to, uint64_t firstTile, uint64_t endTile) {
    pieces.clear();
    uint64_t at = chunk.offset;  // the stream position of tile t, row r of the chunk
    const uint64_t chunkEnd = chunk.firstRow + chunk.rows;
    for (uint64_t t = 0; t < endTile; ++t) {
        for (uint64_t r = chunk.firstRow; r < chunkEnd; ++r) {
            const uint64_t bytes = size(t, r);
            if (t >= firstTile && r >= from && r < to) pieces.push_back(Piece{at, bytes, t, r});
            at += bytes;
        }
    }
    for (size_t i = 0; i < pieces.size();) {
        // One piece always fits the buffer; more while their range does.
        const uint64_t start = pieces[i].offset;
        size_t j = i + 1;
        while (j < pieces.size() && pieces[j].offset + pieces[j].bytes - start + kPackingSlack <= bufferBytes)
            ++j;
        const uint64_t end = pieces[j - 1].offset + pieces[j - 1].bytes;
        if (!CallbackSeekTo(stream, start)) return JERR_TFILE_SEEK;
        if (!CallbackReadAll(stream, buffer.data(), static_cast<uint32_t>(end - start)))
            return JERR_TFILE_READ;
        for (; i < j; ++i) {
            const Piece& p = pieces[i];
            if (!UnpackBlocks(buffer.data() + (p.offset - start), static_cast<size_t>(p.bytes),
                              static_cast<size_t>(tileWidth(p.tile) / kBlockBytes),
                              rows + (p.row - firstRow) * bytesPerRow + p.tile * tileBytes)) {
                return JERR_TFILE_READ;
            }
        }
    }
    return 0;
}

int JPEGPackedArray::doRead(IOStream& stream, uint8_t* rows, uint64_t firstRow, uint64_t count, uint64_t t0,
                            uint64_t t1) {
    if (count > rowsWritten || firstRow > rowsWritten - count) return JERR_TFILE_READ;
    // The chunk holding firstRow, then those after it up to the last row.
    auto it = std::upper_bound(chunks.begin(), chunks.end(), firstRow,
                               [](uint64_t row, const Chunk& c) { return row < c.firstRow; });
    if (it == chunks.begin()) return JERR_TFILE_READ;
    --it;
    for (const uint64_t end = firstRow + count; it != chunks.end() && it->firstRow < end; ++it) {
        const uint64_t from = std::max(firstRow, it->firstRow);
        const uint64_t to = std::min(end, it->firstRow + it->rows);
        if (!getBuffer((to - from) * (t1 - t0))) return JERR_TFILE_READ;
        const int code = readChunk(stream, *it, rows, firstRow, from, to, t0, t1);
        if (code != 0) return code;
    }
    return 0;
}

}  // namespace LumImgLib
