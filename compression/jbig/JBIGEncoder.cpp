// T.82 sequential encoder of the lowest resolution layer: BIH, then for each
// stripe the PSCD of its lines, FLUSH and SDNORM.
//
// Lines are kept in T.82 polarity (1 = foreground) with one zero byte on each
// side, so that the template windows of the first and last byte read
// background without bounds tests. Three lines are held: the line being
// coded and the two above it (the three-line template reaches to y-2). The
// pixel loops hold the coder registers in locals (JBIGQMCoder.h) and form
// each 10-bit context from byte windows of the lines, T.82 6.7:
//
//   two-line template (LRLTWO)        three-line template
//        9 8 7 6 5 A4                      9 8 7
//    3 2 1 0 ?                           6 5 4 3 A2
//                                          1 0 ?
//
// The AT pixel A stays at its default position (x + 2, y - 1): the images
// are coded without ATMOVE.
#include "compression/jbig/JBIGEncoder.h"

#include <cstdlib>
#include <cstring>

#include "compression/jbig/JBIGQMCoder.h"

using jbig_internal::QMRegisters;

namespace {

// Contexts in which SLNTP is coded (T.82 6.6.2).
constexpr unsigned kSlntpContextTwoLine = 0x195;
constexpr unsigned kSlntpContextThreeLine = 0x0E5;

inline size_t bytesPerLine(uint32_t xd) {
    return (static_cast<size_t>(xd) + 7) / 8;
}
inline size_t lineStride(uint32_t xd) {
    return bytesPerLine(xd) + 2;
}

void put32(const tJBIG_EncStateRec* s, uint32_t v) {
    s->sink(static_cast<unsigned char>(v >> 24), s->user);
    s->sink(static_cast<unsigned char>(v >> 16), s->user);
    s->sink(static_cast<unsigned char>(v >> 8), s->user);
    s->sink(static_cast<unsigned char>(v), s->user);
}

// Copies one input row into the current line: complemented into T.82
// polarity, bits past XD cleared so they read as background.
void loadLine(tJBIG_EncStateRec* s, const unsigned char* row) {
    const size_t bpl = bytesPerLine(s->xd);
    uint8_t* dst = s->curLine + 1;
    size_t i = 0;
    for (; i + 8 <= bpl; i += 8) {
        uint64_t word;
        std::memcpy(&word, row + i, 8);
        word = ~word;
        std::memcpy(dst + i, &word, 8);
    }
    for (; i < bpl; ++i) dst[i] = static_cast<uint8_t>(~row[i]);
    const unsigned spare = static_cast<unsigned>(bpl * 8 - s->xd);
    dst[bpl - 1] &= static_cast<uint8_t>(0xFF << spare);
}

void loadBackgroundLine(tJBIG_EncStateRec* s) {
    std::memset(s->curLine + 1, 0, bytesPerLine(s->xd));
}

void codePixelsThreeLine(tJBIG_AEState* coder, const uint8_t* ln, const uint8_t* up, const uint8_t* up2,
                         size_t bpl, unsigned lastBits) {
    QMRegisters r(*coder);
    uint8_t* st = coder->st;
    for (size_t i = 0; i < bpl; ++i) {
        const uint8_t* a = up + i;
        const uint8_t* b = up2 + i;
        const uint8_t* c = ln + i;
        const uint32_t u1 = (uint32_t{a[-1]} << 16) | (uint32_t{a[0]} << 8) | a[1];
        const uint32_t u2 = (uint32_t{b[-1]} << 16) | (uint32_t{b[0]} << 8) | b[1];
        const uint32_t w = (uint32_t{c[-1]} << 8) | c[0];
        const unsigned n = i + 1 < bpl ? 8 : lastBits;
        for (unsigned k = 0; k < n; ++k) {
            const unsigned cx =
                (((u2 >> (14 - k)) & 0x07) << 7) | (((u1 >> (13 - k)) & 0x1F) << 2) | ((w >> (8 - k)) & 0x03);
            r.encodeBit7(st, cx, (w << k) & 0x80);
        }
    }
    r.store();
}

void codePixelsTwoLine(tJBIG_AEState* coder, const uint8_t* ln, const uint8_t* up, size_t bpl,
                       unsigned lastBits) {
    QMRegisters r(*coder);
    jbig_internal::codeTwoLineBytes(r, coder->st, ln, up, 0, bpl, bpl, lastBits);
    r.store();
}

// Codes the current line (already loaded), ends the stripe when it is the
// stripe's last line, and moves the line window down by one.
void codeLine(tJBIG_EncStateRec* s) {
    tJBIG_AEState* coder = &s->coders[0];
    if (s->linesCoded % s->l0 == 0) AE_Initialize(coder, 1);

    const size_t bpl = bytesPerLine(s->xd);
    const unsigned lastBits = static_cast<unsigned>(s->xd - (bpl - 1) * 8);
    const bool twoLine = (s->options & JBIG_OPT_LRLTWO) != 0;
    const uint8_t* ln = s->curLine + 1;
    const uint8_t* up = s->prevLine + 1;

    bool codePixels = true;
    if (s->options & JBIG_OPT_TPBON) {
        // T.82 6.6.1: a line equal to the one above is typical and codes
        // no pixels; SLNTP tells whether typicality changed.
        const int lntp = std::memcmp(ln, up, bpl) != 0 ? 1 : 0;
        AE_Main(twoLine ? kSlntpContextTwoLine : kSlntpContextThreeLine, lntp == s->prevLntp, coder);
        s->prevLntp = lntp;
        codePixels = lntp != 0;
    }
    if (codePixels) {
        if (!twoLine)
            codePixelsThreeLine(coder, ln, up, s->prev2Line + 1, bpl, lastBits);
        else if (jbig_internal::kVectorTwoLine && !(s->options & JBIG_OPT_PLAIN_LOOP))
            jbig_internal::codeTwoLineVector(coder, ln, up, bpl, lastBits);
        else
            codePixelsTwoLine(coder, ln, up, bpl, lastBits);
    }

    ++s->linesCoded;
    if (s->linesCoded % s->l0 == 0 || s->linesCoded == s->yd) {
        AE_Flush(coder);
        WriteBID(s, 0);
    }

    uint8_t* oldest = s->prev2Line;
    s->prev2Line = s->prevLine;
    s->prevLine = s->curLine;
    s->curLine = oldest;
}

}  // namespace

void WriteBIH(const tJBIG_EncStateRec* s) {
    s->sink(static_cast<unsigned char>(s->dl), s->user);
    s->sink(static_cast<unsigned char>(s->d), s->user);
    s->sink(static_cast<unsigned char>(s->p), s->user);
    s->sink(0, s->user);
    put32(s, s->xd);
    put32(s, s->yd);
    put32(s, s->l0);
    s->sink(s->mx, s->user);
    s->sink(s->my, s->user);
    s->sink(static_cast<unsigned char>(s->order), s->user);
    s->sink(static_cast<unsigned char>(s->options & 0x7F), s->user);
}

void WriteBID(const tJBIG_EncStateRec* s, int kind) {
    // T.82 6.2.6: ESC followed by SDNORM (0x02) or SDRST (0x03).
    if (kind != 0 && kind != 1) return;
    s->sink(0xFF, s->user);
    s->sink(kind == 0 ? 0x02 : 0x03, s->user);
}

void Floating_Marker_Segment_ATMOVE(const tJBIG_EncStateRec* s) {
    // T.82 6.2.6.2: ESC ATMOVE, YAT, tx, ty.
    s->sink(0xFF, s->user);
    s->sink(0x06, s->user);
    put32(s, static_cast<uint32_t>(s->yat));
    s->sink(static_cast<unsigned char>(s->tx), s->user);
    s->sink(static_cast<unsigned char>(s->ty), s->user);
}

int JBIG_InitializeEncoder(tJBIG_EncStateRec* state, uint32_t width, uint32_t lines, int planes,
                           tJBIG_ByteSink sink, void* user, uint32_t stripeLines, uint32_t options) {
    if (state == nullptr) return JBIG_ERR_ARGUMENT;
    std::memset(state, 0, sizeof *state);
    if (sink == nullptr || width == 0 || lines == 0 || stripeLines == 0 || planes != 1)
        return JBIG_ERR_ARGUMENT;

    const size_t stride = lineStride(width);
    auto* buffer = static_cast<uint8_t*>(std::calloc(3, stride));
    auto* coders =
        static_cast<tJBIG_AEState*>(std::calloc(static_cast<size_t>(planes), sizeof(tJBIG_AEState)));
    if (buffer == nullptr || coders == nullptr) {
        std::free(buffer);
        std::free(coders);
        return JBIG_ERR_NOMEM;
    }

    state->dl = 0;
    state->d = 0;
    state->p = planes;
    state->xd = width;
    state->yd = lines;
    state->l0 = stripeLines;
    state->mx = stripeLines >= lines ? 0 : 8;
    state->my = 0;
    state->order = 0;
    state->options = static_cast<int32_t>(options);
    state->lineBuffer = buffer;
    state->curLine = buffer;
    state->prevLine = buffer + stride;
    state->prev2Line = buffer + 2 * stride;
    state->prevLntp = 1;
    state->coders = coders;
    state->sink = sink;
    state->user = user;
    for (int i = 0; i < planes; ++i) {
        coders[i].sink = sink;
        coders[i].user = user;
        AE_Initialize(&coders[i], 0);
    }
    WriteBIH(state);
    return JBIG_OK;
}

uint32_t JBIG_EncodeScanlines(tJBIG_EncStateRec* state, const unsigned char* rows, uint32_t count) {
    if (state == nullptr) return 0;
    if (state->lineBuffer == nullptr || rows == nullptr) return state->linesCoded;
    const size_t bpl = bytesPerLine(state->xd);
    for (uint32_t n = 0; n < count && state->linesCoded < state->yd; ++n) {
        loadLine(state, rows + static_cast<size_t>(n) * bpl);
        codeLine(state);
    }
    return state->linesCoded;
}

void JBIG_FreeEncoder(tJBIG_EncStateRec* state) {
    if (state == nullptr || state->lineBuffer == nullptr) return;
    while (state->linesCoded < state->yd) {
        loadBackgroundLine(state);
        codeLine(state);
    }
    JBIG_AbandonEncoder(state);
}

void JBIG_AbandonEncoder(tJBIG_EncStateRec* state) {
    if (state == nullptr) return;
    std::free(state->lineBuffer);
    std::free(state->coders);
    state->lineBuffer = state->curLine = state->prevLine = state->prev2Line = nullptr;
    state->coders = nullptr;
}
