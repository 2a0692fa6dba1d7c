// The reader's strongest property: one image, crop, rotation and scale give
// the same bytes whatever the working budget, however many rows each call
// asks for, under both rotation policies, and (where the order of scaling
// and rotation does not matter) on the whole-image path too. Every delivery
// is compared with an index-map oracle built from a plain decode.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "imagelib/codec/RawDecoder.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/reader/ImageReader.h"
#include "imagelib/scaler/AdaptiveScaler.h"
#include "reader_oracle.h"

using namespace LumImgLib;
using namespace reader_test;

namespace {

// When `scale` is false the two scale sizes are not used: Configure then makes no setScale call.
// The crop is kept as requested, possibly reaching past the image, and is clamped only for the
// oracle.
struct Geometry {
    Window crop;
    Rotation rotation;
    bool scale;
    uint32_t scaleWidth, scaleHeight;
};

// A 23 x 17 RGB source with rows padded to 4 bytes.
const ImageFormat kSourceFormat(ColorSpaceRGB, 8, 4);
// 23 RGB pixels take 69 bytes, so the 4-byte alignment leaves 3 bytes of padding in each 72-byte
// source row. The sides differ, so a quarter turn that forgets to swap them shows up.
constexpr uint32_t kW = 23, kH = 17;

struct Source {
    Picture picture = Pattern(kSourceFormat, kW, kH);
    // Builds a new stream and decoder on every call, so each reader starts on input that no
    // earlier case has read from.
    SharedPtr<ImageDecoder> decoder() {
        SharedPtr<IOStream> s(new MemoryIOStream(
            picture.bytes.data(), static_cast<uint32_t>(picture.bytes.size()), true, false, true));
        return SharedPtr<ImageDecoder>(new RawDecoder(s, ImageInfo(kSourceFormat, kW, kH, 200, 100)));
    }
};

// The crop clamped as the reader documents it.
Window Clamp(const Window& w) {
    Window f;
    // The origin is clamped first. Since it then never exceeds the image size, the unsigned
    // subtractions below cannot wrap around; an origin past the edge gives an empty window.
    f.x = std::min(w.x, kW);
    f.y = std::min(w.y, kH);
    // The size is cut to what remains after the origin: {20, 10, 100, 100} becomes 3 wide (23 -
    // 20) and 7 high (17 - 10).
    f.width = std::min(w.width, kW - f.x);
    f.height = std::min(w.height, kH - f.y);
    return f;
}

// Sets the reader up but does not start it, so a caller can still add a setting, such as another
// scaler, before startReadScanlines. It returns void because the ASSERT macros need that, and a
// failed one leaves only this function, not the calling test.
void Configure(ImageReader& reader, const ImageFormat& dest, const Geometry& g,
               ImageReader::ImageTransformationPolicy policy, uint32_t budget,
               const SharedPtr<IOStream>& tmp) {
    ASSERT_EQ(reader.init(), StatusOk);
    ASSERT_EQ(reader.setDestImageFormat(dest), StatusOk);
    ASSERT_EQ(reader.setImageCrop(g.crop), StatusOk);
    ASSERT_EQ(reader.setRotation(g.rotation), StatusOk);
    if (g.scale) {
        ASSERT_EQ(reader.setScale(g.scaleWidth, g.scaleHeight), StatusOk);
    }
    ASSERT_EQ(reader.setImageTransformationPolicy(policy, tmp), StatusOk);
    reader.workingBudget = budget;
}

// Builds every combination of 3 crops, 4 rotations and 4 scale settings, 48 in all. The crops are
// the whole image, an inner window, and one that overhangs the right and bottom edges and so tests
// the reader's own clamping.
std::vector<Geometry> Geometries() {
    const Window crops[] = {{0, 0, kW, kH}, {3, 2, 11, 9}, {20, 10, 100, 100}};
    const Rotation rotations[] = {Rotation0, Rotation90, Rotation180, Rotation270};
    // The sizes change the two directions independently: for the 3 x 7 window left of the
    // overhanging crop, 7 x 5 enlarges the width while it reduces the height.
    struct {
        bool on;
        uint32_t w, h;
    } scales[] = {{false, 0, 0}, {true, 7, 5}, {true, 31, 40}, {true, 2, 1}};
    std::vector<Geometry> out;
    for (const Window& c : crops)
        for (Rotation r : rotations)
            for (const auto& s : scales) out.push_back({c, r, s.on, s.w, s.h});
    return out;
}

std::string Describe(const Geometry& g) {
    return "crop " + std::to_string(g.crop.x) + "," + std::to_string(g.crop.y) + " " +
           std::to_string(g.crop.width) + "x" + std::to_string(g.crop.height) + " rotation " +
           std::to_string(g.rotation) +
           (g.scale ? " scale " + std::to_string(g.scaleWidth) + "x" + std::to_string(g.scaleHeight) : "");
}

// 0 means no budget. 1 is less than any row, 150 holds two 72-byte RGB rows of the full width, and
// 64000 exceeds the whole picture, which takes 72 * 17 = 1224 bytes.
const uint32_t kBudgets[] = {0, 1, 150, 64000};
// 1000 is more than the tallest result, 40 rows, so a single call then asks for the whole image.
const uint32_t kRowsPerCall[] = {1, 4, 1000};

class ReaderInvariance : public ::testing::TestWithParam<ImageFormat> {};

// For each format this makes 1296 first reads: 48 geometries under two policies, plus the 12
// unrotated ones under a third, each with 4 budgets and 3 row counts.
TEST_P(ReaderInvariance, ScanlinesMatchTheOracleForEveryBudgetRowCountAndPolicy) {
    const ImageFormat dest = GetParam();
    Source source;
    Picture plain;
    {
        SharedPtr<ImageDecoder> d = source.decoder();
        // The plain decode is already in the destination format, so the oracle only has to crop,
        // rotate and scale it.
        plain = PlainDecode(*d, dest);
    }
    for (const Geometry& g : Geometries()) {
        SCOPED_TRACE(Describe(g));
        // The oracle gets the clamped crop while the reader gets the raw one, so a difference in
        // clamping fails the comparison.
        const Picture expected =
            ExpectedScanlines(plain, Clamp(g.crop), g.rotation, g.scale, g.scaleWidth, g.scaleHeight);
        std::vector<ImageReader::ImageTransformationPolicy> policies = {
            ImageReader::ImageTransformationPolicyTmpStream,
            ImageReader::ImageTransformationPolicyRereadInput};
        // Scanline reads run with the policy disabled only when there is no rotation; the
        // whole-image test uses that policy for every rotation.
        if (g.rotation == Rotation0) policies.push_back(ImageReader::ImageTransformationPolicyDisabled);
        for (auto policy : policies) {
            for (uint32_t budget : kBudgets) {
                for (uint32_t rows : kRowsPerCall) {
                    SCOPED_TRACE("policy " + std::to_string(policy) + " budget " + std::to_string(budget) +
                                 " rows " + std::to_string(rows));
                    SharedPtr<IOStream> tmp;
                    // Only this policy is given a stream, a new one for each reader, so nothing
                    // written in one case can reach the next.
                    if (policy == ImageReader::ImageTransformationPolicyTmpStream) {
                        tmp = SharedPtr<IOStream>(new MemoryIOStream(true, true, true));
                    }
                    ImageReader reader(source.decoder());
                    Configure(reader, dest, g, policy, budget, tmp);
                    const ImageInfo info = reader.getDestImageInfo();
                    // The size is checked before any read, so a wrong dimension is reported as
                    // such and not as a pixel mismatch.
                    ASSERT_EQ(info.width, expected.width);
                    ASSERT_EQ(info.height, expected.height);
                    ASSERT_EQ(reader.startReadScanlines(), StatusOk);
                    const Picture got = ReadAll(reader, rows);
                    ASSERT_EQ(got.pixels(), expected.pixels());
                    // A restart delivers the same image again.
                    if (rows == 4) {
                        // The second pass asks for 5 rows a call instead of 4, so the calls split
                        // the image elsewhere: 17 rows are requested from offsets 0, 4, 8, 12, 16
                        // and then from 0, 5, 10, 15.
                        ASSERT_EQ(reader.startReadScanlines(), StatusOk);
                        ASSERT_EQ(ReadAll(reader, 5).pixels(), expected.pixels());
                    }
                }
            }
        }
    }
}

// Each reader delivers the image twice, first to a stream and then to a buffer. There is no loop
// over row counts, because one call delivers everything.
TEST_P(ReaderInvariance, WholeImageMatchesTheOracleForEveryBudgetAndBothForms) {
    const ImageFormat dest = GetParam();
    Source source;
    Picture plain;
    {
        SharedPtr<ImageDecoder> d = source.decoder();
        plain = PlainDecode(*d, dest);
    }
    for (const Geometry& g : Geometries()) {
        SCOPED_TRACE(Describe(g));
        const Picture expected =
            ExpectedWhole(plain, Clamp(g.crop), g.rotation, g.scale, g.scaleWidth, g.scaleHeight);
        // Scaling commutes with the index maps only without a rotation:
        // there the whole image equals the scanlines bit for bit.
        if (!g.scale || g.rotation == Rotation0) {
            // This compares the two oracles with each other, without the reader, so a mistake in
            // one of them is not taken for a reader error.
            ASSERT_EQ(expected.pixels(), ExpectedScanlines(plain, Clamp(g.crop), g.rotation, g.scale,
                                                           g.scaleWidth, g.scaleHeight)
                                             .pixels());
        }
        for (uint32_t budget : kBudgets) {
            SCOPED_TRACE("budget " + std::to_string(budget));
            {
                ImageReader reader(source.decoder());
                Configure(reader, dest, g, ImageReader::ImageTransformationPolicyDisabled, budget,
                          SharedPtr<IOStream>());
                ASSERT_EQ(WholeToStream(reader).pixels(), expected.pixels());
                EXPECT_EQ(reader.getState(), ImageReader::StateWholeImageDelivered);
                // Delivered again from state 3, now into a buffer of exactly the size.
                const ImageInfo info = reader.getDestImageInfo();
                Picture again(info, info.width, info.height);
                // No start or new configuration comes between the two deliveries; the reader has
                // to produce the image again by itself.
                ASSERT_EQ(reader.getWholeImage(again.bytes.data(), again.bytes.size()), StatusOk);
                ASSERT_EQ(again.pixels(), expected.pixels());
            }
        }
    }
}

// The formats also vary the row padding: 23 pixels take 72, 69, 24 and 46 bytes a row, in this
// order.
INSTANTIATE_TEST_SUITE_P(Formats, ReaderInvariance,
                         ::testing::Values(ImageFormat(ColorSpaceRGB, 8, 4), ImageFormat(ColorSpaceBGR, 8, 1),
                                           ImageFormat(ColorSpaceGray, 8, 4),
                                           ImageFormat(ColorSpaceGray, 16, 2)),
                         [](const ::testing::TestParamInfo<ImageFormat>& info) {
                             // The name leaves out the row alignment. Two formats that differ only
                             // in alignment would get the same name, which GoogleTest rejects, so
                             // adding such a pair means extending the name.
                             return std::string(ColorSpaceToString(info.param.colorSpace)) +
                                    std::to_string(info.param.bitsPerChannel);
                         });

}  // namespace

namespace {

// The adaptive scaler plans its source rows in windows of its own: the
// reader's chaining must give the same bytes with it too. The witness is
// the same scaler run once over the whole cropped and rotated picture.
Picture AdaptiveWhole(const Picture& in, uint32_t dw, uint32_t dh) {
    AdaptiveScaler scaler;
    Picture out(in.format, dw, dh);
    // EXPECT is used here because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(scaler.reset(in.format, in.width, in.height, dw, dh), StatusOk);
    // Asking for the source rows behind all `dh` output rows lets a single scaleScanlines call
    // make the whole picture, with no chaining between calls.
    const uint32_t m = scaler.getSourceScanlinesNeeded(dh);
    uint32_t produced = 0;
    EXPECT_TRUE(scaler.scaleScanlines(in.bytes.data(), m, dh, out.bytes.data(), produced));
    EXPECT_EQ(produced, dh);
    return out;
}

TEST(ReaderInvarianceAdaptive, ScanlinesMatchOneWholeScalingForEveryBudgetRowCountAndPolicy) {
    const ImageFormat dest(ColorSpaceRGB, 8, 4);
    Source source;
    Picture plain;
    {
        SharedPtr<ImageDecoder> d = source.decoder();
        plain = PlainDecode(*d, dest);
    }
    // This crop lies fully inside the image (3 + 17 = 20 of 23, 2 + 13 = 15 of 17), so it needs no
    // clamping.
    const Window crop = {3, 2, 17, 13};
    for (Rotation rotation : {Rotation0, Rotation90, Rotation270}) {
        // 40 x 29 enlarges and 9 x 7 reduces in both directions, whether the cropped picture is 17
        // x 13 or, after a quarter turn, 13 x 17.
        for (const auto& size : {std::make_pair(40u, 29u), std::make_pair(9u, 7u)}) {
            SCOPED_TRACE("rotation " + std::to_string(rotation) + " to " + std::to_string(size.first));
            // The order is crop, rotate, scale. The target size applies to the rotated picture and
            // is not swapped for a quarter turn.
            const Picture expected =
                AdaptiveWhole(Rotate(Crop(plain, crop), rotation), size.first, size.second);
            for (auto policy : {ImageReader::ImageTransformationPolicyTmpStream,
                                ImageReader::ImageTransformationPolicyRereadInput}) {
                for (uint32_t budget : {0u, 150u, 64000u}) {
                    for (uint32_t rows : {1u, 4u, 1000u}) {
                        SCOPED_TRACE("policy " + std::to_string(policy) + " budget " +
                                     std::to_string(budget) + " rows " + std::to_string(rows));
                        SharedPtr<IOStream> tmp;
                        if (policy == ImageReader::ImageTransformationPolicyTmpStream) {
                            tmp = SharedPtr<IOStream>(new MemoryIOStream(true, true, true));
                        }
                        ImageReader reader(source.decoder());
                        Configure(reader, dest, {crop, rotation, true, size.first, size.second}, policy,
                                  budget, tmp);
                        // The scaler is set after init and before the start. Each reader gets its
                        // own, so no scaling state carries over between cases.
                        ASSERT_EQ(reader.setScaler(SharedPtr<Scaler>(new AdaptiveScaler())), StatusOk);
                        ASSERT_EQ(reader.startReadScanlines(), StatusOk);
                        ASSERT_EQ(ReadAll(reader, rows).pixels(), expected.pixels());
                    }
                }
            }
        }
    }
}

}  // namespace
