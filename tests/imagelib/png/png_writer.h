// Builds PNG files in memory with libpng's own writer, for the decoder tests.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace vpc_test {

struct PngPicture {
    uint32_t width = 1, height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlace = false;
    // Rows as stored in the file (16-bit samples high byte first, low depths
    // packed), png_get_rowbytes each.
    std::vector<uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
    bool trnsColor = false;             // tRNS of a gray or RGB image
    png_color_16 trnsValue{};
    png_fixed_point gamma = 0;  // gAMA when not 0
    bool bkgd = false;
    png_color_16 bkgdValue{};
    uint32_t pixelsPerMetre = 0;  // pHYs when not 0
};

namespace detail {
inline void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
inline void NoFlush(png_structp) {}

// Holds no locals with destructors: libpng's error exit jumps back here.
inline bool WriteBody(png_structp png, png_infop info, const PngPicture* s, std::vector<uint8_t>* out) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, s->width, s->height, s->bitDepth, s->colorType,
                 s->interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s->palette.empty()) png_set_PLTE(png, info, s->palette.data(), static_cast<int>(s->palette.size()));
    if (!s->paletteAlpha.empty())
        png_set_tRNS(png, info, s->paletteAlpha.data(), static_cast<int>(s->paletteAlpha.size()), nullptr);
    if (s->trnsColor) png_set_tRNS(png, info, nullptr, 0, &s->trnsValue);
    if (s->gamma != 0) png_set_gAMA_fixed(png, info, s->gamma);
    if (s->bkgd) png_set_bKGD(png, info, &s->bkgdValue);
    if (s->pixelsPerMetre != 0)
        png_set_pHYs(png, info, s->pixelsPerMetre, s->pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    const int passes = s->interlace ? png_set_interlace_handling(png) : 1;
    for (int p = 0; p < passes; ++p)
        for (uint32_t y = 0; y < s->height; ++y) png_write_row(png, s->rows.data() + y * rowBytes);
    png_write_end(png, info);
    return true;
}
}  // namespace detail

inline std::vector<uint8_t> WritePng(const PngPicture& picture) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = detail::WriteBody(png, info, &picture, &out);
    png_destroy_write_struct(&png, &info);
    if (!ok) out.clear();
    return out;
}

}  // namespace vpc_test
