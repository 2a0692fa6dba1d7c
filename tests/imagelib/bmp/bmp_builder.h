// Builds Windows bitmap files byte by byte, for the decoder tests and the
// fuzz seeds: any header value can be set, including wrong ones.
#pragma once

#include <cstdint>
#include <vector>

namespace vpc_test {

// A bitmap file to build: every header field, the palette and the rows.
struct BmpPicture {
    int32_t width = 1, height = 1;  // negative height: top-down
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t headerSize = 40;  // biSize; bytes past 40 are written as zeros
    uint16_t planes = 1;
    int32_t pixelsPerMetre = 2835;
    uint32_t clrUsed = 0;
    std::vector<uint8_t> palette;  // 4 bytes an entry: blue, green, red, reserved
    std::vector<uint8_t> pixels;   // stored rows, padded, in file order
    bool zeroSizeImage = false;    // biSizeImage 0 instead of the pixel bytes
    int64_t offBitsDelta = 0;      // added to the true bfOffBits
    int64_t fileSizeDelta = 0;     // added to the true bfSize
};

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Padded bytes of one stored row.
inline uint32_t BmpRowBytes(int32_t width, uint32_t bits) {
    return ((static_cast<uint32_t>(width) * bits + 7) / 8 + 3) & ~3u;
}

inline std::vector<uint8_t> BuildBmp(const BmpPicture& s) {
    const uint32_t offBits = static_cast<uint32_t>(14 + s.headerSize + s.palette.size() + s.offBitsDelta);
    const uint32_t fileSize =
        static_cast<uint32_t>(14 + s.headerSize + s.palette.size() + s.pixels.size() + s.fileSizeDelta);
    std::vector<uint8_t> out;
    Put16(out, 0x4D42);
    Put32(out, fileSize);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, s.headerSize);
    Put32(out, static_cast<uint32_t>(s.width));
    Put32(out, static_cast<uint32_t>(s.height));
    Put16(out, s.planes);
    Put16(out, s.bits);
    Put32(out, s.compression);
    Put32(out, s.zeroSizeImage ? 0 : static_cast<uint32_t>(s.pixels.size()));
    Put32(out, static_cast<uint32_t>(s.pixelsPerMetre));
    Put32(out, static_cast<uint32_t>(s.pixelsPerMetre));
    Put32(out, s.clrUsed);
    Put32(out, 0);
    out.resize(14 + s.headerSize, 0);
    out.insert(out.end(), s.palette.begin(), s.palette.end());
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    return out;
}

}  // namespace vpc_test
