// Test fixtures of the TIFF codec tests: pages written with libtiff's own
// writer, hand-built files for the cases libtiff would not write, libtiff's
// TIFFReadRGBAImage as the independent witness, and streams that fail on
// purpose.
#pragma once

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/MemoryIOStream.h"
#include "temp_path.h"

namespace tifftest {

using LumImgLib::IOStream;
using LumImgLib::MemoryIOStream;
using LumImgLib::SharedPtr;

// Swallows libtiff's messages in the tests' own libtiff calls.
inline void QuietLibtiff() {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
}

inline std::string TempPath(const std::string& name) {
    return vpc_test::UniqueTempPath(name);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A readable, seekable stream over a copy of `bytes`, which it keeps alive.
class OwnedStream : public MemoryIOStream {
  public:
    explicit OwnedStream(std::vector<uint8_t> b, bool seekable = true)
        : OwnedStream(new std::vector<uint8_t>(std::move(b)), seekable) {}
    ~OwnedStream() override { delete bytes; }

  private:
    OwnedStream(std::vector<uint8_t>* b, bool seekable)
        : MemoryIOStream(b->data(), static_cast<uint32_t>(b->size()), true, false, seekable), bytes(b) {}
    std::vector<uint8_t>* bytes;
};

inline SharedPtr<IOStream> StreamOf(const std::vector<uint8_t>& bytes, bool seekable = true) {
    return SharedPtr<IOStream>(new OwnedStream(bytes, seekable));
}

// A growable stream that refuses every write once `budget` bytes have been
// written, and counts the writes it was asked for after that.
class LimitedStream : public MemoryIOStream {
  public:
    explicit LimitedStream(uint64_t b) : MemoryIOStream(true, true, true), budget(b) {}
    uint64_t written = 0;
    int refused = 0;

  protected:
    bool doWrite(const uint8_t* data, uint32_t length) override {
        if (written + length > budget) {
            ++refused;
            return false;
        }
        written += length;
        return MemoryIOStream::doWrite(data, length);
    }

  private:
    uint64_t budget;
};

// One page for libtiff's writer. Samples follow Sample(); bi-level pages use
// Bit(). 16-bit samples are v x 257, which libtiff's RGBA reader and the
// library's narrowing both bring back to v.
struct Page {
    uint32_t width = 16;
    uint32_t height = 8;
    uint16_t bits = 8;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t rowsPerStrip = 0;  // 0: libtiff's default
    float xRes = 0;             // 0: not written
    float yRes = 0;
    bool ycbcrFromRGB = false;  // JPEG with photometric YCbCr, fed RGB rows

    static uint8_t Sample(uint32_t x, uint32_t y, uint32_t c) {
        return static_cast<uint8_t>(x * 7 + y * 13 + c * 61 + (x * y) % 5);
    }
    static bool Bit(uint32_t x, uint32_t y) { return (x * 3 + y * 5 + x / 4) % 7 < 3; }
};

// Writes `pages` as one file with libtiff (one directory each).
inline void WriteTIFF(const std::string& path, const std::vector<Page>& pages) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    for (const Page& p : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
        ASSERT_EQ(TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression), 1);
        if (p.samples == 2 || p.samples == 4) {
            // Associated alpha: libtiff's RGBA reader passes it through as stored.
            uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (p.ycbcrFromRGB) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        if (p.rowsPerStrip != 0) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
        if (p.xRes != 0) TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xRes);
        if (p.yRes != 0) TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yRes);

        const uint32_t sampleBytes = p.bits == 16 ? 2 : 1;
        if (p.bits == 1) {
            std::vector<uint8_t> row((p.width + 7) / 8);
            for (uint32_t y = 0; y < p.height; ++y) {
                std::fill(row.begin(), row.end(), 0);
                for (uint32_t x = 0; x < p.width; ++x)
                    if (Page::Bit(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
            }
        } else if (p.planar == PLANARCONFIG_SEPARATE) {
            // Compressed planes are written plane after plane.
            std::vector<uint8_t> row(size_t{p.width} * sampleBytes);
            for (uint16_t c = 0; c < p.samples; ++c) {
                for (uint32_t y = 0; y < p.height; ++y) {
                    for (uint32_t x = 0; x < p.width; ++x) {
                        const uint8_t v = Page::Sample(x, y, c);
                        if (sampleBytes == 1) {
                            row[x] = v;
                        } else {
                            const uint16_t w = static_cast<uint16_t>(v * 257);
                            std::memcpy(&row[2 * x], &w, 2);
                        }
                    }
                    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, c), 1);
                }
            }
        } else {
            std::vector<uint8_t> row(size_t{p.width} * p.samples * sampleBytes);
            for (uint32_t y = 0; y < p.height; ++y) {
                for (uint32_t x = 0; x < p.width; ++x) {
                    for (uint32_t c = 0; c < p.samples; ++c) {
                        const uint8_t v = Page::Sample(x, y, c);
                        const size_t i = (size_t{x} * p.samples + c) * sampleBytes;
                        if (sampleBytes == 1) {
                            row[i] = v;
                        } else {
                            const uint16_t w = static_cast<uint16_t>(v * 257);
                            std::memcpy(&row[i], &w, 2);
                        }
                    }
                }
                ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
            }
        }
        ASSERT_EQ(TIFFWriteDirectory(tif), 1);
    }
    TIFFClose(tif);
}

// libtiff's own reading of one page, top row first, as R, G, B, A bytes.
inline std::vector<uint8_t> WitnessRGBA(const std::string& path, uint16_t page, uint32_t& width,
                                        uint32_t& height) {
    std::vector<uint8_t> out;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return out;
    if (TIFFSetDirectory(tif, page)) {
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        std::vector<uint32_t> raster(size_t{width} * height);
        if (TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 1)) {
            for (uint32_t px : raster) {
                out.push_back(static_cast<uint8_t>(TIFFGetR(px)));
                out.push_back(static_cast<uint8_t>(TIFFGetG(px)));
                out.push_back(static_cast<uint8_t>(TIFFGetB(px)));
                out.push_back(static_cast<uint8_t>(TIFFGetA(px)));
            }
        }
    }
    TIFFClose(tif);
    return out;
}

// A little-endian TIFF built entry by entry, for files libtiff's writer
// would not make (missing or odd fields, data beyond the end).
class HandMadeTIFF {
  public:
    // `value` is stored in the entry itself (SHORT or LONG, count 1).
    HandMadeTIFF& entry(uint16_t tag, uint16_t type, uint32_t value) {
        entries.push_back({tag, type, value});
        return *this;
    }
    // The file: header, directory at 8, then `data` at the offset returned by
    // DataOffset() (place it in StripOffsets).
    // Entries are stored in ascending tag order, as TIFF 6.0 asks.
    std::vector<uint8_t> build(const std::vector<uint8_t>& data) const {
        std::vector<Entry> sorted = entries;
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        std::vector<uint8_t> f(DataOffset(sorted.size()), 0);
        f[0] = 'I';
        f[1] = 'I';
        Put16(&f[2], 42);
        Put32(&f[4], 8);
        Put16(&f[8], static_cast<uint16_t>(sorted.size()));
        for (size_t i = 0; i < sorted.size(); ++i) {
            uint8_t* e = &f[10 + 12 * i];
            Put16(e, sorted[i].tag);
            Put16(e + 2, sorted[i].type);
            Put32(e + 4, 1);
            if (sorted[i].type == TIFF_SHORT)
                Put16(e + 8, static_cast<uint16_t>(sorted[i].value));
            else
                Put32(e + 8, sorted[i].value);
        }
        f.insert(f.end(), data.begin(), data.end());
        return f;
    }
    // Where the data follow a directory of `count` entries.
    static uint32_t DataOffset(size_t count) { return static_cast<uint32_t>(10 + 12 * count + 4); }

  private:
    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t value;
    };
    static void Put16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static void Put32(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    std::vector<Entry> entries;
};

// Runs a command and gives back its standard output.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

}  // namespace tifftest
