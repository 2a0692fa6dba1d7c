// The PCL XL composer, read back by the tests' own PCL XL reader: whole jobs
// for each compression type are tokenised, the operator order checked, the
// RLE, delta-row and JPEG blocks decoded (libjpeg) and each image's rows
// compared with its source; where each image lands on the page; the JPEG
// file passed through byte for byte; and the refusals and failures with
// their status notifications.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pclxl_reader.h"
// The image files of the image reader's tests, made with each format's own library.
#include "composer/common/VPC_String.h"
#include "composer/composers/pclxl/CalcTotalSize_IOStream.h"
#include "composer/composers/pclxl/PCL6Composer.h"
#include "composer/options/Media.h"
#include "composer/options/PDLType.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/CustomImageData.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/IImageDataController.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/PrintDataController.h"
#include "imagelib/reader/ImageReader.h"
#include "memory_output_stream.h"
#include "status_recorder.h"
#include "temp_path.h"
#include "tests/imagelib/reader/encoded_files.h"
#include "tests/imagelib/reader/fake_decoder.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::IImageDataController;
using VelmoraPDLComposer::VPC_AREA;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PageData::BufferImageData;
using VelmoraPDLComposer::PageData::CustomImageData;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::FileImageData;
using VelmoraPDLComposer::PageData::ImageData;
using VelmoraPDLComposer::PageData::IPageData;
using VelmoraPDLComposer::PageData::Page;
using VelmoraPDLComposer::PageData::PrintDataController;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::PCL6Composer;
using Bytes = std::vector<uint8_t>;
using Events = std::vector<vpc_test::StatusRecorder::Event>;
using reader_test::Picture;

constexpr int kStatusProgress = 3;
constexpr int kStatusError = 7;

// --- Jobs. ---

struct JobSettings {
    int compression = PCL6TypeInfo::COMPRESSIONTYPE_RLE;
    bool colour = true;
    bool resolution = true;  // 600 x 600 dpi, or no Resolution option
    bool landscape = false;
    int duplex = -1;  // no Duplex option
    int copies = 0;   // no Copies option
    int collate = 0;  // no Collate option
    bool media = true;
    bool chromaticity = true;
    int mediaType = Media::MEDIATYPE_NORMAL;
};

void Fill(PrintOptionSet& options, const JobSettings& settings) {
    if (settings.chromaticity) options.Add(Chromaticity(settings.colour ? 1 : 0));
    if (settings.media)
        options.Add(Media(Media::MEDIASIZE_A4, settings.mediaType, VPC_SIZE{2480, 3508},
                          VPC_MARGIN{50, 50, 50, 50}, 0));
    if (settings.resolution) options.Add(Resolution(600, 600));
    options.Add(Orientation(settings.landscape ? Orientation::ORIENTATION_LANDSCAPE
                                               : Orientation::ORIENTATION_PORTRAIT));
    options.Add(PDLType(PDLType::PDLTYPE_PCL6,
                        PCL6TypeInfo(static_cast<PCL6TypeInfo::Enum_CompressionType>(settings.compression))));
    if (settings.duplex >= 0) options.Add(Duplex(settings.duplex));
    if (settings.copies > 0) options.Add(Copies(static_cast<uint16_t>(settings.copies)));
    if (settings.collate > 0) options.Add(Collate(settings.collate));
}

// The composer with its laid-out pages in view: where the layout put each
// image is what the printed page must show.
class InspectedComposer : public PCL6Composer {
  public:
    using PCL6Composer::PCL6Composer;
    const DocumentSet& LaidOut() const { return m_documentSet; }
};

struct ImageCopy {
    void operator()(ImageData* image) const {
        if (image != nullptr) image->ReleaseAlloc();
    }
};
using LaidImage = std::unique_ptr<ImageData, ImageCopy>;

struct JobRun {
    int result = 0;
    Bytes bytes;
    Events events;
    int opens = 0;
    pclxl::Job job;
    std::vector<LaidImage> laid;  // every laid-out image, page by page

    bool HasError(long code) const {
        for (const auto& e : events)
            if (e.first == kStatusError && e.second == code) return true;
        return false;
    }
    bool HasAnyError() const {
        for (const auto& e : events)
            if (e.first == kStatusError) return true;
        return false;
    }
    std::vector<long> Progress() const {
        std::vector<long> values;
        for (const auto& e : events)
            if (e.first == kStatusProgress) values.push_back(e.second);
        return values;
    }
};

// A memory stream that runs `onFlush` before each block it sends.
class HookedStream : public vpc_test::MemoryOutputStream {
  public:
    std::function<void(const HookedStream&)> onFlush;
    bool Flush() override {
        if (onFlush) onFlush(*this);
        return MemoryOutputStream::Flush();
    }
};

JobRun RunJob(const JobSettings& settings, const DocumentSet& documents,
              const std::function<void(HookedStream&)>& configure = nullptr) {
    PrintOptionSet options;
    Fill(options, settings);
    HookedStream stream;
    if (configure) configure(stream);
    vpc_test::StatusRecorder recorder;
    std::atomic<int32_t> continueFlag{1};
    JobRun run;
    {
        InspectedComposer composer(options, stream, continueFlag, recorder);
        run.result = composer.generate(documents);
        auto* pages = composer.LaidOut().CreateIterator();
        while (pages != nullptr && pages->HasNext()) {
            const auto* page = static_cast<const Page*>(pages->Next());
            auto* data = page->CreateIterator();
            while (data != nullptr && data->HasNext()) {
                const IPageData* d = data->Next();
                if (d->GetPageDataType() == IPageData::PAGEDATA_TYPE_IMAGE)
                    run.laid.emplace_back(static_cast<const ImageData*>(d)->CopyAlloc());
            }
            VelmoraPDLComposer::PageData::DeleteIterator(data);
        }
        VelmoraPDLComposer::PageData::DeleteIterator(pages);
    }
    run.bytes = stream.Bytes();
    run.events = recorder.Events();
    run.opens = stream.OpenCalls();
    if (run.result == 1) run.job = pclxl::ReadJob(run.bytes);
    return run;
}

// A job that printed and reads back without a fault.
void ExpectClean(const JobRun& run, const std::string& name) {
    EXPECT_EQ(run.result, 1) << name;
    EXPECT_FALSE(run.HasAnyError()) << name;
    for (const std::string& e : run.job.errors) ADD_FAILURE() << name << ": " << e;
}

DocumentSet OnePage(const ImageData& image) {
    Page page;
    EXPECT_TRUE(page.Add(image));
    DocumentSet documents;
    EXPECT_TRUE(documents.Add(page));
    return documents;
}

// --- Pictures. ---

// Gradients with a little texture and a hard edge: smooth enough for JPEG,
// varied enough that every row and column differs.
Picture MakePicture(uint32_t width, uint32_t height, LumImgLib::ColorSpace space = LumImgLib::ColorSpaceRGB,
                    uint32_t seed = 1) {
    Picture p(LumImgLib::ImageFormat(space, 8, 4), width, height);
    const uint32_t channels = LumImgLib::GetChannels(space);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t c = 0; c < channels; ++c) {
                int v = int((x * (90 + 40 * c)) / width + (y * (140 - 30 * c)) / height) +
                        int((x * 7 + y * 3 + seed) % 9);
                if ((x / 17 + y / 11) % 4 == 0) v += 60;
                p.pixel(x, y)[c] = uint8_t(v > 255 ? 255 : v);
            }
        }
    }
    return p;
}

BufferImageData BufferImage(const Picture& p,
                            BufferImageData::ColorSpace space = BufferImageData::COLORSPACE_RGB,
                            ImageData::Enum_ImageRotateMode rotate = ImageData::IMAGE_ROTATE_0,
                            const VPC_AREA* crop = nullptr) {
    if (crop != nullptr)
        return BufferImageData(p.bytes.data(), uint32_t(p.bytes.size()), p.width, p.height, space, *crop,
                               rotate);
    return BufferImageData(p.bytes.data(), uint32_t(p.bytes.size()), p.width, p.height, space, rotate);
}

// The rows of the window (x, y, w, h) of an RGB picture, unpadded, as RGB
// or as gray by the library's rule (77 R + 150 G + 29 B + 128) / 256.
Bytes CropRows(const Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool gray) {
    Bytes out;
    for (uint32_t r = y; r < y + h; ++r) {
        for (uint32_t c = x; c < x + w; ++c) {
            const uint8_t* px = p.pixel(c, r);
            if (gray) {
                out.push_back(uint8_t((77 * px[0] + 150 * px[1] + 29 * px[2] + 128) / 256));
            } else {
                out.insert(out.end(), px, px + 3);
            }
        }
    }
    return out;
}

struct Difference {
    int max = 0;
    double mean = 0;
};

Difference Compare(const Bytes& a, const Bytes& b) {
    Difference d;
    if (a.size() != b.size() || a.empty()) return Difference{256, 256};
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int diff = std::abs(int(a[i]) - int(b[i]));
        d.max = std::max(d.max, diff);
        sum += diff;
    }
    d.mean = sum / double(a.size());
    return d;
}

// The picture's meaningful rows as they came from the image, or close to
// them for JPEG data.
void ExpectRows(const pclxl::Image& image, const Bytes& expected, bool exact, const std::string& name) {
    if (exact) {
        EXPECT_TRUE(image.pixels == expected) << name;
    } else {
        const Difference d = Compare(image.pixels, expected);
        EXPECT_LE(d.mean, 2.5) << name;
        EXPECT_LE(d.max, 48) << name;
    }
}

// The image's four corners on the page span exactly the draw area.
void ExpectOnDrawArea(const pclxl::Image& image, const VPC_AREA& area, const std::string& name) {
    const double xs[4] = {image.originX, image.originX + image.widthAxisX, image.originX + image.heightAxisX,
                          image.originX + image.widthAxisX + image.heightAxisX};
    const double ys[4] = {image.originY, image.originY + image.widthAxisY, image.originY + image.heightAxisY,
                          image.originY + image.widthAxisY + image.heightAxisY};
    EXPECT_DOUBLE_EQ(*std::min_element(xs, xs + 4), area.x) << name;
    EXPECT_DOUBLE_EQ(*std::min_element(ys, ys + 4), area.y) << name;
    EXPECT_DOUBLE_EQ(*std::max_element(xs, xs + 4), area.x + area.width) << name;
    EXPECT_DOUBLE_EQ(*std::max_element(ys, ys + 4), area.y + area.height) << name;
}

// Rows per band of a source `width` pixels wide: 256 KiB of 24-bit rows, at
// least 64.
uint32_t BandHeight(uint32_t width) {
    const uint32_t row = (width * 24 + 31) / 32 * 4;
    return std::max<uint32_t>(64, 262144 / row);
}

// A file in the test temporary folder, removed with the object.
class TempFile {
  public:
    TempFile(const std::string& name, const Bytes& bytes) : path(vpc_test::UniqueTempPath(name)) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string path;
};

// --- Banded images. ---

TEST(PCL6Composer, BandedImagesReadBackAsTheirSourceRows) {
    struct Case {
        const char* name;
        int compression;
        bool colour;
        uint32_t width, height;
        bool grayBuffer;  // a gray buffer image instead of an RGB one
        ImageData::Enum_ImageRotateMode rotate;
        bool cropped;
        VPC_AREA crop;  // in the turned image's coordinates
    };
    const Case cases[] = {
        {"RGB, odd width, RLE",
         PCL6TypeInfo::COMPRESSIONTYPE_RLE,
         true,
         37,
         23,
         false,
         ImageData::IMAGE_ROTATE_0,
         false,
         {}},
        {"monochrome delta row: gray rows",
         PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW,
         false,
         37,
         23,
         false,
         ImageData::IMAGE_ROTATE_0,
         false,
         {}},
        {"RGB delta row, 87-row bands",
         PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW,
         true,
         1000,
         300,
         false,
         ImageData::IMAGE_ROTATE_0,
         false,
         {}},
        {"RGB JPEG bands",
         PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND,
         true,
         101,
         130,
         false,
         ImageData::IMAGE_ROTATE_180,
         false,
         {}},
        {"monochrome JPEG bands stay RGB",
         PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND,
         false,
         64,
         70,
         false,
         ImageData::IMAGE_ROTATE_0,
         false,
         {}},
        {"gray buffer, monochrome RLE",
         PCL6TypeInfo::COMPRESSIONTYPE_RLE,
         false,
         45,
         70,
         true,
         ImageData::IMAGE_ROTATE_270,
         false,
         {}},
        {"cropped and turned 90, RLE", PCL6TypeInfo::COMPRESSIONTYPE_RLE, true, 90, 61, false,
         ImageData::IMAGE_ROTATE_90, true, VPC_AREA{10, 5, 50, 40}},
        {"crop reaching past the image, delta row", PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW, true, 50, 40,
         false, ImageData::IMAGE_ROTATE_0, true, VPC_AREA{30, 20, 40, 40}},
        {"crop reaching past the image, turned, JPEG bands", PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND, true,
         50, 40, false, ImageData::IMAGE_ROTATE_90, true, VPC_AREA{5, 30, 20, 30}},
    };
    for (const Case& c : cases) {
        const Picture rgb = MakePicture(c.width, c.height);
        const Picture gray = MakePicture(c.width, c.height, LumImgLib::ColorSpaceGray);
        const Picture& source = c.grayBuffer ? gray : rgb;
        const BufferImageData image = BufferImage(
            source, c.grayBuffer ? BufferImageData::COLORSPACE_GRAY : BufferImageData::COLORSPACE_RGB,
            c.rotate, c.cropped ? &c.crop : nullptr);
        JobSettings settings;
        settings.compression = c.compression;
        settings.colour = c.colour;
        const JobRun run = RunJob(settings, OnePage(image));
        ExpectClean(run, c.name);
        ASSERT_EQ(run.job.pages.size(), 1u) << c.name;
        ASSERT_EQ(run.job.pages[0].images.size(), 1u) << c.name;
        ASSERT_EQ(run.laid.size(), 1u) << c.name;
        const pclxl::Image& out = run.job.pages[0].images[0];
        const ImageData& laid = *run.laid[0];

        // The rows of the crop window, clamped to the image, unturned; the
        // printer turns them.
        uint32_t x = 0, y = 0, w = c.width, h = c.height;
        if (c.cropped) {
            const VPC_AREA pre = laid.GetPreRotateCropArea();
            x = uint32_t(pre.x), y = uint32_t(pre.y);
            w = std::min<uint32_t>(uint32_t(pre.width), c.width - x);
            h = std::min<uint32_t>(uint32_t(pre.height), c.height - y);
        }
        const bool rgbRows = c.colour || c.compression == PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND;
        EXPECT_EQ(out.colorSpace, rgbRows ? 2 : 1) << c.name;
        EXPECT_EQ(out.sourceWidth, w) << c.name;
        EXPECT_EQ(out.sourceHeight, h) << c.name;
        Bytes expected;
        if (c.grayBuffer) {
            const Bytes g = gray.pixels();
            expected = rgbRows ? Bytes() : g;
        } else {
            expected = CropRows(rgb, x, y, w, h, !rgbRows);
        }
        ExpectRows(out, expected, c.compression != PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND, c.name);

        // Every block is of the job's compression and, but the last, a full band.
        const uint32_t band = BandHeight(c.width);
        for (size_t b = 0; b < out.blockHeights.size(); ++b) {
            EXPECT_EQ(out.blockCompressions[b],
                      c.compression == PCL6TypeInfo::COMPRESSIONTYPE_RLE        ? pclxl::kRLE
                      : c.compression == PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW ? pclxl::kDeltaRow
                                                                                : pclxl::kJPEG)
                << c.name;
            if (b + 1 < out.blockHeights.size()) {
                EXPECT_EQ(out.blockHeights[b], band) << c.name;
            }
        }

        // Turned by the printer onto the draw area, at the destination size.
        const VPC_SIZE dest = laid.GetPrintLayoutInfo()->GetSizeDestImage();
        const bool turned = c.rotate == ImageData::IMAGE_ROTATE_90 || c.rotate == ImageData::IMAGE_ROTATE_270;
        EXPECT_EQ(out.destWidth, uint32_t(turned ? dest.height : dest.width)) << c.name;
        EXPECT_EQ(out.pageAngle, -int(c.rotate)) << c.name;
        ExpectOnDrawArea(out, laid.GetPrintLayoutInfo()->GetDrawArea(), c.name);
        EXPECT_FALSE(out.clipped) << c.name;
    }
}

TEST(PCL6Composer, ARowBandOf1000PixelsHolds87Rows) {
    const Picture p = MakePicture(1000, 300);
    const JobRun run = RunJob(JobSettings(), OnePage(BufferImage(p)));
    ExpectClean(run, "1000 wide");
    ASSERT_EQ(run.job.pages.size(), 1u);
    EXPECT_EQ(run.job.pages[0].images[0].blockHeights, (std::vector<uint32_t>{87, 87, 87, 39}));
}

// An image the layout shrinks both ways comes scaled by the controller; the
// image declares the rows it really gets, at 64 rows a band.
TEST(PCL6Composer, AShrunkImageDeclaresTheControllersRows) {
    const Picture p = MakePicture(5200, 90);
    const BufferImageData image = BufferImage(p);
    JobSettings settings;
    settings.compression = PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW;
    const JobRun run = RunJob(settings, OnePage(image));
    ExpectClean(run, "shrunk");
    ASSERT_EQ(run.job.pages.size(), 1u);
    const pclxl::Image& out = run.job.pages[0].images[0];
    const VPC_SIZE dest = run.laid[0]->GetPrintLayoutInfo()->GetSizeDestImage();
    ASSERT_LT(uint32_t(dest.width), p.width);
    ASSERT_LT(uint32_t(dest.height), p.height);
    EXPECT_EQ(out.sourceWidth, uint32_t(dest.width));
    EXPECT_EQ(out.sourceHeight, uint32_t(dest.height));
    EXPECT_EQ(out.blockHeights[0], std::min<uint32_t>(64, out.sourceHeight));

    // The same rows as the image controller's raw delivery.
    PrintOptionSet options;
    Fill(options, settings);
    PrintDataController controller;
    ASSERT_EQ(controller.OpenData(*run.laid[0], options), 0);
    ASSERT_EQ(controller.InitData(*run.laid[0], 0, 1, 0), 0);
    const uint32_t rowBytes = (out.sourceWidth * 3 + 3) / 4 * 4;
    Bytes rows(size_t(rowBytes) * out.sourceHeight);
    uint32_t got = 0;
    ASSERT_EQ(controller.ExtractImageToRGBRawData(*run.laid[0], 0, out.sourceHeight, rows.data(), got), 0);
    ASSERT_EQ(got, out.sourceHeight);
    Bytes expected;
    for (uint32_t r = 0; r < got; ++r)
        expected.insert(expected.end(), rows.begin() + long(r) * rowBytes,
                        rows.begin() + long(r) * rowBytes + out.sourceWidth * 3);
    EXPECT_TRUE(out.pixels == expected);
}

// --- The job's commands. ---

TEST(PCL6Composer, OneImageJobInTheOrderOfTheProtocol) {
    const Picture p = MakePicture(40, 30);
    const JobRun run = RunJob(JobSettings(), OnePage(BufferImage(p)));
    ExpectClean(run, "one image");
    const std::vector<std::string> pjl = {"@PJL SET COPIES=1",        "@PJL SET JOBNAME=\"Lumeryx\"",
                                          "@PJL SET COLORMODE=COLOR", "@PJL SET RENDERMODE=COLOR",
                                          "@PJL SET PAPERTYPE=OFF",   "@PJL SET RESOLUTION=600",
                                          "@PJL SET BITSPERPIXEL=1",  "@PJL ENTER LANGUAGE=PCLXL"};
    EXPECT_EQ(run.job.pjlLines, pjl);
    std::string ops;
    for (const pclxl::Command& c : run.job.commands) ops += std::string(pclxl::OperatorName(c.op)) + " ";
    EXPECT_EQ(ops,
              "BeginSession OpenDataSource BeginPage SetPageDefaultCTM SetPageOrigin SetPageRotation SetROP "
              "SetCursor "
              "SetColorSpace BeginImage ReadImage EndImage EndPage CloseDataSource EndSession ");
    EXPECT_EQ(run.job.unitsX, 600);
    EXPECT_TRUE(run.job.endsWithUEL);
    const auto& cmds = run.job.commands;
    EXPECT_EQ(pclxl::detail::Int(cmds[1].Find(pclxl::kDataOrg)), 1u);
    EXPECT_EQ(pclxl::detail::Int(cmds[2].Find(pclxl::kMediaSize)), 2u);  // eA4Paper
    EXPECT_EQ(pclxl::detail::Int(cmds[6].Find(pclxl::kROP3)), 252u);
    const VPC_AREA area = run.laid[0]->GetPrintLayoutInfo()->GetDrawArea();
    EXPECT_EQ(cmds[4].Find(pclxl::kPageOrigin)->numbers,
              (std::vector<double>{double(area.x), double(area.y)}));
    EXPECT_EQ(run.job.pages[0].copies, 1u);
}

TEST(PCL6Composer, WithoutAResolutionOptionTheSessionIs600) {
    JobSettings settings;
    settings.resolution = false;
    const JobRun run = RunJob(settings, OnePage(BufferImage(MakePicture(20, 20))));
    ExpectClean(run, "no resolution");
    EXPECT_EQ(run.job.unitsX, 600);
    EXPECT_EQ(run.job.unitsY, 600);
    EXPECT_TRUE(run.job.HasPJL("@PJL SET RESOLUTION=600"));
}

TEST(PCL6Composer, DuplexBlankPagesAndPageCopies) {
    const Picture p = MakePicture(20, 20);
    // Two passes over a one-page document: the second starts on a new sheet,
    // so a blank back comes between.
    JobSettings collated;
    collated.duplex = Duplex::DUPLEX_LONG_EDGE;
    collated.copies = 2;
    collated.collate = Collate::COLLATE_SET_COPIES;
    const JobRun twoPasses = RunJob(collated, OnePage(BufferImage(p)));
    ExpectClean(twoPasses, "collated duplex");
    ASSERT_EQ(twoPasses.job.pages.size(), 3u);
    EXPECT_EQ(twoPasses.job.pages[0].images.size(), 1u);
    EXPECT_TRUE(twoPasses.job.pages[1].images.empty());
    EXPECT_EQ(pclxl::OperatorSequence(twoPasses.job.pages[1]), "BeginPage EndPage");
    EXPECT_EQ(twoPasses.job.pages[1].copies, 1u);
    EXPECT_EQ(pclxl::detail::Int(twoPasses.job.pages[1].beginPage.Find(pclxl::kDuplexPageMode)), 1u);
    EXPECT_EQ(twoPasses.job.pages[2].images.size(), 1u);

    // Page copies: each page is asked for all of them.
    JobSettings pageCopies;
    pageCopies.copies = 3;
    pageCopies.collate = Collate::COLLATE_PAGE_COPIES;
    const JobRun onePass = RunJob(pageCopies, OnePage(BufferImage(p)));
    ExpectClean(onePass, "page copies");
    ASSERT_EQ(onePass.job.pages.size(), 1u);
    EXPECT_EQ(onePass.job.pages[0].copies, 3u);
}

TEST(PCL6Composer, ProgressAfterEachBandAsAShareOfThePage) {
    // Two images of 1000 x 200 on one page: bands of 87 rows start at rows
    // 0, 87 and 174, which are 0, 43 and 87 per cent of each image.
    const Picture p = MakePicture(1000, 200);
    Page page;
    ASSERT_TRUE(page.Add(BufferImage(p)));
    ASSERT_TRUE(page.Add(BufferImage(p)));
    DocumentSet documents;
    ASSERT_TRUE(documents.Add(page));
    const JobRun run = RunJob(JobSettings(), documents);
    ExpectClean(run, "two images");
    EXPECT_EQ(run.Progress(), (std::vector<long>{0, 21, 43, 50, 71, 93}));
}

// --- The whole-image JPEG. ---

// A JPEG of the picture, made with libjpeg itself, padded with comment
// segments after its start-of-image marker to exactly `size` bytes.
Bytes PaddedJPEG(const Picture& p, size_t size) {
    Bytes jpeg = reader_test::EncodeJPEG(p, 92);
    Bytes padding;
    size_t missing = size - jpeg.size();
    while (missing > 0) {
        // A segment is its marker, a 2-byte length (counting itself) and
        // its data: 4 to 65537 bytes. None may be left shorter than that.
        size_t take = std::min<size_t>(missing, 65537);
        if (missing - take > 0 && missing - take < 4) take -= 4;
        const size_t length = take - 2;
        padding.insert(padding.end(), {0xFF, 0xFE, uint8_t(length >> 8), uint8_t(length & 0xFF)});
        padding.insert(padding.end(), take - 4, 'x');
        missing -= take;
    }
    jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
    return jpeg;
}

TEST(PCL6Composer, AJPEGFileGoesThroughByteForByte) {
    // 25 blocks of the file writer's 10240 bytes: reports after the 1st, the
    // 10th and the 20th, at 4, 40 and 80 per cent.
    const Picture p = MakePicture(300, 200);
    const Bytes jpeg = PaddedJPEG(p, 25 * 10240);
    ASSERT_EQ(jpeg.size(), 256000u);
    const TempFile file("pass_through.jpg", jpeg);
    JobSettings settings;
    settings.compression = PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE;
    const JobRun run =
        RunJob(settings, OnePage(FileImageData(VPC_String(file.path.c_str()), ImageData::IMAGE_ROTATE_0)));
    ExpectClean(run, "JPEG file");
    ASSERT_EQ(run.job.pages.size(), 1u);
    ASSERT_EQ(run.job.pages[0].images.size(), 1u);
    const pclxl::Image& out = run.job.pages[0].images[0];
    EXPECT_EQ(out.sourceWidth, 300u);
    EXPECT_EQ(out.sourceHeight, 200u);
    EXPECT_EQ(out.blockHeights, std::vector<uint32_t>{200});
    for (const pclxl::Command& c : run.job.commands)
        if (c.op == pclxl::kReadImage) {
            EXPECT_TRUE(c.data == jpeg);
        }
    EXPECT_EQ(run.Progress(), (std::vector<long>{4, 40, 80}));
    EXPECT_EQ(pclxl::OperatorSequence(run.job.pages[0]),
              "BeginPage SetPageDefaultCTM SetPageOrigin SetPageRotation SetROP SetCursor SetColorSpace "
              "SetClipToPage SetCursor BeginImage ReadImage EndImage EndPage");
    ExpectOnDrawArea(out, run.laid[0]->GetPrintLayoutInfo()->GetDrawArea(), "JPEG file");
    ExpectRows(out, CropRows(p, 0, 0, 300, 200, false), false, "JPEG file");
}

// Any other source is encoded twice, once to measure and once to send; the
// reader checks that the length announced is the length sent.
TEST(PCL6Composer, OtherSourcesAreSentAsTheJPEGThatWasMeasured) {
    const Picture p = MakePicture(123, 77);
    const Picture gray = MakePicture(51, 40, LumImgLib::ColorSpaceGray);
    const TempFile png("whole.png", reader_test::EncodePNG(p, false));
    struct Case {
        const char* name;
        std::function<DocumentSet()> documents;
        bool colour;
        Bytes expected;  // RGB rows
        uint32_t width, height;
    };
    Bytes grayAsRGB;
    for (uint8_t v : gray.pixels()) grayAsRGB.insert(grayAsRGB.end(), {v, v, v});
    const Case cases[] = {
        {"PNG file",
         [&] { return OnePage(FileImageData(VPC_String(png.path.c_str()), ImageData::IMAGE_ROTATE_0)); },
         true, CropRows(p, 0, 0, 123, 77, false), 123, 77},
        {"RGB buffer, monochrome job",
         [&] { return OnePage(BufferImage(p, BufferImageData::COLORSPACE_RGB, ImageData::IMAGE_ROTATE_90)); },
         false, CropRows(p, 0, 0, 123, 77, false), 123, 77},
        {"gray buffer: the JPEG is RGB",
         [&] { return OnePage(BufferImage(gray, BufferImageData::COLORSPACE_GRAY)); }, true, grayAsRGB, 51,
         40},
    };
    for (const Case& c : cases) {
        JobSettings settings;
        settings.compression = PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE;
        settings.colour = c.colour;
        const JobRun run = RunJob(settings, c.documents());
        ExpectClean(run, c.name);
        ASSERT_EQ(run.job.pages.size(), 1u) << c.name;
        ASSERT_EQ(run.job.pages[0].images.size(), 1u) << c.name;
        const pclxl::Image& out = run.job.pages[0].images[0];
        EXPECT_EQ(out.colorSpace, 2) << c.name;
        EXPECT_EQ(out.sourceWidth, c.width) << c.name;
        EXPECT_EQ(out.sourceHeight, c.height) << c.name;
        ExpectRows(out, c.expected, false, c.name);
        ExpectOnDrawArea(out, run.laid[0]->GetPrintLayoutInfo()->GetDrawArea(), c.name);
        EXPECT_FALSE(run.Progress().empty()) << c.name;
    }
}

// A cropped image is drawn whole at the layout's scale, shifted so that the
// crop starts at the image position, and clipped to the crop: what shows is
// the crop, on the draw area.
TEST(PCL6Composer, ACroppedWholeImageShowsItsCropOnTheDrawArea) {
    const Picture p = MakePicture(160, 120);
    const TempFile jpeg("cropped.jpg", reader_test::EncodeJPEG(p, 92));
    struct Case {
        const char* name;
        ImageData::Enum_ImageRotateMode rotate;
        VPC_AREA crop;
    };
    const Case cases[] = {
        {"unturned", ImageData::IMAGE_ROTATE_0, VPC_AREA{40, 30, 80, 60}},
        {"turned 90", ImageData::IMAGE_ROTATE_90, VPC_AREA{20, 50, 60, 80}},
    };
    for (const Case& c : cases) {
        JobSettings settings;
        settings.compression = PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE;
        const JobRun run =
            RunJob(settings, OnePage(FileImageData(VPC_String(jpeg.path.c_str()), c.crop, c.rotate)));
        ExpectClean(run, c.name);
        ASSERT_EQ(run.job.pages.size(), 1u) << c.name;
        ASSERT_EQ(run.job.pages[0].images.size(), 1u) << c.name;
        const pclxl::Image& out = run.job.pages[0].images[0];
        EXPECT_EQ(
            pclxl::OperatorSequence(run.job.pages[0]),
            "BeginPage SetPageDefaultCTM SetPageOrigin SetPageRotation SetROP SetCursor SetColorSpace "
            "SetPageOrigin SetClipMode SetClipRectangle SetCursor BeginImage ReadImage EndImage EndPage")
            << c.name;
        EXPECT_EQ(out.sourceWidth, 160u) << c.name;
        const ImageData& laid = *run.laid[0];
        const VPC_AREA area = laid.GetPrintLayoutInfo()->GetDrawArea();
        ASSERT_TRUE(out.clipped) << c.name;
        EXPECT_DOUBLE_EQ(out.clipX1, area.x) << c.name;
        EXPECT_DOUBLE_EQ(out.clipY1, area.y) << c.name;
        EXPECT_DOUBLE_EQ(out.clipX2, area.x + area.width) << c.name;
        EXPECT_DOUBLE_EQ(out.clipY2, area.y + area.height) << c.name;
        // The crop's first source pixel lands on the corner the image starts
        // at, within the one unit the crop offset is cut to.
        const VPC_AREA pre = laid.GetPreRotateCropArea();
        const double u = double(pre.x) / out.sourceWidth, v = double(pre.y) / out.sourceHeight;
        const double x = out.originX + u * out.widthAxisX + v * out.heightAxisX;
        const double y = out.originY + u * out.widthAxisY + v * out.heightAxisY;
        const double cornerX = c.rotate == ImageData::IMAGE_ROTATE_90 ? area.x + area.width : area.x;
        EXPECT_NEAR(x, cornerX, 1.0) << c.name;
        EXPECT_NEAR(y, area.y, 1.0) << c.name;
    }
}

TEST(PCL6Composer, AJPEGThatSendsAnotherLengthFailsTheImage) {
    const Picture p = MakePicture(300, 200);
    const TempFile file("growing.jpg", PaddedJPEG(p, 25 * 10240));
    JobSettings settings;
    settings.compression = PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE;
    bool grown = false;
    // The file grows while it is being sent.
    const JobRun run =
        RunJob(settings, OnePage(FileImageData(VPC_String(file.path.c_str()), ImageData::IMAGE_ROTATE_0)),
               [&](HookedStream& stream) {
                   stream.onFlush = [&](const HookedStream& s) {
                       if (grown || s.Bytes().size() < 50000) return;
                       grown = true;
                       std::FILE* f = std::fopen(file.path.c_str(), "ab");
                       ASSERT_NE(f, nullptr);
                       const Bytes more(5000, 0);
                       std::fwrite(more.data(), 1, more.size(), f);
                       std::fclose(f);
                   };
               });
    EXPECT_TRUE(grown);
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(run.HasError(3));
}

// The whole-image path cannot send a multi-page source, nor image data that
// has nothing to open; the job fails as with contents it cannot read.
class NothingToOpen : public ImageData {
  public:
    NothingToOpen() : ImageData(static_cast<Enum_ImageDataType>(3), nullptr, IMAGE_ROTATE_0) {}
    NothingToOpen(const NothingToOpen& other) = default;
    NothingToOpen* CopyAlloc() const override { return new NothingToOpen(*this); }
    void ReleaseAlloc() override { delete this; }
    VPC_String GetIDString() const override { return VPC_String("nothing"); }
    bool GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bits) const override {
        width = 30, height = 20, bits = 24;
        return true;
    }
};

TEST(PCL6Composer, TheWholeImagePathRefusesWhatItCannotSend) {
    const TempFile tiff(
        "pages.tif",
        reader_test::EncodeTIFF({MakePicture(30, 20), MakePicture(30, 20, LumImgLib::ColorSpaceRGB, 2)}));
    JobSettings settings;
    settings.compression = PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE;
    const JobRun multiPage =
        RunJob(settings, OnePage(FileImageData(VPC_String(tiff.path.c_str()), ImageData::IMAGE_ROTATE_0)));
    EXPECT_EQ(multiPage.result, 0);
    EXPECT_TRUE(multiPage.HasError(3));
    const JobRun none = RunJob(settings, OnePage(NothingToOpen()));
    EXPECT_EQ(none.result, 0);
    EXPECT_TRUE(none.HasError(3));
}

// A source whose rows end before its height (a truncated file) must end
// the JPEG with failure, not ask for rows for ever. (CTest's time limit
// catches a loop.)
TEST(PCL6Composer, AJPEGSourceThatEndsEarlyFails) {
    auto* decoder = new reader_test::FakeDecoder({MakePicture(40, 100)});
    decoder->rowLimit = 10;
    LumImgLib::SharedPtr<LumImgLib::ImageReader> reader(
        new LumImgLib::ImageReader(LumImgLib::SharedPtr<LumImgLib::ImageDecoder>(decoder)));
    PrintOptionSet options;
    Fill(options, JobSettings());
    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder recorder;
    std::atomic<int32_t> continueFlag{1};
    PCL6Composer composer(options, stream, continueFlag, recorder);
    const LumImgLib::SharedPtr<LumImgLib::IOStream> counter(
        new VelmoraPDLComposer::PDLComposer::PCL6Composer::CalcTotalSize_IOStream());
    EXPECT_FALSE(composer.saveJPGFile(reader, PCL6Composer::CreateJPEGEncoder(counter)));
    EXPECT_LE(decoder->rowsDecoded, 100u);
}

// --- Refusals. ---

TEST(PCL6Composer, OptionsItCannotPrintAreRefusedBeforeTheOutputOpens) {
    struct Case {
        const char* name;
        std::function<void(JobSettings&)> change;
    };
    const Case cases[] = {
        {"no Media option", [](JobSettings& s) { s.media = false; }},
        {"no Chromaticity option", [](JobSettings& s) { s.chromaticity = false; }},
        {"a paper type without a PJL word", [](JobSettings& s) { s.mediaType = 13; }},
    };
    const Picture p = MakePicture(20, 20);
    for (const Case& c : cases) {
        JobSettings settings;
        c.change(settings);
        const JobRun run = RunJob(settings, OnePage(BufferImage(p)));
        EXPECT_EQ(run.result, 0) << c.name;
        EXPECT_TRUE(run.HasError(99)) << c.name;
        EXPECT_EQ(run.opens, 0) << c.name;
        EXPECT_TRUE(run.bytes.empty()) << c.name;
    }
}

TEST(PCL6Composer, ImagesTheFormatCannotCarryAreRefusedWith3) {
    // The layout shrinks a 70000-pixel row to the page: only a crop whose
    // rows the raw delivery does not scale keeps the banded path at 66000.
    const Picture wide = MakePicture(70000, 20, LumImgLib::ColorSpaceGray);
    const VPC_AREA wideCrop{0, 0, 66000, 20};
    const Picture strip = MakePicture(60000, 2, LumImgLib::ColorSpaceGray);
    const VPC_AREA farCrop{40000, 0, 100, 2};
    struct Case {
        const char* name;
        int compression;
        std::function<DocumentSet()> documents;
    };
    const Case cases[] = {
        {"66000 columns, banded", PCL6TypeInfo::COMPRESSIONTYPE_RLE,
         [&] {
             return OnePage(
                 BufferImage(wide, BufferImageData::COLORSPACE_GRAY, ImageData::IMAGE_ROTATE_0, &wideCrop));
         }},
        {"70000 columns, whole JPEG", PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE,
         [&] { return OnePage(BufferImage(wide, BufferImageData::COLORSPACE_GRAY)); }},
        {"a crop offset past 16 bits", PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE,
         [&] {
             return OnePage(
                 BufferImage(strip, BufferImageData::COLORSPACE_GRAY, ImageData::IMAGE_ROTATE_0, &farCrop));
         }},
        {"compression type 7", 7, [&] { return OnePage(BufferImage(MakePicture(20, 20))); }},
        {"compression type 0", 0, [&] { return OnePage(BufferImage(MakePicture(20, 20))); }},
    };
    for (const Case& c : cases) {
        JobSettings settings;
        settings.compression = c.compression;
        const JobRun run = RunJob(settings, c.documents());
        EXPECT_EQ(run.result, 0) << c.name;
        EXPECT_TRUE(run.HasError(3)) << c.name;
        // Nothing of the image went out.
        const pclxl::Job job = pclxl::ReadJob(run.bytes);
        for (const pclxl::Command& command : job.commands)
            EXPECT_NE(command.op, pclxl::kBeginImage) << c.name;
        EXPECT_FALSE(job.commands.empty()) << c.name;
    }
}

// A custom image source that answers its raw reads with a given count.
class CountingSource : public IImageDataController {
  public:
    explicit CountingSource(uint32_t answer) : m_answer(answer) {}
    int32_t SetPrintQuality(int, uint32_t, uint32_t, int&) override { return 0; }
    int32_t InitRawData(uint32_t, int) override { return 0; }
    int32_t ReadRawData(uint32_t, uint32_t, uint32_t, uint32_t, unsigned char*, uint32_t& rowsRead) override {
        ++reads;
        rowsRead = m_answer;
        return 0;
    }
    int32_t InitScaledData(uint32_t, int, double, int, double, double) override { return 0; }
    int32_t ReadScaledBand(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, unsigned char*,
                           uint32_t&) override {
        return 1;
    }
    int32_t GetPageImageInfo(uint32_t, uint32_t& w, uint32_t& h, uint32_t& bits) override {
        w = 40, h = 300, bits = 24;
        return 1;
    }
    int reads = 0;

  private:
    uint32_t m_answer;
};

// A read that delivers no rows before the image is complete would be asked
// again for ever; one that claims more rows than asked did not write them.
// Either fails the image with 3. (CTest's time limit catches a loop.)
TEST(PCL6Composer, ABandReadThatDeliversNoRowsFailsTheImage) {
    for (uint32_t answer : {0u, 100000u}) {
        CountingSource source(answer);
        const JobRun run = RunJob(JobSettings(), OnePage(CustomImageData(&source, 0)));
        EXPECT_EQ(run.result, 0) << answer;
        EXPECT_TRUE(run.HasError(3)) << answer;
        EXPECT_EQ(source.reads, 1) << answer;
    }
}

TEST(PCL6Composer, AFailedWriteReportsTheOutputStream) {
    const Picture p = MakePicture(300, 300);
    for (int failFrom : {1, 3, 20}) {
        const JobRun run = RunJob(JobSettings(), OnePage(BufferImage(p)),
                                  [&](HookedStream& stream) { stream.FailWritesFrom(failFrom); });
        EXPECT_EQ(run.result, 0) << failFrom;
        EXPECT_TRUE(run.HasError(4)) << failFrom;
    }
}

}  // namespace
