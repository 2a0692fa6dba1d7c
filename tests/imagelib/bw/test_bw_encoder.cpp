// The black-and-white encoder: the diffusion's worked vectors, packing at
// odd widths, source formats and strides, splits of a page into calls, and
// write failures.
#include <gtest/gtest.h>

#include <vector>

#include "imagelib/bw/BWEncoder.h"
#include "imagelib/io/MemoryIOStream.h"

using namespace LumImgLib;

namespace {

// Encodes `rows` rows of `format` at `width` pixels in calls of `perCall`
// rows; answers the bytes written.
std::vector<uint8_t> Encode(const ImageFormat& format, uint32_t width, uint32_t rows,
                            const std::vector<uint8_t>& pixels, uint32_t perCall = 0) {
    SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
    BWEncoder e(out);
    EXPECT_EQ(e.setSourceImageInfo(ImageInfo(format, width, rows)), StatusOk);
    EXPECT_EQ(e.start(), StatusOk);
    if (perCall == 0) perCall = rows;
    const size_t stride = static_cast<size_t>(format.rowBytes(width));
    for (uint32_t r = 0; r < rows; r += perCall) {
        const uint32_t n = rows - r < perCall ? rows - r : perCall;
        EXPECT_EQ(e.writeScanlines(pixels.data() + r * stride, n), StatusOk);
    }
    EXPECT_EQ(e.finish(), StatusOk);
    return std::vector<uint8_t>(out->getData(), out->getData() + out->getSize());
}

std::vector<uint8_t> Gray(uint32_t width, uint32_t rows, const std::vector<uint8_t>& pixels) {
    return Encode(ImageFormat(ColorSpaceGray, 8, 1), width, rows, pixels);
}

}  // namespace

TEST(BWEncoder, DiffusionVectors) {
    const struct {
        const char* name;
        uint32_t width, rows;
        std::vector<uint8_t> gray;
        std::vector<uint8_t> want;  // packed rows, 1 = black
    } cases[] = {
        {"uniform black", 12, 2, std::vector<uint8_t>(24, 0), {0xFF, 0xF0, 0xFF, 0xF0}},
        // 255 leaves no error, so the row below is as if it came first.
        {"uniform white", 12, 2, std::vector<uint8_t>(24, 255), {0x00, 0x00, 0x00, 0x00}},
        {"white spreads nothing", 2, 2, {255, 255, 100, 100}, {0x00, 0x80}},
        // Pixel 0 (100) is black with error 84: 42 right, 21 below. Pixel 1
        // then has 142, white, error -113: -28 below and below left. The row
        // below carries -7 and -28: 134 - 7 = 127 is black (error 111, 55
        // right), and 90 - 28 + 55 = 117 black; without the carried errors
        // both would be white.
        {"worked example", 2, 2, {100, 100, 134, 90}, {0x80, 0xC0}},
        // 16 is black with no error; 17 black with error 1, whose shares vanish.
        {"sixteen", 2, 1, {16, 128}, {0xC0}},
        {"seventeen", 2, 1, {17, 128}, {0xC0}},
        {"seventeen then white", 2, 1, {17, 129}, {0x80}},
        // 128 is black and leaves the black error 112 (56 to the right).
        {"one twenty-eight", 2, 1, {128, 80}, {0x80}},
        // Width 10: two bytes a row, pixels 8 and 9 in the top bits of the second.
        {"width ten", 10, 1, {255, 255, 255, 255, 255, 255, 255, 255, 0, 0}, {0x00, 0xC0}},
        {"width one", 1, 2, {0, 255}, {0x80, 0x00}},
    };
    for (const auto& c : cases) EXPECT_EQ(Gray(c.width, c.rows, c.gray), c.want) << c.name;
}

TEST(BWEncoder, AnySplitOfRowsGivesTheSameBytes) {
    // 37 x 9 RGB rows padded to 4 bytes: the source stride is not the width.
    const ImageFormat rgb(ColorSpaceRGB, 8, 4);
    const uint32_t width = 37, rows = 9;
    std::vector<uint8_t> pixels(static_cast<size_t>(rgb.rowBytes(width)) * rows, 0xEE);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < width * 3; ++x)
            pixels[y * rgb.rowBytes(width) + x] = static_cast<uint8_t>((x * 37 + y * 91) % 256);
    const std::vector<uint8_t> whole = Encode(rgb, width, rows, pixels);
    ASSERT_EQ(whole.size(), 5u * rows);
    EXPECT_EQ(Encode(rgb, width, rows, pixels, 1), whole);
    EXPECT_EQ(Encode(rgb, width, rows, pixels, 4), whole);

    // The same picture as gray gives the same bits: the gray rule is the
    // format changer's.
    std::vector<uint8_t> gray(size_t{width} * rows);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[y * rgb.rowBytes(width) + 3 * x];
            gray[y * width + x] = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) / 256);
        }
    EXPECT_EQ(Gray(width, rows, gray), whole);
}

TEST(BWEncoder, SourcesAndFailures) {
    // BW rows in the library's sense (1 = white) come out inverted (1 = black).
    EXPECT_EQ(Encode(ImageFormat(ColorSpaceBW, 1, 1), 8, 1, {0xF0}), std::vector<uint8_t>{0x0F});

    SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
    BWEncoder indexed(out);
    EXPECT_EQ(indexed.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceIndexed, 8, 1), 4, 1)),
              StatusNotSupported);
    EXPECT_EQ(indexed.getSupportedDestPixelFormats(),
              ImageEncoder::PixelFormatSet{PixelFormat(ColorSpaceBW, 1)});

    // A stream that refuses the write: 4, and the encoder is finished.
    uint8_t fixed[1];
    SharedPtr<IOStream> tooSmall(new MemoryIOStream(fixed, 1, true, true, true));
    BWEncoder e(tooSmall);
    ASSERT_EQ(e.setSourceImageInfo(ImageInfo(ImageFormat(ColorSpaceGray, 8, 1), 16, 2)), StatusOk);
    ASSERT_EQ(e.start(), StatusOk);
    const std::vector<uint8_t> row(32, 0);
    EXPECT_EQ(e.writeScanlines(row.data(), 2), StatusIOError);
    EXPECT_EQ(e.getState(), ImageEncoder::StateFinished);
}
