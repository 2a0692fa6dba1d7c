// The frame buffer: a page of overlapping images painted band by band and
// reassembled from the notifier's bands must equal the page pasted directly
// here; the band geometry; where an image's rows fall in a band and which
// source rows are asked for; and every failure with its one notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/CustomImageData.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/FrameBuffer.h"
#include "fake_image_data_controller.h"
#include "log_capture.h"

namespace {

using namespace VelmoraPDLComposer;
using PageData::BufferImageData;
using PageData::CustomImageData;
using PageData::ImageData;
using PageData::Page;
using PageData::PrintLayoutInfo;
using PDLComposer::FrameBuffer;
using PDLComposer::IFrameBufferNotifier;
using PrintOptionAttribute::PrintOptionSet;
using vpc_test::FakeImageDataController;

uint32_t RowBytes(uint32_t width) {
    return (width * 24 + 31) / 32 * 4;
}

// Records every band it is given (a copy of the bytes) and every
// notification; can refuse a band or clear the continue flag after one.
class RecordingNotifier : public IFrameBufferNotifier {
  public:
    struct Band {
        int index, width, lines, stride, hasImage;
        std::vector<uint8_t> bytes;
    };

    int completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines, int rowStride,
                                  int hasImage) override {
        bands.push_back({bandIndex, width, lines, rowStride, hasImage,
                         std::vector<uint8_t>(bandData, bandData + size_t(lines) * rowStride)});
        if (afterBand) afterBand(bandIndex);
        return bandIndex == refuseBand ? 0 : 1;
    }
    int notifyCanceledFB() override {
        ++cancels;
        return 1;
    }
    void notifyErrorFB(long code) override { errors.push_back(code); }

    std::vector<Band> bands;
    int cancels = 0;
    std::vector<long> errors;
    int refuseBand = -1;
    std::function<void(int)> afterBand;
};

// An image of `width` x `height` BGR pixels, each different, in rows padded
// to 4 bytes; the layout draws it unscaled at (x, y).
struct BufferPicture {
    uint32_t width, height;
    std::vector<uint8_t> pixels;
    BufferImageData image;

    BufferPicture(uint32_t w, uint32_t h, uint32_t seed, int32_t x, int32_t y)
        : width(w),
          height(h),
          pixels(MakePixels(w, h, seed)),
          image(pixels.data(), static_cast<uint32_t>(pixels.size()), w, h, BufferImageData::COLORSPACE_BGR,
                ImageData::IMAGE_ROTATE_0) {
        Place(image, x, y, w, h);
    }
    static std::vector<uint8_t> MakePixels(uint32_t w, uint32_t h, uint32_t seed) {
        std::vector<uint8_t> out(size_t(RowBytes(w)) * h);
        for (uint32_t r = 0; r < h; ++r)
            for (uint32_t c = 0; c < w; ++c)
                for (uint32_t k = 0; k < 3; ++k)
                    out[size_t(r) * RowBytes(w) + 3 * c + k] =
                        static_cast<uint8_t>((c * 3 + r * 11 + k * 101 + seed * 53) % 251);
        return out;
    }
    const uint8_t* Pixel(uint32_t c, uint32_t r) const {
        return &pixels[size_t(r) * RowBytes(width) + 3 * c];
    }

    static void Place(ImageData& image, int32_t x, int32_t y, int32_t w, int32_t h) {
        PrintLayoutInfo layout;
        layout.SetSizeSrcImage({w, h});
        layout.SetSizeDestImage({w, h});
        layout.SetDrawArea({x, y, w, h});
        ASSERT_TRUE(image.SetPrintLayoutInfo(layout));
    }
};

// The page raster pasted directly: white, then each image in page order,
// cut to the page.
struct Reference {
    int32_t width, height;
    std::vector<uint8_t> bytes;
    Reference(int32_t w, int32_t h) : width(w), height(h), bytes(size_t(RowBytes(w)) * h, 0xFF) {}
    template <typename PixelOf>
    void Paste(int32_t x, int32_t y, int32_t w, int32_t h, PixelOf pixelOf) {
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                const int32_t px = x + c, py = y + r;
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                uint8_t p[3];
                pixelOf(c, r, p);
                std::copy(p, p + 3, &bytes[size_t(py) * RowBytes(width) + 3 * px]);
            }
    }
};

struct Painter {
    PrintOptionSet options;
    std::atomic<int32_t> flag{1};
    RecordingNotifier notifier;
};

// A page of one custom image of width x height destination rows at (x, y).
struct CustomPage {
    FakeImageDataController source;
    CustomImageData image{&source, 0};
    Page page;
    CustomPage(int32_t width, int32_t height, int32_t x, int32_t y) {
        source.SetPage(0, uint32_t(width), uint32_t(std::max(height, 1)));
        BufferPicture::Place(image, x, y, width, height);
        EXPECT_TRUE(page.Add(image));
    }
};

// The bands joined into the page, checking that each has the full band
// height and that rows below the page are white.
std::vector<uint8_t> Reassemble(const RecordingNotifier& notifier, int32_t width, int32_t height,
                                int32_t band) {
    std::vector<uint8_t> page;
    const size_t stride = RowBytes(width);
    for (size_t i = 0; i < notifier.bands.size(); ++i) {
        const auto& b = notifier.bands[i];
        EXPECT_EQ(int(i), b.index);
        EXPECT_EQ(band, b.lines);
        EXPECT_EQ(width, b.width);
        EXPECT_EQ(int(stride), b.stride);
        for (int32_t r = 0; r < b.lines; ++r) {
            const auto row = b.bytes.begin() + long(r * stride);
            if (int32_t(i) * band + r < height) {
                page.insert(page.end(), row, row + long(stride));
            } else {
                EXPECT_TRUE(std::all_of(row, row + long(stride), [](uint8_t v) { return v == 0xFF; }))
                    << "row below the page in band " << i;
            }
        }
    }
    return page;
}

}  // namespace

// Five images on an 80 x 150 page in 32-line bands (the last band holds 22
// page rows): one reaching left of the page, one overlapping it and starting
// inside a band, a custom one reaching past the right edge, one wider than
// the page, and one filling exactly bands 2 to 3. Later images cover
// earlier ones.
TEST(FrameBuffer, PaintedPageEqualsThePageAssembledDirectly) {
    const int32_t kWidth = 80, kHeight = 150, kBand = 32;
    BufferPicture left(40, 30, 1, -5, 10);
    BufferPicture overlap(50, 70, 2, 20, 37);
    FakeImageDataController source;
    source.SetPage(4, 30, 45);
    CustomImageData custom(&source, 4);
    BufferPicture::Place(custom, kWidth - 10, 60, 30, 45);
    BufferPicture wide(100, 12, 3, -10, 120);
    BufferPicture exact(16, 64, 4, 60, 64);
    Page page;
    for (const ImageData* image :
         {static_cast<const ImageData*>(&left.image), static_cast<const ImageData*>(&overlap.image),
          static_cast<const ImageData*>(&custom), static_cast<const ImageData*>(&wide.image),
          static_cast<const ImageData*>(&exact.image)})
        ASSERT_TRUE(page.Add(*image));

    Painter p;
    FrameBuffer frame(p.notifier, p.options, kWidth, kHeight, kBand, p.flag, {0, 0}, 0, 0);
    ASSERT_EQ(1, frame.draw(&page));
    EXPECT_TRUE(p.notifier.errors.empty());
    ASSERT_EQ(5u, p.notifier.bands.size());
    for (const auto& b : p.notifier.bands) EXPECT_EQ(1, b.hasImage) << b.index;

    Reference ref(kWidth, kHeight);
    for (const BufferPicture* pic : {&left, &overlap}) {
        const VPC_AREA& a = pic->image.GetPrintLayoutInfo()->GetDrawArea();
        ref.Paste(a.x, a.y, a.width, a.height,
                  [&](int32_t c, int32_t r, uint8_t* out) { std::copy_n(pic->Pixel(c, r), 3, out); });
    }
    ref.Paste(kWidth - 10, 60, 30, 45,
              [](int32_t c, int32_t r, uint8_t* out) { FakeImageDataController::Pixel(4, r, c, out); });
    for (const BufferPicture* pic : {&wide, &exact}) {
        const VPC_AREA& a = pic->image.GetPrintLayoutInfo()->GetDrawArea();
        ref.Paste(a.x, a.y, a.width, a.height,
                  [&](int32_t c, int32_t r, uint8_t* out) { std::copy_n(pic->Pixel(c, r), 3, out); });
    }
    const std::vector<uint8_t> painted = Reassemble(p.notifier, kWidth, kHeight, kBand);
    ASSERT_EQ(ref.bytes.size(), painted.size());
    for (int32_t r = 0; r < kHeight; ++r) {
        const size_t at = size_t(r) * RowBytes(kWidth);
        ASSERT_TRUE(std::equal(ref.bytes.begin() + long(at), ref.bytes.begin() + long(at + RowBytes(kWidth)),
                               painted.begin() + long(at)))
            << "page row " << r;
    }

    // The custom source was asked for its rows in order, without gaps: 4
    // rows in band 1 (60..63), 32 in band 2, 9 in band 3.
    ASSERT_EQ(3u, source.scaledReads.size());
    uint32_t next = 0;
    for (const auto& read : source.scaledReads) {
        EXPECT_EQ(next, read.firstRow);
        EXPECT_EQ(30u, read.destWidth);
        EXPECT_EQ(45u, read.destHeight);
        next += read.rows;
    }
    EXPECT_EQ(45u, next);
    ASSERT_EQ(1u, source.scaledInits.size());
    EXPECT_EQ(0, source.scaledInits[0].colorOrder);
}

TEST(FrameBuffer, BandGeometryAndPagesWithoutImages) {
    Painter p;
    FrameBuffer narrow(p.notifier, p.options, 5, 6600, 128, p.flag, {0, 0}, 0, 0);
    EXPECT_EQ(16, narrow.getWidthByte());
    Page empty;
    ASSERT_EQ(1, narrow.draw(&empty));
    ASSERT_EQ(52u, p.notifier.bands.size());
    for (const auto& b : p.notifier.bands) {
        EXPECT_EQ(128, b.lines);
        EXPECT_EQ(0, b.hasImage);
        EXPECT_TRUE(std::all_of(b.bytes.begin(), b.bytes.end(), [](uint8_t v) { return v == 0xFF; }));
    }
    // The band buffer is reused page after page.
    ASSERT_EQ(1, narrow.draw(&empty));
    EXPECT_EQ(104u, p.notifier.bands.size());
}

// An image whose draw area starts at line 100, in 64-line bands: band 0
// goes without it; band 1 keeps its first 36 rows white and asks for source
// row 0 and 28 rows; band 2 asks from row 28.
TEST(FrameBuffer, ImageStartingInsideABand) {
    CustomPage one(8, 100, 0, 100);
    FakeImageDataController& source = one.source;
    Painter p;
    FrameBuffer frame(p.notifier, p.options, 8, 256, 64, p.flag, {0, 0}, 1, 0);
    ASSERT_EQ(1, frame.draw(&one.page));
    ASSERT_EQ(4u, p.notifier.bands.size());
    EXPECT_EQ(0, p.notifier.bands[0].hasImage);
    EXPECT_EQ(1, p.notifier.bands[1].hasImage);
    EXPECT_EQ(1, p.notifier.bands[3].hasImage);
    ASSERT_EQ(3u, source.scaledReads.size());
    EXPECT_EQ(0u, source.scaledReads[0].firstRow);
    EXPECT_EQ(28u, source.scaledReads[0].rows);
    EXPECT_EQ(28u, source.scaledReads[1].firstRow);
    EXPECT_EQ(64u, source.scaledReads[1].rows);
    EXPECT_EQ(92u, source.scaledReads[2].firstRow);
    EXPECT_EQ(8u, source.scaledReads[2].rows);
    EXPECT_EQ(1, source.scaledInits[0].colorOrder);
    const auto& band1 = p.notifier.bands[1].bytes;
    EXPECT_TRUE(std::all_of(band1.begin(), band1.begin() + 36 * 24, [](uint8_t v) { return v == 0xFF; }));
    uint8_t px[3];
    FakeImageDataController::Pixel(0, 0, 0, px);
    EXPECT_EQ(px[2], band1[36 * 24 + 2]);

    uint32_t first = 9, lines = 9, sourceLine = 9;
    const PrintLayoutInfo& placed = *one.image.GetPrintLayoutInfo();
    frame.getImagePos(1, placed, 64, 128, first, lines, sourceLine);
    EXPECT_EQ(36u, first);
    EXPECT_EQ(28u, lines);
    EXPECT_EQ(0u, sourceLine);
    EXPECT_TRUE(frame.isEmptyBand(0, placed, 0, 64));
    EXPECT_TRUE(frame.isEmptyBand(4, placed, 200, 264));
    EXPECT_FALSE(frame.isEmptyBand(3, placed, 192, 256));
}

// Destination height 0 at line 0: band 0 logs that no row is covered,
// copies nothing, and still reports an image.
TEST(FrameBuffer, ImageWithoutRowsStillMarksTheBand) {
    CustomPage one(8, 0, 0, 0);
    Painter p;
    vpc_test::LogCapture log;
    FrameBuffer frame(p.notifier, p.options, 8, 64, 64, p.flag, {0, 0}, 0, 0);
    ASSERT_EQ(1, frame.draw(&one.page));
    ASSERT_EQ(1u, p.notifier.bands.size());
    EXPECT_EQ(1, p.notifier.bands[0].hasImage);
    EXPECT_TRUE(std::all_of(p.notifier.bands[0].bytes.begin(), p.notifier.bands[0].bytes.end(),
                            [](uint8_t v) { return v == 0xFF; }));
    EXPECT_TRUE(log.Contains("ERROR uBandHeight == 0 \n"));
}

// Every failure: which bands were delivered before it, its one
// notification, and the answer 0. Two images per page: a buffer image at
// the top, a custom one from band 5 (line 320 of 64-line bands).
TEST(FrameBuffer, FailuresNotifyOnceAndStopThePage) {
    struct Setup {
        FakeImageDataController source;
        std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(RowBytes(16)) * 40, 0x10);
        BufferImageData top{pixels.data(),
                            uint32_t(pixels.size()),
                            16,
                            40,
                            BufferImageData::COLORSPACE_BGR,
                            ImageData::IMAGE_ROTATE_0};
        CustomImageData custom{&source, 2};
        CustomImageData orphan{nullptr, 2};    // no controller
        CustomImageData unplaced{&source, 2};  // no layout
        const ImageData* second = &custom;
        int32_t width = 16, bandHeight = 64;
        Setup() {
            source.SetPage(2, 16, 100);
            BufferPicture::Place(top, 0, 0, 16, 40);
            BufferPicture::Place(custom, 0, 320, 16, 100);
            BufferPicture::Place(orphan, 0, 320, 16, 100);
        }
    };
    const struct Case {
        const char* name;
        std::function<void(Setup&, RecordingNotifier&, std::atomic<int32_t>&)> arrange;
        std::vector<long> errors;
        int cancels;
        size_t bands;
        const char* log;
    } cases[] = {
        {"the notifier refuses band 3",
         [](Setup&, RecordingNotifier& n, std::atomic<int32_t>&) { n.refuseBand = 3; },
         {},
         0,
         4,
         nullptr},
        {"cancelled after band 1",
         [](Setup&, RecordingNotifier& n, std::atomic<int32_t>& flag) {
             n.afterBand = [&flag](int band) {
                 if (band == 1) flag.store(0);
             };
         },
         {},
         1,
         2,
         "ERROR if( m_rfContinue == VPC_FALSE ) \n"},
        {"custom image without a controller",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.second = &s.orphan; },
         {7},
         0,
         5,
         "ERROR pTempBuffer == error PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE \n"},
        {"InitData answers 1",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.source.initScaledAnswer = 1; },
         {3},
         0,
         5,
         "ERROR pTempBuffer == error PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS \n"},
        {"InitData answers 2",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.source.initScaledAnswer = 2; },
         {1},
         0,
         5,
         "ERROR pTempBuffer == Out of memory \n"},
        {"InitData answers 9 (taken as success)",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.source.initScaledAnswer = 9; },
         {},
         0,
         7,
         nullptr},
        {"the second read answers 1",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.source.failScaledReadAt = 2; },
         {3},
         0,
         6,
         "ERROR pTempBuffer == error \n"},
        {"the first read answers 2",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) {
             s.source.failScaledReadAt = 1;
             s.source.failScaledReadAnswer = 2;
         },
         {1},
         0,
         5,
         "ERROR pTempBuffer == Out of memory \n"},
        {"an image without layout",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.second = &s.unplaced; },
         {99},
         0,
         0,
         "ERROR pPrintLayoutInfo == error \n"},
        {"band height 0",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.bandHeight = 0; },
         {1},
         0,
         0,
         "ERROR m_fAllocBuffer == VPC_TRUE => Out of memory \n"},
        {"a band past 2^31 bytes",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) { s.width = 0x7FFFFFFF; },
         {1},
         0,
         0,
         "ERROR m_fAllocBuffer == VPC_TRUE => Out of memory \n"},
        {"an image too wide for any scratch buffer",
         [](Setup& s, RecordingNotifier&, std::atomic<int32_t>&) {
             BufferPicture::Place(s.custom, 0, 320, 0x7FFFFFFF, 100);
         },
         {1},
         0,
         0,
         "ERROR VPC_BYTE * pTempBuffer = new VPC_BYTE[m_nBandHeight * m_nBandWidthBytes]; \n"},
    };
    for (const Case& c : cases) {
        Setup s;
        Painter p;
        c.arrange(s, p.notifier, p.flag);
        Page page;
        ASSERT_TRUE(page.Add(s.top));
        ASSERT_TRUE(page.Add(*s.second));
        vpc_test::LogCapture log;
        FrameBuffer frame(p.notifier, p.options, s.width, 448, s.bandHeight, p.flag, {0, 0}, 0, 0);
        EXPECT_EQ(c.errors.empty() && c.cancels == 0 && c.bands == 7 ? 1 : 0, frame.draw(&page)) << c.name;
        EXPECT_EQ(c.errors, p.notifier.errors) << c.name;
        EXPECT_EQ(c.cancels, p.notifier.cancels) << c.name;
        EXPECT_EQ(c.bands, p.notifier.bands.size()) << c.name;
        if (c.log != nullptr) {
            EXPECT_TRUE(log.Contains(c.log)) << c.name;
        }
    }
}

TEST(FrameBuffer, ScratchIsSizedByTheWidestImageAndRowsAreClippedToTheBand) {
    // An image 50 pixels wide on a 10-pixel page, placed so that it reaches
    // past both edges: only its columns 20..29 land on the page. Under the
    // sanitizers any row read or copied past a buffer shows.
    BufferPicture big(50, 8, 9, -20, 3);
    Page page;
    ASSERT_TRUE(page.Add(big.image));
    Painter p;
    FrameBuffer frame(p.notifier, p.options, 10, 16, 16, p.flag, {0, 0}, 0, 0);
    ASSERT_EQ(1, frame.draw(&page));
    ASSERT_EQ(1u, p.notifier.bands.size());
    const auto& band = p.notifier.bands[0].bytes;
    for (uint32_t r = 0; r < 16; ++r) {
        for (uint32_t c = 0; c < 10; ++c) {
            const uint8_t* got = &band[r * RowBytes(10) + 3 * c];
            if (r >= 3 && r < 11) {
                EXPECT_TRUE(std::equal(got, got + 3, big.Pixel(c + 20, r - 3))) << r << "," << c;
            } else {
                EXPECT_EQ(0xFF, got[0]) << r << "," << c;
            }
        }
        // The row's padding stays white: nothing ran on into the next row.
        EXPECT_EQ(0xFF, band[r * RowBytes(10) + 30]);
        EXPECT_EQ(0xFF, band[r * RowBytes(10) + 31]);
    }
}

// A custom source that answers success but fills only the first rows of
// each read. A buffer image painted first in the same band leaves its
// pixels in the scratch rows; the rows the source did not fill must come
// out white, not as the earlier image's pixels (nor, on a first read, as
// whatever the heap held).
TEST(FrameBuffer, RowsACustomSourceDoesNotFillStayWhite) {
    class ShortSource : public FakeImageDataController {
      public:
        int32_t ReadScaledBand(uint32_t page, uint32_t destWidth, uint32_t destHeight, uint32_t firstRow,
                               uint32_t rows, unsigned char* buffer, uint32_t& rowsDelivered) override {
            return FakeImageDataController::ReadScaledBand(page, destWidth, destHeight, firstRow,
                                                           std::min(rows, 3u), buffer, rowsDelivered);
        }
    };
    for (bool bufferFirst : {true, false}) {
        ShortSource source;
        source.SetPage(0, 16, 20);
        CustomImageData custom(&source, 0);
        BufferPicture::Place(custom, 4, 2, 16, 20);
        BufferPicture under(24, 32, 5, 0, 0);
        Page page;
        if (bufferFirst) {
            ASSERT_TRUE(page.Add(under.image));
        }
        ASSERT_TRUE(page.Add(custom));
        Painter p;
        FrameBuffer frame(p.notifier, p.options, 24, 32, 32, p.flag, {0, 0}, 0, 0);
        ASSERT_EQ(1, frame.draw(&page));
        ASSERT_EQ(1u, p.notifier.bands.size());
        const auto& band = p.notifier.bands[0].bytes;
        for (uint32_t r = 2; r < 22; ++r) {
            for (uint32_t c = 4; c < 20; ++c) {
                const uint8_t* got = &band[r * RowBytes(24) + 3 * c];
                uint8_t want[3] = {0xFF, 0xFF, 0xFF};
                if (r < 5) FakeImageDataController::Pixel(0, r - 2, c - 4, want);
                EXPECT_TRUE(std::equal(want, want + 3, got))
                    << (bufferFirst ? "over a buffer image" : "alone") << ", row " << r << ", column " << c;
            }
        }
    }
}
