// Whole jobs of every composer, as the JNI entry runs them: a PrintJob with
// the entry's memory limit over small pages of a picture in memory (or
// document files for direct print), each job several bands and pages long,
// so that the cancel and output-failure tests can stop it anywhere. The
// VPL jobs use the bundled stand-in colour tables; the FAX jobs write their
// page files into a folder of their own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "composer/job/PrintJob.h"
#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/Page.h"
#include "memory_output_stream.h"
#include "status_recorder.h"
#include "temp_path.h"

namespace vpc_test {

using VelmoraPDLComposer::PrintJob;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PageData::BufferImageData;
using VelmoraPDLComposer::PageData::DirectPrintDoc;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::ImageData;
using VelmoraPDLComposer::PageData::Page;
using VelmoraPDLComposer::PrintOptionAttribute::PrintOptionSet;
using Events = std::vector<StatusRecorder::Event>;

constexpr uint32_t kJobMemoryLimit = 10000000;  // what the JNI entry hands every job

// An RGB picture, rows padded to 4 bytes: a colour ramp across, darker
// bands down, and a black frame, so that every band holds ink and no
// band compresses to nothing.
struct WholeJobPicture {
    uint32_t width, height;
    std::vector<unsigned char> pixels;

    WholeJobPicture(uint32_t w, uint32_t h) : width(w), height(h), pixels(size_t{(w * 3 + 3) / 4 * 4} * h) {
        const size_t stride = (w * 3 + 3) / 4 * 4;
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                unsigned char* p = &pixels[y * stride + x * 3];
                const bool frame = x < 8 || y < 8 || x + 8 >= w || y + 8 >= h;
                const unsigned shade = (y / 32) % 2 == 0 ? 255 : 160;
                p[0] = frame ? 0 : static_cast<unsigned char>(x * 255 / w * shade / 255);
                p[1] = frame ? 0 : static_cast<unsigned char>((w - x) * 255 / w * shade / 255);
                p[2] = frame ? 0 : static_cast<unsigned char>(y * 255 / h);
            }
        }
    }
};

// The picture on each of `pages` pages.
inline DocumentSet PicturePages(const WholeJobPicture& picture, int pages) {
    DocumentSet documents;
    for (int i = 0; i < pages; ++i) {
        Page page;
        EXPECT_TRUE(page.Add(BufferImageData(
            picture.pixels.data(), static_cast<uint32_t>(picture.pixels.size()), picture.width,
            picture.height, BufferImageData::COLORSPACE_RGB, ImageData::IMAGE_ROTATE_0)));
        EXPECT_TRUE(documents.Add(page));
    }
    return documents;
}

// A folder of the test's own, removed with everything in it.
class JobFolder {
  public:
    explicit JobFolder(const std::string& name) : m_path(UniqueTempPath(name)) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~JobFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;
    const std::string& Path() const { return m_path; }
    // Removes what the last job left.
    void Empty() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            std::filesystem::remove_all(entry);
    }

  private:
    std::string m_path;
};

// One job to run again and again: its name, options and documents.
struct WholeJob {
    std::string name;
    PrintOptionSet options;
    DocumentSet documents;
};

namespace whole_job_detail {
using namespace VelmoraPDLComposer::PrintOptionAttribute;

inline void AddPaper(PrintOptionSet& options, Media::Enum_MediaSize size, int32_t width, int32_t height) {
    EXPECT_TRUE(options.Add(
        Media(size, Media::MEDIATYPE_NORMAL, VPC_SIZE{width, height}, VPC_MARGIN{50, 50, 50, 50}, 0)));
}
}  // namespace whole_job_detail

// Colour (or not) A5 at 300 dpi in PCL XL with the compression given,
// `pages` pages of the picture.
inline WholeJob PclXlJob(const WholeJobPicture& picture, int compression, bool colour, int pages) {
    using namespace whole_job_detail;
    WholeJob job{
        std::string("PCL XL compression ") + std::to_string(compression) + (colour ? " colour" : " mono"),
        {},
        PicturePages(picture, pages)};
    EXPECT_TRUE(job.options.Add(Chromaticity(colour ? 1 : 0)));
    AddPaper(job.options, Media::MEDIASIZE_A5, 1748, 2480);
    EXPECT_TRUE(job.options.Add(Resolution(300, 300)));
    EXPECT_TRUE(job.options.Add(JobName("whole job")));
    EXPECT_TRUE(job.options.Add(PDLType(
        PDLType::PDLTYPE_PCL6, PCL6TypeInfo(static_cast<PCL6TypeInfo::Enum_CompressionType>(compression)))));
    return job;
}

// Colour A5 at 300 dpi in VPL of the version and compression given, with
// the bundled colour tables.
inline WholeJob VplJob(const WholeJobPicture& picture, int version, int compression, int pages) {
    using namespace whole_job_detail;
    WholeJob job{"VPL " + std::to_string(version) + " compression " + std::to_string(compression),
                 {},
                 PicturePages(picture, pages)};
    EXPECT_TRUE(job.options.Add(Chromaticity(1)));
    AddPaper(job.options, Media::MEDIASIZE_A5, 1748, 2480);
    EXPECT_TRUE(job.options.Add(Resolution(300, 300)));
    EXPECT_TRUE(job.options.Add(JobName("whole job")));
    const std::string tables = std::string(VPC_SAMPLES_DIR) + "/colour/standin.cts";
    EXPECT_TRUE(
        job.options.Add(PDLType(PDLType::PDLTYPE_VPL, VPLTypeInfo(tables.c_str(), version, compression, 0))));
    return job;
}

// Colour (or not) A5 at 300 dpi in PCL3GUI.
inline WholeJob Pcl3guiJob(const WholeJobPicture& picture, bool colour, int pages) {
    using namespace whole_job_detail;
    WholeJob job{std::string("PCL3GUI") + (colour ? " colour" : " mono"), {}, PicturePages(picture, pages)};
    EXPECT_TRUE(job.options.Add(Chromaticity(colour ? 1 : 0)));
    AddPaper(job.options, Media::MEDIASIZE_A5, 1748, 2480);
    EXPECT_TRUE(job.options.Add(Resolution(300, 300)));
    EXPECT_TRUE(job.options.Add(JobName("whole job")));
    EXPECT_TRUE(job.options.Add(PDLType(PDLType::PDLTYPE_PCL3GUI)));
    return job;
}

// A4 FAX pages of the picture, standard quality, into `folder` as P1, P2...
inline WholeJob FaxJob(const WholeJobPicture& picture, const std::string& folder, int pages) {
    using namespace whole_job_detail;
    WholeJob job{"FAX", {}, PicturePages(picture, pages)};
    AddPaper(job.options, Media::MEDIASIZE_A4, 2480, 3507);
    EXPECT_TRUE(job.options.Add(PDLType(PDLType::PDLTYPE_FAX, FAXTypeInfo(FAXTypeInfo::QUALITYTYPE_STANDARD,
                                                                          VPC_String(folder.c_str()), "P"))));
    return job;
}

// Direct print of the given document files, as PDF, pages 1 to 3.
inline WholeJob DirectPrintJob(const std::vector<std::string>& files) {
    using namespace whole_job_detail;
    WholeJob job{"direct print", {}, {}};
    EXPECT_TRUE(job.options.Add(Chromaticity(1)));
    AddPaper(job.options, Media::MEDIASIZE_A4, 2480, 3508);
    EXPECT_TRUE(job.options.Add(JobName("whole job")));
    EXPECT_TRUE(job.options.Add(PDLType(PDLType::PDLTYPE_DIRECTPRINT)));
    for (const std::string& file : files)
        EXPECT_TRUE(job.documents.Add(
            DirectPrintDoc(VPC_String(file.c_str()), DirectPrintDoc::DIRECTPRINT_TYPE_PDF, 1, 3)));
    return job;
}

// A document file of `size` bytes that differ from those of other seeds.
inline std::string MakeDocumentFile(const std::string& folder, const std::string& name, size_t size,
                                    unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Runs the job as the JNI entry does; 1 or 0 as Print answers.
inline int RunWholeJob(const WholeJob& job, VelmoraPDLComposer::DataStream::IOutputStream& stream,
                       StatusRecorder& status, PrintJob** running = nullptr) {
    PrintJob printJob(stream, status, kJobMemoryLimit);
    if (running != nullptr) *running = &printJob;
    printJob.Prepare(job.options);
    const int result = printJob.Print(&job.documents);
    if (running != nullptr) *running = nullptr;
    return result;
}

// 1000 x 400 pixels: PCL XL sends it in five bands of 87 rows; the frame
// buffer composers paint the page it is fitted to in their own bands
// (19 of them on an A5 VPL page).
inline const WholeJobPicture& JobPicture() {
    static const WholeJobPicture picture(1000, 400);
    return picture;
}

// A job of every composer and its variants, made in `folder` (which holds
// the direct-print files and the FAX pages). The names are test names.
struct WholeJobKind {
    const char* name;
    WholeJob (*make)(const std::string& folder);
    bool banded;  // sent band by band; else image by image or document by document
};
inline const std::vector<WholeJobKind>& StreamJobKinds() {
    static const std::vector<WholeJobKind> kinds = {
        {"PclXlRle", [](const std::string&) { return PclXlJob(JobPicture(), 4, true, 2); }, true},
        {"PclXlDeltaRowMono", [](const std::string&) { return PclXlJob(JobPicture(), 1, false, 2); }, true},
        {"PclXlJpegBands", [](const std::string&) { return PclXlJob(JobPicture(), 2, true, 2); }, true},
        {"PclXlJpegImage", [](const std::string&) { return PclXlJob(JobPicture(), 3, true, 2); }, false},
        {"Vpl3Jbig", [](const std::string&) { return VplJob(JobPicture(), 3, 3, 2); }, true},
        {"Vpl3Lzw", [](const std::string&) { return VplJob(JobPicture(), 3, 1, 2); }, true},
        {"Vpl2JbigPackets", [](const std::string&) { return VplJob(JobPicture(), 2, 2, 2); }, true},
        {"Vpl2Lzw", [](const std::string&) { return VplJob(JobPicture(), 2, 1, 2); }, true},
        {"Vpl1FrameTiff", [](const std::string&) { return VplJob(JobPicture(), 1, 4, 2); }, true},
        {"Vpl1Lzw", [](const std::string&) { return VplJob(JobPicture(), 1, 1, 2); }, true},
        {"Pcl3guiColour", [](const std::string&) { return Pcl3guiJob(JobPicture(), true, 2); }, true},
        {"Pcl3guiMono", [](const std::string&) { return Pcl3guiJob(JobPicture(), false, 2); }, true},
        {"DirectPrint",
         [](const std::string& folder) {
             return DirectPrintJob({MakeDocumentFile(folder, "a.pdf", 25000, 1),
                                    MakeDocumentFile(folder, "b.pdf", 30000, 2),
                                    MakeDocumentFile(folder, "c.pdf", 20000, 3)});
         },
         false},
    };
    return kinds;
}
inline WholeJob MakeFaxJob(const std::string& folder) {
    return FaxJob(JobPicture(), folder, 2);
}
inline std::string JobKindName(const ::testing::TestParamInfo<WholeJobKind>& info) {
    return info.param.name;
}

// The job run once without trouble: what the tests compare with.
struct SoundJob {
    MemoryOutputStream stream;
    StatusRecorder status;
    int result;  // after the two above, which it fills
    explicit SoundJob(const WholeJob& job) : result(RunWholeJob(job, stream, status)) {}
};

// A test of every job kind, with a folder of its own for the files.
class WholeJobKindTest : public ::testing::TestWithParam<WholeJobKind> {
  protected:
    WholeJobKindTest() : m_folder("whole_job") {}
    JobFolder m_folder;
};

// Every n from 1 to `count`, or, when there are more than `most`, the
// first and last few and an even spread between them.
inline std::vector<int> FailurePoints(int count, int most = 40) {
    std::vector<int> points;
    if (count <= most) {
        for (int n = 1; n <= count; ++n) points.push_back(n);
        return points;
    }
    const int edge = 6;
    for (int n = 1; n <= edge; ++n) points.push_back(n);
    const int inner = most - 2 * edge;
    for (int i = 1; i <= inner; ++i)
        points.push_back(edge + static_cast<int>(int64_t{count - 2 * edge} * i / (inner + 1)));
    for (int n = count - edge + 1; n <= count; ++n) points.push_back(n);
    return points;
}

}  // namespace vpc_test
