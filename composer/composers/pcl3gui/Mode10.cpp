#include "composer/composers/pcl3gui/Mode10.h"

#include <cstring>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "composer/composers/pcl3gui/Mode10RowFacts.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

namespace {

constexpr uint32_t kWhite = 0xFFFFFE;

// First-pixel sources of a replacement (command bits 6-5).
constexpr unsigned kSourceNew = 0;
constexpr unsigned kSourceWest = 1;
constexpr unsigned kSourceNorthEast = 2;
constexpr unsigned kSourceCache = 3;

constexpr unsigned char kRunBit = 0x80;
constexpr uint32_t kCountFieldMax = 7;      // count field of "8 or more" / "9 or more"
constexpr uint32_t kSeedFieldMax = 3;       // seed-copy field of "3 or more"
constexpr uint32_t kLiteralFirstCount = 8;  // pixels of a literal before its first count byte
constexpr uint32_t kRunExtendedBase = 9;    // shortest run with an extension
constexpr uint32_t kExtensionStep = 255;    // an extension byte of 255 is continued

// The delta codes and the output buffer have a little more room than a row
// needs, so that pixels can be sent up to 8 at a time.
constexpr uint32_t kCodeSlack = 8;
constexpr uint32_t kOutputSlack = 16;

#if defined(__SSE2__)
// The movemask bits of the first n 16-bit lanes.
constexpr unsigned kCodeLanes[9] = {0x0, 0x3, 0xF, 0x3F, 0xFF, 0x3FF, 0xFFF, 0x3FFF, 0xFFFF};
#endif

// One row's coding: the rules that pick commands, and the byte writers.
// The row's facts (which pixels equal the pixel above, which the pixel
// after, their delta codes) are found first; the commands then follow from
// bit scans. The output never passes 1.5 row sizes: a command that copies s
// seed pixels and replaces m pixels takes its command byte, at most s / 3
// seed-copy extension bytes, 3 bytes a sent pixel and a count byte for the
// 8th and every further 255th pixel, which stays within 4.5 (s + m) bytes.
class RowCoder {
  public:
    // `seed` holds the row above; the row's own planes go into `rowPlanes`.
    RowCoder(unsigned char* row, const Mode10Planes& seed, uint32_t pixels, unsigned char* out,
             const Mode10RowFacts& facts, const Mode10Planes& rowPlanes)
        : m_row(row),
          m_seed(seed),
          m_rowPlanes(rowPlanes),
          m_last(pixels - 1),
          m_out(out),
          m_start(out),
          m_facts(facts) {}

    // Codes the row; answers the number of bytes written.
    uint32_t Code() {
        GuardLastPixel();
        FindMode10RowFacts(m_row, m_seed, m_last + 1, m_facts, m_rowPlanes);
        uint32_t x = 0;
        while (x <= m_last) {
            // The guard makes the last pixel differ from the one above.
            const uint32_t p = Mode10FindClear(m_facts.sameAbove, x);
            const uint32_t seedCount = p - x;
            if (p == m_last) {
                RestoreLastPixel();
                if (m_lastValue != m_seed.PixelAt(m_last)) {
                    // One pixel sent as it is; the cache plays no part.
                    PutCommand(0, kSourceNew, seedCount, 0);
                    PutLastPixel();
                }
                break;
            }
            x = CodeReplacement(p, seedCount, Mode10PixelAt4(m_row, p));
        }
        // The row's planes were made before its last pixel got its own
        // colour back.
        m_rowPlanes.Set(m_last, m_lastValue);
        return static_cast<uint32_t>(m_out - m_start);
    }

  private:
    // The last pixel is made to differ from its west neighbour and from the
    // pixel above, so that every scan of the row stops at it at the latest;
    // its own value goes back in when the coding reaches it.
    void GuardLastPixel() {
        m_lastValue = Mode10PixelAt(m_row, m_last);
        uint32_t guard = m_lastValue;
        while ((m_last > 0 && guard == Mode10PixelAt(m_row, m_last - 1)) || guard == m_seed.PixelAt(m_last))
            guard = (guard + 0x100) & kMode10PixelMask;
        Mode10::put3Pixel(m_row, m_last, guard);
    }
    void RestoreLastPixel() { Mode10::put3Pixel(m_row, m_last, m_lastValue); }

    // Where the first pixel of a replacement at `p` comes from; a new
    // colour becomes the cached one.
    unsigned FirstPixelSource(uint32_t p, uint32_t colour) {
        if (colour == m_cache) return kSourceCache;
        if (colour == m_seed.PixelAt(p + 1)) return kSourceNorthEast;
        if (p > 0 && Mode10Bit(m_facts.sameNext, p - 1)) return kSourceWest;
        m_cache = colour;
        return kSourceNew;
    }

    // A run or a literal from p, told apart by whether the pixel after p
    // equals it. A run is the pixels from p that equal it; the guard ends
    // them before the last pixel, which joins them when its own colour is
    // theirs. A literal ends before a pixel that starts a run or equals the
    // pixel above it, or with the row's last pixel. Both ends are found and
    // one kept, which costs less than a branch on photo rows, where runs and
    // literals alternate unpredictably.
    uint32_t CodeReplacement(uint32_t p, uint32_t seedCount, uint32_t colour) {
        const bool run = Mode10Bit(m_facts.sameNext, p);
        const uint32_t runEnd = Mode10FindClear(m_facts.sameNext, p) + 1;
        const uint32_t literalEnd = Mode10FindSet(m_facts.stop, p + 1, m_last);
        const uint32_t end = Select(run, runEnd, literalEnd);
        uint32_t length = end - p;
        if (end == m_last && (!run || m_lastValue == colour)) {
            RestoreLastPixel();
            ++length;
        }
        const unsigned source = FirstPixelSource(p, colour);
        const uint32_t counted = length - 1 - static_cast<uint32_t>(run);
        const uint32_t field = counted < kCountFieldMax ? counted : kCountFieldMax;
        PutCommand(run ? kRunBit : 0, source, seedCount, field);
        // The first pixel's data only when it is new; a run has no other, a
        // literal the data of each of its pixels, with a count byte after
        // the 8th.
        const uint32_t head =
            Select(run, p + 1, p + (length < kLiteralFirstCount ? length : kLiteralFirstCount));
        PutHead(p + static_cast<uint32_t>(source != kSourceNew), head);
        if (field == kCountFieldMax) {
            if (run) {
                PutExtension(length - kRunExtendedBase);
            } else {
                PutLiteralRest(p + kLiteralFirstCount, p + length);
            }
        }
        return p + length;
    }

    // a when `which`, else b, without a branch: the choice between a run and
    // a literal is one a branch predictor cannot learn on photo rows.
    static uint32_t Select(bool which, uint32_t a, uint32_t b) {
        return b ^ ((a ^ b) & (0u - static_cast<uint32_t>(which)));
    }

    // The rest of a literal from its 9th pixel: a count byte of the pixels
    // that follow (at most 255), and after a count byte of 255 another one
    // 255 pixels later.
    void PutLiteralRest(uint32_t counted, uint32_t stop) {
        for (;;) {
            const uint32_t more = stop - counted < kExtensionStep ? stop - counted : kExtensionStep;
            *m_out++ = static_cast<unsigned char>(more);
            if (more <= 8) {
                PutHead(counted, counted + more);
                return;
            }
            PutPixels(counted, counted + more);
            counted += more;
            if (more < kExtensionStep) return;
        }
    }

    static uint32_t SeedField(uint32_t seedCount) {
        return seedCount < kSeedFieldMax ? seedCount : kSeedFieldMax;
    }

    void PutCommand(unsigned char kind, unsigned source, uint32_t seedCount, uint32_t countField) {
        *m_out++ =
            static_cast<unsigned char>(kind | (source << 5) | (SeedField(seedCount) << 3) | countField);
        if (seedCount >= kSeedFieldMax) PutExtension(seedCount - kSeedFieldMax);
    }

    // Bytes whose sum is `value`: 255 while more follows, closed by the rest
    // (0 when the sum ends on a 255).
    void PutExtension(uint32_t value) {
        while (value >= kExtensionStep) {
            *m_out++ = static_cast<unsigned char>(kExtensionStep);
            value -= kExtensionStep;
        }
        *m_out++ = static_cast<unsigned char>(value);
    }

    // The data of the n pixels (at most 8, all before the last) from x in
    // one store, when all their deltas fit; false, writing nothing, else.
    bool PutCodes(uint32_t x, uint32_t n) {
#if defined(__SSE2__)
        if (m_fPlainLoops) return false;
        const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_facts.deltaCodes + x));
        const unsigned zero =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(codes, _mm_setzero_si128())));
        if ((zero & kCodeLanes[n]) != 0) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m_out),
                         _mm_or_si128(_mm_slli_epi16(codes, 8), _mm_srli_epi16(codes, 8)));
        m_out += 2 * n;
        return true;
#else
        (void)x, (void)n;
        return false;
#endif
    }

    // The data of at most 8 pixels [from, to): the head of a command.
    void PutHead(uint32_t from, uint32_t to) {
        if (to <= m_last && PutCodes(from, to - from)) return;
        PutPixels(from, to);
    }

    // The data of pixels [from, to), 8 at a time where their deltas fit.
    void PutPixels(uint32_t from, uint32_t to) {
        uint32_t x = from;
        const uint32_t fast = to < m_last ? to : m_last;
        while (x < fast) {
            const uint32_t n = fast - x < 8 ? fast - x : 8;
            if (!PutCodes(x, n)) {
                for (uint32_t i = 0; i < n; ++i) PutPixelAt(x + i);
            }
            x += n;
        }
        for (; x < to; ++x) {
            if (x < m_last) {
                PutPixelAt(x);
            } else {
                PutLastPixel();
            }
        }
    }

    // The data of a pixel before the last, from its delta code.
    void PutPixelAt(uint32_t x) {
        const uint32_t delta = m_facts.deltaCodes[x];
        if (delta != 0) {
            PutWord(delta << 16, 2);
        } else {
            PutFull(Mode10PixelAt4(m_row, x));
        }
    }
    // The data of the last pixel, with its own colour.
    void PutLastPixel() {
        const uint32_t delta = Mode10DeltaCode(m_lastValue, m_seed.PixelAt(m_last));
        if (delta != 0) {
            PutWord(delta << 16, 2);
        } else {
            PutFull(m_lastValue);
        }
    }
    void PutFull(uint32_t v) {
        PutWord((((v >> 16) << 15) | (((v >> 8) & 0xFF) << 7) | ((v & 0xFF) >> 1)) << 8, 3);
    }
    // The top `bytes` bytes of `word`, high byte first, stored 4 bytes at a
    // time: the bytes past them are overwritten by what follows, or fall in
    // the buffer's slack.
    void PutWord(uint32_t word, unsigned bytes) {
        const uint32_t big = __builtin_bswap32(word);
        std::memcpy(m_out, &big, sizeof big);
        m_out += bytes;
    }

    unsigned char* const m_row;
    const Mode10Planes& m_seed;
    const Mode10Planes& m_rowPlanes;
    const uint32_t m_last;  // index of the last pixel
    unsigned char* m_out;
    unsigned char* const m_start;
    const Mode10RowFacts& m_facts;
    const bool m_fPlainLoops = Mode10PlainLoops();  // the portable loops only
    uint32_t m_cache = kWhite;                      // the cached colour
    uint32_t m_lastValue = 0;                       // the last pixel's own value
};

}  // namespace

Mode10::Mode10(uint32_t rowBytes)
    : m_pCompressedBuffer(nullptr),
      m_pSeedRow(nullptr),
      m_nCompressedSize(0),
      m_nRowBytes(rowBytes),
      m_nAllocFailed(0),
      m_nBytesPerPixel(3),
      m_nSeedRowDirty(1),
      m_pNextSeedRow(nullptr),
      m_pRowBits(nullptr),
      m_pDeltaCodes(nullptr) {
    const uint64_t outputBytes = OutputBufferSize(rowBytes);
    const uint32_t pixels = rowBytes / m_nBytesPerPixel;
    if (rowBytes > 0) {
        m_pCompressedBuffer = new (std::nothrow) unsigned char[outputBytes];
        m_pSeedRow =
            new (std::nothrow) unsigned char[3 * static_cast<uint64_t>(Mode10Planes::PlaneBytes(pixels))];
        m_pNextSeedRow =
            new (std::nothrow) unsigned char[3 * static_cast<uint64_t>(Mode10Planes::PlaneBytes(pixels))];
        m_pRowBits = new (std::nothrow) uint64_t[Mode10RowFacts::BitWords(pixels)];
        m_pDeltaCodes = new (std::nothrow) uint16_t[pixels + kCodeSlack];
    }
    if (m_pCompressedBuffer == nullptr || m_pSeedRow == nullptr || m_pNextSeedRow == nullptr ||
        m_pRowBits == nullptr || m_pDeltaCodes == nullptr) {
        m_nAllocFailed = 1;
        return;
    }
    // Both plane buffers and the codes in full, their slack included, so
    // that nothing of them is ever read unset.
    std::memset(m_pNextSeedRow, 0xFF, 3 * static_cast<size_t>(Mode10Planes::PlaneBytes(pixels)));
    std::memset(m_pDeltaCodes, 0, (static_cast<size_t>(pixels) + kCodeSlack) * sizeof(uint16_t));
    initSeedRowBuffer();
}

uint64_t Mode10::OutputBufferSize(uint32_t rowBytes) {
    return static_cast<uint64_t>(rowBytes) + rowBytes / 2 + kOutputSlack;
}

Mode10::~Mode10() {
    delete[] m_pCompressedBuffer;
    delete[] m_pSeedRow;
    delete[] m_pNextSeedRow;
    delete[] m_pRowBits;
    delete[] m_pDeltaCodes;
}

void Mode10::initSeedRowBuffer() {
    if (m_pSeedRow == nullptr || m_nSeedRowDirty == 0) return;
    const uint32_t pixels = m_nRowBytes / m_nBytesPerPixel;
    const Mode10Planes seed = Mode10Planes::In(m_pSeedRow, pixels);
    std::memset(seed.red, 0xFF, Mode10Planes::PlaneBytes(pixels));
    std::memset(seed.green, 0xFF, Mode10Planes::PlaneBytes(pixels));
    std::memset(seed.blue, 0xFE, Mode10Planes::PlaneBytes(pixels));
    m_nSeedRowDirty = 0;
}

bool Mode10::Process(unsigned char* row, uint32_t rowBytes) {
    m_nCompressedSize = 0;
    if (m_nAllocFailed != 0 || row == nullptr || rowBytes > m_nRowBytes) return false;
    const uint32_t pixels = rowBytes / m_nBytesPerPixel;
    if (pixels > 0) {
        const uint32_t capacity = m_nRowBytes / m_nBytesPerPixel;
        const Mode10RowFacts facts = Mode10RowFacts::In(m_pRowBits, m_pDeltaCodes, capacity);
        const Mode10Planes seed = Mode10Planes::In(m_pSeedRow, capacity);
        const Mode10Planes next = Mode10Planes::In(m_pNextSeedRow, capacity);
        m_nCompressedSize = RowCoder(row, seed, pixels, m_pCompressedBuffer, facts, next).Code();
        std::swap(m_pSeedRow, m_pNextSeedRow);
    }
    m_nSeedRowDirty = 1;
    return true;
}

void Mode10::put3Pixel(unsigned char* row, uint32_t index, uint32_t value) {
    unsigned char* p = row + 3 * index;
    p[0] = static_cast<unsigned char>(value >> 16);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value & 0xFE);
}

uint32_t Mode10::ShortDelta(uint32_t pixel, uint32_t above) {
    return Mode10DeltaCode(pixel & kMode10PixelMask, above & kMode10PixelMask);
}

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
