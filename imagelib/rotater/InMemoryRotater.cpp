// Band-by-band rotation into the caller's memory. See InMemoryRotater.h.
#include "imagelib/rotater/InMemoryRotater.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "imagelib/core/Log.h"

namespace LumImgLib {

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
            for (uint32_t i = 0; i < count; ++i) {
                const size_t column = size_t(outWidth - 1 - (t + i)) * p;
                for (uint32_t j = 0; j < stepColumns; ++j) {
                    std::memcpy(target + size_t(j) * d + column, rows + size_t(i) * r + size_t(j) * p, p);
                }
            }
            break;
        case Rotation180:
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t* out = target + size_t(sourceRowsExpected - 1 - (t + i)) * d;
                const uint8_t* in = rows + size_t(i) * r;
                for (uint32_t j = 0; j < sourceWidth; ++j) {
                    std::memcpy(out + size_t(sourceWidth - 1 - j) * p, in + size_t(j) * p, p);
                }
            }
            break;
        case Rotation270:
            for (uint32_t i = 0; i < count; ++i) {
                const size_t column = size_t(t + i) * p;
                for (uint32_t j = 0; j < stepColumns; ++j) {
                    std::memcpy(target + size_t(stepRows - 1 - j) * d + column,
                                rows + size_t(i) * r + size_t(j) * p, p);
                }
            }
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
