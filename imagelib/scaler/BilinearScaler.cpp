// Bilinear scaling in 12-bit fixed point. See BilinearScaler.h.
#include "imagelib/scaler/BilinearScaler.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One destination row from the upper and lower source rows, pixel by pixel;
// samples of 16 bits are little-endian. The way rows are made when the
// scaler could not hold its column table and blended row.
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

// The same sum in two passes. The vertical pass blends the two source rows
// into one row of gy x upper + fy x lower, sample by sample and not yet
// shifted; the horizontal pass then takes gx x left + fx x right of that row
// and shifts by 16. Nothing is rounded between the passes, so the result is
// the pixel-by-pixel sum exactly:
//   (gy u_l + fy l_l) gx + (gy u_r + fy l_r) fx.
// Every sum is below 2^32 (below 2^16 for the blend of 8-bit samples), and
// a x 256 + w x (b - a) in unsigned arithmetic wraps back to
// a x (256 - w) + b x w: one multiplication instead of two.

// Blends 8-bit samples: gy x u + fy x l is at most 256 x 255 and fits 16
// bits. Blocks of a fixed length let the compiler vectorise without a
// run-time trip count.
// With kOffset every blend is stored less 2^15 (its top bit flipped), the
// form the signed multiply-add of the SSE2 pass takes.
template <bool kOffset>
void BlendRows8(const uint8_t* __restrict upper, const uint8_t* __restrict lower, uint32_t fy, size_t samples,
                uint16_t* __restrict out) {
    constexpr size_t kBlock = 32;
    constexpr uint16_t kFlip = kOffset ? 0x8000 : 0;
    const uint16_t f = static_cast<uint16_t>(fy);
    size_t k = 0;
    for (; k + kBlock <= samples; k += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) {
            const uint16_t u = upper[k + j];
            out[k + j] =
                static_cast<uint16_t>(((u << 8) + f * static_cast<uint16_t>(lower[k + j] - u)) ^ kFlip);
        }
    }
    for (; k < samples; ++k) {
        const uint16_t u = upper[k];
        out[k] = static_cast<uint16_t>(((u << 8) + f * static_cast<uint16_t>(lower[k] - u)) ^ kFlip);
    }
}

// Blends 16-bit little-endian samples into 32-bit sums.
void BlendRows16(const uint8_t* __restrict upper, const uint8_t* __restrict lower, uint32_t fy,
                 size_t samples, uint32_t* __restrict out) {
    for (size_t k = 0; k < samples; ++k) {
        const uint32_t u = Sample<2>(upper, 2 * k);
        out[k] = (u << 8) + fy * (Sample<2>(lower, 2 * k) - u);
    }
}

// Channel c of a pixel of the horizontal pass: the shifted sum over the
// blends of its left (a) and right (b) source pixels.
template <uint32_t kChannels, uint16_t kFlip = 0, uint32_t c = 0>
inline void BlendPixel8(const uint16_t* a, const uint16_t* b, uint32_t weight, uint8_t* o) {
    if constexpr (c < kChannels) {
        const uint32_t left = uint32_t(a[c] ^ kFlip), right = uint32_t(b[c] ^ kFlip);
        const uint32_t v = (left << 8) + weight * (right - left);
        o[c] = static_cast<uint8_t>(v >> 16);
        BlendPixel8<kChannels, kFlip, c + 1>(a, b, weight, o);
    }
}

template <uint32_t kChannels, uint32_t c = 0>
inline void BlendPixel16(const uint32_t* a, const uint32_t* b, uint32_t weight, uint8_t* o) {
    if constexpr (c < kChannels) {
        const uint32_t v = ((a[c] << 8) + weight * (b[c] - a[c])) >> 16;
        o[2 * c] = static_cast<uint8_t>(v);
        o[2 * c + 1] = static_cast<uint8_t>(v >> 8);
        BlendPixel16<kChannels, c + 1>(a, b, weight, o);
    }
}

#if defined(__SSE2__)
// The SSE2 pass for 3 and 4 channels of 8 bits works on blends stored less
// 2^15, so that the signed multiply-add takes them as they are.
constexpr bool kOffsetBlends = true;

// One destination pixel of up to 4 channels of 8 bits in 32-bit lanes, less
// 128. The blends of the left source pixel and of the one after it, the
// right one (at the row's last pixel the column's weights are 256 and 0,
// and what follows the row counts nothing), are interleaved and multiplied
// by gx and w in pairs; the blends being less 2^15, the sum is
// gx a + w b - 2^15 (gx + w) = gx a + w b - 2^23, and shifted it is the
// value less 128.
template <uint32_t kChannels>
inline __m128i BlendPixelLanes(const uint16_t* left, const uint32_t* weights) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + kChannels));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
    return _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w), 16);
}

// Destination pixels of 3 or 4 channels of 8 bits, two at a time; returns
// how many it made, from the first. Each pixel is written as four bytes.
// With three channels the fourth byte is the next pixel's first and is
// written again by it; the last pixel is left to the caller, so nothing
// past the row is written.
template <uint32_t kChannels>
uint32_t ScaleBlended8Pairs(const uint16_t* blend, const BilinearColumn* columns, const uint32_t* weights,
                            uint32_t destWidth, uint8_t* out) {
    static_assert(kChannels == 3 || kChannels == 4, "four blends a pixel");
    const uint32_t n = kChannels == 4 ? destWidth : (destWidth > 0 ? destWidth - 1 : 0);
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    uint32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i v0 = BlendPixelLanes<kChannels>(blend + columns[i].left, weights + 4 * size_t(i));
        const __m128i v1 =
            BlendPixelLanes<kChannels>(blend + columns[i + 1].left, weights + 4 * size_t(i) + 4);
        // Each value less 128 lies in -128 .. 127: the packs saturate
        // nothing, and flipping the top bit adds the 128 back.
        __m128i v = _mm_packs_epi32(v0, v1);
        v = _mm_xor_si128(_mm_packs_epi16(v, v), bias);
        const uint32_t first = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
        const uint32_t second = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 4)));
        std::memcpy(out + size_t(i) * kChannels, &first, 4);
        std::memcpy(out + size_t(i + 1) * kChannels, &second, 4);
    }
    return i;
}
#else
constexpr bool kOffsetBlends = false;
#endif

// Whether the blends of `channels` channels of 8 bits are stored less 2^15.
constexpr bool OffsetBlends(uint32_t channels) {
    return kOffsetBlends && channels >= 3;
}

// The horizontal pass over a blended row for `kChannels` channels.
template <uint32_t kChannels>
void ScaleBlended8(const uint16_t* __restrict blend, const BilinearColumn* __restrict columns,
                   const uint32_t* __restrict weights, uint32_t destWidth, uint8_t* __restrict out) {
    constexpr uint16_t kFlip = OffsetBlends(kChannels) ? 0x8000 : 0;
    uint32_t i = 0;
#if defined(__SSE2__)
    if constexpr (kChannels >= 3) i = ScaleBlended8Pairs<kChannels>(blend, columns, weights, destWidth, out);
#endif
    (void)weights;
    for (; i < destWidth; ++i) {
        const BilinearColumn& col = columns[i];
        BlendPixel8<kChannels, kFlip>(blend + col.left, blend + col.right, col.weight,
                                      out + size_t(i) * kChannels);
    }
}

template <uint32_t kChannels>
void ScaleBlended16(const uint32_t* __restrict blend, const BilinearColumn* __restrict columns,
                    uint32_t destWidth, uint8_t* __restrict out) {
    for (uint32_t i = 0; i < destWidth; ++i) {
        const BilinearColumn& col = columns[i];
        BlendPixel16<kChannels>(blend + col.left, blend + col.right, col.weight,
                                out + size_t(i) * kChannels * 2);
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
    // Beyond 4096 times the step is 0 and every destination pixel samples
    // the first source pixel: right for a source one pixel wide (or high),
    // whose one column (row) fills the destination, wrong for any other.
    if ((dw != 0 && newStepX == 0 && sw > 1) || (dh != 0 && newStepY == 0 && sh > 1)) {
        return StatusNotSupported;
    }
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
    prepareTwoPasses(GetChannels(newFormat.colorSpace), newFormat.bitsPerChannel / 8, sw, dw);
    return StatusOk;
}

void BilinearScaler::prepareTwoPasses(uint32_t channels, uint32_t bytesPerSample, uint32_t sw, uint32_t dw) {
    std::vector<BilinearColumn>().swap(columns);
    std::vector<uint16_t>().swap(blendRow8);
    std::vector<uint32_t>().swap(blendRow16);
    std::vector<uint32_t>().swap(pairWeights);
    // Sample indices of a source row fit 32 bits: its size was checked.
    const uint64_t samples = uint64_t(sw) * channels;
    if (channels == 0 || dw == 0) return;
    try {
        columns.resize(dw);
        if (bytesPerSample == 1) {
            // Eight blends are read from the last pixel's right neighbour's first.
            blendRow8.resize(static_cast<size_t>(samples) + 8);
            // The multiply-add's weights of each column, four times over.
            if (OffsetBlends(channels)) pairWeights.resize(4 * size_t(dw));
        } else {
            blendRow16.resize(static_cast<size_t>(samples));
        }
    } catch (const std::exception&) {
        // Without them rows are made pixel by pixel, with the same result.
        std::vector<BilinearColumn>().swap(columns);
        std::vector<uint16_t>().swap(blendRow8);
        std::vector<uint32_t>().swap(blendRow16);
        std::vector<uint32_t>().swap(pairWeights);
        return;
    }
    for (uint32_t i = 0; i < dw; ++i) {
        const uint64_t posX = uint64_t(i) * stepX;
        const uint64_t sx = posX >> kFractionBits;
        const uint64_t rx = sx + 1 < sw ? sx + 1 : sx;
        columns[i].left = static_cast<uint32_t>(sx * channels);
        columns[i].right = static_cast<uint32_t>(rx * channels);
        columns[i].weight = static_cast<uint32_t>(posX >> 4) & 255;
        // The two weights of the right pixel read after the left one: none
        // at the last, which is its own right neighbour.
        columns[i].weights = rx == sx ? 256 : (256 - columns[i].weight) | (columns[i].weight << 16);
        if (!pairWeights.empty()) std::fill_n(pairWeights.begin() + 4 * size_t(i), 4, columns[i].weights);
    }
}

uint32_t BilinearScaler::countForLimit(uint32_t bytes, uint64_t perImage) const {
    if (!initialised || destHeight == 0) return 0;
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

void BilinearScaler::scaleRow(const uint8_t* upper, const uint8_t* lower, uint32_t fy, uint8_t* out) {
    const uint32_t channels = GetChannels(format.colorSpace);
    if (columns.empty()) {
        if (format.bitsPerChannel == 16) {
            ScaleRow<2>(upper, lower, fy, out, channels, sourceWidth, destWidth, stepX);
        } else {
            ScaleRow<1>(upper, lower, fy, out, channels, sourceWidth, destWidth, stepX);
        }
        return;
    }
    const size_t samples = size_t(sourceWidth) * channels;
    const BilinearColumn* cols = columns.data();
    if (format.bitsPerChannel == 16) {
        uint32_t* blend = blendRow16.data();
        BlendRows16(upper, lower, fy, samples, blend);
        switch (channels) {
            case 1:
                return ScaleBlended16<1>(blend, cols, destWidth, out);
            case 2:
                return ScaleBlended16<2>(blend, cols, destWidth, out);
            case 3:
                return ScaleBlended16<3>(blend, cols, destWidth, out);
            default:
                return ScaleBlended16<4>(blend, cols, destWidth, out);
        }
    }
    uint16_t* blend = blendRow8.data();
    const uint32_t* weights = pairWeights.data();
    if (OffsetBlends(channels)) {
        BlendRows8<true>(upper, lower, fy, samples, blend);
    } else {
        BlendRows8<false>(upper, lower, fy, samples, blend);
    }
    switch (channels) {
        case 1:
            return ScaleBlended8<1>(blend, cols, weights, destWidth, out);
        case 2:
            return ScaleBlended8<2>(blend, cols, weights, destWidth, out);
        case 3:
            return ScaleBlended8<3>(blend, cols, weights, destWidth, out);
        default:
            return ScaleBlended8<4>(blend, cols, weights, destWidth, out);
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
