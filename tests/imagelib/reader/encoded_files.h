// Small image files made in memory with each format's own library (or, for
// BMP, byte by byte), so the reader's tests need no stored samples.
// Input pictures are RGB, 8 bits, rows of 3 x width bytes (EncodeJPEG also
// takes 8-bit gray, and writes a gray file of it).
#pragma once

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reader_oracle.h"
#include "temp_path.h"

extern "C" {
#include <jpeglib.h>
}

namespace reader_test {

// Turns in-memory pictures into encoded image files, each encoder returning the finished bytes as
// a vector. JPEG goes to a buffer the library allocates, PNG and GIF reach the vector through
// write callbacks, BMP is laid out by hand, and TIFF passes through a temporary file that is read
// back and removed. The encoders share no state. GIF input depends on PalettePicture, whose colour
// formula the GIF encoder repeats for its colour map.
inline std::vector<uint8_t> EncodeJPEG(const Picture& rgb, int quality = 90) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // Set before the compressor is created, since creation already reports errors through it. The
    // standard handler exits the program on a fatal error, hence no failure path here.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and zero size the library allocates the output itself and grows it as
    // needed; the caller must free it.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = rgb.width;
    c.image_height = rgb.height;
    const bool gray = rgb.format.colorSpace == ColorSpaceGray;
    c.input_components = gray ? 1 : 3;
    c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    // Defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so the quality comes after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb.bytes[c.next_scanline * rgb.stride()]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The pointer and size are final only once compression has finished. Destroying the compressor
    // does not release this buffer, hence the separate free.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

namespace detail {
inline void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// An explicit no-op, because with a null flush function libpng falls back to one that treats the
// io pointer as a FILE.
inline void PngFlush(png_structp) {}

// Holds no object with a destructor: libpng's error exit jumps back here.
inline bool PngWriteImage(png_structp png, png_infop info, const Picture& rgb, png_bytep* rows,
                          bool interlaced, std::vector<uint8_t>* out) {
    // Must be armed before the calls below: an error in any of them lands here a second time with
    // a nonzero value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, &PngWrite, &PngFlush);
    png_set_IHDR(png, info, rgb.width, rgb.height, 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Takes all row pointers at once, so libpng can walk the rows repeatedly for the Adam7 passes.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}
}  // namespace detail

inline std::vector<uint8_t> EncodePNG(const Picture& rgb, bool interlaced) {
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(rgb.height);
    for (uint32_t y = 0; y < rgb.height; ++y) rows[y] = const_cast<uint8_t*>(&rgb.bytes[y * rgb.stride()]);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = detail::PngWriteImage(png, info, rgb, rows.data(), interlaced, &out);
    png_destroy_write_struct(&png, &info);
    // Drops the partial file, so a failed encode yields an empty vector.
    if (!ok) out.clear();
    return out;
}

// A picture of at most 256 colours, so that a GIF holds it exactly.
inline Picture PalettePicture(uint32_t w, uint32_t h) {
    Picture p(ImageFormat(ColorSpaceRGB, 8, 1), w, h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // The mask keeps the index within 0 to 63, so red is at most 252 and never wraps. At
            // (10, 5) the sum is 85, the index 21 and the colour (84, 192, 9).
            const uint32_t i = (x * 7 + y * 3 + (x * y) % 5) & 0x3F;
            p.pixel(x, y)[0] = static_cast<uint8_t>(i * 4);
            p.pixel(x, y)[1] = static_cast<uint8_t>(255 - i * 3);
            p.pixel(x, y)[2] = static_cast<uint8_t>((i * 37) & 0xFF);
        }
    }
    return p;
}

namespace detail {
inline int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // giflib takes any count other than the requested length as a write error.
    return length;
}
}  // namespace detail

// The picture must come from PalettePicture: its colour index is derived
// back from the red sample.
inline std::vector<uint8_t> EncodeGIF(const Picture& rgb, bool interlaced) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &detail::GifWrite, &error);
    if (gif == nullptr) return out;
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    // Must match the colours of PalettePicture entry for entry, or the decoded picture differs
    // from the input.
    for (int i = 0; i < 64; ++i) {
        map->Colors[i].Red = static_cast<GifByteType>(i * 4);
        map->Colors[i].Green = static_cast<GifByteType>(255 - i * 3);
        map->Colors[i].Blue = static_cast<GifByteType>((i * 37) & 0xFF);
    }
    EGifPutScreenDesc(gif, rgb.width, rgb.height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, rgb.width, rgb.height, interlaced, nullptr);
    std::vector<GifPixelType> line(rgb.width);
    // An interlaced GIF stores rows in four passes.
    std::vector<uint32_t> order;
    if (interlaced) {
        // For 10 rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9.
        const uint32_t starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (uint32_t y = starts[pass]; y < rgb.height; y += steps[pass]) order.push_back(y);
    } else {
        for (uint32_t y = 0; y < rgb.height; ++y) order.push_back(y);
    }
    // giflib writes lines in the order it receives them, so the interlaced order has to be
    // produced here.
    for (uint32_t y : order) {
        for (uint32_t x = 0; x < rgb.width; ++x) line[x] = static_cast<GifPixelType>(rgb.pixel(x, y)[0] / 4);
        EGifPutLine(gif, line.data(), rgb.width);
    }
    // Writes the trailer and frees the GIF handle, so the bytes are complete only after this. The
    // local map is released separately, as the handle holds its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A 24-bit bottom-up BMP with rows padded to 4 bytes, 2835 pixels a metre.
inline std::vector<uint8_t> EncodeBMP(const Picture& rgb) {
    // Rounds up to a multiple of 4: width 5 needs 15 bytes and gets 16, width 4 stays at 12.
    const uint32_t stride = (rgb.width * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * rgb.height;
    std::vector<uint8_t> out;
    // Low byte first, as BMP fields are little-endian whatever the host.
    auto put16 = [&](uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    put32(54 + imageSize);
    put32(0);
    put32(54);
    put32(40);
    put32(rgb.width);
    // A positive height marks the rows as bottom-up, which the loop below follows.
    put32(rgb.height);
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // Tests before decrementing, so the unsigned counter ends after row 0 and a zero height writes
    // no rows.
    for (uint32_t y = rgb.height; y-- > 0;) {
        for (uint32_t x = 0; x < rgb.width; ++x) {
            const uint8_t* p = rgb.pixel(x, y);
            // BMP stores blue, green, red.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        for (uint32_t i = rgb.width * 3; i < stride; ++i) out.push_back(0);
    }
    return out;
}

// One directory per picture, uncompressed RGB in strips of 4 rows.
inline std::vector<uint8_t> EncodeTIFF(const std::vector<Picture>& pages) {
    const std::string path = vpc_test::UniqueTempPath("reader_pages.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) return {};
    for (const Picture& rgb : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rgb.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rgb.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // A height of 10 gives strips of 4, 4 and 2 rows.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
        for (uint32_t y = 0; y < rgb.height; ++y)
            TIFFWriteScanline(tif, const_cast<uint8_t*>(&rgb.bytes[y * rgb.stride()]), y, 0);
        // Ends this page; the tags set next belong to a new directory.
        TIFFWriteDirectory(tif);
    }
    // Flushes the file, so it must precede the read.
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

}  // namespace reader_test
