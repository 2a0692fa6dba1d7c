// Pictures of the pages that a job would print, made from the job's bytes
// by the test-side readers of each printer language, for a person to look
// at (tests/tools/page_pictures writes them as PNG files) and for the
// end-to-end tests to compare with the source images:
//   VPL      the decoded 1-bit planes taken off white (vpl_reader::CompositeRGB):
//            the printable area at the job's resolution;
//   PCL XL   every image of a page drawn onto a white page of the page's
//            media size in the session's units, where the page transform
//            and the image's destination size put it (turned, scaled with
//            bilinear interpolation, clipped to the clip rectangle);
//   PCL3GUI  the page's decoded rows (blue keeps the 7 bits Mode 10 sends),
//            the rows that vertical offsets moved over white;
//   FAX      each page file, black on white.
// A picture is 24-bit RGB, rows of width x 3 bytes without padding. Pages
// are handed to a sink one at a time, so that a job of many large pages
// never needs all of their pictures at once.
//
// Test-only: link libjbig, libtiff and libpng. Nothing of it goes into the
// library.
#pragma once

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fax_reader.h"
#include "pcl3gui_reader.h"
#include "pclxl_reader.h"
#include "vpl_reader.h"

namespace vpc_test {
namespace pictures {

using Bytes = std::vector<uint8_t>;

struct Picture {
    uint32_t width = 0, height = 0;
    Bytes rgb;                // width x 3 bytes a row
    std::string description;  // one line: the page's size and what it held

    Picture() {}
    Picture(uint32_t w, uint32_t h, uint8_t fill = 0xFF)
        : width(w), height(h), rgb(size_t{w} * h * 3, fill) {}
    uint8_t* At(uint32_t x, uint32_t y) { return &rgb[(size_t{y} * width + x) * 3]; }
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgb[(size_t{y} * width + x) * 3]; }
};

// Called with each page in page order (`index` from 0); answering false
// stops the rendering.
using PageSink = std::function<bool(size_t index, const Picture& page)>;

struct RenderResult {
    size_t pages = 0;   // pages handed to the sink
    std::string error;  // what the reader found wrong, or why rendering stopped; empty when clean
    bool ok() const { return error.empty(); }
};

enum class Language { kUnknown, kVPL, kPCLXL, kPCL3GUI, kFAX };

inline const char* LanguageName(Language language) {
    switch (language) {
        case Language::kVPL:
            return "VPL";
        case Language::kPCLXL:
            return "PCL XL";
        case Language::kPCL3GUI:
            return "PCL3GUI";
        case Language::kFAX:
            return "FAX";
        default:
            return "unknown";
    }
}

// A language by the word that names it on a command line or in PJL
// ("VOXL" or "VPL", "PCLXL", "PCL3GUI", "FAX"), in any case.
inline Language LanguageFromWord(std::string word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "VOXL" || word == "VPL") return Language::kVPL;
    if (word == "PCLXL" || word == "PCL6") return Language::kPCLXL;
    if (word == "PCL3GUI") return Language::kPCL3GUI;
    if (word == "FAX") return Language::kFAX;
    return Language::kUnknown;
}

// The language that the job's PJL enters: the word of the first
// "@PJL ENTER LANGUAGE" line ("= VOXL", "=PCLXL", "= PCL3GUI"), put in
// `word` when given. A PJL header is short: only the first 64 KiB after
// the zero padding of the job are searched.
inline Language LanguageOfJob(const Bytes& job, std::string* word = nullptr) {
    static const std::string kEnter = "@PJL ENTER LANGUAGE";
    size_t start = 0;
    while (start < job.size() && job[start] == 0) ++start;
    const size_t end = std::min(job.size(), start + (size_t{1} << 16));
    const std::string head(job.begin() + static_cast<long>(start), job.begin() + static_cast<long>(end));
    const size_t at = head.find(kEnter);
    if (at == std::string::npos) return Language::kUnknown;
    size_t p = at + kEnter.size();
    while (p < head.size() && head[p] == ' ') ++p;
    if (p >= head.size() || head[p] != '=') return Language::kUnknown;
    ++p;
    while (p < head.size() && head[p] == ' ') ++p;
    size_t q = p;
    while (q < head.size() && head[q] != '\r' && head[q] != '\n' && head[q] != ' ') ++q;
    const std::string name = head.substr(p, q - p);
    if (word != nullptr) *word = name;
    return LanguageFromWord(name);
}

namespace detail {

inline std::string Dimensions(uint32_t w, uint32_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// --- PCL XL ---

// The page sizes of the MediaSize values and names the composers write,
// in millimetres.
struct MediaMillimetres {
    int value;         // the MediaSize enumeration value, or -1 for a named size
    const char* name;  // the name: a MediaSize ubyte array, or the value's name
    double width, height;
};

inline const MediaMillimetres* FindMedia(int value, const std::string& name) {
    static const double kInch = 25.4;
    static const MediaMillimetres kSizes[] = {
        {0, "Letter", 8.5 * kInch, 11 * kInch},
        {1, "Legal", 8.5 * kInch, 14 * kInch},
        {2, "A4", 210, 297},
        {3, "Executive", 7.25 * kInch, 10.5 * kInch},
        {4, "Ledger", 11 * kInch, 17 * kInch},
        {5, "A3", 297, 420},
        {6, "COM10 envelope", 4.125 * kInch, 9.5 * kInch},
        {7, "Monarch envelope", 3.875 * kInch, 7.5 * kInch},
        {8, "C5 envelope", 162, 229},
        {9, "DL envelope", 110, 220},
        {10, "JIS B4", 257, 364},
        {11, "JIS B5", 182, 257},
        {12, "B5 envelope", 176, 250},
        {16, "A5", 148, 210},
        {17, "A6", 105, 148},
        {-1, "STATEMENT", 5.5 * kInch, 8.5 * kInch},
        {-1, "FOLIO", 8.5 * kInch, 13 * kInch},
        {-1, "ENV NO9", 3.875 * kInch, 8.875 * kInch},
        {-1, "C6ENV", 114, 162},
        {-1, "ENV PERSONAL", 3.625 * kInch, 6.5 * kInch},
        {-1, "OFICIO", 8.5 * kInch, 13.5 * kInch},
    };
    for (const MediaMillimetres& m : kSizes)
        if (value >= 0 ? m.value == value : name == m.name) return &m;
    return nullptr;
}

// The page's size in the session's units, from its BeginPage: a MediaSize
// value or name, or a CustomMediaSize with its units; false when the page
// names a size this table does not hold.
inline bool PclxlPageSize(const pclxl::Page& page, uint16_t unitsX, uint16_t unitsY, double& width,
                          double& height, std::string& name) {
    const pclxl::Command& begin = page.beginPage;
    double mmWidth = 0, mmHeight = 0;
    if (const pclxl::Value* custom = begin.Find(pclxl::kCustomMediaSize)) {
        const pclxl::Value* units = begin.Find(pclxl::kCustomMediaSizeUnits);
        const int unit = units != nullptr && !units->numbers.empty() ? int(units->numbers[0]) : 0;
        static const double kPerUnit[3] = {25.4, 1, 0.1};  // eInch, eMillimeter, eTenthsOfAMillimeter
        if (custom->numbers.size() < 2 || unit < 0 || unit > 2) return false;
        mmWidth = custom->numbers[0] * kPerUnit[unit];
        mmHeight = custom->numbers[1] * kPerUnit[unit];
        name = "custom";
    } else if (const pclxl::Value* size = begin.Find(pclxl::kMediaSize)) {
        const bool named = size->tag == pclxl::kUByteArray;
        const MediaMillimetres* m =
            FindMedia(named || size->numbers.empty() ? -1 : int(size->numbers[0]), size->text);
        if (m == nullptr) return false;
        mmWidth = m->width;
        mmHeight = m->height;
        name = m->name;
    } else {
        return false;
    }
    // A landscape page (eLandscapeOrientation 1, eReverseLandscape 3) lies across.
    const pclxl::Value* orientation = begin.Find(pclxl::kOrientation);
    if (orientation != nullptr && !orientation->numbers.empty() && (int(orientation->numbers[0]) & 1) != 0)
        std::swap(mmWidth, mmHeight);
    width = std::round(mmWidth / 25.4 * unitsX);
    height = std::round(mmHeight / 25.4 * unitsY);
    return width >= 1 && height >= 1;
}

// Sample (u, v) of an image, in source pixels with pixel centres at
// half-integers, bilinear between the four nearest pixels (edge pixels
// repeated), as RGB.
inline void SampleBilinear(const pclxl::Image& image, double u, double v, uint8_t out[3]) {
    const double fu = std::min(std::max(u - 0.5, 0.0), double(image.sourceWidth - 1));
    const double fv = std::min(std::max(v - 0.5, 0.0), double(image.sourceHeight - 1));
    const uint32_t x0 = uint32_t(fu), y0 = uint32_t(fv);
    const uint32_t x1 = std::min(x0 + 1, image.sourceWidth - 1),
                   y1 = std::min(y0 + 1, image.sourceHeight - 1);
    const double ax = fu - x0, ay = fv - y0;
    const size_t stride = size_t{image.sourceWidth} * image.channels;
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t ch = image.channels == 1 ? 0 : c;
        auto px = [&](uint32_t x, uint32_t y) {
            return double(image.pixels[y * stride + x * image.channels + ch]);
        };
        const double top = px(x0, y0) * (1 - ax) + px(x1, y0) * ax;
        const double bottom = px(x0, y1) * (1 - ax) + px(x1, y1) * ax;
        out[c] = uint8_t(std::lround(top * (1 - ay) + bottom * ay));
    }
}

// Draws one image onto the page: a page pixel whose centre falls inside the
// image's parallelogram (and inside its clip) takes the image's colour
// there.
inline bool FinitePlacement(const pclxl::Image& image) {
    for (double v : {image.originX, image.originY, image.widthAxisX, image.widthAxisY, image.heightAxisX,
                     image.heightAxisY, image.clipX1, image.clipY1, image.clipX2, image.clipY2})
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return false;
    return true;
}

inline void DrawPclxlImage(const pclxl::Image& image, Picture& page) {
    if (!FinitePlacement(image) || image.sourceWidth == 0 || image.sourceHeight == 0 ||
        image.pixels.size() < size_t{image.sourceWidth} * image.sourceHeight * image.channels)
        return;
    // Page point = origin + (u / sw) widthAxis + (v / sh) heightAxis.
    const double ax = image.widthAxisX / image.sourceWidth, ay = image.widthAxisY / image.sourceWidth;
    const double bx = image.heightAxisX / image.sourceHeight, by = image.heightAxisY / image.sourceHeight;
    const double det = ax * by - bx * ay;
    if (std::fabs(det) < 1e-12) return;
    double x1 = image.originX, x2 = image.originX, y1 = image.originY, y2 = image.originY;
    for (int corner = 1; corner < 4; ++corner) {
        const double x =
            image.originX + ((corner & 1) ? image.widthAxisX : 0) + ((corner & 2) ? image.heightAxisX : 0);
        const double y =
            image.originY + ((corner & 1) ? image.widthAxisY : 0) + ((corner & 2) ? image.heightAxisY : 0);
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
    if (image.clipped) {
        x1 = std::max(x1, image.clipX1), y1 = std::max(y1, image.clipY1);
        x2 = std::min(x2, image.clipX2), y2 = std::min(y2, image.clipY2);
    }
    const long left = std::max(0L, long(std::floor(x1))), top = std::max(0L, long(std::floor(y1)));
    const long right = std::min(long(page.width), long(std::ceil(x2)));
    const long bottom = std::min(long(page.height), long(std::ceil(y2)));
    for (long py = top; py < bottom; ++py) {
        for (long px = left; px < right; ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            if (image.clipped &&
                (cx < image.clipX1 || cx >= image.clipX2 || cy < image.clipY1 || cy >= image.clipY2))
                continue;
            const double dx = cx - image.originX, dy = cy - image.originY;
            const double u = (dx * by - bx * dy) / det, v = (ax * dy - dx * ay) / det;
            if (u < 0 || v < 0 || u >= image.sourceWidth || v >= image.sourceHeight) continue;
            SampleBilinear(image, u, v, page.At(uint32_t(px), uint32_t(py)));
        }
    }
}

inline const char* CompressionName(int mode) {
    switch (mode) {
        case pclxl::kRLE:
            return "RLE";
        case pclxl::kJPEG:
            return "JPEG";
        case pclxl::kDeltaRow:
            return "delta row";
        default:
            return "uncompressed";
    }
}

inline std::string DescribePclxlImage(const pclxl::Image& image) {
    std::string d = Dimensions(image.sourceWidth, image.sourceHeight) +
                    (image.channels == 1 ? " gray" : " RGB") + " image";
    if (!image.blockCompressions.empty())
        d += std::string(" in ") + std::to_string(image.blockCompressions.size()) + " " +
             CompressionName(image.blockCompressions.front()) + " block" +
             (image.blockCompressions.size() == 1 ? "" : "s");
    d += " at (" + std::to_string(long(std::lround(image.originX))) + ", " +
         std::to_string(long(std::lround(image.originY))) + "), " +
         Dimensions(image.destWidth, image.destHeight) + " on the page";
    if (image.pageAngle != 0) d += ", turned " + std::to_string(image.pageAngle);
    return d;
}

}  // namespace detail

// --- The four languages ---

inline RenderResult RenderVPLJob(const Bytes& job, const PageSink& sink) {
    RenderResult result;
    const vpl_reader::Job read = vpl_reader::ReadJob(job);
    for (size_t i = 0; i < read.pages.size(); ++i) {
        const vpl_reader::Page& page = read.pages[i];
        const vpl_reader::RGBImage rgb = vpl_reader::CompositeRGB(page);
        Picture picture;
        picture.width = rgb.width;
        picture.height = rgb.height;
        picture.rgb = rgb.rgb;
        std::string planes;
        for (const vpl_reader::Plane& p : page.planes) {
            static const char kNames[] = "?CMYK";
            planes += planes.empty() ? "" : " ";
            planes += p.id < 5 ? kNames[p.id] : '?';
        }
        picture.description = detail::Dimensions(rgb.width, rgb.height) + " pixels at " +
                              std::to_string(page.begin.hres * 100) + " x " +
                              std::to_string(page.begin.vres * 100) + " dpi, planes " +
                              (planes.empty() ? "none" : planes) + ", VPL version " +
                              std::to_string(page.begin.version) + ", " +
                              (page.packets.empty() ? std::to_string(page.bands.size()) + " bands"
                                                    : std::to_string(page.packets.size()) + " packets") +
                              (page.aborted ? ", aborted" : "");
        ++result.pages;
        if (!sink(i, picture)) return result;
    }
    if (!read.ok()) result.error = read.error;
    return result;
}

inline RenderResult RenderPCLXLJob(const Bytes& job, const PageSink& sink) {
    RenderResult result;
    const pclxl::Job read = pclxl::ReadJob(job);
    const uint16_t unitsX = read.unitsX != 0 ? read.unitsX : 600,
                   unitsY = read.unitsY != 0 ? read.unitsY : 600;
    for (size_t i = 0; i < read.pages.size(); ++i) {
        const pclxl::Page& page = read.pages[i];
        double width = 0, height = 0;
        std::string media;
        if (!detail::PclxlPageSize(page, unitsX, unitsY, width, height, media)) {
            // A size this table does not know: the page as far as its images reach.
            width = height = 1;
            for (const pclxl::Image& image : page.images) {
                if (!detail::FinitePlacement(image)) continue;
                for (int corner = 0; corner < 4; ++corner) {
                    width = std::max(width, image.originX + ((corner & 1) ? image.widthAxisX : 0) +
                                                ((corner & 2) ? image.heightAxisX : 0));
                    height = std::max(height, image.originY + ((corner & 1) ? image.widthAxisY : 0) +
                                                  ((corner & 2) ? image.heightAxisY : 0));
                }
            }
            media = "unknown media, as far as the images reach";
        }
        const uint64_t pixels = uint64_t(width) * uint64_t(height);
        if (pixels > (uint64_t{1} << 28)) {
            result.error = "page " + std::to_string(i + 1) + " of " + std::to_string(uint64_t(width)) +
                           " x " + std::to_string(uint64_t(height)) + " pixels is too large to draw";
            return result;
        }
        Picture picture{uint32_t(width), uint32_t(height)};
        for (const pclxl::Image& image : page.images) detail::DrawPclxlImage(image, picture);
        picture.description = detail::Dimensions(picture.width, picture.height) + " pixels (" + media +
                              " at " + std::to_string(unitsX) + " x " + std::to_string(unitsY) + " dpi), " +
                              std::to_string(page.images.size()) +
                              (page.images.size() == 1 ? " image" : " images");
        for (const pclxl::Image& image : page.images)
            picture.description += "; " + detail::DescribePclxlImage(image);
        ++result.pages;
        if (!sink(i, picture)) return result;
    }
    if (!read.errors.empty()) result.error = read.errors.front();
    return result;
}

inline RenderResult RenderPCL3GUIJob(const Bytes& job, const PageSink& sink) {
    RenderResult result;
    // The pages' set-up and sizes first; then their rows, each page handed
    // on when the next one begins, so that one page's rows are held at a time.
    const pcl3gui::Job read = pcl3gui::Reader::Read(job, false);
    Picture picture;
    size_t current = 0;
    bool stopped = false;
    auto finish = [&](size_t index) {
        if (stopped || index >= read.pages.size()) return;
        const pcl3gui::Page& page = read.pages[index];
        picture.description = detail::Dimensions(picture.width, picture.height) + " pixels at " +
                              std::to_string(page.xResolution) + " x " + std::to_string(page.yResolution) +
                              " dpi, " + std::to_string(page.rowsSent) + " rows sent (" +
                              std::to_string(page.codedBytes) + " Mode 10 bytes), " +
                              std::to_string(page.offsetRows) + " rows moved over";
        ++result.pages;
        stopped = !sink(index, picture);
    };
    auto start = [&](size_t index) {
        current = index;
        const pcl3gui::Page* page = index < read.pages.size() ? &read.pages[index] : nullptr;
        const uint32_t width = page != nullptr && page->rasterWidth > 0 ? uint32_t(page->rasterWidth) : 0;
        const uint64_t pixels = page != nullptr ? uint64_t{width} * page->Height() : 0;
        picture =
            pixels <= (uint64_t{1} << 28) && page != nullptr ? Picture(width, page->Height()) : Picture();
    };
    start(0);
    pcl3gui::Reader::Read(job, false,
                          [&](size_t index, uint32_t row, const unsigned char* rgb, uint32_t width) {
                              if (index != current) {
                                  finish(current);
                                  start(index);
                              }
                              if (!stopped && row < picture.height && width == picture.width)
                                  std::copy(rgb, rgb + size_t{width} * 3, picture.At(0, row));
                          });
    finish(current);
    if (!read.error.empty())
        result.error = read.error + " (at byte " + std::to_string(read.errorOffset) + ")";
    return result;
}

inline RenderResult RenderFaxJob(const std::string& folder, const std::string& prefix, const PageSink& sink) {
    RenderResult result;
    const FaxJob read = ReadFaxJob(folder, prefix);
    for (size_t i = 0; i < read.pages.size(); ++i) {
        const FaxPage& page = read.pages[i];
        Picture picture;
        picture.width = page.width;
        picture.height = page.height;
        picture.rgb = RgbRows(page);
        if (picture.rgb.size() != size_t{page.width} * page.height * 3)
            picture = Picture(page.width, page.height);
        picture.description =
            detail::Dimensions(page.width, page.height) + " pixels at " +
            std::to_string(long(std::lround(page.xResolution))) + " x " +
            std::to_string(long(std::lround(page.yResolution))) + " dpi, " +
            (page.compression == COMPRESSION_CCITTFAX4 ? "Group 4"
                                                       : "compression " + std::to_string(page.compression)) +
            ", " + page.path;
        ++result.pages;
        if (!sink(i, picture)) return result;
    }
    if (read.pages.empty() && read.problems.empty())
        result.error = "no page file " + FaxPagePath(folder, prefix, 1);
    else if (!read.problems.empty())
        result.error = read.problems.front();
    return result;
}

// A job file in the language given; kUnknown: the language its PJL enters.
inline RenderResult RenderJob(const Bytes& job, Language language, const PageSink& sink) {
    if (language == Language::kUnknown) language = LanguageOfJob(job);
    switch (language) {
        case Language::kVPL:
            return RenderVPLJob(job, sink);
        case Language::kPCLXL:
            return RenderPCLXLJob(job, sink);
        case Language::kPCL3GUI:
            return RenderPCL3GUIJob(job, sink);
        default: {
            RenderResult result;
            std::string word;
            LanguageOfJob(job, &word);
            result.error = word.empty() ? "the job enters no printer language this program draws"
                                        : "the job enters " + word + ", which this program does not draw";
            return result;
        }
    }
}

// Every page of a job as pictures (for small pages: they are all kept).
inline std::vector<Picture> AllPages(const Bytes& job, Language language, std::string* error = nullptr) {
    std::vector<Picture> pages;
    const RenderResult r = RenderJob(job, language, [&](size_t, const Picture& p) {
        pages.push_back(p);
        return true;
    });
    if (error != nullptr) *error = r.error;
    return pages;
}

inline std::vector<Picture> AllFaxPages(const std::string& folder, const std::string& prefix,
                                        std::string* error = nullptr) {
    std::vector<Picture> pages;
    const RenderResult r = RenderFaxJob(folder, prefix, [&](size_t, const Picture& p) {
        pages.push_back(p);
        return true;
    });
    if (error != nullptr) *error = r.error;
    return pages;
}

// Writes the picture as an 8-bit RGB PNG file with libpng.
inline bool WritePNG(const Picture& picture, const std::string& path, std::string* error = nullptr) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    if (picture.width == 0 || picture.height == 0 ||
        picture.rgb.size() < size_t{picture.width} * picture.height * 3) {
        if (error != nullptr) *error = "an empty picture";
        return false;
    }
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(),
                                           static_cast<png_int_32>(picture.width * 3), nullptr);
    if (ok == 0 && error != nullptr) *error = image.message;
    png_image_free(&image);
    return ok != 0;
}

}  // namespace pictures
}  // namespace vpc_test
