// The QM arithmetic encoder of ITU-T T.82 6.8 and its probability
// estimation table. The per-pixel steps live in JBIGQMCoder.h so that the
// pixel loops and AE_Main share one copy; the byte output and the flush,
// rare, are here.
#include <cstring>

#include "compression/jbig/JBIGEncoder.h"
#include "compression/jbig/JBIGQMCoder.h"

namespace jbig_internal {

// T.82 Table 24: LSZ, NMPS, NLPS and SWTCH of the 113 states.
constexpr uint16_t kLsz[113] = {
    0x5a1d, 0x2586, 0x1114, 0x080b, 0x03d8, 0x01da, 0x00e5, 0x006f, 0x0036, 0x001a, 0x000d, 0x0006, 0x0003,
    0x0001, 0x5a7f, 0x3f25, 0x2cf2, 0x207c, 0x17b9, 0x1182, 0x0cef, 0x09a1, 0x072f, 0x055c, 0x0406, 0x0303,
    0x0240, 0x01b1, 0x0144, 0x00f5, 0x00b7, 0x008a, 0x0068, 0x004e, 0x003b, 0x002c, 0x5ae1, 0x484c, 0x3a0d,
    0x2ef1, 0x261f, 0x1f33, 0x19a8, 0x1518, 0x1177, 0x0e74, 0x0bfb, 0x09f8, 0x0861, 0x0706, 0x05cd, 0x04de,
    0x040f, 0x0363, 0x02d4, 0x025c, 0x01f8, 0x01a4, 0x0160, 0x0125, 0x00f6, 0x00cb, 0x00ab, 0x008f, 0x5b12,
    0x4d04, 0x412c, 0x37d8, 0x2fe8, 0x293c, 0x2379, 0x1edf, 0x1aa9, 0x174e, 0x1424, 0x119c, 0x0f6b, 0x0d51,
    0x0bb6, 0x0a40, 0x5832, 0x4d1c, 0x438e, 0x3bdd, 0x34ee, 0x2eae, 0x299a, 0x2516, 0x5570, 0x4ca9, 0x44d9,
    0x3e22, 0x3824, 0x32b4, 0x2e17, 0x56a8, 0x4f46, 0x47e5, 0x41cf, 0x3c3d, 0x375e, 0x5231, 0x4c0f, 0x4639,
    0x415e, 0x5627, 0x50e7, 0x4b85, 0x5597, 0x504f, 0x5a10, 0x5522, 0x59eb};

constexpr uint8_t kNmps[113] = {
    1,  2,  3,  4,  5,  6,  7,  8,   9,  10,  11,  12,  13, 13,  15,  16,  17,  18,  19,  20,  21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31,  32, 33,  34,  35,  9,  37,  38,  39,  40,  41,  42,  43,  44, 45, 46,
    47, 48, 49, 50, 51, 52, 53, 54,  55, 56,  57,  58,  59, 60,  61,  62,  63,  32,  65,  66,  67, 68, 69,
    70, 71, 72, 73, 74, 75, 76, 77,  78, 79,  48,  81,  82, 83,  84,  85,  86,  87,  71,  89,  90, 91, 92,
    93, 94, 86, 96, 97, 98, 99, 100, 93, 102, 103, 104, 99, 106, 107, 103, 109, 107, 111, 109, 111};

// NLPS, with 0x80 where SWTCH is 1 (states 0, 14, 36, 64, 80, 88, 95, 105, 110, 112).
constexpr uint8_t kNlpsSwitch[113] = {
    0x80 | 1,  14,  16,         18,  20,        23,  25,  28,  30,        33,         35,  9,
    10,        12,  0x80 | 15,  36,  38,        39,  40,  42,  43,        45,         46,  48,
    49,        51,  52,         54,  56,        57,  59,  60,  62,        63,         32,  33,
    0x80 | 37, 64,  65,         67,  68,        69,  70,  72,  73,        74,         75,  77,
    78,        79,  48,         50,  50,        51,  52,  53,  54,        55,         56,  57,
    58,        59,  61,         61,  0x80 | 65, 80,  81,  82,  83,        84,         86,  87,
    87,        72,  72,         74,  74,        75,  77,  77,  0x80 | 80, 88,         89,  90,
    91,        92,  93,         86,  0x80 | 88, 95,  96,  97,  99,        99,         93,  0x80 | 95,
    101,       102, 103,        104, 99,        105, 106, 107, 103,       0x80 | 105, 108, 109,
    110,       111, 0x80 | 110, 112, 0x80 | 112};

namespace {

constexpr QMStateTables buildStateTables() {
    QMStateTables t{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const unsigned state = byte & 0x7F;
        if (state >= 113) continue;  // never stored in a context
        t.lszOrLps[byte] = kLsz[state] + ((byte & 0x80) ? 0x10000 : 0);
        t.afterMps[byte] = static_cast<uint8_t>((byte & 0x80) | kNmps[state]);
        const unsigned n = kNlpsSwitch[state];
        t.afterLps[byte] = static_cast<uint8_t>(((byte ^ n) & 0x80) | (n & 0x7F));
    }
    return t;
}

}  // namespace

const QMStateTables kQMTables = buildStateTables();

namespace {

// A byte of PSCD. 0xFF is followed by a stuffed 0x00 (T.82 6.2.5) so it
// can never be read as a marker. Zero bytes are only counted until a
// non-zero byte follows, so that the flush can leave out trailing zeros.
inline void emitByte(tJBIG_AEState* out, uint32_t byte) {
    if (byte == 0) {
        ++out->zeros;
        return;
    }
    for (; out->zeros > 0; --out->zeros) out->sink(0x00, out->user);
    out->sink(static_cast<unsigned char>(byte), out->user);
    if (byte == 0xFF) out->sink(0x00, out->user);
}

// Writes the held byte and the stacked 0xFF bytes, with the carry (1) or
// without it (0): a carry makes the held byte one more and every 0xFF 0x00.
inline void releaseHeldBytes(tJBIG_AEState* out, uint32_t carry) {
    if (out->buffer >= 0) emitByte(out, static_cast<uint32_t>(out->buffer) + carry);
    for (; out->sc > 0; --out->sc) emitByte(out, carry ? 0x00 : 0xFF);
}

}  // namespace

uint32_t byteOut(tJBIG_AEState* out, uint32_t c) {
    const uint32_t temp = c >> 19;
    if (temp == 0xFF) {
        ++out->sc;
    } else {
        releaseHeldBytes(out, temp >> 8);
        out->buffer = static_cast<int32_t>(temp & 0xFF);
    }
    return c & 0x7FFFF;
}

}  // namespace jbig_internal

using jbig_internal::emitByte;
using jbig_internal::QMRegisters;
using jbig_internal::releaseHeldBytes;

void AE_Initialize(tJBIG_AEState* coder, int keepContexts) {
    if (coder == nullptr) return;
    if (!keepContexts) std::memset(coder->st, 0, sizeof coder->st);
    coder->c = 0;
    coder->a = 0x10000;
    coder->sc = 0;
    coder->ct = 11;
    coder->buffer = -1;
    coder->zeros = 0;
}

void AE_Main(unsigned context, int pixel, tJBIG_AEState* coder) {
    QMRegisters r(*coder);
    r.encode(coder->st, context & (kJBIGContexts - 1), pixel ? 1u : 0u);
    r.store();
}

void AE_Main_NonInline(unsigned context, int pixel, tJBIG_AEState* coder) {
    AE_Main(context, pixel, coder);
}

// FLUSH with CLEARBITS and FINALWRITES (T.82 Figures 31 to 33). Zero bytes
// still deferred at the end are dropped: the decoder reads zeros past the
// end of PSCD, so trailing zeros carry nothing.
void AE_Flush(tJBIG_AEState* coder) {
    uint32_t c = coder->c;
    const uint32_t temp = (coder->a - 1 + c) & 0xFFFF0000u;
    c = (temp < c) ? temp + 0x8000 : temp;
    c <<= coder->ct;
    releaseHeldBytes(coder, c > 0x7FFFFFF ? 1 : 0);
    emitByte(coder, (c >> 19) & 0xFF);
    emitByte(coder, (c >> 11) & 0xFF);
    coder->c = c;
    coder->zeros = 0;
    coder->buffer = -1;
}
