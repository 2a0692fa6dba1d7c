// The composers' case of the image reader: a page image scaled to fit a
// 600-dpi A4 page (4960 x 7016) and read band by band in BGR with the
// "Reread input" policy at the composers' working budget (half of 0.9 x
// (10000000 - 7000000) bytes), once unrotated and once turned a quarter
// turn. Three inputs, each made here or given: a 5640 x 3172 phone photo
// as a baseline 4:2:0 JPEG (beside a plain libjpeg-turbo decode of the same
// file into one BGR row, a gray row for a gray file; a progressive file
// gets a temporary file as the decoder's backing store), the same photo as
// an RGB PNG, and a 1-bit page of text at A4 600 dpi as a CCITT G4 TIFF.
// The quarter turn runs twice: as without a temporary folder (every band
// walks the file again), and with a temporary file for the rotation (a
// baseline JPEG is decoded once into its coefficients there, the other
// formats keep their decoded rows there); the size the temporary file
// reached is reported.
//
// Time: each reader case and its baseline (the plain decode for a JPEG,
// the unrotated read otherwise) run alternately in this process, in pairs
// (which of the two goes first alternates too), and the ratio is the median
// of the per-pair ratios, so that a change in the machine's load touches
// both halves of a pair alike. A case stops pairing after 30 s (one pair at
// least). Memory: each case also runs once in a process of its own (this
// program, started again with --case), so that its peak resident memory
// (VmHWM) is the whole process's and nothing of another case; that run also
// counts the walks over the file (bytes read from it / its size, and the
// restarts at its first byte).
//
//   bench_image_reader [image]... [--pairs N]
//   bench_image_reader --make photo.jpg        (only writes the generated photo)
//   bench_image_reader --make-png photo.png    (the photo as an RGB PNG)
//   bench_image_reader --make-tiff page.tif    (the 1-bit G4 text page)
//   bench_image_reader --case plain|reader0|reader90|reader90file|reader180file image   (one run)
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_jpeg_file.h"
#include "bench/bench_process.h"
#include "imagelib/io/FileIOStream.h"
#include "imagelib/io/IOStream.h"
#include "imagelib/reader/ImageReader.h"

extern "C" {
#include <jpeglib.h>
}

using namespace LumImgLib;

namespace {

constexpr uint32_t kWidth = 5640, kHeight = 3172;
constexpr uint32_t kPageWidth = 4960, kPageHeight = 7016;  // A4 at 600 dpi
constexpr uint32_t kWorkingBudget = (10000000u - 7000000u) / 10 * 9 / 2;
constexpr uint32_t kBandRows = 64;  // rows a composer asks for at a time
const ImageFormat kBgr(ColorSpaceBGR, 8, 4);

// The rows of a photo-like picture (gradients, fine noise, hard edges),
// made one after another, so that writing it needs no whole image in
// memory.
class PhotoRows {
  public:
    // Fills `row` (kWidth RGB pixels) with row `y`; rows come in order.
    void next(uint32_t y, uint8_t* row) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 15) - 8;
            const bool edge = ((x / 300) + (y / 200)) % 3 == 0;
            uint8_t* p = row + size_t(x) * 3;
            p[0] = static_cast<uint8_t>(std::clamp(int(x * 200 / kWidth) + n + (edge ? 40 : 0), 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(int(y * 220 / kHeight) + n, 0, 255));
            p[2] =
                static_cast<uint8_t>(std::clamp(128 + int(60 * std::sin(x * 0.01 + y * 0.013)) + n, 0, 255));
        }
    }

  private:
    uint32_t noise = 12345;
};

bool MakePhoto(const char* path) {
    PhotoRows photo;
    return vpc_bench::WriteJPEG(path, kWidth, kHeight, 3,
                                [&](uint32_t y, uint8_t* row) { photo.next(y, row); });
}

// libpng's error exit jumps back here: nothing with a destructor lives in
// this frame.
bool WritePhotoPNG(png_structp png, png_infop info, FILE* f, uint8_t* row) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    PhotoRows photo;  // nothing to destroy
    for (uint32_t y = 0; y < kHeight; ++y) {
        photo.next(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// The photo as a non-interlaced RGB PNG, as a phone's screenshot or editor
// would save it.
bool MakePhotoPNG(const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    const bool ok = info != nullptr && WritePhotoPNG(png, info, f, row.data());
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

// A 1-bit scan of a page of text at A4 600 dpi, as a CCITT G4 TIFF in one
// strip (min-is-white, as scanners write it): lines of words, each glyph a
// 5 x 7 grid of 6-pixel dots chosen from a hash of its place.
bool MakeTextTIFF(const char* path) {
    constexpr uint32_t kMargin = 300, kDot = 6, kGlyphWidth = 6 * kDot, kLinePitch = 84;
    TIFF* tif = TIFFOpen(path, "w");
    if (tif == nullptr) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kPageWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kPageHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kPageHeight);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 600.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 600.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<uint8_t> row((kPageWidth + 7) / 8);
    bool ok = true;
    for (uint32_t y = 0; y < kPageHeight && ok; ++y) {
        std::fill(row.begin(), row.end(), 0);
        const bool inText = y >= kMargin && y < kPageHeight - kMargin;
        const uint32_t line = inText ? (y - kMargin) / kLinePitch : 0;
        const uint32_t dotRow = inText ? ((y - kMargin) % kLinePitch) / kDot : 7;
        for (uint32_t x = kMargin; inText && dotRow < 7 && x < kPageWidth - kMargin; ++x) {
            const uint32_t glyph = (x - kMargin) / kGlyphWidth,
                           dotColumn = ((x - kMargin) % kGlyphWidth) / kDot;
            // A word ends every few glyphs; the sixth dot column is the gap.
            if (dotColumn == 5 || (glyph * 5 + line) % 7 == 0) continue;
            uint32_t h = line * 2654435761u ^ glyph * 40503u;
            h = (h ^ (h >> 16)) * 0x45D9F3Bu;
            if ((h >> ((dotRow * 5 + dotColumn) & 31)) & 1u)
                row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
    }
    TIFFClose(tif);
    return ok;
}

// Counts what the decoders take from the file: bytes, and the restarts at
// its first byte.
class CountingStream : public IOStream {
  public:
    explicit CountingStream(const SharedPtr<IOStream>& inner) : IOStream(true, false, true), inner(inner) {}
    uint64_t bytesRead = 0;
    uint32_t rewinds = 0;

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& got) override {
        const bool ok = inner->read(buffer, length, got);
        if (ok) bytesRead += got;
        return ok;
    }
    bool doSeek(SeekPivot pivot, int32_t offset) override {
        if (pivot == SeekBegin && offset == 0) ++rewinds;
        return inner->seek(pivot, offset);
    }
    bool doTell(uint32_t& position) override { return inner->tell(position); }

  private:
    SharedPtr<IOStream> inner;
};

struct Result {
    double ms = 0;
    double passes = 0;
    uint32_t rewinds = 0;
    uint64_t peakKiB = 0;
    uint32_t outWidth = 0, outHeight = 0;
    uint64_t tmpBytes = 0;  // size of the temporary files at the end of the read
    bool ok = false;
};

// A temporary file as a readable, writable, seekable stream that does not
// own it; remembers the file, so that its size can be read at the end and
// the caller can close it.
SharedPtr<IOStream> TemporaryFile(FILE*& file) {
    file = std::tmpfile();
    if (file == nullptr) return SharedPtr<IOStream>();
    return SharedPtr<IOStream>(new FileIOStream(file, true, true, true));
}

uint64_t FileBytes(FILE* file) {
    struct stat st {};
    if (file == nullptr || std::fflush(file) != 0 || fstat(fileno(file), &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

// The plain decode: libjpeg-turbo straight from the file into one BGR row
// (one gray row for a gray file: the decode no reader of it can avoid).
Result RunPlain(const char* path) {
    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return r;
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = d.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    std::vector<uint8_t> row(size_t(d.output_width) * static_cast<size_t>(d.output_components));
    while (d.output_scanline < d.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&d, &p, 1);
    }
    r.outWidth = d.output_width;
    r.outHeight = d.output_height;
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.passes = 1;
    r.ok = true;
    r.peakKiB = vpc_bench::PeakKiB();
    return r;
}

// Sets up an initialised reader as the composers do and reads every row.
Result ReadAll(ImageReader& reader, Rotation rotation, const CountingStream* counting, uint32_t fileSize) {
    Result r;
    reader.workingBudget = kWorkingBudget;
    reader.setDecoderBufferMaxSize(kWorkingBudget);
    if (reader.setDestImageFormat(kBgr) != StatusOk || reader.setRotation(rotation) != StatusOk ||
        reader.setImageTransformationPolicy(ImageReader::ImageTransformationPolicyRereadInput,
                                            SharedPtr<IOStream>()) != StatusOk) {
        return r;
    }
    // Fit the page, keeping the aspect ratio, as the printable layout does.
    uint32_t w = reader.getFixedCropWindow().width, h = reader.getFixedCropWindow().height;
    RotateDimensions(w, h, rotation);
    const double fit = std::min(double(kPageWidth) / w, double(kPageHeight) / h);
    const uint32_t sw = std::min(kPageWidth, uint32_t(std::lround(w * fit)));
    const uint32_t sh = std::min(kPageHeight, uint32_t(std::lround(h * fit)));
    if (reader.setScale(sw, sh) != StatusOk || reader.startReadScanlines() != StatusOk) return r;
    const ImageInfo dest = reader.getDestImageInfo();
    std::vector<uint8_t> band(static_cast<size_t>(dest.rowBytes() * kBandRows));
    uint32_t rows = 0;
    for (;;) {
        uint32_t n = 0;
        if (reader.readScanlines(band.data(), kBandRows, n) != StatusOk) return r;
        rows += n;
        if (n < kBandRows) break;
    }
    r.outWidth = dest.width;
    r.outHeight = rows;
    r.passes = double(counting->bytesRead) / fileSize;
    r.rewinds = counting->rewinds;
    r.ok = rows == dest.height;
    return r;
}

// The reader as the composers set it up, delivering kBandRows rows a call;
// with `rereadFile`, a temporary file is the rotation's reread stream, as
// the composers give it when the job names a temporary folder.
Result RunReader(const char* path, Rotation rotation, bool rereadFile = false) {
    Result r;
    const auto t0 = std::chrono::steady_clock::now();
    SharedPtr<IOStream> file(new FileIOStream(path, FileIOStream::ModeRead, true));
    uint32_t fileSize = 0;
    if (!file->size(fileSize) || fileSize == 0) return r;
    auto* counting = new CountingStream(file);
    SharedPtr<IOStream> input(counting);
    ImageReader reader(input);
    if (reader.init() != StatusOk) return r;
    // A progressive file keeps its coefficients beyond the decoder's buffer
    // limit in a temporary stream, as the composers' set-up gives it.
    FILE* backing = nullptr;
    FILE* reread = nullptr;
    SharedPtr<IOStream> backingStream, rereadStream;
    if (reader.isInterleaved()) {
        backingStream = TemporaryFile(backing);
        if (!backingStream || reader.setInterleavedTmpStream(backingStream) != StatusOk) {
            if (backing != nullptr) std::fclose(backing);
            return r;
        }
    }
    if (rereadFile) {
        rereadStream = TemporaryFile(reread);
        if (!rereadStream || reader.setRereadTmpStream(rereadStream) != StatusOk) {
            if (backing != nullptr) std::fclose(backing);
            if (reread != nullptr) std::fclose(reread);
            return r;
        }
    }
    r = ReadAll(reader, rotation, counting, fileSize);
    r.tmpBytes = FileBytes(backing) + FileBytes(reread);
    reader.finish();
    // The streams do not own their files; nothing reads them any more.
    if (backing != nullptr) std::fclose(backing);
    if (reread != nullptr) std::fclose(reread);
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    r.peakKiB = vpc_bench::PeakKiB();
    return r;
}

Result RunNamed(const char* name, const char* path) {
    if (std::strcmp(name, "plain") == 0) return RunPlain(path);
    if (std::strcmp(name, "reader0") == 0) return RunReader(path, Rotation0);
    if (std::strcmp(name, "reader90") == 0) return RunReader(path, Rotation90);
    if (std::strcmp(name, "reader90file") == 0) return RunReader(path, Rotation90, true);
    if (std::strcmp(name, "reader180file") == 0) return RunReader(path, Rotation180, true);
    return Result();
}

int RunCase(const char* name, const char* path) {
    const Result r = RunNamed(name, path);
    if (!r.ok) return 1;
    std::printf("%f %f %u %" PRIu64 " %u %u %" PRIu64 "\n", r.ms, r.passes, r.rewinds, r.peakKiB, r.outWidth,
                r.outHeight, r.tmpBytes);
    return 0;
}

// Runs this program again for one case and reads back its figures.
bool Spawn(const char* self, const char* name, const char* path, Result& r) {
    std::string text;
    double wall = 0;
    uint64_t childPeak = 0;
    if (!vpc_bench::Spawn({self, "--case", name, path}, &text, wall, childPeak)) return false;
    return std::sscanf(text.c_str(), "%lf %lf %u %" SCNu64 " %u %u %" SCNu64, &r.ms, &r.passes, &r.rewinds,
                       &r.peakKiB, &r.outWidth, &r.outHeight, &r.tmpBytes) == 7;
}

// One table: every case on `path`, each paired with the baseline (the plain
// decode for a JPEG, the unrotated read otherwise). Answers the failures.
int PrintTable(const char* self, const std::string& path, int pairs) {
    constexpr double kPairingMs = 30000;  // a case stops pairing after this much time
    const bool jpeg = vpc_bench::IsJPEG(path);
    const char* baseline = jpeg ? "plain" : "reader0";
    std::printf("\ninput %s, working budget %u bytes, %u rows a call, %d pairs a case at most\n",
                path.c_str(), kWorkingBudget, kBandRows, pairs);
    std::printf("%-30s %10s %9s %9s %9s %12s %10s %9s\n", "case", "ms", jpeg ? "vs plain" : "vs upright",
                "passes", "rewinds", "peak MiB", "out Mpx/s", "tmp MiB");
    const struct {
        const char* name;
        const char* label;
    } cases[] = {{"plain", "plain libjpeg-turbo (BGR; gray)"},
                 {"reader0", "reader, unrotated"},
                 {"reader90", "reader, rotated 90"},
                 {"reader90file", "reader, rotated 90, tmp file"},
                 {"reader180file", "reader, rotated 180, tmp file"}};
    int failures = 0;
    // The page cache and the allocator warmed up before anything is timed.
    if (!RunNamed(baseline, path.c_str()).ok) ++failures;
    std::vector<double> baselineAll;
    for (const auto& c : cases) {
        if (!jpeg && std::strcmp(c.name, "plain") == 0) continue;
        Result alone;
        if (!Spawn(self, c.name, path.c_str(), alone)) {
            std::printf("%-30s failed\n", c.label);
            ++failures;
            continue;
        }
        std::vector<double> times, ratios;
        const auto t0 = std::chrono::steady_clock::now();
        if (std::strcmp(c.name, baseline) == 0) {
            for (int i = 0; i < pairs && (i == 0 || vpc_bench::MsSince(t0) < kPairingMs); ++i)
                times.push_back(RunNamed(baseline, path.c_str()).ms);
            baselineAll.insert(baselineAll.end(), times.begin(), times.end());
            ratios.push_back(1.0);
        } else {
            for (int i = 0; i < pairs && (i == 0 || vpc_bench::MsSince(t0) < kPairingMs); ++i) {
                Result ours, base;
                if (i % 2 == 0) {
                    ours = RunNamed(c.name, path.c_str());
                    base = RunNamed(baseline, path.c_str());
                } else {
                    base = RunNamed(baseline, path.c_str());
                    ours = RunNamed(c.name, path.c_str());
                }
                if (!ours.ok || !base.ok) {
                    ++failures;
                    break;
                }
                times.push_back(ours.ms);
                baselineAll.push_back(base.ms);
                ratios.push_back(ours.ms / base.ms);
            }
        }
        if (times.empty()) {
            std::printf("%-30s failed\n", c.label);
            continue;
        }
        const double median = vpc_bench::Median(times);
        std::printf("%-30s %10.1f %9.2f %9.2f %9u %12.1f %10.1f %9.1f   (%ux%u, %zu pairs)\n", c.label,
                    median, vpc_bench::Median(ratios), alone.passes, alone.rewinds, alone.peakKiB / 1024.0,
                    double(alone.outWidth) * alone.outHeight / 1e6 / (median / 1000.0),
                    alone.tmpBytes / 1048576.0, alone.outWidth, alone.outHeight, times.size());
    }
    std::printf("%s over all pairs: median %.1f ms\n", jpeg ? "plain decode" : "unrotated read",
                vpc_bench::Median(baselineAll));
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) return RunCase(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) return MakePhoto(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--make-png") == 0) return MakePhotoPNG(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--make-tiff") == 0) return MakeTextTIFF(argv[2]) ? 0 : 1;

    std::vector<std::string> inputs;
    int pairs = 7;
    for (int i = 1; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--pairs") == 0 || std::strcmp(argv[i], "--runs") == 0) && i + 1 < argc) {
            pairs = std::max(1, std::atoi(argv[++i]));
        } else {
            inputs.push_back(argv[i]);
        }
    }
    std::vector<std::string> generated;
    if (inputs.empty()) {
        const std::string base = vpc_bench::TempBase() + "/bench_image_reader_" + std::to_string(getpid());
        const struct {
            const char* suffix;
            bool (*make)(const char*);
        } makers[] = {{".jpg", MakePhoto}, {".png", MakePhotoPNG}, {".tif", MakeTextTIFF}};
        for (const auto& m : makers) {
            const std::string path = base + m.suffix;
            if (!m.make(path.c_str())) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                for (const std::string& made : generated) std::remove(made.c_str());
                std::remove(path.c_str());
                return 1;
            }
            generated.push_back(path);
        }
        inputs = generated;
    }
    const std::string selfPath = vpc_bench::SelfPath();
    int failures = selfPath.empty() ? 1 : 0;
    for (const std::string& path : inputs) {
        if (!selfPath.empty()) failures += PrintTable(selfPath.c_str(), path, pairs);
    }
    for (const std::string& path : generated) std::remove(path.c_str());
    return failures == 0 ? 0 : 1;
}
