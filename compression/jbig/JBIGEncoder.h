// ITU-T T.82 (JBIG1) bi-level image encoder for VPL band planes.
//
// Sequential coding of the lowest resolution layer only (DL = D = 0), one bit
// plane, the two- or three-line template of T.82 6.7, optional typical
// prediction (TPBON, T.82 6.6) and the adaptive QM arithmetic coder of T.82
// 6.8. The encoder is fed line by line and hands every byte of the BIE to a
// caller-supplied sink, so it never holds more than three lines of the image.
//
// Pixel polarity: in the rows handed to the encoder a 1 bit is background
// (white, no toner) and a 0 bit is foreground, as in the halftoned VPL planes.
// T.82 codes 1 for foreground, so every row is complemented on its way in.
//
// All names carry the JBIG_/AE_ prefix so that they never meet jbigkit's
// jbg_*/arith_* symbols, which libtiff may load into the same process.
#ifndef COMPRESSION_JBIG_JBIGENCODER_H
#define COMPRESSION_JBIG_JBIGENCODER_H

#include <cstddef>
#include <cstdint>

// Options byte of the BIH (T.82 6.2.6), plus the encoder-only bits 0x100
// and 0x200.
enum : uint32_t {
    JBIG_OPT_LRLTWO = 0x40,      // two-line template instead of three-line
    JBIG_OPT_TPBON = 0x08,       // typical prediction of the lowest layer
    JBIG_OPT_DELAY_AT = 0x100,   // announce AT changes after the stripe (ATMOVE)
    JBIG_OPT_PLAIN_LOOP = 0x200  // code with the portable pixel loop even where a
                                 // vectorised one is built (same bytes; for tests)
};

// Options the compressor framework passes: streaming / buffered images, and
// the same without typical prediction.
constexpr uint32_t kJBIGOptionsDefault = JBIG_OPT_DELAY_AT | JBIG_OPT_LRLTWO | JBIG_OPT_TPBON;  // 0x148
constexpr uint32_t kJBIGOptionsNoTP = JBIG_OPT_DELAY_AT | JBIG_OPT_LRLTWO;                      // 0x140

constexpr size_t kJBIGBihSize = 20;  // T.82 6.2: bi-level image header
constexpr int kJBIGContexts = 1024;  // 10-pixel templates

// Result codes of JBIG_InitializeEncoder.
enum : int {
    JBIG_OK = 0,
    JBIG_ERR_ARGUMENT = -1,  // null state or sink, zero size, unsupported plane count
    JBIG_ERR_NOMEM = -2      // line buffers or coder states could not be allocated
};

// Receives each byte of the coded image, in order.
typedef void (*tJBIG_ByteSink)(unsigned char byte, void* user);

// State of the QM encoder for one bit plane (T.82 6.8.1, Figure 24 ff.).
struct tJBIG_AEState {
    uint8_t st[kJBIGContexts];  // per context: MPS in bit 7, probability state 0..112 in bits 0..6
    uint32_t c;                 // code register C
    uint32_t a;                 // interval register A
    int32_t sc;                 // count of stacked 0xFF bytes awaiting a carry decision
    int32_t ct;                 // shifts left before the next byte leaves C
    int32_t buffer;             // byte held back for a possible carry; -1 when none
    uint32_t zeros;             // 0x00 bytes of PSCD not yet written (dropped if trailing)
    tJBIG_ByteSink sink;
    void* user;
};

// Encoder state of one image. Zero it before JBIG_InitializeEncoder; after
// JBIG_FreeEncoder it holds no memory and may be initialised again.
struct tJBIG_EncStateRec {
    int32_t dl;             // lowest resolution layer coded (always 0)
    int32_t d;              // number of differential layers (always 0)
    int32_t p;              // bit planes (1)
    uint32_t xd;            // width in pixels
    uint32_t yd;            // height in lines
    uint32_t l0;            // lines per stripe
    uint8_t mx;             // largest horizontal AT offset allowed (0 for one stripe, else 8)
    uint8_t my;             // largest vertical AT offset (0)
    int32_t order;          // BIH order byte (0: no HITOLO, SEQ, ILEAVE or SMID)
    int32_t options;        // JBIG_OPT_* bits
    int32_t tx, ty;         // AT pixel offsets; 0 = default position
    int32_t yat;            // line at which a pending AT change applies
    uint8_t* curLine;       // line y in T.82 polarity, padded by one zero byte each side
    uint8_t* prevLine;      // line y-1
    uint8_t* prev2Line;     // line y-2 (three-line template)
    uint8_t* lineBuffer;    // owns the three lines above
    int32_t prevLntp;       // LNTP of the previous line (T.82 6.6.1); 1 before the first line
    tJBIG_AEState* coders;  // owned, one per plane
    uint32_t linesCoded;    // lines coded so far
    tJBIG_ByteSink sink;
    void* user;
};

// Fills `state`, allocates its line buffers and coder states and writes the
// 20-byte BIH through `sink`. MX is 0 when the image is one stripe
// (`stripeLines` >= `lines`), else 8. `planes` must be 1. Returns JBIG_OK, or
// a negative code with nothing written and nothing held.
int JBIG_InitializeEncoder(tJBIG_EncStateRec* state, uint32_t width, uint32_t lines, int planes,
                           tJBIG_ByteSink sink, void* user, uint32_t stripeLines, uint32_t options);

// Codes up to `count` rows of (XD + 7) / 8 bytes each, one after another;
// rows beyond line YD are ignored, as are bits beyond XD in each row's last
// byte. Returns the number of lines coded so far (0 for a state that is not
// initialised).
uint32_t JBIG_EncodeScanlines(tJBIG_EncStateRec* state, const unsigned char* rows, uint32_t count);

// Completes the image: lines still missing are coded as background, which
// ends the last stripe. Then releases the buffers. Safe on a zeroed or
// already freed state.
void JBIG_FreeEncoder(tJBIG_EncStateRec* state);

// Releases the buffers of an image that will not be completed (a page that
// was abandoned), writing nothing more. Safe on a zeroed or freed state.
void JBIG_AbandonEncoder(tJBIG_EncStateRec* state);

// Framing (T.82 6.2 and 6.2.6): the BIH, the end-of-stripe marker of `kind`
// (0 SDNORM, 1 SDRST) and the ATMOVE floating marker segment.
void WriteBIH(const tJBIG_EncStateRec* state);
void WriteBID(const tJBIG_EncStateRec* state, int kind);
void Floating_Marker_Segment_ATMOVE(const tJBIG_EncStateRec* state);

// QM coder entry points (T.82 6.8.2). AE_Initialize clears the context
// states unless `keepContexts` is non-zero and always resets the registers
// (INITENC). AE_Main codes one pixel in one context (ENCODE). AE_Flush ends
// the coded segment (FLUSH).
void AE_Initialize(tJBIG_AEState* coder, int keepContexts);
void AE_Main(unsigned context, int pixel, tJBIG_AEState* coder);
void AE_Main_NonInline(unsigned context, int pixel, tJBIG_AEState* coder);
void AE_Flush(tJBIG_AEState* coder);

#endif  // COMPRESSION_JBIG_JBIGENCODER_H
