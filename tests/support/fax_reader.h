// Reads back the page files of a FAX job with libtiff, the independent
// witness of what the FAX composer wrote. A FAX job writes no printer data:
// each printed page is a file of its own, folder + "/" + prefix + page
// number (from 1), holding one bi-level TIFF page. ReadFaxJob walks those
// files in page order until a number is missing and hands back every page
// with the TIFF fields it carries and its pixels decoded, plus what it found
// wrong (a file that is not one TIFF page, a field that a fax page cannot
// have, rows that do not decode).
//
// The pixels are one byte a pixel, 1 for black and 0 for white, whatever the
// file's photometric interpretation; RgbRows turns them into 24-bit rows for
// a picture of the page.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vpc_test {

struct FaxPage {
    std::string path;
    uint32_t width = 0;
    uint32_t height = 0;
    float xResolution = 0;
    float yResolution = 0;
    uint16_t compression = 0;      // COMPRESSION_CCITTFAX4 for a fax page
    uint16_t photometric = 0;      // PHOTOMETRIC_MINISWHITE for a fax page
    uint16_t bitsPerSample = 0;    // 1
    uint16_t samplesPerPixel = 0;  // 1
    uint16_t fillOrder = 0;        // FILLORDER_MSB2LSB
    uint32_t rowsPerStrip = 0;
    uint32_t strips = 0;
    uint16_t directories = 0;     // TIFF pages in the file: 1
    std::vector<uint8_t> pixels;  // width x height, 1 = black

    bool black(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x] != 0; }
    // Black pixels in the rectangle [x0, x1) x [y0, y1), clipped to the page.
    uint64_t blackIn(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
        uint64_t n = 0;
        for (uint32_t y = y0; y < y1 && y < height; ++y)
            for (uint32_t x = x0; x < x1 && x < width; ++x) n += pixels[size_t{y} * width + x];
        return n;
    }
};

struct FaxJob {
    std::vector<FaxPage> pages;         // page 1 first
    std::vector<std::string> problems;  // empty when every file was a sound fax page
};

// Largest page the reader decodes; a fax page is at most 2432 x 3354.
constexpr uint64_t kFaxReaderMaxPixels = uint64_t{1} << 26;

inline std::string FaxPagePath(const std::string& folder, const std::string& prefix, uint32_t pageNo) {
    return folder + "/" + prefix + std::to_string(pageNo);
}

// One page file; false with `problem` set when it cannot be read at all.
inline bool ReadFaxPage(const std::string& path, FaxPage& page, std::vector<std::string>& problems) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    page = FaxPage();
    page.path = path;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) {
        problems.push_back(path + ": not a TIFF file");
        return false;
    }
    page.directories = TIFFNumberOfDirectories(tif);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &page.xResolution);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &page.yResolution);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &page.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &page.fillOrder);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &page.rowsPerStrip);
    page.strips = TIFFNumberOfStrips(tif);
    if (page.directories != 1) problems.push_back(path + ": " + std::to_string(page.directories) + " pages");
    if (page.bitsPerSample != 1 || page.samplesPerPixel != 1) problems.push_back(path + ": not bi-level");
    if (page.photometric != PHOTOMETRIC_MINISWHITE && page.photometric != PHOTOMETRIC_MINISBLACK)
        problems.push_back(path + ": photometric " + std::to_string(page.photometric));
    const uint64_t pixels = uint64_t{page.width} * page.height;
    if (page.width == 0 || page.height == 0 || pixels > kFaxReaderMaxPixels) {
        problems.push_back(path + ": size " + std::to_string(page.width) + " x " +
                           std::to_string(page.height));
        TIFFClose(tif);
        return true;
    }
    if (page.bitsPerSample == 1 && page.samplesPerPixel == 1) {
        // A set bit is black on a min-is-white page, white on a min-is-black one.
        const uint8_t setBit = page.photometric == PHOTOMETRIC_MINISBLACK ? 0 : 1;
        std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)) + 1);
        if (row.size() * 8 < page.width) problems.push_back(path + ": scanline shorter than the width");
        page.pixels.assign(static_cast<size_t>(pixels), 0);
        for (uint32_t y = 0; y < page.height && row.size() * 8 >= page.width; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) != 1) {
                problems.push_back(path + ": row " + std::to_string(y) + " does not decode");
                break;
            }
            for (uint32_t x = 0; x < page.width; ++x) {
                const uint8_t bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
                page.pixels[size_t{y} * page.width + x] = bit == setBit ? 1 : 0;
            }
        }
    }
    TIFFClose(tif);
    return true;
}

// Every page file of a job, in page order, until a page number has no file.
inline FaxJob ReadFaxJob(const std::string& folder, const std::string& prefix) {
    FaxJob job;
    for (uint32_t pageNo = 1;; ++pageNo) {
        const std::string path = FaxPagePath(folder, prefix, pageNo);
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
        } else {
            break;
        }
        FaxPage page;
        if (!ReadFaxPage(path, page, job.problems)) break;
        job.pages.push_back(std::move(page));
    }
    return job;
}

// The page as 24-bit rows (black 0, white 255), width x 3 bytes a row, for
// a picture of the page.
inline std::vector<uint8_t> RgbRows(const FaxPage& page) {
    std::vector<uint8_t> rgb(page.pixels.size() * 3);
    for (size_t i = 0; i < page.pixels.size(); ++i) {
        const uint8_t v = page.pixels[i] != 0 ? 0 : 255;
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = v;
    }
    return rgb;
}

}  // namespace vpc_test
