// Bilinear scaling in 12-bit fixed point. See BilinearScaler.h.
#include "imagelib/scaler/BilinearScaler.h"

#include <cstring>
#include <exception>
#include <limits>

namespace LumImgLib {

namespace {

constexpr uint32_t kFractionBits = 12;
constexpr uint64_t kOne = uint64_t(1) << kFractionBits;

// a x b + c, saturated at the largest 64-bit value: only ever a divisor.
uint64_t SaturatingMulAdd(uint64_t a, uint64_t b, uint64_t c) {
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    if (b != 0 && a > max / b) return max;
    const uint64_t p = a * b;
    return p > max - c ? max : p + c;
}

template <uint32_t kBytesPerSample>
inline uint32_t Sample(const uint8_t* row, size_t at) {
    if (kBytesPerSample == 1) return row[at];
    return static_cast<uint32_t>(row[at]) | (static_cast<uint32_t>(row[at + 1]) << 8);
}

// One destination row from the upper and lower source rows; samples of 16
// bits are little-endian.
template <uint32_t kBytesPerSample>
void ScaleRow(const uint8_t* upper, const uint8_t* lower, uint32_t fy, uint8_t* out, uint32_t channels,
              uint32_t sourceWidth, uint32_t destWidth, uint64_t stepX) {
    const size_t pixel = size_t(channels) * kBytesPerSample;
    const uint32_t gy = 256 - fy;
    for (uint32_t i = 0; i < destWidth; ++i) {
        const uint64_t posX = uint64_t(i) * stepX;
        const uint64_t sx = posX >> kFractionBits;
        const uint32_t fx = static_cast<uint32_t>(posX >> 4) & 255;
        const uint32_t gx = 256 - fx;
        const uint64_t rx = sx + 1 < sourceWidth ? sx + 1 : sx;
        const uint8_t* ul = upper + static_cast<size_t>(sx) * pixel;
        const uint8_t* ll = lower + static_cast<size_t>(sx) * pixel;
        const uint8_t* ur = upper + static_cast<size_t>(rx) * pixel;
        const uint8_t* lr = lower + static_cast<size_t>(rx) * pixel;
        uint8_t* o = out + size_t(i) * pixel;
        for (uint32_t c = 0; c < channels; ++c) {
            const size_t k = size_t(c) * kBytesPerSample;
            const uint32_t v =
                ((gy * Sample<kBytesPerSample>(ul, k) + fy * Sample<kBytesPerSample>(ll, k)) * gx +
                 (gy * Sample<kBytesPerSample>(ur, k) + fy * Sample<kBytesPerSample>(lr, k)) * fx) >>
                16;
            o[k] = static_cast<uint8_t>(v);
            if (kBytesPerSample == 2) o[k + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
}

}  // namespace

BilinearScaler::BilinearScaler()
    : stepX(0),
      stepY(0),
      posY(0),
      sourceRowsConsumed(0),
      destRowsProduced(0),
      sourceRowBytes(0),
      destRowBytes(0) {}

BilinearScaler::~BilinearScaler() {}

Status BilinearScaler::doReset(const ImageFormat& newFormat, uint32_t sw, uint32_t sh, uint32_t dw,
                               uint32_t dh) {
    stepX = stepY = posY = 0;
    sourceRowsConsumed = destRowsProduced = 0;
    // A source without pixels has no rows to sample: every destination row
    // would read before or past the rows it is given.
    if (sw == 0 || sh == 0) return StatusMisuse;
    if (newFormat.bitsPerChannel != 8 && newFormat.bitsPerChannel != 16) return StatusNotSupported;
    const uint64_t newStepX = dw == 0 ? 0 : uint64_t(sw) * kOne / dw;
    const uint64_t newStepY = dh == 0 ? 0 : uint64_t(sh) * kOne / dh;
    // Beyond 4096 times the step is 0 and every row would sample row 0.
    if ((dw != 0 && newStepX == 0) || (dh != 0 && newStepY == 0)) return StatusNotSupported;
    const uint64_t s = newFormat.rowBytes(sw);
    const uint64_t d = newFormat.rowBytes(dw);
    if (s > std::numeric_limits<uint32_t>::max() || d > std::numeric_limits<uint32_t>::max()) {
        return StatusNotSupported;
    }
    try {
        olderRow.assign(s > 0 ? s : 1, 0);
        lastRow.assign(s > 0 ? s : 1, 0);
    } catch (const std::exception&) {
        olderRow.clear();
        lastRow.clear();
        return StatusUnknownError;
    }
    sourceRowBytes = s;
    destRowBytes = d;
    stepX = newStepX;
    stepY = newStepY;
    return StatusOk;
}

uint32_t BilinearScaler::countForLimit(uint32_t bytes, uint64_t perImage) const {
    if (stepY == 0) return 0;
    if (bytes == 0) return destHeight;
    const uint64_t rows = uint64_t(bytes) * destHeight / perImage + 1;
    return rows > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                       : static_cast<uint32_t>(rows);
}

uint32_t BilinearScaler::getDestScanlinesForSourceMemoryLimit(uint32_t bytes) {
    return countForLimit(bytes, SaturatingMulAdd(sourceRowBytes, sourceHeight, 1));
}

uint32_t BilinearScaler::getDestScanlinesForSourceAndDestMemoryLimit(uint32_t bytes) {
    const uint64_t dest = SaturatingMulAdd(destRowBytes, destHeight, 1);
    return countForLimit(bytes, SaturatingMulAdd(sourceRowBytes, sourceHeight, dest));
}

uint32_t BilinearScaler::getSourceScanlinesNeeded(uint32_t n) {
    if (n == 0 || destRowsProduced >= destHeight) return 0;
    // Upper source row of the last of the n rows; its lower neighbour is
    // the last row needed.
    const uint64_t last = ((uint64_t(n) - 1) * stepY + posY) >> kFractionBits;
    const uint64_t needed = last + 2 < sourceHeight ? last + 2 : sourceHeight;
    return needed > sourceRowsConsumed ? static_cast<uint32_t>(needed - sourceRowsConsumed) : 0;
}

void BilinearScaler::scaleRow(const uint8_t* upper, const uint8_t* lower, uint32_t fy, uint8_t* out) const {
    const uint32_t channels = GetChannels(format.colorSpace);
    if (format.bitsPerChannel == 16) {
        ScaleRow<2>(upper, lower, fy, out, channels, sourceWidth, destWidth, stepX);
    } else {
        ScaleRow<1>(upper, lower, fy, out, channels, sourceWidth, destWidth, stepX);
    }
}

bool BilinearScaler::scaleScanlines(const uint8_t* source, uint32_t m, uint32_t n, uint8_t* dest,
                                    uint32_t& produced) {
    produced = 0;
    if (n == 0) return true;
    if (m != getSourceScanlinesNeeded(n)) return false;
    if (destRowsProduced >= destHeight) return true;
    if (dest == nullptr || (source == nullptr && m > 0)) return false;

    const size_t s = static_cast<size_t>(sourceRowBytes);
    const int64_t consumed = sourceRowsConsumed;
    // Source row by index: this call's rows, or the two kept from the call
    // before. Null for a row that is neither.
    auto rowAt = [&](int64_t index) -> const uint8_t* {
        if (index >= consumed) return index - consumed < m ? source + size_t(index - consumed) * s : nullptr;
        if (index == consumed - 1) return lastRow.data();
        if (index == consumed - 2) return olderRow.data();
        return nullptr;
    };

    while (produced < n && destRowsProduced < destHeight) {
        const int64_t g = static_cast<int64_t>(posY >> kFractionBits);
        const int64_t below = g + 1 < int64_t(sourceHeight) ? g + 1 : g;
        const uint8_t* upper = rowAt(g);
        const uint8_t* lower = rowAt(below);
        if (upper == nullptr || lower == nullptr) return false;
        const uint32_t fy = static_cast<uint32_t>(posY >> 4) & 255;
        scaleRow(upper, lower, fy, dest + size_t(produced) * static_cast<size_t>(destRowBytes));
        posY += stepY;
        ++destRowsProduced;
        ++produced;
    }
    if (destRowsProduced >= destHeight) return true;

    sourceRowsConsumed += m;
    if (m >= 2) {
        std::memcpy(olderRow.data(), source + size_t(m - 2) * s, s);
        std::memcpy(lastRow.data(), source + size_t(m - 1) * s, s);
    } else if (m == 1) {
        olderRow.swap(lastRow);
        std::memcpy(lastRow.data(), source, s);
    }
    return true;
}

}  // namespace LumImgLib
