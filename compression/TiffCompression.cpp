// PackBits coding (TIFF 6.0 section 9).
//
// The coder looks ahead for the next place where three consecutive bytes
// are equal: everything before it becomes literal records, the run that
// starts there repeat records. Once no such place is left, the remaining
// bytes but the last two are literals and the last two get records of
// their own (one repeat of 2 when they are equal).
#include "compression/TiffCompression.h"

#include <cstddef>

#include "compression/ByteRuns.h"
#include "compression/PackBitsRecords.h"

namespace {

constexpr int64_t kMaxLength = int64_t{1} << 60;

// First position q in [p, end - 2) with q[0] == q[1] == q[2], or end.
const uint8_t* findTriple(const uint8_t* p, const uint8_t* end) {
    for (;;) {
        p = ByteRuns::findPair(p, end);
        if (end - p < 3) return end;
        if (p[2] == p[0]) return p;
        p += 2;  // p[1] != p[2]: neither p nor p + 1 starts a triple
    }
}

// Writes a run as repeat records of at most 128 bytes; a last piece of one
// byte is the record 0x00, byte.
uint8_t* putRun(uint8_t* out, uint8_t v, size_t run) {
    while (run > 0) {
        const size_t piece = run < PackBits::kMaxRepeat ? run : PackBits::kMaxRepeat;
        out = PackBits::putRepeat(out, v, piece);
        run -= piece;
    }
    return out;
}

}  // namespace

int64_t TiffCompressionWorstCaseSize(long length) {
    if (length <= 0) return 0;
    if (length > kMaxLength) return -1;
    return static_cast<int64_t>(length) + length / 128 + 3;
}

int TiffCompression(const uint8_t* src, long length, uint8_t* dst, long* outLength) {
    if (outLength == nullptr) return 0;
    if (length <= 0) {
        *outLength = 0;
        return 1;
    }
    if (src == nullptr || dst == nullptr || length > kMaxLength) return 0;

    const uint8_t* const end = src + length;
    const uint8_t* p = src;
    uint8_t* out = dst;
    while (p < end) {
        const uint8_t* run = findTriple(p, end);
        if (run == end) {
            // No run of three left: literals, then the last two bytes.
            const size_t rest = static_cast<size_t>(end - p);
            if (rest == 1) {
                out = PackBits::putRepeat(out, p[0], 1);
                break;
            }
            out = PackBits::putLiterals(out, p, rest - 2);
            const uint8_t a = end[-2];
            const uint8_t b = end[-1];
            if (a == b) {
                out = PackBits::putRepeat(out, a, 2);
            } else {
                out = PackBits::putRepeat(out, a, 1);
                out = PackBits::putRepeat(out, b, 1);
            }
            break;
        }
        out = PackBits::putLiterals(out, p, static_cast<size_t>(run - p));
        const size_t count = ByteRuns::equalRun(run, end);
        out = putRun(out, *run, count);
        p = run + count;
    }
    *outLength = static_cast<long>(out - dst);
    return 1;
}
