// Test and benchmark helpers around jbigkit's libjbig, the independent
// witness of our T.82 encoder: decoding a BIE with jbg_dec_*, encoding the
// same image with jbg_enc_* for comparison, and band images of the kinds the
// VPL composer produces. Rows here use the VPL polarity (1 = white) unless a
// name says otherwise; jbigkit's planes use 1 = black.
#ifndef TESTS_COMPRESSION_JBIGWITNESS_H
#define TESTS_COMPRESSION_JBIGWITNESS_H

// jbig.h has no C++ linkage guard of its own.
extern "C" {
#include <jbig.h>
}

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "compression/jbig/JBIGEncoder.h"

namespace jbigwitness {

using Bytes = std::vector<uint8_t>;

inline size_t rowBytes(uint32_t width) {
    return (static_cast<size_t>(width) + 7) / 8;
}

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    Bytes rows;  // VPL polarity: 1 = white
};

// Result of decoding a BIE with libjbig.
struct Decoded {
    int status = -1;  // jbg_dec_in's result: JBG_EOK when the image is complete
    std::string error;
    uint32_t width = 0;
    uint32_t height = 0;
    Bytes rows;  // back in VPL polarity, bits past the width cleared
};

inline Decoded decodeWithJbigkit(const Bytes& bie) {
    Decoded out;
    jbg_dec_state d;
    jbg_dec_init(&d);
    size_t used = 0;
    Bytes copy = bie;  // jbg_dec_in takes a non-const pointer
    out.status = jbg_dec_in(&d, copy.data(), copy.size(), &used);
    out.error = jbg_strerror(out.status);
    if (out.status == JBG_EOK) {
        out.width = static_cast<uint32_t>(jbg_dec_getwidth(&d));
        out.height = static_cast<uint32_t>(jbg_dec_getheight(&d));
        const unsigned char* plane = jbg_dec_getimage(&d, 0);
        const size_t bpl = rowBytes(out.width);
        out.rows.assign(plane, plane + bpl * out.height);
        const unsigned spare = static_cast<unsigned>(bpl * 8 - out.width);
        for (size_t y = 0; y < out.height; ++y) {
            for (size_t i = 0; i < bpl; ++i)
                out.rows[y * bpl + i] = static_cast<uint8_t>(~out.rows[y * bpl + i]);
            out.rows[y * bpl + bpl - 1] &= static_cast<uint8_t>(0xFF << spare);
        }
    }
    jbg_dec_free(&d);
    return out;
}

// The rows of `img` with the bits past the width cleared, as the decoder
// gives them back.
inline Bytes maskedRows(const Image& img) {
    Bytes r = img.rows;
    const size_t bpl = rowBytes(img.width);
    const unsigned spare = static_cast<unsigned>(bpl * 8 - img.width);
    for (size_t y = 0; y < img.height; ++y) r[y * bpl + bpl - 1] &= static_cast<uint8_t>(0xFF << spare);
    return r;
}

inline void appendToVector(unsigned char byte, void* user) {
    static_cast<Bytes*>(user)->push_back(byte);
}

// Our encoder, fed `chunk` rows per call (0: all at once).
inline Bytes encodeWithOurs(const Image& img, uint32_t stripe, uint32_t options, uint32_t chunk = 0) {
    Bytes out;
    tJBIG_EncStateRec s;
    if (JBIG_InitializeEncoder(&s, img.width, img.height, 1, appendToVector, &out, stripe, options) !=
        JBIG_OK)
        return {};
    const size_t bpl = rowBytes(img.width);
    if (chunk == 0) chunk = img.height;
    for (uint32_t y = 0; y < img.height; y += chunk) {
        const uint32_t n = chunk < img.height - y ? chunk : img.height - y;
        JBIG_EncodeScanlines(&s, img.rows.data() + y * bpl, n);
    }
    JBIG_FreeEncoder(&s);
    return out;
}

inline void jbigkitOut(unsigned char* start, size_t len, void* file) {
    auto* out = static_cast<Bytes*>(file);
    out->insert(out->end(), start, start + len);
}

// jbigkit's encoder on the same image and options (lowest layer only, one
// plane, sequential order, no AT movement). `blackRows` must hold the image
// in jbigkit's polarity (1 = black); it is modified by jbigkit only in
// multi-layer modes, which are not used here.
inline Bytes encodeWithJbigkit(uint32_t width, uint32_t height, Bytes& blackRows, uint32_t stripe,
                               uint32_t options) {
    Bytes out;
    jbg_enc_state e;
    unsigned char* planes[1] = {blackRows.data()};
    jbg_enc_init(&e, width, height, 1, planes, jbigkitOut, &out);
    jbg_enc_layers(&e, 0);
    jbg_enc_options(&e, 0, static_cast<int>(options), stripe, 0, 0);
    jbg_enc_out(&e);
    jbg_enc_free(&e);
    return out;
}

inline Bytes toBlack(const Image& img) {
    Bytes b = img.rows;
    for (auto& v : b) v = static_cast<uint8_t>(~v);
    return b;
}

// Deterministic generator (xorshift32).
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

inline void setBlack(Image& img, uint32_t x, uint32_t y) {
    img.rows[y * rowBytes(img.width) + x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
}

inline Image blankImage(uint32_t w, uint32_t h) {
    return Image{w, h, Bytes(rowBytes(w) * h, 0xFF)};
}

inline Image blackImage(uint32_t w, uint32_t h) {
    return Image{w, h, Bytes(rowBytes(w) * h, 0x00)};
}

// Independent random pixels, `percent` of them black.
inline Image noiseImage(uint32_t w, uint32_t h, uint32_t percent, uint32_t seed) {
    Image img = blankImage(w, h);
    Rng rng(seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (rng.next() % 100 < percent) setBlack(img, x, y);
    return img;
}

// Lines of "glyphs": short strokes and boxes on a white page, with blank
// gaps between text lines, like a rendered document at 600 dpi.
inline Image textImage(uint32_t w, uint32_t h, uint32_t seed) {
    Image img = blankImage(w, h);
    const uint32_t lineHeight = 48, glyphHeight = 30;
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t inLine = y % lineHeight;
        if (inLine >= glyphHeight) continue;
        Rng glyphs(seed * 7919u + y / lineHeight);
        uint32_t x = 40;
        while (x + 40 < w) {
            const uint32_t gw = 14 + glyphs.next() % 18;
            const uint32_t shape = glyphs.next();
            for (uint32_t gx = 0; gx < gw && x + gx < w; ++gx) {
                const bool stem = gx < 4 || (shape & 1 ? gx + 4 >= gw : false);
                const bool bar = (inLine < 4 && (shape & 2)) || (inLine >= glyphHeight - 4 && (shape & 4)) ||
                                 (inLine >= 13 && inLine < 17 && (shape & 8));
                if (stem || bar) setBlack(img, x + gx, y);
            }
            x += gw + 6 + (glyphs.next() % 5 == 0 ? 30 : 0);
        }
    }
    return img;
}

// A smooth photo-like tone field, halftoned with a 4x4 ordered dither plus a
// little noise, as the VPL halftoner produces for pictures.
inline Image halftoneImage(uint32_t w, uint32_t h, uint32_t seed) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Image img = blankImage(w, h);
    Rng rng(seed);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // tone 0..255: two slow waves and a diagonal ramp
            const int tone =
                static_cast<int>((x * 97 / (w + 1) + y * 61 / (h + 1) + ((x / 37 + y / 23) % 64)) % 256);
            const int threshold = bayer[y % 4][x % 4] * 16 + 8 + static_cast<int>(rng.next() % 9) - 4;
            if (tone > threshold) setBlack(img, x, y);
        }
    }
    return img;
}

}  // namespace jbigwitness

#endif  // TESTS_COMPRESSION_JBIGWITNESS_H
