// Rotated reads under "Reread input" with a reread stream for the formats
// whose decoders read their input again on every restart: the decoder base
// keeps each row once, as the decoder made it, and every band's walk after
// the first reads its columns back from the stream. The bytes must not
// change: 1-bit and 8-bit gray TIFF pages (G4, LZW, uncompressed, one read
// in RGBA strips), RGB and palette PNG, GIF, BMP, and beside them an
// interlaced PNG, which keeps nothing; turned by 90, 180 and 270, cropped and
// scaled, for several budgets (each also the decoder's limit, as the
// composers set them) and rows per call, with the stream and without it.
// With the stream the file is read once and the stream holds rows in the
// decoder's own form (a 1-bit page one bit a pixel). A stream that fails
// while rows go in gives the same bytes by decoding again; one that fails
// while they are read back fails the read; a file given as the stream is
// gone once the image is closed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "encoded_files.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/FileIOStream.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/reader/ImageReader.h"
#include "reader_oracle.h"
#include "tests/imagelib/bmp/bmp_builder.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"
#include "tests/imagelib/png/png_writer.h"
#include "tests/imagelib/tiff/tiff_test_files.h"

using namespace LumImgLib;
using jpeg_test::TestStream;

namespace {

constexpr uint32_t kW = 133, kH = 57;
const ImageFormat kBgr(ColorSpaceBGR, 8, 4);  // the composers' scaled rows

struct Kind {
    const char* name;
    std::vector<uint8_t> file;
    uint64_t keptRowBytes;  // a kept row in the decoder's own form; 0: nothing kept
    bool interlaced;        // stored in passes: read from the interleaved stream
};

std::vector<uint8_t> Tiff(tifftest::Page page) {
    page.width = kW;
    page.height = kH;
    const std::string path = tifftest::TempPath("reread_rows.tif");
    tifftest::WriteTIFF(path, {page});
    std::vector<uint8_t> bytes = tifftest::ReadBytes(path);
    std::remove(path.c_str());
    return bytes;
}

tifftest::Page TiffPage(uint16_t bits, uint16_t samples, uint16_t photometric, uint16_t compression,
                        uint32_t rowsPerStrip) {
    tifftest::Page p;
    p.bits = bits;
    p.samples = samples;
    p.photometric = photometric;
    p.compression = compression;
    p.rowsPerStrip = rowsPerStrip;
    p.ycbcrFromRGB = photometric == PHOTOMETRIC_YCBCR;
    return p;
}

// A 4-bit palette PNG of 16 colours, some of them partly transparent: its
// rows come from libpng as B, G, R and alpha, which the changer blends.
std::vector<uint8_t> PalettePng() {
    vpc_test::PngPicture p;
    p.width = kW;
    p.height = kH;
    p.colorType = PNG_COLOR_TYPE_PALETTE;
    p.bitDepth = 4;
    for (int i = 0; i < 16; ++i) {
        p.palette.push_back(png_color{uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 37)});
        p.paletteAlpha.push_back(uint8_t(i < 4 ? i * 60 : 255));
    }
    const uint32_t rowBytes = (kW * 4 + 7) / 8;
    p.rows.assign(size_t{rowBytes} * kH, 0);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t index = (x * 3 + y * 5 + x * y / 7) % 16;
            p.rows[y * rowBytes + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
    return vpc_test::WritePng(p);
}

// A palette BMP of `bits` bits a pixel: its rows are kept as indices and
// read back through the palette.
std::vector<uint8_t> PaletteBmp(uint16_t bits, bool topDown) {
    vpc_test::BmpPicture b;
    b.width = kW;
    b.height = topDown ? -int32_t(kH) : int32_t(kH);
    b.bits = bits;
    const uint32_t entries = 1u << bits;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t entry[4] = {uint8_t(i * 15), uint8_t(200 - i * 11), uint8_t(i * 41), 0};
        b.palette.insert(b.palette.end(), entry, entry + 4);
    }
    const uint32_t stride = vpc_test::BmpRowBytes(kW, bits);
    b.pixels.assign(size_t{stride} * kH, 0);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint32_t index = (x * 5 + y * 3 + x * y / 5) % entries;
            const uint32_t bit = x * bits;
            b.pixels[y * stride + bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
        }
    return vpc_test::BuildBmp(b);
}

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = [] {
        using tifftest::Page;
        const reader_test::Picture photo = reader_test::Pattern(ImageFormat(ColorSpaceRGB, 8, 1), kW, kH);
        const uint64_t bits = (kW + 7) / 8;
        return std::vector<Kind>{
            {"TIFF 1-bit G4", Tiff(TiffPage(1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0)), bits,
             false},
            {"TIFF 1-bit LZW", Tiff(TiffPage(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 8)), bits, false},
            {"TIFF 1-bit uncompressed", Tiff(TiffPage(1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 5)),
             bits, false},
            {"TIFF gray LZW", Tiff(TiffPage(8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 5)), kW, false},
            {"TIFF gray uncompressed", Tiff(TiffPage(8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0)), kW,
             false},
            {"TIFF YCbCr JPEG", Tiff(TiffPage(8, 3, PHOTOMETRIC_YCBCR, COMPRESSION_JPEG, 16)), kW * 4, false},
            {"PNG RGB", reader_test::EncodePNG(photo, false), kW * 3, false},
            {"PNG palette", PalettePng(), kW * 4, false},
            {"PNG interlaced", reader_test::EncodePNG(photo, true), 0, true},
            {"GIF", reader_test::EncodeGIF(reader_test::PalettePicture(kW, kH), false), kW, false},
            {"BMP", reader_test::EncodeBMP(photo), kW * 3, false},
            {"BMP 4-bit top-down", PaletteBmp(4, true), (kW * 4 + 7) / 8, false},
            {"BMP 1-bit", PaletteBmp(1, false), bits, false},
        };
    }();
    return kinds;
}

struct Read {
    reader_test::Picture picture;
    uint32_t inputReads = 0;  // read calls on the file
    uint32_t kept = 0;        // bytes in the reread stream at the end
    Status status = StatusOk;
};

struct Turn {
    Rotation rotation = Rotation90;
    Window crop{0, 0, kW, kH};
    uint32_t scaleWidth = 0, scaleHeight = 0;  // 0: not scaled
    uint32_t budget = 3000;
    uint32_t rowsPerCall = 64;
};

// Reads the whole turned image as the composers set the reader up; with
// `reread` as the reader's reread stream when it is not null.
Read ReadTurned(const Kind& kind, const Turn& s, TestStream* reread) {
    Read out;
    auto* input = new TestStream(kind.file);
    SharedPtr<IOStream> rereadStream(reread);
    ImageReader reader{SharedPtr<IOStream>(input)};
    EXPECT_EQ(reader.init(), StatusOk);
    if (kind.interlaced) {
        EXPECT_EQ(reader.setInterleavedTmpStream(SharedPtr<IOStream>(new TestStream())), StatusOk);
    }
    EXPECT_EQ(reader.setDestImageFormat(kBgr), StatusOk);
    reader.workingBudget = s.budget;
    // An image stored in passes is put together in the decoder's buffer,
    // which must hold it.
    EXPECT_EQ(reader.setDecoderBufferMaxSize(kind.interlaced ? 0 : s.budget), StatusOk);
    EXPECT_EQ(reader.setImageTransformationPolicy(ImageReader::ImageTransformationPolicyRereadInput,
                                                  SharedPtr<IOStream>()),
              StatusOk);
    EXPECT_EQ(reader.setRotation(s.rotation), StatusOk);
    EXPECT_EQ(reader.setImageCrop(s.crop), StatusOk);
    if (s.scaleWidth != 0) {
        EXPECT_EQ(reader.setScale(s.scaleWidth, s.scaleHeight), StatusOk);
    }
    if (reread != nullptr) {
        EXPECT_EQ(reader.setRereadTmpStream(rereadStream), StatusOk);
    }
    EXPECT_EQ(reader.startReadScanlines(), StatusOk);
    const ImageInfo info = reader.getDestImageInfo();
    out.picture = reader_test::Picture(info, info.width, info.height);
    std::vector<uint8_t> chunk(static_cast<size_t>(info.rowBytes() * s.rowsPerCall));
    for (uint32_t done = 0; done < info.height;) {
        uint32_t n = 0;
        out.status = reader.readScanlines(chunk.data(), s.rowsPerCall, n);
        if (out.status != StatusOk || n == 0) break;
        std::copy_n(chunk.begin(), n * out.picture.stride(),
                    out.picture.bytes.begin() + done * out.picture.stride());
        done += n;
    }
    out.inputReads = input->reads;
    if (reread != nullptr) reread->size(out.kept);
    return out;
}

// What one walk over every row down to the window's last reads of the file.
uint32_t OneWalk(const Kind& kind, const Window& crop) {
    Turn s;
    s.rotation = Rotation0;
    s.crop = {crop.x, 0, crop.width, crop.y + crop.height};
    s.budget = 0;
    return ReadTurned(kind, s, nullptr).inputReads;
}

// A file of its own as the reread stream, removed with the stream, as the
// composers' temporary files are.
class RemovedFile : public FileIOStream {
  public:
    explicit RemovedFile(const std::string& p) : FileIOStream(p, ModeReadWrite, true), path(p) {}
    ~RemovedFile() override {
        close();
        std::remove(path.c_str());
    }

  private:
    std::string path;
};

bool Exists(const std::string& path, off_t& size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    return true;
}

}  // namespace

TEST(ImageReaderRereadRows, TurnedReadsGiveTheSameBytesWithTheRowsKept) {
    const Window crops[] = {{0, 0, kW, kH}, {13, 9, 90, 40}};
    for (const Kind& kind : Kinds()) {
        ASSERT_FALSE(kind.file.empty()) << kind.name;
        for (const Window& crop : crops) {
            const uint32_t once = OneWalk(kind, crop);
            for (const reader_test::TurnedRead& t : reader_test::TurnedReads(crop)) {
                SCOPED_TRACE(std::string(kind.name) + " " + t.name);
                const Turn s{t.rotation, crop, t.scaleWidth, t.scaleHeight, t.budget, t.rowsPerCall};
                const Read kept = ReadTurned(kind, s, new TestStream());
                const Read plain = ReadTurned(kind, s, nullptr);
                ASSERT_EQ(kept.status, StatusOk);
                ASSERT_EQ(plain.status, StatusOk);
                ASSERT_TRUE(kept.picture.pixels() == plain.picture.pixels());
                if (kind.keptRowBytes == 0) {
                    EXPECT_EQ(kept.kept, 0u);
                    if (kind.interlaced) {
                        EXPECT_EQ(kept.inputReads, once);
                    }
                    continue;
                }
                // The file walked once, its rows in the decoder's own form,
                // none below the window.
                EXPECT_EQ(kept.inputReads, once);
                EXPECT_EQ(kept.kept % kind.keptRowBytes, 0u);
                EXPECT_LE(kept.kept, kind.keptRowBytes * (crop.y + crop.height));
                // A small budget leaves little memory: rows went to the stream.
                if (t.budget == 3000) {
                    EXPECT_GT(kept.kept, 0u);
                }
            }
        }
    }
}

TEST(ImageReaderRereadRows, AStreamThatFailsWhileRowsGoInFallsBackWithTheSameBytes) {
    const Turn s;  // a quarter turn of the whole image, many walks
    for (const Kind& kind : Kinds()) {
        if (kind.keptRowBytes == 0) continue;
        SCOPED_TRACE(kind.name);
        const Read plain = ReadTurned(kind, s, nullptr);
        // The first group, and a later one.
        for (uint32_t failWrite : {1u, 3u}) {
            reader_test::LogFile log;
            auto* failing = new TestStream();
            failing->failWrite = failWrite;
            const Read fallback = ReadTurned(kind, s, failing);
            ASSERT_EQ(fallback.status, StatusOk);
            EXPECT_TRUE(fallback.picture.pixels() == plain.picture.pixels());
            EXPECT_EQ(fallback.inputReads, plain.inputReads);  // decoded again on every walk
            EXPECT_NE(log.text().find("[WARN] keepRows: The rows cannot be kept"), std::string::npos);
        }
        // Rows that cannot be read back fail the read, as a temporary file does.
        auto* failsReading = new TestStream();
        failsReading->failRead = 1;
        EXPECT_EQ(ReadTurned(kind, s, failsReading).status, StatusIOError);
    }
}

TEST(ImageReaderRereadRows, AFileGivenAsTheStreamIsGoneOnceTheImageIsClosed) {
    const Kind& kind = Kinds().front();
    const std::string path = vpc_test::UniqueTempPath("reread_rows_file");
    ImageReader reader{SharedPtr<IOStream>(new TestStream(kind.file))};
    ASSERT_EQ(reader.init(), StatusOk);
    ASSERT_EQ(reader.setDestImageFormat(kBgr), StatusOk);
    reader.workingBudget = 3000;
    ASSERT_EQ(reader.setDecoderBufferMaxSize(3000), StatusOk);
    ASSERT_EQ(reader.setImageTransformationPolicy(ImageReader::ImageTransformationPolicyRereadInput,
                                                  SharedPtr<IOStream>()),
              StatusOk);
    ASSERT_EQ(reader.setRotation(Rotation270), StatusOk);
    // The reader holds the only reference, as the composers hand it over.
    ASSERT_EQ(reader.setRereadTmpStream(SharedPtr<IOStream>(new RemovedFile(path))), StatusOk);
    ASSERT_EQ(reader.startReadScanlines(), StatusOk);
    reader_test::ReadAll(reader, 16);
    off_t size = 0;
    ASSERT_TRUE(Exists(path, size));
    EXPECT_GT(size, 0);
    reader.finish();
    EXPECT_FALSE(Exists(path, size));
}
