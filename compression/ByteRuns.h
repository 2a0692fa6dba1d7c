// Run measuring shared by the band codecs.
//
// Every run-length and delta coder spends most of its time asking "how many
// bytes from here on equal this one", "where do two equal bytes follow each
// other next" or "how far does this row match the seed row". Blank and
// text-like bands are almost all long runs and literal stretches, so these
// helpers compare eight bytes a word at a time and fall back to single bytes
// only at the end of the range.
#ifndef COMPRESSION_BYTERUNS_H
#define COMPRESSION_BYTERUNS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ByteRuns {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define BYTERUNS_WORDS 1

inline uint64_t load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// Index of the first non-zero byte of a word loaded from memory.
inline size_t firstSetByte(uint64_t x) {
    return static_cast<size_t>(__builtin_ctzll(x)) / 8;
}

// Index of the first zero byte of a word loaded from memory, or 8. The
// borrow of the subtraction can only flag bytes above a true zero byte, so
// the lowest flag is exact.
inline size_t firstZeroByte(uint64_t x) {
    const uint64_t flags = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
    return flags == 0 ? 8 : firstSetByte(flags);
}
#endif

// Number of bytes from p on (p < end) that equal *p, *p itself included.
inline size_t equalRun(const uint8_t* p, const uint8_t* end) {
    const uint8_t v = *p;
    const uint8_t* q = p + 1;
#ifdef BYTERUNS_WORDS
    const uint64_t pattern = 0x0101010101010101ULL * v;
    while (end - q >= 8) {
        const uint64_t diff = load8(q) ^ pattern;
        if (diff != 0) return static_cast<size_t>(q - p) + firstSetByte(diff);
        q += 8;
    }
#endif
    while (q < end && *q == v) ++q;
    return static_cast<size_t>(q - p);
}

// First position q in [p, end - 1) with q[0] == q[1], or end: where literal
// data ends.
inline const uint8_t* findPair(const uint8_t* p, const uint8_t* end) {
#ifdef BYTERUNS_WORDS
    while (end - p >= 9) {
        const size_t i = firstZeroByte(load8(p) ^ load8(p + 1));
        if (i < 8) return p + i;
        p += 8;
    }
#endif
    for (; end - p >= 2; ++p)
        if (p[0] == p[1]) return p;
    return end;
}

// Number of leading positions i < n at which a[i] == b[i].
inline size_t matchingPrefix(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
#ifdef BYTERUNS_WORDS
    for (; n - i >= 8; i += 8) {
        const uint64_t x = load8(a + i) ^ load8(b + i);
        if (x != 0) return i + firstSetByte(x);
    }
#endif
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Number of leading positions i < n at which a[i] != b[i].
inline size_t differingPrefix(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
#ifdef BYTERUNS_WORDS
    for (; n - i >= 8; i += 8) {
        const size_t k = firstZeroByte(load8(a + i) ^ load8(b + i));
        if (k < 8) return i + k;
    }
#endif
    while (i < n && a[i] != b[i]) ++i;
    return i;
}

}  // namespace ByteRuns

#endif  // COMPRESSION_BYTERUNS_H
