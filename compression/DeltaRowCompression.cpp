// Delta-row coding (PCL method 3) for PCL XL raster bands.
//
// Each row is compared with the seed row (the previous row of the stream).
// Every stretch of consecutive differing bytes becomes commands of at most
// 8 replacement bytes; the number of equal bytes skipped before a command
// is its offset, in the command byte's low 5 bits with extension bytes for
// offsets of 31 and more. The row's command bytes are counted into the 16-bit
// field reserved in front of them.
#include "compression/DeltaRowCompression.h"

#include <cstddef>
#include <cstring>

#include "compression/ByteRuns.h"

namespace {

constexpr size_t kMaxReplace = 8;  // replacement bytes one command carries

// Writes a command byte for countMinusOne + 1 replacement bytes (0 to 7 in
// the top 3 bits) after `offset` unchanged bytes, with extension bytes when
// the offset does not fit the low 5 bits: 31 there, then offset - 31 as a
// sum of 255s closed by one byte of 0 to 254. Returns the bytes written.
size_t SetCommandByte(uint8_t* dst, unsigned countMinusOne, size_t offset) {
    const uint8_t count = static_cast<uint8_t>(countMinusOne << 5);
    if (offset < 31) {
        dst[0] = static_cast<uint8_t>(count | offset);
        return 1;
    }
    dst[0] = static_cast<uint8_t>(count | 31);
    size_t n = 1;
    size_t rest = offset - 31;
    for (; rest >= 255; rest -= 255) dst[n++] = 255;
    dst[n++] = static_cast<uint8_t>(rest);
    return n;
}

// Copies n replacement bytes.
void SetData(uint8_t* dst, const uint8_t* src, size_t n) {
    std::memcpy(dst, src, n);
}

// Writes a row's command byte count, low byte first.
void SetCompressedLineSize(uint8_t* dst, uint16_t size) {
    dst[0] = static_cast<uint8_t>(size & 0xFF);
    dst[1] = static_cast<uint8_t>(size >> 8);
}

bool argumentsValid(long length, long rowBytes) {
    return length >= 0 && rowBytes > 0 && rowBytes <= kDeltaRowMaxRowBytes && length % rowBytes == 0;
}

// Codes one row against seed, then makes the row the seed. Returns the
// position after the row's last byte.
uint8_t* codeRow(const uint8_t* row, uint8_t* seed, size_t rowBytes, uint8_t* dst) {
    uint8_t* const sizeField = dst;
    uint8_t* out = dst + 2;
    size_t offset = 0;  // equal bytes since the last command
    size_t i = 0;
    while (i < rowBytes) {
        const size_t same = ByteRuns::matchingPrefix(row + i, seed + i, rowBytes - i);
        offset += same;
        i += same;
        if (i == rowBytes) break;
        size_t n = ByteRuns::differingPrefix(row + i, seed + i, rowBytes - i);
        while (n > 0) {
            const size_t piece = n < kMaxReplace ? n : kMaxReplace;
            out += SetCommandByte(out, static_cast<unsigned>(piece - 1), offset);
            SetData(out, row + i, piece);
            out += piece;
            i += piece;
            n -= piece;
            offset = 0;
        }
    }
    // kDeltaRowMaxRowBytes keeps this within 16 bits.
    SetCompressedLineSize(sizeField, static_cast<uint16_t>(out - sizeField - 2));
    std::memcpy(seed, row, rowBytes);
    return out;
}

}  // namespace

int64_t DeltaRowCompressionWorstCaseSize(long length, long rowBytes) {
    if (!argumentsValid(length, rowBytes)) return 0;
    const int64_t rowCount = length / rowBytes;
    return rowCount * (2 + rowBytes + (rowBytes + 7) / 8);
}

int DeltaRowCompression(const uint8_t* rows, long length, long rowBytes, uint8_t* dst, long* outLength,
                        uint8_t* seedRow) {
    if (!argumentsValid(length, rowBytes) || outLength == nullptr) return 0;
    if (length > 0 && (rows == nullptr || dst == nullptr || seedRow == nullptr)) return 0;

    const size_t width = static_cast<size_t>(rowBytes);
    uint8_t* out = dst;
    for (long done = 0; done < length; done += rowBytes) out = codeRow(rows + done, seedRow, width, out);
    *outLength = static_cast<long>(out - dst);
    return 1;
}
