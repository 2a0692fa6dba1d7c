// Writes the generated pictures the benchmarks read as JPEG files: rows
// made one at a time by the caller, so no picture is held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace vpc_bench {

// A `width` x `height` JPEG at quality 90 with libjpeg's defaults, gray for
// one component and RGB for three; `fill(y, row)` writes row y's samples.
// False when the file cannot be written.
template <typename RowFill>
bool WriteJPEG(const std::string& path, uint32_t width, uint32_t height, int components, RowFill fill) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(width) * components);
    while (c.next_scanline < height) {
        fill(c.next_scanline, row.data());
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

}  // namespace vpc_bench
