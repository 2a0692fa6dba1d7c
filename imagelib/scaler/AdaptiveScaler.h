// A scaler over the upscale engine's edge-directed method, for 8-bit gray and
// 24-bit RGB or BGR rows: sharper enlargements than the bilinear scaler, at
// more cost. The engine's planners answer the scaler's questions.
#pragma once

#include <cstdint>

#include "imagelib/core/Noncopyable.h"
#include "imagelib/scaler/Scaler.h"

namespace LumImgLib {

struct UpscaleState;

class AdaptiveScaler : public Scaler, private Noncopyable {
  public:
    AdaptiveScaler();
    ~AdaptiveScaler() override;

    // The engine's answers; 0 where the engine has none (before a reset, or
    // for 0 rows).
    uint32_t getDestScanlinesForSourceMemoryLimit(uint32_t bytes) override;
    uint32_t getDestScanlinesForSourceAndDestMemoryLimit(uint32_t bytes) override;
    uint32_t getSourceScanlinesNeeded(uint32_t destRows) override;
    bool scaleScanlines(const uint8_t* source, uint32_t sourceRows, uint32_t destRows, uint8_t* dest,
                        uint32_t& produced) override;

  protected:
    // 3 for formats other than 8-bit gray, RGB and BGR; the engine's
    // argument and memory failures as 2 and 1.
    Status doReset(const ImageFormat& format, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destWidth,
                   uint32_t destHeight) override;

  private:
    UpscaleState* handle;  // the engine's state; null when none
};

}  // namespace LumImgLib
