// Rotated reads under "Reread input" with a reread stream: a baseline JPEG
// is decoded once into its coefficients, and every band's walk after the
// first starts from them. The bytes must not change: 4:2:0, 4:2:2, 4:4:4
// and gray files, turned by 90, 180 and 270, cropped and scaled, for
// several budgets (each also the decoder's limit, as the composers set
// them) and rows per call, with the stream and without it. With the
// stream the file is read once, and where the budget is small the
// coefficients went into the stream; an unrotated read never uses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/reader/ImageReader.h"
#include "reader_oracle.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"

using namespace LumImgLib;
using jpeg_test::TestStream;

namespace {

struct FileKind {
    const char* name;
    uint32_t channels;
    int hSamp, vSamp;
};

const FileKind kKinds[] = {
    {"4:2:0", 3, 2, 2},
    {"4:2:2", 3, 2, 1},
    {"4:4:4", 3, 1, 1},
    {"gray", 1, 1, 1},
};

constexpr uint32_t kW = 133, kH = 57;
const ImageFormat kBgr(ColorSpaceBGR, 8, 4);  // the composers' scaled rows

struct Read {
    reader_test::Picture picture;
    uint32_t inputReads = 0;  // read calls on the file
    uint32_t kept = 0;        // bytes in the reread stream at the end
};

Read ReadTurned(const std::vector<uint8_t>& jpeg, Rotation rotation, const Window& crop, uint32_t scaleWidth,
                uint32_t scaleHeight, uint32_t budget, uint32_t rowsPerCall, bool withStream) {
    Read out;
    auto* input = new TestStream(jpeg);
    auto* reread = new TestStream();
    SharedPtr<IOStream> rereadStream(reread);
    ImageReader reader{SharedPtr<IOStream>(input)};
    EXPECT_EQ(reader.init(), StatusOk);
    EXPECT_EQ(reader.setDestImageFormat(kBgr), StatusOk);
    reader.workingBudget = budget;
    EXPECT_EQ(reader.setDecoderBufferMaxSize(budget), StatusOk);
    EXPECT_EQ(reader.setImageTransformationPolicy(ImageReader::ImageTransformationPolicyRereadInput,
                                                  SharedPtr<IOStream>()),
              StatusOk);
    EXPECT_EQ(reader.setRotation(rotation), StatusOk);
    EXPECT_EQ(reader.setImageCrop(crop), StatusOk);
    if (scaleWidth != 0) {
        EXPECT_EQ(reader.setScale(scaleWidth, scaleHeight), StatusOk);
    }
    if (withStream) {
        EXPECT_EQ(reader.setRereadTmpStream(rereadStream), StatusOk);
    }
    EXPECT_EQ(reader.startReadScanlines(), StatusOk);
    out.picture = reader_test::ReadAll(reader, rowsPerCall);
    out.inputReads = input->reads;
    reread->size(out.kept);
    return out;
}

}  // namespace

TEST(ImageReaderReread, TurnedReadsGiveTheSameBytesWithTheCoefficientsKept) {
    const Window crops[] = {{0, 0, kW, kH}, {13, 9, 90, 40}};
    for (const FileKind& k : kKinds) {
        jpeg_test::EncodeOptions o;
        o.hSamp = k.hSamp;
        o.vSamp = k.vSamp;
        const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(kW, kH, k.channels, 3), o);
        // What one decode reads of the file.
        const uint32_t once = ReadTurned(jpeg, Rotation0, crops[0], 0, 0, 0, 64, false).inputReads;
        for (const Window& crop : crops) {
            for (const reader_test::TurnedRead& t : reader_test::TurnedReads(crop)) {
                SCOPED_TRACE(std::string(k.name) + " " + t.name);
                const Read kept = ReadTurned(jpeg, t.rotation, crop, t.scaleWidth, t.scaleHeight, t.budget,
                                             t.rowsPerCall, true);
                const Read plain = ReadTurned(jpeg, t.rotation, crop, t.scaleWidth, t.scaleHeight, t.budget,
                                              t.rowsPerCall, false);
                ASSERT_TRUE(kept.picture.pixels() == plain.picture.pixels());
                EXPECT_EQ(plain.kept, 0u);
                // Decoded once, the coefficients in the stream where the
                // limit could not hold them.
                EXPECT_EQ(kept.inputReads, once);
                if (t.budget == 3000 || t.budget == 0) {
                    EXPECT_EQ(t.budget == 3000, kept.kept > 0);
                }
            }
        }
    }
    // Unrotated, the one walk needs nothing kept.
    const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(kW, kH, 3, 3));
    EXPECT_EQ(ReadTurned(jpeg, Rotation0, crops[1], 0, 0, 3000, 7, true).kept, 0u);
}

TEST(ImageReaderReread, TheStreamIsTakenInTheInitialisedStateOnly) {
    const std::vector<uint8_t> jpeg = jpeg_test::Encode(jpeg_test::PhotoLike(40, 30, 3));
    ImageReader reader{SharedPtr<IOStream>(new TestStream(jpeg))};
    const SharedPtr<IOStream> stream(new TestStream());
    EXPECT_EQ(reader.setRereadTmpStream(stream), StatusMisuse);
    ASSERT_EQ(reader.init(), StatusOk);
    EXPECT_EQ(reader.setRereadTmpStream(stream), StatusOk);
    ASSERT_EQ(reader.startReadScanlines(), StatusOk);
    EXPECT_EQ(reader.setRereadTmpStream(stream), StatusMisuse);
}
