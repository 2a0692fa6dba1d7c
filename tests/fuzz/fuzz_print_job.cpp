// Fuzzes a whole print job through the native job API, as the JNI entry
// runs one: a PrintJob with the entry's memory limit, given an option set
// and a document set built from the input bytes, writing into a stream
// that counts what it is sent. Every option kind can come, with absurd
// media sizes, resolutions, margins, N-up and frame layouts, crops,
// rotations, copies, collation, duplex, the five PDL types with and
// without their type infos, and strings with quotes and line breaks; the
// pages hold tiny images of every format, damaged copies of them made from
// the input, and pixel buffers taken from the input. The stream may fail a
// write, its open, its close or its connection test, and the job may be
// cancelled at a notification.
//
// Besides the sanitizers the target checks what the job answers: a job
// that answers 0 has sent an error or cancel notification (unless no
// composer exists for its PDL type: the job then only notifies its start),
// and a job that answers 1 saw no failure, sent neither, ended with the
// end-of-job notification and wrote a complete job: the stream opened once
// and closed with nothing left buffered, the bytes ending with the
// language's trailer, or for FAX one Group 4 TIFF file for every page.
//
// The work per input is bounded as a fuzzer must bound it, so that an
// input runs in well under a second: at most three pages of at most four
// images, at most three copies (FAX: two pages of one copy, as each is a
// whole fax page), tiny images, paper of at most 900 dots a
// side unless one of a few absurd sizes is chosen (which the composers
// must refuse or survive), and resolutions from a short list of values,
// absurd ones included. The FAX page file prefix is made of letters and
// digits only, so that the page files stay inside the target's private
// folder; that folder is emptied after every input.
#include <android/log.h>
#include <dirent.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "composer/composers/IPDLComposer.h"
#include "composer/job/PrintJob.h"
#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/Page.h"
#include "composer/stream/IOutputStream.h"
#include "composer/stream/IPrintingStatusMonitor.h"
#include "imagelib/tiff/TIFFClientIO.h"

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::PrintJob;
using VelmoraPDLComposer::VPC_AREA;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::DataStream::IOutputStream;
using VelmoraPDLComposer::DataStream::IPrintingStatusMonitor;
using VelmoraPDLComposer::PageData::BufferImageData;
using VelmoraPDLComposer::PageData::DirectPrintDoc;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::FileImageData;
using VelmoraPDLComposer::PageData::ImageData;
using VelmoraPDLComposer::PageData::Page;

namespace {

constexpr uint32_t kJobMemoryLimit = 10000000;  // what the JNI entry hands every job
constexpr char kUEL[] = "\x1b%-12345X";
constexpr size_t kUELLength = sizeof(kUEL) - 1;
// PCL3GUI ends with its end-of-job line, a printer reset and the UEL.
constexpr char kPCL3GUITrailer[] =
    "@PJL EOJ\n\x1b"
    "E\x1b%-12345X";

constexpr size_t kMaxInput = 1u << 16;
constexpr int kMaxDocuments = 3;
constexpr int kMaxImagesPerPage = 4;
constexpr uint16_t kMaxCopies = 3;
// A FAX page is a whole fax page whatever the paper's dots (1728 dots
// across and up to 3354 lines): at most two of them a job.
constexpr int kMaxFaxDocuments = 2;
constexpr uint16_t kMaxFaxCopies = 1;
constexpr int32_t kMaxDots = 900;
constexpr size_t kMaxString = 40;
constexpr int kMaxEdits = 8;
constexpr uint32_t kMaxBufferSide = 96;
constexpr int kMaxFailAt = 64;

// The tiny images the pages are made of, relative to the source tree.
struct Sample {
    const char* path;
    DirectPrintDoc::Enum_DirectPrintType type;  // for direct print
};
const Sample kSamples[] = {
    {"samples/directprint/gradient.jpg", DirectPrintDoc::DIRECTPRINT_TYPE_JPEG},
    {"tests/fuzz/seeds/png/rgba8_gama.png", DirectPrintDoc::DIRECTPRINT_TYPE_PNG},
    {"tests/fuzz/seeds/png/gray2_trns_interlaced.png", DirectPrintDoc::DIRECTPRINT_TYPE_PNG},
    {"tests/fuzz/seeds/gif/local_interlaced.gif", DirectPrintDoc::DIRECTPRINT_TYPE_PDF},
    {"tests/fuzz/seeds/bmp/bgr24_bottom_up.bmp", DirectPrintDoc::DIRECTPRINT_TYPE_BMP},
    {"tests/fuzz/seeds/bmp/pal4_top_down.bmp", DirectPrintDoc::DIRECTPRINT_TYPE_BMP},
    {"tests/fuzz/seeds/tiff/bw_g4.tif", DirectPrintDoc::DIRECTPRINT_TYPE_TIFF},
    {"tests/fuzz/seeds/tiff/multi.tif", DirectPrintDoc::DIRECTPRINT_TYPE_TIFF},
    {"tests/fuzz/seeds/tiff/ycbcr_jpeg.tif", DirectPrintDoc::DIRECTPRINT_TYPE_TIFF},
    {"samples/directprint/hello.pdf", DirectPrintDoc::DIRECTPRINT_TYPE_PDF},
};
constexpr int kSampleCount = static_cast<int>(sizeof(kSamples) / sizeof(kSamples[0]));

// The colour tables a VPL job may name.
const char* const kTables[] = {
    "samples/colour/standin.cts",
    "tests/fuzz/seeds/cts/big_endian.cts",
    "tests/fuzz/seeds/cts/version1.cts",
};

std::vector<std::string> g_samplePaths;
std::vector<std::vector<uint8_t>> g_sampleBytes;
std::vector<std::string> g_tablePaths;
std::string g_work;  // emptied after every input

// What Fail describes besides its reason: the job of the current input.
// VPC_FUZZ_REPORT=1 prints it for every input (to choose seeds by).
std::string g_jobSummary;
bool g_report = false;

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "fuzz_print_job: %s\n%s\n", why, g_jobSummary.c_str());
    std::abort();
}

void SilentLog(int, const char*, const char*, void*) {}

// Sends nothing anywhere: counts the bytes, keeps the first and the last
// few, and fails as it was told to.
class CountingOutputStream : public IOutputStream {
  public:
    enum Failure { kNone, kWrite, kOpen, kClose, kConnect };
    Failure failure = kNone;
    int failAt = 0;  // the write, or the connection test, that fails first

    uint64_t bytes = 0;
    std::string head, tail;
    int opens = 0, closes = 0;
    mutable bool failed = false;  // some call answered false

    bool Open() override {
        ++opens;
        return Answer(failure != kOpen);
    }
    bool IsConnect() const override {
        ++m_nTests;
        return Answer(!(failure == kConnect && m_nTests >= failAt));
    }
    bool Flush() override {
        if (m_nBufferCount == 0) return true;
        ++m_nWrites;
        if (failure == kWrite && m_nWrites >= failAt) return Answer(false);
        bytes += m_nBufferCount;
        const char* data = reinterpret_cast<const char*>(m_buffer);
        if (head.size() < 64) head.append(data, std::min<size_t>(m_nBufferCount, 64 - head.size()));
        tail.append(data, m_nBufferCount);
        if (tail.size() > 64) tail.erase(0, tail.size() - 64);
        m_nBufferCount = 0;
        return true;
    }
    bool Close() override {
        ++closes;
        if (!Flush()) return false;
        return Answer(failure != kClose);
    }
    uint32_t Buffered() const { return m_nBufferCount; }

  private:
    bool Answer(bool ok) const {
        if (!ok) failed = true;
        return ok;
    }
    mutable int m_nTests = 0;
    int m_nWrites = 0;
};

// Records the notifications; may cancel the job at the nth one, as a
// cancel from another thread arriving at that moment would.
class RecordingMonitor : public IPrintingStatusMonitor {
  public:
    struct Event {
        int type;
        long value;
    };
    std::vector<Event> events;
    PrintJob* job = nullptr;
    int cancelAt = 0;  // 0: never
    bool cancelled = false;

    void Notify(const Enum_PrintingStatusType& type, long value) override {
        events.push_back({static_cast<int>(type), value});
        if (cancelAt > 0 && static_cast<int>(events.size()) == cancelAt && job != nullptr) {
            cancelled = true;
            job->Cancel();
        }
    }
    int Count(int type) const {
        int n = 0;
        for (const Event& e : events) n += e.type == type;
        return n;
    }
};

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

void EmptyFolder(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const std::string path = dir + "/" + e->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            EmptyFolder(path);
            rmdir(path.c_str());
        } else {
            std::remove(path.c_str());
        }
    }
    closedir(d);
}

// A string of printable bytes and the odd quote, line break or high byte.
std::string Text(FuzzedDataProvider& in) {
    std::string s = in.ConsumeRandomLengthString(kMaxString);
    for (char& c : s)
        if (c == '\0') c = 'x';
    return s;
}

// Letters and digits only: the FAX page files stay in the folder.
std::string FileNamePart(FuzzedDataProvider& in) {
    std::string s = in.ConsumeRandomLengthString(8);
    for (char& c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        c = static_cast<char>(std::isalnum(u) ? u : 'a' + u % 26);
    }
    return s;
}

// Dots of paper, frames or margins: mostly ordinary, sometimes absurd.
int32_t Dots(FuzzedDataProvider& in) {
    static const int32_t kAbsurd[] = {0,         -1,     -100,    1,
                                      99,        100,    101,     65535,
                                      1 << 20,   46341,  1 << 30, std::numeric_limits<int32_t>::max(),
                                      INT32_MIN, -46341, 2480,    3508};
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) return in.PickValueInArray(kAbsurd);
    return in.ConsumeIntegralInRange<int32_t>(-16, kMaxDots);
}

uint32_t Dpi(FuzzedDataProvider& in) {
    static const uint32_t kDpi[] = {0, 1, 72, 150, 200, 203, 300, 600, 1200, 2400, 0xFFFFFFFFu, 0x80000000u};
    return in.PickValueInArray(kDpi);
}

VPC_AREA Area(FuzzedDataProvider& in) {
    VPC_AREA a;
    a.x = Dots(in);
    a.y = Dots(in);
    a.width = Dots(in);
    a.height = Dots(in);
    return a;
}

ImageData::Enum_ImageRotateMode Rotation(FuzzedDataProvider& in) {
    static const int32_t kModes[] = {0, 90, 180, 270, 45, -90, 360};
    return static_cast<ImageData::Enum_ImageRotateMode>(in.PickValueInArray(kModes));
}

// The PDL type with a type info of its own kind, or none.
void AddPDLType(FuzzedDataProvider& in, PrintOptionSet& options, int& pdlType, std::string& faxFolder,
                std::string& faxPrefix) {
    pdlType = in.ConsumeIntegralInRange<int>(0, 6);
    const bool withInfo = in.ConsumeIntegralInRange<int>(0, 7) != 0;
    const auto type = static_cast<PDLType::Enum_PDLType>(pdlType);
    if (!withInfo || pdlType == PDLType::PDLTYPE_DIRECTPRINT || pdlType == PDLType::PDLTYPE_PCL3GUI ||
        pdlType == 0 || pdlType == 6) {
        options.Add(PDLType(type));
        return;
    }
    switch (type) {
        case PDLType::PDLTYPE_PCL6:
            options.Add(PDLType(type, PCL6TypeInfo(static_cast<PCL6TypeInfo::Enum_CompressionType>(
                                          in.ConsumeIntegralInRange<int>(0, 5)))));
            break;
        case PDLType::PDLTYPE_VPL: {
            std::string tables = g_tablePaths[in.ConsumeIntegralInRange<size_t>(0, g_tablePaths.size() - 1)];
            if (in.ConsumeIntegralInRange<int>(0, 15) == 0) tables = g_work + "/missing.cts";
            const int version = in.ConsumeIntegralInRange<int>(0, 4);
            const int compression = in.ConsumeIntegralInRange<int>(0, 5);
            const int align = in.ConsumeIntegralInRange<int>(0, 3);
            options.Add(PDLType(type, VPLTypeInfo(tables.c_str(), version, compression, align)));
            break;
        }
        default: {  // FAX
            switch (in.ConsumeIntegralInRange<int>(0, 7)) {
                case 0:
                    faxFolder = g_work + "/missing";
                    break;
                case 1:
                    faxFolder = "";
                    break;
                case 2:
                    faxFolder = g_samplePaths[0];  // a file, not a folder
                    break;
                default:
                    faxFolder = g_work;
            }
            faxPrefix = FileNamePart(in);
            const auto quality =
                in.ConsumeBool() ? FAXTypeInfo::QUALITYTYPE_FINE : FAXTypeInfo::QUALITYTYPE_STANDARD;
            options.Add(PDLType(
                type, FAXTypeInfo(quality, VPC_String(faxFolder.c_str()), VPC_String(faxPrefix.c_str()))));
        }
    }
}

void AddOptions(FuzzedDataProvider& in, PrintOptionSet& options, int& pdlType, std::string& faxFolder,
                std::string& faxPrefix) {
    const uint32_t present = in.ConsumeIntegral<uint32_t>();
    auto has = [&](int bit) { return (present >> bit & 1u) != 0; };
    // The media and the PDL type, without which nothing is composed, are
    // left out only now and then.
    auto rarelyMissing = [&]() { return in.ConsumeIntegralInRange<int>(0, 15) != 0; };
    if (has(0)) options.Add(Chromaticity(in.ConsumeIntegral<int>()));
    if (rarelyMissing()) {
        static const int32_t kSides[] = {300, 420, 600, 750, 850, 900};
        const bool ordinary = in.ConsumeBool();
        const VPC_SIZE size{ordinary ? in.PickValueInArray(kSides) : Dots(in),
                            ordinary ? in.PickValueInArray(kSides) : Dots(in)};
        const VPC_MARGIN margin{Dots(in), Dots(in), Dots(in), Dots(in)};
        options.Add(Media(in.ConsumeIntegralInRange<int>(-1, 80), in.ConsumeIntegralInRange<int>(-1, 80),
                          size, margin, in.ConsumeIntegralInRange<int>(0, 1)));
    }
    if (has(2)) options.Add(Copies(in.ConsumeIntegralInRange<uint16_t>(0, kMaxCopies)));
    if (has(3)) options.Add(Orientation(in.ConsumeIntegralInRange<int>(0, 3)));
    if (has(4)) options.Add(Resolution(Dpi(in), Dpi(in)));
    if (has(5)) options.Add(Duplex(in.ConsumeIntegralInRange<int>(-1, 4)));
    if (has(6)) options.Add(Collate(in.ConsumeIntegralInRange<int>(0, 4)));
    if (has(7)) options.Add(DocumentQuality(in.ConsumeIntegralInRange<int>(0, 2)));
    if (has(8)) options.Add(ColorScaleMode(in.ConsumeIntegralInRange<int>(0, 2)));
    if (has(9))
        options.Add(ManufacturerType(
            static_cast<ManufacturerType::Enum_ManufacturerType>(in.ConsumeIntegral<int>())));
    if (has(10)) {
        options.Add(NUP(in.ConsumeIntegralInRange<int>(0, 17), static_cast<uint32_t>(Dots(in)),
                        in.ConsumeIntegralInRange<int>(0, 1)));
    } else if (has(11)) {
        options.Add(ImageSize(static_cast<uint32_t>(Dots(in)), static_cast<uint32_t>(Dots(in)),
                              static_cast<uint32_t>(Dots(in))));
    }
    if (has(12)) options.Add(JobName(Text(in).c_str()));
    if (has(13)) options.Add(UserName(Text(in).c_str()));
    if (has(14)) options.Add(SecurePrint(Text(in).c_str()));
    if (has(15)) {
        const std::string id = Text(in);
        options.Add(ConfidentialPrint(id.c_str(), Text(in).c_str()));
    }
    if (has(16)) {
        const std::string id = Text(in);
        if (in.ConsumeBool()) {
            options.Add(JobAccounting(id.c_str(), in.ConsumeIntegralInRange<int>(0, 1)));
        } else {
            const std::string password = Text(in);
            options.Add(JobAccounting(id.c_str(), password.c_str(), in.ConsumeIntegralInRange<int>(0, 1),
                                      in.ConsumeIntegralInRange<int>(0, 1)));
        }
    }
    if (has(17)) options.Add(TempFolder(g_work.c_str(), FileNamePart(in).c_str()));
    if (rarelyMissing()) AddPDLType(in, options, pdlType, faxFolder, faxPrefix);
    const auto* copies = static_cast<const Copies*>(options.Get(IPrintOptionAttribute::ATTRIBUTETYPE_COPIES));
    if (pdlType == PDLType::PDLTYPE_FAX && copies != nullptr && copies->GetValue() > kMaxFaxCopies)
        options.Add(Copies(kMaxFaxCopies));
}

// A copy of a sample, damaged by the input, written into the work folder.
std::string DamagedCopy(FuzzedDataProvider& in, int sample, int serial) {
    std::vector<uint8_t> bytes = g_sampleBytes[static_cast<size_t>(sample)];
    const int edits = in.ConsumeIntegralInRange<int>(1, kMaxEdits);
    for (int i = 0; i < edits && !bytes.empty(); ++i) {
        const size_t at = in.ConsumeIntegralInRange<size_t>(0, bytes.size() - 1);
        switch (in.ConsumeIntegralInRange<int>(0, 3)) {
            case 0:
                bytes.resize(at);  // cut short
                break;
            case 1:
                bytes[at] ^= static_cast<uint8_t>(1u << in.ConsumeIntegralInRange<int>(0, 7));
                break;
            default:
                bytes[at] = in.ConsumeIntegral<uint8_t>();
        }
    }
    const std::string path = g_work + "/damaged" + std::to_string(serial) +
                             std::strrchr(g_samplePaths[static_cast<size_t>(sample)].c_str(), '.');
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A file to print: a sample as it is, or a damaged copy.
std::string FileFor(FuzzedDataProvider& in, int& sample, int serial) {
    sample = in.ConsumeIntegralInRange<int>(0, kSampleCount - 1);
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) return DamagedCopy(in, sample, serial);
    return g_samplePaths[static_cast<size_t>(sample)];
}

// One image of a page: from a file, or pixels in memory from the input.
void AddImage(FuzzedDataProvider& in, Page& page, std::deque<std::vector<uint8_t>>& pixels, int serial) {
    const bool crop = in.ConsumeIntegralInRange<int>(0, 3) == 0;
    const VPC_AREA area = crop ? Area(in) : VPC_AREA{0, 0, 0, 0};
    const ImageData::Enum_ImageRotateMode rotate = Rotation(in);
    if (in.ConsumeIntegralInRange<int>(0, 3) != 0) {
        int sample = 0;
        const VPC_String path(FileFor(in, sample, serial).c_str());
        if (crop) {
            page.Add(FileImageData(path, area, rotate));
        } else {
            page.Add(FileImageData(path, rotate));
        }
        return;
    }
    const uint32_t width = in.ConsumeIntegralInRange<uint32_t>(0, kMaxBufferSide);
    const uint32_t height = in.ConsumeIntegralInRange<uint32_t>(0, kMaxBufferSide);
    const auto space = static_cast<BufferImageData::ColorSpace>(in.ConsumeIntegralInRange<int>(0, 9));
    // The size is that of the bytes there are, which may be fewer than the
    // rows need.
    pixels.push_back(
        in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4 * 4 * kMaxBufferSide * 8)));
    std::vector<uint8_t>& rows = pixels.back();
    if (rows.empty()) rows.push_back(0);
    const auto size = static_cast<uint32_t>(rows.size());
    if (crop) {
        page.Add(BufferImageData(rows.data(), size, width, height, space, area, rotate));
    } else {
        page.Add(BufferImageData(rows.data(), size, width, height, space, rotate));
    }
}

void AddDocuments(FuzzedDataProvider& in, DocumentSet& documents, std::deque<std::vector<uint8_t>>& pixels,
                  int pdlType) {
    const bool direct = pdlType == PDLType::PDLTYPE_DIRECTPRINT;
    const int most = pdlType == PDLType::PDLTYPE_FAX ? kMaxFaxDocuments : kMaxDocuments;
    const int count = in.ConsumeIntegralInRange<int>(direct ? 1 : 0, most);
    int serial = 0;
    for (int d = 0; d < count; ++d) {
        if (direct) {
            int sample = 0;
            const std::string path = in.ConsumeIntegralInRange<int>(0, 15) == 0
                                         ? g_work + "/missing.pdf"
                                         : FileFor(in, sample, serial++);
            auto type = kSamples[sample].type;
            if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
                type =
                    static_cast<DirectPrintDoc::Enum_DirectPrintType>(in.ConsumeIntegralInRange<int>(-1, 6));
            documents.Add(DirectPrintDoc(VPC_String(path.c_str()), type, in.ConsumeIntegral<uint32_t>(),
                                         in.ConsumeIntegral<uint32_t>()));
            continue;
        }
        Page page;
        const int images = in.ConsumeIntegralInRange<int>(0, kMaxImagesPerPage);
        for (int i = 0; i < images; ++i) AddImage(in, page, pixels, serial++);
        documents.Add(page);
    }
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A FAX page file: one single-page bi-level Group 4 TIFF, read by libtiff.
bool IsFaxPage(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (tif == nullptr) return false;
    uint16_t compression = 0, bits = 0;
    uint32_t width = 0;
    const bool ok = TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression) &&
                    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits) &&
                    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) && compression == COMPRESSION_CCITTFAX4 &&
                    bits == 1 && width > 0 && !TIFFReadDirectory(tif);
    TIFFClose(tif);
    return ok;
}

// What a job that answered 1 must have left behind.
void CheckComplete(int pdlType, const CountingOutputStream& out, const RecordingMonitor& monitor,
                   const std::string& faxFolder, const std::string& faxPrefix) {
    if (out.failed) Fail("a job whose stream failed answered 1");
    if (monitor.Count(IPrintingStatusMonitor::PRINTING_STATUSTYPE_ERROR) != 0 ||
        monitor.Count(IPrintingStatusMonitor::PRINTING_STATUSTYPE_CANCELED) != 0)
        Fail("a job that answered 1 sent an error or cancel notification");
    if (monitor.events.empty() ||
        monitor.events.back().type != IPrintingStatusMonitor::PRINTING_STATUSTYPE_END_JOB)
        Fail("a job that answered 1 did not end with the end-of-job notification");
    if (out.opens != 1 || out.closes < 1 || out.Buffered() != 0)
        Fail("a job that answered 1 left its stream open");
    const std::string uel(kUEL, kUELLength);
    switch (pdlType) {
        case PDLType::PDLTYPE_FAX:
            if (out.bytes != 0) Fail("a FAX job wrote to the stream");
            for (const RecordingMonitor::Event& e : monitor.events) {
                if (e.type != IPrintingStatusMonitor::PRINTING_STATUSTYPE_END_PAGE) continue;
                if (!IsFaxPage(faxFolder + "/" + faxPrefix + std::to_string(e.value)))
                    Fail("a FAX job that answered 1 lacks a page file");
            }
            break;
        case PDLType::PDLTYPE_VPL:
            if (!EndsWith(out.tail, "\x09" + uel)) Fail("a VPL job that answered 1 lacks its trailer");
            break;
        case PDLType::PDLTYPE_PCL3GUI:
            if (!EndsWith(out.tail, kPCL3GUITrailer)) Fail("a PCL3GUI job that answered 1 lacks its trailer");
            break;
        case PDLType::PDLTYPE_PCL6:
            if (!EndsWith(out.tail, uel)) Fail("a PCL XL job that answered 1 lacks its trailer");
            break;
        default:
            // Direct print frames each document; a job of no copies has none.
            if (out.bytes == 0 && monitor.Count(IPrintingStatusMonitor::PRINTING_STATUSTYPE_BEGIN_PAGE) == 0)
                break;
            if (out.head.compare(0, kUELLength, uel) != 0 || !EndsWith(out.tail, uel))
                Fail("a job that answered 1 is not framed by the UEL");
    }
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char two[4];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof(two), "%02x", c);
        text += two;
    }
    return text;
}

std::string Summary(int pdlType, int result, const CountingOutputStream& out,
                    const RecordingMonitor& monitor) {
    std::string text = "PDL type " + std::to_string(pdlType) + ", answer " + std::to_string(result) + ", " +
                       std::to_string(out.bytes) + " bytes, head " + Hex(out.head) + ", tail " +
                       Hex(out.tail) + ", notifications";
    for (const RecordingMonitor::Event& e : monitor.events)
        text += " " + std::to_string(e.type) + "/" + std::to_string(e.value);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The FAX composer prints a diagnostic line after every band on the
    // standard output; libFuzzer reports on the standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    // A refused job explains itself in the log; millions of them would
    // bury libFuzzer's own lines. VPC_FUZZ_LOG=1 keeps the log.
    const char* report = std::getenv("VPC_FUZZ_REPORT");
    g_report = report != nullptr && std::strcmp(report, "1") == 0;
    const char* keepLog = std::getenv("VPC_FUZZ_LOG");
    if (keepLog == nullptr || std::strcmp(keepLog, "1") != 0) vpc_android_log_set_sink(SilentLog, nullptr);
    LumImgLib::InstallSilentTIFFHandlers();
    for (const Sample& s : kSamples) {
        const std::string path = std::string(VPC_SOURCE_DIR) + "/" + s.path;
        std::vector<uint8_t> bytes;
        if (!ReadFile(path, bytes)) Fail("a sample image is missing");
        g_samplePaths.push_back(path);
        g_sampleBytes.push_back(bytes);
    }
    for (const char* t : kTables) g_tablePaths.push_back(std::string(VPC_SOURCE_DIR) + "/" + t);
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz_print_job_XXXXXX";
    if (mkdtemp(base.data()) == nullptr) Fail("no private folder");
    g_work = base;
    // Each input empties the folder; the process removes it as it exits.
    std::atexit([] {
        EmptyFolder(g_work);
        rmdir(g_work.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    FuzzedDataProvider in(data, size);

    PrintOptionSet options;
    int pdlType = -1;
    std::string faxFolder, faxPrefix;
    AddOptions(in, options, pdlType, faxFolder, faxPrefix);

    CountingOutputStream out;
    RecordingMonitor monitor;
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
        case 0:
            out.failure = CountingOutputStream::kWrite;
            break;
        case 1:
            out.failure = CountingOutputStream::kOpen;
            break;
        case 2:
            out.failure = CountingOutputStream::kClose;
            break;
        case 3:
            out.failure = CountingOutputStream::kConnect;
            break;
        case 4:
            monitor.cancelAt = 1;
            break;
        default:
            break;
    }
    out.failAt = in.ConsumeIntegralInRange<int>(1, kMaxFailAt);
    if (monitor.cancelAt != 0) monitor.cancelAt = in.ConsumeIntegralInRange<int>(1, kMaxFailAt);

    std::deque<std::vector<uint8_t>> pixels;  // the buffer images' rows, alive for the whole job
    DocumentSet documents;
    AddDocuments(in, documents, pixels, pdlType);

    int result = 0;
    bool composed = false;
    {
        PrintJob job(out, monitor, kJobMemoryLimit);
        monitor.job = &job;
        job.Prepare(options);
        result = job.Print(&documents);
        VelmoraPDLComposer::PDLComposer::IPDLComposer* composer = job.createPDLComposer();
        composed = composer != nullptr;
        delete composer;
        monitor.job = nullptr;
    }

    g_jobSummary = Summary(pdlType, result, out, monitor);
    if (g_report) std::fprintf(stderr, "job: %s\n", g_jobSummary.c_str());
    if (result == 1) {
        CheckComplete(pdlType, out, monitor, faxFolder, faxPrefix);
    } else if (result != 0) {
        Fail("a job answered neither 0 nor 1");
    } else if (composed) {
        if (monitor.Count(IPrintingStatusMonitor::PRINTING_STATUSTYPE_ERROR) == 0 &&
            monitor.Count(IPrintingStatusMonitor::PRINTING_STATUSTYPE_CANCELED) == 0)
            Fail("a job that answered 0 sent no error or cancel notification");
    } else if (monitor.events.size() != 1) {
        Fail("a job without a composer notified more than its start");
    }
    EmptyFolder(g_work);
    return 0;
}
