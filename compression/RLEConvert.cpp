// Run-length coding for PCL XL raster bands (eRLECompression).
//
// The input is split into maximal runs of equal bytes. Runs of one or two
// bytes are gathered into literal records; a run of three or more ends the
// literal part and is written as repeat records of at most 128 bytes while
// more than two of its bytes remain. A remainder of one or two bytes is
// gathered into the next literal part, since a repeat record for it would
// save nothing.
#include "compression/RLEConvert.h"

#include <cstddef>

#include "compression/ByteRuns.h"
#include "compression/PackBitsRecords.h"

namespace {

constexpr int64_t kMaxLength = int64_t{1} << 60;

// Appends the record that decodes to the zero bytes which bring a length
// of `length` up to the next multiple of 4.
uint8_t* putPadding(uint8_t* dst, long length) {
    switch (length % 4) {
        case 1:  // three zeros
            return PackBits::putRepeat(dst, 0, 3);
        case 2:  // two zeros
            return PackBits::putRepeat(dst, 0, 2);
        case 3:  // one zero, as a one-byte literal
            return PackBits::putRepeat(dst, 0, 1);
        default:
            return dst;
    }
}

}  // namespace

int64_t RLEConvertWorstCaseSize(long length) {
    if (length <= 0) return 0;
    if (length > kMaxLength) return -1;
    return static_cast<int64_t>(length) + length / 128 + 3;
}

int RLEConvert(const uint8_t* src, long length, long* outLength, uint8_t* dst) {
    if (outLength == nullptr) return 0;
    if (length <= 0) {
        *outLength = 0;
        return 1;
    }
    if (src == nullptr || dst == nullptr || length > kMaxLength) return 0;

    const uint8_t* const end = src + length;
    const uint8_t* literal = src;  // start of the literal bytes gathered so far
    const uint8_t* p = src;
    uint8_t* out = dst;
    while (p < end) {
        // p starts a maximal run; so does the first pair after it.
        p = ByteRuns::findPair(p, end);
        if (p == end) break;
        size_t run = ByteRuns::equalRun(p, end);
        if (run < 3) {
            p += run;
            continue;
        }
        out = PackBits::putLiterals(out, literal, static_cast<size_t>(p - literal));
        while (run > 2) {
            const size_t piece = run < PackBits::kMaxRepeat ? run : PackBits::kMaxRepeat;
            out = PackBits::putRepeat(out, *p, piece);
            p += piece;
            run -= piece;
        }
        literal = p;
        p += run;
    }
    out = PackBits::putLiterals(out, literal, static_cast<size_t>(end - literal));
    out = putPadding(out, length);
    *outLength = static_cast<long>(out - dst);
    return 1;
}
