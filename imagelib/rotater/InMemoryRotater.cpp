// Band-by-band rotation into the caller's memory. See InMemoryRotater.h.
#include "imagelib/rotater/InMemoryRotater.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imagelib/core/Log.h"

namespace LumImgLib {

namespace {

// Source rows taken together by a quarter turn: each output row then gets
// that many neighbouring pixels in one go, and the rows' pixels are read
// from a few cache lines at a time.
constexpr uint32_t kTurnRows = 16;

// The pixel moves of one rotateScanlines call, for pixels of P bytes (a
// constant for the common sizes, so that each move is a plain load and
// store; 0 for any other size, given at run time as `bytes`).
template <size_t P>
struct PixelMoves {
    static void copy(uint8_t* to, const uint8_t* from, size_t bytes) {
        std::memcpy(to, from, P != 0 ? P : bytes);
    }

    // Quarter turn clockwise: pixel j of source row i goes to output row j
    // (`outStride` apart), at column `lastColumn` - i. Source rows are
    // `inStride` apart.
    static void turn90(uint8_t* target, size_t outStride, size_t lastColumn, const uint8_t* rows,
                       size_t inStride, uint32_t count, uint32_t columns, size_t bytes) {
        const size_t p = P != 0 ? P : bytes;
        for (uint32_t i0 = 0; i0 < count; i0 += kTurnRows) {
            const uint32_t n = std::min(kTurnRows, count - i0);
            // Source rows i0 .. i0 + n - 1 fill columns lastColumn - i0 - n + 1
            // .. lastColumn - i0 of each output row, the last row first.
            const size_t first = (lastColumn - i0 - (n - 1)) * p;
            for (uint32_t j = 0; j < columns; ++j) {
                uint8_t* out = target + size_t(j) * outStride + first;
                const uint8_t* in = rows + size_t(i0 + n - 1) * inStride + size_t(j) * p;
                for (uint32_t k = 0; k < n; ++k, out += p, in -= inStride) copy(out, in, p);
            }
        }
    }

    // Quarter turn counter-clockwise: pixel j of source row i goes to output
    // row `lastRow` - j, at column `firstColumn` + i.
    static void turn270(uint8_t* target, size_t outStride, uint32_t lastRow, size_t firstColumn,
                        const uint8_t* rows, size_t inStride, uint32_t count, uint32_t columns,
                        size_t bytes) {
        const size_t p = P != 0 ? P : bytes;
        for (uint32_t i0 = 0; i0 < count; i0 += kTurnRows) {
            const uint32_t n = std::min(kTurnRows, count - i0);
            for (uint32_t j = 0; j < columns; ++j) {
                uint8_t* out = target + size_t(lastRow - j) * outStride + (firstColumn + i0) * p;
                const uint8_t* in = rows + size_t(i0) * inStride + size_t(j) * p;
                for (uint32_t k = 0; k < n; ++k, out += p, in += inStride) copy(out, in, p);
            }
        }
    }

    // Half turn of one row of `width` pixels.
    static void reverse(uint8_t* out, const uint8_t* in, uint32_t width, size_t bytes) {
        const size_t p = P != 0 ? P : bytes;
        uint8_t* to = out + size_t(width) * p;
        for (uint32_t j = 0; j < width; ++j, in += p) {
            to -= p;
            copy(to, in, p);
        }
    }
};

// Calls `f` with the PixelMoves for pixels of `bytes` bytes.
template <typename F>
void WithPixelMoves(size_t bytes, F f) {
    switch (bytes) {
        case 1:
            return f(PixelMoves<1>());
        case 2:
            return f(PixelMoves<2>());
        case 3:
            return f(PixelMoves<3>());
        case 4:
            return f(PixelMoves<4>());
        case 6:
            return f(PixelMoves<6>());
        case 8:
            return f(PixelMoves<8>());
        default:
            return f(PixelMoves<0>());
    }
}

}  // namespace

InMemoryRotater::InMemoryRotater(const ImageFormat& f, uint32_t width, uint32_t height, Rotation r)
    : format(f),
      sourceWidth(width),
      sourceHeight(height),
      rotation(r),
      outWidth(width),
      outHeight(height),
      outRowsDone(0),
      started(false),
      target(nullptr),
      sourceRowsTaken(0),
      sourceRowsExpected(0),
      stepRows(0),
      stepColumns(0) {
    RotateDimensions(outWidth, outHeight, rotation);
}

bool InMemoryRotater::getSourceInputs(uint32_t n, uint32_t& rowsToSkip, uint32_t& rowsToRead,
                                      uint32_t& firstColumn, uint32_t& columns) const {
    const uint32_t d = outRowsDone;
    const uint32_t k = std::min(n, outHeight - d);
    switch (rotation) {
        case Rotation0:
            rowsToSkip = d, rowsToRead = k, firstColumn = 0, columns = sourceWidth;
            return true;
        case Rotation90:
            rowsToSkip = 0, rowsToRead = sourceHeight, firstColumn = d, columns = k;
            return true;
        case Rotation180:
            rowsToSkip = sourceHeight - d - k, rowsToRead = k, firstColumn = 0, columns = sourceWidth;
            return true;
        case Rotation270:
            rowsToSkip = 0, rowsToRead = sourceHeight, firstColumn = sourceWidth - d - k, columns = k;
            return true;
        default:
            return false;
    }
}

bool InMemoryRotater::startRotateScanlines(uint8_t* newTarget, uint32_t n) {
    if (started) {
        LogError("startRotateScanlines", "Rotation already started or not finished, ignoring");
        return false;
    }
    uint32_t skip, rows, first, columns;
    if (!getSourceInputs(n, skip, rows, first, columns)) return false;
    if (rotation != Rotation0 && format.bytesPerPixel() == 0) return false;
    const uint32_t k = std::min(n, outHeight - outRowsDone);
    if (newTarget == nullptr && k > 0) return false;
    started = true;
    target = newTarget;
    sourceRowsTaken = 0;
    stepRows = k;
    sourceRowsExpected = rows;
    stepColumns = columns;
    return true;
}

bool InMemoryRotater::rotateScanlines(const uint8_t* rows, uint32_t count) {
    if (!started) {
        LogError("rotateScanlines", "Rotation not started, ignoring");
        return false;
    }
    if (count == 0) return true;
    if (sourceRowsTaken >= sourceRowsExpected) {
        LogError("rotateScanlines", "All source scanlines processed, ignoring");
        return false;
    }
    if (count > sourceRowsExpected - sourceRowsTaken) {
        LogError("rotateScanlines", "Extra source scanlines passed, ignoring");
        return false;
    }
    if (rows == nullptr) return false;

    const size_t d = static_cast<size_t>(format.rowBytes(outWidth));
    const size_t r = static_cast<size_t>(format.rowBytes(stepColumns));
    const size_t p = format.bytesPerPixel();
    const uint32_t t = sourceRowsTaken;
    switch (rotation) {
        case Rotation0:
            for (uint32_t i = 0; i < count; ++i)
                std::memcpy(target + size_t(t + i) * d, rows + size_t(i) * r, r);
            break;
        case Rotation90:
            WithPixelMoves(p, [&](auto moves) {
                moves.turn90(target, d, size_t(outWidth - 1 - t), rows, r, count, stepColumns, p);
            });
            break;
        case Rotation180:
            WithPixelMoves(p, [&](auto moves) {
                for (uint32_t i = 0; i < count; ++i) {
                    moves.reverse(target + size_t(sourceRowsExpected - 1 - (t + i)) * d, rows + size_t(i) * r,
                                  sourceWidth, p);
                }
            });
            break;
        case Rotation270:
            WithPixelMoves(p, [&](auto moves) {
                moves.turn270(target, d, stepRows - 1, size_t(t), rows, r, count, stepColumns, p);
            });
            break;
        default:
            return false;
    }
    sourceRowsTaken += count;
    return true;
}

bool InMemoryRotater::finishRotateScanlines(uint32_t& produced) {
    if (!started) {
        LogError("finishRotateScanlines", "Rotation not started, ignoring");
        return false;
    }
    if (sourceRowsTaken < sourceRowsExpected) {
        LogError("finishRotateScanlines",
                 "Rotation step finished with only " + std::to_string(sourceRowsTaken) + " out of " +
                     std::to_string(sourceRowsExpected) + " source scanlines passed");
        return false;
    }
    produced = stepRows;
    outRowsDone += stepRows;
    started = false;
    target = nullptr;
    sourceRowsTaken = sourceRowsExpected = stepRows = stepColumns = 0;
    return true;
}

}  // namespace LumImgLib
