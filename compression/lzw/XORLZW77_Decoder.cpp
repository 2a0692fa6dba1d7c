// The 12-bit LZW decoder.
//
// Every string the dictionary holds was once written to the output, and a
// new string is the previous one plus the byte after it, so the output
// itself is the dictionary: each code keeps where its string starts in the
// output and how long it is. Codes are checked before use, so a damaged
// block fails with a code instead of reaching outside the buffers.
#include <cstdint>
#include <cstring>

#include "compression/fbb/BandBlock.h"
#include "compression/fbb/BandTranspose.h"
#include "compression/lzw/LZW77Code.h"
#include "compression/lzw/XORLZW77.h"

namespace {

// Where a code's string lies in the output; 8 bytes in the work area.
struct Entry {
    uint32_t start;
    uint32_t length;
};
static_assert(kLZW77CodeLimit * sizeof(Entry) <= kLZW77DictionaryBytes, "the tables fit the pool area");

class StringTable {
  public:
    explicit StringTable(unsigned char* area) : m_area(area) {}

    Entry get(unsigned code) const {
        Entry e;
        std::memcpy(&e, m_area + code * sizeof(Entry), sizeof(Entry));
        return e;
    }
    void set(unsigned code, Entry e) { std::memcpy(m_area + code * sizeof(Entry), &e, sizeof(Entry)); }

  private:
    unsigned char* m_area;  // the caller's dictionary bytes
};

}  // namespace

int iDecompress_LZW77(const unsigned char* code, const unsigned char* codeEnd, unsigned char* out,
                      unsigned char* outEnd, unsigned char* dictionary) {
    if (code == nullptr || codeEnd == nullptr || codeEnd < code || dictionary == nullptr)
        return XORBAND_ERR_ARGUMENT;
    if (out == nullptr ? outEnd != nullptr : (outEnd == nullptr || outEnd < out)) return XORBAND_ERR_ARGUMENT;
    const size_t codeBytes = static_cast<size_t>(codeEnd - code);
    const size_t n = out == nullptr ? 0 : static_cast<size_t>(outEnd - out);
    if (n > kXORBandMaxBytes) return XORBAND_ERR_ARGUMENT;
    // Codes come in pairs of three bytes; an odd last code is padded to one.
    if (codeBytes % 3 != 0) return XORBAND_ERR_CORRUPT;

    StringTable table(dictionary);
    unsigned nextCode = kLZW77FirstCode;
    size_t pos = 0;
    Entry prev{0, 0};  // the string decoded last; length 0 before the first

    const size_t codes = codeBytes / 3 * 2;
    for (size_t i = 0; i < codes; ++i) {
        const unsigned char* t = code + i / 2 * 3;
        const unsigned c = (i % 2 == 0) ? (t[0] << 4) | (t[1] >> 4) : ((t[1] & 0xF) << 8) | t[2];
        if (pos == n) {
            // Only the zero padding after an odd last code may follow the band.
            if (i % 2 == 1 && i + 1 == codes && c == 0) break;
            return XORBAND_ERR_CORRUPT;
        }
        Entry cur{static_cast<uint32_t>(pos), 1};
        if (c < kLZW77FirstCode) {
            out[pos] = static_cast<unsigned char>(c);
        } else if (c < nextCode) {
            const Entry e = table.get(c);
            if (e.length > n - pos) return XORBAND_ERR_CORRUPT;
            std::memcpy(out + pos, out + e.start, e.length);  // lies wholly before pos
            cur.length = e.length;
        } else if (c == nextCode && prev.length > 0 && nextCode < kLZW77CodeLimit) {
            // The string being defined: the previous one and its own first
            // byte. The copy runs forward over bytes it has just written.
            if (prev.length + 1 > n - pos) return XORBAND_ERR_CORRUPT;
            for (size_t k = 0; k <= prev.length; ++k) out[pos + k] = out[prev.start + k];
            cur.length = prev.length + 1;
        } else {
            return XORBAND_ERR_CORRUPT;
        }
        if (prev.length > 0 && nextCode < kLZW77CodeLimit)
            table.set(nextCode++, Entry{prev.start, prev.length + 1});
        prev = cur;
        pos += cur.length;
    }
    return static_cast<int>(pos);
}

int XORLZW77_BMP_Data_De(const unsigned char* src, size_t srcSize, unsigned char* band, int rowBytes,
                         int lines, unsigned char* pool) {
    size_t n = 0;
    if (src == nullptr || pool == nullptr || !xorBandSize(rowBytes, lines, &n)) return XORBAND_ERR_ARGUMENT;
    if (band == nullptr && n > 0) return XORBAND_ERR_ARGUMENT;
    if (srcSize < kXORBandHeaderSize) return XORBAND_ERR_TRUNCATED;
    const uint32_t magic = xorBandGetU32(src);
    if (magic != kXORLZW77MagicTransposed && magic != kXORLZW77MagicRows) return XORBAND_ERR_MAGIC;

    const uint32_t count = xorBandGetU32(src + 4);
    if (count == kXORBandRawMarker) {
        if (srcSize - kXORBandHeaderSize < n) return XORBAND_ERR_TRUNCATED;
        if (n > 0) std::memcpy(band, src + kXORBandHeaderSize, n);
        return static_cast<int>(kXORBandHeaderSize + n);
    }
    if (count > srcSize - kXORBandHeaderSize) return XORBAND_ERR_TRUNCATED;

    const bool transposed = magic == kXORLZW77MagicTransposed;
    unsigned char* out = transposed ? pool + kLZW77DictionaryBytes : band;
    const unsigned char* codeStart = src + kXORBandHeaderSize;
    const int got = iDecompress_LZW77(codeStart, codeStart + count, n > 0 ? out : nullptr,
                                      n > 0 ? out + n : nullptr, pool);
    if (got < 0) return got;
    if (static_cast<size_t>(got) != n) return XORBAND_ERR_CORRUPT;
    if (transposed) iiTranspose(out, lines, rowBytes, band);
    return static_cast<int>(kXORBandHeaderSize + count);
}
