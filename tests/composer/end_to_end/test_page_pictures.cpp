// Every raster composer end to end: a native job through PrintJob prints a
// photo-like JPEG (turned a quarter onto the portrait page) and a text-like
// 1-bit PNG scan, each on a page of its own; the job's pages are drawn by
// the page-picture code (tests/support/page_pictures.h, the same as the
// page_pictures program) and compared with the source placed by the
// layout: the reference is a white page with the source, turned as its
// page asks, scaled by this test's own bilinear resampling to the size
// that fits the printable frame, centred in it. Each composer states the
// comparison it passes, a PSNR over the whole page after a stated blur
// (blocks of pixels averaged: halftoned and bi-level pages at a resolution
// where their dots average out, pages of the image library's scaled rows
// where its scalers and this test's meet).
//
// A comparison that passes whatever the page shows proves nothing, so each
// page is also compared with references that are wrong in one way (moved
// 20 pixels across, turned the other way, and for colour pages of the
// photo red and blue swapped), which must all fall below the threshold.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "composer/common/VPC_String.h"
#include "composer/job/PrintJob.h"
#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/Page.h"
#include "memory_output_stream.h"
#include "page_pictures.h"
#include "status_recorder.h"
#include "temp_path.h"
#include "tests/colour/cts_builder.h"
#include "tests/imagelib/reader/encoded_files.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::PrintJob;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::FileImageData;
using VelmoraPDLComposer::PageData::ImageData;
using vpc_test::pictures::Bytes;
using vpc_test::pictures::Picture;

// A4 in 300-dpi dots with 50-dot margins: the printable area is the paper
// less 100 dots each way.
constexpr int32_t kA4Width = 2480, kA4Height = 3508, kMargin = 50, kInset = 100;

// --- The sources. ---

uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

uint8_t Clamp(double v) {
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, std::round(v))));
}

// A landscape photo: a blue sky brightening towards the horizon, a yellow
// sun, green striped hills, a wall of bricks in shades of brown, a red
// house with a dark door and a grey roof, and a deep blue pond: smooth
// areas, edges and texture at several scales.
Picture MakePhoto(uint32_t w, uint32_t h) {
    Picture p(w, h);
    const double pi = 3.14159265358979;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            double r = 70 + 130 * v, g = 130 + 95 * v, b = 235 + 10 * v;  // sky
            if (std::hypot(u - 0.78, (v - 0.22) * h / w) < 0.08) r = 255, g = 205, b = 40;
            const double hill = 0.5 + 0.06 * std::sin(u * 2 * pi * 3.3) + 0.025 * std::sin(u * 2 * pi * 11);
            if (v > hill) {
                const double stripe = std::sin(y * 0.4 + x * 0.05) > 0 ? 1 : -1;
                r = 50 + 25 * stripe, g = 140 + 60 * stripe, b = 50;
            }
            if (v > 0.7 + 0.03 * std::sin(u * 2 * pi * 5 + 1)) {
                // Bricks of 24 x 10 pixels, every other row half a brick on.
                const uint32_t row = y / 10, column = (x + (row % 2) * 12) / 24;
                const bool mortar = y % 10 < 2 || (x + (row % 2) * 12) % 24 < 2;
                const double shade = double(Hash(column, row) % 70);
                r = mortar ? 215 : 120 + shade, g = mortar ? 205 : 70 + shade / 2, b = mortar ? 190 : 40;
            }
            if (u > 0.12 && u < 0.28 && v > 0.56 && v < 0.8) {
                r = 205, g = 35, b = 30;                                       // the house
                if (u > 0.17 && u < 0.22 && v > 0.66) r = 70, g = 40, b = 20;  // its door
            }
            if (v > 0.4 && v <= 0.56 && std::fabs(u - 0.2) < (v - 0.4) * 0.6 * h / w) r = g = b = 70;
            if (std::hypot(u - 0.62, (v - 0.86) * 2.5) < 0.12) r = 25, g = 45, b = 190;  // the pond
            uint8_t* px = p.At(x, y);
            px[0] = Clamp(r), px[1] = Clamp(g), px[2] = Clamp(b);
        }
    }
    return p;
}

// A text-like page: a 1-bit scan of black text on white, lines of words
// whose glyphs are 5 x 7 dots of 3 x 3 pixels.
Picture MakeText(uint32_t w, uint32_t h) {
    Picture p(w, h);
    constexpr uint32_t kDot = 3, kGlyphW = 6 * kDot, kLine = 11 * kDot, kLeft = 60, kTop = 60;
    for (uint32_t line = 0; kTop + (line + 1) * kLine < h - kTop; ++line) {
        const uint32_t length = 40 + Hash(line, 7) % 12;  // glyphs on the line
        for (uint32_t g = 0; g < length && kLeft + (g + 1) * kGlyphW < w - kLeft; ++g) {
            if (Hash(line, g) % 6 == 0) continue;  // a space between words
            const uint32_t bits = Hash(g * 131 + 17, line * 71 + 3);
            for (uint32_t dy = 0; dy < 7; ++dy)
                for (uint32_t dx = 0; dx < 5; ++dx) {
                    // A dot in the glyph's outline or one its hash chooses.
                    const bool edge = dx == 0 || dy == 6 || (dy == 0 && (bits & 1));
                    if (!edge && ((bits >> ((dy * 5 + dx) % 31)) & 1) == 0) continue;
                    for (uint32_t yy = 0; yy < kDot; ++yy)
                        for (uint32_t xx = 0; xx < kDot; ++xx) {
                            uint8_t* px = p.At(kLeft + g * kGlyphW + dx * kDot + xx,
                                               kTop + line * kLine + dy * kDot + yy);
                            px[0] = px[1] = px[2] = 0;
                        }
                }
        }
    }
    return p;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Holds no object with a destructor: libpng's error exit jumps back here.
bool WriteBilevelPNG(png_structp png, png_infop info, FILE* file, const Picture& picture, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// The picture as a 1-bit gray PNG (a pixel is white when its red byte is).
bool SaveBilevelPNG(const Picture& picture, const std::string& path) {
    std::vector<Bytes> packed(picture.height, Bytes((picture.width + 7) / 8, 0));
    std::vector<png_bytep> rows(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x)
            if (picture.At(x, y)[0] >= 128) packed[y][x / 8] |= uint8_t(0x80 >> (x % 8));
        rows[y] = packed[y].data();
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = WriteBilevelPNG(png, info, file, picture, rows.data());
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

// The photo as a JPEG file; `decoded` gets what libjpeg reads back from it,
// the pixels the printer is asked to print.
bool SavePhotoJPEG(const Picture& photo, const std::string& path, Picture& decoded) {
    reader_test::Picture rgb(LumImgLib::ImageFormat(LumImgLib::ColorSpaceRGB, 8, 1), photo.width,
                             photo.height);
    rgb.bytes = photo.rgb;
    const Bytes jpeg = reader_test::EncodeJPEG(rgb, 92);
    decoded = Picture(photo.width, photo.height);
    std::string why;
    return WriteFile(path, jpeg) && pclxl::detail::DecodeJPEG(jpeg, photo.width, photo.height, 3,
                                                              size_t{photo.width} * 3, decoded.rgb, why);
}

// --- The reference: the source placed by the layout. ---

// Output pixel (c, r) of a clockwise quarter turn is source pixel (r, H - 1 - c).
Picture Turn(const Picture& in, int degrees) {
    Picture out = in;
    for (int turn = 0; turn < ((degrees / 90) % 4 + 4) % 4; ++turn) {
        const Picture src = out;
        out = Picture(src.height, src.width);
        for (uint32_t r = 0; r < out.height; ++r)
            for (uint32_t c = 0; c < out.width; ++c)
                std::copy_n(src.At(r, src.height - 1 - c), 3, out.At(c, r));
    }
    return out;
}

// The picture resampled to w x h: each output pixel centre mapped back onto
// the source and weighted between the four source pixels around it, in
// fixed point with 8-bit weights.
Picture Resample(const Picture& in, uint32_t w, uint32_t h) {
    struct Tap {
        uint32_t i0, i1, weight;  // weight of i1, out of 256
    };
    auto taps = [](uint32_t from, uint32_t to) {
        std::vector<Tap> t(to);
        const double step = double(from) / to;
        for (uint32_t o = 0; o < to; ++o) {
            const double f = std::min(std::max((o + 0.5) * step - 0.5, 0.0), from - 1.0);
            const uint32_t i0 = uint32_t(f);
            t[o] = {i0, std::min(i0 + 1, from - 1), uint32_t(std::lround((f - i0) * 256))};
        }
        return t;
    };
    const std::vector<Tap> across = taps(in.width, w), down = taps(in.height, h);
    Picture out(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        const Tap& ty = down[y];
        const uint8_t* r0 = in.At(0, ty.i0);
        const uint8_t* r1 = in.At(0, ty.i1);
        uint8_t* o = out.At(0, y);
        for (uint32_t x = 0; x < w; ++x, o += 3) {
            const Tap& tx = across[x];
            for (uint32_t c = 0; c < 3; ++c) {
                const uint32_t top = r0[3 * tx.i0 + c] * (256 - tx.weight) + r0[3 * tx.i1 + c] * tx.weight;
                const uint32_t bottom = r1[3 * tx.i0 + c] * (256 - tx.weight) + r1[3 * tx.i1 + c] * tx.weight;
                o[c] = uint8_t((top * (256 - ty.weight) + bottom * ty.weight + 32768) >> 16);
            }
        }
    }
    return out;
}

// Where the layout puts an image on the page raster: its top-left corner
// and its size.
struct Placement {
    int64_t x, y;
    uint32_t width, height;
};

// The frame of a 1-up layout along one side of the sheet, from the side's
// length, its margin (both ends alike) and the layout's gap: the usable
// length takes up to a gap's width of each margin, and the frame lies one
// gap inside it.
struct Span {
    double start, length;
};

Span OneUpFrame(double length, double margin, double gap) {
    const double usable = length - 2 * margin + 2 * std::min(gap, margin);
    return {(margin >= gap ? margin - gap : 0) + gap, usable - 2 * gap};
}

// A w x h image scaled to fit inside the frame (whole pixels, cut, as the
// frame's corner and size are) and centred in it, on a raster that starts
// at (rasterX, rasterY) of the sheet.
Placement FitInFrame(const Span& across, const Span& down, double rasterX, double rasterY, uint32_t w,
                     uint32_t h) {
    const int64_t fx = int64_t(across.start), fy = int64_t(down.start);
    const uint32_t fw = uint32_t(across.length), fh = uint32_t(down.length);
    const double scale = std::min(double(fw) / w, double(fh) / h);
    const uint32_t dw = std::min(fw, uint32_t(w * scale)), dh = std::min(fh, uint32_t(h * scale));
    return {fx + (fw - dw) / 2 - int64_t(rasterX), fy + (fh - dh) / 2 - int64_t(rasterY), dw, dh};
}

// The source, turned by `degrees`, at the size and place that `place` gives
// for its turned size; `scale` multiplies the placement (a layout made at
// 300 dpi whose raster is printed at 600).
struct PlacedSource {
    Picture scaled;
    Placement at;
};

PlacedSource Place(const Picture& source, int degrees,
                   const std::function<Placement(uint32_t, uint32_t)>& place, uint32_t scale) {
    const Picture turned = Turn(source, degrees);
    Placement at = place(turned.width, turned.height);
    at = {at.x * scale, at.y * scale, at.width * scale, at.height * scale};
    return {Resample(turned, at.width, at.height), at};
}

// A white page raster `width` x `height` with the placed source on it,
// `dx` pixels across from its place, red and blue swapped when asked.
Picture Paint(uint32_t width, uint32_t height, const PlacedSource& placed, int64_t dx, bool swapRedBlue) {
    Picture page(width, height);
    const Picture& scaled = placed.scaled;
    const int64_t left = placed.at.x + dx;
    const int64_t x0 = std::max<int64_t>(0, -left),
                  x1 = std::min<int64_t>(scaled.width, int64_t(width) - left);
    for (uint32_t y = 0; y < scaled.height && x0 < x1; ++y) {
        const int64_t py = placed.at.y + y;
        if (py < 0 || py >= height) continue;
        uint8_t* out = page.At(uint32_t(left + x0), uint32_t(py));
        std::copy(scaled.At(uint32_t(x0), y), scaled.At(uint32_t(x1 - 1), y) + 3, out);
        if (swapRedBlue)
            for (int64_t x = x0; x < x1; ++x, out += 3) std::swap(out[0], out[2]);
    }
    return page;
}

// --- The comparison. ---

// How a composer's pages are compared: the PSNR over the page after
// averaging blocks of `blur` x `blur` pixels (the blur under which halftone
// dots average out; 1: pixel by pixel), of the gray values for a bi-level
// page, and the PSNR that a page must reach.
struct Comparison {
    uint32_t blur;
    bool gray;
    double minPSNR;
};

double Compare(const Picture& a, const Picture& b, const Comparison& how) {
    if (a.width != b.width || a.height != b.height) return 0;
    const uint32_t n = std::max(how.blur, 1u), channels = how.gray ? 1 : 3;
    const uint32_t blocksAcross = (a.width + n - 1) / n;
    // Differences summed per block and channel, 256 times the value (gray
    // by the image library's weights).
    std::vector<int64_t> diff(size_t{blocksAcross} * channels);
    double sum = 0;
    uint64_t values = 0;
    for (uint32_t by = 0; by < a.height; by += n) {
        const uint32_t rows = std::min(n, a.height - by);
        std::fill(diff.begin(), diff.end(), 0);
        for (uint32_t y = by; y < by + rows; ++y) {
            const uint8_t* pa = a.At(0, y);
            const uint8_t* pb = b.At(0, y);
            int64_t* d = diff.data();
            for (uint32_t x = 0, inBlock = 0; x < a.width; ++x, pa += 3, pb += 3) {
                if (how.gray) {
                    d[0] += int64_t(77 * pa[0] + 150 * pa[1] + 29 * pa[2]) -
                            (77 * pb[0] + 150 * pb[1] + 29 * pb[2]);
                } else {
                    for (uint32_t c = 0; c < 3; ++c) d[c] += 256 * (int64_t(pa[c]) - pb[c]);
                }
                if (++inBlock == n) inBlock = 0, d += channels;
            }
        }
        for (uint32_t bx = 0; bx < blocksAcross; ++bx) {
            const double area = 256.0 * rows * std::min(n, a.width - bx * n);
            for (uint32_t c = 0; c < channels; ++c) {
                const double d = double(diff[size_t{bx} * channels + c]) / area;
                sum += d * d;
                ++values;
            }
        }
    }
    const double mse = sum / double(values);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// --- The VPL colour tables. ---

// Colour tables under which the printed dots show the source's colours
// exactly once they are averaged: the RGB to CMYK grid takes the grey part
// of every colour into black (K = the least of the three inks) and leaves
// each colour ink at what is left of it (C = its ink - K), and black is
// screened with a 16 x 16 ordered-dither matrix, the colour inks with its
// complement, so that colour dots fall only where black ones do not. A
// channel then stays white where neither its colour ink nor black fell:
// 1 - (K + C - K) of it, its own complement.
std::vector<uint8_t> BuildColourTables() {
    using vpc_test::CtsPayload;
    constexpr int kNodes = 17;
    CtsPayload grid;
    grid.U32(0).U32(0).U32(0).U32(3 + kNodes * kNodes * kNodes * 4).U32(0).U32(0).U32(0);
    grid.U16(kNodes).U16(4).U16(2);
    for (int r = 0; r < kNodes; ++r)
        for (int g = 0; g < kNodes; ++g)
            for (int b = 0; b < kNodes; ++b) {
                const double ink[3] = {1 - std::min(255, r * 16) / 255.0, 1 - std::min(255, g * 16) / 255.0,
                                       1 - std::min(255, b * 16) / 255.0};
                const double black = std::min({ink[0], ink[1], ink[2]});
                // Light values: 65535 is no ink.
                for (double v : ink) grid.U16(uint16_t(std::lround(65535 * (1 - (v - black)))));
                grid.U16(uint16_t(std::lround(65535 * (1 - black))));
            }
    // A 16 x 16 Bayer matrix, thresholds 1 to 255.
    uint32_t bayer[16][16];
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint32_t v = 0;
            for (uint32_t bit = 0; bit < 4; ++bit) {
                const uint32_t bx = (x >> bit) & 1, by = (y >> bit) & 1;
                v |= ((bx ^ by) << 1 | by) << (2 * (3 - bit));
            }
            bayer[y][x] = 1 + v * 255 / 256;
        }
    auto dither = [&](bool complement) {
        CtsPayload table;
        table.U32(0).U32(0).U32(0).U32(0).U32(0).U32(12 + 256).U32(0);
        table.U16(16).U16(16).U32(0).U32(1);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) table.U8(uint8_t(complement ? 256 - bayer[y][x] : bayer[y][x]));
        return table;
    };
    // A table's signature: byte 3 names the ink (1 C, 2 M, 3 Y, 4 K, 5 gray).
    auto ink = [](uint8_t id) { return std::vector<uint8_t>{0, 0, 0, id, 0, 0, 0, 0}; };
    return vpc_test::CtsBuilder()
        .Add(5, std::vector<uint8_t>(8, 0), grid)
        .Add(7, ink(4), dither(false))
        .Add(7, ink(5), dither(false))
        .Add(7, ink(1), dither(true))
        .Add(7, ink(2), dither(true))
        .Add(7, ink(3), dither(true))
        .Build();
}

const vpc_test::TempFile& TheColourTables() {
    static const vpc_test::TempFile tables(BuildColourTables());
    return tables;
}

// --- The jobs. ---

struct Sources {
    Picture photo, text;  // the pixels that the files hold
    std::string photoPath, textPath;
};

// Made once per test process; the files go when the process ends.
struct SourceFiles : Sources {
    SourceFiles() {
        photoPath = vpc_test::UniqueTempPath("e2e_photo.jpg");
        textPath = vpc_test::UniqueTempPath("e2e_text.png");
        text = MakeText(1000, 1400);
        const bool ok =
            SavePhotoJPEG(MakePhoto(960, 640), photoPath, photo) && SaveBilevelPNG(text, textPath);
        EXPECT_TRUE(ok) << "the source files could not be written";
    }
    ~SourceFiles() {
        std::remove(photoPath.c_str());
        std::remove(textPath.c_str());
    }
};

const Sources& TheSources() {
    static const SourceFiles sources;
    return sources;
}

// The two pages: the photo turned a quarter clockwise, the text as it is.
constexpr int kPhotoTurn = 90;

DocumentSet TwoPages(const Sources& s) {
    DocumentSet documents;
    const std::pair<const std::string*, ImageData::Enum_ImageRotateMode> pages[] = {
        {&s.photoPath, ImageData::IMAGE_ROTATE_90}, {&s.textPath, ImageData::IMAGE_ROTATE_0}};
    for (const auto& p : pages) {
        VelmoraPDLComposer::PageData::Page page;
        EXPECT_TRUE(page.Add(FileImageData(VPC_String(p.first->c_str()), p.second)));
        EXPECT_TRUE(documents.Add(page));
    }
    return documents;
}

PrintOptionSet A4Options(int dpi, bool colour = true, int32_t margin = kMargin) {
    PrintOptionSet options;
    options.Add(
        Chromaticity(colour ? Chromaticity::CHROMATICITY_COLOR : Chromaticity::CHROMATICITY_MONOCHROME));
    options.Add(Media(Media::MEDIASIZE_A4, Media::MEDIATYPE_NORMAL, VPC_SIZE{kA4Width, kA4Height},
                      VPC_MARGIN{margin, margin, margin, margin}, 0));
    options.Add(Resolution(uint32_t(dpi), uint32_t(dpi)));
    options.Add(Orientation(Orientation::ORIENTATION_PORTRAIT));
    return options;
}

struct Printed {
    int result = 0;
    Bytes job;  // what reached the output stream
    std::vector<vpc_test::StatusRecorder::Event> events;
    std::vector<Picture> pages;
    std::string error;  // what drawing the pages found wrong
};

// One job through PrintJob; its pages drawn from the output stream's bytes,
// or from the page files of a FAX job.
Printed Print(const PrintOptionSet& options, const std::string& faxFolder = "",
              const std::string& faxPrefix = "") {
    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder status;
    Printed printed;
    {
        PrintJob job(stream, status, 10000000u);
        job.Prepare(options);
        const DocumentSet documents = TwoPages(TheSources());
        printed.result = job.Print(&documents);
    }
    printed.events = status.Events();
    printed.job = stream.Bytes();
    printed.pages = faxFolder.empty()
                        ? vpc_test::pictures::AllPages(stream.Bytes(), vpc_test::pictures::Language::kUnknown,
                                                       &printed.error)
                        : vpc_test::pictures::AllFaxPages(faxFolder, faxPrefix, &printed.error);
    return printed;
}

// A composer's case: how to print the job, the page raster's frame and
// scale, and the comparison its pages pass.
struct Case {
    const char* name;
    std::function<Printed()> print;
    // Where the 1-up layout puts a source of w x h pixels (after its turn)
    // in layout pixels.
    std::function<Placement(uint32_t, uint32_t)> place;
    uint32_t placeScale;  // raster pixels per layout pixel
    // The raster's expected size.
    uint32_t width, height;
    // The height of the raster the layout is painted on, when the composer
    // scales its pages to another height (the FAX line count); else 0.
    uint32_t paintedHeight;
    Comparison comparison;
};

void ExpectPagesLookLikeTheSources(const Case& c) {
    const Printed printed = c.print();
    EXPECT_EQ(1, printed.result);
    ASSERT_FALSE(printed.events.empty());
    EXPECT_EQ(std::make_pair(5, 2L), printed.events.back()) << "the job's end";
    EXPECT_EQ("", printed.error);
    ASSERT_EQ(2u, printed.pages.size());
    const Sources& s = TheSources();
    struct Source {
        const Picture* picture;
        int turn;
        bool colourful;
    };
    const Source sources[2] = {{&s.photo, kPhotoTurn, true}, {&s.text, 0, false}};
    for (size_t i = 0; i < 2; ++i) {
        const Picture& page = printed.pages[i];
        const Source& src = sources[i];
        const std::string name = std::string(c.name) + " page " + std::to_string(i + 1);
        EXPECT_EQ(c.width, page.width) << name;
        EXPECT_EQ(c.height, page.height) << name;
        if (page.width != c.width || page.height != c.height) continue;
        // The FAX composer paints square pixels and then scales the page to
        // its line count; the reference is painted and scaled the same way.
        auto compare = [&](const PlacedSource& placed, int64_t dx, bool swap) {
            const Picture reference =
                c.paintedHeight != 0
                    ? Resample(Paint(c.width, c.paintedHeight, placed, dx, swap), c.width, c.height)
                    : Paint(c.width, c.height, placed, dx, swap);
            return Compare(page, reference, c.comparison);
        };
        const PlacedSource placed = Place(*src.picture, src.turn, c.place, c.placeScale);
        const double good = compare(placed, 0, false);
        EXPECT_GE(good, c.comparison.minPSNR) << name;
        // Pages wrong in one way each, which must not pass.
        struct Wrong {
            const char* what;
            double psnr;
        };
        std::vector<Wrong> wrong = {
            {"moved 20 pixels across", compare(placed, 20, false)},
            {"turned the other way",
             compare(Place(*src.picture, src.turn + 180, c.place, c.placeScale), 0, false)}};
        if (!c.comparison.gray && src.colourful)
            wrong.push_back({"red and blue swapped", compare(placed, 0, true)});
        std::string report = name + ": PSNR " + std::to_string(good) + " dB";
        for (const Wrong& w : wrong) {
            EXPECT_LT(w.psnr, c.comparison.minPSNR) << name << ": a page " << w.what << " would pass";
            report += std::string("; ") + w.what + " " + std::to_string(w.psnr);
        }
        std::printf("%s\n", report.c_str());
    }
}

// The layout's gap around a frame without a layout option: 50 dots.
constexpr double kGap = 50;

// PCL XL: the page is the whole A4 sheet at the session's resolution; the
// layout works in its pixels.
Case PclxlCase(const char* name, int compression, int dpi, double minPSNR) {
    const double f = dpi / 300;
    Case c;
    c.name = name;
    c.print = [=] {
        PrintOptionSet options = A4Options(dpi);
        options.Add(
            PDLType(PDLType::PDLTYPE_PCL6, PCL6TypeInfo(PCL6TypeInfo::Enum_CompressionType(compression))));
        return Print(options);
    };
    c.place = [=](uint32_t w, uint32_t h) {
        return FitInFrame(OneUpFrame(kA4Width * f, kMargin * f, kGap * f),
                          OneUpFrame(kA4Height * f, kMargin * f, kGap * f), 0, 0, w, h);
    };
    c.placeScale = 1;
    // A4 is 210 x 297 mm.
    c.width = uint32_t(std::lround(210 / 25.4 * dpi));
    c.height = uint32_t(std::lround(297 / 25.4 * dpi));
    c.paintedHeight = 0;
    c.comparison = {1, false, minPSNR};
    return c;
}

// VPL: the raster is the printable area, which starts at the margins; the
// layout places the images in 300-dpi dots (its centring adds the left and
// top margins less 50, nothing here), and at 600 dpi the colour pipeline
// doubles every band. The planes' rows are whole multiples of 256 pixels.
Case VplCase(const char* name, int version, int compression, int dpi, bool colour, double minPSNR) {
    const uint32_t f = dpi == 300 ? 1 : 2;
    Case c;
    c.name = name;
    c.print = [=] {
        PrintOptionSet options = A4Options(dpi, colour);
        options.Add(PDLType(PDLType::PDLTYPE_VPL,
                            VPLTypeInfo(TheColourTables().Path().c_str(), version, compression, 0)));
        return Print(options);
    };
    c.place = [](uint32_t w, uint32_t h) {
        return FitInFrame(OneUpFrame(kA4Width, kMargin, kGap), OneUpFrame(kA4Height, kMargin, kGap), kMargin,
                          kMargin, w, h);
    };
    c.placeScale = f;
    c.width = (f * (kA4Width - kInset) + 255) / 256 * 256;
    c.height = f * (kA4Height - kInset);
    c.paintedHeight = 0;
    // A 16 x 16 dither matrix per ink: blocks of 16 x 16 pixels.
    c.comparison = {16, !colour, minPSNR};
    return c;
}

// PCL3GUI: the raster is the whole sheet from 25 dots in (none when the
// page prints borderless: margins 0, the sheet 58 dots larger each way),
// in bands of 64 rows at 300 dpi, all of them sent or moved over.
Case Pcl3guiCase(const char* name, int dpi, bool borderless, double minPSNR) {
    const double f = dpi / 300;
    const int32_t margin = borderless ? 0 : kMargin;
    const double width = (kA4Width + (borderless ? 58 : 0)) * f,
                 height = (kA4Height + (borderless ? 58 : 0)) * f;
    const double start = borderless ? 0 : 25 * f;
    const uint32_t bandRows = uint32_t(64 * f);
    Case c;
    c.name = name;
    c.print = [=] {
        PrintOptionSet options = A4Options(dpi, true, margin);
        options.Add(PDLType(PDLType::PDLTYPE_PCL3GUI));
        return Print(options);
    };
    c.place = [=](uint32_t w, uint32_t h) {
        return FitInFrame(OneUpFrame(width, margin * f, kGap * f), OneUpFrame(height, margin * f, kGap * f),
                          start, start, w, h);
    };
    c.placeScale = 1;
    c.width = uint32_t(width);
    c.height = (uint32_t(height) + bandRows - 1) / bandRows * bandRows;
    c.paintedHeight = 0;
    // The image library scales the rows (its scalers map pixel corners or
    // their top-left onto each other, where this test maps centres, up to
    // half a source pixel apart): blocks of 16 x 16 pixels, as for VPL.
    c.comparison = {16, false, minPSNR};
    return c;
}

// FAX: the page is painted 1728 pixels across with square pixels (A4:
// 1728 x 3508 / 2480 lines) and laid out on a sheet of that size without
// margins, with the gap scaled to it; then it is scaled to the fax lines.
Case FaxCase(const char* name, bool fine, double minPSNR) {
    Case c;
    c.name = name;
    const std::string folder = ::testing::TempDir();
    const std::string prefix = std::to_string(::getpid()) + (fine ? "_fine_page" : "_standard_page");
    c.print = [=] {
        PrintOptionSet options = A4Options(600);
        options.Add(
            PDLType(PDLType::PDLTYPE_FAX,
                    FAXTypeInfo(fine ? FAXTypeInfo::QUALITYTYPE_FINE : FAXTypeInfo::QUALITYTYPE_STANDARD,
                                VPC_String(folder.c_str()), VPC_String(prefix.c_str()))));
        Printed printed = Print(options, folder, prefix);
        for (uint32_t n = 1; n <= 2; ++n) std::remove(vpc_test::FaxPagePath(folder, prefix, n).c_str());
        return printed;
    };
    const uint32_t width = 1728, painted = uint32_t(1728.0 * kA4Height / kA4Width);
    c.place = [=](uint32_t w, uint32_t h) {
        const double gap = kGap * painted / kA4Height;
        return FitInFrame(OneUpFrame(width, 0, gap), OneUpFrame(painted, 0, gap), 0, 0, w, h);
    };
    c.placeScale = 1;
    c.width = width;
    c.height = fine ? 2383 : 1179;
    c.paintedHeight = painted;
    // Error diffusion at 203 dpi: blocks of 8 x 8 pixels.
    c.comparison = {8, true, minPSNR};
    return c;
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class PagePictures : public ::testing::TestWithParam<Case> {};

TEST_P(PagePictures, EachPageShowsItsSourceWhereTheLayoutPutsIt) {
    ExpectPagesLookLikeTheSources(GetParam());
}

// The sample's jobs (PCL XL whole JPEG, VPL 2 JBIG packets, PCL3GUI and
// FAX fine, at 600 dpi), every other PCL XL compression and VPL filter at
// 300 dpi, a borderless PCL3GUI page and the standard fax quality. The
// thresholds, each with a margin below what the composer's pages reach:
// PCL XL pages are drawn from the rows sent, so only JPEG coding parts
// them from the reference (lossless paths reach 60 dB, JPEG 48 dB); the
// pages painted from the image library's scaled rows reach 30 dB (PCL3GUI)
// and 27 dB (VPL) in blocks of 16 x 16 pixels, the error-diffused FAX pages
// 28 dB in blocks of 8 x 8. A page moved by 20 pixels stays below 18 dB.
INSTANTIATE_TEST_SUITE_P(
    Composers, PagePictures,
    ::testing::Values(PclxlCase("PclxlWholeJpeg600", PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE, 600, 35),
                      PclxlCase("PclxlRle300", PCL6TypeInfo::COMPRESSIONTYPE_RLE, 300, 40),
                      PclxlCase("PclxlDeltaRow300", PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW, 300, 40),
                      PclxlCase("PclxlJpegBands300", PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND, 300, 35),
                      VplCase("Vpl2JbigPackets600", 2, VPLTypeInfo::COMPRESSIONTYPE_JBIG_PACKETS, 600, true,
                              25),
                      VplCase("Vpl1FrameTiff300", 1, VPLTypeInfo::COMPRESSIONTYPE_FRAME_TIFF, 300, false, 25),
                      VplCase("Vpl1Lzw300", 1, VPLTypeInfo::COMPRESSIONTYPE_LZW, 300, false, 25),
                      VplCase("Vpl3Jbig300", 3, VPLTypeInfo::COMPRESSIONTYPE_JBIG, 300, true, 25),
                      Pcl3guiCase("Pcl3gui600", 600, false, 28),
                      Pcl3guiCase("Pcl3guiBorderless300", 300, true, 28), FaxCase("FaxFine", true, 24),
                      FaxCase("FaxStandard", false, 24)),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// --- The page_pictures program. ---

// libpng's reading of a PNG file as 8-bit RGB; an empty picture when it
// cannot be read.
Picture ReadPNG(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return Picture();
    image.format = PNG_FORMAT_RGB;
    Picture picture(image.width, image.height);
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return Picture();
    }
    return picture;
}

// The program run with `arguments`: its exit status and what it printed.
int RunProgram(const std::string& arguments, std::string& output) {
    const std::string log = vpc_test::UniqueTempPath("page_pictures.log");
    const int status = std::system(
        (std::string(VPC_PAGE_PICTURES_PROGRAM) + " " + arguments + " >" + log + " 2>&1").c_str());
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program writes the same pictures that the tests compare, one PNG a
// page that libpng reads back, and a line a page; for a job file, whose
// language it finds in the PJL, and for a FAX job's page files.
TEST(PagePictureProgram, WritesEachPageAsAPngFile) {
    const std::string folder = ::testing::TempDir(), prefix = std::to_string(::getpid()) + "_program_page";
    PrintOptionSet faxOptions = A4Options(600);
    faxOptions.Add(
        PDLType(PDLType::PDLTYPE_FAX, FAXTypeInfo(FAXTypeInfo::QUALITYTYPE_STANDARD,
                                                  VPC_String(folder.c_str()), VPC_String(prefix.c_str()))));
    PrintOptionSet pclxlOptions = A4Options(300);
    pclxlOptions.Add(PDLType(PDLType::PDLTYPE_PCL6, PCL6TypeInfo(PCL6TypeInfo::COMPRESSIONTYPE_RLE)));
    const Printed fax = Print(faxOptions, folder, prefix);
    const Printed pclxl = Print(pclxlOptions);
    const std::string jobPath = vpc_test::UniqueTempPath("program_job.prn");
    ASSERT_TRUE(WriteFile(jobPath, pclxl.job));

    struct Run {
        std::string arguments;
        const std::vector<Picture>* pages;
        const char* firstLine;
    };
    const std::string out = vpc_test::UniqueTempPath("program_pages");
    const Run runs[] = {{jobPath + " " + out, &pclxl.pages, "PCL XL job"},
                        {"--language pclxl " + jobPath + " " + out, &pclxl.pages, "PCL XL job"},
                        {"--fax " + folder + " " + prefix + " " + out, &fax.pages, "FAX pages"}};
    for (const Run& run : runs) {
        std::string output;
        EXPECT_EQ(0, RunProgram(run.arguments, output)) << run.arguments << "\n" << output;
        EXPECT_EQ(0u, output.find(run.firstLine)) << output;
        ASSERT_EQ(2u, run.pages->size());
        for (size_t i = 0; i < 2; ++i) {
            const std::string png = out + "/page" + std::to_string(i + 1) + ".png";
            const Picture read = ReadPNG(png);
            EXPECT_EQ((*run.pages)[i].width, read.width) << png;
            EXPECT_EQ((*run.pages)[i].height, read.height) << png;
            EXPECT_TRUE((*run.pages)[i].rgb == read.rgb) << png;
            EXPECT_NE(std::string::npos, output.find(png + ": " + (*run.pages)[i].description)) << output;
            std::remove(png.c_str());
        }
        EXPECT_NE(std::string::npos, output.find("\n2 pages\n")) << output;
    }
    for (uint32_t n = 1; n <= 2; ++n) std::remove(vpc_test::FaxPagePath(folder, prefix, n).c_str());

    // What it cannot draw: a job in a language it does not know, a file
    // that is missing, a FAX job without page files, a bad command line.
    const std::string pdf = vpc_test::UniqueTempPath("program_direct.prn");
    ASSERT_TRUE(WriteFile(
        pdf, vpc_test::pictures::Bytes{'@', 'P', 'J', 'L', ' ', 'E', 'N', 'T', 'E', 'R', ' ',  'L', 'A',
                                       'N', 'G', 'U', 'A', 'G', 'E', '=', 'P', 'D', 'F', '\r', '\n'}));
    const std::pair<std::string, int> failures[] = {{pdf + " " + out, 1},
                                                    {jobPath + ".missing " + out, 1},
                                                    {"--fax " + folder + " " + prefix + " " + out, 1},
                                                    {"--language fax " + jobPath + " " + out, 2},
                                                    {jobPath, 2}};
    for (const auto& f : failures) {
        std::string output;
        EXPECT_EQ(f.second, RunProgram(f.first, output)) << f.first << "\n" << output;
    }
    EXPECT_EQ(0, ::rmdir(out.c_str())) << "the output folder holds more than the pictures";
    std::remove(jobPath.c_str());
    std::remove(pdf.c_str());
}

// The language of a job, from its PJL language switch.
TEST(PagePictureProgram, FindsTheLanguageInThePJL) {
    using vpc_test::pictures::Language;
    const std::pair<std::string, Language> jobs[] = {
        {"\x1B%-12345X@PJL ENTER LANGUAGE = VOXL\r\n", Language::kVPL},
        {"\x1B%-12345X@PJL SET COPIES=1\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL", Language::kPCLXL},
        {std::string(10240, '\0') + "\x1B"
                                    "E\x1B%-12345X@PJL ENTER LANGUAGE = PCL3GUI\r\n",
         Language::kPCL3GUI},
        {"\x1B%-12345X@PJL ENTER LANGUAGE=PDF\r\n%PDF-1.4", Language::kUnknown},
        {"\x1B%-12345X@PJL SET COPIES=1\r\n", Language::kUnknown},
        {"", Language::kUnknown}};
    for (const auto& job : jobs)
        EXPECT_EQ(job.second, vpc_test::pictures::LanguageOfJob(Bytes(job.first.begin(), job.first.end())))
            << job.first;
}

}  // namespace
