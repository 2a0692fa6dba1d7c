// What the Mode 10 coder needs to know of every pixel of a row before it
// picks its commands: whether the pixel equals the pixel above it (seed
// copies), whether it equals the pixel after it (runs), and its 2-byte
// delta code against the pixel above. Finding these for a whole row first,
// 16 pixels at a time with SSE2 where the machine has it, leaves the coder
// only bit scans and byte stores; pixels are compared and coded without
// blue's lowest bit, as Mode 10 keeps 7 bits of blue.
//
// The seed row is kept as three planes (red, green, blue without its
// lowest bit): the row's own planes are written while its facts are found,
// and become the next row's seed, so that no row is split into planes
// twice.
//
// Shared by the coder and its test, which checks the SSE2 facts against
// the pixel-by-pixel ones.
#pragma once

#include <cstdint>
#include <cstring>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

// Pixel values: R x 65536 + G x 256 + B, blue's lowest bit cleared.
constexpr uint32_t kMode10PixelMask = 0xFFFFFE;

inline uint32_t Mode10PixelAt(const unsigned char* row, uint32_t index) {
    const unsigned char* p = row + 3 * index;
    return ((static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2]) &
           kMode10PixelMask;
}

// The same from a 4-byte read, which reads one byte past the pixel.
inline uint32_t Mode10PixelAt4(const unsigned char* row, uint32_t index) {
    uint32_t word;
    std::memcpy(&word, row + 3 * index, sizeof word);
    return (__builtin_bswap32(word) >> 8) & kMode10PixelMask;
}

// The 2-byte delta code of pixel value `v` against `above`, 0 when the
// difference does not fit: red and green -16 to 15, blue -32 to 30 (even,
// blue's lowest bit being cleared).
inline uint32_t Mode10DeltaCode(uint32_t v, uint32_t above) {
    const int32_t red = static_cast<int32_t>(v >> 16) - static_cast<int32_t>(above >> 16);
    const int32_t green = static_cast<int32_t>((v >> 8) & 0xFF) - static_cast<int32_t>((above >> 8) & 0xFF);
    const int32_t blue = static_cast<int32_t>(v & 0xFE) - static_cast<int32_t>(above & 0xFE);
    if ((static_cast<uint32_t>(red + 16) | static_cast<uint32_t>(green + 16)) >= 32 ||
        static_cast<uint32_t>(blue + 32) >= 63)
        return 0;
    return 0x8000u | ((static_cast<uint32_t>(red) & 31) << 10) | ((static_cast<uint32_t>(green) & 31) << 5) |
           ((static_cast<uint32_t>(blue) >> 1) & 31);
}

// A row as three planes of `capacity` pixels and 16 bytes of slack each,
// blue without its lowest bit.
struct Mode10Planes {
    unsigned char* red;
    unsigned char* green;
    unsigned char* blue;

    // Bytes of one plane for `pixels` pixels, with the slack.
    static uint32_t PlaneBytes(uint32_t pixels) { return pixels + 16; }
    // Planes laid one after the other in `memory` (3 x PlaneBytes bytes).
    static Mode10Planes In(unsigned char* memory, uint32_t pixels) {
        return {memory, memory + PlaneBytes(pixels), memory + 2 * PlaneBytes(pixels)};
    }
    uint32_t PixelAt(uint32_t x) const {
        return (static_cast<uint32_t>(red[x]) << 16) | (static_cast<uint32_t>(green[x]) << 8) | blue[x];
    }
    void Set(uint32_t x, uint32_t value) const {
        red[x] = static_cast<unsigned char>(value >> 16);
        green[x] = static_cast<unsigned char>(value >> 8);
        blue[x] = static_cast<unsigned char>(value & 0xFE);
    }
};

// The facts of a row of up to `capacity` pixels, in buffers of the caller.
struct Mode10RowFacts {
    // Bit x of word x / 64: pixel x equals the pixel above it.
    uint64_t* sameAbove;
    // Bit x: pixel x equals pixel x + 1 (never set for the last pixel).
    uint64_t* sameNext;
    // Bit x: either of the two; where a literal stops.
    uint64_t* stop;
    // Pixel x's delta code against the pixel above, 0 when it does not fit;
    // set only where the pixel differs from the one above.
    uint16_t* deltaCodes;

    // 64-bit words of each bit array for `pixels` pixels.
    static uint32_t Words(uint32_t pixels) { return (pixels + 63) / 64; }
    // Words of the three bit arrays laid one after the other.
    static uint64_t BitWords(uint32_t pixels) { return 3 * (static_cast<uint64_t>(Words(pixels)) + 1); }
    // The three bit arrays in `bits` (BitWords words), and the codes in
    // `codes` (pixels + 8 values).
    static Mode10RowFacts In(uint64_t* bits, uint16_t* codes, uint32_t pixels) {
        const uint32_t stride = Words(pixels) + 1;
        return {bits, bits + stride, bits + 2 * stride, codes};
    }
};

// Makes the Mode 10 coder take its portable loops instead of the SSE2 ones
// (which give the same bytes) while `plain` is true, so that tests and
// benchmarks can compare the two. Production code never calls it.
void UseMode10PlainLoops(bool plain);
bool Mode10PlainLoops();

// Finds the facts of the `pixels` pixels of `row` (pixels x 3 bytes)
// against the planes of the seed row, and writes the row's own planes into
// `rowPlanes`; 16 pixels at a time with SSE2 unless the plain loops are
// chosen.
void FindMode10RowFacts(const unsigned char* row, const Mode10Planes& seed, uint32_t pixels,
                        const Mode10RowFacts& facts, const Mode10Planes& rowPlanes);
// The same, pixel by pixel.
void FindMode10RowFactsByPixel(const unsigned char* row, const Mode10Planes& seed, uint32_t pixels,
                               const Mode10RowFacts& facts, const Mode10Planes& rowPlanes);

inline bool Mode10Bit(const uint64_t* bits, uint32_t x) {
    return ((bits[x / 64] >> (x % 64)) & 1) != 0;
}

// The first x from `from` on whose bit is clear; the caller knows there is
// one within the array.
inline uint32_t Mode10FindClear(const uint64_t* bits, uint32_t from) {
    uint32_t word = from / 64;
    uint64_t clear = ~bits[word] & (~uint64_t{0} << (from % 64));
    while (clear == 0) clear = ~bits[++word];
    return word * 64 + static_cast<uint32_t>(__builtin_ctzll(clear));
}

// The first x in [from, limit) whose bit is set, or `limit`.
inline uint32_t Mode10FindSet(const uint64_t* bits, uint32_t from, uint32_t limit) {
    if (from >= limit) return limit;
    uint32_t word = from / 64;
    const uint32_t lastWord = (limit - 1) / 64;
    uint64_t set = bits[word] & (~uint64_t{0} << (from % 64));
    while (set == 0) {
        if (word == lastWord) return limit;
        set = bits[++word];
    }
    const uint32_t x = word * 64 + static_cast<uint32_t>(__builtin_ctzll(set));
    return x < limit ? x : limit;
}

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
