// The backing store's layouts of coefficient arrays by columns, on their own:
// blocks packed and unpacked, rows written in chunks and read back for
// ranges of columns (the bytes asked for equal what was written, every other
// byte of the reader's rows untouched), the chunk holding the first row
// given new columns by a refresh, and the refusals of the packed layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imagelib/jpeg/JPEGBlockPacking.h"
#include "imagelib/jpeg/JPEGLib.h"
#include "imagelib/jpeg/JPEGPackedArray.h"
#include "imagelib/jpeg/JPEGTiledArray.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"

using namespace LumImgLib;
using jpeg_test::TestStream;

namespace {

// Rows of coefficient blocks like a photo's: most words zero, some not, a
// few blocks all zero or all set.
std::vector<uint8_t> Coefficients(uint64_t rows, uint64_t rowBytes, uint32_t seed) {
    std::vector<uint8_t> bytes(static_cast<size_t>(rows * rowBytes), 0);
    for (size_t block = 0; block * kBlockBytes < bytes.size(); ++block) {
        uint8_t* b = &bytes[block * kBlockBytes];
        seed = seed * 1664525u + 1013904223u;
        const unsigned kind = seed >> 28;
        for (unsigned w = 0; w < 16; ++w) {
            seed = seed * 1664525u + 1013904223u;
            const bool used = kind == 0 ? false : kind == 1 ? true : (w < kind || (seed >> 30) == 0);
            if (!used) continue;
            for (unsigned k = 0; k < 8; ++k) b[w * 8 + k] = uint8_t(seed >> (k * 3));
            b[w * 8] |= 1;  // surely not all zero
        }
    }
    return bytes;
}

}  // namespace

TEST(JPEGBlockPacking, BlocksComeBackAsTheyWentAndTakeTheirWordsOnly) {
    const std::vector<uint8_t> blocks = Coefficients(1, 50 * kBlockBytes, 7);
    size_t words = 0;
    for (size_t w = 0; w < blocks.size() / 8; ++w) {
        uint64_t word;
        std::memcpy(&word, &blocks[w * 8], 8);
        words += word != 0;
    }
    std::vector<uint8_t> packed(50 * kMaxPackedBlockBytes + kPackingSlack);
    const size_t size = PackBlocks(blocks.data(), 50, packed.data());
    EXPECT_EQ(size, 50 * 2 + 8 * words);

    std::vector<uint8_t> back(blocks.size(), 0xEE);
    ASSERT_TRUE(UnpackBlocks(packed.data(), size, 50, back.data()));
    EXPECT_TRUE(back == blocks);
    // Bytes that are not exactly the blocks asked for are refused.
    EXPECT_FALSE(UnpackBlocks(packed.data(), size - 1, 50, back.data()));
    EXPECT_FALSE(UnpackBlocks(packed.data(), size, 51, back.data()));
    EXPECT_FALSE(UnpackBlocks(packed.data(), size, 49, back.data()));
}

// The unpacking counts each mask's words with the processor's population
// count where it has one: it must agree with its portable twin on every
// mask, and on streams both sound and cut short or overlong, arbitrary
// masks included.
TEST(JPEGBlockPacking, TheInstructionAndThePortableCountAgree) {
    for (uint32_t mask = 0; mask <= 0xFFFF; ++mask) {
        ASSERT_EQ(PortableWordCount(static_cast<uint16_t>(mask)), unsigned(__builtin_popcount(mask))) << mask;
    }
    uint32_t seed = 99;
    for (uint32_t trial = 0; trial < 400; ++trial) {
        const size_t blocks = 1 + trial % 23;
        std::vector<uint8_t> packed(blocks * kMaxPackedBlockBytes + kPackingSlack);
        size_t size = PackBlocks(Coefficients(1, blocks * kBlockBytes, trial).data(), blocks, packed.data());
        if (trial % 4 == 1) {
            // Arbitrary bytes: the masks say anything at all.
            for (uint8_t& b : packed) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
            size = (seed >> 8) % (packed.size() - kPackingSlack + 1);
        } else if (trial % 4 == 2) {
            size -= std::min<size_t>(size, 1 + trial % 9);
        }
        std::vector<uint8_t> fast(blocks * kBlockBytes, 0xEE), portable(blocks * kBlockBytes, 0xEE);
        const bool a = UnpackBlocks(packed.data(), size, blocks, fast.data());
        const bool b = UnpackBlocksPortable(packed.data(), size, blocks, portable.data());
        ASSERT_EQ(a, b) << trial;
        ASSERT_TRUE(fast == portable) << trial;
        if (trial % 4 == 0 || trial % 4 == 3) {
            ASSERT_TRUE(a) << trial;
        }
    }
}

namespace {

struct Layout {
    const char* name;
    bool packed;
    uint64_t tileBytes;
};

std::unique_ptr<JPEGColumnArray> Make(const Layout& l, uint64_t rows, uint64_t rowBytes, uint64_t buffer,
                                      uint64_t* append) {
    if (l.packed) return std::make_unique<JPEGPackedArray>(rows, rowBytes, l.tileBytes, buffer, append);
    return std::make_unique<JPEGTiledArray>(*append, rows, rowBytes, l.tileBytes, buffer);
}

const Layout kLayouts[] = {
    {"tiled, 16 blocks", false, 16 * kBlockBytes},
    {"tiled, 2 blocks", false, 2 * kBlockBytes},
    {"packed, 8 blocks", true, 8 * kBlockBytes},
    {"packed, 1 block", true, kBlockBytes},
};

}  // namespace

// Rows written in the library's chunks; reads of chunks for ranges of
// columns fill the tiles those touch and nothing else, through buffers large
// and small (the cache of many rows, and reads straight into the rows).
TEST(JPEGColumnArrays, ReadsFillTheTilesOfTheColumnsAskedForAndNothingElse) {
    const uint64_t rows = 23, rowBytes = 37 * kBlockBytes;
    const std::vector<uint8_t> data = Coefficients(rows, rowBytes, 3);
    const struct Read {
        uint64_t firstRow, count, firstByte, endByte;
    } reads[] = {
        {0, 4, 0, rowBytes},                                 // whole rows
        {4, 4, 5 * kBlockBytes, 9 * kBlockBytes},            // a few blocks
        {8, 8, 30 * kBlockBytes, rowBytes},                  // to the end of the rows
        {16, 7, kBlockBytes + 5, 20 * kBlockBytes - 3},      // not on block edges
        {3, 11, 36 * kBlockBytes, 37 * kBlockBytes + 9999},  // across chunks, the last block
    };
    for (const Layout& layout : kLayouts) {
        for (uint64_t buffer : {uint64_t(0), uint64_t(64 * 1024)}) {
            SCOPED_TRACE(std::string(layout.name) + ", buffer " + std::to_string(buffer));
            TestStream stream;
            uint64_t append = 100;  // where the array's room starts
            std::unique_ptr<JPEGColumnArray> array = Make(layout, rows, rowBytes, buffer, &append);
            for (uint64_t first = 0; first < rows; first += 4) {
                const uint64_t n = std::min<uint64_t>(4, rows - first);
                ASSERT_EQ(array->write(stream, &data[first * rowBytes], first, n), 0);
            }
            for (const Read& r : reads) {
                std::vector<uint8_t> got(static_cast<size_t>(r.count * rowBytes), 0xEE);
                ASSERT_EQ(array->read(stream, got.data(), r.firstRow, r.count, r.firstByte, r.endByte), 0);
                const uint64_t from = r.firstByte / layout.tileBytes * layout.tileBytes;
                const uint64_t to =
                    std::min(rowBytes, (std::min(r.endByte, rowBytes) + layout.tileBytes - 1) /
                                           layout.tileBytes * layout.tileBytes);
                for (uint64_t i = 0; i < r.count; ++i) {
                    for (uint64_t k = 0; k < rowBytes; ++k) {
                        const uint8_t want =
                            k >= from && k < to ? data[(r.firstRow + i) * rowBytes + k] : uint8_t(0xEE);
                        ASSERT_EQ(got[i * rowBytes + k], want) << "row " << r.firstRow + i << " byte " << k;
                    }
                }
            }
        }
    }
}

// The chunk of the first row read for some columns gets the columns of the
// next pass, which the library might not ask for again; a chunk starting
// further down, or columns it holds already, are left alone.
TEST(JPEGColumnArrays, RefreshGivesTheFirstChunkTheNewColumns) {
    const uint64_t rows = 12, rowBytes = 40 * kBlockBytes;
    const std::vector<uint8_t> data = Coefficients(rows, rowBytes, 11);
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        TestStream stream;
        uint64_t append = 0;
        std::unique_ptr<JPEGColumnArray> array = Make(layout, rows, rowBytes, 0, &append);
        ASSERT_EQ(array->write(stream, data.data(), 0, rows), 0);

        std::vector<uint8_t> chunk(static_cast<size_t>(4 * rowBytes), 0xEE);
        ASSERT_EQ(array->read(stream, chunk.data(), 0, 4, 0, kBlockBytes), 0);
        const uint32_t readsBefore = stream.reads;
        ASSERT_EQ(array->refresh(stream, 0, kBlockBytes), 0);  // held already
        EXPECT_EQ(stream.reads, readsBefore);
        ASSERT_EQ(array->refresh(stream, 30 * kBlockBytes, 34 * kBlockBytes), 0);
        for (uint64_t k = 30 * kBlockBytes; k < 34 * kBlockBytes; ++k) {
            ASSERT_EQ(chunk[k], data[k]) << k;
            ASSERT_EQ(chunk[3 * rowBytes + k], data[3 * rowBytes + k]) << k;
        }

        std::vector<uint8_t> lower(static_cast<size_t>(4 * rowBytes), 0xEE);
        ASSERT_EQ(array->read(stream, lower.data(), 4, 4, 0, kBlockBytes), 0);
        ASSERT_EQ(array->refresh(stream, 30 * kBlockBytes, 34 * kBlockBytes), 0);
        EXPECT_EQ(lower[31 * kBlockBytes], 0xEE);
    }
}

// A packed array takes each row once and in order, and reads only rows it
// holds; bytes that do not unpack fail the read. Every failure is one of
// the library's temporary-file codes.
TEST(JPEGColumnArrays, PackedRowsAreWrittenOnceInOrder) {
    const uint64_t rows = 8, rowBytes = 9 * kBlockBytes;
    const std::vector<uint8_t> data = Coefficients(rows, rowBytes, 5);
    TestStream stream;
    uint64_t append = 0;
    JPEGPackedArray array(rows, rowBytes, 4 * kBlockBytes, 0, &append);
    std::vector<uint8_t> got(static_cast<size_t>(rows * rowBytes));
    EXPECT_EQ(array.read(stream, got.data(), 0, 1, 0, rowBytes), JERR_TFILE_READ);  // nothing written yet
    EXPECT_EQ(array.write(stream, &data[2 * rowBytes], 2, 2), JERR_TFILE_WRITE);    // out of order
    ASSERT_EQ(array.write(stream, data.data(), 0, 4), 0);
    EXPECT_EQ(array.write(stream, data.data(), 0, 4), JERR_TFILE_WRITE);  // again
    EXPECT_EQ(array.read(stream, got.data(), 3, 2, 0, rowBytes), JERR_TFILE_READ);
    EXPECT_EQ(array.write(stream, &data[4 * rowBytes], 4, 5), JERR_TFILE_WRITE);  // past the last row
    ASSERT_EQ(array.write(stream, &data[4 * rowBytes], 4, 4), 0);
    ASSERT_EQ(array.read(stream, got.data(), 0, rows, 0, rowBytes), 0);
    EXPECT_TRUE(got == data);
    // Packed, the rows took less than they hold, one chunk after another.
    EXPECT_EQ(append, stream.getSize());
    EXPECT_LT(append, rows * rowBytes);

    // A damaged stream: the first block's mask now names every word.
    ASSERT_TRUE(stream.seek(SeekBegin, 0));
    const uint8_t all[2] = {0xFF, 0xFF};
    ASSERT_TRUE(stream.write(all, 2));
    EXPECT_EQ(array.read(stream, got.data(), 0, 1, 0, rowBytes), JERR_TFILE_READ);
    stream.failSeek = stream.seeks + 1;
    EXPECT_EQ(array.read(stream, got.data(), 4, 1, 0, rowBytes), JERR_TFILE_SEEK);
}
