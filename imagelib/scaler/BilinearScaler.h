// Bilinear scaling in 12-bit fixed point, for 8- and 16-bit channels of any
// colour space. The reader's default scaler.
//
// Destination pixel i of row y samples the source at (i x stepX, y x stepY),
// steps of source pixels per destination pixel in units of 1/4096; pixel
// centres are not offset. The weights are the upper 8 bits of the 12-bit
// fractions and the sum is truncated, so results are reproducible bit for
// bit. Positions are 64 bits wide: a 32-bit fixed point would wrap for
// sources of 2^20 pixels or more in a dimension.
//
// The scaler keeps copies of the last two source rows of each call, so that
// destination rows whose source rows lie in the previous band can still be
// made; besides those two rows it holds one row of blended samples and a
// table of the destination columns' source samples and weights, both made
// once per reset.
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/core/Noncopyable.h"
#include "imagelib/scaler/Scaler.h"

namespace LumImgLib {

// Where destination column i samples a source row: the sample indices of
// its left and right source pixels and the weight (0..255) of the right one;
// `weights` holds the weights of the left pixel and of the one after it as
// 16-bit halves, the left one low (256 and 0 at the row's last pixel).
struct BilinearColumn {
    uint32_t left;
    uint32_t right;
    uint32_t weight;
    uint32_t weights;
};

class BilinearScaler : public Scaler, private Noncopyable {
  public:
    BilinearScaler();
    ~BilinearScaler() override;

    // 0 until a reset succeeded and for a destination height of 0;
    // destHeight for 0 bytes; otherwise
    // bytes x destHeight / (S x sourceHeight + 1) + 1 with S the source row
    // size, at least 1.
    uint32_t getDestScanlinesForSourceMemoryLimit(uint32_t bytes) override;
    // The same with the destination rows (D x destHeight) in the divisor.
    uint32_t getDestScanlinesForSourceAndDestMemoryLimit(uint32_t bytes) override;
    // 0 for 0 rows or once every destination row is made; otherwise the rows
    // up to the lower neighbour of the last of the n rows, less those passed.
    uint32_t getSourceScanlinesNeeded(uint32_t destRows) override;
    bool scaleScanlines(const uint8_t* source, uint32_t sourceRows, uint32_t destRows, uint8_t* dest,
                        uint32_t& produced) override;

  protected:
    // Refuses (2) a source of width or height 0 and (3) channels of other
    // than 8 or 16 bits, and enlargements of more than 4096 times, which the
    // fixed point cannot step, of a source more than one pixel across (a
    // source one pixel wide or high fills its destination with that pixel).
    Status doReset(const ImageFormat& format, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destWidth,
                   uint32_t destHeight) override;

  private:
    uint32_t countForLimit(uint32_t bytes, uint64_t perImage) const;
    // Fills the column table and sizes the blended row; leaves both empty
    // (rows made pixel by pixel) when they cannot be held.
    void prepareTwoPasses(uint32_t channels, uint32_t bytesPerSample, uint32_t sourceWidth,
                          uint32_t destWidth);
    void scaleRow(const uint8_t* upper, const uint8_t* lower, uint32_t fy, uint8_t* out);

    uint64_t stepX;               // source pixels per destination pixel, 12-bit fraction
    uint64_t stepY;               // source rows per destination row, 12-bit fraction
    uint64_t posY;                // source position of the next destination row
    uint32_t sourceRowsConsumed;  // source rows handed in so far
    uint32_t destRowsProduced;
    uint64_t sourceRowBytes;
    uint64_t destRowBytes;
    std::vector<uint8_t> olderRow;        // the second-last source row of the previous call
    std::vector<uint8_t> lastRow;         // the last source row of the previous call
    std::vector<BilinearColumn> columns;  // one a destination column; empty: pixel by pixel
    // The two source rows of a destination row blended: 16-bit sums for
    // 8-bit samples, 32-bit sums for 16-bit samples.
    std::vector<uint16_t> blendRow8;
    std::vector<uint32_t> blendRow16;
    // The SSE2 pass's weights of each column (`weights` four times over),
    // for 3 and 4 channels of 8 bits.
    std::vector<uint32_t> pairWeights;
};

}  // namespace LumImgLib
