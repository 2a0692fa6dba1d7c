// The scaler interface: turns source rows into destination rows of another
// size, band by band, so that a whole image never has to be in memory.
//
// The image reader drives one scaler per image: reset it with the sizes, ask
// how many destination rows fit its memory limit, ask how many new source
// rows the next destination rows need, and hand exactly those rows to
// scaleScanlines. Source rows are passed once each, in order from the top.
// Rows are in the scaler's format, each rowBytes(width) long.
#pragma once

#include <cstdint>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/Status.h"

namespace LumImgLib {

class Scaler {
  public:
    virtual ~Scaler() {}

    // Destination rows whose source rows fit in `bytes` (all rows for 0).
    virtual uint32_t getDestScanlinesForSourceMemoryLimit(uint32_t bytes) = 0;
    // Destination rows whose source and destination rows together fit in `bytes`.
    virtual uint32_t getDestScanlinesForSourceAndDestMemoryLimit(uint32_t bytes) = 0;
    // New source rows to pass for the next `destRows` destination rows.
    virtual uint32_t getSourceScanlinesNeeded(uint32_t destRows) = 0;
    // Scales `sourceRows` new source rows (the count getSourceScanlinesNeeded
    // gave for `destRows`) into at most `destRows` rows at `dest`; `produced`
    // says how many. False when the rows are not the ones asked for or the
    // scaler cannot go on.
    virtual bool scaleScanlines(const uint8_t* source, uint32_t sourceRows, uint32_t destRows, uint8_t* dest,
                                uint32_t& produced) = 0;

    // Prepares the scaling of one image; called before every read of it. On
    // failure the scaler is left uninitialised with its default fields.
    Status reset(const ImageFormat& format, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destWidth,
                 uint32_t destHeight);

    bool isInitialised() const { return initialised; }
    const ImageFormat& getFormat() const { return format; }
    uint32_t getSourceWidth() const { return sourceWidth; }
    uint32_t getSourceHeight() const { return sourceHeight; }
    uint32_t getDestWidth() const { return destWidth; }
    uint32_t getDestHeight() const { return destHeight; }

  protected:
    Scaler() : initialised(false), sourceWidth(0), sourceHeight(0), destWidth(0), destHeight(0) {}

    virtual Status doReset(const ImageFormat& format, uint32_t sourceWidth, uint32_t sourceHeight,
                           uint32_t destWidth, uint32_t destHeight) = 0;

    bool initialised;
    ImageFormat format;
    uint32_t sourceWidth;
    uint32_t sourceHeight;
    uint32_t destWidth;
    uint32_t destHeight;
};

}  // namespace LumImgLib
