#include "composer/composers/pcl3gui/Mode10.h"

#include <cstring>
#include <new>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

namespace {

// Pixels are compared and coded without blue's lowest bit.
constexpr uint32_t kPixelMask = 0xFFFFFE;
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

inline uint32_t PixelAt(const unsigned char* row, uint32_t index) {
    const unsigned char* p = row + 3 * index;
    return ((static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2]) & kPixelMask;
}

// One row's coding: the rules that pick commands, and the byte writers.
// The output never passes 1.5 row sizes: a command that copies s seed
// pixels and replaces m pixels takes its command byte, at most s / 3
// seed-copy extension bytes, 3 bytes a sent pixel and a count byte for the
// 8th and every further 255th pixel, which stays within 4.5 (s + m) bytes.
class RowCoder {
  public:
    RowCoder(unsigned char* row, const unsigned char* seed, uint32_t pixels, unsigned char* out)
        : m_row(row), m_seed(seed), m_last(pixels - 1), m_out(out), m_cache(kWhite) {}

    // Codes the row; answers the number of bytes written.
    uint32_t Code() {
        GuardLastPixel();
        uint32_t x = 0;
        while (x <= m_last) {
            uint32_t p = x;
            while (p < m_last && PixelAt(m_row, p) == PixelAt(m_seed, p)) ++p;
            const uint32_t seedCount = p - x;
            if (p == m_last) {
                RestoreLastPixel();
                if (m_lastValue != PixelAt(m_seed, m_last)) {
                    // One pixel sent as it is; the cache plays no part.
                    PutCommand(0, kSourceNew, seedCount, 0);
                    PutPixel(m_lastValue, m_last);
                }
                break;
            }
            const uint32_t colour = PixelAt(m_row, p);
            if (PixelAt(m_row, p + 1) == colour) {
                x = CodeRun(p, seedCount, colour);
            } else {
                x = CodeLiteral(p, seedCount, colour);
            }
        }
        return static_cast<uint32_t>(m_out - m_start);
    }

  private:
    // The last pixel is made to differ from its west neighbour and from the
    // pixel above, so that every scan of the row stops at it at the latest;
    // its own value goes back in when the coding reaches it.
    void GuardLastPixel() {
        m_lastValue = PixelAt(m_row, m_last);
        uint32_t guard = m_lastValue;
        while ((m_last > 0 && guard == PixelAt(m_row, m_last - 1)) || guard == PixelAt(m_seed, m_last))
            guard = (guard + 0x100) & kPixelMask;
        Mode10::put3Pixel(m_row, m_last, guard);
    }
    void RestoreLastPixel() { Mode10::put3Pixel(m_row, m_last, m_lastValue); }

    // Where the first pixel of a replacement at `p` comes from; a new
    // colour becomes the cached one.
    unsigned FirstPixelSource(uint32_t p, uint32_t colour) {
        if (colour == m_cache) return kSourceCache;
        if (colour == PixelAt(m_seed, p + 1)) return kSourceNorthEast;
        if (p > 0 && colour == PixelAt(m_row, p - 1)) return kSourceWest;
        m_cache = colour;
        return kSourceNew;
    }

    uint32_t CodeRun(uint32_t p, uint32_t seedCount, uint32_t colour) {
        uint32_t end = p + 2;
        while (end < m_last && PixelAt(m_row, end) == colour) ++end;
        uint32_t length = end - p;
        if (end == m_last && m_lastValue == colour) {
            RestoreLastPixel();
            ++length;
        }
        const unsigned source = FirstPixelSource(p, colour);
        const uint32_t field = length - 2 < kCountFieldMax ? length - 2 : kCountFieldMax;
        PutCommand(kRunBit, source, seedCount, field);
        if (source == kSourceNew) PutPixel(colour, p);
        if (field == kCountFieldMax) PutExtension(length - kRunExtendedBase);
        return p + length;
    }

    uint32_t CodeLiteral(uint32_t p, uint32_t seedCount, uint32_t colour) {
        const unsigned source = FirstPixelSource(p, colour);
        uint32_t end = p + 1;
        for (;;) {
            if (end == m_last) {
                RestoreLastPixel();
                ++end;
                break;
            }
            const uint32_t v = PixelAt(m_row, end);
            if (v == PixelAt(m_row, end + 1) || v == PixelAt(m_seed, end)) break;
            ++end;
        }
        const uint32_t length = end - p;
        const uint32_t field = length - 1 < kCountFieldMax ? length - 1 : kCountFieldMax;
        PutCommand(0, source, seedCount, field);
        // Count bytes follow the 8th pixel, and 255 pixels after every count
        // byte of 255.
        uint32_t countAfter = field == kCountFieldMax ? kLiteralFirstCount : 0;
        for (uint32_t i = 0; i < length; ++i) {
            if (i > 0 || source == kSourceNew) PutPixel(PixelAt(m_row, p + i), p + i);
            if (i + 1 == countAfter) {
                const uint32_t remaining = length - countAfter;
                const uint32_t count = remaining < kExtensionStep ? remaining : kExtensionStep;
                *m_out++ = static_cast<unsigned char>(count);
                if (count == kExtensionStep) countAfter += kExtensionStep;
            }
        }
        return end;
    }

    void PutCommand(unsigned char kind, unsigned source, uint32_t seedCount, uint32_t countField) {
        const uint32_t seedField = seedCount < kSeedFieldMax ? seedCount : kSeedFieldMax;
        *m_out++ = static_cast<unsigned char>(kind | (source << 5) | (seedField << 3) | countField);
        if (seedField == kSeedFieldMax) PutExtension(seedCount - kSeedFieldMax);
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

    // The data of pixel value `v` sent at position `index`.
    void PutPixel(uint32_t v, uint32_t index) {
        const uint32_t delta = Mode10::ShortDelta(v, PixelAt(m_seed, index));
        if (delta != 0) {
            *m_out++ = static_cast<unsigned char>(delta >> 8);
            *m_out++ = static_cast<unsigned char>(delta);
            return;
        }
        const uint32_t full = ((v >> 16) << 15) | (((v >> 8) & 0xFF) << 7) | ((v & 0xFF) >> 1);
        *m_out++ = static_cast<unsigned char>(full >> 16);
        *m_out++ = static_cast<unsigned char>(full >> 8);
        *m_out++ = static_cast<unsigned char>(full);
    }

    unsigned char* const m_row;
    const unsigned char* const m_seed;
    const uint32_t m_last;  // index of the last pixel
    unsigned char* m_out;
    unsigned char* const m_start = m_out;
    uint32_t m_cache;          // the cached colour
    uint32_t m_lastValue = 0;  // the last pixel's own value
};

}  // namespace

Mode10::Mode10(uint32_t rowBytes)
    : m_pCompressedBuffer(nullptr),
      m_pSeedRow(nullptr),
      m_nCompressedSize(0),
      m_nRowBytes(rowBytes),
      m_nAllocFailed(0),
      m_nBytesPerPixel(3),
      m_nSeedRowDirty(1) {
    const uint64_t outputBytes = static_cast<uint64_t>(rowBytes) + rowBytes / 2;
    if (rowBytes > 0) {
        m_pCompressedBuffer = new (std::nothrow) unsigned char[outputBytes];
        m_pSeedRow = new (std::nothrow) unsigned char[rowBytes];
    }
    if (m_pCompressedBuffer == nullptr || m_pSeedRow == nullptr) {
        m_nAllocFailed = 1;
        return;
    }
    initSeedRowBuffer();
}

Mode10::~Mode10() {
    delete[] m_pCompressedBuffer;
    delete[] m_pSeedRow;
}

void Mode10::initSeedRowBuffer() {
    if (m_pSeedRow == nullptr || m_nSeedRowDirty == 0) return;
    std::memset(m_pSeedRow, 0xFF, m_nRowBytes);
    m_nSeedRowDirty = 0;
}

bool Mode10::Process(unsigned char* row, uint32_t rowBytes) {
    m_nCompressedSize = 0;
    if (m_nAllocFailed != 0 || row == nullptr || rowBytes > m_nRowBytes) return false;
    const uint32_t pixels = rowBytes / m_nBytesPerPixel;
    if (pixels > 0) m_nCompressedSize = RowCoder(row, m_pSeedRow, pixels, m_pCompressedBuffer).Code();
    std::memcpy(m_pSeedRow, row, rowBytes);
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
    const int32_t red =
        static_cast<int32_t>((pixel >> 16) & 0xFF) - static_cast<int32_t>((above >> 16) & 0xFF);
    const int32_t green =
        static_cast<int32_t>((pixel >> 8) & 0xFF) - static_cast<int32_t>((above >> 8) & 0xFF);
    const int32_t blue = static_cast<int32_t>(pixel & 0xFE) - static_cast<int32_t>(above & 0xFE);
    if (red < -16 || red > 15 || green < -16 || green > 15 || blue < -32 || blue > 30) return 0;
    return 0x8000u | ((static_cast<uint32_t>(red) & 31) << 10) | ((static_cast<uint32_t>(green) & 31) << 5) |
           (static_cast<uint32_t>(blue / 2) & 31);
}

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
