// The FAX encoder: one bi-level page at the fax width and resolutions,
// confirmed by tiffinfo and libtiff, decoded back by the TIFF decoder and
// compared with the black-and-white encoder's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagelib/bw/BWEncoder.h"
#include "imagelib/io/FileIOStream.h"
#include "imagelib/tiff/FAXEncoder.h"
#include "imagelib/tiff/TIFFDecoder.h"
#include "tiff_test_files.h"

using namespace LumImgLib;

namespace {

// A multiple of 8 and of 64: a packed row is exactly 1728 / 8 = 216 bytes with no pad bits, so the
// tests below can compare whole rows byte by byte.
const uint32_t kFaxWidth = 1728;

// RGB rows at the fax width, padded to 4 bytes as the FAX composer hands
// them over: a gradient with a few solid bars.
std::vector<uint8_t> FaxRows(const ImageFormat& format, uint32_t height) {
    // The stride comes from the format so that the padding rule stays in one place. At this width
    // 1728 * 3 = 5184 is already a multiple of 4, so no pad bytes appear.
    const size_t stride = static_cast<size_t>(format.rowBytes(kFaxWidth));
    std::vector<uint8_t> rows(stride * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < kFaxWidth; ++x) {
            uint8_t* p = &rows[y * stride + 3 * x];
            // One block of 64 columns in five: x 0 to 63, then 320 to 383, and so on. Red and
            // green drop to 0 there while blue keeps its ramp.
            const bool bar = (x / 64) % 5 == 0;
            // The largest value is 1727 / 7 = 246, so the cast loses nothing.
            p[0] = bar ? 0 : static_cast<uint8_t>(x / 7);
            // Stays in range for up to 256 rows; the 200 rows used here end at 255 - 199 = 56.
            p[1] = bar ? 0 : static_cast<uint8_t>(255 - y);
            p[2] = static_cast<uint8_t>((x + y) % 256);
        }
    return rows;
}

// The reference picture: the same source rows through BWEncoder into memory. The bytes are used as
// packed rows with nothing in front, so row y starts at y * (width / 8). The checks are EXPECT
// because gtest's ASSERT macros need a function that returns void.
std::vector<uint8_t> BWRows(const ImageInfo& info, const std::vector<uint8_t>& rows) {
    SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
    BWEncoder bw(out);
    EXPECT_EQ(bw.setSourceImageInfo(info), StatusOk);
    EXPECT_EQ(bw.start(), StatusOk);
    EXPECT_EQ(bw.writeScanlines(rows.data(), info.height), StatusOk);
    return std::vector<uint8_t>(out->getData(), out->getData() + out->getSize());
}

}  // namespace

TEST(FAXEncoder, PagesAtTheFaxResolutions) {
    tifftest::QuietLibtiff();
    // Each case ties an encoder setting to the tag value libtiff reads back and to the words
    // tiffinfo prints for it, so the three columns must be changed together.
    const struct {
        FAXEncoder::CompressionType type;
        uint32_t yRes;
        uint16_t tiffCompression;
        const char* scheme;
    } cases[] = {
        {FAXEncoder::CompressionTypeG4, 98, COMPRESSION_CCITTFAX4, "CCITT Group 4"},
        {FAXEncoder::CompressionTypeG4, 196, COMPRESSION_CCITTFAX4, "CCITT Group 4"},
        {FAXEncoder::CompressionTypeG3, 98, COMPRESSION_CCITTFAX3, "CCITT Group 3"},
        {FAXEncoder::CompressionTypeNone, 196, COMPRESSION_NONE, "None"},
    };
    const uint32_t height = 200;
    const ImageFormat rgb(ColorSpaceRGB, 8, 4);
    const std::vector<uint8_t> rows = FaxRows(rgb, height);
    const std::string path = tifftest::TempPath("fax.tif");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme + std::string(" ") + std::to_string(c.yRes));
        const ImageInfo info(rgb, kFaxWidth, height, 203, c.yRes);
        {
            // The block destroys the encoder and gives up the stream before tiffinfo and libtiff
            // open the same path.
            SharedPtr<IOStream> file(new FileIOStream(path, FileIOStream::ModeWrite, true));
            FAXEncoder fax(file);
            ASSERT_EQ(fax.setCompression(c.type), StatusOk);
            ASSERT_EQ(fax.setSourceImageInfo(info), StatusOk);
            // Known before start: an RGB source is already announced as a black-and-white result.
            EXPECT_EQ(fax.getDestImageInfo().colorSpace, ColorSpaceBW);
            ASSERT_EQ(fax.start(), StatusOk);
            // In bands, as the FAX composer writes them.
            const size_t stride = static_cast<size_t>(rgb.rowBytes(kFaxWidth));
            // 200 rows go in as 64, 64, 64 and 8. The last band is short on purpose of the height,
            // so the page must come out whole without a full final band.
            for (uint32_t y = 0; y < height; y += 64)
                ASSERT_EQ(fax.writeScanlines(rows.data() + y * stride, height - y < 64 ? height - y : 64),
                          StatusOk);
            ASSERT_EQ(fax.finish(), StatusOk);
        }

        // The error output is folded in so that libtiff's complaints show up in the failure
        // message.
        const std::string info1 = tifftest::CommandOutput("tiffinfo " + path + " 2>&1");
        EXPECT_NE(info1.find("Image Width: 1728 Image Length: 200"), std::string::npos) << info1;
        EXPECT_NE(info1.find("Resolution: 203, " + std::to_string(c.yRes)), std::string::npos) << info1;
        EXPECT_NE(info1.find(std::string("Compression Scheme: ") + c.scheme), std::string::npos) << info1;
        EXPECT_NE(info1.find("Photometric Interpretation: min-is-white"), std::string::npos) << info1;
        EXPECT_NE(info1.find("Bits/Sample: 1"), std::string::npos) << info1;
        // Directories count from 0, so a directory 1 would be a second page.
        EXPECT_EQ(info1.find("TIFF directory 1"), std::string::npos) << info1;

        // libtiff's scanlines are the BW encoder's rows (1 = black).
        const std::vector<uint8_t> bw = BWRows(info, rows);
        TIFF* tif = TIFFOpen(path.c_str(), "rc");  // c: the strips as stored, not chopped
        ASSERT_NE(tif, nullptr);
        EXPECT_EQ(TIFFNumberOfDirectories(tif), 1);
        // TIFFGetField leaves the variable alone when a tag is absent; 0 matches neither expected
        // value, so a missing tag fails the checks.
        uint16_t compression = 0, fill = 0;
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif, TIFFTAG_FILLORDER, &fill);
        EXPECT_EQ(compression, c.tiffCompression);
        EXPECT_EQ(fill, FILLORDER_MSB2LSB);
        // The uncompressed case needs the c mode above: its strip of 216 * 200 = 43200 bytes would
        // by default be presented by libtiff as several smaller ones.
        EXPECT_EQ(TIFFNumberOfStrips(tif), 1u);
        std::vector<uint8_t> line(kFaxWidth / 8);
        // Rows are read in rising order because a compressed strip is decoded from its start
        // onwards.
        for (uint32_t y = 0; y < height; ++y) {
            ASSERT_EQ(TIFFReadScanline(tif, line.data(), y, 0), 1);
            ASSERT_TRUE(std::equal(line.begin(), line.end(), bw.begin() + y * line.size())) << "row " << y;
        }
        TIFFClose(tif);

        // The decoder delivers them in the library's BW sense: 1 = white.
        TIFFDecoder d(tifftest::StreamOf(tifftest::ReadBytes(path)));
        ASSERT_EQ(d.init(), StatusOk);
        EXPECT_EQ(d.getSourceImageInfo(),
                  ImageInfo(ImageFormat(ColorSpaceBW, 1, 1), kFaxWidth, height, 203, c.yRes));
        ASSERT_EQ(d.startReadScanlines(), StatusOk);
        std::vector<uint8_t> decoded(bw.size());
        uint32_t n = 0;
        ASSERT_EQ(d.readScanlines(decoded.data(), height, 0, kFaxWidth, n), StatusOk);
        ASSERT_EQ(n, height);
        // The cast back to a byte is needed because ~ works on an int: 0xF0 becomes 0xFFFFFF0F and
        // only then 0x0F. With no pad bits in a row, every bit can be compared.
        for (size_t i = 0; i < bw.size(); ++i) ASSERT_EQ(decoded[i], static_cast<uint8_t>(~bw[i])) << i;
    }
    std::remove(path.c_str());
}

TEST(FAXEncoder, AlwaysCompletesItsPage) {
    tifftest::QuietLibtiff();
    const ImageFormat gray(ColorSpaceGray, 8, 1);
    const ImageInfo info(gray, kFaxWidth, 8, 203, 98);
    // Nine rows for a page of eight: the last part of the test offers one row too many, and that
    // row must still be valid memory.
    const std::vector<uint8_t> rows(kFaxWidth * 9, 90);

    // Destroyed without finish: the page is still written and closed.
    SharedPtr<MemoryIOStream> out(new MemoryIOStream(true, true, true));
    {
        FAXEncoder fax(out);
        // The refused value must not end the encoder either: the calls that follow still answer
        // StatusOk.
        EXPECT_EQ(fax.setCompression(static_cast<FAXEncoder::CompressionType>(5)), StatusMisuse);
        ASSERT_EQ(fax.setSourceImageInfo(info), StatusOk);
        ASSERT_EQ(fax.start(), StatusOk);
        ASSERT_EQ(fax.writeScanlines(rows.data(), 8), StatusOk);
    }
    const std::string path = tifftest::TempPath("fax_destroyed.tif");
    // The bytes go to disk because TIFFOpen takes a path. The stream was declared outside the
    // block, so it outlives the encoder that wrote it.
    tifftest::WriteBytes(path, std::vector<uint8_t>(out->getData(), out->getData() + out->getSize()));
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t compression = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(compression, COMPRESSION_NONE);  // the inner encoder's default; 5 changed nothing
    std::vector<uint8_t> line(kFaxWidth / 8);
    const std::vector<uint8_t> bw = BWRows(info, rows);
    for (uint32_t y = 0; y < 8; ++y) {
        ASSERT_EQ(TIFFReadScanline(tif, line.data(), y, 0), 1);
        EXPECT_TRUE(std::equal(line.begin(), line.end(), bw.begin() + y * line.size())) << y;
    }
    TIFFClose(tif);
    std::remove(path.c_str());

    // A page that ends early is finished at its full height.
    SharedPtr<MemoryIOStream> shortOut(new MemoryIOStream(true, true, true));
    {
        FAXEncoder fax(shortOut);
        ASSERT_EQ(fax.setSourceImageInfo(info), StatusOk);
        ASSERT_EQ(fax.start(), StatusOk);
        // Half of the page; finish must still succeed, and the length tag read below must say 8,
        // not 4.
        ASSERT_EQ(fax.writeScanlines(rows.data(), 4), StatusOk);
        EXPECT_EQ(fax.finish(), StatusOk);
    }
    const std::string shortPath = tifftest::TempPath("fax_short.tif");
    tifftest::WriteBytes(
        shortPath, std::vector<uint8_t>(shortOut->getData(), shortOut->getData() + shortOut->getSize()));
    TIFF* shortTif = TIFFOpen(shortPath.c_str(), "r");
    ASSERT_NE(shortTif, nullptr);
    uint32_t shortHeight = 0;
    TIFFGetField(shortTif, TIFFTAG_IMAGELENGTH, &shortHeight);
    EXPECT_EQ(shortHeight, 8u);
    TIFFClose(shortTif);
    std::remove(shortPath.c_str());

    // A failed inner write: the encoder stops, and finishing writes nothing
    // more (the inner encoder was aborted).
    SharedPtr<MemoryIOStream> failing(new MemoryIOStream(true, true, true));
    // Not in a block of its own, so the state and the stream size are checked while the encoder is
    // alive, before its destructor can act.
    FAXEncoder fax(failing);
    ASSERT_EQ(fax.setSourceImageInfo(info), StatusOk);
    ASSERT_EQ(fax.start(), StatusOk);
    EXPECT_EQ(fax.writeScanlines(rows.data(), 9), StatusMisuse);  // one more than the page
    EXPECT_EQ(fax.getState(), ImageEncoder::StateFinished);
    EXPECT_EQ(failing->getSize(), 8u);  // the header only
}
