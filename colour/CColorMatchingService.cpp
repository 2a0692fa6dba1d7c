// Colour matching: table selection and building, tetrahedral interpolation
// and the per-band converters.
#include "colour/CColorMatchingService.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "colour/CAdjustmentService.h"
#include "colour/VCMSAllocation.h"
#include "colour/VCMSFormat.h"
#include "colour/VCMSTableLookup.h"

namespace {

constexpr uint32_t kOld3DTableId = 0;
constexpr uint32_t kOld1DTableId = 1;
constexpr uint32_t kOld1DHeader = 4;  // entry count, bytes per entry
constexpr int kCurveSize = 256;

// CTS ids of the 3D table and of the curves by conversion mode.
void TableIdsForMode(int32_t mode, uint32_t* id3D, uint32_t* id1D) {
    switch (mode) {
        case VCMS_MODE_PSEMUL:
            *id3D = 100000;
            *id1D = 100001;
            break;
        case VCMS_MODE_PCLEMUL:
            *id3D = 100100;
            *id1D = 100101;
            break;
        default:
            *id3D = 5;
            *id1D = 6;
            break;
    }
}

TVCMS3DLUT EmptyTable() {
    return TVCMS3DLUT{2, VCMS_3D_CHANNELS, VCMS_3D_GRID, 16, 4, 4, 68, 1156, VCMS_3D_VALUES, nullptr};
}

// The host form of a 3D table: 17 grid points, 4 channels, 1- or 2-byte
// values, and all 19652 values within `available` bytes.
bool HostTableUsable(const unsigned char* table, uint64_t available) {
    if (table == nullptr || available < VCMS_HOST_3D_HEADER) return false;
    const uint16_t grid = VCMSHostU16(table);
    const uint16_t channels = VCMSHostU16(table + 2);
    const uint16_t bytes = VCMSHostU16(table + 4);
    if (grid != VCMS_3D_GRID || channels != VCMS_3D_CHANNELS || (bytes != 1 && bytes != 2)) return false;
    return available - VCMS_HOST_3D_HEADER >= uint64_t{bytes} * VCMS_3D_VALUES;
}

// Grid value of node index i on the 16-bit scale: 0, 4096, ..., 61440, 65535.
int32_t GridValue16(int i) {
    return i >= VCMS_3D_GRID - 1 ? 65535 : i * 4096;
}

// The tetrahedron of the fractions' order: the offsets of the two inner
// vertices and which fraction weighs each of the three steps (0 R, 1 G, 2 B).
struct TTetrahedron {
    int first;   // axis of the first step
    int second;  // axis of the second step
    int third;   // axis of the third step
};
// By m = (fR >= fG) + 2 (fR >= fB) + 4 (fG >= fB); 2 and 5 cannot occur and
// are read as 3 and 7.
constexpr TTetrahedron kTetrahedra[8] = {
    {2, 1, 0},  // 0: fB > fG > fR
    {2, 0, 1},  // 1: fB > fR >= fG
    {0, 2, 1},  // 2: as 3
    {0, 2, 1},  // 3: fR >= fB > fG
    {1, 2, 0},  // 4: fG >= fB > fR
    {0, 1, 2},  // 5: as 7
    {1, 0, 2},  // 6: fG > fR >= fB
    {0, 1, 2},  // 7: fR >= fG >= fB
};

// Interpolates the four channels of the cell at `node` (the index of its
// vertex V(0,0,0)) for fractions f[3]; sums[k] = fractions x differences along
// the path, for the caller's rounding.
inline void TetrahedralSums(const uint16_t* values, int node, const int f[3], const int stride[3],
                            int32_t v0[4], int32_t sums[4]) {
    const int m = (f[0] >= f[1]) + 2 * (f[0] >= f[2]) + 4 * (f[1] >= f[2]);
    const TTetrahedron& t = kTetrahedra[m];
    const uint16_t* p0 = values + node;
    const uint16_t* p1 = p0 + stride[t.first];
    const uint16_t* p2 = p1 + stride[t.second];
    const uint16_t* p3 = p2 + stride[t.third];
    const int w1 = f[t.first], w2 = f[t.second], w3 = f[t.third];
    for (int k = 0; k < VCMS_3D_CHANNELS; ++k) {
        v0[k] = p0[k];
        sums[k] = w1 * (p1[k] - p0[k]) + w2 * (p2[k] - p1[k]) + w3 * (p3[k] - p2[k]);
    }
}

inline void Tetrahedral8(const TVCMS3DLUT& table, int r, int g, int b, unsigned char out[4]) {
    const int s = 8 - table.nGridBits;
    const int mask = 255 >> table.nGridBits;
    const int f[3] = {r & mask, g & mask, b & mask};
    const int stride[3] = {table.nStride1, table.nStride2, table.nStride3};
    const int node = (r >> s) * table.nStride1 + (g >> s) * table.nStride2 + (b >> s) * table.nStride3;
    int32_t v0[4], sums[4];
    TetrahedralSums(table.pValues, node, f, stride, v0, sums);
    const int32_t round = (1 << s) - 1;
    for (int k = 0; k < VCMS_3D_CHANNELS; ++k) {
        const int32_t t = (sums[k] + round) >> s;  // arithmetic shift of a signed sum
        const int32_t u = (v0[k] + t + 255) >> 8;
        out[k] = static_cast<unsigned char>(u > 254 ? 255 : (u < 0 ? 0 : u));
    }
}

// A pixel layout of an RGB-family source: bytes per pixel and where R, G, B lie.
template <int kBytes, int kR, int kG, int kB>
struct TRGBLayout {
    static constexpr int bytes = kBytes;
    static inline int R(const unsigned char* p) { return p[kR]; }
    static inline int G(const unsigned char* p) { return p[kG]; }
    static inline int B(const unsigned char* p) { return p[kB]; }
};

using RGB24 = TRGBLayout<3, 0, 1, 2>;
using BGR24 = TRGBLayout<3, 2, 1, 0>;
using BGRX32 = TRGBLayout<4, 2, 1, 0>;  // BGRO32, BGRA32
using RGBX32 = TRGBLayout<4, 0, 1, 2>;  // RGBO32, RGBA32
using XRGB32 = TRGBLayout<4, 1, 2, 3>;  // ORGB32, ARGB32
using XBGR32 = TRGBLayout<4, 3, 2, 1>;  // OBGR32, ABGR32

// The band converter's form of the 3D table: every value stored as value -
// 32768 in a signed 16-bit word, four channels per node. With the weights of
// the tetrahedron's four vertices, a0 = 16 - w1, a1 = w1 - w2, a2 = w2 - w3
// and a3 = w3 (none negative, summing to 16), the sum S = a0 V0 + a1 V1 +
// a2 V2 + a3 V3 equals 16 V(0,0,0) plus the fractions times differences of
// the interpolation rule, and the rule's output byte, ((S + 15) >> 4 + 255)
// >> 8, is ceil(S / 4096) = (S + 4095) >> 12, 256 saturating to 255. The
// bias lets pairs of weighted values be summed by one signed 16-bit
// multiply-add per channel pair: the biased sum is S - 16 x 32768.
constexpr int kLaneNodeR = 4 * 17 * 17, kLaneNodeG = 4 * 17, kLaneNodeB = 4;
constexpr int32_t kBiasedRound = 16 * 32768 + 4095;

struct TLaneStep {
    int first, second, third;  // axes of the three steps (0 R, 1 G, 2 B)
    int offset1, offset2;      // the two inner vertices, in table words
};

constexpr int LaneStride(int axis) {
    return axis == 0 ? kLaneNodeR : axis == 1 ? kLaneNodeG : kLaneNodeB;
}

constexpr TLaneStep LaneStep(const TTetrahedron& t) {
    return {t.first, t.second, t.third, LaneStride(t.first), LaneStride(t.first) + LaneStride(t.second)};
}

constexpr TLaneStep kLaneSteps[8] = {
    LaneStep(kTetrahedra[0]), LaneStep(kTetrahedra[1]), LaneStep(kTetrahedra[2]), LaneStep(kTetrahedra[3]),
    LaneStep(kTetrahedra[4]), LaneStep(kTetrahedra[5]), LaneStep(kTetrahedra[6]), LaneStep(kTetrahedra[7])};

// C, M, Y, K output bytes of one colour, C in the lowest byte.
// The tetrahedron and its vertex weights for each fraction triple
// (fR << 8 | fG << 4 | fB), packed for the multiply-adds: a0 | a1 << 16,
// a2 | a3 << 16, and the two inner vertices' offsets.
struct TCellWeights {
    int32_t w01, w23;
    int32_t offset1, offset2;
};

const TCellWeights* CellWeights() {
    struct TAll {
        TCellWeights w[4096];
        TAll() {
            for (int code = 0; code < 4096; ++code) {
                const int fR = code >> 8, fG = (code >> 4) & 15, fB = code & 15;
                const TLaneStep& step = kLaneSteps[(fR >= fG) + 2 * (fR >= fB) + 4 * (fG >= fB)];
                const int f[3] = {fR, fG, fB};
                const int w1 = f[step.first], w2 = f[step.second], w3 = f[step.third];
                w[code] = {(16 - w1) | (w1 - w2) << 16, (w2 - w3) | w3 << 16, step.offset1, step.offset2};
            }
        }
    };
    static const TAll all;
    return all.w;
}

// The table parts of a colour, one channel at a time: the fraction bits in
// the low 12 bits (R in 8 to 11, G in 4 to 7, B in 0 to 3), the offset of
// the cell's first node in the lane table from bit 12 up. The three
// channels' parts add up without carries into each other's fields.
struct TChannelParts {
    uint32_t r[256], g[256], b[256];
};

constexpr TChannelParts BuildChannelParts() {
    TChannelParts p{};
    for (uint32_t v = 0; v < 256; ++v) {
        p.r[v] = (v & 15) << 8 | (v >> 4) * kLaneNodeR << 12;
        p.g[v] = (v & 15) << 4 | (v >> 4) * kLaneNodeG << 12;
        p.b[v] = (v & 15) | (v >> 4) * kLaneNodeB << 12;
    }
    return p;
}

constexpr TChannelParts kChannelParts = BuildChannelParts();

inline uint32_t InterpolateBiased(const int16_t* table, const TCellWeights* weights, int r, int g, int b) {
    const uint32_t parts = kChannelParts.r[r] + kChannelParts.g[g] + kChannelParts.b[b];
    const TCellWeights& cw = weights[parts & 0xFFF];
    const int16_t* n0 = table + (parts >> 12);
    const int16_t* n1 = n0 + cw.offset1;
    const int16_t* n2 = n0 + cw.offset2;
    const int16_t* n3 = n0 + kLaneNodeR + kLaneNodeG + kLaneNodeB;
#if defined(__SSE2__)
    auto load = [](const int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    const __m128i v01 = _mm_unpacklo_epi16(load(n0), load(n1));  // per channel: V0, V1
    const __m128i v23 = _mm_unpacklo_epi16(load(n2), load(n3));
    const __m128i s = _mm_add_epi32(_mm_madd_epi16(v01, _mm_set1_epi32(cw.w01)),
                                    _mm_madd_epi16(v23, _mm_set1_epi32(cw.w23)));
    const __m128i u = _mm_srai_epi32(_mm_add_epi32(s, _mm_set1_epi32(kBiasedRound)), 12);
    const __m128i words = _mm_packs_epi32(u, u);                                      // 0..256
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));  // 256 saturates to 255
#else
    uint32_t out = 0;
    for (int k = 0; k < VCMS_3D_CHANNELS; ++k) {
        const int32_t u = ((cw.w01 & 0xFFFF) * n0[k] + (cw.w01 >> 16) * n1[k] + (cw.w23 & 0xFFFF) * n2[k] +
                           (cw.w23 >> 16) * n3[k] + kBiasedRound) >>
                          12;
        out |= static_cast<uint32_t>(u > 255 ? 255 : u) << (8 * k);
    }
    return out;
#endif
}

// Stores C, M, Y, K (C in the lowest byte of `v`) in that memory order.
inline void StoreCMYK(unsigned char* d, uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(d, &v, 4);
#else
    for (int k = 0; k < 4; ++k) d[k] = static_cast<unsigned char>(v >> (8 * k));
#endif
}

// The four ink curves as one look-up per ink whose entries stand in their
// ink's byte of a CMYK32 word (C lowest).
struct TPlacedCurves {
    uint32_t c[256], m[256], y[256], k[256];
    explicit TPlacedCurves(const TCMYK1DLUTs& t1) {
        for (int v = 0; v < 256; ++v) {
            c[v] = t1.pC[v];
            m[v] = uint32_t{t1.pM[v]} << 8;
            y[v] = uint32_t{t1.pY[v]} << 16;
            k[v] = uint32_t{t1.pK[v]} << 24;
        }
    }
    uint32_t Apply(uint32_t cmyk) const {
        return c[cmyk & 0xFF] | m[(cmyk >> 8) & 0xFF] | y[(cmyk >> 16) & 0xFF] | k[cmyk >> 24];
    }
};

template <typename L, bool kIdentityCurves>
int ConvertToCMYK(const TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst, const int16_t* table,
                  const TCMYK1DLUTs& t1) {
    bool any = false;
    const TCellWeights* weights = CellWeights();
    const TPlacedCurves curves(t1);
    uint32_t lastKey = 0xFFFFFFu;  // the remembered colour starts as white
    uint32_t last = 0xFFFFFFFFu;
    for (int y = 0; y < src->nHeight; ++y) {
        const unsigned char* s = src->pData + static_cast<int64_t>(y) * src->nWidthBytes;
        unsigned char* d = dst->pData + static_cast<int64_t>(y) * dst->nWidthBytes;
        for (int x = 0; x < src->nWidth; ++x, s += L::bytes, d += 4) {
            const int r = L::R(s), g = L::G(s), b = L::B(s);
            const uint32_t key = static_cast<uint32_t>(r << 16 | g << 8 | b);
            if (key == 0xFFFFFFu) continue;  // white: the buffer is white already
            any = true;
            if (key != lastKey) {
                const uint32_t cmyk = InterpolateBiased(table, weights, r, g, b);
                last = kIdentityCurves ? cmyk : curves.Apply(cmyk);
                lastKey = key;
            }
            StoreCMYK(d, last);
        }
    }
    return any ? VCMS_BAND_CONVERTED : VCMS_BAND_BLANK;
}

template <typename L>
int ConvertToCMYK(const TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst, const int16_t* table,
                  const TCMYK1DLUTs& t1, bool identityCurves) {
    return identityCurves ? ConvertToCMYK<L, true>(src, dst, table, t1)
                          : ConvertToCMYK<L, false>(src, dst, table, t1);
}

template <typename L>
int ConvertToGray(const TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst, const unsigned char* curve) {
    bool any = false;
    for (int y = 0; y < src->nHeight; ++y) {
        const unsigned char* s = src->pData + static_cast<int64_t>(y) * src->nWidthBytes;
        unsigned char* d = dst->pData + static_cast<int64_t>(y) * dst->nWidthBytes;
        for (int x = 0; x < src->nWidth; ++x, s += L::bytes) {
            const int r = L::R(s), g = L::G(s), b = L::B(s);
            if ((r & g & b) == 255) continue;
            any = true;
            d[x] = curve[CColorMatchingService::RGBIntensity(r, g, b)];
        }
    }
    return any ? VCMS_BAND_CONVERTED : VCMS_BAND_BLANK;
}

// Source formats towards CMYK32 and towards Gray8.
bool IsCMYKSource(int32_t f) {
    switch (f) {
        case VCMS_FMT_RGB24:
        case VCMS_FMT_BGR24:
        case VCMS_FMT_BGRA32:
        case VCMS_FMT_RGBA32:
        case VCMS_FMT_ARGB32:
        case VCMS_FMT_ABGR32:
            return true;
        default:
            return false;
    }
}

bool IsGraySource(int32_t f) {
    return (f >= VCMS_FMT_GRAY8 && f <= VCMS_FMT_GRAY8PO8) || (f >= VCMS_FMT_RGB24 && f <= VCMS_FMT_ABGR32) ||
           f == VCMS_FMT_GRAY8DIRECT;
}

// The source and destination records describe at least the source's band.
bool RecordsFit(const TVCMSImageDataInfo* src, const TVCMSImageDataInfo* dst) {
    if (!VCMSRecordHolds(src, VCMSWidthBytes(src->nFormat, src->nWidth), 1)) return false;
    if (dst == nullptr || dst->pData == nullptr || dst->nWidth < src->nWidth || dst->nHeight < src->nHeight)
        return false;
    const int64_t rowBytes = VCMSWidthBytes(dst->nFormat, src->nWidth);
    return dst->nWidthBytes >= rowBytes && dst->nBufferSize >= int64_t{dst->nWidthBytes} * src->nHeight;
}

}  // namespace

CColorMatchingService::CColorMatchingService()
    : m_ApplyInfo(), m_pLaneTable(nullptr), m_fIdentityCurves(false) {
    for (TVCMS3DLUT& t : m_a3DLUT) t = EmptyTable();
    for (TVCMS1DLUT& c : m_a1DLUT) c.pTable = nullptr;
}

CColorMatchingService::~CColorMatchingService() {
    Release3DBuffer();
    Release1DBuffer();
}

const unsigned char* CColorMatchingService::Curve(int slot) const {
    return slot >= 0 && slot < CURVE_SLOTS ? m_a1DLUT[slot].pTable : nullptr;
}

// ---------------------------------------------------------------- built-in table

const uint16_t* CColorMatchingService::DefaultTable() {
    // Full gray-component replacement: K carries the lightest component's
    // level, C, M and Y only what each component lacks beside it. White is
    // 65535 everywhere, black is K alone.
    struct TDefault {
        uint16_t values[VCMS_3D_VALUES];
        TDefault() {
            int n = 0;
            for (int r = 0; r < VCMS_3D_GRID; ++r)
                for (int g = 0; g < VCMS_3D_GRID; ++g)
                    for (int b = 0; b < VCMS_3D_GRID; ++b) {
                        const int32_t R = GridValue16(r), G = GridValue16(g), B = GridValue16(b);
                        const int32_t K = std::max(R, std::max(G, B));
                        values[n++] = static_cast<uint16_t>(65535 - (K - R));
                        values[n++] = static_cast<uint16_t>(65535 - (K - G));
                        values[n++] = static_cast<uint16_t>(65535 - (K - B));
                        values[n++] = static_cast<uint16_t>(K);
                    }
        }
    };
    static const TDefault table;
    return table.values;
}

// ---------------------------------------------------------------- initialisation

int CColorMatchingService::InitNormalMode(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion,
                                          const unsigned char* selections, const char* ctsName,
                                          const char* secondName) {
    if (apply == nullptr || conversion == nullptr) return 0;
    int result = 0;
    apply->nOverlapLines = 0;
    if (apply->nOutputFormat == VCMS_FMT_GRAY8 && IsGraySource(apply->nInputFormat)) {
        apply->nNeedInputFormat = apply->nInputFormat;
        apply->nProduceFormat = VCMS_FMT_GRAY8;
        result = InitializeGrayConversion(apply, conversion, ctsName, secondName);
    } else if (apply->nOutputFormat == VCMS_FMT_CMYK32 && IsCMYKSource(apply->nInputFormat)) {
        apply->fApply = 1;
        apply->nNeedInputFormat = apply->nInputFormat;
        apply->nProduceFormat = VCMS_FMT_CMYK32;
        result = InitBasicCMYKConversion(conversion, selections, ctsName, secondName);
        if (!result) apply->fApply = 0;
    } else {
        apply->fApply = 0;
    }
    m_ApplyInfo = *apply;
    return result;
}

void CColorMatchingService::InitCTSCMSig(const TVCMSConversionInfo* conversion, uint32_t* id3D,
                                         uint32_t* id1D, signed char* newSignature,
                                         signed char* oldSignature) const {
    TableIdsForMode(conversion->nConversionMode, id3D, id1D);
    InitCTSAddSig(conversion, newSignature);
    InitCTSAddSigHostOld(conversion, oldSignature);
}

namespace {

// The curve of `id` (new form, after its header) or else of the old 1D table
// (256 one-byte entries after its 4-byte header), or null when neither holds
// a whole curve.
const unsigned char* FindCurve(CCTSTableFile& file, uint32_t id, const signed char* newSig,
                               const signed char* oldSig, CCTSTable* table) {
    if (file.Get(id, newSig, table)) {
        if (const unsigned char* p = table->Payload(VCMS_NEW_TABLE_HEADER, kCurveSize)) return p;
    }
    if (file.Get(kOld1DTableId, oldSig, table)) {
        const unsigned char* p = table->Payload(kOld1DHeader, kCurveSize);
        if (p != nullptr && VCMSHostU16(table->Data()) >= kCurveSize && VCMSHostU16(table->Data() + 2) == 1)
            return p;
    }
    table->Reset();
    return nullptr;
}

}  // namespace

int CColorMatchingService::InitializeGrayConversion(TVCMSIPApplyInfo* apply, TVCMSConversionInfo* conversion,
                                                    const char* ctsName, const char* secondName) {
    uint32_t id3D = 0, id1D = 0;
    signed char newSig[VCMS_SIGNATURE_SIZE], oldSig[VCMS_SIGNATURE_SIZE];
    InitCTSCMSig(conversion, &id3D, &id1D, newSig, oldSig);
    newSig[VCMS_SIGNATURE_CHANNEL] = oldSig[VCMS_SIGNATURE_CHANNEL] = VCMS_SIG_GRAY;

    bool built = false;
    const int32_t out = conversion->nOutputFormat;
    if (out == VCMS_FMT_BLACK1 || out == VCMS_FMT_BLACK2 || out == VCMS_FMT_BLACK4) {
        CCTSTableFile file(ctsName, secondName, conversion->pCTSImage);
        CCTSTable table;
        const unsigned char* curve = FindCurve(file, id1D, newSig, oldSig, &table);
        built = ApplyMonoAdjustment(curve, CURVE_GRAY, conversion);
    } else {
        built = ApplyMonoAdjustment(nullptr, CURVE_GRAY, conversion);
    }
    if (!built) {
        apply->fApply = 0;
        return 0;
    }
    bool identity = true;
    for (int v = 0; v < kCurveSize && identity; ++v) identity = m_a1DLUT[CURVE_GRAY].pTable[v] == v;
    // Gray with an identity curve needs no conversion: the screening takes
    // the source as it is.
    apply->fApply = (apply->nInputFormat == VCMS_FMT_GRAY8 && identity) ? 0 : 1;
    return 1;
}

int CColorMatchingService::InitBasicCMYKConversion(TVCMSConversionInfo* conversion,
                                                   const unsigned char* selections, const char* ctsName,
                                                   const char* secondName) {
    uint32_t id3D = 0, id1D = 0;
    signed char newSig[VCMS_SIGNATURE_SIZE], oldSig[VCMS_SIGNATURE_SIZE];
    InitCTSCMSig(conversion, &id3D, &id1D, newSig, oldSig);
    CCTSTableFile file(ctsName, secondName, conversion->pCTSImage);

    bool ok = true;
    {
        CCTSTable table;
        const unsigned char* host = nullptr;
        if (selections != nullptr && selections[0] == 1) {
            // EXT3D: the caller's host-form table, whose size it vouches for.
            const unsigned char* ext = static_cast<const unsigned char*>(conversion->pCTSImage);
            if (HostTableUsable(ext, UINT64_MAX)) host = ext;
        } else {
            if (file.Get(id3D, newSig, &table) && HostTableUsable(table.Payload(VCMS_NEW_TABLE_HEADER, 0),
                                                                  table.Size() - VCMS_NEW_TABLE_HEADER))
                host = table.Data() + VCMS_NEW_TABLE_HEADER;
            if (host == nullptr && file.Get(kOld3DTableId, oldSig, &table) &&
                HostTableUsable(table.Data(), table.Size()))
                host = table.Data();
        }
        ok = ApplyCMYKAdjustment(host, RGB_TO_CMYK_SLOT, conversion) && BuildLaneTable();
    }

    static const struct {
        int channel;
        int slot;
    } kCurves[] = {
        {VCMS_SIG_K, CURVE_K}, {VCMS_SIG_Y, CURVE_Y}, {VCMS_SIG_M, CURVE_M}, {VCMS_SIG_C, CURVE_C}};
    for (const auto& c : kCurves) {
        newSig[VCMS_SIGNATURE_CHANNEL] = oldSig[VCMS_SIGNATURE_CHANNEL] = static_cast<signed char>(c.channel);
        CCTSTable table;
        const unsigned char* curve = FindCurve(file, id1D, newSig, oldSig, &table);
        ok = ApplyMonoAdjustment(curve, c.slot, nullptr) && ok;
    }
    m_fIdentityCurves = ok;
    for (int slot = CURVE_C; slot <= CURVE_K && m_fIdentityCurves; ++slot)
        for (int v = 0; v < kCurveSize && m_fIdentityCurves; ++v)
            m_fIdentityCurves = m_a1DLUT[slot].pTable[v] == v;
    return ok ? 1 : 0;
}

bool CColorMatchingService::ApplyCMYKAdjustment(const unsigned char* hostTable, int slot,
                                                const TVCMSConversionInfo* conversion) {
    uint16_t* values = VCMSAllocArray<uint16_t>(VCMS_3D_VALUES);
    delete[] m_a3DLUT[slot].pValues;
    m_a3DLUT[slot] = EmptyTable();
    if (values == nullptr) return false;
    if (hostTable == nullptr) {
        std::memcpy(values, DefaultTable(), sizeof(uint16_t) * VCMS_3D_VALUES);
    } else if (VCMSHostU16(hostTable + 4) == 2) {
        std::memcpy(values, hostTable + VCMS_HOST_3D_HEADER, sizeof(uint16_t) * VCMS_3D_VALUES);
    } else {
        const unsigned char* p = hostTable + VCMS_HOST_3D_HEADER;
        for (int i = 0; i < VCMS_3D_VALUES; ++i) values[i] = static_cast<uint16_t>(p[i] << 8);
    }
    m_a3DLUT[slot].pValues = values;

    CAdjustmentService adjustment;
    if (!adjustment.InitializeColorAdjustment(conversion)) return true;
    // The adjustment acts on the colour before the table: every node becomes
    // the table's answer for its adjusted grid colour.
    uint16_t* copy = VCMSAllocArray<uint16_t>(VCMS_3D_VALUES);
    if (copy == nullptr) return false;
    std::memcpy(copy, values, sizeof(uint16_t) * VCMS_3D_VALUES);
    TVCMS3DLUT source = m_a3DLUT[slot];
    source.pValues = copy;
    int n = 0;
    for (int r = 0; r < VCMS_3D_GRID; ++r)
        for (int g = 0; g < VCMS_3D_GRID; ++g)
            for (int b = 0; b < VCMS_3D_GRID; ++b, n += VCMS_3D_CHANNELS) {
                TFixedPointRGB rgb = {GridValue16(r), GridValue16(g), GridValue16(b)};
                unsigned short adjusted[3];
                adjustment.ColorAdjustmentProcess(&rgb, adjusted);
                TedrachedralInterpolation16(adjusted, values + n, source);
            }
    delete[] copy;
    return true;
}

bool CColorMatchingService::ApplyMonoAdjustment(const unsigned char* curve, int slot,
                                                const TVCMSConversionInfo* conversion) {
    unsigned char* table = VCMSAllocArray<unsigned char>(kCurveSize);
    delete[] m_a1DLUT[slot].pTable;
    m_a1DLUT[slot].pTable = table;
    if (table == nullptr) return false;
    unsigned char identity[kCurveSize];
    for (int v = 0; v < kCurveSize; ++v) identity[v] = static_cast<unsigned char>(v);
    const unsigned char* source = curve != nullptr ? curve : identity;
    CAdjustmentService adjustment;
    if (adjustment.InitializeMonoAdjustment(conversion)) {
        for (int v = 0; v < 255; ++v) table[v] = source[adjustment.MonoAdjustmentProcess(v) & 0xFF];
        table[255] = source[255];
    } else {
        std::memcpy(table, source, kCurveSize);
    }
    return true;
}

// ---------------------------------------------------------------- interpolation

void CColorMatchingService::TedrachedralInterpolation(const unsigned char rgb[3], unsigned char out[4],
                                                      const TVCMS3DLUT& table) {
    Tetrahedral8(table, rgb[0], rgb[1], rgb[2], out);
}

void CColorMatchingService::TedrachedralInterpolation16(const unsigned short rgb[3], unsigned short out[4],
                                                        const TVCMS3DLUT& table) {
    const int s = 16 - table.nGridBits;
    const int mask = 65535 >> table.nGridBits;
    const int f[3] = {rgb[0] & mask, rgb[1] & mask, rgb[2] & mask};
    const int stride[3] = {table.nStride1, table.nStride2, table.nStride3};
    const int node =
        (rgb[0] >> s) * table.nStride1 + (rgb[1] >> s) * table.nStride2 + (rgb[2] >> s) * table.nStride3;
    int32_t v0[4], sums[4];
    TetrahedralSums(table.pValues, node, f, stride, v0, sums);
    const int32_t round = (1 << s) - 1;
    for (int k = 0; k < VCMS_3D_CHANNELS; ++k) {
        const int32_t v = v0[k] + ((sums[k] + round) >> s);
        out[k] = static_cast<unsigned short>(v > 65534 ? 65535 : (v < 0 ? 0 : v));
    }
}

int32_t CColorMatchingService::ToFixedDomain(int32_t x) {
    return static_cast<int32_t>(std::floor(x * 65536.0 / 65535.0 + 0.5));
}

void CColorMatchingService::TrilinearInterpolation16(const unsigned short rgb[3], unsigned short out[4],
                                                     const TVCMS3DLUT& table) {
    // Positions on the grid in 16.16 fixed point; the last cell takes 65535.
    const int cells = table.nGridPoints - 1;
    int idx[3], frac[3];
    for (int a = 0; a < 3; ++a) {
        const int64_t pos = int64_t{ToFixedDomain(rgb[a])} * cells;
        idx[a] = static_cast<int>(pos >> 16);
        frac[a] = static_cast<int>(pos & 0xFFFF);
        if (idx[a] >= cells) {
            idx[a] = cells - 1;
            frac[a] = 65536;
        }
    }
    const int stride[3] = {table.nStride1, table.nStride2, table.nStride3};
    const uint16_t* p = table.pValues + idx[0] * stride[0] + idx[1] * stride[1] + idx[2] * stride[2];
    auto lerp = [](int64_t a, int64_t b, int64_t f) { return a + (((b - a) * f + 32768) >> 16); };
    for (int k = 0; k < VCMS_3D_CHANNELS; ++k) {
        auto v = [&](int r, int g, int b) {
            return int64_t{p[r * stride[0] + g * stride[1] + b * stride[2] + k]};
        };
        const int64_t c00 = lerp(v(0, 0, 0), v(0, 0, 1), frac[2]),
                      c01 = lerp(v(0, 1, 0), v(0, 1, 1), frac[2]);
        const int64_t c10 = lerp(v(1, 0, 0), v(1, 0, 1), frac[2]),
                      c11 = lerp(v(1, 1, 0), v(1, 1, 1), frac[2]);
        const int64_t c0 = lerp(c00, c01, frac[1]), c1 = lerp(c10, c11, frac[1]);
        const int64_t c = lerp(c0, c1, frac[0]);
        out[k] = static_cast<unsigned short>(c > 65535 ? 65535 : (c < 0 ? 0 : c));
    }
}

// ---------------------------------------------------------------- per band

int CColorMatchingService::DoColorConversion(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination,
                                             TIPFWServiceHandle* /*handle*/) {
    if (source == nullptr || destination == nullptr || !RecordsFit(source, destination))
        return VCMS_BAND_ERROR;
    if (destination->nFormat == VCMS_FMT_CMYK32) return RGBtoCMYKConversion(source, destination);
    if (destination->nFormat == VCMS_FMT_GRAY8) {
        if (source->nFormat >= VCMS_FMT_RGB24 && source->nFormat <= VCMS_FMT_ABGR32)
            return RGBtoGrayConversion(source, destination);
        return GraytoGrayConversion(source, destination);
    }
    return VCMS_BAND_ERROR;
}

int CColorMatchingService::RGBtoCMYKConversion(const TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst) const {
    const int16_t* t3 = m_pLaneTable;
    const TCMYK1DLUTs t1 = {m_a1DLUT[CURVE_C].pTable, m_a1DLUT[CURVE_M].pTable, m_a1DLUT[CURVE_Y].pTable,
                            m_a1DLUT[CURVE_K].pTable, m_a1DLUT[CURVE_GRAY].pTable};
    if (t3 == nullptr || !t1.pC || !t1.pM || !t1.pY || !t1.pK) return VCMS_BAND_ERROR;
    switch (src->nFormat) {
        case VCMS_FMT_RGB24:
            return ConvertToCMYK<RGB24>(src, dst, t3, t1, m_fIdentityCurves);
        case VCMS_FMT_BGR24:
            return ConvertToCMYK<BGR24>(src, dst, t3, t1, m_fIdentityCurves);
        case VCMS_FMT_BGRA32:
            return ConvertToCMYK<BGRX32>(src, dst, t3, t1, m_fIdentityCurves);
        case VCMS_FMT_RGBA32:
            return ConvertToCMYK<RGBX32>(src, dst, t3, t1, m_fIdentityCurves);
        case VCMS_FMT_ARGB32:
            return ConvertToCMYK<XRGB32>(src, dst, t3, t1, m_fIdentityCurves);
        case VCMS_FMT_ABGR32:
            return ConvertToCMYK<XBGR32>(src, dst, t3, t1, m_fIdentityCurves);
        default:
            return VCMS_BAND_ERROR;
    }
}

int CColorMatchingService::RGBtoGrayConversion(const TVCMSImageDataInfo* src, TVCMSImageDataInfo* dst) const {
    const unsigned char* curve = m_a1DLUT[CURVE_GRAY].pTable;
    if (curve == nullptr) return VCMS_BAND_ERROR;
    switch (src->nFormat) {
        case VCMS_FMT_RGB24:
            return ConvertToGray<RGB24>(src, dst, curve);
        case VCMS_FMT_BGR24:
            return ConvertToGray<BGR24>(src, dst, curve);
        case VCMS_FMT_BGRO32:
        case VCMS_FMT_BGRA32:
            return ConvertToGray<BGRX32>(src, dst, curve);
        case VCMS_FMT_RGBO32:
        case VCMS_FMT_RGBA32:
            return ConvertToGray<RGBX32>(src, dst, curve);
        case VCMS_FMT_ORGB32:
        case VCMS_FMT_ARGB32:
            return ConvertToGray<XRGB32>(src, dst, curve);
        case VCMS_FMT_OBGR32:
        case VCMS_FMT_ABGR32:
            return ConvertToGray<XBGR32>(src, dst, curve);
        default:
            return VCMS_BAND_ERROR;
    }
}

int CColorMatchingService::GraytoGrayConversion(const TVCMSImageDataInfo* src,
                                                TVCMSImageDataInfo* dst) const {
    const unsigned char* curve = m_a1DLUT[CURVE_GRAY].pTable;
    if (curve == nullptr) return VCMS_BAND_ERROR;
    const int32_t f = src->nFormat;
    if (f != VCMS_FMT_GRAY8 && f != VCMS_FMT_GRAY8INV && f != VCMS_FMT_GRAY8PO8 && f != VCMS_FMT_GRAY8DIRECT)
        return VCMS_BAND_ERROR;
    for (int y = 0; y < src->nHeight; ++y) {
        const unsigned char* s = src->pData + static_cast<int64_t>(y) * src->nWidthBytes;
        unsigned char* d = dst->pData + static_cast<int64_t>(y) * dst->nWidthBytes;
        if (f == VCMS_FMT_GRAY8DIRECT) {
            std::memcpy(d, s, static_cast<size_t>(src->nWidth));  // no conversion wanted
        } else if (f == VCMS_FMT_GRAY8INV) {
            for (int x = 0; x < src->nWidth; ++x) d[x] = curve[255 - s[x]];
        } else {
            // Gray8, and the gray plane of GRAY8PO8 (its second plane is not gray).
            for (int x = 0; x < src->nWidth; ++x) d[x] = curve[s[x]];
        }
    }
    return VCMS_BAND_CONVERTED;
}

bool CColorMatchingService::BuildLaneTable() {
    delete[] m_pLaneTable;
    m_pLaneTable = VCMSAllocArray<int16_t>(VCMS_3D_VALUES);
    const uint16_t* v = m_a3DLUT[RGB_TO_CMYK_SLOT].pValues;
    if (m_pLaneTable == nullptr || v == nullptr) return false;
    for (int i = 0; i < VCMS_3D_VALUES; ++i) m_pLaneTable[i] = static_cast<int16_t>(int32_t{v[i]} - 32768);
    return true;
}

void CColorMatchingService::Release3DBuffer() {
    delete[] m_pLaneTable;
    m_pLaneTable = nullptr;
    for (TVCMS3DLUT& t : m_a3DLUT) {
        delete[] t.pValues;
        t = EmptyTable();
    }
}

void CColorMatchingService::Release1DBuffer() {
    for (TVCMS1DLUT& c : m_a1DLUT) {
        delete[] c.pTable;
        c.pTable = nullptr;
    }
}
