// Both rotaters against an index-map oracle for all four rotations, several
// pixel sizes and paddings and many band splits; netpbm's pamflip as a second
// witness; the in-memory rotater's refusals with their log lines; the
// streaming rotater's failure latch and its refusal of seek offsets that do
// not fit 32 bits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/rotater/InMemoryRotater.h"
#include "imagelib/rotater/StreamingRotater.h"
#include "temp_path.h"

using namespace LumImgLib;

namespace {

struct Image {
    ImageFormat format;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;  // rows of format.rowBytes(width)

    size_t stride() const { return static_cast<size_t>(format.rowBytes(width)); }
    const uint8_t* pixel(uint32_t x, uint32_t y) const {
        return bytes.data() + y * stride() + size_t(x) * format.bytesPerPixel();
    }
};

Image MakeImage(const ImageFormat& f, uint32_t w, uint32_t h, uint32_t seed) {
    Image im{f, w, h, {}};
    im.bytes.assign(im.stride() * h, 0);
    const size_t p = f.bytesPerPixel();
    for (uint32_t y = 0; y < h; ++y) {
        for (size_t k = 0; k < size_t(w) * p; ++k) {
            seed = seed * 1664525u + 1013904223u;
            im.bytes[y * im.stride() + k] = static_cast<uint8_t>(seed >> 24);
        }
    }
    return im;
}

// The rotation map, written from the definition: output pixel (c, r) is the
// source pixel this returns.
void SourceOf(int rotation, uint32_t w, uint32_t h, uint32_t c, uint32_t r, uint32_t& x, uint32_t& y) {
    switch (rotation) {
        case 90:
            x = r, y = h - 1 - c;
            break;
        case 180:
            x = w - 1 - c, y = h - 1 - r;
            break;
        case 270:
            x = w - 1 - r, y = c;
            break;
        default:
            x = c, y = r;
    }
}

// Checks every pixel of output rows [firstRow, firstRow + rows) held in
// `out` (rows `stride` apart) against the oracle.
::testing::AssertionResult MatchesOracle(const Image& src, int rotation, const uint8_t* out, size_t stride,
                                         uint32_t firstRow, uint32_t rows) {
    uint32_t ow = src.width, oh = src.height;
    if (rotation == 90 || rotation == 270) std::swap(ow, oh);
    const size_t p = src.format.bytesPerPixel();
    for (uint32_t r = firstRow; r < firstRow + rows && r < oh; ++r) {
        for (uint32_t c = 0; c < ow; ++c) {
            uint32_t x, y;
            SourceOf(rotation, src.width, src.height, c, r, x, y);
            if (std::memcmp(out + (r - firstRow) * stride + c * p, src.pixel(x, y), p) != 0) {
                return ::testing::AssertionFailure()
                       << "pixel " << c << "," << r << " of rotation " << rotation;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Rotates through a StreamingRotater into a growable memory stream, band by band.
std::vector<uint8_t> StreamRotate(const Image& src, int rotation, uint32_t band) {
    auto* mem = new MemoryIOStream(true, true, true);
    SharedPtr<IOStream> stream(mem);
    StreamingRotater rot(src.format, src.width, src.height, static_cast<Rotation>(rotation), stream);
    for (uint32_t y = 0; y < src.height; y += band) {
        uint32_t taken = 0;
        EXPECT_TRUE(rot.rotateScanlines(src.bytes.data() + y * src.stride(), band, taken));
        EXPECT_EQ(taken, std::min(band, src.height - y));
    }
    uint32_t taken = 7;
    EXPECT_TRUE(rot.rotateScanlines(src.bytes.data(), 1, taken));  // past the last row: nothing taken
    EXPECT_EQ(taken, 0u);
    return std::vector<uint8_t>(mem->getData(), mem->getData() + mem->getSize());
}

// Rotates through an InMemoryRotater the way the reader does: for each band of
// output rows, skip and read the rows it names, cut out its columns, and feed
// them in pieces of `feed` rows.
std::vector<uint8_t> MemoryRotate(const Image& src, int rotation, uint32_t band, uint32_t feed) {
    InMemoryRotater rot(src.format, src.width, src.height, static_cast<Rotation>(rotation));
    const uint32_t ow = rot.getOutWidth(), oh = rot.getOutHeight();
    const size_t d = static_cast<size_t>(src.format.rowBytes(ow));
    std::vector<uint8_t> out(d * oh, 0);
    const size_t p = src.format.bytesPerPixel();
    for (uint32_t done = 0; done < oh;) {
        uint32_t skip, rows, first, columns;
        EXPECT_TRUE(rot.getSourceInputs(band, skip, rows, first, columns));
        const size_t r = static_cast<size_t>(src.format.rowBytes(columns));
        std::vector<uint8_t> strip(r * rows, 0);
        for (uint32_t i = 0; i < rows; ++i) {
            std::memcpy(&strip[i * r], src.pixel(first, skip + i), columns * p);
        }
        // The step's own buffer, so that a write past it is caught.
        const uint32_t k = std::min(band, oh - done);
        std::vector<uint8_t> target(d * k);
        EXPECT_TRUE(rot.startRotateScanlines(target.data(), band));
        for (uint32_t i = 0; i < rows; i += feed) {
            EXPECT_TRUE(rot.rotateScanlines(strip.data() + i * r, std::min(feed, rows - i)));
        }
        uint32_t produced = 0;
        EXPECT_TRUE(rot.finishRotateScanlines(produced));
        EXPECT_EQ(produced, k);
        for (uint32_t i = 0; i < k; ++i) {
            // Padding bytes are not the rotater's.
            std::memcpy(&out[(done + i) * d], &target[i * d],
                        static_cast<size_t>(src.format.unpaddedRowBytes(ow)));
        }
        done += k;
    }
    return out;
}

}  // namespace

TEST(Rotaters, BothMatchTheIndexMapForEverySplit) {
    // Every pixel size the in-memory rotater moves with a size of its own
    // (1, 2, 3, 4, 6 and 8 bytes), and one it copies by its run-time size.
    const ImageFormat formats[] = {
        ImageFormat(ColorSpaceGray, 8, 1),       ImageFormat(ColorSpaceRGB, 8, 4),  // padded rows
        ImageFormat(ColorSpaceRGBA, 16, 8),                                         // 8-byte pixels
        ImageFormat(ColorSpaceGrayAlpha, 8, 16), ImageFormat(ColorSpaceBGRA, 8, 1),
        ImageFormat(ColorSpaceRGB, 16, 2),       ImageFormat(ColorSpaceRGB, 32, 1),  // 12-byte pixels
    };
    // Quarter turns take source rows 16 at a time: sizes on both sides of it.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {2, 3}, {5, 7},   {13, 4},
                                                   {1, 9}, {9, 1}, {19, 37}, {40, 17}};
    for (const ImageFormat& f : formats) {
        for (auto [w, h] : sizes) {
            const Image src = MakeImage(f, w, h, w * 31 + h);
            for (int rotation : {0, 90, 180, 270}) {
                uint32_t ow = w, oh = h;
                RotateDimensions(ow, oh, static_cast<Rotation>(rotation));
                const size_t o = static_cast<size_t>(f.rowBytes(ow));
                const size_t unpadded = static_cast<size_t>(f.unpaddedRowBytes(ow));
                const auto whole = StreamRotate(src, rotation, h);
                ASSERT_EQ(whole.size(), o * oh) << w << "x" << h << " r" << rotation;
                ASSERT_TRUE(MatchesOracle(src, rotation, whole.data(), o, 0, oh)) << w << "x" << h;
                if (rotation != 0) {
                    for (uint32_t r = 0; r < oh; ++r) {
                        for (size_t k = unpadded; k < o; ++k) ASSERT_EQ(whole[r * o + k], 0) << "padding";
                    }
                }
                for (uint32_t band : {1u, 2u, 3u}) {
                    // The same bytes, padding included, whatever the bands.
                    ASSERT_EQ(StreamRotate(src, rotation, band), whole) << w << "x" << h << " band " << band;
                }
                for (uint32_t band : {1u, 2u, 5u, oh}) {
                    for (uint32_t feed : {1u, 3u, 100u}) {
                        const auto mem = MemoryRotate(src, rotation, band, feed);
                        ASSERT_TRUE(MatchesOracle(src, rotation, mem.data(), o, 0, oh))
                            << w << "x" << h << " band " << band << " feed " << feed;
                    }
                }
            }
        }
    }
}

TEST(Rotaters, QuarterTurnsOfATwoByThreeImage) {
    // Source rows (width 2): [a b] [c d] [e f].
    const ImageFormat gray(ColorSpaceGray, 8, 1);
    const Image src{gray, 2, 3, {'a', 'b', 'c', 'd', 'e', 'f'}};
    EXPECT_EQ(StreamRotate(src, 90, 3), (std::vector<uint8_t>{'e', 'c', 'a', 'f', 'd', 'b'}));
    EXPECT_EQ(StreamRotate(src, 270, 3), (std::vector<uint8_t>{'b', 'd', 'f', 'a', 'c', 'e'}));
    EXPECT_EQ(MemoryRotate(src, 90, 1, 1), (std::vector<uint8_t>{'e', 'c', 'a', 'f', 'd', 'b'}));
    EXPECT_EQ(MemoryRotate(src, 270, 2, 2), (std::vector<uint8_t>{'b', 'd', 'f', 'a', 'c', 'e'}));
}

// netpbm's pamflip as a second witness: -cw is our 90, -ccw our 270.
TEST(Rotaters, AgreeWithPamflip) {
    if (std::system("command -v pamflip > /dev/null 2>&1") != 0) GTEST_SKIP() << "pamflip not installed";
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);
    const Image src = MakeImage(rgb, 37, 23, 5);
    const std::string in = vpc_test::UniqueTempPath("in.ppm"), out = vpc_test::UniqueTempPath("out.ppm");
    {
        std::ofstream f(in, std::ios::binary);
        f << "P6\n" << src.width << " " << src.height << "\n255\n";
        f.write(reinterpret_cast<const char*>(src.bytes.data()), std::streamsize(src.bytes.size()));
    }
    const std::pair<int, const char*> cases[] = {{90, "-cw"}, {180, "-r180"}, {270, "-ccw"}};
    for (auto [rotation, flag] : cases) {
        const std::string cmd = std::string("pamflip ") + flag + " " + in + " > " + out;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream f(out, std::ios::binary);
        std::string magic;
        uint32_t w = 0, h = 0, maxval = 0;
        f >> magic >> w >> h >> maxval;
        f.get();
        std::vector<uint8_t> witness(size_t(w) * h * 3);
        f.read(reinterpret_cast<char*>(witness.data()), std::streamsize(witness.size()));
        ASSERT_TRUE(f) << flag;
        EXPECT_EQ(StreamRotate(src, rotation, 4), witness) << flag;
        EXPECT_EQ(MemoryRotate(src, rotation, 6, 5), witness) << flag;
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

TEST(InMemoryRotater, RefusesMisuseAndSaysWhy) {
    const ImageFormat gray(ColorSpaceGray, 8, 1);
    InMemoryRotater rot(gray, 4, 5, Rotation90);  // every step reads all 5 source rows
    std::vector<uint8_t> target(5 * 4), rows(5 * 4, 1);
    uint32_t produced = 0;

    testing::internal::CaptureStderr();
    ASSERT_TRUE(Init("", true));
    EXPECT_FALSE(rot.rotateScanlines(rows.data(), 1));
    EXPECT_FALSE(rot.finishRotateScanlines(produced));
    ASSERT_TRUE(rot.startRotateScanlines(target.data(), 4));
    EXPECT_FALSE(rot.startRotateScanlines(target.data(), 4));
    EXPECT_FALSE(rot.rotateScanlines(rows.data(), 6));  // more than expected: none taken
    EXPECT_TRUE(rot.rotateScanlines(rows.data(), 3));
    EXPECT_FALSE(rot.finishRotateScanlines(produced));  // the step stays started
    EXPECT_TRUE(rot.rotateScanlines(rows.data(), 2));
    EXPECT_FALSE(rot.rotateScanlines(rows.data(), 1));
    EXPECT_TRUE(rot.finishRotateScanlines(produced));
    EXPECT_EQ(produced, 4u);
    Deinit();
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "[DEBUG] Init: Initialized\n"
        "[ERROR] rotateScanlines: Rotation not started, ignoring\n"
        "[ERROR] finishRotateScanlines: Rotation not started, ignoring\n"
        "[ERROR] startRotateScanlines: Rotation already started or not finished, ignoring\n"
        "[ERROR] rotateScanlines: Extra source scanlines passed, ignoring\n"
        "[ERROR] finishRotateScanlines: Rotation step finished with only 3 out of 5 source scanlines passed\n"
        "[ERROR] rotateScanlines: All source scanlines processed, ignoring\n"
        "[DEBUG] Deinit: Deinitialized\n");

    // Rotations outside the four, and quarter turns of 1-bit rows, do not start.
    InMemoryRotater odd(gray, 4, 5, static_cast<Rotation>(45));
    uint32_t a, b, c, d;
    EXPECT_FALSE(odd.getSourceInputs(1, a, b, c, d));
    EXPECT_FALSE(odd.startRotateScanlines(target.data(), 1));
    InMemoryRotater bw(ImageFormat(ColorSpaceBW, 1, 1), 16, 2, Rotation90);
    EXPECT_FALSE(bw.startRotateScanlines(target.data(), 1));
}

namespace {

// A seekable stream that records what it is asked and can refuse writes.
class ScriptedStream : public IOStream {
  public:
    ScriptedStream() : IOStream(true, true, true) {}
    int failWriteAt = -1;  // the write (counted from 0) that fails
    int writes = 0;
    int seeks = 0;
    std::vector<int32_t> offsets;

  protected:
    bool doWrite(const uint8_t*, uint32_t) override { return writes++ != failWriteAt; }
    bool doSeek(SeekPivot, int32_t offset) override {
        ++seeks;
        offsets.push_back(offset);
        return true;
    }
    bool doTell(uint32_t& position) override {
        position = 0;
        return true;
    }
};

}  // namespace

TEST(StreamingRotater, AFailedWriteIsLatched) {
    const ImageFormat gray(ColorSpaceGray, 8, 1);
    auto* scripted = new ScriptedStream;
    scripted->failWriteAt = 1;
    SharedPtr<IOStream> stream(scripted);
    StreamingRotater rot(gray, 3, 4, Rotation90, stream);
    std::vector<uint8_t> rows(3 * 4, 9);
    uint32_t taken = 0;
    EXPECT_FALSE(rot.rotateScanlines(rows.data(), 2, taken));
    EXPECT_EQ(taken, 0u);
    const int writes = scripted->writes, seeks = scripted->seeks;
    scripted->failWriteAt = -1;  // the stream recovers; the rotater does not
    EXPECT_FALSE(rot.rotateScanlines(rows.data() + 6, 2, taken));
    EXPECT_EQ(scripted->writes, writes);
    EXPECT_EQ(scripted->seeks, seeks);

    auto* other = new ScriptedStream;
    StreamingRotater odd(gray, 3, 4, static_cast<Rotation>(45), SharedPtr<IOStream>(other));
    EXPECT_FALSE(odd.rotateScanlines(rows.data(), 1, taken));
    EXPECT_EQ(other->writes + other->seeks, 0);
}

// Offsets past 2 GiB would wrap in the stream's signed 32-bit seek; the
// rotater fails instead, before it writes anything.
TEST(StreamingRotater, SeekOffsetsPastTwoGibFail) {
    {
        // Half turn of 1000 rows of 3,000,000 bytes: the first band belongs
        // 2,997,000,000 bytes into the stream.
        const ImageFormat rgb(ColorSpaceRGB, 8, 1);
        auto* scripted = new ScriptedStream;
        StreamingRotater rot(rgb, 1000000, 1000, Rotation180, SharedPtr<IOStream>(scripted));
        std::vector<uint8_t> row(3000000, 1);
        uint32_t taken = 0;
        EXPECT_FALSE(rot.rotateScanlines(row.data(), 1, taken));
        EXPECT_EQ(scripted->writes, 0);
        for (int32_t o : scripted->offsets) EXPECT_GE(o, 0);
    }
    {
        // Quarter turn of a column 300,000,000 rows high, 8-byte pixels: the
        // first row's strip lies 2,399,999,992 bytes into its output row.
        const ImageFormat rgba16(ColorSpaceRGBA, 16, 1);
        auto* scripted = new ScriptedStream;
        StreamingRotater rot(rgba16, 1, 300000000, Rotation90, SharedPtr<IOStream>(scripted));
        std::vector<uint8_t> row(8, 1);
        uint32_t taken = 0;
        EXPECT_FALSE(rot.rotateScanlines(row.data(), 1, taken));
        EXPECT_EQ(scripted->writes, 0);
        for (int32_t o : scripted->offsets) EXPECT_GE(o, 0);
    }
    {
        // Within 2 GiB the same rotater seeks where the rows belong.
        const ImageFormat rgb(ColorSpaceRGB, 8, 1);
        auto* scripted = new ScriptedStream;
        StreamingRotater rot(rgb, 1000000, 700, Rotation180, SharedPtr<IOStream>(scripted));
        std::vector<uint8_t> row(3000000, 1);
        uint32_t taken = 0;
        EXPECT_TRUE(rot.rotateScanlines(row.data(), 1, taken));
        ASSERT_EQ(scripted->offsets.size(), 1u);
        EXPECT_EQ(scripted->offsets[0], 699 * 3000000);
    }
}
