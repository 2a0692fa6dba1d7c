// The 12-bit LZW coder.
//
// The dictionary is an open-addressing hash table of 5021 slots (a prime,
// so a probe sequence visits every slot) in the caller's work area, keyed by
// (prefix code, next byte). At most 3840 strings are added, so a free slot
// always exists and every probe ends. The slots are read and written with
// memcpy: the work area is plain bytes of any alignment.
#include <cstdint>
#include <cstring>

#include "compression/fbb/BandBlock.h"
#include "compression/lzw/LZW77Code.h"
#include "compression/lzw/XORLZW77.h"

namespace {

constexpr int kSlots = 5021;

// One dictionary slot, 8 bytes as the work area lays them out.
struct Slot {
    int16_t code;    // the string's code, -1 while the slot is free
    int16_t prefix;  // code of the string without its last byte
    uint8_t byte;    // the last byte
    uint8_t pad[3];
};
static_assert(sizeof(Slot) == 8, "dictionary slots are 8 bytes");
static_assert(kSlots * sizeof(Slot) <= kLZW77DictionaryBytes, "the dictionary fits its pool area");

// Packs codes two into three bytes. `pos` counts the bytes finished; the
// first code of a pair leaves its low nibble in the byte at `pos`.
struct CodeWriter {
    unsigned char* out;
    size_t pos = 0;
    bool half = false;  // a pair's first code is written, its second is due

    void put(unsigned code) {
        if (!half) {
            out[pos++] = static_cast<unsigned char>(code >> 4);
            out[pos] = static_cast<unsigned char>((code & 0xF) << 4);
        } else {
            out[pos++] |= static_cast<unsigned char>(code >> 8);
            out[pos++] = static_cast<unsigned char>(code & 0xFF);
        }
        half = !half;
    }

    // The last code: the second half of a pair, or a first half padded with
    // four zero bits and a zero byte.
    void finish(unsigned code) {
        const bool wasHalf = half;
        put(code);
        if (!wasHalf) {
            ++pos;  // the byte holding the low nibble is complete
            out[pos++] = 0;
        }
    }
};

}  // namespace

int iCompress_LZW77(const unsigned char* data, const unsigned char* end, unsigned char* out,
                    unsigned char* dictionary) {
    if (data == nullptr || end == nullptr || end < data || out == nullptr || dictionary == nullptr)
        return XORBAND_ERR_ARGUMENT;
    const size_t n = static_cast<size_t>(end - data);
    // Nothing to code: no code at all (there is no first byte to start from).
    if (n == 0) return 0;
    if (n > kXORBandMaxBytes) return XORBAND_ERR_ARGUMENT;
    const size_t limit = (3 * n) / 4;

    std::memset(dictionary, 0xFF, kSlots * sizeof(Slot));  // every code -1: all free
    unsigned nextCode = kLZW77FirstCode;
    CodeWriter writer{out};

    unsigned w = data[0];
    for (const unsigned char* p = data + 1; p < end; ++p) {
        const unsigned k = *p;
        const int h = static_cast<int>((k << 4) ^ w);
        const int step = h == 0 ? 1 : kSlots - h;
        int i = h;
        Slot slot;
        for (;;) {
            std::memcpy(&slot, dictionary + static_cast<size_t>(i) * sizeof(Slot), sizeof(Slot));
            if (slot.code < 0 || (static_cast<unsigned>(slot.prefix) == w && slot.byte == k)) break;
            i -= step;
            if (i < 0) i += kSlots;
        }
        if (slot.code >= 0) {
            w = static_cast<unsigned>(slot.code);
            continue;
        }
        if (nextCode < kLZW77CodeLimit) {
            slot.code = static_cast<int16_t>(nextCode++);
            slot.prefix = static_cast<int16_t>(w);
            slot.byte = static_cast<uint8_t>(k);
            std::memcpy(dictionary + static_cast<size_t>(i) * sizeof(Slot), &slot, sizeof(Slot));
        }
        writer.put(w);
        if (writer.pos > limit) return XORBAND_ERR_GAVE_UP;
        w = k;
    }
    // The last code is not held against the limit.
    writer.finish(w);
    return static_cast<int>(writer.pos);
}
