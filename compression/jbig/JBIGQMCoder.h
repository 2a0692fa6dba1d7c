// Internal to the JBIG encoder: the QM arithmetic encoder of T.82 6.8 as
// inline code, so that the pixel loop keeps the coder registers in machine
// registers, and AE_Main (JBIGArithmeticEncoder.cpp) uses the same steps.
#ifndef COMPRESSION_JBIG_JBIGQMCODER_H
#define COMPRESSION_JBIG_JBIGQMCODER_H

#include <cstdint>

#include "compression/jbig/JBIGEncoder.h"

// The pixel loop must hold the registers in machine registers: the per-pixel
// steps are forced inline, the rare byte output stays a call.
#define JBIG_ALWAYS_INLINE inline __attribute__((always_inline))
#define JBIG_NOINLINE __attribute__((noinline))

namespace jbig_internal {

// Probability estimation table of T.82 Table 24 (the same as T.81 Table
// D.2): for each of the 113 states its LSZ (Qe), NMPS, and NLPS with the
// SWTCH flag in bit 7.
extern const uint16_t kLsz[113];
extern const uint8_t kNmps[113];
extern const uint8_t kNlpsSwitch[113];

// The registers of tJBIG_AEState held in locals while a line is coded.
struct QMRegisters {
    uint32_t c;
    uint32_t a;
    int32_t sc;
    int32_t ct;
    int32_t buffer;
    uint32_t zeros;
    tJBIG_ByteSink sink;
    void* user;

    explicit QMRegisters(const tJBIG_AEState& s)
        : c(s.c), a(s.a), sc(s.sc), ct(s.ct), buffer(s.buffer), zeros(s.zeros), sink(s.sink), user(s.user) {}
    void store(tJBIG_AEState& s) const {
        s.c = c;
        s.a = a;
        s.sc = sc;
        s.ct = ct;
        s.buffer = buffer;
        s.zeros = zeros;
    }

    // A byte of PSCD. 0xFF is followed by a stuffed 0x00 (T.82 6.2.5) so it
    // can never be read as a marker. Zero bytes are only counted until a
    // non-zero byte follows, so that flush() can leave out trailing zeros.
    inline void emit(uint32_t byte) {
        if (byte == 0) {
            ++zeros;
            return;
        }
        for (; zeros > 0; --zeros) sink(0x00, user);
        sink(static_cast<unsigned char>(byte), user);
        if (byte == 0xFF) sink(0x00, user);
    }

    // BYTEOUT (T.82 Figure 30): the byte leaving C is held in BUFFER and
    // 0xFF bytes are only counted (SC) until a later carry decides whether
    // they stay 0xFF or become 0x00.
    JBIG_NOINLINE void byteOut() {
        uint32_t temp = c >> 19;
        if (temp > 0xFF) {
            if (buffer >= 0) emit(static_cast<uint32_t>(buffer) + 1);
            for (; sc > 0; --sc) emit(0x00);
            buffer = static_cast<int32_t>(temp & 0xFF);
        } else if (temp == 0xFF) {
            ++sc;
        } else {
            if (buffer >= 0) emit(static_cast<uint32_t>(buffer));
            for (; sc > 0; --sc) emit(0xFF);
            buffer = static_cast<int32_t>(temp);
        }
        c &= 0x7FFFF;
    }

    // RENORME (T.82 Figure 29).
    JBIG_ALWAYS_INLINE void renormalise() {
        do {
            a <<= 1;
            c <<= 1;
            if (--ct == 0) {
                byteOut();
                ct = 8;
            }
        } while (a < 0x8000);
    }

    // ENCODE with CODEMPS / CODELPS (T.82 Figures 26 to 28), conditional
    // exchange included.
    JBIG_ALWAYS_INLINE void encode(uint8_t* st, unsigned cx, unsigned pix) {
        unsigned s = st[cx];
        unsigned idx = s & 0x7F;
        uint32_t lsz = kLsz[idx];
        a -= lsz;
        if (pix == (s >> 7)) {
            if (a >= 0x8000) return;
            if (a < lsz) {
                c += a;
                a = lsz;
            }
            st[cx] = static_cast<uint8_t>((s & 0x80) | kNmps[idx]);
        } else {
            if (a >= lsz) {
                c += a;
                a = lsz;
            }
            unsigned n = kNlpsSwitch[idx];
            st[cx] = static_cast<uint8_t>(((s ^ n) & 0x80) | (n & 0x7F));
        }
        renormalise();
    }

    // FLUSH with CLEARBITS and FINALWRITES (T.82 Figures 31 to 33). Zero
    // bytes still deferred at the end are dropped: the decoder reads zeros
    // past the end of PSCD, so trailing zeros carry nothing.
    inline void flush() {
        uint32_t temp = (a - 1 + c) & 0xFFFF0000u;
        c = (temp < c) ? temp + 0x8000 : temp;
        c <<= ct;
        if (c > 0x7FFFFFF) {
            if (buffer >= 0) emit(static_cast<uint32_t>(buffer) + 1);
            for (; sc > 0; --sc) emit(0x00);
        } else {
            if (buffer >= 0) emit(static_cast<uint32_t>(buffer));
            for (; sc > 0; --sc) emit(0xFF);
        }
        emit((c >> 19) & 0xFF);
        emit((c >> 11) & 0xFF);
        zeros = 0;
        buffer = -1;
    }
};

}  // namespace jbig_internal

#endif  // COMPRESSION_JBIG_JBIGQMCODER_H
