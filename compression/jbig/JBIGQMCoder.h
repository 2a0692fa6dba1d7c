// Internal to the JBIG encoder: the QM arithmetic encoder of T.82 6.8 as
// inline code, so that the pixel loops keep the coder registers in machine
// registers, and AE_Main (JBIGArithmeticEncoder.cpp) uses the same steps.
//
// The common case of a pixel, the most probable symbol coded without
// renormalisation, is one table look-up, one subtraction and one test: the
// context byte is XORed with the pixel in bit 7, so that its bit 7 tells
// "less probable symbol", and kQMTables.lszOrLps adds 0x10000 to LSZ for
// such bytes. A is signed: after that subtraction it is below 0x8000
// exactly when the pixel needs the slow path (LPS, or MPS with
// renormalisation). Renormalisation shifts by the whole count at once.
#ifndef COMPRESSION_JBIG_JBIGQMCODER_H
#define COMPRESSION_JBIG_JBIGQMCODER_H

#include <cstdint>

#include "compression/jbig/JBIGEncoder.h"

// The pixel loop must hold the registers in machine registers: the per-pixel
// steps are forced inline, the rare byte output stays a call.
#define JBIG_ALWAYS_INLINE inline __attribute__((always_inline))
#define JBIG_NOINLINE __attribute__((noinline))
#define JBIG_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace jbig_internal {

// Probability estimation table of T.82 Table 24 (the same as T.81 Table
// D.2): for each of the 113 states its LSZ (Qe), NMPS, and NLPS with the
// SWTCH flag in bit 7.
extern const uint16_t kLsz[113];
extern const uint8_t kNmps[113];
extern const uint8_t kNlpsSwitch[113];

// The same table indexed by a context byte (MPS in bit 7, state in bits 0
// to 6).
struct QMStateTables {
    // By context byte XOR (pixel << 7): LSZ, plus 0x10000 where the pixel
    // is the less probable symbol.
    int32_t lszOrLps[256];
    // The context byte after an MPS that renormalised, and after an LPS
    // (MPS switched where SWTCH is set).
    uint8_t afterMps[256];
    uint8_t afterLps[256];
};
extern const QMStateTables kQMTables;

// BYTEOUT (T.82 Figure 30) on the coder's output fields (BUFFER, SC and the
// deferred zeros): the byte leaving C is held in BUFFER and 0xFF bytes are
// only counted (SC) until a later carry decides whether they stay 0xFF or
// become 0x00. Returns C with the byte removed.
uint32_t byteOut(tJBIG_AEState* out, uint32_t c);

// The registers C, A and CT of a tJBIG_AEState held in locals while a line
// is coded; BUFFER, SC and the sink stay in the state, which only the rare
// byte output touches. Its address must never be taken (no out-of-line
// member, no reference passed on), or the compiler keeps the registers in
// memory: the loops copy it in and store() it back.
struct QMRegisters {
    uint32_t c;
    int32_t a;
    int32_t ct;
    tJBIG_AEState* out;

    explicit QMRegisters(tJBIG_AEState& s) : c(s.c), a(static_cast<int32_t>(s.a)), ct(s.ct), out(&s) {}
    void store() const {
        out->c = c;
        out->a = static_cast<uint32_t>(a);
        out->ct = ct;
    }

    // RENORME (T.82 Figure 29): A is shifted until it is at least 0x8000,
    // C with it, and a byte leaves C whenever CT shifts have been made.
    JBIG_ALWAYS_INLINE void renormalise() {
        int n = __builtin_clz(static_cast<uint32_t>(a)) - 16;  // 1 <= A < 0x8000 here
        a <<= n;
        while (n >= ct) {
            c <<= ct;
            n -= ct;
            c = byteOut(out, c);
            ct = 8;
        }
        c <<= n;
        ct -= n;
    }

    // What follows `a -= lszOrLps[s2]` when A fell below 0x8000: CODELPS,
    // or CODEMPS with renormalisation (T.82 Figures 26 to 28), conditional
    // exchange included. `s2` is the context byte XOR (pixel << 7).
    JBIG_ALWAYS_INLINE void adapt(uint8_t* st, unsigned cx, unsigned s2, unsigned pix7) {
        const int32_t lsz = kLsz[s2 & 0x7F];
        const unsigned s = s2 ^ pix7;
        if (s2 & 0x80) {
            a += 0x10000;  // A - LSZ
            if (a >= lsz) {
                c += static_cast<uint32_t>(a);
                a = lsz;
            }
            st[cx] = kQMTables.afterLps[s];
        } else {
            if (a < lsz) {
                c += static_cast<uint32_t>(a);
                a = lsz;
            }
            st[cx] = kQMTables.afterMps[s];
        }
        renormalise();
    }

    // ENCODE of one pixel in context `cx`, the pixel given in bit 7 of
    // `pix7` (0 or 0x80).
    JBIG_ALWAYS_INLINE void encodeBit7(uint8_t* st, unsigned cx, unsigned pix7) {
        const unsigned s2 = st[cx] ^ pix7;
        a -= kQMTables.lszOrLps[s2];
        if (JBIG_UNLIKELY(a < 0x8000)) adapt(st, cx, s2, pix7);
    }
    // The same with the pixel as 0 or 1.
    JBIG_ALWAYS_INLINE void encode(uint8_t* st, unsigned cx, unsigned pix) { encodeBit7(st, cx, pix << 7); }
};

// Codes the pixels of bytes [`from`, `to`) of a line with the two-line
// template, one pixel after another; `ln` and `up` are the line and the one
// above, each with a readable byte before and after; the last byte of the
// line (index `bpl` - 1) codes `lastBits` pixels.
JBIG_ALWAYS_INLINE void codeTwoLineBytes(QMRegisters& r, uint8_t* st, const uint8_t* ln, const uint8_t* up,
                                         size_t from, size_t to, size_t bpl, unsigned lastBits) {
    for (size_t i = from; i < to; ++i) {
        const uint8_t* a = up + i;
        const uint8_t* c = ln + i;
        const uint32_t u = (uint32_t{a[-1]} << 16) | (uint32_t{a[0]} << 8) | a[1];
        const uint32_t w = (uint32_t{c[-1]} << 8) | c[0];
        if (i + 1 < bpl || lastBits == 8) {
#pragma GCC unroll 8
            for (unsigned k = 0; k < 8; ++k) {
                const unsigned cx = (((u >> (13 - k)) & 0x3F) << 4) | ((w >> (8 - k)) & 0x0F);
                r.encodeBit7(st, cx, (w << k) & 0x80);
            }
        } else {
            for (unsigned k = 0; k < lastBits; ++k) {
                const unsigned cx = (((u >> (13 - k)) & 0x3F) << 4) | ((w >> (8 - k)) & 0x0F);
                r.encodeBit7(st, cx, (w << k) & 0x80);
            }
        }
    }
}

// The vectorised two-line loop (JBIGTwoLineVector.cpp) where it is built:
// the same coding as codeTwoLineBytes over a whole line, the contexts of 64
// pixels formed at a time. kVectorTwoLine tells whether it is built.
extern const bool kVectorTwoLine;
void codeTwoLineVector(tJBIG_AEState* coder, const uint8_t* ln, const uint8_t* up, size_t bpl,
                       unsigned lastBits);

}  // namespace jbig_internal

#endif  // COMPRESSION_JBIG_JBIGQMCODER_H
