// The adaptive scaler: the upscale engine behind the Scaler interface.
#include "imagelib/scaler/AdaptiveScaler.h"

#include <limits>

#include "imagelib/upscale/Upscale.h"

namespace LumImgLib {

namespace {

// Adapts the upscale engine to the Scaler interface, with one engine state behind the handle as
// all the shared state. A reset replaces that state after checking format and sizes; the row
// planners and the scaling call then pass it to the engine. Until a reset has set the handle,
// planners answer 0 and scaling fails.
constexpr uint32_t kInt32Max = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());

// Negative engine answers become 0; a bare cast would turn -1 into 4294967295 rows.
uint32_t NonNegative(int32_t v) {
    return v < 0 ? 0 : static_cast<uint32_t>(v);
}

// Clamps instead of wrapping: 3000000000 rows become 2147483647, not a negative count.
int32_t ToEngineCount(uint32_t v) {
    return v > kInt32Max ? std::numeric_limits<int32_t>::max() : int32_t(v);
}

}  // namespace

AdaptiveScaler::AdaptiveScaler() : handle(nullptr) {}

AdaptiveScaler::~AdaptiveScaler() {
    handle = FreeUpscale(handle);
}

Status AdaptiveScaler::doReset(const ImageFormat& newFormat, uint32_t sw, uint32_t sh, uint32_t dw,
                               uint32_t dh) {
    // Released before any check, so a refused reset does not keep the state of the earlier format.
    handle = FreeUpscale(handle);
    if (newFormat.bitsPerChannel / 8 != 1) return StatusNotSupported;
    int32_t bitsPerPixel;
    switch (newFormat.colorSpace) {
        case ColorSpaceGray:
            bitsPerPixel = 8;
            break;
        case ColorSpaceRGB:
        case ColorSpaceBGR:
            bitsPerPixel = 24;
            break;
        default:
            return StatusNotSupported;
    }
    const uint64_t s = newFormat.rowBytes(sw);
    const uint64_t d = newFormat.rowBytes(dw);
    // The engine counts in signed 32 bits.
    if (sw > kInt32Max || sh > kInt32Max || dw > kInt32Max || dh > kInt32Max || s > kInt32Max ||
        d > kInt32Max) {
        // Row bytes can overflow where the width does not: 800000000 RGB pixels need at least
        // 2400000000 bytes. Checking here keeps the casts below from changing a value.
        return StatusMisuse;
    }
    switch (InitUpscale(int32_t(sw), int32_t(sh), int32_t(s), int32_t(dw), int32_t(dh), int32_t(d),
                        bitsPerPixel, UpscaleEdgeDirected, &handle)) {
        case UpscaleOk:
            return StatusOk;
        case UpscaleBadArgument:
            return StatusMisuse;
        default:
            return StatusUnknownError;
    }
}

uint32_t AdaptiveScaler::getDestScanlinesForSourceMemoryLimit(uint32_t bytes) {
    return handle == nullptr ? 0 : NonNegative(GetOutBufScanlinesNumForInBufMemoryLimit(bytes, handle));
}

uint32_t AdaptiveScaler::getDestScanlinesForSourceAndDestMemoryLimit(uint32_t bytes) {
    return handle == nullptr ? 0 : NonNegative(GetOutBufScanlinesNumForInAndOutBufMemoryLimit(bytes, handle));
}

uint32_t AdaptiveScaler::getSourceScanlinesNeeded(uint32_t destRows) {
    return handle == nullptr ? 0 : NonNegative(GetRequiredInBufScanlinesNum(ToEngineCount(destRows), handle));
}

bool AdaptiveScaler::scaleScanlines(const uint8_t* source, uint32_t sourceRows, uint32_t destRows,
                                    uint8_t* dest, uint32_t& produced) {
    produced = 0;
    // An oversized source count is refused, while destRows is clamped.
    if (handle == nullptr || sourceRows > kInt32Max) return false;
    const int32_t written =
        NextChunkUpscale(source, int32_t(sourceRows), dest, ToEngineCount(destRows), handle);
    // A negative count means failure, and produced keeps its 0.
    if (written < 0) return false;
    produced = uint32_t(written);
    return true;
}

}  // namespace LumImgLib
