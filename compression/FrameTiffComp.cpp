// VPL frame TIFF compression, both record formats.
//
// One line coder serves both methods and both passes: it is a template
// over the record format (where the limits and headers differ) and over
// the sink (writing bytes, or only counting them for the size pass), so
// that the size pass measures exactly what the coding pass writes.
//
// Line coding from position p with r bytes left:
//   r = 1: a literal of that byte.
//   p[0] == p[1]: a repeat of all bytes equal to p[0].
//   otherwise a literal, which ends before the first three equal bytes, or
//   before a pair of equal bytes with at most one byte after it in the line,
//   or at the end of the line. A pair followed by a different byte further
//   on stays inside the literal: a repeat of 2 costs as much as the pair.
// A literal or run longer than one record holds is cut there and the rest
// is coded from that point on.
#include "compression/FrameTiffComp.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "compression/ByteRuns.h"
#include "compression/PackBitsRecords.h"

namespace {

struct WriteSink {
    uint8_t* p;
    void put(uint8_t b) { *p++ = b; }
    void put(const uint8_t* src, size_t n) {
        std::memcpy(p, src, n);
        p += n;
    }
};

struct CountSink {
    uint32_t n = 0;
    void put(uint8_t) { ++n; }
    void put(const uint8_t*, size_t count) { n += static_cast<uint32_t>(count); }
};

// Records of FrameTiff_Comp: one-byte headers up to 64 literal / 65 repeated
// bytes, two-byte headers (high byte first) beyond.
struct FrameRecords {
    static constexpr size_t kMaxLiteral = 16384;
    static constexpr size_t kMaxRepeat = 16385;

    // A literal of 65 bytes or more closed by three equal bytes costs one
    // byte more than its input, which allows at most floor(n / 68) extra
    // bytes over a line; the end of a line adds up to 3 more (a literal
    // before a closing pair, the pair, a last single byte).
    static int64_t lineWorstCase(uint16_t n) { return n + n / 64 + 3; }

    template <class Sink>
    static void literal(Sink& s, const uint8_t* src, size_t n) {
        if (n <= 64) {
            s.put(static_cast<uint8_t>(n - 1));
        } else {
            const uint32_t v = static_cast<uint32_t>(n - 1) | 0x8000u;
            s.put(static_cast<uint8_t>(v >> 8));
            s.put(static_cast<uint8_t>(v));
        }
        s.put(src, n);
    }

    template <class Sink>
    static void repeat(Sink& s, uint8_t v, size_t count) {
        const uint32_t h = 1u - static_cast<uint32_t>(count);  // 1 - count, two's complement
        if (count <= 65) {
            s.put(static_cast<uint8_t>(h & 0x7F));
        } else {
            s.put(static_cast<uint8_t>(((h >> 8) & 0xFF) | 0xC0));
            s.put(static_cast<uint8_t>(h));
        }
        s.put(v);
    }
};

// Records of FrameByteTiff_Comp: PackBits.
struct ByteRecords {
    static constexpr size_t kMaxLiteral = PackBits::kMaxLiteral;
    static constexpr size_t kMaxRepeat = PackBits::kMaxRepeat;

    // One header per 128 literal bytes; the end of a line adds up to 2 (a
    // literal before a closing pair and a last single byte).
    static int64_t lineWorstCase(uint16_t n) { return n + n / 128 + 2; }

    template <class Sink>
    static void literal(Sink& s, const uint8_t* src, size_t n) {
        s.put(PackBits::literalHeader(n));
        s.put(src, n);
    }

    template <class Sink>
    static void repeat(Sink& s, uint8_t v, size_t count) {
        s.put(PackBits::repeatHeader(count));
        s.put(v);
    }
};

// Length of the literal that starts at p (p[0] != p[1] or r == 1), at most
// Records::kMaxLiteral. The scan stops once the literal would exceed that.
template <class Records>
size_t literalLength(const uint8_t* p, size_t r) {
    const size_t limit = r < Records::kMaxLiteral ? r : Records::kMaxLiteral;
    // A pair (q - 1, q) ends the literal at q - 1 bytes; q - 1 <= limit.
    const size_t lastQ = limit + 1 < r ? limit + 1 : r - 1;
    const uint8_t* const scanEnd = p + lastQ + 1;
    for (const uint8_t* pair = p + 1; (pair = ByteRuns::findPair(pair, scanEnd)) != scanEnd; pair += 2) {
        const size_t q = static_cast<size_t>(pair - p) + 1;
        if (q + 1 < r && p[q + 1] == p[q]) return q - 1;  // three equal bytes
        if (q + 2 >= r) return q - 1;                     // pair with at most one byte after it
        // A pair followed by a different byte stays inside the literal.
    }
    return limit;
}

template <class Records, class Sink>
void codeLine(const uint8_t* p, size_t rowBytes, Sink& sink) {
    const uint8_t* const end = p + rowBytes;
    while (p < end) {
        const size_t r = static_cast<size_t>(end - p);
        if (r >= 2 && p[0] == p[1]) {
            size_t run = ByteRuns::equalRun(p, end);
            for (; run > Records::kMaxRepeat; run -= Records::kMaxRepeat) {
                Records::repeat(sink, *p, Records::kMaxRepeat);
                p += Records::kMaxRepeat;
            }
            if (run >= 2) {
                Records::repeat(sink, *p, run);
                p += run;
            }
            // A single byte left over from a cut run is coded from here on.
            continue;
        }
        const size_t n = r == 1 ? 1 : literalLength<Records>(p, r);
        Records::literal(sink, p, n);
        p += n;
    }
}

template <class Records>
int64_t bandWorstCase(uint16_t lines, uint16_t rowBytes) {
    if (lines == 0) return 0;
    return static_cast<int64_t>(lines) * Records::lineWorstCase(rowBytes) + 3;
}

template <class Records>
uint32_t measureOne(const uint8_t* line, uint16_t rowBytes) {
    if (rowBytes == 0 || line == nullptr) return 0;
    CountSink count;
    codeLine<Records>(line, rowBytes, count);
    return count.n;
}

template <class Records>
int codeBand(uint8_t* dst, const uint8_t* band, uint16_t lines, uint16_t rowBytes, uint8_t flags) {
    if (lines == 0) return 0;
    const bool sizeOnly = (flags & kFrameTiffSizeOnly) != 0;
    if ((band == nullptr && rowBytes > 0) || (dst == nullptr && !sizeOnly)) return -1;
    if (bandWorstCase<Records>(lines, rowBytes) > INT_MAX) return -1;

    int64_t total = 0;
    if (sizeOnly) {
        for (uint32_t i = 0; i < lines; ++i)
            total += measureOne<Records>(band + static_cast<size_t>(i) * rowBytes, rowBytes);
        return static_cast<int>(total + (4 - total % 4) % 4);
    }
    WriteSink sink{dst};
    for (uint32_t i = 0; i < lines; ++i)
        codeLine<Records>(band + static_cast<size_t>(i) * rowBytes, rowBytes, sink);
    while ((sink.p - dst) % 4 != 0) sink.put(uint8_t{0});
    return static_cast<int>(sink.p - dst);
}

template <class Records>
uint32_t codeOne(const uint8_t* line, uint8_t* dst, uint16_t rowBytes) {
    if (rowBytes == 0) return 0;
    if (line == nullptr || dst == nullptr) return 0;
    WriteSink sink{dst};
    codeLine<Records>(line, rowBytes, sink);
    return static_cast<uint32_t>(sink.p - dst);
}

}  // namespace

int64_t FrameTiffCompWorstCaseSize(uint16_t lines, uint16_t rowBytes) {
    return bandWorstCase<FrameRecords>(lines, rowBytes);
}

int64_t FrameByteTiffCompWorstCaseSize(uint16_t lines, uint16_t rowBytes) {
    return bandWorstCase<ByteRecords>(lines, rowBytes);
}

int FrameTiffComp(uint8_t* dst, const uint8_t* band, uint16_t lines, uint16_t rowBytes, uint8_t flags) {
    return codeBand<FrameRecords>(dst, band, lines, rowBytes, flags);
}

int FrameByteTiffComp(uint8_t* dst, const uint8_t* band, uint16_t lines, uint16_t rowBytes, uint8_t flags) {
    return codeBand<ByteRecords>(dst, band, lines, rowBytes, flags);
}

uint32_t FrameTiff_Comp(const uint8_t* line, uint8_t* dst, uint16_t rowBytes) {
    return codeOne<FrameRecords>(line, dst, rowBytes);
}

uint32_t FrameByteTiff_Comp(const uint8_t* line, uint8_t* dst, uint16_t rowBytes) {
    return codeOne<ByteRecords>(line, dst, rowBytes);
}

uint32_t PreTiffComp(const uint8_t* line, uint16_t rowBytes) {
    return measureOne<FrameRecords>(line, rowBytes);
}

uint32_t PreByteTiffComp(const uint8_t* line, uint16_t rowBytes) {
    return measureOne<ByteRecords>(line, rowBytes);
}
