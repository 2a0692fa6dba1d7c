// The GIF decoder against files written by giflib's own encoder: colour
// maps, the row converters, interlaced images, the first image's position,
// damaged files and colour maps too short for their indices, and the
// process-wide lock around giflib.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gif_writer.h"
#include "imagelib/gif/GIFDecoder.h"
#include "imagelib/gif/GIFLibrary.h"
#include "imagelib/io/MemoryIOStream.h"

using namespace LumImgLib;
using vpc_test::GifPicture;
using vpc_test::WriteGif;

namespace {

// Status of each stage of one decode. A stage that was not reached keeps its StatusOk, so read
// alone proves nothing: after a failed init, start and read still say StatusOk and pixels is
// empty.
struct Decoded {
    Status init = StatusOk, start = StatusOk, read = StatusOk;
    ImageInfo info;
    uint32_t rows = 0;
    std::vector<uint8_t> pixels;
};

// Runs one decode in the order the decoder needs: init, destination format, temporary stream,
// start, then a single read of the full height. It returns at the first stage that fails. The file
// is taken by value, so its bytes outlive the stream and the decoder, which are locals and
// destroyed first.
Decoded Decode(std::vector<uint8_t> file, const ImageFormat& dest, uint32_t limit = 1u << 24) {
    Decoded out;
    SharedPtr<IOStream> stream(
        new MemoryIOStream(file.data(), static_cast<uint32_t>(file.size()), true, false, true));
    GIFDecoder d(stream);
    d.setDecoderBufferMaxSize(limit);
    if ((out.init = d.init()) != StatusOk) return out;
    out.info = d.getSourceImageInfo();
    // A refused format is not recorded in a status; the caller sees it only as empty pixels.
    if (d.setDestImageFormat(dest) != StatusOk) return out;
    // Interlaced images get a growable memory stream for their temporary rows, and it has to be in
    // place before startReadScanlines.
    if (d.isInterleaved())
        d.setInterleavedTmpStream(SharedPtr<IOStream>(new MemoryIOStream(true, true, true)));
    if ((out.start = d.startReadScanlines()) != StatusOk) return out;
    const ImageInfo& di = d.getDestImageInfo();
    // The 0xEE fill makes a byte the decoder never wrote differ from black or from alpha 0.
    out.pixels.assign(static_cast<size_t>(di.rowBytes() * di.height), 0xEE);
    out.read = d.readScanlines(out.pixels.data(), di.height, 0, di.width, out.rows);
    return out;
}

// Pseudo-random colours from a linear congruential generator, the same for the same seed on each
// run; the unsigned arithmetic wraps by definition. The low byte of the state is dropped because
// the low bits of such a generator repeat after few steps. The count has to be a power of two, or
// giflib makes no map.
std::vector<GifColorType> Map(int entries, uint32_t seed) {
    std::vector<GifColorType> m(entries);
    for (auto& c : m) {
        seed = seed * 1103515245u + 12345u;
        c = {static_cast<GifByteType>(seed >> 8), static_cast<GifByteType>(seed >> 16),
             static_cast<GifByteType>(seed >> 24)};
    }
    return m;
}

// A picture that fills its screen, with a global map only. The i / w term shifts the pattern from
// row to row: with w = 4 and 4 entries, row 0 is 0 3 2 1 and row 1 starts at (28 + 1) % 4 = 1,
// where i * 7 alone would give identical rows and hide a swapped one. More than 256 entries would
// not fit an index byte.
GifPicture Image(int w, int h, int entries, bool interlace) {
    GifPicture s;
    s.screenWidth = s.width = w;
    s.screenHeight = s.height = h;
    s.interlace = interlace;
    s.globalMap = Map(entries, 7);
    for (int i = 0; i < w * h; ++i) s.indices.push_back(static_cast<uint8_t>((i * 7 + i / w) % entries));
    return s;
}

// The expected RGB rows: each index's colour-map colour.
std::vector<uint8_t> ExpectedRGB(const GifPicture& s) {
    // A local map replaces the global one as a whole; an index missing from it is not looked up in
    // the global map.
    const std::vector<GifColorType>& map = s.localMap.empty() ? s.globalMap : s.localMap;
    std::vector<uint8_t> rgb;
    for (uint8_t i : s.indices) {
        const GifColorType c = i < map.size() ? map[i] : GifColorType{0, 0, 0};
        rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
    }
    return rgb;
}

}  // namespace

TEST(GIFDecoder, DeliversColourMapColoursInEveryFormat) {
    GifPicture s = Image(7, 5, 16, false);
    const std::vector<uint8_t> rgb = ExpectedRGB(s);
    const std::vector<uint8_t> file = WriteGif(s);
    ASSERT_FALSE(file.empty());

    Decoded d = Decode(file, ImageFormat(ColorSpaceRGB, 8, 1));
    // The source is reported as 8-bit RGB, not as indexed, even though the file stores indices.
    EXPECT_EQ(d.info, ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), 7, 5));
    ASSERT_EQ(d.read, StatusOk);
    EXPECT_EQ(d.pixels, rgb);

    // Every destination, against the RGB rows: channel order, 16-bit samples
    // (value x 256, low byte first), alpha 0 and the library's gray rule.
    struct Case {
        ColorSpace space;
        uint32_t bits;
    };
    for (const Case c : {Case{ColorSpaceBGR, 8}, Case{ColorSpaceRGBA, 16}, Case{ColorSpaceBGRA, 8},
                         Case{ColorSpaceGray, 8}, Case{ColorSpaceGrayAlpha, 16}, Case{ColorSpaceRGB, 16}}) {
        SCOPED_TRACE(std::string(ColorSpaceToString(c.space)) + " " + std::to_string(c.bits));
        d = Decode(file, ImageFormat(c.space, c.bits, 1));
        ASSERT_EQ(d.read, StatusOk);
        std::vector<uint8_t> want;
        for (size_t p = 0; p < rgb.size(); p += 3) {
            const uint32_t r = rgb[p], g = rgb[p + 1], b = rgb[p + 2];
            std::vector<uint32_t> samples;
            if (c.space == ColorSpaceGray || c.space == ColorSpaceGrayAlpha) {
                // The weights add up to 256, so a pixel with r = g = b keeps its value, and the
                // 128 rounds to nearest before the shift.
                samples = {(77 * r + 150 * g + 29 * b + 128) >> 8};
            } else if (c.space == ColorSpaceBGR || c.space == ColorSpaceBGRA) {
                samples = {b, g, r};
            } else {
                samples = {r, g, b};
            }
            if (c.space == ColorSpaceRGBA || c.space == ColorSpaceBGRA || c.space == ColorSpaceGrayAlpha)
                samples.push_back(0);
            for (uint32_t v : samples) {
                // The low byte comes first and is 0, so a sample of 200 becomes the bytes 0, 200,
                // which is 51200. Alpha gets two zero bytes the same way.
                if (c.bits == 16) want.push_back(0);
                want.push_back(static_cast<uint8_t>(v));
            }
        }
        EXPECT_EQ(d.pixels, want);
    }
    Decoded idx = Decode(file, ImageFormat(ColorSpaceIndexed, 8, 1));
    // init succeeds because the destination format is not known to it yet.
    EXPECT_EQ(idx.init, StatusOk);
    EXPECT_TRUE(idx.pixels.empty());  // refused
}

TEST(GIFDecoder, GrayKeepsWhiteWhiteAndBlackBlack) {
    GifPicture s = Image(4, 1, 4, false);
    s.globalMap = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    s.indices = {0, 1, 2, 3};
    Decoded d = Decode(WriteGif(s), ImageFormat(ColorSpaceGray, 8, 1));
    // Pure red gives (77 * 255 + 128) >> 8 = 77 and pure blue (29 * 255 + 128) >> 8 = 29; white
    // gives (256 * 255 + 128) >> 8 = 255.
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{255, 0, 77, 29}));
    d = Decode(WriteGif(s), ImageFormat(ColorSpaceGray, 16, 1));
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0, 255, 0, 0, 0, 77, 0, 29}));
}

TEST(GIFDecoder, InterlacedImagesComeOutInRowOrder) {
    // Heights that fill the four interlace passes differently. Nine rows arrive as 0 8, 4, 2 6, 1
    // 3 5 7; a single row leaves the last three passes empty.
    const int sizes[][2] = {{1, 9}, {13, 11}, {3, 1}, {5, 16}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        GifPicture s = Image(size[0], size[1], 256, true);
        s.localMap = Map(256, 99);  // the local map wins over the global one
        const std::vector<uint8_t> file = WriteGif(s);
        ASSERT_FALSE(file.empty());
        const Decoded d = Decode(file, ImageFormat(ColorSpaceRGB, 8, 4));
        ASSERT_EQ(d.start, StatusOk);
        ASSERT_EQ(d.read, StatusOk);
        EXPECT_EQ(d.rows, static_cast<uint32_t>(size[1]));
        const std::vector<uint8_t> rgb = ExpectedRGB(s);
        // Rows are padded to the format's alignment of 4: 13 pixels take 39 bytes, and (39 + 3) &
        // ~3 = 40. The comparison below leaves the padding out.
        const size_t row = (size_t(size[0]) * 3 + 3) & ~size_t{3};
        for (int y = 0; y < size[1]; ++y) {
            EXPECT_EQ(
                std::vector<uint8_t>(d.pixels.begin() + y * row, d.pixels.begin() + y * row + size[0] * 3),
                std::vector<uint8_t>(rgb.begin() + y * size[0] * 3, rgb.begin() + (y + 1) * size[0] * 3))
                << "row " << y;
        }
    }
    // The whole decoded image must fit the decoder buffer limit (0: none).
    const std::vector<uint8_t> file = WriteGif(Image(10, 10, 4, true));
    // 10 x 10 pixels of 3 bytes are 300 bytes, so a limit of 300 just holds them and 299 is one
    // byte short, which already fails the start.
    EXPECT_EQ(Decode(file, ImageFormat(ColorSpaceRGB, 8, 1), 300).read, StatusOk);
    EXPECT_EQ(Decode(file, ImageFormat(ColorSpaceRGB, 8, 1), 299).start, StatusUnknownError);
    EXPECT_EQ(Decode(file, ImageFormat(ColorSpaceRGB, 8, 1), 0).read, StatusOk);
}

TEST(GIFDecoder, FirstImageMustLieOnTheScreen) {
    GifPicture s = Image(10, 10, 4, false);
    s.screenWidth = s.screenHeight = 20;
    s.left = s.top = 5;
    Decoded d = Decode(WriteGif(s), ImageFormat(ColorSpaceRGB, 8, 1));
    // The size reported is the image's own, not that of the 20 x 20 screen. At offset 5 the image
    // ends at 15 and fits; at 15 it would end at 25, past the screen, and init refuses it.
    EXPECT_EQ(d.info.width, 10u);
    EXPECT_EQ(d.info.height, 10u);
    EXPECT_EQ(d.pixels, ExpectedRGB(s));
    s.left = s.top = 15;
    EXPECT_EQ(Decode(WriteGif(s), ImageFormat(ColorSpaceRGB, 8, 1)).init, StatusBadFormat);
}

TEST(GIFDecoder, ExtensionsAreSkipped) {
    // Index 0 marked transparent still delivers its colour, with alpha 0.
    GifPicture s = Image(3, 2, 4, false);
    s.transparentZero = true;
    Decoded d = Decode(WriteGif(s), ImageFormat(ColorSpaceRGBA, 8, 1));
    ASSERT_EQ(d.read, StatusOk);
    const std::vector<uint8_t> rgb = ExpectedRGB(s);
    // Six pixels, 3 x 2, walked in steps of 4 bytes in the output and 3 in the expected colours.
    for (size_t p = 0; p < 6; ++p) {
        EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin() + 4 * p, d.pixels.begin() + 4 * p + 4),
                  (std::vector<uint8_t>{rgb[3 * p], rgb[3 * p + 1], rgb[3 * p + 2], 0}));
    }
    // With an extension but no image before the terminator, init has nothing to describe and
    // fails.
    s.imageless = true;
    EXPECT_EQ(Decode(WriteGif(s), ImageFormat(ColorSpaceRGB, 8, 1)).init, StatusBadFormat);
}

TEST(GIFDecoder, ShortOrMissingColourMaps) {
    // 256-index data over a two-entry map: indices past the map are black.
    GifPicture s = Image(16, 4, 256, false);
    // Since 37 is odd, the 64 indices are distinct modulo 256. Only the first pixel, index 0,
    // falls inside the two-entry map; the other 63 are past its end and must be black.
    for (size_t i = 0; i < s.indices.size(); ++i) s.indices[i] = static_cast<uint8_t>(i * 37);
    const std::vector<uint8_t> file = WriteGif(s);
    const std::vector<uint8_t> shortMap = vpc_test::ShrinkGlobalMap(file, 1);
    Decoded d = Decode(shortMap, ImageFormat(ColorSpaceRGB, 8, 1));
    ASSERT_EQ(d.read, StatusOk);
    // ExpectedRGB treats indices beyond the map's size as black, so cutting the map here gives the
    // expected rows of the shortened file.
    s.globalMap.resize(2);
    EXPECT_EQ(d.pixels, ExpectedRGB(s));
    // No colour map at all: refused.
    EXPECT_EQ(Decode(vpc_test::ShrinkGlobalMap(file, 0), ImageFormat(ColorSpaceRGB, 8, 1)).init,
              StatusBadFormat);
}

TEST(GIFDecoder, DamagedFilesFailCleanly) {
    GifPicture s = Image(40, 30, 256, false);
    for (size_t i = 0; i < s.indices.size(); ++i) s.indices[i] = static_cast<uint8_t>(i * 131 + i / 7);
    const std::vector<uint8_t> file = WriteGif(s);
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);
    EXPECT_EQ(Decode(std::vector<uint8_t>(100, 'x'), rgb).init, StatusBadFormat);  // not a GIF
    // Eight bytes hold the 6-byte signature but only the start of the 7-byte screen descriptor.
    EXPECT_EQ(Decode(std::vector<uint8_t>(file.begin(), file.begin() + 8), rgb).init, StatusBadFormat);
    // Cut inside the image data: the rows fail, with a library code's status.
    const Decoded cut = Decode(std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 2), rgb);
    EXPECT_EQ(cut.init, StatusOk);
    EXPECT_NE(cut.read, StatusOk);
    // Every truncation, for the sanitizers: a failure, or (when only the
    // trailer is cut) the whole image.
    const std::vector<uint8_t> whole = ExpectedRGB(s);
    for (size_t n = 0; n < file.size(); n += 7) {
        const Decoded t = Decode(std::vector<uint8_t>(file.begin(), file.begin() + n), rgb);
        // The three statuses are tested together because a stage skipped after a failure still
        // reads StatusOk.
        if (t.init == StatusOk && t.start == StatusOk && t.read == StatusOk) {
            EXPECT_EQ(t.pixels, whole) << n;
        }
    }
    EXPECT_STREQ(GIFErrorToString(D_GIF_ERR_EOF_TOO_SOON), "Image EOF detected, before image complete");
    EXPECT_STREQ(GIFErrorToString(42), "Undefined");
    EXPECT_EQ(TranslateGIFError(D_GIF_ERR_NOT_ENOUGH_MEM), StatusUnknownError);
    EXPECT_EQ(TranslateGIFError(D_GIF_ERR_READ_FAILED), StatusIOError);
    EXPECT_EQ(TranslateGIFError(D_GIF_ERR_IMAGE_DEFECT), StatusBadFormat);
}

// Runs on a seekable and on a non-seekable stream: the first pass over the rows works on both,
// while a restart has to go back in the input and is refused without seeking. No destination
// format is set, so the rows come as 8-bit RGB.
TEST(GIFDecoder, RestartsReadFromTheTop) {
    GifPicture s = Image(6, 5, 16, false);
    const std::vector<uint8_t> rgb = ExpectedRGB(s);
    std::vector<uint8_t> file = WriteGif(s);
    for (bool seekable : {true, false}) {
        SharedPtr<IOStream> stream(
            new MemoryIOStream(file.data(), static_cast<uint32_t>(file.size()), true, false, seekable));
        GIFDecoder d(stream);
        ASSERT_EQ(d.init(), StatusOk);
        EXPECT_EQ(d.getMimeType(), "image/gif");
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        std::vector<uint8_t> row(6, 0);
        uint32_t n = 0;
        ASSERT_EQ(d.passScanlines(2, n), StatusOk);
        ASSERT_EQ(d.readScanlines(row.data(), 1, 2, 2, n), StatusOk);  // columns 2 and 3 of row 2
        // A row is 6 * 3 = 18 bytes, so row 2 starts at 36 and its column 2 at 42; two pixels end
        // at 48.
        EXPECT_EQ(row, std::vector<uint8_t>(rgb.begin() + 2 * 18 + 6, rgb.begin() + 2 * 18 + 12));
        if (!seekable) {
            EXPECT_EQ(d.startReadScanlines(), StatusNotSupported);
            continue;
        }
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        ASSERT_EQ(d.readScanlines(row.data(), 1, 0, 2, n), StatusOk);
        EXPECT_EQ(row, std::vector<uint8_t>(rgb.begin(), rgb.begin() + 6));
        // One of the five rows was read since the restart, so asking for ten passes the remaining
        // four, still with StatusOk, and n tells how many.
        ASSERT_EQ(d.passScanlines(10, n), StatusOk);
        EXPECT_EQ(n, 4u);
    }
}

namespace {
// Counts the threads inside giflib through its read callback: giflib reads
// only while one of its functions runs, so two readers at once would mean two
// threads in the library at once.
std::atomic<int> g_inside{0};
// The highest value g_inside has reached.
std::atomic<int> g_most{0};

// A memory stream that counts itself into g_inside for the length of each read and records the
// peak in g_most.
class WatchedStream : public MemoryIOStream {
  public:
    WatchedStream(uint8_t* data, uint32_t size) : MemoryIOStream(data, size, true, false, true) {}

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) override {
        const int now = ++g_inside;
        int most = g_most.load();
        // Raises the maximum without a lock. A failed exchange reloads most with the current
        // value, so the loop ends once the stored maximum is at least now and a larger value from
        // another thread is never overwritten.
        while (now > most && !g_most.compare_exchange_weak(most, now)) {
        }
        // Stretches the time spent inside the read, so that threads not kept apart would very
        // likely overlap here.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
        const bool ok = MemoryIOStream::doRead(buffer, length, bytesRead);
        --g_inside;
        return ok;
    }
};
}  // namespace

// Three threads decode at the same time, two of them from the same plain file's bytes and one from
// the interlaced file, each with its own stream and decoder. The workers count failures in an
// atomic, and the checks run on the main thread after the joins.
TEST(GIFDecoder, TwoThreadsNeverMeetInsideGiflib) {
    std::vector<uint8_t> plain = WriteGif(Image(64, 32, 256, false));
    std::vector<uint8_t> laced = WriteGif(Image(64, 32, 256, true));
    std::atomic<int> failures{0};
    auto work = [&](std::vector<uint8_t>* file) {
        for (int i = 0; i < 15; ++i) {
            SharedPtr<IOStream> stream(new WatchedStream(file->data(), static_cast<uint32_t>(file->size())));
            GIFDecoder d(stream);
            if (d.init() != StatusOk) ++failures;
            if (d.isInterleaved())
                d.setInterleavedTmpStream(SharedPtr<IOStream>(new MemoryIOStream(true, true, true)));
            std::vector<uint8_t> rows(64 * 3 * 4);
            uint32_t n = 0;
            if (d.startReadScanlines() != StatusOk) ++failures;
            // Eight bands of 4 rows make up the 32 rows of the image, and the buffer holds one
            // band of 64 * 3 * 4 bytes.
            for (int band = 0; band < 8; ++band)
                if (d.readScanlines(rows.data(), 4, 0, 64, n) != StatusOk || n != 4) ++failures;
            if (d.startReadScanlines() != StatusOk) ++failures;  // a restart reopens the file
        }
    };
    std::thread a(work, &plain), b(work, &laced), c(work, &plain);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(failures.load(), 0);
    // Exactly 1: a higher value means overlapping reads, and 0 would mean the watched reads never
    // ran.
    EXPECT_EQ(g_most.load(), 1);
}
