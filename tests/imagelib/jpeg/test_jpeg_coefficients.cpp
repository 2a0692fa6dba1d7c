// A file decoded once into its coefficients: a sequential file given a
// reread stream (and a progressive one, as always) serves every restart
// from the coefficients kept in the backing store, and passes rows without
// transforming them. Passes of the reader's kind (rows passed, then columns
// of their own in pieces; a pass back to the whole width; a window leaving
// the pass's columns) against djpeg of the
// same build, under a limit that spills into the store and one that does
// not; the input read once where no pass needs the whole width again; a
// stream that cannot keep the coefficients.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagelib/jpeg/JPEGDecoder.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"

using namespace LumImgLib;
using namespace jpeg_test;

namespace {

const std::vector<FileKind>& kKinds = SamplingKinds();

// One pass from the first row.
typedef std::vector<Piece> Pass;

// The decoder's passes, each after a (re)start, one piece after another.
struct Decoded {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> inputReads;  // the input's read calls after each pass
    Status status = StatusOk;
    uint32_t kept = 0;  // bytes the reread stream holds at the end
};

Decoded Decode(const std::vector<uint8_t>& jpeg, const ImageFormat& format, const std::vector<Pass>& passes,
               uint32_t limit, TestStream* reread) {
    Decoded out;
    TestStream* input = new TestStream(jpeg);
    JPEGDecoder d{SharedPtr<IOStream>(input)};
    SharedPtr<IOStream> rereadStream(reread);
    EXPECT_EQ(d.init(), StatusOk);
    EXPECT_EQ(d.setDestImageFormat(format), StatusOk);
    d.setDecoderBufferMaxSize(limit);
    if (d.isInterleaved()) {
        EXPECT_EQ(d.setInterleavedTmpStream(SharedPtr<IOStream>(new TestStream())), StatusOk);
    }
    if (reread != nullptr) {
        EXPECT_EQ(d.setRereadTmpStream(rereadStream), StatusOk);
    }
    for (const Pass& pass : passes) {
        out.status = d.startReadScanlines();
        if (out.status != StatusOk) return out;
        for (const Piece& p : pass) {
            uint32_t got = 0;
            if (p.columns == 0) {
                out.status = d.passScanlines(p.rows, got);
            } else {
                const size_t stride = size_t(format.rowBytes(p.columns));
                std::vector<uint8_t> rows(stride * p.rows, 0xEE);
                out.status = d.readScanlines(rows.data(), p.rows, p.x, p.columns, got);
                out.bytes.insert(out.bytes.end(), rows.begin(), rows.end());
            }
            if (out.status != StatusOk) return out;
            EXPECT_EQ(got, p.rows);
        }
        out.inputReads.push_back(input->reads);
    }
    if (reread != nullptr) reread->size(out.kept);
    return out;
}

// The pieces read (not passed) of the passes, cut from djpeg's whole rows.
std::vector<uint8_t> Reference(const Image& ref, const ImageFormat& format, const std::vector<Pass>& passes) {
    std::vector<uint8_t> out;
    for (const Pass& pass : passes) {
        uint32_t y = 0;
        for (const Piece& p : pass) {
            if (p.columns == 0) {
                y += p.rows;
                continue;
            }
            const std::vector<uint8_t> rows = CutRows(ref, format, y, p.rows, p.x, p.columns);
            y += p.rows;
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    return out;
}

}  // namespace

// The passes a reader makes for a quarter turn (every row, a strip of
// columns of its own each time, some rows passed first) and the odd ones:
// the whole width after cropped passes, a window outside the pass's first.
TEST(JPEGCoefficients, EveryPassEqualsTheColumnsOfDjpeg) {
    for (const FileKind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> jpeg = Encode(PhotoLike(k.width, k.height, k.channels, 5), k.options);
        const Image ref = Djpeg(jpeg, k.channels == 1 ? "" : "-rgb");
        const ImageFormat format(k.channels == 1 ? ColorSpaceGray : ColorSpaceRGB, 8, 1);
        const uint32_t w = k.width, h = k.height;
        const std::vector<Pass> cropped = {
            {{5, 0, 0}, {h - 5, 40, 30}},            // rows passed before the pass's columns are known
            {{h / 2, 150, 7}, {h - h / 2, 150, 7}},  // a narrow strip in two pieces
            {{h, w - 20, 20}},                       // the last columns
            {{3, 0, 0}, {4, 0, 0}, {h - 7, 1, 9}},   // near the left edge, two passes first
            {{h, 74, 7}},                            // strips whose margins reach into
            {{h, 138, 7}},                           //   the tile on their left
            {{5, 120, 30}},                          // a pass that ends in the first chunk,
            {{h, 10, 30}},                           //   then other columns of the same rows
            {{17, 0, 0}, {h - 17, 60, 20}},          // rows passed across iMCU rows,
            {{h - 2, 0, 0}, {2, 60, 20}},            //   and up to the last two
        };
        std::vector<Pass> odd = cropped;
        odd.push_back({{h, 0, w}});                       // the whole width again
        odd.push_back({{10, 100, 60}, {h - 10, 0, 30}});  // leaves its first columns
        odd.push_back({{h - 1, 100, 40}, {1, 100, 40}});  // cropped again after both
        for (uint32_t limit : {8000u, 0u}) {
            for (const std::vector<Pass>* passes : {&cropped, static_cast<const std::vector<Pass>*>(&odd)}) {
                SCOPED_TRACE("limit " + std::to_string(limit) + (passes == &odd ? ", odd passes" : ""));
                auto* reread = new TestStream();
                const Decoded kept = Decode(jpeg, format, *passes, limit, reread);
                ASSERT_EQ(kept.status, StatusOk);
                EXPECT_TRUE(kept.bytes == Reference(ref, format, *passes));
                const Decoded again = Decode(jpeg, format, *passes, limit, nullptr);
                ASSERT_EQ(again.status, StatusOk);
                EXPECT_TRUE(again.bytes == kept.bytes);
                // Decoded once: the cropped passes read nothing of the input.
                if (passes == &cropped) {
                    EXPECT_EQ(kept.inputReads.front(), kept.inputReads.back());
                }
                // A sequential file's coefficients went to the reread stream
                // where the limit could not hold them.
                const bool spills = limit != 0 && !k.options.progressive;
                EXPECT_EQ(spills, kept.kept > 0) << kept.kept;
            }
        }
    }
}

// A reread stream that fails while the coefficients go in: the file is
// decoded from the input on every restart instead, with the same rows. One
// that fails once the passes read from it fails the read, as a temporary
// file does.
TEST(JPEGCoefficients, AStreamThatCannotKeepThemFallsBackOrFails) {
    const FileKind& k = kKinds[0];
    const std::vector<uint8_t> jpeg = Encode(PhotoLike(k.width, k.height, 3, 9), k.options);
    const Image ref = Djpeg(jpeg, "-rgb");
    const ImageFormat rgb(ColorSpaceRGB, 8, 1);
    const std::vector<Pass> passes = {{{k.height, 10, 50}}, {{k.height, 120, 50}}};

    auto* failsWriting = new TestStream();
    failsWriting->failWrite = 2;
    const Decoded fallback = Decode(jpeg, rgb, passes, 8000, failsWriting);
    ASSERT_EQ(fallback.status, StatusOk);
    EXPECT_TRUE(fallback.bytes == Reference(ref, rgb, passes));
    EXPECT_GT(fallback.inputReads.back(), fallback.inputReads.front());  // decoded again

    auto* failsReading = new TestStream();
    failsReading->failRead = 3;
    EXPECT_EQ(Decode(jpeg, rgb, passes, 8000, failsReading).status, StatusIOError);
}
