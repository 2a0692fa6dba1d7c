#include "imagelib/jpeg/JPEGBlockPacking.h"

#include <cstring>

namespace LumImgLib {

namespace {
constexpr unsigned kWords = kBlockBytes / 8;
}  // namespace

size_t PackBlocks(const uint8_t* in, size_t blocks, uint8_t* out) {
    uint8_t* const start = out;
    for (size_t b = 0; b < blocks; ++b, in += kBlockBytes) {
        uint8_t* words = out + 2;
        uint16_t mask = 0;
        // Every word is stored, and the end moves past the ones not zero.
        for (unsigned w = 0; w < kWords; ++w) {
            uint64_t word;
            std::memcpy(&word, in + 8 * w, 8);
            std::memcpy(words, &word, 8);
            const unsigned used = word != 0;
            mask = static_cast<uint16_t>(mask | (used << w));
            words += 8 * used;
        }
        std::memcpy(out, &mask, 2);
        out = words;
    }
    return static_cast<size_t>(out - start);
}

bool UnpackBlocks(const uint8_t* in, size_t size, size_t blocks, uint8_t* out) {
    const uint8_t* const end = in + size;
    for (size_t b = 0; b < blocks; ++b, out += kBlockBytes) {
        if (end - in < 2) return false;
        uint16_t mask;
        std::memcpy(&mask, in, 2);
        in += 2;
        if (size_t(end - in) < size_t(8) * __builtin_popcount(mask)) return false;
        for (unsigned w = 0; w < kWords; ++w) {
            // The word is read whether or not it is there (the slack keeps
            // the read inside the buffer) and kept only when it is.
            const uint64_t used = (mask >> w) & 1u;
            uint64_t word;
            std::memcpy(&word, in, 8);
            word &= 0 - used;
            std::memcpy(out + 8 * w, &word, 8);
            in += 8 * used;
        }
    }
    return in == end;
}

}  // namespace LumImgLib
