// libtiff as an independent PackBits decoder: wraps coded bytes as the one
// strip of an 8-bit gray TIFF (width = bytes per row) in a temporary file
// and reads the strip back through libtiff's own PackBits decoding.
#ifndef TESTS_COMPRESSION_PACKBITS_WITNESS_H
#define TESTS_COMPRESSION_PACKBITS_WITNESS_H

#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace band_test {

inline std::optional<std::vector<uint8_t>> libtiffUnpackBits(const std::vector<uint8_t>& coded,
                                                             uint32_t width, uint32_t rows) {
    char path[] = "/tmp/vpc_packbits_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    close(fd);
    std::optional<std::vector<uint8_t>> result;
    TIFFSetWarningHandler(nullptr);
    if (TIFF* out = TIFFOpen(path, "w")) {
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, rows);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
        const bool wrote = TIFFWriteRawStrip(out, 0, const_cast<uint8_t*>(coded.data()),
                                             static_cast<tmsize_t>(coded.size())) >= 0;
        TIFFClose(out);
        if (wrote) {
            if (TIFF* in = TIFFOpen(path, "r")) {
                std::vector<uint8_t> pixels(static_cast<size_t>(width) * rows);
                const tmsize_t got =
                    TIFFReadEncodedStrip(in, 0, pixels.data(), static_cast<tmsize_t>(pixels.size()));
                if (got == static_cast<tmsize_t>(pixels.size())) result = std::move(pixels);
                TIFFClose(in);
            }
        }
    }
    std::remove(path);
    return result;
}

}  // namespace band_test

#endif  // TESTS_COMPRESSION_PACKBITS_WITNESS_H
