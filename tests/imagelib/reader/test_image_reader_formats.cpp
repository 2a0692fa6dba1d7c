// Every file format through the reader's probe, and the composers' path
// that matters most: "Reread input" with crop, rotation and scaling into
// RGB, BGR and gray, compared with an index-map oracle built from a plain
// decode of the same file by a fresh decoder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "encoded_files.h"
#include "imagelib/bmp/BMPDecoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/gif/GIFDecoder.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/jpeg/JPEGDecoder.h"
#include "imagelib/png/PNGDecoder.h"
#include "imagelib/reader/ImageReader.h"
#include "imagelib/tiff/TIFFDecoder.h"
#include "reader_oracle.h"

using namespace LumImgLib;
using namespace reader_test;

namespace {

constexpr uint32_t kW = 29, kH = 21;

struct FormatCase {
    const char* name;
    const char* mime;
    std::function<std::vector<uint8_t>()> encode;
    std::function<ImageDecoder*(const SharedPtr<IOStream>&)> decoder;
    bool interleaved;  // stored in passes: the reader needs a temporary stream for rows
};

SharedPtr<IOStream> Over(std::vector<uint8_t>& bytes) {
    return SharedPtr<IOStream>(
        new MemoryIOStream(bytes.data(), static_cast<uint32_t>(bytes.size()), true, false, true));
}

SharedPtr<IOStream> NewMemoryStream() {
    return SharedPtr<IOStream>(new MemoryIOStream(true, true, true));
}

template <class T>
std::function<ImageDecoder*(const SharedPtr<IOStream>&)> Decoder() {
    return [](const SharedPtr<IOStream>& s) { return new T(s); };
}

std::vector<FormatCase> Cases() {
    const Picture photo = Pattern(ImageFormat(ColorSpaceRGB, 8, 1), kW, kH);
    const Picture palette = PalettePicture(kW, kH);
    return {
        {"JPEG", "image/jpeg", [=] { return EncodeJPEG(photo); }, Decoder<JPEGDecoder>(), false},
        {"PNG", "image/png", [=] { return EncodePNG(photo, false); }, Decoder<PNGDecoder>(), false},
        {"PNG_interlaced", "image/png", [=] { return EncodePNG(photo, true); }, Decoder<PNGDecoder>(), true},
        {"GIF", "image/gif", [=] { return EncodeGIF(palette, false); }, Decoder<GIFDecoder>(), false},
        {"GIF_interlaced", "image/gif", [=] { return EncodeGIF(palette, true); }, Decoder<GIFDecoder>(),
         true},
        {"BMP", "image/bmp", [=] { return EncodeBMP(photo); }, Decoder<BMPDecoder>(), false},
        {"TIFF", "image/tiff", [=] { return EncodeTIFF({photo}); }, Decoder<TIFFDecoder>(), false},
    };
}

class ReaderFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ReaderFormats, ProbedAndDeliveredCroppedRotatedScaledInEveryComposerFormat) {
    const FormatCase& c = GetParam();
    std::vector<uint8_t> file = c.encode();
    ASSERT_FALSE(file.empty());

    const ImageFormat formats[] = {ImageFormat(ColorSpaceRGB, 8, 4), ImageFormat(ColorSpaceBGR, 8, 1),
                                   ImageFormat(ColorSpaceGray, 8, 4)};
    const Window crop = {3, 2, kW - 7, kH - 5};
    const struct {
        Rotation rotation;
        uint32_t w, h;
    } shapes[] = {{Rotation90, 11, 17}, {Rotation270, 40, 50}, {Rotation180, 13, 9}, {Rotation0, 30, 7}};

    for (const ImageFormat& dest : formats) {
        SCOPED_TRACE(ColorSpaceToString(dest.colorSpace));
        Picture plain;
        {
            SharedPtr<ImageDecoder> d(c.decoder(Over(file)));
            if (c.interleaved) {
                ASSERT_EQ(d->init(), StatusOk);
                ASSERT_EQ(d->setInterleavedTmpStream(NewMemoryStream()), StatusOk);
                ASSERT_EQ(d->setDestImageFormat(dest), StatusOk);
                const ImageInfo& info = d->getDestImageInfo();
                plain = Picture(dest, info.width, info.height);
                ASSERT_EQ(d->startReadScanlines(), StatusOk);
                uint32_t n = 0;
                ASSERT_EQ(d->readScanlines(plain.bytes.data(), info.height, 0, info.width, n), StatusOk);
            } else {
                plain = PlainDecode(*d, dest);
            }
        }
        ASSERT_EQ(plain.width, kW);
        ASSERT_EQ(plain.height, kH);
        for (const auto& s : shapes) {
            for (uint32_t budget : {0u, 700u}) {
                SCOPED_TRACE("rotation " + std::to_string(s.rotation) + " budget " + std::to_string(budget));
                ImageReader reader(Over(file));
                ASSERT_EQ(reader.init(), StatusOk);
                EXPECT_EQ(reader.getMimeType(), c.mime);
                EXPECT_EQ(reader.isInterleaved(), c.interleaved);
                if (c.interleaved) {
                    ASSERT_EQ(reader.setInterleavedTmpStream(NewMemoryStream()), StatusOk);
                }
                ASSERT_EQ(reader.setDestImageFormat(dest), StatusOk);
                ASSERT_EQ(reader.setImageCrop(crop), StatusOk);
                ASSERT_EQ(reader.setRotation(s.rotation), StatusOk);
                ASSERT_EQ(reader.setScale(s.w, s.h), StatusOk);
                ASSERT_EQ(reader.setImageTransformationPolicy(
                              ImageReader::ImageTransformationPolicyRereadInput, SharedPtr<IOStream>()),
                          StatusOk);
                reader.workingBudget = budget;
                // Images stored in passes are put together in the decoder's
                // own buffer, which must hold them; the rest get the budget
                // as the composers give it.
                if (!c.interleaved) {
                    ASSERT_EQ(reader.setDecoderBufferMaxSize(budget), StatusOk);
                }
                ASSERT_EQ(reader.startReadScanlines(), StatusOk);
                EXPECT_EQ(ReadAll(reader, 6).pixels(),
                          ExpectedScanlines(plain, crop, s.rotation, true, s.w, s.h).pixels());
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderFormats, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// libjpeg's own decode of a JPEG file into RGB rows.
Picture LibjpegRGB(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    Picture p(ImageFormat(ColorSpaceRGB, 8, 1), d.output_width, d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &p.bytes[d.output_scanline * p.stride()];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return p;
}

// A gray JPEG scaled into RGB or BGR is decoded and scaled as gray and
// spread into three channels after the scaling: the bytes must be those of
// libjpeg's RGB decode of the file, cropped, turned and scaled, on the
// scanline path (both rotation policies, with and without a budget, a
// reread stream for the turned reads) and the whole-image path.
TEST(ReaderFormatsWitness, GrayJpegScaledIntoColourIsItsRgbDecodeScaled) {
    constexpr uint32_t kGrayW = 83, kGrayH = 61;  // rows of several 16-pixel blocks and a rest
    std::vector<uint8_t> file = EncodeJPEG(Pattern(ImageFormat(ColorSpaceGray, 8, 1), kGrayW, kGrayH));
    const Picture rgb = LibjpegRGB(file);
    const Window crop = {5, 3, kGrayW - 9, kGrayH - 4};
    const struct {
        Rotation rotation;
        uint32_t w, h;
    } shapes[] = {{Rotation0, 37, 29},
                  {Rotation0, 150, 97},
                  {Rotation90, 40, 61},
                  {Rotation180, 71, 50},
                  {Rotation270, 23, 19}};
    for (const ImageFormat& dest : {ImageFormat(ColorSpaceRGB, 8, 4), ImageFormat(ColorSpaceBGR, 8, 1)}) {
        for (const auto& s : shapes) {
            for (uint32_t budget : {0u, 1500u}) {
                for (int path = 0; path < 3; ++path) {  // reread input, temporary stream, whole image
                    SCOPED_TRACE(std::string(ColorSpaceToString(dest.colorSpace)) + " rotation " +
                                 std::to_string(s.rotation) + " " + std::to_string(s.w) + "x" +
                                 std::to_string(s.h) + " budget " + std::to_string(budget) + " path " +
                                 std::to_string(path));
                    ImageReader reader(Over(file));
                    ASSERT_EQ(reader.init(), StatusOk);
                    ASSERT_EQ(reader.setDestImageFormat(dest), StatusOk);
                    ASSERT_EQ(reader.setImageCrop(crop), StatusOk);
                    ASSERT_EQ(reader.setRotation(s.rotation), StatusOk);
                    ASSERT_EQ(reader.setScale(s.w, s.h), StatusOk);
                    const bool tmp = path == 1;
                    ASSERT_EQ(reader.setImageTransformationPolicy(
                                  tmp ? ImageReader::ImageTransformationPolicyTmpStream
                                      : ImageReader::ImageTransformationPolicyRereadInput,
                                  tmp ? NewMemoryStream() : SharedPtr<IOStream>()),
                              StatusOk);
                    if (path == 0) {
                        ASSERT_EQ(reader.setRereadTmpStream(NewMemoryStream()), StatusOk);
                    }
                    reader.workingBudget = budget;
                    ASSERT_EQ(reader.setDecoderBufferMaxSize(budget), StatusOk);
                    const ImageInfo info = reader.getDestImageInfo();
                    EXPECT_EQ(info.colorSpace, dest.colorSpace);
                    EXPECT_EQ(info.rowAlignment, dest.rowAlignment);
                    if (path == 2) {
                        EXPECT_EQ(WholeToStream(reader).pixels(),
                                  ExpectedWhole(rgb, crop, s.rotation, true, s.w, s.h).pixels());
                    } else {
                        ASSERT_EQ(reader.startReadScanlines(), StatusOk);
                        EXPECT_EQ(ReadAll(reader, 7).pixels(),
                                  ExpectedScanlines(rgb, crop, s.rotation, true, s.w, s.h).pixels());
                    }
                    EXPECT_EQ(reader.getDestImageInfo().colorSpace, dest.colorSpace);
                }
            }
        }
    }
}

// The lossless files hold exactly the pictures they were made from.
TEST(ReaderFormatsWitness, LosslessFilesDecodeToTheirPictures) {
    const Picture photo = Pattern(ImageFormat(ColorSpaceRGB, 8, 1), kW, kH);
    const Picture palette = PalettePicture(kW, kH);
    const struct {
        std::vector<uint8_t> file;
        const Picture* picture;
    } cases[] = {{EncodePNG(photo, false), &photo},
                 {EncodeGIF(palette, false), &palette},
                 {EncodeBMP(photo), &photo},
                 {EncodeTIFF({photo}), &photo}};
    for (auto c : cases) {
        ImageReader reader(Over(c.file));
        ASSERT_EQ(reader.init(), StatusOk);
        ASSERT_EQ(reader.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)), StatusOk);
        ASSERT_EQ(reader.startReadScanlines(), StatusOk);
        EXPECT_EQ(ReadAll(reader, 100).pixels(), c.picture->pixels())
            << reader.getSourceImageInfo().colorSpace;
    }
}

TEST(ReaderFormatsWitness, MultiPageTiffDeliversTheChosenPage) {
    const Picture first = Pattern(ImageFormat(ColorSpaceRGB, 8, 1), 12, 9, 1);
    const Picture second = Pattern(ImageFormat(ColorSpaceRGB, 8, 1), 10, 14, 2);
    std::vector<uint8_t> file = EncodeTIFF({first, second});
    ImageReader reader(Over(file));
    ASSERT_EQ(reader.init(), StatusOk);
    ASSERT_EQ(reader.getNumberOfPages(), 2u);
    ASSERT_EQ(reader.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)), StatusOk);
    ASSERT_EQ(reader.setRotation(Rotation90), StatusOk);
    ASSERT_EQ(reader.setImageTransformationPolicy(ImageReader::ImageTransformationPolicyRereadInput,
                                                  SharedPtr<IOStream>()),
              StatusOk);
    ASSERT_EQ(reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(ReadAll(reader, 5).pixels(), Rotate(first, Rotation90).pixels());
    // The second page is larger downwards; the crop set from the first page stays.
    ASSERT_EQ(reader.setPageNumber(1), StatusOk);
    ASSERT_EQ(reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(ReadAll(reader, 5).pixels(), Rotate(Crop(second, {0, 0, 10, 9}), Rotation90).pixels());
}

// The probe's stop rule: an answer other than "not this format" ends it,
// and so does a stream that cannot go back for the next decoder.
TEST(ReaderFormatsWitness, ProbeStopsOnAnAnswerOrAStreamThatCannotGoBack) {
    std::vector<uint8_t> empty(1);
    SharedPtr<IOStream> none(new MemoryIOStream(empty.data(), 0, true, false, true));
    ImageReader reader(none);
    EXPECT_EQ(reader.init(), StatusIOError);  // the JPEG decoder's answer to an empty file
    EXPECT_EQ(reader.getState(), ImageReader::StateFinished);

    std::vector<uint8_t> png = EncodePNG(Pattern(ImageFormat(ColorSpaceRGB, 8, 1), 5, 4), false);
    SharedPtr<IOStream> forwardOnly(
        new MemoryIOStream(png.data(), static_cast<uint32_t>(png.size()), true, false, false));
    ImageReader oneWay(forwardOnly);
    EXPECT_EQ(oneWay.init(), StatusIOError);  // JPEG said no; the stream cannot be sought back
}

// An image stored in passes, without a temporary stream: no scanlines, but
// the decoder's whole image as long as nothing is to be transformed.
TEST(ReaderFormatsWitness, InterlacedImageWithoutTemporaryStreamIsDeliveredWholeOnly) {
    const Picture photo = Pattern(ImageFormat(ColorSpaceRGB, 8, 1), 9, 7);
    std::vector<uint8_t> file = EncodePNG(photo, true);
    ImageReader reader(Over(file));
    ASSERT_EQ(reader.init(), StatusOk);
    ASSERT_EQ(reader.setDestImageFormat(ImageFormat(ColorSpaceRGB, 8, 1)), StatusOk);
    EXPECT_TRUE(reader.isInterleaved());
    EXPECT_FALSE(reader.canReadScanlines());
    EXPECT_EQ(reader.startReadScanlines(), StatusMisuse);
    ASSERT_EQ(reader.setImageCrop({1, 0, 8, 7}), StatusOk);
    EXPECT_FALSE(reader.canGetWholeImage());
    EXPECT_EQ(reader.getWholeImage(NewMemoryStream()), StatusMisuse);
    ASSERT_EQ(reader.setImageCrop({0, 0, 9, 7}), StatusOk);
    ASSERT_TRUE(reader.canGetWholeImage());
    EXPECT_EQ(WholeToStream(reader).pixels(), photo.pixels());
}

// Bytes no decoder accepts: the last decoder's answer, a finished reader,
// and a last log line that says so rather than the last decoder's words.
TEST(ReaderFormatsWitness, UnknownBytesAreRefusedByEveryDecoder) {
    std::vector<uint8_t> junk(300);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 7 + 1);
    testing::internal::CaptureStderr();
    Init("", true);
    ImageReader reader(Over(junk));
    const Status status = reader.init();
    Deinit();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status == StatusUnknownError || status == StatusBadFormat) << status;
    EXPECT_EQ(reader.getState(), ImageReader::StateFinished);
    EXPECT_EQ(reader.getMimeType(), "");
    const std::string last = "[ERROR] ProbeDecoder: No decoder recognised the data\n";
    const size_t at = log.find(last);
    ASSERT_NE(at, std::string::npos) << log;
    // Only the closing line of the log (Deinit's) follows it.
    EXPECT_EQ(log.find("[ERROR]", at + last.size()), std::string::npos) << log;
}

}  // namespace
