// The frame-buffer composers' page: one A4 page at 600 dpi (4960 x 7016,
// 128-line bands, B, G, R) painted by FrameBuffer from the 5640 x 3172 photo
// of bench_image_reader (baseline, and a lossless progressive copy of it),
// fit to the page as the image-reader benchmark fits it, unrotated and
// turned a quarter, into a notifier that only counts the bands. Beside each
// painted case, the same image read through the image controller alone in
// 128-row bands: what the reader costs, so the frame buffer's share shows.
//
// The rotated cases run at the job's default memory limit (10000000 bytes,
// which gives the reader 1350000) and at limits of 32 and 64 MiB: under
// "Reread input" every band walks the input again, and the passes fall as
// the budget grows. With a TempFolder the baseline photo is decoded once
// into its coefficients in a file there, and the walks start from them.
// The progressive photo runs with its temporary stream in memory (no
// TempFolder option) and as a file in a TempFolder.
//
// Each case runs in a process of its own (this program started again with
// --case), so that its peak resident memory (VmHWM) is the whole process's.
// The figures: wall time of painting (median of the runs after a warm-up
// run), decoding passes (bytes read from the photo file / its size, counted
// at the C library's fread, so temporary-file reads do not count), peak
// resident memory, and the bands read (reader) or reached by the image
// (frame buffer, of 55 on the page).
//
//   bench_frame_buffer [photo.jpg] [--runs N]
//   bench_frame_buffer --case frame|reader photo.jpg rotation limit memory|folder   (one run)
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "composer/job/PrintJob.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/StringOptions.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/FrameBuffer.h"
#include "composer/raster/PrintDataController.h"
#include "imagelib/jpeg/JPEGLib.h"
#include "memory_output_stream.h"
#include "status_recorder.h"

using namespace VelmoraPDLComposer;
using PageData::FileImageData;
using PageData::ImageData;
using PageData::Page;
using PageData::PrintDataController;
using PageData::PrintLayoutInfo;
using PDLComposer::FrameBuffer;
using PDLComposer::IFrameBufferNotifier;
using PrintOptionAttribute::PrintOptionSet;
using PrintOptionAttribute::TempFolder;

// --- Reads of the photo file, counted where the image library's file
// stream reads: the C library's fopen and fread (linked with --wrap). ---

namespace {
std::string g_countedPath;
FILE* g_countedFile = nullptr;
uint64_t g_countedBytes = 0;
}  // namespace

extern "C" {
FILE* __real_fopen(const char* path, const char* mode);
size_t __real_fread(void* buffer, size_t size, size_t count, FILE* file);

FILE* __wrap_fopen(const char* path, const char* mode) {
    FILE* file = __real_fopen(path, mode);
    if (file != nullptr && !g_countedPath.empty() && g_countedPath == path) g_countedFile = file;
    return file;
}
size_t __wrap_fread(void* buffer, size_t size, size_t count, FILE* file) {
    const size_t got = __real_fread(buffer, size, count, file);
    if (file != nullptr && file == g_countedFile) g_countedBytes += uint64_t(got) * size;
    return got;
}
}

namespace {

constexpr int32_t kPageWidth = 4960, kPageHeight = 7016;  // A4 at 600 dpi
constexpr int32_t kBandHeight = 128;                      // 64 lines x the factor 2
constexpr uint32_t kDefaultLimit = 10000000;
constexpr uint32_t kMiB = 1024 * 1024;

// Counts the bands, and those an image reached.
class CountingNotifier : public IFrameBufferNotifier {
  public:
    int completedToMakeBandDataFB(int, unsigned char*, int, int, int, int hasImage) override {
        ++bands;
        imageBands += hasImage;
        return 1;
    }
    int notifyCanceledFB() override { return 1; }
    void notifyErrorFB(long code) override { error = code; }
    int bands = 0, imageBands = 0;
    long error = 0;
};

// A lossless progressive copy of a baseline JPEG: its coefficients written
// again with the library's simple progression.
bool MakeProgressiveCopy(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr) {
        std::fclose(in);
        return false;
    }
    jpeg_decompress_struct d{};
    jpeg_compress_struct c{};
    jpeg_error_mgr derr{}, cerr{};
    d.err = jpeg_std_error(&derr);
    c.err = jpeg_std_error(&cerr);
    jpeg_create_decompress(&d);
    jpeg_create_compress(&c);
    jpeg_stdio_src(&d, in);
    jpeg_read_header(&d, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&d);
    jpeg_copy_critical_parameters(&d, &c);
    jpeg_simple_progression(&c);
    jpeg_stdio_dest(&c, out);
    jpeg_write_coefficients(&c, coefficients);
    jpeg_finish_compress(&c);
    jpeg_finish_decompress(&d);
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
    std::fclose(in);
    return std::fclose(out) == 0;
}

struct Figures {
    double ms = 0;
    double passes = 0;
    uint64_t peakKiB = 0;
    int bands = 0;
    uint32_t width = 0, height = 0;
};

// One run: lays the photo out as the image-reader benchmark fits it, then
// paints the page (frame) or reads the image alone in bands (reader).
int RunCase(const char* kind, const char* path, int rotation, uint32_t limit, bool folder) {
    vpc_test::MemoryOutputStream out;
    vpc_test::StatusRecorder status;
    PrintJob job(out, status, limit);  // sets the image memory budget from the limit
    PrintOptionSet options;
    std::string tempDir;
    if (folder) {
        tempDir = vpc_bench::TempBase() + "/bench_frame_buffer_XXXXXX";
        if (mkdtemp(&tempDir[0]) == nullptr) return 2;
        options.Add(TempFolder(tempDir.c_str(), "fb"));
    }

    FileImageData image(path, rotation == 90 ? ImageData::IMAGE_ROTATE_90 : ImageData::IMAGE_ROTATE_0);
    uint32_t w = 0, h = 0, bits = 0;
    if (!image.GetImageInfo(w, h, bits)) return 1;
    uint32_t tw = w, th = h;
    if (rotation == 90) std::swap(tw, th);
    const double fit = std::min(double(kPageWidth) / tw, double(kPageHeight) / th);
    const int32_t dw = std::min<int32_t>(kPageWidth, int32_t(std::lround(tw * fit)));
    const int32_t dh = std::min<int32_t>(kPageHeight, int32_t(std::lround(th * fit)));
    PrintLayoutInfo layout;
    layout.SetSizeSrcImage({int32_t(w), int32_t(h)});
    layout.SetSizeDestImage({dw, dh});
    layout.SetDrawArea({(kPageWidth - dw) / 2, (kPageHeight - dh) / 2, dw, dh});
    layout.SetScaleRate(fit);
    if (!image.SetPrintLayoutInfo(layout)) return 1;

    struct stat st {};
    if (stat(path, &st) != 0 || st.st_size == 0) return 1;
    g_countedPath = path;
    g_countedBytes = 0;
    Figures f;
    const auto t0 = std::chrono::steady_clock::now();
    if (std::strcmp(kind, "frame") == 0) {
        Page page;
        if (!page.Add(image)) return 1;
        CountingNotifier notifier;
        std::atomic<int32_t> flag{1};
        FrameBuffer frame(notifier, options, kPageWidth, kPageHeight, kBandHeight, flag, {0, 0}, 0, 0);
        if (frame.draw(&page) != 1) {
            std::fprintf(stderr, "draw failed, error %ld\n", notifier.error);
            return 1;
        }
        f.bands = notifier.imageBands;
    } else {
        PrintDataController controller;
        if (controller.OpenData(image, options) != 0 || controller.InitData(image, 1, 0, 0) != 0) return 1;
        std::vector<unsigned char> band(size_t((uint32_t(dw) * 24 + 31) / 32 * 4) * kBandHeight);
        for (int32_t done = 0; done < dh; done += kBandHeight) {
            const uint32_t rows = uint32_t(std::min(kBandHeight, dh - done));
            if (controller.GetScaledBandRaw24BitData(image, uint32_t(done), rows, kBandHeight, band.data(),
                                                     uint32_t(band.size())) != 0)
                return 1;
            ++f.bands;
        }
    }
    f.ms = vpc_bench::MsSince(t0);
    f.passes = double(g_countedBytes) / double(st.st_size);
    f.peakKiB = vpc_bench::PeakKiB();
    if (!tempDir.empty()) rmdir(tempDir.c_str());  // empty again once the image is closed
    std::printf("%f %f %" PRIu64 " %d %d %d\n", f.ms, f.passes, f.peakKiB, f.bands, dw, dh);
    return 0;
}

struct Case {
    const char* label;
    const char* kind;  // frame or reader
    bool progressive;
    int rotation;
    uint32_t limit;
    bool folder;
};

bool Measure(const std::string& self, const Case& c, const std::string& photo, int runs, Figures& f) {
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        std::string text;
        double wall = 0;
        uint64_t childPeak = 0;
        if (!vpc_bench::Spawn({self, "--case", c.kind, photo, std::to_string(c.rotation),
                               std::to_string(c.limit), c.folder ? "folder" : "memory"},
                              &text, wall, childPeak)) {
            return false;
        }
        Figures one;
        if (std::sscanf(text.c_str(), "%lf %lf %" SCNu64 " %d %u %u", &one.ms, &one.passes, &one.peakKiB,
                        &one.bands, &one.width, &one.height) != 6)
            return false;
        if (i > 0) times.push_back(one.ms);
        one.peakKiB = std::max(f.peakKiB, one.peakKiB);
        f = one;
    }
    f.ms = vpc_bench::Median(times);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--case") == 0)
        return RunCase(argv[2], argv[3], std::atoi(argv[4]), uint32_t(std::strtoul(argv[5], nullptr, 10)),
                       std::strcmp(argv[6], "folder") == 0);

    std::string photo;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            photo = argv[i];
        }
    }
    const std::string self = vpc_bench::SelfPath();
    if (self.empty()) return 1;
    bool generated = false;
    if (photo.empty()) {
        photo = vpc_bench::TempBase() + "/bench_frame_buffer_photo_" + std::to_string(getpid()) + ".jpg";
        const std::string maker = self.substr(0, self.rfind('/') + 1) + "bench_image_reader";
        double ms = 0;
        uint64_t peak = 0;
        if (!vpc_bench::Spawn({maker, "--make", photo}, nullptr, ms, peak)) {
            std::fprintf(stderr, "cannot make the photo with %s\n", maker.c_str());
            return 1;
        }
        generated = true;
    }
    const std::string progressive = photo + ".progressive.jpg";
    if (!MakeProgressiveCopy(photo, progressive)) {
        std::fprintf(stderr, "cannot make the progressive copy %s\n", progressive.c_str());
        return 1;
    }

    const Case cases[] = {
        {"reader, unrotated", "reader", false, 0, kDefaultLimit, false},
        {"frame buffer, unrotated", "frame", false, 0, kDefaultLimit, false},
        {"reader, rotated", "reader", false, 90, kDefaultLimit, false},
        {"frame buffer, rotated", "frame", false, 90, kDefaultLimit, false},
        {"reader, rotated, folder", "reader", false, 90, kDefaultLimit, true},
        {"frame buffer, rotated, folder", "frame", false, 90, kDefaultLimit, true},
        {"reader, rotated, 32 MiB", "reader", false, 90, 32 * kMiB, false},
        {"frame buffer, rotated, 32 MiB", "frame", false, 90, 32 * kMiB, false},
        {"reader, rotated, 64 MiB", "reader", false, 90, 64 * kMiB, false},
        {"frame buffer, rotated, 64 MiB", "frame", false, 90, 64 * kMiB, false},
        {"progressive, reader, memory", "reader", true, 0, kDefaultLimit, false},
        {"progressive, frame, memory", "frame", true, 0, kDefaultLimit, false},
        {"progressive, reader, folder", "reader", true, 0, kDefaultLimit, true},
        {"progressive, frame, folder", "frame", true, 0, kDefaultLimit, true},
        {"progressive, reader, rot, memory", "reader", true, 90, kDefaultLimit, false},
        {"progressive, frame, rot, memory", "frame", true, 90, kDefaultLimit, false},
        {"progressive, reader, rot, folder", "reader", true, 90, kDefaultLimit, true},
        {"progressive, frame, rot, folder", "frame", true, 90, kDefaultLimit, true},
    };
    std::printf("input %s (and its progressive copy), page %dx%d in %d-line bands, median of %d runs\n",
                photo.c_str(), kPageWidth, kPageHeight, kBandHeight, runs);
    std::printf("%-34s %10s %10s %8s %10s %7s  %s\n", "case", "limit", "ms", "passes", "peak MiB", "bands",
                "image");
    int failures = 0;
    const Case* reader = nullptr;  // the last reader case, and its time
    double readerMs = 0;
    for (const Case& c : cases) {
        Figures f;
        if (!Measure(self, c, c.progressive ? progressive : photo, runs, f)) {
            std::printf("%-34s failed\n", c.label);
            ++failures;
            continue;
        }
        const bool frame = std::strcmp(c.kind, "frame") == 0;
        // A painted case beside the reader case of the same image, turn,
        // limit and temporary stream.
        std::string share;
        if (frame && reader != nullptr && reader->progressive == c.progressive &&
            reader->rotation == c.rotation && reader->limit == c.limit && reader->folder == c.folder &&
            readerMs > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "  (%+.1f %% on the reader)", (f.ms / readerMs - 1) * 100);
            share = text;
        }
        if (!frame) {
            reader = &c;
            readerMs = f.ms;
        }
        std::printf("%-34s %10u %10.1f %8.2f %10.1f %7d  %ux%u%s\n", c.label, c.limit, f.ms, f.passes,
                    f.peakKiB / 1024.0, f.bands, f.width, f.height, share.c_str());
    }
    std::remove(progressive.c_str());
    if (generated) std::remove(photo.c_str());
    return failures == 0 ? 0 : 1;
}
