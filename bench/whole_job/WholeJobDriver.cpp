// bench_whole_job: whole print jobs, native (no JVM), from the options and
// page data an app would hand over, through PrintJob with the memory limit
// the JNI entry gives (10000000 bytes) into an output stream that counts
// the bytes and drops them, beside Ghostscript doing the same work.
//
// Both sides are timed alike: the wall time of each case's whole process
// from its start to its exit (this program started again with --run, which
// also makes its peak resident memory, VmHWM, the whole job's and nothing of
// another run's), every output discarded (ours into the counting stream,
// Ghostscript's to /dev/null, or for a TIFF device, which must seek in its
// output, to a file in /dev/shm). Our time inside the process, from the
// job's options to its end, is the second column. Beside each case, the
// Ghostscript device that rasterises the same page as the job does (named
// in the table) places the same JPEG on the same paper (viewjpeg.ps, found
// on Ghostscript's search path), turned a quarter for the rotated rows;
// the PCL XL rows also show pxlcolor, which sends the source image as it
// is, as a pass-through. Under them the floors: the plain libjpeg-turbo
// decode of the file (bench_image_reader --case plain, found beside this
// program, in a process of its own) and a copy of the file in the
// 10240-byte blocks direct print copies it in (dd to /dev/null).
//
// An --image that is not a JPEG (a PNG photo, a TIFF page) runs the cases
// alone: viewjpeg.ps places only JPEGs, so no Ghostscript column.
//
//   bench_whole_job [--image file]... [--paper A5|A4|A3|Letter] [--runs N]
//                   [--case NAME]... [--no-gs]
//   bench_whole_job --hash [--image file]... [--paper P] [--case NAME]...
//   bench_whole_job --list
//   bench_whole_job --make-text page.jpg   (only writes the text-like page)
//
// Without --image two pages are made and printed, each as one table: the
// 5640 x 3172 photo of bench_image_reader (that program writes it) and a
// text-like page, a 1-bit scan of black text on white at A4 600 dpi (4960 x
// 7016), stored as the gray JPEG a scanner app would save, so that
// Ghostscript's viewjpeg.ps can place it too. Figures: median wall time of N
// runs after one warm-up run, output bytes (the stream's, plus any files the
// job wrote into its temporary folder), pages ended, peak resident memory,
// and our wall time over the peer's and over the plain decode's.
//
// --hash runs every case once and prints a hash (64-bit FNV-1a) of all it
// wrote, the stream's bytes and then the temporary folder's files by name:
// a change that must keep every output the same is checked by comparing
// the lists before and after it.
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
using vpc_bench::FindPaper;
using vpc_bench::GsPeer;
using vpc_bench::Median;
using vpc_bench::MsSince;
using vpc_bench::Paper;
using vpc_bench::PeakKiB;
using vpc_bench::PrintOptionSet;
using vpc_bench::SelfPath;
using vpc_bench::Spawn;
using vpc_bench::TempBase;
using vpc_bench::WholeJobCase;
using vpc_bench::WholeJobCases;
using vpc_bench::WholeJobInput;

constexpr uint32_t kMemoryLimit = 10000000u;  // what the JNI entry hands every job

// 64-bit FNV-1a, continued from `h`.
uint64_t Fnv1a(uint64_t h, const unsigned char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}
constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;

// Counts what the job sends and keeps none of it; hashes it when asked.
class CountingOutputStream : public IOutputStream {
  public:
    explicit CountingOutputStream(bool hashing) : hashing(hashing) {}
    uint64_t bytes = 0;
    uint64_t hash = kFnvStart;
    bool Open() override { return true; }
    bool IsConnect() const override { return true; }
    bool Flush() override {
        if (hashing) hash = Fnv1a(hash, m_buffer, m_nBufferCount);
        bytes += m_nBufferCount;
        m_nBufferCount = 0;
        return true;
    }
    bool Close() override { return Flush(); }

  private:
    bool hashing;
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

// Sums the sizes of the regular files in `dir`, hashes their bytes into
// `hash` in the order of their names when it is given, and removes them
// and the folder (the run's own, which holds no sub-folders).
uint64_t DrainFolder(const std::string& dir, uint64_t* hash) {
    uint64_t total = 0;
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            total += static_cast<uint64_t>(st.st_size);
            if (hash != nullptr) {
                if (FILE* f = std::fopen(path.c_str(), "rb")) {
                    unsigned char block[65536];
                    size_t n;
                    while ((n = std::fread(block, 1, sizeof block, f)) > 0) *hash = Fnv1a(*hash, block, n);
                    std::fclose(f);
                }
            }
        }
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
    return total;
}

struct Figures {
    double wallMs = 0;    // the whole process, start to exit
    double insideMs = 0;  // ours: from the job's options to its end, inside the process
    uint64_t bytes = 0;
    uint32_t pages = 0;
    uint64_t peakKiB = 0;
    uint64_t hash = 0;
};

// The library's log lines of a run, shown only when the job fails: a job
// that prints logs a line or two per page (PCL3GUI its media size), which
// would only clutter the table.
void KeepLogLine(int, const char* tag, const char* message, void* context) {
    std::string& lines = *static_cast<std::string*>(context);
    if (lines.size() < 16384) lines.append(tag).append(": ").append(message);
}

// One run of one case in this process; prints its figures on success.
int RunOne(const char* name, const char* imagePath, bool rotated, const char* paperName, bool hashing) {
    std::string logLines;
    vpc_android_log_set_sink(KeepLogLine, &logLines);
    const WholeJobCase* found = nullptr;
    for (const WholeJobCase& c : WholeJobCases()) {
        if (std::strcmp(c.name, name) == 0) found = &c;
    }
    const Paper* paper = FindPaper(paperName);
    if (found == nullptr || paper == nullptr) return 2;
    std::string dirTemplate = TempBase() + "/bench_whole_job_XXXXXX";
    if (mkdtemp(dirTemplate.data()) == nullptr) return 2;
    WholeJobInput input{imagePath, dirTemplate, rotated, paper};

    const auto t0 = std::chrono::steady_clock::now();
    CountingOutputStream stream(hashing);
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
    f.insideMs = MsSince(t0);
    f.hash = stream.hash;
    f.bytes = stream.bytes + DrainFolder(input.tempDir, hashing ? &f.hash : nullptr);
    f.pages = monitor.pagesEnded;
    f.peakKiB = PeakKiB();
    vpc_android_log_set_sink(nullptr, nullptr);
    if (result != 1) {
        std::fprintf(stderr, "%s%s: the job answered %d (first error %ld)\n", logLines.c_str(), name, result,
                     monitor.firstError);
        return 1;
    }
    std::printf("%f %" PRIu64 " %u %" PRIu64 " %016" PRIx64 "\n", f.insideMs, f.bytes, f.pages, f.peakKiB,
                f.hash);
    return 0;
}

// One run of a case in a process of its own; false when it fails.
bool SpawnCase(const std::string& self, const WholeJobCase& c, const std::string& image, bool rotated,
               const Paper& paper, bool hashing, Figures& one) {
    std::string text;
    uint64_t childPeak = 0;
    if (!Spawn({self, "--run", c.name, image, rotated ? "1" : "0", paper.name, hashing ? "1" : "0"}, &text,
               one.wallMs, childPeak)) {
        return false;
    }
    // The figures are the run's last line: a composer may print
    // diagnostics of its own before them (the FAX composer's band lines).
    const size_t end = text.find_last_not_of('\n');
    const size_t last = end == std::string::npos ? 0 : text.find_last_of('\n', end);
    const std::string figures = last == std::string::npos ? text : text.substr(last + 1);
    return std::sscanf(figures.c_str(), "%lf %" SCNu64 " %u %" SCNu64 " %" SCNx64, &one.insideMs, &one.bytes,
                       &one.pages, &one.peakKiB, &one.hash) == 5;
}

// The medians of `runs` runs of a case after one warm-up run.
bool MeasureCase(const std::string& self, const WholeJobCase& c, const std::string& image, bool rotated,
                 const Paper& paper, int runs, Figures& f) {
    std::vector<double> walls, insides;
    for (int i = 0; i <= runs; ++i) {
        Figures one;
        if (!SpawnCase(self, c, image, rotated, paper, false, one)) return false;
        if (i > 0) {
            walls.push_back(one.wallMs);
            insides.push_back(one.insideMs);
        }
        f.bytes = one.bytes;
        f.pages = one.pages;
        f.peakKiB = std::max(f.peakKiB, one.peakKiB);
    }
    f.wallMs = Median(walls);
    f.insideMs = Median(insides);
    return true;
}

// Splits space-separated arguments.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> out;
    std::string word;
    for (const char* p = text; *p != 0; ++p) {
        if (*p != ' ') {
            word += *p;
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// Ghostscript placing the JPEG, fit to the paper as viewjpeg.ps does, on
// the peer's device: upright, or turned a quarter (the picture's x axis up
// the page) as our rotated jobs place it. The warm-up run writes a file,
// for the output's size; the timed runs write to /dev/null, or, for the
// TIFF devices, which must seek in their output, to a file in /dev/shm (in
// memory) that is removed after each run. Median wall time of the whole
// process and its peak memory; false when gs is missing or fails.
bool MeasureGhostscript(const GsPeer& peer, const std::string& image, bool rotated, const Paper& paper,
                        int runs, Figures& f) {
    const std::string file = TempBase() + "/bench_whole_job_gs_" + std::to_string(getpid()) + ".out";
    const bool seeks = std::strstr(peer.args, "-sDEVICE=tiff") != nullptr;
    const std::string memoryFile =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : TempBase().c_str()) +
        "/bench_whole_job_gs_" + std::to_string(getpid()) + ".tif";
    const std::string discard = seeks ? memoryFile : std::string("/dev/null");
    const std::string place = "(" + image + ") viewJPEG";
    const std::string ps =
        rotated ? "90 rotate 0 currentpagedevice /PageSize get 0 get neg translate " + place + " showpage"
                : place + " showpage";
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        std::vector<std::string> args = {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dNOSAFER"};
        for (const std::string& w : Words(peer.args)) args.push_back(w);
        args.push_back(std::string("-r") + peer.resolution);
        args.push_back(std::string("-sPAPERSIZE=") + paper.gsPaper);
        args.push_back("-dFIXEDMEDIA");
        args.push_back("-sOutputFile=" + (i == 0 ? file : discard));
        args.insert(args.end(), {"viewjpeg.ps", "-c", ps});
        double wall = 0;
        uint64_t peak = 0;
        const bool ran = Spawn(args, nullptr, wall, peak);
        if (seeks) std::remove(memoryFile.c_str());
        if (!ran) {
            std::remove(file.c_str());
            return false;
        }
        if (i == 0) {
            struct stat st {};
            f.bytes = stat(file.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
            std::remove(file.c_str());
        } else {
            times.push_back(wall);
        }
        f.peakKiB = std::max(f.peakKiB, peak);
    }
    f.wallMs = Median(times);
    return true;
}

// The median wall time of `runs` runs of a process after a warm-up run; 0
// when it fails.
double MeasureProcess(const std::vector<std::string>& args, int runs, uint64_t* peakKiB = nullptr) {
    std::vector<double> times;
    for (int i = 0; i <= runs; ++i) {
        double wall = 0;
        uint64_t peak = 0;
        std::string text;
        if (!Spawn(args, &text, wall, peak)) return 0;
        if (i > 0) times.push_back(wall);
        if (peakKiB != nullptr) *peakKiB = std::max(*peakKiB, peak);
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

struct TableOptions {
    std::vector<std::string> only;
    int runs = 3;
    bool withGs = true;
    const Paper* paper = nullptr;
};

// Whether the system prints the case on the paper.
bool PrintsOn(const WholeJobCase& c, const Paper& paper) {
    if (c.papers == nullptr) return true;
    const std::vector<std::string> names = Words(c.papers);
    return std::find(names.begin(), names.end(), paper.name) != names.end();
}

// Our wall time over another's, or "-".
std::string Ratio(double ours, double theirs) {
    if (ours <= 0 || theirs <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ours / theirs);
    return text;
}

// One table: every case (or those named) on `image`, beside Ghostscript
// and the plain decode for a JPEG. Answers the number of runs that failed.
int PrintTable(const std::string& self, const std::string& image, const TableOptions& o) {
    int failures = 0;
    const bool jpeg = vpc_bench::IsJPEG(image);
    const bool withGs = o.withGs && jpeg;
    const Paper& paper = *o.paper;
    std::printf("input %s, paper %s, memory limit %u bytes, median of %d runs after a warm-up run\n",
                image.c_str(), paper.name, kMemoryLimit, o.runs);
    std::printf(
        "wall: the whole process, start to exit, output discarded (ours into a counting stream, "
        "Ghostscript's to /dev/null, a TIFF device's to a file in /dev/shm); inside: our job inside "
        "its process\n");

    // The floors: the plain decode and a copy of the file.
    const std::string reader = self.substr(0, self.rfind('/') + 1) + "bench_image_reader";
    uint64_t decodePeak = 0;
    const double decodeMs =
        jpeg ? MeasureProcess({reader, "--case", "plain", image}, o.runs, &decodePeak) : 0;
    const double copyMs =
        MeasureProcess({"dd", "if=" + image, "of=/dev/null", "bs=10240", "status=none"}, o.runs);

    std::printf("%-33s %-8s %9s %9s %11s %5s %8s  %-14s %9s %6s  %-9s %9s %6s %8s\n", "composer", "rotation",
                "wall ms", "inside ms", "bytes", "pages", "peak MiB", "peer", "peer ms", "ratio", "pass-thr.",
                "ms", "ratio", "x decode");
    std::map<std::string, Figures> gsCache;
    std::map<std::string, std::string> gsFailed;
    auto gsFigures = [&](const GsPeer& peer, bool rotated, Figures& g) -> bool {
        if (!withGs || peer.label == nullptr) return false;
        const std::string key = std::string(peer.label) + (rotated ? " turned" : "");
        auto it = gsCache.find(key);
        if (it == gsCache.end()) {
            if (gsFailed.count(key) != 0) return false;
            Figures measured;
            if (!MeasureGhostscript(peer, image, rotated, paper, o.runs, measured)) {
                std::fprintf(stderr, "Ghostscript (%s) did not run; is it installed?\n", peer.args);
                gsFailed[key] = peer.args;
                return false;
            }
            it = gsCache.emplace(key, measured).first;
        }
        g = it->second;
        return true;
    };
    for (const WholeJobCase& c : WholeJobCases()) {
        if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), c.name) == o.only.end()) continue;
        if (!PrintsOn(c, paper)) {
            std::printf("%-33s %-8s not printed on %s\n", c.label, "-", paper.name);
            continue;
        }
        for (int rot = 0; rot < (c.rotatable ? 2 : 1); ++rot) {
            Figures f;
            const char* rotation = rot != 0 ? "rotated" : "upright";
            if (!MeasureCase(self, c, image, rot != 0, paper, o.runs, f)) {
                std::printf("%-33s %-8s failed\n", c.label, rotation);
                ++failures;
                continue;
            }
            Figures peer, pass;
            const bool havePeer = gsFigures(c.peer, rot != 0, peer);
            const bool havePass = gsFigures(c.passThrough, rot != 0, pass);
            char peerMs[32] = "-", passMs[32] = "-";
            if (havePeer) std::snprintf(peerMs, sizeof peerMs, "%.1f", peer.wallMs);
            if (havePass) std::snprintf(passMs, sizeof passMs, "%.1f", pass.wallMs);
            std::printf(
                "%-33s %-8s %9.1f %9.1f %11" PRIu64 " %5u %8.1f  %-14s %9s %6s  %-9s %9s %6s %8s\n", c.label,
                rotation, f.wallMs, f.insideMs, f.bytes, f.pages, f.peakKiB / 1024.0,
                havePeer ? c.peer.label : "-", peerMs, havePeer ? Ratio(f.wallMs, peer.wallMs).c_str() : "-",
                havePass ? c.passThrough.label : "-", passMs,
                havePass ? Ratio(f.wallMs, pass.wallMs).c_str() : "-", Ratio(f.wallMs, decodeMs).c_str());
        }
    }
    std::printf("%-33s %-8s %9.1f %9s %11s %5s %8.1f\n", "floor: plain libjpeg-turbo decode", "-", decodeMs,
                "-", "-", "-", decodePeak / 1024.0);
    std::printf("%-33s %-8s %9.1f\n", "floor: file copy (dd bs=10240)", "-", copyMs);
    if (!gsCache.empty()) {
        std::printf("Ghostscript alone (-sPAPERSIZE=%s, placing the JPEG with viewjpeg.ps):\n",
                    paper.gsPaper);
        for (const auto& [key, g] : gsCache) {
            std::printf("  %-22s %10.1f ms %12" PRIu64 " bytes %9.1f peak MiB\n", key.c_str(), g.wallMs,
                        g.bytes, g.peakKiB / 1024.0);
        }
    }
    std::printf("\n");
    return failures;
}

// --hash: every case once, upright and rotated, with the hash of its output.
int PrintHashes(const std::string& self, const std::string& image, const std::string& imageName,
                const TableOptions& o) {
    int failures = 0;
    for (const WholeJobCase& c : WholeJobCases()) {
        if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), c.name) == o.only.end()) continue;
        if (!PrintsOn(c, *o.paper)) continue;
        for (int rot = 0; rot < (c.rotatable ? 2 : 1); ++rot) {
            Figures f;
            const char* rotation = rot != 0 ? "rotated" : "upright";
            if (!SpawnCase(self, c, image, rot != 0, *o.paper, true, f)) {
                std::printf("%-6s %-6s %-20s %-8s failed\n", o.paper->name, imageName.c_str(), c.name,
                            rotation);
                ++failures;
                continue;
            }
            std::printf("%-6s %-6s %-20s %-8s %11" PRIu64 " %016" PRIx64 "\n", o.paper->name,
                        imageName.c_str(), c.name, rotation, f.bytes, f.hash);
        }
    }
    return failures;
}

const char kUsage[] =
    "usage: %s [--image file]... [--paper A5|A4|A3|Letter] [--runs N] [--case NAME]... [--no-gs] [--hash]"
    " | --list | --make-text page.jpg\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--run") == 0)
        return RunOne(argv[2], argv[3], argv[4][0] == '1', argv[5], argv[6][0] == '1');
    if (argc == 3 && std::strcmp(argv[1], "--make-text") == 0) return MakeTextPage(argv[2]) ? 0 : 1;

    std::vector<std::string> images;
    TableOptions o;
    o.paper = FindPaper("A4");
    bool hashes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") {
            for (const WholeJobCase& c : WholeJobCases()) {
                std::printf("%-20s %-33s peer %-14s pass-through %s\n", c.name, c.label,
                            c.peer.label != nullptr ? c.peer.label : "-",
                            c.passThrough.label != nullptr ? c.passThrough.label : "-");
            }
            return 0;
        } else if (a == "--image" && i + 1 < argc) {
            images.push_back(argv[++i]);
        } else if (a == "--paper" && i + 1 < argc) {
            o.paper = FindPaper(argv[++i]);
            if (o.paper == nullptr) {
                std::fprintf(stderr, "unknown paper %s (A5, A4, A3 or Letter)\n", argv[i]);
                return 2;
            }
        } else if (a == "--runs" && i + 1 < argc) {
            o.runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--case" && i + 1 < argc) {
            o.only.push_back(argv[++i]);
        } else if (a == "--no-gs") {
            o.withGs = false;
        } else if (a == "--hash") {
            hashes = true;
        } else {
            std::fprintf(stderr, kUsage, argv[0]);
            return 2;
        }
    }
    const std::string self = SelfPath();
    if (self.empty()) return 1;
    std::vector<std::string> generated;
    std::vector<std::string> names;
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
        names = {"photo", "text"};
    } else {
        for (size_t i = 0; i < images.size(); ++i) names.push_back("image" + std::to_string(i + 1));
    }

    int failures = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        failures += hashes ? PrintHashes(self, images[i], names[i], o) : PrintTable(self, images[i], o);
    }
    for (const std::string& path : generated) std::remove(path.c_str());
    return failures == 0 ? 0 : 1;
}
