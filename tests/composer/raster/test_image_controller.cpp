// The image controllers on real files and buffers: the scaled delivery
// against libjpeg's djpeg cropped, turned and scaled here; the raw
// delivery's scale decision and the size it reports; the questions about a
// file; the temporary streams of images stored in passes and of turned
// images (files in the TempFolder option's folder, gone when the image is
// closed); and buffers smaller than they claim.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../../imagelib/jpeg/jpeg_fixtures.h"
#include "../../imagelib/png/png_writer.h"
#include "../../imagelib/reader/encoded_files.h"
#include "composer/job/PrintJob.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/StringOptions.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/CustomImageData.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/raster/ImageController.h"
#include "composer/raster/PrintDataController.h"
#include "fake_image_data_controller.h"
#include "imagelib/io/FileIOStream.h"
#include "imagelib/reader/ImageReader.h"
#include "imagelib/scaler/AdaptiveScaler.h"
#include "log_capture.h"
#include "memory_output_stream.h"
#include "status_recorder.h"

namespace {

using namespace VelmoraPDLComposer;
using Common::Util::VPC_String;
using LumImgLib::ImageFormat;
using LumImgLib::Rotation;
using LumImgLib::Window;
using PageData::BufferImageData;
using PageData::CustomImageData;
using PageData::FileImageData;
using PageData::ImageData;
using PageData::PrintDataController;
using PageData::PrintLayoutInfo;
using PageDataController::ImageController;
using PrintOptionAttribute::ColorScaleMode;
using PrintOptionAttribute::PrintOptionSet;
using PrintOptionAttribute::TempFolder;
using reader_test::Picture;

const ImageFormat kRGB(LumImgLib::ColorSpaceRGB, 8, 1);

uint32_t Row24(uint32_t width) {
    return (width * 24 + 31) / 32 * 4;
}

Picture FromDjpeg(const jpeg_test::Image& img) {
    Picture p(img.channels == 1 ? ImageFormat(LumImgLib::ColorSpaceGray, 8, 1) : kRGB, img.width, img.height);
    std::copy(img.pixels.begin(), img.pixels.end(), p.bytes.begin());
    return p;
}

// The meaningful bytes of `rows` rows of `rowBytes` bytes each, `used` of them.
std::vector<uint8_t> Unpadded(const std::vector<uint8_t>& rows, uint32_t count, uint32_t rowBytes,
                              uint32_t used) {
    std::vector<uint8_t> out;
    for (uint32_t r = 0; r < count; ++r)
        out.insert(out.end(), rows.begin() + long(r) * rowBytes, rows.begin() + long(r) * rowBytes + used);
    return out;
}

std::vector<uint8_t> SwapRedBlue(std::vector<uint8_t> rgb) {
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
    return rgb;
}

void Place(ImageData& image, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    PrintLayoutInfo layout;
    layout.SetSizeSrcImage({sw, sh});
    layout.SetSizeDestImage({dw, dh});
    layout.SetDrawArea({0, 0, dw, dh});
    ASSERT_TRUE(image.SetPrintLayoutInfo(layout));
}

// A controller opened on `image` and set up for one delivery.
struct Opened {
    PrintOptionSet options;
    PrintDataController controller;
    Opened(const ImageData& image, int scaled, int colorOrder, int gray) {
        EXPECT_EQ(0, controller.OpenData(image, options));
        EXPECT_EQ(0, controller.InitData(image, scaled, colorOrder, gray));
    }
};

// Reads the whole scaled delivery `chunk` rows at a time into one buffer of
// 24-bit rows.
std::vector<uint8_t> ReadScaled(PrintDataController& c, const ImageData& image, uint32_t width,
                                uint32_t height, uint32_t chunk) {
    std::vector<uint8_t> all;
    std::vector<uint8_t> band(size_t(Row24(width)) * chunk);
    for (uint32_t done = 0; done < height;) {
        const uint32_t n = std::min(chunk, height - done);
        EXPECT_EQ(0, c.GetScaledBandRaw24BitData(image, done, n, chunk, band.data(), uint32_t(band.size())));
        all.insert(all.end(), band.begin(), band.begin() + long(n) * Row24(width));
        done += n;
    }
    return all;
}

// A new empty folder, removed with what is left in it.
struct TempFolderPath {
    std::string path;
    TempFolderPath() {
        std::string pattern = vpc_test::UniqueTempPath("tmpfolder_XXXXXX");
        path = mkdtemp(&pattern[0]) != nullptr ? pattern : "";
        EXPECT_FALSE(path.empty());
    }
    ~TempFolderPath() {
        for (const std::string& f : Files()) std::remove((path + "/" + f).c_str());
        rmdir(path.c_str());
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        DIR* dir = opendir(path.c_str());
        while (dir != nullptr) {
            dirent* e = readdir(dir);
            if (e == nullptr) break;
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        }
        if (dir != nullptr) closedir(dir);
        return names;
    }
    off_t SizeOf(const std::string& name) const {
        struct stat st {};
        return stat((path + "/" + name).c_str(), &st) == 0 ? st.st_size : -1;
    }
};

VPC_String Path(const jpeg_test::TempFile& file) {
    return VPC_String(file.path.c_str());
}

}  // namespace

// Scaled delivery of a JPEG file: the reference is djpeg's decode, turned,
// cut to the crop (given in turned coordinates) and scaled by the bilinear
// rule written out in the reader's oracle; colour order 0 swaps red and blue.
TEST(ImageController, ScaledDeliveryIsCroppedTurnedAndScaledLikeTheReference) {
    const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(90, 60, 3));
    jpeg_test::TempFile file(jpeg);
    const Picture decoded = FromDjpeg(jpeg_test::Djpeg(jpeg, "-rgb"));
    const struct Case {
        ImageData::Enum_ImageRotateMode rotation;
        bool cropped;
        VPC_AREA crop;  // in turned coordinates
        int32_t dw, dh;
        int colorOrder;
    } cases[] = {
        {ImageData::IMAGE_ROTATE_0, false, {}, 90, 60, 1},
        {ImageData::IMAGE_ROTATE_90, true, {5, 10, 40, 70}, 40, 70, 0},
        {ImageData::IMAGE_ROTATE_180, true, {10, 5, 60, 40}, 30, 20, 1},
        {ImageData::IMAGE_ROTATE_270, false, {}, 120, 180, 0},
    };
    for (const Case& c : cases) {
        FileImageData image =
            c.cropped ? FileImageData(Path(file), c.crop, c.rotation) : FileImageData(Path(file), c.rotation);
        Place(image, 90, 60, c.dw, c.dh);
        PrintOptionSet options;
        PrintDataController controller;
        ASSERT_EQ(0, controller.OpenData(image, options));
        ASSERT_EQ(0, controller.InitData(image, 1, c.colorOrder, 0));

        const Picture turned = reader_test::Rotate(decoded, static_cast<Rotation>(c.rotation));
        const Window window = c.cropped ? Window{uint32_t(c.crop.x), uint32_t(c.crop.y),
                                                 uint32_t(c.crop.width), uint32_t(c.crop.height)}
                                        : Window{0, 0, turned.width, turned.height};
        const Picture expected = reader_test::Scale(reader_test::Crop(turned, window), c.dw, c.dh);
        const std::vector<uint8_t> rows = ReadScaled(controller, image, c.dw, c.dh, 16);
        const std::vector<uint8_t> got = Unpadded(rows, c.dh, Row24(c.dw), 3 * c.dw);
        EXPECT_TRUE((c.colorOrder == 1 ? expected.pixels() : SwapRedBlue(expected.pixels())) == got)
            << "rotation " << c.rotation;
    }
}

// ColorScaleMode 1 gives the adaptive scaler, anything else the bilinear one.
TEST(ImageController, ColorScaleModeChoosesTheScaler) {
    const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(40, 30, 3));
    jpeg_test::TempFile file(jpeg);
    const Picture decoded = FromDjpeg(jpeg_test::Djpeg(jpeg, "-rgb"));
    const std::vector<uint8_t> bilinear = reader_test::Scale(decoded, 100, 75).pixels();

    // The adaptive scaler's rows, read with the reader set up by hand.
    LumImgLib::SharedPtr<LumImgLib::IOStream> stream(
        new LumImgLib::FileIOStream(file.path, LumImgLib::FileIOStream::ModeRead, true));
    LumImgLib::ImageReader reader(stream);
    ASSERT_EQ(LumImgLib::StatusOk, reader.init());
    reader.setDestImageFormat(ImageFormat(LumImgLib::ColorSpaceRGB, 8, 4));
    reader.setScaler(LumImgLib::SharedPtr<LumImgLib::Scaler>(new LumImgLib::AdaptiveScaler()));
    reader.setScale(100, 75);
    ASSERT_EQ(LumImgLib::StatusOk, reader.startReadScanlines());
    std::vector<uint8_t> direct(size_t(Row24(100)) * 75);
    uint32_t n = 0;
    ASSERT_EQ(LumImgLib::StatusOk, reader.readScanlines(direct.data(), 75, n));
    const std::vector<uint8_t> adaptive = Unpadded(direct, 75, Row24(100), 300);
    ASSERT_NE(bilinear, adaptive);

    const struct Case {
        int mode;  // -1: no option
        bool adaptive;
    } cases[] = {{-1, false}, {0, false}, {1, true}};
    for (const Case& c : cases) {
        PrintOptionSet options;
        if (c.mode >= 0) options.Add(ColorScaleMode(c.mode));
        FileImageData image(Path(file), ImageData::IMAGE_ROTATE_0);
        Place(image, 40, 30, 100, 75);
        PrintDataController controller;
        ASSERT_EQ(0, controller.OpenData(image, options));
        ASSERT_EQ(0, controller.InitData(image, 1, 1, 0));
        const std::vector<uint8_t> got =
            Unpadded(ReadScaled(controller, image, 100, 75, 75), 75, Row24(100), 300);
        EXPECT_EQ(c.adaptive ? adaptive : bilinear, got) << "mode " << c.mode;
    }
}

// The raw delivery of a 2000 x 1000 image is scaled to the destination only
// when the destination is smaller in both directions and, for a crop, the
// crop's width exceeds the destination height and its height the
// destination width. The size the controller reports is what its rows have.
TEST(ImageController, RawDeliveryScalesOnlyByTheCrossedTestAndReportsItsSize) {
    const uint32_t kW = 2000, kH = 1000;
    std::vector<uint8_t> gray(size_t(kW) * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) gray[size_t(y) * kW + x] = uint8_t((x * 7 + y * 3) & 0xFF);
    const struct Case {
        const char* what;
        ImageData::Enum_ImageRotateMode rotation;
        bool cropped;
        VPC_AREA crop;  // turned coordinates
        int32_t dw, dh;
        bool scaled;
        uint32_t width, height;
        VPC_AREA window;  // unturned window of an unscaled delivery
    } cases[] = {
        {"smaller both ways", ImageData::IMAGE_ROTATE_0, false, {}, 400, 300, true, 400, 300, {}},
        {"taller destination",
         ImageData::IMAGE_ROTATE_0,
         false,
         {},
         400,
         1200,
         false,
         2000,
         1000,
         {0, 0, 2000, 1000}},
        // Turned by 90, the unturned crop is 900 x 700: 900 > 300, 700 > 400.
        {"crop passes crossed",
         ImageData::IMAGE_ROTATE_90,
         true,
         {100, 50, 700, 900},
         400,
         300,
         true,
         400,
         300,
         {}},
        // The unturned crop is 900 x 350 at (50, 550): 350 is not above 400.
        {"crop fails crossed",
         ImageData::IMAGE_ROTATE_90,
         true,
         {100, 50, 350, 900},
         400,
         300,
         false,
         900,
         350,
         {50, 550, 900, 350}},
    };
    for (const Case& c : cases) {
        BufferImageData image = c.cropped
                                    ? BufferImageData(gray.data(), uint32_t(gray.size()), kW, kH,
                                                      BufferImageData::COLORSPACE_GRAY, c.crop, c.rotation)
                                    : BufferImageData(gray.data(), uint32_t(gray.size()), kW, kH,
                                                      BufferImageData::COLORSPACE_GRAY, c.rotation);
        Place(image, kW, kH, c.dw, c.dh);
        EXPECT_EQ(c.scaled, ImageController::IsRawDeliveryScaled(image)) << c.what;
        for (int grayRows : {0, 1}) {
            PrintOptionSet options;
            PrintDataController controller;
            ASSERT_EQ(0, controller.OpenData(image, options));
            ASSERT_EQ(0, controller.InitData(image, 0, 1, grayRows)) << c.what;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(controller.GetRawDeliverySize(image, w, h));
            EXPECT_EQ(c.width, w) << c.what;
            EXPECT_EQ(c.height, h) << c.what;

            const uint32_t rowBytes = grayRows == 1 ? (w + 3) / 4 * 4 : Row24(w);
            std::vector<uint8_t> band(size_t(rowBytes) * 64);
            uint32_t rows = 0;
            bool contentOk = true;
            for (;;) {
                uint32_t got = 0;
                ASSERT_EQ(0, controller.ExtractImageToRGBRawData(image, 0, 64, band.data(), got));
                for (uint32_t r = 0; r < got && !c.scaled; ++r)
                    for (uint32_t x = 0; x < w; x += 97) {
                        const uint8_t v = gray[size_t(c.window.y + rows + r) * kW + c.window.x + x];
                        const uint8_t* px = &band[size_t(r) * rowBytes + (grayRows == 1 ? x : 3 * x)];
                        contentOk &= px[0] == v && (grayRows == 1 || (px[1] == v && px[2] == v));
                    }
                rows += got;
                if (got < 64) break;
            }
            EXPECT_EQ(c.height, rows) << c.what;
            EXPECT_TRUE(contentOk) << c.what;
        }
    }

    // A custom image is declared by the same test from its layout.
    vpc_test::FakeImageDataController source;
    CustomImageData custom(&source, 0);
    Place(custom, 2000, 1000, 400, 300);
    PrintDataController controller;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(controller.GetRawDeliverySize(custom, w, h));
    EXPECT_EQ(400u, w);
    EXPECT_EQ(300u, h);
}

// RGB rows turned into one gray byte: (77 R + 150 G + 29 B + 128) / 256.
TEST(ImageController, GrayRawRowsFollowTheGrayRule) {
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 200, 90};
    std::vector<uint8_t> pixels(rgb, rgb + sizeof rgb);
    BufferImageData image(pixels.data(), uint32_t(pixels.size()), 4, 1, BufferImageData::COLORSPACE_RGB,
                          ImageData::IMAGE_ROTATE_0);
    Place(image, 4, 1, 4, 1);
    Opened opened(image, 0, 1, 1);
    PrintDataController& controller = opened.controller;
    uint8_t row[4] = {};
    uint32_t got = 0;
    ASSERT_EQ(0, controller.ExtractImageToRGBRawData(image, 0, 1, row, got));
    ASSERT_EQ(1u, got);
    for (int i = 0; i < 4; ++i) {
        const uint32_t expected =
            (77u * rgb[3 * i] + 150u * rgb[3 * i + 1] + 29u * rgb[3 * i + 2] + 128) / 256;
        EXPECT_EQ(expected, row[i]) << i;
    }
}

// Rows come from the top whatever start row is asked; a read past the end
// delivers what is left and says so; a second InitData is refused.
TEST(ImageController, RawReadsComeInOrderAndStopAtTheEnd) {
    std::vector<uint8_t> gray(4 * 5);
    for (size_t i = 0; i < gray.size(); ++i) gray[i] = uint8_t(i);
    BufferImageData image(gray.data(), uint32_t(gray.size()), 4, 5, BufferImageData::COLORSPACE_GRAY,
                          ImageData::IMAGE_ROTATE_0);
    Place(image, 4, 5, 4, 5);
    Opened opened(image, 0, 1, 1);
    PrintDataController& controller = opened.controller;
    std::vector<uint8_t> rows(4 * 4, 0xEE);
    uint32_t got = 0;
    ASSERT_EQ(0, controller.ExtractImageToRGBRawData(image, 500, 3, rows.data(), got));
    EXPECT_EQ(3u, got);
    EXPECT_TRUE(std::equal(gray.begin(), gray.begin() + 12, rows.begin()));
    std::fill(rows.begin(), rows.end(), 0xEE);
    ASSERT_EQ(0, controller.ExtractImageToRGBRawData(image, 0, 4, rows.data(), got));
    EXPECT_EQ(2u, got);
    EXPECT_TRUE(std::equal(gray.begin() + 12, gray.end(), rows.begin()));
    EXPECT_EQ(0xEE, rows[8]);  // the rest of the buffer keeps its bytes
    EXPECT_EQ(1, controller.InitData(image, 0, 1, 1));
}

TEST(ImageController, QuestionsAboutAFile) {
    using reader_test::EncodeBMP;
    using reader_test::EncodePNG;
    using reader_test::EncodeTIFF;
    const reader_test::Picture rgb = reader_test::Pattern(kRGB, 21, 13);
    vpc_test::PngPicture rgba;
    rgba.width = 6;
    rgba.height = 5;
    rgba.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.rows.assign(6 * 5 * 4, 0x80);
    jpeg_test::EncodeOptions progressive;
    progressive.progressive = true;
    const struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t width, height, bits;
        int pages;
        bool jpeg;
    } cases[] = {
        {"RGB JPEG", jpeg_test::Encode(jpeg_test::PhotoLike(33, 17, 3)), 33, 17, 24, 1, true},
        {"gray JPEG", jpeg_test::Encode(jpeg_test::PhotoLike(16, 9, 1)), 16, 9, 8, 1, true},
        {"progressive JPEG", jpeg_test::Encode(jpeg_test::PhotoLike(30, 20, 3), progressive), 30, 20, 24, 1,
         false},
        {"RGBA PNG", vpc_test::WritePng(rgba), 6, 5, 32, 1, false},
        {"interlaced PNG", EncodePNG(rgb, true), 21, 13, 24, 1, false},
        {"BMP", EncodeBMP(rgb), 21, 13, 24, 1, false},
        {"two-page TIFF", EncodeTIFF({rgb, reader_test::Pattern(kRGB, 5, 4)}), 21, 13, 24, 2, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        jpeg_test::TempFile file(c.bytes);
        const FileImageData image(Path(file), ImageData::IMAGE_ROTATE_0);
        uint32_t w = 0, h = 0, bits = 0;
        ASSERT_TRUE(image.GetImageInfo(w, h, bits)) << c.what;
        EXPECT_EQ(c.width, w) << c.what;
        EXPECT_EQ(c.height, h) << c.what;
        EXPECT_EQ(c.bits, bits) << c.what;
        EXPECT_EQ(c.pages, image.getNumberOfPages()) << c.what;
        EXPECT_EQ(c.jpeg, PrintDataController::IsJPGFile(image)) << c.what;
    }

    // A PNG is no JPEG, and nothing is logged for it; buffers and custom
    // images never are.
    jpeg_test::TempFile png(EncodePNG(rgb, false));
    vpc_test::LogCapture log;
    EXPECT_FALSE(PrintDataController::IsJPGFile(FileImageData(Path(png), ImageData::IMAGE_ROTATE_0)));
    EXPECT_TRUE(log.Lines().empty());
    const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(8, 8, 3));
    std::vector<uint8_t> copy = jpeg;
    EXPECT_FALSE(PrintDataController::IsJPGFile(BufferImageData(copy.data(), uint32_t(copy.size()), 8, 8,
                                                                BufferImageData::COLORSPACE_RGB,
                                                                ImageData::IMAGE_ROTATE_0)));
    vpc_test::FakeImageDataController source;
    EXPECT_FALSE(PrintDataController::IsJPGFile(CustomImageData(&source, 0)));
}

TEST(ImageController, AFileThatDoesNotExist) {
    const FileImageData image(VPC_String("/nonexistent/photo.jpg"), ImageData::IMAGE_ROTATE_0);
    PrintOptionSet options;
    PrintDataController controller;
    EXPECT_EQ(1, controller.OpenData(image, options));
    EXPECT_EQ(1, controller.InitData(image, 1, 0, 0));
    uint32_t w = 3, h = 4, bits = 5;
    EXPECT_FALSE(ImageController::GetImageInfo(image, w, h, bits));
    EXPECT_EQ(3u, w);
    EXPECT_EQ(4u, h);
    EXPECT_EQ(5u, bits);
    EXPECT_EQ(0, ImageController::getNumberOfPages(image));
    EXPECT_FALSE(ImageController::IsJPGFile(image));
}

// An image stored in passes keeps its temporary data in a file of the
// TempFolder option's folder while it is read, and the file is gone once
// the image is closed, also after a failed read; without the option nothing
// is written there. The rows are djpeg's either way.
TEST(ImageController, ImagesStoredInPassesUseAFileInTheTempFolder) {
    // A small image budget (64 KiB for the reader) makes the progressive
    // file's coefficients pass the decoder's memory limit.
    vpc_test::MemoryOutputStream out;
    vpc_test::StatusRecorder status;
    PrintJob job(out, status, 7000000 + 131072);
    jpeg_test::EncodeOptions progressive;
    progressive.progressive = true;
    const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(600, 400, 3), progressive);
    const std::vector<uint8_t> expected = FromDjpeg(jpeg_test::Djpeg(jpeg, "-rgb")).pixels();
    // The same file with impossible spectral numbers in its second scan,
    // which the decoder meets only once it reads the scans.
    std::vector<uint8_t> broken = jpeg;
    for (size_t i = 0, scans = 0; i + 1 < broken.size(); ++i) {
        if (broken[i] == 0xFF && broken[i + 1] == 0xDA && ++scans == 2) {
            broken[i + 5 + 2 * broken[i + 4]] = 0x50;
            break;
        }
    }
    const reader_test::Picture rgb = reader_test::Pattern(kRGB, 64, 48);
    const std::vector<uint8_t> png = reader_test::EncodePNG(rgb, true);

    const struct Case {
        const char* what;
        const std::vector<uint8_t>* bytes;
        uint32_t width, height;
        bool folderOption;
        bool fails;
    } cases[] = {
        {"progressive JPEG, folder", &jpeg, 600, 400, true, false},
        {"progressive JPEG, memory", &jpeg, 600, 400, false, false},
        {"interlaced PNG, folder", &png, 64, 48, true, false},
        {"broken progressive JPEG, folder", &broken, 600, 400, true, true},
    };
    for (const Case& c : cases) {
        TempFolderPath folder;
        jpeg_test::TempFile file(*c.bytes);
        PrintOptionSet options;
        if (c.folderOption) options.Add(TempFolder(folder.path.c_str(), "lum"));
        FileImageData image(Path(file), ImageData::IMAGE_ROTATE_0);
        Place(image, c.width, c.height, c.width, c.height);
        {
            PrintDataController controller;
            ASSERT_EQ(0, controller.OpenData(image, options)) << c.what;
            const int init = controller.InitData(image, 1, 1, 0);
            const std::vector<std::string> files = folder.Files();
            ASSERT_EQ(c.folderOption ? 1u : 0u, files.size()) << c.what;
            if (c.folderOption) {
                EXPECT_EQ(0u, files[0].find("lum")) << c.what;
            }
            if (c.fails) {
                std::vector<uint8_t> band(size_t(Row24(c.width)) * c.height);
                const bool failed =
                    init != 0 || controller.GetScaledBandRaw24BitData(
                                     image, 0, c.height, c.height, band.data(), uint32_t(band.size())) != 0;
                EXPECT_TRUE(failed) << c.what;
            } else {
                ASSERT_EQ(0, init) << c.what;
                const std::vector<uint8_t> got =
                    Unpadded(ReadScaled(controller, image, c.width, c.height, 64), c.height, Row24(c.width),
                             3 * c.width);
                EXPECT_TRUE(got == (c.bytes == &png ? rgb.pixels() : expected)) << c.what;
                if (c.folderOption && c.bytes == &jpeg) {
                    EXPECT_GT(folder.SizeOf(files[0]), 64 * 1024) << c.what;
                }
            }
        }
        EXPECT_TRUE(folder.Files().empty()) << c.what;
    }
}

// A turned baseline JPEG keeps its coefficients in a file of the TempFolder
// option's folder while it is read, and the file is gone once the image is
// closed. A folder that takes no file is logged and the image is decoded
// again for every band, as without the option. The rows are the same
// whichever way they came.
TEST(ImageController, TurnedImagesKeepTheirCoefficientsInTheTempFolder) {
    // The reader's 64 KiB budget: many bands, and coefficients beyond the
    // decoder's limit.
    vpc_test::MemoryOutputStream out;
    vpc_test::StatusRecorder status;
    PrintJob job(out, status, 7000000 + 131072);
    const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(600, 400, 3));
    jpeg_test::TempFile file(jpeg);
    const int32_t dw = 300, dh = 450;

    const struct Case {
        const char* what;
        int folder;  // 0 none, 1 a folder, 2 one that takes no file
        bool logged;
    } cases[] = {
        {"no option", 0, false},
        {"a folder", 1, false},
        {"a folder that takes no file", 2, true},
    };
    std::vector<uint8_t> first;
    for (const Case& c : cases) {
        TempFolderPath folder;
        PrintOptionSet options;
        if (c.folder == 1) options.Add(TempFolder(folder.path.c_str(), "lum"));
        if (c.folder == 2) options.Add(TempFolder("/nonexistent/folder", "lum"));
        FileImageData image(Path(file), ImageData::IMAGE_ROTATE_90);
        Place(image, 600, 400, dw, dh);
        vpc_test::LogCapture log;
        {
            PrintDataController controller;
            ASSERT_EQ(0, controller.OpenData(image, options)) << c.what;
            ASSERT_EQ(0, controller.InitData(image, 1, 1, 0)) << c.what;
            const std::vector<uint8_t> rows = ReadScaled(controller, image, dw, dh, 64);
            const std::vector<std::string> files = folder.Files();
            ASSERT_EQ(c.folder == 1 ? 1u : 0u, files.size()) << c.what;
            if (c.folder == 1) {
                EXPECT_EQ(0u, files[0].find("lum")) << c.what;
                EXPECT_GT(folder.SizeOf(files[0]), 64 * 1024) << c.what;
            }
            if (first.empty()) first = rows;
            EXPECT_TRUE(rows == first) << c.what;
        }
        EXPECT_TRUE(folder.Files().empty()) << c.what;
        EXPECT_EQ(c.logged, log.Contains("decoded again for every band")) << c.what;
    }
}

// A buffer whose size covers only half its rows: the rows it has come, the
// read past them fails with the image library's bad-format answer, and no
// byte past the buffer is touched (the sanitizers watch).
TEST(ImageController, ABufferSmallerThanItsRowsIsRefused) {
    const uint32_t kW = 30, kH = 20;
    std::vector<uint8_t> pixels(size_t(Row24(kW)) * kH / 2, 0x42);
    BufferImageData image(pixels.data(), uint32_t(pixels.size()), kW, kH, BufferImageData::COLORSPACE_RGB,
                          ImageData::IMAGE_ROTATE_0);
    Place(image, kW, kH, kW, kH);
    for (int scaled : {1, 0}) {
        Opened opened(image, scaled, 1, 0);
        PrintDataController& controller = opened.controller;
        std::vector<uint8_t> band(size_t(Row24(kW)) * kH);
        uint32_t got = 0;
        if (scaled == 1) {
            EXPECT_EQ(1, controller.GetScaledBandRaw24BitData(image, 0, kH, kH, band.data(),
                                                              uint32_t(band.size())));
        } else {
            EXPECT_EQ(0, controller.ExtractImageToRGBRawData(image, 0, kH / 2, band.data(), got));
            EXPECT_EQ(kH / 2, got);
            EXPECT_EQ(1, controller.ExtractImageToRGBRawData(image, 0, 1, band.data(), got));
        }
    }
}
