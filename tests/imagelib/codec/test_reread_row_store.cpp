// The store of rows kept for rereads: whatever its groups and tiles come to
// (a row a group, several, the last group short, rows narrower than a tile),
// every span read back equals the same columns of the row appended, cut here
// bit by bit; rows of a group not yet complete come from memory, the stream
// holds exactly the complete groups, and a stream that refuses is reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imagelib/codec/RereadRowStore.h"
#include "imagelib/io/MemoryIOStream.h"

using namespace LumImgLib;

namespace {

// A growable stream that refuses its Nth write or read (from 1; 0 never).
class FailingStream : public MemoryIOStream {
  public:
    FailingStream() : MemoryIOStream(true, true, true) {}
    uint32_t failWrite = 0, failRead = 0, writes = 0, reads = 0;

  protected:
    bool doWrite(const uint8_t* data, uint32_t length) override {
        return ++writes != failWrite && MemoryIOStream::doWrite(data, length);
    }
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& got) override {
        return ++reads != failRead && MemoryIOStream::doRead(buffer, length, got);
    }
};

std::vector<uint8_t> Row(uint64_t bytes, uint32_t y) {
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 29 + y * 71 + (i * y) % 13);
    return row;
}

// Columns [x, x + columns) of `row`, moved to the first bit, bit by bit.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& row, uint32_t bpp, uint32_t x, uint32_t columns) {
    std::vector<uint8_t> out((uint64_t{columns} * bpp + 7) / 8, 0);
    for (uint64_t b = 0; b < uint64_t{columns} * bpp; ++b) {
        const uint64_t from = uint64_t{x} * bpp + b;
        if ((row[from / 8] >> (7 - from % 8)) & 1) out[b / 8] |= static_cast<uint8_t>(0x80 >> (b % 8));
    }
    return out;
}

// The span's bits; those after its last pixel in the last byte are not the
// store's to promise.
bool SameSpan(const uint8_t* pixels, const std::vector<uint8_t>& expected, uint64_t bits) {
    for (uint64_t b = 0; b < bits; ++b) {
        const uint32_t mask = 0x80u >> (b % 8);
        if ((pixels[b / 8] & mask) != (expected[b / 8] & mask)) return false;
    }
    return true;
}

}  // namespace

TEST(RereadRowStore, SpansReadBackEqualTheRowsAppended) {
    const ImageFormat formats[] = {ImageFormat(ColorSpaceBW, 1, 1), ImageFormat(ColorSpaceGray, 8, 1),
                                   ImageFormat(ColorSpaceRGB, 8, 4), ImageFormat(ColorSpaceRGBA, 16, 1)};
    const uint32_t widths[] = {1, 13, 100, 1100};
    const uint32_t heights[] = {1, 7, 37};
    // Memory for a row a group, for a few rows, and for the whole page.
    const uint64_t memories[] = {0, 3000, 1u << 22};
    std::srand(7);
    for (const ImageFormat& f : formats) {
        for (uint32_t w : widths) {
            for (uint32_t h : heights) {
                for (uint64_t memory : memories) {
                    SCOPED_TRACE(std::to_string(f.bitsPerPixel()) + " bits, " + std::to_string(w) + "x" +
                                 std::to_string(h) + ", memory " + std::to_string(memory));
                    const uint64_t rowBytes = f.rowBytes(w);
                    const uint32_t bpp = f.bitsPerPixel();
                    auto* memoryStream = new MemoryIOStream(true, true, true);
                    SharedPtr<IOStream> stream(memoryStream);
                    RereadRowStore store;
                    ASSERT_TRUE(store.start(stream, f, w, h, memory));
                    std::vector<std::vector<uint8_t>> rows;
                    // Rows appended in two parts, spans read back after each,
                    // from the rows written and those still in memory.
                    for (uint32_t part : {h / 2, h}) {
                        while (rows.size() < part) {
                            rows.push_back(Row(rowBytes, uint32_t(rows.size())));
                            ASSERT_TRUE(store.append(rows.back().data()));
                        }
                        ASSERT_EQ(store.rows(), part);
                        ASSERT_TRUE(store.flush());
                        for (int i = 0; i < 60 && part > 0; ++i) {
                            const uint32_t y = uint32_t(std::rand()) % part;
                            uint32_t x = uint32_t(std::rand()) % w;
                            uint32_t columns = 1 + uint32_t(std::rand()) % (w - x);
                            if (i == 0) x = 0, columns = w;  // the whole width too
                            const uint8_t* pixels = nullptr;
                            ASSERT_EQ(store.readSpan(y, x, columns, pixels), StatusOk);
                            ASSERT_TRUE(
                                SameSpan(pixels, Cut(rows[y], bpp, x, columns), uint64_t{columns} * bpp))
                                << "row " << y << " x " << x << " columns " << columns;
                            ASSERT_TRUE(SameSpan(store.spanOf(rows[y].data(), x, columns),
                                                 Cut(rows[y], bpp, x, columns), uint64_t{columns} * bpp));
                        }
                    }
                    // The whole page is in the stream, and only that.
                    EXPECT_EQ(memoryStream->getSize(), rowBytes * h);
                    // The rows of a strip one after another, as a walk reads them.
                    const uint32_t x = w / 3, columns = std::max(1u, w / 5);
                    for (uint32_t y = 0; y < h; ++y) {
                        const uint8_t* pixels = nullptr;
                        ASSERT_EQ(store.readSpan(y, x, columns, pixels), StatusOk);
                        ASSERT_TRUE(SameSpan(pixels, Cut(rows[y], bpp, x, columns), uint64_t{columns} * bpp))
                            << "strip row " << y;
                    }
                }
            }
        }
    }
}

TEST(RereadRowStore, RefusedWritesAndReadsAndPagesTooLargeAreReported) {
    const ImageFormat gray(ColorSpaceGray, 8, 1);
    const std::vector<uint8_t> row = Row(40, 1);
    {
        // A group of two rows: the refusal comes with the row that completes it.
        auto* failing = new FailingStream();
        failing->failWrite = 2;
        RereadRowStore store;
        ASSERT_TRUE(store.start(SharedPtr<IOStream>(failing), gray, 40, 6, 160));
        EXPECT_TRUE(store.append(row.data()));
        EXPECT_TRUE(store.append(row.data()));
        EXPECT_TRUE(store.append(row.data()));
        EXPECT_FALSE(store.append(row.data()));
    }
    {
        auto* failing = new FailingStream();
        failing->failRead = 1;
        RereadRowStore store;
        ASSERT_TRUE(store.start(SharedPtr<IOStream>(failing), gray, 40, 2, 0));
        ASSERT_TRUE(store.append(row.data()));
        ASSERT_TRUE(store.append(row.data()));
        const uint8_t* pixels = nullptr;
        EXPECT_EQ(store.readSpan(0, 3, 10, pixels), StatusIOError);
        EXPECT_EQ(store.readSpan(1, 3, 10, pixels), StatusOk);
        store.stop();
        EXPECT_FALSE(store.active());
        EXPECT_EQ(store.rows(), 0u);
        EXPECT_FALSE(store.append(row.data()));
    }
    // Rows past the stream's 32-bit positions are not kept, and nothing is
    // allocated for them.
    RereadRowStore store;
    EXPECT_FALSE(store.start(SharedPtr<IOStream>(new MemoryIOStream(true, true, true)),
                             ImageFormat(ColorSpaceRGBA, 16, 1), 70000, 10000, 1u << 20));
    EXPECT_FALSE(store.active());
    EXPECT_FALSE(store.start(SharedPtr<IOStream>(), gray, 10, 10, 0));
}
