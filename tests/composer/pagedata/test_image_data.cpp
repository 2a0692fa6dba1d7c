#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/CustomImageData.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/PrintLayoutInfo.h"

using namespace VelmoraPDLComposer::PageData;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgReferee;
using VelmoraPDLComposer::IImageDataController;
using VelmoraPDLComposer::VPC_AREA;
using VelmoraPDLComposer::VPC_POSITION;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;

namespace {

bool SameArea(const VPC_AREA& a, const VPC_AREA& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

PrintLayoutInfo LayoutWithSource(int32_t width, int32_t height) {
    PrintLayoutInfo info;
    info.SetSizeSrcImage({width, height});
    return info;
}

// The number at the end of a buffer image's key.
unsigned long KeyNumber(const ImageData& image) {
    const std::string id = image.GetIDString().GetString();
    const std::string prefix = "BufferImageData-";
    EXPECT_EQ(0u, id.rfind(prefix, 0)) << id;
    return std::strtoul(id.c_str() + prefix.size(), nullptr, 10);
}

TEST(PrintLayoutInfoTest, DefaultsAndCopies) {
    PrintLayoutInfo info;
    EXPECT_EQ(0, info.GetSizeSrcImage().width);
    EXPECT_EQ(0, info.GetSizeDestImage().height);
    EXPECT_EQ(0, info.GetSrcBitCount());
    EXPECT_DOUBLE_EQ(1.0, info.GetScaleRate());
    EXPECT_DOUBLE_EQ(1.0, info.GetScaleRateX());
    EXPECT_DOUBLE_EQ(1.0, info.GetScaleRateY());
    EXPECT_EQ(0, info.GetStartPosOnArea().x);
    EXPECT_TRUE(SameArea({0, 0, 0, 0}, info.GetDrawArea()));

    info.SetSizeDestImage({300, 400});
    info.SetSrcBitCount(24);
    info.SetScaleRate(0.5);
    info.SetScaleRateX(0.25);
    info.SetScaleRateY(0.75);
    info.SetStartPosOnArea({-5, 7});
    info.SetDrawArea({1, 2, 300, 400});
    PrintLayoutInfo* copy = info.CopyAlloc();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(400, copy->GetSizeDestImage().height);
    EXPECT_EQ(24, copy->GetSrcBitCount());
    EXPECT_DOUBLE_EQ(0.25, copy->GetScaleRateX());
    EXPECT_DOUBLE_EQ(0.75, copy->GetScaleRateY());
    EXPECT_EQ(-5, copy->GetStartPosOnArea().x);
    EXPECT_TRUE(SameArea({1, 2, 300, 400}, copy->GetDrawArea()));
    copy->ReleaseAlloc();
}

TEST(ImageDataTest, ConstructionFieldsOfEachKind) {
    const VPC_AREA crop = {1, 2, 3, 4};
    FileImageData plain(VPC_String("/a.jpg"), ImageData::IMAGE_ROTATE_180);
    FileImageData cropped(VPC_String("/b.jpg"), crop, ImageData::IMAGE_ROTATE_90);
    EXPECT_EQ(ImageData::IMAGEDATA_TYPE_FILE, plain.GetImageDataType());
    EXPECT_EQ(IPageData::PAGEDATA_TYPE_IMAGE, plain.GetPageDataType());
    EXPECT_FALSE(plain.IsCropping());
    EXPECT_TRUE(SameArea({0, 0, 0, 0}, plain.GetRotatedCropArea()));
    EXPECT_EQ(ImageData::IMAGE_ROTATE_180, plain.GetRotateMode());
    EXPECT_EQ(1, plain.GetOutputMode());
    EXPECT_EQ(nullptr, plain.GetPrintLayoutInfo());
    EXPECT_TRUE(cropped.IsCropping());
    EXPECT_TRUE(SameArea(crop, cropped.GetRotatedCropArea()));
    EXPECT_STREQ("/b.jpg", cropped.GetIDString().GetString());
    EXPECT_EQ(0u, cropped.getPageNumber());

    static const unsigned char pixels[16] = {};
    BufferImageData buffer(pixels, sizeof pixels, 2, 2, BufferImageData::COLORSPACE_RGBA, crop,
                           ImageData::IMAGE_ROTATE_270);
    EXPECT_EQ(ImageData::IMAGEDATA_TYPE_BUFFER, buffer.GetImageDataType());
    EXPECT_TRUE(buffer.IsCropping());
    EXPECT_EQ(pixels, buffer.GetPixels());
    EXPECT_EQ(16u, buffer.GetSize());
    EXPECT_EQ(BufferImageData::COLORSPACE_RGBA, buffer.GetColorSpace());
    EXPECT_EQ(0u, buffer.getPageNumber());
    EXPECT_EQ(1, buffer.getNumberOfPages());

    CustomImageData custom(nullptr, 12);
    EXPECT_EQ(ImageData::IMAGEDATA_TYPE_CUSTOM, custom.GetImageDataType());
    EXPECT_EQ(ImageData::IMAGE_ROTATE_0, custom.GetRotateMode());
    EXPECT_FALSE(custom.IsCropping());
    EXPECT_STREQ("CustomImageData12", custom.GetIDString().GetString());
    custom.SetPageNum(0);
    EXPECT_STREQ("CustomImageData0", custom.GetIDString().GetString());
    EXPECT_EQ(0u, custom.getPageNumber());
    EXPECT_EQ(1, custom.getNumberOfPages());
}

TEST(ImageDataTest, FileImageThatCannotBeReadHasNoDescriptionAndNoPages) {
    FileImageData image(VPC_String("/nonexistent/photo.jpg"), ImageData::IMAGE_ROTATE_0);
    uint32_t w = 7, h = 8, bpp = 9;
    EXPECT_FALSE(image.GetImageInfo(w, h, bpp));
    EXPECT_EQ(7u, w);
    EXPECT_EQ(8u, h);
    EXPECT_EQ(9u, bpp);
    EXPECT_EQ(0, image.getNumberOfPages());
}

TEST(ImageDataTest, RotateValueAndQuarterTurns) {
    struct Case {
        int mode;
        int value;
        int next;
    };
    for (const Case& c : {Case{0, 0, 90}, Case{90, 90, 180}, Case{180, 180, 270}, Case{270, 270, 0},
                          Case{45, 0, 0}, Case{-90, 0, 0}, Case{360, 0, 0}}) {
        FileImageData image(VPC_String("/x"), static_cast<ImageData::Enum_ImageRotateMode>(c.mode));
        EXPECT_EQ(c.value, image.GetRotateValue()) << c.mode;
        image.RotatePlus90();
        EXPECT_EQ(c.next, image.GetRotateMode()) << c.mode;
    }
    FileImageData image(VPC_String("/x"), ImageData::IMAGE_ROTATE_0);
    for (int i = 0; i < 4; ++i) image.RotatePlus90();
    EXPECT_EQ(ImageData::IMAGE_ROTATE_0, image.GetRotateMode());
}

TEST(ImageDataTest, PreRotateCropAreaTable) {
    struct Case {
        int mode;
        VPC_AREA expected;
    };
    // Source 100 x 200, rotated rectangle (10, 20, 30, 40).
    const Case cases[] = {
        {90, {20, 160, 40, 30}}, {180, {60, 140, 30, 40}}, {270, {40, 10, 40, 30}},
        {0, {10, 20, 30, 40}},   {45, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        FileImageData image(VPC_String("/x"), {10, 20, 30, 40},
                            static_cast<ImageData::Enum_ImageRotateMode>(c.mode));
        image.SetPrintLayoutInfo(LayoutWithSource(100, 200));
        const VPC_AREA got = image.GetPreRotateCropArea();
        EXPECT_TRUE(SameArea(c.expected, got))
            << c.mode << ": " << got.x << "," << got.y << "," << got.width << "," << got.height;
    }
    // Without a layout the source counts as 0 x 0.
    FileImageData bare(VPC_String("/x"), {10, 20, 30, 40}, ImageData::IMAGE_ROTATE_90);
    EXPECT_TRUE(SameArea({20, -40, 40, 30}, bare.GetPreRotateCropArea()));
}

// Independent check of the mapping: turn a labelled source clockwise, take
// the pixels inside the rotated crop, and compare them with the pixels that
// the pre-rotate rectangle selects from the source.
TEST(ImageDataTest, PreRotateCropAreaSelectsTheSamePixelsAsTheRotatedCrop) {
    const int W = 5, H = 7;
    auto label = [W](int x, int y) { return y * W + x; };
    // Source coordinates of the pixel at (u, v) of the image turned clockwise.
    auto sourceOf = [W, H](int mode, int u, int v, int& x, int& y) {
        switch (mode) {
            case 90:
                x = v;
                y = H - 1 - u;
                break;
            case 180:
                x = W - 1 - u;
                y = H - 1 - v;
                break;
            case 270:
                x = W - 1 - v;
                y = u;
                break;
            default:
                x = u;
                y = v;
                break;
        }
    };
    const VPC_AREA crops[] = {{0, 0, 1, 1}, {1, 2, 3, 2}, {2, 0, 4, 3}, {0, 1, 2, 4}};
    for (int mode : {0, 90, 180, 270}) {
        const bool swap = mode == 90 || mode == 270;
        const int rotatedW = swap ? H : W, rotatedH = swap ? W : H;
        for (const VPC_AREA& crop : crops) {
            if (crop.x + crop.width > rotatedW || crop.y + crop.height > rotatedH) continue;
            std::multiset<int> fromRotated;
            for (int v = crop.y; v < crop.y + crop.height; ++v) {
                for (int u = crop.x; u < crop.x + crop.width; ++u) {
                    int x = 0, y = 0;
                    sourceOf(mode, u, v, x, y);
                    fromRotated.insert(label(x, y));
                }
            }
            FileImageData image(VPC_String("/x"), crop, static_cast<ImageData::Enum_ImageRotateMode>(mode));
            image.SetPrintLayoutInfo(LayoutWithSource(W, H));
            const VPC_AREA a = image.GetPreRotateCropArea();
            std::multiset<int> fromSource;
            for (int y = a.y; y < a.y + a.height; ++y) {
                for (int x = a.x; x < a.x + a.width; ++x) fromSource.insert(label(x, y));
            }
            EXPECT_EQ(fromRotated, fromSource) << "rotate " << mode << " crop " << crop.x << "," << crop.y;
        }
    }
}

TEST(ImageDataTest, CopiesOwnTheirLayout) {
    auto* source = new FileImageData(VPC_String("/a.jpg"), {1, 2, 3, 4}, ImageData::IMAGE_ROTATE_90);
    PrintLayoutInfo layout = LayoutWithSource(640, 480);
    EXPECT_TRUE(source->SetPrintLayoutInfo(layout));
    EXPECT_NE(&layout, source->GetPrintLayoutInfo());  // a copy of the argument
    layout.SetSrcBitCount(99);
    EXPECT_EQ(0, source->GetPrintLayoutInfo()->GetSrcBitCount());
    EXPECT_TRUE(source->SetPrintLayoutInfo(LayoutWithSource(800, 600)));     // the old one is released
    EXPECT_TRUE(source->SetPrintLayoutInfo(*source->GetPrintLayoutInfo()));  // its own: kept

    ImageData* copy = source->CopyAlloc();
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, copy->GetPrintLayoutInfo());
    EXPECT_NE(source->GetPrintLayoutInfo(), copy->GetPrintLayoutInfo());
    source->ReleaseAlloc();
    EXPECT_EQ(800, copy->GetPrintLayoutInfo()->GetSizeSrcImage().width);
    EXPECT_STREQ("/a.jpg", copy->GetIDString().GetString());
    EXPECT_TRUE(copy->IsCropping());
    EXPECT_EQ(ImageData::IMAGE_ROTATE_90, copy->GetRotateMode());
    copy->ReleaseAlloc();
}

TEST(BufferImageDataTest, BitsPerPixelFollowTheColourSpace) {
    static const unsigned char pixels[64] = {};
    struct Case {
        int colorSpace;
        uint32_t bits;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 8}, Case{2, 8}, Case{3, 16}, Case{4, 24}, Case{5, 24},
                          Case{6, 32}, Case{7, 32}, Case{8, 0}, Case{9, 0}, Case{-1, 0}}) {
        BufferImageData image(pixels, sizeof pixels, 4, 4,
                              static_cast<BufferImageData::ColorSpace>(c.colorSpace),
                              ImageData::IMAGE_ROTATE_0);
        EXPECT_EQ(c.bits, image.GetBitCount()) << c.colorSpace;
    }
    // A colour space outside the rule leaves what was set before.
    BufferImageData bw(pixels, sizeof pixels, 4, 4, BufferImageData::COLORSPACE_BW,
                       ImageData::IMAGE_ROTATE_0);
    bw.SetPixels(pixels, 8, 2, 1);
    bw.setBitCount();
    EXPECT_EQ(1u, bw.GetBitCount());
    EXPECT_EQ(8u, bw.GetWidth());
    EXPECT_EQ(2u, bw.GetHeight());
    EXPECT_EQ(64u, bw.GetSize());  // the size stays
    EXPECT_EQ(BufferImageData::COLORSPACE_BW, bw.GetColorSpace());
}

TEST(BufferImageDataTest, ImageInfoNeedsPixelsSizeAndBits) {
    static const unsigned char pixels[48] = {};
    uint32_t w = 0, h = 0, bpp = 0;
    BufferImageData rgb(pixels, sizeof pixels, 4, 4, BufferImageData::COLORSPACE_RGB,
                        ImageData::IMAGE_ROTATE_0);
    ASSERT_TRUE(rgb.GetImageInfo(w, h, bpp));
    EXPECT_EQ(4u, w);
    EXPECT_EQ(4u, h);
    EXPECT_EQ(24u, bpp);

    struct Case {
        const unsigned char* pixels;
        uint32_t width, height;
        int colorSpace;
    };
    for (const Case& c : {Case{nullptr, 4, 4, 4}, Case{pixels, 0, 4, 4}, Case{pixels, 4, 0, 4},
                          Case{pixels, 4, 4, 0}, Case{pixels, 4, 4, 8}}) {
        BufferImageData image(c.pixels, sizeof pixels, c.width, c.height,
                              static_cast<BufferImageData::ColorSpace>(c.colorSpace),
                              ImageData::IMAGE_ROTATE_0);
        uint32_t a = 1, b = 2, d = 3;
        EXPECT_FALSE(image.GetImageInfo(a, b, d)) << c.width << "x" << c.height << " cs " << c.colorSpace;
        EXPECT_EQ(1u, a);  // nothing written on failure
    }
}

TEST(BufferImageDataTest, KeyFollowsTheNewestConstruction) {
    static const unsigned char pixels[4] = {};
    BufferImageData first(pixels, 4, 1, 1, BufferImageData::COLORSPACE_RGB, ImageData::IMAGE_ROTATE_0);
    const unsigned long n = KeyNumber(first);
    BufferImageData second(pixels, 4, 1, 1, BufferImageData::COLORSPACE_GRAY, {0, 0, 1, 1},
                           ImageData::IMAGE_ROTATE_0);
    EXPECT_EQ(n + 1, KeyNumber(first));
    EXPECT_EQ(n + 1, KeyNumber(second));
    BufferImageData copied(first);  // copies count as constructions
    EXPECT_EQ(n + 2, KeyNumber(first));
    EXPECT_EQ(n + 2, KeyNumber(copied));
    ImageData* heap = second.CopyAlloc();
    EXPECT_EQ(n + 3, KeyNumber(*heap));
    heap->ReleaseAlloc();
    EXPECT_EQ(n + 3, KeyNumber(second));  // nothing lowers it
}

class MockImageDataController : public IImageDataController {
  public:
    MOCK_METHOD(int32_t, SetPrintQuality, (int, uint32_t, uint32_t, int&), (override));
    MOCK_METHOD(int32_t, InitRawData, (uint32_t, int), (override));
    MOCK_METHOD(int32_t, ReadRawData, (uint32_t, uint32_t, uint32_t, uint32_t, unsigned char*, uint32_t&),
                (override));
    MOCK_METHOD(int32_t, InitScaledData, (uint32_t, int, double, int, double, double), (override));
    MOCK_METHOD(int32_t, ReadScaledBand,
                (uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, unsigned char*, uint32_t&), (override));
    MOCK_METHOD(int32_t, GetPageImageInfo, (uint32_t, uint32_t&, uint32_t&, uint32_t&), (override));
};

TEST(CustomImageDataTest, ImageInfoComesFromTheApplicationsController) {
    MockImageDataController controller;
    CustomImageData image(&controller, 3);
    EXPECT_EQ(&controller, image.GetImageDataController());
    EXPECT_CALL(controller, GetPageImageInfo(3u, _, _, _))
        .WillOnce(DoAll(SetArgReferee<1>(640u), SetArgReferee<2>(480u), SetArgReferee<3>(24u), Return(5)))
        .WillOnce(DoAll(SetArgReferee<1>(1u), Return(0)));
    uint32_t w = 0, h = 0, bpp = 0;
    EXPECT_TRUE(image.GetImageInfo(w, h, bpp));  // any non-zero answer
    EXPECT_EQ(640u, w);
    EXPECT_EQ(480u, h);
    EXPECT_EQ(24u, bpp);
    uint32_t a = 9, b = 9, c = 9;
    EXPECT_FALSE(image.GetImageInfo(a, b, c));
    EXPECT_EQ(9u, a);

    // The copy borrows the same controller; destroying it leaves the
    // application's object alone.
    CustomImageData* copy = image.CopyAlloc();
    EXPECT_EQ(&controller, copy->GetImageDataController());
    EXPECT_EQ(3u, copy->GetPageNum());
    copy->ReleaseAlloc();

    CustomImageData orphan(nullptr, 1);
    EXPECT_FALSE(orphan.GetImageInfo(a, b, c));
}

}  // namespace
