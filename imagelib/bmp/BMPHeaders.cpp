/*
 * Fills the bitmap headers field by field from raw file bytes and converts their byte order in
 * place. Parsing takes fromBytes() and then toHostEndian(); before the second step multi-byte
 * fields still hold the file's order.
 */
#include "imagelib/bmp/BMPHeaders.h"

#include <cstring>

namespace LumImgLib {

namespace {

// The offset is the field's place in the file, not in the struct: bfSize sits at byte 2, where a
// compiler would normally pad. memcpy also permits that unaligned source.
template <class T>
void Field(T& field, const uint8_t* bytes, uint32_t offset) {
    std::memcpy(&field, bytes + offset, sizeof field);
}

template <class T>
void Swap(T& field) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    uint8_t b[sizeof(T)];
    std::memcpy(b, &field, sizeof b);
    // Mirrors the bytes around the middle: in a 4-byte field 0 trades with 3 and 1 with 2.
    for (size_t i = 0; i < sizeof b / 2; ++i) {
        const uint8_t t = b[i];
        b[i] = b[sizeof b - 1 - i];
        b[sizeof b - 1 - i] = t;
    }
    std::memcpy(&field, b, sizeof b);
#else
    (void)field;
#endif
}

}  // namespace

void BMFH::fromBytes(const uint8_t* b) {
    Field(bfType, b, 0);
    Field(bfSize, b, 2);
    Field(bfReserved1, b, 6);
    Field(bfReserved2, b, 8);
    Field(bfOffBits, b, 10);
}

void BMFH::toHostEndian() {
    Swap(bfType);
    Swap(bfSize);
    Swap(bfReserved1);
    Swap(bfReserved2);
    Swap(bfOffBits);
}

void BMFH::toLittleEndian() {
    toHostEndian();  // the swap is its own inverse
}

// Reads 40 bytes without a length check, so the caller must have them all.
void BMIH::fromBytes(const uint8_t* b) {
    Field(biSize, b, 0);
    Field(biWidth, b, 4);
    Field(biHeight, b, 8);
    Field(biPlanes, b, 12);
    Field(biBitCount, b, 14);
    Field(biCompression, b, 16);
    Field(biSizeImage, b, 20);
    Field(biXPelsPerMeter, b, 24);
    Field(biYPelsPerMeter, b, 28);
    Field(biClrUsed, b, 32);
    Field(biClrImportant, b, 36);
}

void BMIH::toHostEndian() {
    Swap(biSize);
    Swap(biWidth);
    Swap(biHeight);
    Swap(biPlanes);
    Swap(biBitCount);
    Swap(biCompression);
    Swap(biSizeImage);
    Swap(biXPelsPerMeter);
    Swap(biYPelsPerMeter);
    Swap(biClrUsed);
    Swap(biClrImportant);
}

void BMIH::toLittleEndian() {
    toHostEndian();
}

}  // namespace LumImgLib
