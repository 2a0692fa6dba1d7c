// The reader's own memory against its working budget. Every allocation made
// through operator new while the reads run is counted (live bytes and their
// peak, by the allocator's usable sizes), with a decoder, scaler and rotater
// that allocate nothing while reading; so what the peak shows is the
// reader's own buffers. "Reread input" with a rotation must stay within the
// budget plus one row, scaled or not, however many rows a call asks for,
// and deliver the same rows as a read without a budget.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "fake_decoder.h"
#include "imagelib/reader/ImageReader.h"
#include "reader_oracle.h"
#include "replaced_allocation.h"

namespace {

bool g_counting = false;
int64_t g_live = 0;
int64_t g_peak = 0;

}  // namespace

void* vpc_test::TestAllocate(std::size_t size, bool) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr && g_counting) {
        g_live += static_cast<int64_t>(malloc_usable_size(p));
        if (g_live > g_peak) g_peak = g_live;
    }
    return p;
}

void vpc_test::TestFree(void* p) {
    if (p == nullptr) return;
    if (g_counting) g_live -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

using namespace LumImgLib;
using namespace reader_test;

namespace {

const ImageFormat kRgb(ColorSpaceRGB, 8, 1);

struct Reading {
    std::vector<uint8_t> rows;  // the delivered image
    int64_t peak = 0;           // the most bytes the reads held at once
};

// Reads the whole image `rowsPerCall` rows at a time, counting what the
// reads allocate.
Reading ReadCounted(Rotation rotation, uint32_t scaleWidth, uint32_t scaleHeight, uint32_t budget,
                    uint32_t rowsPerCall) {
    Reading out;
    ImageReader reader(SharedPtr<ImageDecoder>(new FakeDecoder({Pattern(kRgb, 360, 240)})));
    EXPECT_EQ(reader.init(), StatusOk);
    EXPECT_EQ(reader.setRotation(rotation), StatusOk);
    EXPECT_EQ(reader.setImageTransformationPolicy(ImageReader::ImageTransformationPolicyRereadInput,
                                                  SharedPtr<IOStream>()),
              StatusOk);
    if (scaleWidth != 0) {
        EXPECT_EQ(reader.setScale(scaleWidth, scaleHeight), StatusOk);
    }
    reader.workingBudget = budget;
    EXPECT_EQ(reader.startReadScanlines(), StatusOk);
    const ImageInfo dest = reader.getDestImageInfo();
    const size_t rowBytes = static_cast<size_t>(dest.rowBytes());
    out.rows.assign(rowBytes * dest.height, 0);
    uint32_t done = 0;
    g_live = g_peak = 0;
    g_counting = true;
    while (done < dest.height) {
        uint32_t n = 0;
        if (reader.readScanlines(out.rows.data() + done * rowBytes, std::min(rowsPerCall, dest.height - done),
                                 n) != StatusOk ||
            n == 0)
            break;
        done += n;
    }
    g_counting = false;
    out.peak = g_peak;
    EXPECT_EQ(done, dest.height);
    return out;
}

}  // namespace

TEST(ImageReaderMemory, RereadInputStaysWithinTheBudgetPlusOneRow) {
    const uint32_t kBudget = 16000;
    const struct {
        Rotation rotation;
        uint32_t scaleWidth, scaleHeight;  // 0: no scale
    } cases[] = {
        {Rotation90, 0, 0},     {Rotation180, 0, 0},     {Rotation270, 0, 0},
        {Rotation90, 170, 250}, {Rotation180, 500, 330}, {Rotation270, 300, 450},
    };
    for (const auto& c : cases) {
        for (uint32_t rowsPerCall : {1u, 16u, 1000u}) {
            SCOPED_TRACE("rotation " + std::to_string(c.rotation) + " scale " + std::to_string(c.scaleWidth) +
                         " rows a call " + std::to_string(rowsPerCall));
            const Reading r = ReadCounted(c.rotation, c.scaleWidth, c.scaleHeight, kBudget, rowsPerCall);
            // A row of the rotated source image, the widest row a buffer holds.
            uint32_t w = 360, h = 240;
            RotateDimensions(w, h, c.rotation);
            const int64_t row = static_cast<int64_t>(kRgb.rowBytes(w));
            EXPECT_LE(r.peak, int64_t{kBudget} + row);
            EXPECT_GT(r.peak, int64_t{kBudget} / 2);  // the budget is used, not bypassed
            // Without a budget: one band, the same rows.
            EXPECT_EQ(r.rows, ReadCounted(c.rotation, c.scaleWidth, c.scaleHeight, 0, 1000).rows);
        }
    }
}
