// The source of a custom image's pixels, implemented by the embedding
// application. The library only borrows it: it never creates or deletes
// one, and the application keeps it alive for the whole job. Every answer
// is the application's own code; non-zero from GetPageImageInfo means the
// three values are known. `page` is the custom image's page number.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {

class IImageDataController {
  public:
    virtual ~IImageDataController() = default;

    // Asked once per job by the layout step: whether whole-number scaling
    // may stay (`wholeScale`, out) for an image printed at `quality` into a
    // `width` x `height` area.
    virtual int32_t SetPrintQuality(int quality, uint32_t width, uint32_t height, int& wholeScale) = 0;
    // Prepares unscaled rows, one byte a pixel when `gray` is 1, else RGB.
    virtual int32_t InitRawData(uint32_t page, int gray) = 0;
    // Reads `rows` unscaled rows from `startRow` into `buffer`; `rowsRead`
    // (out) tells how many came.
    virtual int32_t ReadRawData(uint32_t page, uint32_t reserved, uint32_t startRow, uint32_t rows,
                                unsigned char* buffer, uint32_t& rowsRead) = 0;
    // Prepares rows turned by `rotation` degrees and scaled by the rates;
    // `colorOrder` 1 asks for R, G, B bytes, any other value B, G, R.
    virtual int32_t InitScaledData(uint32_t page, int rotation, double scaleRate, int colorOrder,
                                   double scaleRateX, double scaleRateY) = 0;
    // Reads `rows` scaled rows from `firstRow` of the `destWidth` x
    // `destHeight` image into `buffer`.
    virtual int32_t ReadScaledBand(uint32_t page, uint32_t destWidth, uint32_t destHeight, uint32_t firstRow,
                                   uint32_t rows, unsigned char* buffer, uint32_t& rowsDelivered) = 0;
    // The page's width, height and bits per pixel (each out).
    virtual int32_t GetPageImageInfo(uint32_t page, uint32_t& width, uint32_t& height,
                                     uint32_t& bitsPerPixel) = 0;

  protected:
    IImageDataController() = default;
    IImageDataController(const IImageDataController&) = default;
    IImageDataController& operator=(const IImageDataController&) = default;
};

}  // namespace VelmoraPDLComposer
