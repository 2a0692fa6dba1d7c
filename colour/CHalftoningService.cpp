// Halftoning: dither tables from the CTS file or built in, their alignment,
// column offsets and the screening cores.
#include "colour/CHalftoningService.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/VCMSAllocation.h"
#include "colour/VCMSFormat.h"
#include "colour/VCMSTableLookup.h"
#include "colour/VCMSTestHooks.h"

namespace {

// The old form is found under this one id for every conversion mode; the mode-dependent ids of
// DitherIdForMode apply to the new form only.
constexpr uint32_t kOldDitherTableId = 2;
constexpr uint32_t kOldDitherHeader = 4;   // width in bytes, height
constexpr uint32_t kNewDitherHeader = 12;  // width in cells, height, 4 unread bytes, levels

// Picks the id of the new-form table for a conversion mode. Modes other than the two named ones
// share the id of the default branch.
uint32_t DitherIdForMode(int32_t mode) {
    switch (mode) {
        case VCMS_MODE_PSEMUL:
            return 100002;
        case VCMS_MODE_PCLEMUL:
            return 100102;
        default:
            return 7;
    }
}

// Thresholds per cell of an alignment format; 0 for a format without tables.
int32_t LevelsOf(int32_t alignFormat) {
    // The count is 2^bits - 1 for the dot depth: 1 threshold for one bit, 3 for two, 15 for four.
    // Both align methods refuse a table when they get 0 here.
    switch (alignFormat) {
        case VCMS_FMT_BLACK1:
        case VCMS_FMT_KCMY1X4:
            return 1;
        case VCMS_FMT_BLACK2:
        case VCMS_FMT_KCMY2X4:
            return 3;
        case VCMS_FMT_BLACK4:
        case VCMS_FMT_KCMY4X4:
            return 15;
        default:
            return 0;
    }
}

// The table format a produced format is aligned for: at 12X6X2L the two-bit
// outputs use bi-level tables.
int32_t AlignmentFormat(int32_t produced, int32_t resolution) {
    if (resolution == VCMS_RES_12X6X2L) {
        if (produced == VCMS_FMT_BLACK2) return VCMS_FMT_BLACK1;
        if (produced == VCMS_FMT_KCMY2X4) return VCMS_FMT_KCMY1X4;
    }
    return produced;
}

// The % operator keeps the sign of the dividend, so a negative row would index ahead of the table:
// -1 % 16 is -1, which becomes 15 here. The divisor must be positive; the align methods refuse
// tables of zero height or width.
int32_t Modulo(int64_t value, int32_t divisor) {
    const int64_t m = value % divisor;
    return static_cast<int32_t>(m < 0 ? m + divisor : m);
}

// All `n` bytes at `p` are 0xFF.
template <int n>
inline bool AllWhite(const unsigned char* p) {
    static_assert(n % 4 == 0, "groups of whole 32-bit words");
    uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < n; i += 4) {
        // Copying through memcpy lets the pixels sit at any address, since a row need not start on
        // a 4-byte boundary.
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        all &= w;
    }
    return all == 0xFFFFFFFFu;
}

// The screening core. kInks 1: Gray8 pixels into the K plane; kInks 4:
// CMYK32 pixels, component j into plane (j + 1) mod 4 (C 1, M 2, Y 3, K 0)
// against that plane's table. kScale 1 (H1V1) or 2 (H2V2: every source
// pixel covers 2 x 2 dots, each against its own threshold). Output bytes
// before `fromByte` in every row are left to the caller.
template <int kInks, int kScale>
int Screen(const TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst, int row, const TCMYKDitherTables& t,
           int fromByte = 0) {
    constexpr int kDotsPerPixel = kScale;
    constexpr int kPixelsPerByte = 8 / kDotsPerPixel;
    const int64_t dots = int64_t{kScale} * src->nWidth;
    // Dots are split into whole output bytes and a rest: 5 pixels at scale 2 are 10 dots, hence 1
    // full byte and 2 tail dots.
    const int fullBytes = static_cast<int>(dots >> 3);
    const int tailDots = static_cast<int>(dots & 7);
    // The planes lie one after the other, each nHeight rows long, so plane p starts p * planeSize
    // bytes into the record.
    const int64_t planeSize = int64_t{dst->nHeight} * dst->nWidthBytes;
    // Records whether a pixel other than white was seen, not whether a dot was printed. A band of
    // very light pixels that print nothing still counts as converted.
    bool any = false;

    for (int y = 0; y < src->nHeight; ++y) {
        const unsigned char* s = src->pData + int64_t{y} * src->nWidthBytes;
        // Threshold rows and output rows of every plane, for each output row.
        const unsigned char* trow[kScale][kInks];
        unsigned char* drow[kScale][kInks];
        for (int sy = 0; sy < kScale; ++sy) {
            // The threshold row follows the position on the page, not in the band, so the pattern
            // runs on without a seam from band to band. `row` counts source rows: at scale 2, row
            // 10 with y = 3 gives output rows 26 and 27.
            const int64_t outY = int64_t{kScale} * (int64_t{row} + y) + sy;
            for (int p = 0; p < kInks; ++p) {
                const TVCMSDitherTable* table = t.pTable[p];
                trow[sy][p] = table->pData + int64_t{Modulo(outY, table->nHeight)} * table->nStride;
                // The output row is counted from the start of the band, unlike the threshold row
                // above, and so leaves `row` out.
                drow[sy][p] = dst->pData + p * planeSize + (int64_t{kScale} * y + sy) * dst->nWidthBytes;
            }
        }

        // One output byte per plane and output row from `count` dots.
        auto screenByte = [&](int i, const unsigned char* px, int count) {
            for (int sy = 0; sy < kScale; ++sy) {
                for (int j = 0; j < kInks; ++j) {
                    const int p = kInks == 1 ? 0 : (j + 1) & 3;
                    // The index gives the place in the threshold row where output byte i starts.
                    // Up to eight thresholds are read from there without wrapping, which relies on
                    // the repeated thresholds that DitherBiLevelAlign puts behind each row.
                    const unsigned char* th = trow[sy][p] + t.pIndex[p]->pOffsets[i];
                    unsigned bits = 0;
                    for (int q = 0; q < count; ++q) {
                        // At scale 2 neighbouring dots share a pixel: q = 0 and 1 read pixel 0, q
                        // = 6 and 7 read pixel 3. At scale 1 each dot has its own pixel.
                        const unsigned v = px[(q / kDotsPerPixel) * kInks + j];
                        // A dot prints when its value is strictly below the threshold, so 255
                        // prints nowhere. The leftmost dot goes to the top bit. With threshold
                        // 100, value 99 prints and value 100 does not.
                        bits |= static_cast<unsigned>(v < th[q]) << (7 - q);
                    }
                    drow[sy][p][i] &= static_cast<unsigned char>(~bits);
                }
                // This has to follow the loop over j: K is the last component handled (j = 3,
                // plane 0), and the rule needs the final bits of K, C and M. A 0 bit in all three
                // makes the complement 1, which turns the Y dot back to white.
                if (kInks == 4) {
                    // Where K, C and M all print, Y prints nothing.
                    unsigned char* yb = &drow[sy][CHalftoningService::INK_Y][i];
                    *yb |= static_cast<unsigned char>(~(drow[sy][0][i] | drow[sy][1][i] | drow[sy][2][i]));
                }
            }
        };

        // With fromByte equal to fullBytes this loop does nothing and only the tail below is
        // screened; the vector version uses the core that way.
        for (int i = fromByte; i < fullBytes; ++i) {
            const unsigned char* px = s + int64_t{i} * kPixelsPerByte * kInks;
            // No threshold exceeds 255, so a white group could not clear a bit; skipping it gives
            // the same output and leaves `any` untouched.
            if (AllWhite<kPixelsPerByte * kInks>(px)) continue;
            any = true;
            screenByte(i, px, 8);
        }
        if (tailDots > 0) {
            const unsigned char* px = s + int64_t{fullBytes} * kPixelsPerByte * kInks;
            // Rounds up to whole pixels: 6 tail dots are 3 pixels at scale 2 and 6 at scale 1.
            const int pixels = (tailDots + kDotsPerPixel - 1) / kDotsPerPixel;
            bool white = true;
            // Only the pixels that belong to the row are tested. AllWhite would read a full byte's
            // worth of pixels and so run past the row's last one.
            for (int k = 0; k < pixels * kInks; ++k) white = white && px[k] == 255;
            if (!white) {
                any = true;
                screenByte(fullBytes, px, tailDots);
            }
        }
    }
    return any ? VCMS_BAND_CONVERTED : VCMS_BAND_BLANK;
}

#if defined(__SSE2__)

// The bits of a byte in the opposite order.
struct TBitReversal {
    // Entry b holds b mirrored: 0x01 gives 0x80 and 0x03 gives 0xC0.
    unsigned char value[256];
    TBitReversal() {
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int bit = 0; bit < 8; ++bit) r |= ((b >> bit) & 1) << (7 - bit);
            value[b] = static_cast<unsigned char>(r);
        }
    }
};

// Joins two runs of eight thresholds, `first` in the low half and `second` in the high half. The
// order must match the ink order of the value vector it is compared with. Neither address needs
// alignment.
inline __m128i LoadThresholds(const unsigned char* first, const unsigned char* second) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
}

// Screen<4, 2> with SSE2 for the whole output bytes of each row: the four
// pixels of a byte are transposed into one vector of C and M dots and one
// of Y and K dots (each pixel twice), and all sixteen dots of a vector are
// compared at once: a dot prints where the threshold minus the value, with
// unsigned saturation, is not zero. The mask's bits come out leftmost dot
// lowest, so they are reversed into the byte. The tail of a row goes through
// the plain core's rule.
int ScreenCMYKH2V2Vector(const TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst, int row,
                         const TCMYKDitherTables& t) {
    // Built on the first call and shared by later ones; the language makes the initialisation of a
    // local static happen once even with several threads.
    static const TBitReversal reversed;
    const int64_t dots = int64_t{2} * src->nWidth;
    const int fullBytes = static_cast<int>(dots >> 3);
    const bool tailDots = (dots & 7) != 0;
    const int64_t planeSize = int64_t{dst->nHeight} * dst->nWidthBytes;
    // The offsets differ per ink, because each ink's table can have its own width and therefore
    // its own sequence of start positions.
    const uint32_t* offK = t.pIndex[CHalftoningService::INK_K]->pOffsets;
    const uint32_t* offC = t.pIndex[CHalftoningService::INK_C]->pOffsets;
    const uint32_t* offM = t.pIndex[CHalftoningService::INK_M]->pOffsets;
    const uint32_t* offY = t.pIndex[CHalftoningService::INK_Y]->pOffsets;
    const __m128i white = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i zero = _mm_setzero_si128();
    bool any = false;

    for (int y = 0; y < src->nHeight; ++y) {
        const unsigned char* s = src->pData + int64_t{y} * src->nWidthBytes;
        const unsigned char* trow[2][4];
        unsigned char* drow[2][4];
        for (int sy = 0; sy < 2; ++sy) {
            // Same page-based row as in the plain core with a scale of 2, so both cores pick the
            // same thresholds.
            const int64_t outY = 2 * (int64_t{row} + y) + sy;
            for (int p = 0; p < 4; ++p) {
                const TVCMSDitherTable* table = t.pTable[p];
                trow[sy][p] = table->pData + int64_t{Modulo(outY, table->nHeight)} * table->nStride;
                drow[sy][p] = dst->pData + p * planeSize + (2 * int64_t{y} + sy) * dst->nWidthBytes;
            }
        }
        for (int i = 0; i < fullBytes; ++i) {
            // Sixteen bytes are four CMYK32 pixels, which cover the eight dots of one output byte
            // at scale 2. The loop stops at whole bytes, so the load stays within the row's
            // pixels.
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + int64_t{i} * 16));
            // The mask has one bit per byte, and 0xFFFF means that all sixteen are 255. As in the
            // plain core, such a group leaves the output and `any` alone.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(px, white)) == 0xFFFF) continue;
            any = true;
            // C0 M0 Y0 K0 C1 ... K3 into C0 C1 C2 C3 M0 ... K3, then each
            // value doubled for the two dots it covers.
            const __m128i pairs = _mm_unpacklo_epi8(px, _mm_srli_si128(px, 8));
            // The first step gave C0 C2 M0 M2 Y0 Y2 K0 K2 C1 C3 M1 M3 Y1 Y3 K1 K3; interleaving
            // its two halves puts each ink's four values in pixel order.
            const __m128i inks = _mm_unpacklo_epi8(pairs, _mm_srli_si128(pairs, 8));
            // Interleaving the vector with itself doubles each value: the low half becomes C0 C0
            // C1 C1 C2 C2 C3 C3, followed by the same for M.
            const __m128i cm = _mm_unpacklo_epi8(inks, inks);
            const __m128i yk = _mm_unpackhi_epi8(inks, inks);
            // Both output rows of a pixel row use the same horizontal offsets and differ only in
            // the threshold row.
            const uint32_t oK = offK[i], oC = offC[i], oM = offM[i], oY = offY[i];
            for (int sy = 0; sy < 2; ++sy) {
                const unsigned char* const* th = trow[sy];
                const __m128i thCM =
                    LoadThresholds(th[CHalftoningService::INK_C] + oC, th[CHalftoningService::INK_M] + oM);
                const __m128i thYK =
                    LoadThresholds(th[CHalftoningService::INK_Y] + oY, th[CHalftoningService::INK_K] + oK);
                // Bit q set: dot q does not print.
                const int blankCM = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(thCM, cm), zero));
                // The low eight bits belong to Y and the high eight to K, following the order of
                // yk. The saturating difference is zero exactly where the value is at or above the
                // threshold: 100 - 99 leaves 1 and prints, 100 - 100 leaves 0 and stays blank.
                const int blankYK = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(thYK, yk), zero));
                // The four planes are distinct rows, so their bytes are
                // worked on in registers and stored once.
                unsigned char* const* d = drow[sy];
                // The blank mask has a 1 for each dot to keep, so AND clears just the printing
                // dots. This is the same result as the plain core's AND with the complement of its
                // print bits.
                const unsigned k = d[CHalftoningService::INK_K][i] & reversed.value[blankYK >> 8];
                const unsigned c = d[CHalftoningService::INK_C][i] & reversed.value[blankCM & 0xFF];
                const unsigned m = d[CHalftoningService::INK_M][i] & reversed.value[blankCM >> 8];
                const unsigned yb = d[CHalftoningService::INK_Y][i] & reversed.value[blankYK & 0xFF];
                d[CHalftoningService::INK_K][i] = static_cast<unsigned char>(k);
                d[CHalftoningService::INK_C][i] = static_cast<unsigned char>(c);
                d[CHalftoningService::INK_M][i] = static_cast<unsigned char>(m);
                // Where K, C and M all print, Y prints nothing.
                d[CHalftoningService::INK_Y][i] = static_cast<unsigned char>(yb | ~(k | c | m));
            }
        }
    }
    // The partial last byte of every row.
    if (tailDots > 0 && Screen<4, 2>(src, dst, row, t, fullBytes) == VCMS_BAND_CONVERTED) any = true;
    // Converted if either the whole bytes or the tail held a pixel that is not white.
    return any ? VCMS_BAND_CONVERTED : VCMS_BAND_BLANK;
}

#endif

}  // namespace

// A null pointer marks a slot as empty, and the release methods delete whatever the slot holds, so
// the slots must be null before the first table is built.
CHalftoningService::CHalftoningService() : m_ApplyInfo() {
    for (TVCMSDitherTable& d : m_aDither) d = TVCMSDitherTable{0, 0, 0, 0, nullptr};
    for (TVCMSDitherIndexBuffer& b : m_aIndex) b = TVCMSDitherIndexBuffer{0, 0, nullptr};
}

CHalftoningService::~CHalftoningService() {
    for (int slot = 0; slot < SLOTS; ++slot) {
        ReleaseDitherBuffer(slot);
        ReleaseIndexBuffer(slot);
    }
}

// Leaves room to read eight thresholds from any start offset (8 * i) % width. For a multiple of 8
// the width itself is enough; at 12 the offsets are 0, 8 and 4, and 8 + 8 fits the stride of 16.
// Other widths can start closer to the end: at 15 the offset 14 needs 22 bytes, more than 16, so 8
// are added to make 24.
int32_t CHalftoningService::BiLevelStride(int32_t width) {
    return ((width + 7) & ~7) + (width % 4 != 0 ? 8 : 0);
}

const unsigned char* CHalftoningService::DefaultDither() {
    // A 16 x 16 dispersed-dot (Bayer) order tiled over the matrix, its 256
    // ranks spread onto the thresholds 1 to 255.
    struct TDefault {
        unsigned char values[DEFAULT_WIDTH * DEFAULT_HEIGHT];
        TDefault() {
            for (int y = 0; y < DEFAULT_HEIGHT; ++y)
                for (int x = 0; x < DEFAULT_WIDTH; ++x) {
                    // The pattern repeats every 16 cells both ways, so only the low four bits of
                    // each coordinate matter.
                    const int bx = x & 15, by = y & 15;
                    int rank = 0;
                    // The coordinates' lowest bits enter first and end up as the rank's highest
                    // bits, which puts neighbouring cells far apart in rank. At x = 1, y = 0 the
                    // first pass gives binary 10 and the other three shift it to 128, while x = 0,
                    // y = 0 has rank 0.
                    for (int bit = 0; bit < 4; ++bit) {
                        rank = (rank << 1) | (((bx ^ by) >> bit) & 1);
                        rank = (rank << 1) | ((by >> bit) & 1);
                    }
                    // Rank 0 becomes 1, rank 128 becomes 128 and rank 255 becomes 255. With a
                    // lowest threshold of 1, value 0 prints every dot.
                    values[y * DEFAULT_WIDTH + x] = static_cast<unsigned char>(1 + (rank * 254 + 127) / 255);
                }
        }
    };
    // Computed on first use and kept for the life of the program; callers get a pointer into it
    // and must not free it.
    static const TDefault table;
    return table.values;
}

// ---------------------------------------------------------------- initialisation

int CHalftoningService::InitGrayHT(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion,
                                   const char* ctsName, const char* secondName) {
    if (apply == nullptr || conversion == nullptr) return 0;
    m_ApplyInfo = *apply;
    // Tables are chosen for the alignment format, but the return value below tests the produced
    // format. At 12X6X2L a BLACK2 request therefore gets a bi-level table and is still answered
    // with 0.
    const int32_t alignFormat = AlignmentFormat(apply->nProduceFormat, conversion->nResolution);
    signed char newSig[VCMS_SIGNATURE_SIZE], oldSig[VCMS_SIGNATURE_SIZE];
    InitCTSAddSig(conversion, newSig);
    InitCTSAddSigHostOld(conversion, oldSig);
    // The channel byte is part of the key in both signature forms, so it has to be set in both
    // before the lookup.
    newSig[VCMS_SIGNATURE_CHANNEL] = oldSig[VCMS_SIGNATURE_CHANNEL] = VCMS_SIG_GRAY;
    CCTSTableFile file(ctsName, secondName, conversion->pCTSImage);
    // The gray table goes into the K slot, the one DoScreening and the one-ink core read for Gray8
    // bands.
    const int built = GenerateVCMSDither(file, DitherIdForMode(conversion->nConversionMode), newSig, oldSig,
                                         alignFormat, 3 * INK_K);
    // Only BLACK1 has a screening core.
    return built && apply->nProduceFormat == VCMS_FMT_BLACK1 ? 1 : 0;
}

int CHalftoningService::InitCMYKHT(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion,
                                   const char* ctsName, const char* secondName) {
    if (apply == nullptr || conversion == nullptr) return 0;
    m_ApplyInfo = *apply;
    const int32_t alignFormat = AlignmentFormat(apply->nProduceFormat, conversion->nResolution);
    signed char newSig[VCMS_SIGNATURE_SIZE], oldSig[VCMS_SIGNATURE_SIZE];
    InitCTSAddSig(conversion, newSig);
    InitCTSAddSigHostOld(conversion, oldSig);
    CCTSTableFile file(ctsName, secondName, conversion->pCTSImage);
    const uint32_t id = DitherIdForMode(conversion->nConversionMode);
    static const struct {
        signed char channel;
        int ink;
    } kInks[] = {{VCMS_SIG_C, INK_C}, {VCMS_SIG_M, INK_M}, {VCMS_SIG_Y, INK_Y}, {VCMS_SIG_K, INK_K}};
    bool all = true;
    for (const auto& k : kInks) {
        // The signatures are built once and only their channel byte changes from ink to ink.
        newSig[VCMS_SIGNATURE_CHANNEL] = oldSig[VCMS_SIGNATURE_CHANNEL] = k.channel;
        // The call stands left of && so that it runs for each ink even after one has failed; the
        // other way round, the first failure would leave the remaining slots as they were.
        all = GenerateVCMSDither(file, id, newSig, oldSig, alignFormat, 3 * k.ink) && all;
    }
    // Only KCMY1X4 has a screening core.
    return all && apply->nProduceFormat == VCMS_FMT_KCMY1X4 ? 1 : 0;
}

int CHalftoningService::GenerateVCMSDither(CCTSTableFile& file, uint32_t id, const signed char* newSig,
                                           const signed char* oldSig, int32_t alignFormat, int slot) {
    // The slot is emptied first, because the check of pData further down takes a non-null pointer
    // to mean that this call built a table.
    ReleaseDitherBuffer(slot);
    int result = 0;
    CCTSTable table;
    // The old table is looked up only if no new one matches. A new table that is found but
    // rejected by DitherAlign leads straight to the built-in matrix.
    if (file.Get(id, newSig, &table)) {
        const unsigned char* p = table.Payload(VCMS_NEW_TABLE_HEADER, 0);
        if (p != nullptr) result = DitherAlign(p, table.Size() - VCMS_NEW_TABLE_HEADER, alignFormat, slot);
    } else if (file.Get(kOldDitherTableId, oldSig, &table)) {
        result = DitherOldAlign(table.Data(), table.Size(), alignFormat, slot);
    }
    // The align methods copy the thresholds into an array of their own, so the file's table is no
    // longer needed.
    table.Reset();
    if (m_aDither[slot].pData != nullptr) return result;
    return GetDefaultDither(alignFormat, slot);
}

// The built-in matrix has one threshold per cell and can only stand in for bi-level tables. For
// the other formats the slot stays empty and the result is 0.
int CHalftoningService::GetDefaultDither(int32_t alignFormat, int slot) {
    if (alignFormat != VCMS_FMT_BLACK1 && alignFormat != VCMS_FMT_KCMY1X4) return 0;
    return DitherBiLevelAlign(DefaultDither(), DEFAULT_WIDTH, DEFAULT_HEIGHT, slot);
}

int CHalftoningService::DitherAlign(const unsigned char* table, uint32_t size, int32_t alignFormat,
                                    int slot) {
    const int32_t levels = LevelsOf(alignFormat);
    // The size test comes first so that the header fields can be read and the header size
    // subtracted below without wrapping round.
    if (levels == 0 || size < kNewDitherHeader) return 0;
    const int32_t width = VCMSHostU16(table);
    const int32_t height = VCMSHostU16(table + 2);
    // The table must have been made for the same number of levels as the format asks for;
    // otherwise its cells would be cut up wrongly.
    if (static_cast<int32_t>(VCMSHostU32(table + 8)) != levels || width == 0 || height == 0) return 0;
    // A multi-level cell carries one byte more than its thresholds, so 3 levels take 4 bytes. A 16
    // x 16 table then needs 1024 bytes after the header.
    const int32_t cellBytes = levels == 1 ? 1 : levels + 1;
    // The product is formed in 64 bits, since two 16-bit dimensions times 16 bytes per cell can
    // exceed 32 bits.
    if (size - kNewDitherHeader < uint64_t{static_cast<uint32_t>(width)} * height * cellBytes) return 0;
    const unsigned char* rows = table + kNewDitherHeader;
    if (levels == 1) return DitherBiLevelAlign(rows, width, height, slot);
    return DitherMultiLevelAlign(rows, width, height, levels, cellBytes, true, slot);
}

int CHalftoningService::DitherOldAlign(const unsigned char* table, uint32_t size, int32_t alignFormat,
                                       int slot) {
    const int32_t levels = LevelsOf(alignFormat);
    if (levels == 0 || size < kOldDitherHeader) return 0;
    const int32_t width = VCMSHostU16(table);
    const int32_t height = VCMSHostU16(table + 2);
    // The width counts bytes here, so it has to be a whole number of cells.
    if (width == 0 || height == 0 || width % levels != 0) return 0;
    if (size - kOldDitherHeader < uint64_t{static_cast<uint32_t>(width)} * height) return 0;
    const unsigned char* rows = table + kOldDitherHeader;
    if (levels == 1) return DitherBiLevelAlign(rows, width, height, slot);
    // The old form has no extra byte per cell: a width of 48 bytes with 3 levels is 16 cells of 3
    // bytes.
    return DitherMultiLevelAlign(rows, width / levels, height, levels, levels, false, slot);
}

int CHalftoningService::DitherBiLevelAlign(const unsigned char* rows, int32_t width, int32_t height,
                                           int slot) {
    const int32_t stride = BiLevelStride(width);
    unsigned char* data = VCMSAllocArray<unsigned char>(uint64_t{static_cast<uint32_t>(stride)} * height);
    if (data == nullptr) return 0;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* in = rows + int64_t{y} * width;
        unsigned char* out = data + int64_t{y} * stride;
        // The row, then its own first thresholds again, cyclically.
        for (int32_t x = 0; x < stride; ++x) out[x] = in[x % width];
    }
    // The old table is released only once the new one is complete, so a failed allocation above
    // leaves the slot unchanged. From here the slot owns the array.
    ReleaseDitherBuffer(slot);
    m_aDither[slot] = TVCMSDitherTable{width, height, stride, 1, data};
    return 1;
}

int CHalftoningService::DitherMultiLevelAlign(const unsigned char* rows, int32_t cells, int32_t height,
                                              int32_t levels, int32_t storedCellBytes, bool copyLastByte,
                                              int slot) {
    // Cells are stored with levels + 1 bytes whichever form they came from, which is the step
    // GetDitherIndex uses for multi-level offsets.
    const int32_t cellBytes = levels + 1;
    const int64_t stride = int64_t{cells} * cellBytes;
    unsigned char* data = VCMSAllocArray<unsigned char>(static_cast<uint64_t>(stride) * height);
    if (data == nullptr) return 0;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* in = rows + int64_t{y} * cells * storedCellBytes;
        unsigned char* out = data + y * stride;
        for (int32_t c = 0; c < cells; ++c) {
            std::memcpy(out + int64_t{c} * cellBytes, in + int64_t{c} * storedCellBytes,
                        static_cast<size_t>(levels));
            // The extra byte is taken over from the new form; the old form has none, and reading
            // it there would pick up the next cell's first threshold, so it is set to 0.
            out[int64_t{c} * cellBytes + levels] =
                copyLastByte ? in[int64_t{c} * storedCellBytes + levels] : 0;
        }
    }
    ReleaseDitherBuffer(slot);
    m_aDither[slot] = TVCMSDitherTable{cells, height, static_cast<int32_t>(stride), levels, data};
    return 1;
}

int CHalftoningService::GetDitherIndex(const TVCMSDitherTable& table, int32_t bandWidth,
                                       TVCMSDitherIndexBuffer* buffer) {
    if (table.pData == nullptr || table.nWidth <= 0 || bandWidth <= 0) return 0;
    const bool biLevel = table.nLevels == 1;
    // Remembers which table geometry the offsets were computed for, so that a table of another
    // size forces them to be rebuilt.
    const int32_t builtFor = biLevel ? table.nWidth : table.nStride;
    // Bi-level tables need one entry per output byte, with one to spare: 1000 dots give 125 + 1
    // entries. bandWidth is the destination's width in dots, not the source's in pixels.
    const int64_t entries = biLevel ? ((int64_t{bandWidth} + 7) >> 3) + 1 : bandWidth;
    if (buffer->pOffsets != nullptr && buffer->nEntries >= entries && buffer->nBuiltFor == builtFor) return 1;
    // The array only grows. A narrower band reuses the larger one, and the old array is deleted
    // only after the new allocation has succeeded.
    if (buffer->pOffsets == nullptr || buffer->nEntries < entries) {
        uint32_t* offsets = VCMSAllocArray<uint32_t>(static_cast<uint64_t>(entries));
        if (offsets == nullptr) return 0;
        delete[] buffer->pOffsets;
        buffer->pOffsets = offsets;
        buffer->nEntries = static_cast<int32_t>(entries);
    }
    // Fills the whole array, not just the entries this band needs, so that a later, wider band can
    // rely on nBuiltFor. For a bi-level width of 12 the offsets run 0, 8, 4, 0 and so on.
    for (int64_t i = 0; i < buffer->nEntries; ++i)
        buffer->pOffsets[i] = static_cast<uint32_t>(biLevel ? (8 * i) % table.nWidth
                                                            : (i * (table.nLevels + 1)) % table.nStride);
    buffer->nBuiltFor = builtFor;
    return 1;
}

// ---------------------------------------------------------------- screening

TCMYKDitherTables CHalftoningService::Tables() const {
    // Collects pointers to the members, not copies, so the result is usable only as long as the
    // service exists and its slots are not released. The tables of ink n sit in slot 3 * n.
    TCMYKDitherTables t;
    for (int ink = 0; ink < INKS; ++ink) {
        t.pTable[ink] = &m_aDither[3 * ink];
        t.pIndex[ink] = &m_aIndex[3 * ink];
    }
    return t;
}

int CHalftoningService::DoScreening(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row) {
    if (source == nullptr || destination == nullptr) return VCMS_BAND_ERROR;
    // A copy, so that skipping the overlap rows does not change the caller's record.
    TVCMSImageDataInfo src = *source;
    if (src.nLeadingLines > 0 && destination->nLeadingLines == 0) {
        // Overlap rows are for stages that look at neighbours; screening
        // works on the band itself.
        if (src.nTrailingLines < 0 || int64_t{src.nLeadingLines} + src.nTrailingLines >= src.nHeight)
            return VCMS_BAND_ERROR;
        // With 2 leading and 2 trailing rows, a record of 12 rows is cut to the 8 in the middle.
        // `row` is not adjusted: it belongs to the first row that remains.
        const int64_t skipped = int64_t{src.nLeadingLines} * src.nWidthBytes;
        if (src.nWidthBytes < 0 || skipped > src.nBufferSize) return VCMS_BAND_ERROR;
        src.pData += skipped;
        src.nBufferSize -= static_cast<int32_t>(skipped);
        src.nHeight -= src.nLeadingLines + src.nTrailingLines;
    }
    // The direct formats have the layouts of Gray8 and CMYK32.
    const int32_t in = src.nFormat == VCMS_FMT_GRAY8DIRECT    ? VCMS_FMT_GRAY8
                       : src.nFormat == VCMS_FMT_CMYK32DIRECT ? VCMS_FMT_CMYK32
                                                              : src.nFormat;
    if (in == VCMS_FMT_GRAY8) {
        if (destination->nFormat != VCMS_FMT_BLACK1) return VCMS_BAND_ERROR;
        // Fails if the K slot holds no table. The width passed is the destination's, which
        // CheckedScale later finds to be at least scale times the source's, so the index reaches
        // every byte the core writes.
        if (!GetDitherIndex(m_aDither[3 * INK_K], destination->nWidth, &m_aIndex[3 * INK_K]))
            return VCMS_BAND_ERROR;
        return DoMonoHalftone32(&src, destination, row);
    }
    if (in == VCMS_FMT_CMYK32) {
        if (destination->nFormat != VCMS_FMT_KCMY1X4) return VCMS_BAND_ERROR;
        for (int ink = 0; ink < INKS; ++ink)
            if (!GetDitherIndex(m_aDither[3 * ink], destination->nWidth, &m_aIndex[3 * ink]))
                return VCMS_BAND_ERROR;
        return DoCMYKHalftone32(&src, destination, row);
    }
    return VCMS_BAND_ERROR;
}

namespace {

// The screening ratio (1 or 2, the same both ways) of a source and a
// destination record that hold every row and byte the core touches; 0 when
// the pair is refused.
int CheckedScale(const TVCMSImageDataInfo* src, const TVCMSImageDataInfo* dst, int bytesPerPixel,
                 int planes) {
    // The source is checked ahead of the divisions below, which use its width and height as
    // divisors.
    if (!VCMSRecordHolds(src, int64_t{bytesPerPixel} * src->nWidth, 1)) return 0;
    if (dst == nullptr || dst->pData == nullptr || dst->nWidth <= 0 || dst->nHeight <= 0) return 0;
    // Integer division lets the destination be somewhat larger: 1003 dots over 500 pixels still
    // give 2, and the last 3 dots are not screened.
    const int rx = dst->nWidth / src->nWidth, ry = dst->nHeight / src->nHeight;
    if (rx != ry || (rx != 1 && rx != 2)) return 0;
    // Asks only for the bytes the core touches, here 125 per row for 500 pixels at scale 2, in
    // each of the planes.
    if (!VCMSRecordHolds(dst, (int64_t{rx} * src->nWidth + 7) >> 3, planes)) return 0;
    return rx;
}

}  // namespace

int CHalftoningService::DoMonoHalftone32(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination,
                                         int row) {
    const TCMYKDitherTables t = Tables();
    switch (CheckedScale(source, destination, 1, 1)) {
        case 1:
            return DoMonoHalftone32H1V1(source, destination, row, t);
        case 2:
            return DoMonoHalftone32H2V2(source, destination, row, t);
        default:
            return VCMS_BAND_ERROR;
    }
}

int CHalftoningService::DoCMYKHalftone32(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination,
                                         int row) {
    const TCMYKDitherTables t = Tables();
    switch (CheckedScale(source, destination, 4, INKS)) {
        case 1:
            return DoCMYKHalftone32H1V1(source, destination, row, t);
        case 2:
            return DoCMYKHalftone32H2V2(source, destination, row, t);
        default:
            return VCMS_BAND_ERROR;
    }
}

int CHalftoningService::DoMonoHalftone32H1V1(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                                             const TCMYKDitherTables& t) {
    return Screen<1, 1>(s, d, row, t);
}

int CHalftoningService::DoMonoHalftone32H2V2(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                                             const TCMYKDitherTables& t) {
    return Screen<1, 2>(s, d, row, t);
}

int CHalftoningService::DoCMYKHalftone32H1V1(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                                             const TCMYKDitherTables& t) {
    return Screen<4, 1>(s, d, row, t);
}

int CHalftoningService::DoCMYKHalftone32H2V2(const TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row,
                                             const TCMYKDitherTables& t) {
#if defined(__SSE2__)
    // Both cores follow the same threshold and Y rules; PlainLoops() selects the scalar one in
    // builds that have the vector version.
    if (!vcms_internal::PlainLoops()) return ScreenCMYKH2V2Vector(s, d, row, t);
#endif
    return Screen<4, 2>(s, d, row, t);
}

// Applies to a finished record the Y rule that the four-ink cores apply while screening. K, C and
// M are only read, so a second run changes nothing more.
int CHalftoningService::DoDotSeparation(TVCMSImageDataInfo* record) {
    if (record == nullptr || record->nFormat != VCMS_FMT_KCMY1X4) return 0;
    if (!VCMSRecordHolds(record, VCMSWidthBytes(VCMS_FMT_KCMY1X4, record->nWidth), INKS)) return 0;
    // Covers entire rows with their padding, so the planes can be walked as one run of bytes.
    const int64_t plane = int64_t{record->nHeight} * record->nWidthBytes;
    unsigned char* k = record->pData;
    for (int64_t i = 0; i < plane; ++i)
        k[3 * plane + i] |= static_cast<unsigned char>(~(k[i] | k[plane + i] | k[2 * plane + i]));
    return 1;
}

// Resetting the entry after the delete makes the slot count as empty and lets it be released again
// without effect.
void CHalftoningService::ReleaseDitherBuffer(int slot) {
    delete[] m_aDither[slot].pData;
    m_aDither[slot] = TVCMSDitherTable{0, 0, 0, 0, nullptr};
}

// Clearing nEntries and nBuiltFor along with the pointer makes the next GetDitherIndex call
// allocate and fill a new array.
void CHalftoningService::ReleaseIndexBuffer(int slot) {
    delete[] m_aIndex[slot].pOffsets;
    m_aIndex[slot] = TVCMSDitherIndexBuffer{0, 0, nullptr};
}
