// The two headers of a Windows bitmap file and one palette entry, with the
// fields, widths and order of the file. Multi-byte fields are little-endian
// in the file; fromBytes() copies them as stored, toHostEndian() puts them in
// the host's order (nothing to do on a little-endian host), toLittleEndian()
// back.
#pragma once

#include <cstdint>

namespace LumImgLib {

struct BMFH {
    static const uint32_t kBytes = 14;
    uint16_t bfType;  // 0x4D42, "BM"
    uint32_t bfSize;  // file size
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;  // offset of the pixel data

    void fromBytes(const uint8_t* bytes);
    void toHostEndian();
    void toLittleEndian();
};

struct BMIH {
    static const uint32_t kBytes = 40;
    uint32_t biSize;         // size of the info header (40 or more; 12 is OS/2)
    int32_t biWidth;         // pixels, above 0
    int32_t biHeight;        // pixels; positive bottom-up, negative top-down
    uint16_t biPlanes;       // 1
    uint16_t biBitCount;     // 1, 4, 8, 16, 24 or 32 (0 taken as 8)
    uint32_t biCompression;  // 0, BI_RGB, is the only one read
    uint32_t biSizeImage;    // bytes of pixel data
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;  // palette entries stored; 0 = 2^biBitCount
    uint32_t biClrImportant;

    // `bytes` holds the 40 bytes from biSize on.
    void fromBytes(const uint8_t* bytes);
    void toHostEndian();
    void toLittleEndian();
};

struct BMP_RGBQ {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
};

}  // namespace LumImgLib
