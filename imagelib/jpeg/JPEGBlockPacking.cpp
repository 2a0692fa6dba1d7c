#include "imagelib/jpeg/JPEGBlockPacking.h"

#include <cstring>

// The unpacking checks each block's stored words against what is left, a
// population count of its mask. x86 processors have had the instruction
// since about 2008, but the baseline instruction set lacks it, so without
// -mpopcnt the compiler calls a library routine for __builtin_popcount:
// there the unpacking is also built for the instruction and chosen at run
// time, and elsewhere the count is made with shifts and masks.
#if defined(__POPCNT__)
#define LUM_POPCOUNT_ALWAYS 1
#elif (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define LUM_POPCOUNT_AT_RUN_TIME 1
#endif

// The unpacking is inlined into each of its forms, so that the count is
// made as the form's function is built.
#if defined(__GNUC__) || defined(__clang__)
#define LUM_UNPACK_INLINE inline __attribute__((always_inline))
#else
#define LUM_UNPACK_INLINE inline
#endif

namespace LumImgLib {

namespace {

constexpr unsigned kWords = kBlockBytes / 8;

struct PortableCount {
    static unsigned words(uint16_t mask) { return PortableWordCount(mask); }
};

#if defined(LUM_POPCOUNT_ALWAYS) || defined(LUM_POPCOUNT_AT_RUN_TIME)
// Inlined into a function built for the instruction, the builtin is the
// instruction.
struct InstructionCount {
    static unsigned words(uint16_t mask) { return static_cast<unsigned>(__builtin_popcount(mask)); }
};
#endif

template <typename Count>
LUM_UNPACK_INLINE bool Unpack(const uint8_t* in, size_t size, size_t blocks, uint8_t* out) {
    const uint8_t* const end = in + size;
    for (size_t b = 0; b < blocks; ++b, out += kBlockBytes) {
        if (end - in < 2) return false;
        uint16_t mask;
        std::memcpy(&mask, in, 2);
        in += 2;
        if (size_t(end - in) < size_t(8) * Count::words(mask)) return false;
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

#if defined(LUM_POPCOUNT_AT_RUN_TIME)
__attribute__((target("popcnt"))) bool UnpackWithInstruction(const uint8_t* in, size_t size, size_t blocks,
                                                             uint8_t* out) {
    return Unpack<InstructionCount>(in, size, blocks, out);
}

bool HasPopcount() {
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}
#endif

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
#if defined(LUM_POPCOUNT_ALWAYS)
    return Unpack<InstructionCount>(in, size, blocks, out);
#else
#if defined(LUM_POPCOUNT_AT_RUN_TIME)
    if (HasPopcount()) return UnpackWithInstruction(in, size, blocks, out);
#endif
    return Unpack<PortableCount>(in, size, blocks, out);
#endif
}

bool UnpackBlocksPortable(const uint8_t* in, size_t size, size_t blocks, uint8_t* out) {
    return Unpack<PortableCount>(in, size, blocks, out);
}

}  // namespace LumImgLib
