// bench_whole_job: whole print jobs, native (no JVM), from the options and
// page data an app would hand over, through PrintJob with the memory limit
// the JNI entry gives (10000000 bytes) into an output stream that counts
// the bytes and drops them. Each run is a process of its own (this program
// started again with --run), so that its peak resident memory (VmHWM) is
// the whole job's and nothing of another run's. Beside each case, in the
// same run, the Ghostscript device the case names renders the same JPEG to
// A4 (viewjpeg.ps, found on Ghostscript's search path), and a plain copy
// of the file is timed as the floor under the pass-through.
//
// An --image that is not a JPEG (a PNG photo, a TIFF page) runs the cases
// alone: viewjpeg.ps places only JPEGs, so no Ghostscript column.
//
//   bench_whole_job [--image file]... [--runs N] [--case NAME]... [--no-gs]
//   bench_whole_job --list
//
// Without --image two pages are made and printed, each as one table: the
// 5640 x 3172 photo of bench_image_reader (that program, found beside this
// one, writes it) and a text-like page, a 1-bit scan of black text on white
// at A4 600 dpi (4960 x 7016), stored as the gray JPEG a scanner app would
// save, so that Ghostscript's viewjpeg.ps can place it too. Figures: median wall
// time of N runs after one warm-up run, output bytes (the stream's, plus
// any files the job wrote into its temporary folder), pages ended, peak
// resident memory, Ghostscript's median time and our time over it.
#include <android/log.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_jpeg_file.h"
#include "bench/bench_process.h"
#include "bench/whole_job/WholeJobCase.h"
#include "composer/job/PrintJob.h"
#include "composer/stream/IOutputStream.h"
#include "composer/stream/IPrintingStatusMonitor.h"

namespace {

using VelmoraPDLComposer::PrintJob;
using VelmoraPDLComposer::DataStream::IOutputStream;
using VelmoraPDLComposer::DataStream::IPrintingStatusMonitor;
using vpc_bench::DocumentSet;
using vpc_bench::Median;
using vpc_bench::MsSince;
using vpc_bench::PeakKiB;
using vpc_bench::PrintOptionSet;
using vpc_bench::SelfPath;
using vpc_bench::Spawn;
using vpc_bench::TempBase;
using vpc_bench::WholeJobCase;
using vpc_bench::WholeJobCases;
using vpc_bench::WholeJobInput;

constexpr uint32_t kMemoryLimit = 10000000u;  // what the JNI entry hands every job

// Counts what the job sends and keeps none of it.
class CountingOutputStream : public IOutputStream {
  public:
    uint64_t bytes = 0;
    bool Open() override { return true; }
    bool IsConnect() const override { return true; }
    bool Flush() override {
        bytes += m_nBufferCount;
        m_nBufferCount = 0;
        return true;
    }
    bool Close() override { return Flush(); }
};

// Counts the pages ended and remembers the first error.
class CountingMonitor : public IPrintingStatusMonitor {
  public:
    uint32_t pagesEnded = 0;
    long firstError = 0;
    void Notify(const Enum_PrintingStatusType& type, long value) override {
        if (type == PRINTING_STATUSTYPE_END_PAGE) ++pagesEnded;
        if (type == PRINTING_STATUSTYPE_ERROR && firstError == 0) firstError = value;
    }
};

// Sums the sizes of the regular files in `dir` and removes them and it
// (the folder is the run's own and holds no sub-folders).
uint64_t DrainFolder(const std::string& dir) {
    uint64_t total = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            const std::string path = dir + "/" + e->d_name;
            struct stat st {};
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                total += static_cast<uint64_t>(st.st_size);
            std::remove(path.c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
    return total;
}

struct Figures {
    double ms = 0;
    uint64_t bytes = 0;
    uint32_t pages = 0;
    uint64_t peakKiB = 0;
};

// One run of one case in this process; prints its figures on success.
// The library's log lines of a run, shown only when the job fails: a job
// that prints logs a line or two per page (PCL3GUI its media size), which
// would only clutter the table.
void KeepLogLine(int, const char* tag, const char* message, void* context) {
    std::string& lines = *static_cast<std::string*>(context);
    if (lines.size() < 16384) lines.append(tag).append(": ").append(message);
}

int RunOne(const char* name, const char* imagePath, bool rotated) {
    std::string logLines;
    vpc_android_log_set_sink(KeepLogLine, &logLines);
    const WholeJobCase* found = nullptr;
    for (const WholeJobCase& c : WholeJobCases()) {
        if (std::strcmp(c.name, name) == 0) found = &c;
    }
    if (found == nullptr) return 2;
    std::string dirTemplate = TempBase() + "/bench_whole_job_XXXXXX";
    if (mkdtemp(dirTemplate.data()) == nullptr) return 2;
    WholeJobInput input{imagePath, dirTemplate, rotated};

    const auto t0 = std::chrono::steady_clock::now();
    CountingOutputStream stream;
    CountingMonitor monitor;
    int result = 0;
    {
        PrintOptionSet options;
        DocumentSet documents;
        if (found->make(input, options, documents)) {
            PrintJob job(stream, monitor, kMemoryLimit);
            job.Prepare(options);
            result = job.Print(&documents);
        }
    }
    Figures f;
    f.ms = MsSince(t0);
    f.bytes = stream.bytes + DrainFolder(input.tempDir);
    f.pages = monitor.pagesEnded;
    f.peakKiB = PeakKiB();
    vpc_android_log_set_sink(nullptr, nullptr);
    if (result != 1) {
        std::fprintf(stderr, "%s%s: the job answered %d (first error %ld)\n", logLines.c_str(), name, result,
                     monitor.firstError);
        return 1;
    }
    std::printf("%f %" PRIu64 " %u %" PRIu64 "\n", f.ms, f.bytes, f.pages, f.peakKiB);
    return 0;
}

// The median of `runs` runs of a case after one warm-up run.
bool MeasureCase(const std::string& self, const WholeJobCase& c, const std::string& image, bool rotated,
                 int runs, Figures& f) {
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        std::string text;
        double wall = 0;
        uint64_t childPeak = 0;
        if (!Spawn({self, "--run", c.name, image, rotated ? "1" : "0"}, &text, wall, childPeak)) return false;
        // The figures are the run's last line: a composer may print
        // diagnostics of its own before them (the FAX composer's band lines).
        const size_t end = text.find_last_not_of('\n');
        const size_t last = end == std::string::npos ? 0 : text.find_last_of('\n', end);
        const std::string figures = last == std::string::npos ? text : text.substr(last + 1);
        Figures one;
        if (std::sscanf(figures.c_str(), "%lf %" SCNu64 " %u %" SCNu64, &one.ms, &one.bytes, &one.pages,
                        &one.peakKiB) != 4) {
            return false;
        }
        if (i > 0) times.push_back(one.ms);
        f.bytes = one.bytes;
        f.pages = one.pages;
        f.peakKiB = std::max(f.peakKiB, one.peakKiB);
    }
    f.ms = Median(times);
    return true;
}

// Ghostscript rendering the JPEG to A4 on `device` at `resolution`: median
// wall time, output bytes and the child's peak memory. False when gs is
// missing or fails.
bool MeasureGhostscript(const std::string& device, const std::string& resolution, const std::string& image,
                        int runs, Figures& f) {
    const std::string out = TempBase() + "/bench_whole_job_gs_" + std::to_string(getpid()) + ".out";
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        double wall = 0;
        uint64_t peak = 0;
        std::string ps = "(" + image + ") viewJPEG showpage";
        if (!Spawn({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dNOSAFER", "-sDEVICE=" + device, "-r" + resolution,
                    "-sPAPERSIZE=a4", "-sOutputFile=" + out, "viewjpeg.ps", "-c", ps},
                   nullptr, wall, peak)) {
            std::remove(out.c_str());
            return false;
        }
        if (i > 0) times.push_back(wall);
        f.peakKiB = std::max(f.peakKiB, peak);
    }
    struct stat st {};
    f.bytes = stat(out.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    std::remove(out.c_str());
    f.ms = Median(times);
    return true;
}

// Reading the file in the 10240-byte blocks direct print copies it in.
double MeasureFileCopy(const std::string& image, int runs) {
    std::vector<double> times;
    std::vector<char> block(10240);
    for (int i = 0; i <= runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        FILE* f = std::fopen(image.c_str(), "rb");
        if (f == nullptr) return 0;
        volatile size_t total = 0;
        size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) total = total + n;
        std::fclose(f);
        if (i > 0) times.push_back(MsSince(t0));
    }
    return Median(times);
}

// A text-like page: lines of words of blocky glyphs, pure black on white
// (a 1-bit scan), written row by row as a gray JPEG of an A4 page at 600 dpi.
bool MakeTextPage(const std::string& path) {
    constexpr uint32_t kWidth = 4960, kHeight = 7016;
    constexpr uint32_t kMargin = 300, kGlyph = 36, kLine = 84, kCell = 7;  // a 6 x 7 glyph cell of 6-px dots
    return vpc_bench::WriteJPEG(path, kWidth, kHeight, 1, [&](uint32_t y, uint8_t* row) {
        std::fill(row, row + kWidth, 255);
        const uint32_t line = (y - kMargin) / kLine, inLine = (y - kMargin) % kLine;
        if (y >= kMargin && y < kHeight - kMargin && inLine < kGlyph + 6) {
            const uint32_t dotRow = inLine / 6;
            for (uint32_t x = kMargin; x < kWidth - kMargin; ++x) {
                const uint32_t glyph = (x - kMargin) / (kCell * 6), dotCol = ((x - kMargin) / 6) % kCell;
                // Words of 2 to 9 glyphs with a blank glyph between them;
                // each glyph's dots come from a hash of its position.
                uint32_t h = (line * 7919u + glyph * 104729u) ^ 0x9E3779B9u;
                h ^= h >> 15;
                h *= 0x85EBCA6Bu;
                h ^= h >> 13;
                const bool space = (glyph % ((line % 8) + 3)) == 0;
                if (space || dotCol == kCell - 1) continue;
                const uint32_t bit = (h >> ((dotRow * 5 + dotCol) % 31)) & 1u;
                if (bit != 0) row[x] = 0;
            }
        }
    });
}

// One table: every case (or those named) on `image`, beside Ghostscript
// for a JPEG. Answers the number of runs that failed.
int PrintTable(const std::string& self, const std::string& image, const std::vector<std::string>& only,
               int runs, bool withGs) {
    int failures = 0;
    withGs = withGs && vpc_bench::IsJPEG(image);
    std::printf("input %s, memory limit %u bytes, median of %d runs after a warm-up run\n", image.c_str(),
                kMemoryLimit, runs);
    std::printf("%-34s %-9s %10s %12s %6s %9s  %-10s %10s %7s\n", "composer", "rotation", "ms", "bytes",
                "pages", "peak MiB", "gs device", "gs ms", "ratio");
    std::printf("%-34s %-9s %10.1f\n", "file copy (floor)", "-", MeasureFileCopy(image, runs));

    std::map<std::string, Figures> gsCache;
    for (const WholeJobCase& c : WholeJobCases()) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
        Figures gs;
        bool haveGs = false;
        if (withGs && c.gsDevice != nullptr) {
            const std::string key = std::string(c.gsDevice) + "@" + c.gsResolution;
            auto it = gsCache.find(key);
            if (it == gsCache.end()) {
                Figures g;
                if (MeasureGhostscript(c.gsDevice, c.gsResolution, image, runs, g)) {
                    it = gsCache.emplace(key, g).first;
                } else {
                    std::fprintf(stderr, "Ghostscript (%s) did not run; is it installed?\n", c.gsDevice);
                }
            }
            if (it != gsCache.end()) {
                gs = it->second;
                haveGs = true;
            }
        }
        for (int rot = 0; rot < (c.rotatable ? 2 : 1); ++rot) {
            Figures f;
            const char* rotation = rot != 0 ? "rotated" : "upright";
            if (!MeasureCase(self, c, image, rot != 0, runs, f)) {
                std::printf("%-34s %-9s failed\n", c.label, rotation);
                ++failures;
                continue;
            }
            std::printf("%-34s %-9s %10.1f %12" PRIu64 " %6u %9.1f", c.label, rotation, f.ms, f.bytes,
                        f.pages, f.peakKiB / 1024.0);
            if (haveGs) {
                std::printf("  %-10s %10.1f %7.2f", c.gsDevice, gs.ms, gs.ms > 0 ? f.ms / gs.ms : 0.0);
            }
            std::printf("\n");
        }
    }
    if (!gsCache.empty()) {
        std::printf("\nGhostscript alone:\n");
        for (const auto& [key, g] : gsCache) {
            std::printf("  %-22s %10.1f ms %12" PRIu64 " bytes %9.1f peak MiB\n", key.c_str(), g.ms, g.bytes,
                        g.peakKiB / 1024.0);
        }
    }
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--run") == 0) return RunOne(argv[2], argv[3], argv[4][0] == '1');

    std::vector<std::string> images;
    std::vector<std::string> only;
    int runs = 3;
    bool withGs = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") {
            for (const WholeJobCase& c : WholeJobCases()) std::printf("%-28s %s\n", c.name, c.label);
            return 0;
        } else if (a == "--image" && i + 1 < argc) {
            images.push_back(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--case" && i + 1 < argc) {
            only.push_back(argv[++i]);
        } else if (a == "--no-gs") {
            withGs = false;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--image file]... [--runs N] [--case NAME]... [--no-gs] | --list\n",
                         argv[0]);
            return 2;
        }
    }
    const std::string self = SelfPath();
    if (self.empty()) return 1;
    std::vector<std::string> generated;
    if (images.empty()) {
        const std::string base = TempBase() + "/bench_whole_job_" + std::to_string(getpid());
        const std::string photo = base + "_photo.jpg", text = base + "_text.jpg";
        const std::string maker = self.substr(0, self.rfind('/') + 1) + "bench_image_reader";
        double ms = 0;
        uint64_t peak = 0;
        if (!Spawn({maker, "--make", photo}, nullptr, ms, peak)) {
            std::fprintf(stderr, "cannot make the photo with %s\n", maker.c_str());
            return 1;
        }
        generated.push_back(photo);
        if (!MakeTextPage(text)) {
            std::fprintf(stderr, "cannot write %s\n", text.c_str());
            std::remove(photo.c_str());
            return 1;
        }
        generated.push_back(text);
        images = generated;
    }

    int failures = 0;
    for (const std::string& image : images) failures += PrintTable(self, image, only, runs, withGs);
    for (const std::string& path : generated) std::remove(path.c_str());
    return failures == 0 ? 0 : 1;
}
