// File and memory streams: flags, short reads, bounds of caller memory,
// growth, seeks and the generic size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "imagelib/io/FileIOStream.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/io/StreamRows.h"
#include "temp_path.h"

using namespace LumImgLib;

namespace {
// Each kind of stream, made with the given flags.
std::unique_ptr<IOStream> MakeStream(int kind, bool r, bool w, bool s, std::vector<uint8_t>& backing,
                                     FILE*& file) {
    switch (kind) {
        case 0:
            return std::make_unique<MemoryIOStream>(r, w, s);
        case 1:
            backing.assign(16, 0);
            return std::make_unique<MemoryIOStream>(backing.data(), 16, r, w, s);
        default:
            file = std::tmpfile();
            return std::make_unique<FileIOStream>(file, r, w, s);
    }
}
}  // namespace

TEST(IOStream, FlagsForbidOperationsInEveryKind) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> backing;
        FILE* file = nullptr;
        uint8_t bytes[4] = {1, 2, 3, 4};
        uint32_t n = 0, pos = 0;
        {
            auto readOnly = MakeStream(kind, true, false, true, backing, file);
            EXPECT_FALSE(readOnly->write(bytes, 4));
            auto writeOnly = MakeStream(kind, false, true, true, backing, file);
            EXPECT_FALSE(writeOnly->read(bytes, 4, n));
            auto unseekable = MakeStream(kind, true, true, false, backing, file);
            EXPECT_TRUE(unseekable->write(bytes, 4));
            EXPECT_FALSE(unseekable->seek(SeekBegin, 0));
            EXPECT_FALSE(unseekable->tell(pos));
            EXPECT_FALSE(unseekable->size(pos));
        }
        if (file != nullptr) std::fclose(file);
    }
}

TEST(MemoryIOStream, CallerMemoryIsNeverWrittenPastItsEnd) {
    uint8_t mem[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryIOStream s(mem, 10, true, true, true);
    const uint8_t four[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_TRUE(s.seek(SeekBegin, 8));
    EXPECT_FALSE(s.write(four, 4));
    uint32_t pos = 0;
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 8u);
    EXPECT_EQ(mem[8], 8);
    EXPECT_EQ(mem[9], 9);

    // position + length wraps to 1 in 32 bits; the write must still be refused.
    ASSERT_TRUE(s.seek(SeekBegin, 0x7FFFFFFF));
    EXPECT_FALSE(s.write(four, 0x80000002u));
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 0x7FFFFFFFu);

    EXPECT_TRUE(s.seek(SeekBegin, -5));
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 0u);
    EXPECT_TRUE(s.seek(SeekBegin, 20));
    uint8_t out[4];
    uint32_t n = 9;
    EXPECT_FALSE(s.read(out, 4, n));
    EXPECT_EQ(n, 0u);

    ASSERT_TRUE(s.seek(SeekEnd, -3));
    ASSERT_TRUE(s.read(out, 4, n));  // short read at the end is a success
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(out[0], 7);
    ASSERT_TRUE(s.read(out, 4, n));
    EXPECT_EQ(n, 0u);
}

TEST(MemoryIOStream, SeekPositionDoesNotWrap) {
    MemoryIOStream s(true, true, true);
    uint32_t pos = 0;
    ASSERT_TRUE(s.seek(SeekBegin, 0x7FFFFFFF));
    ASSERT_TRUE(s.seek(SeekCurrent, 0x7FFFFFFF));  // 0xFFFFFFFE, past the end but representable
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 0xFFFFFFFEu);
    EXPECT_FALSE(s.seek(SeekCurrent, 2));  // would need 33 bits: refused, position kept
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 0xFFFFFFFEu);
    // A growable stream cannot grow past 32 bits either; it answers false.
    const uint8_t b[4] = {};
    EXPECT_FALSE(s.write(b, 4));
    EXPECT_EQ(s.getSize(), 0u);
    EXPECT_FALSE(s.seek(static_cast<SeekPivot>(3), 0));
}

TEST(MemoryIOStream, GrowableFillsGapsWithZeros) {
    MemoryIOStream s(true, true, true);
    const uint8_t two[2] = {0x11, 0x22};
    ASSERT_TRUE(s.seek(SeekBegin, 6));
    ASSERT_TRUE(s.write(two, 2));
    uint32_t size = 0, pos = 0;
    ASSERT_TRUE(s.size(size));
    EXPECT_EQ(size, 8u);
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 8u);  // the generic size left the position where it was
    ASSERT_TRUE(s.seek(SeekBegin, 0));
    uint8_t out[8];
    uint32_t n = 0;
    ASSERT_TRUE(s.read(out, 8, n));
    ASSERT_EQ(n, 8u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x11, 0x22}));
    // Overwrite inside, then extend across the end.
    ASSERT_TRUE(s.seek(SeekBegin, 7));
    ASSERT_TRUE(s.write(two, 2));
    EXPECT_EQ(s.getSize(), 9u);
    EXPECT_EQ(s.getData()[7], 0x11);
    EXPECT_EQ(s.getData()[8], 0x22);
}

TEST(FileIOStream, PathModesReadsAndSize) {
    const std::string path = vpc_test::UniqueTempPath("modes.bin");
    {
        FileIOStream w(path, FileIOStream::ModeWrite, true);
        ASSERT_TRUE(w.isOpen());
        const uint8_t bytes[5] = {1, 2, 3, 4, 5};
        EXPECT_TRUE(w.write(bytes, 5));
        uint8_t b;
        uint32_t n;
        EXPECT_FALSE(w.read(&b, 1, n));  // write-only
        EXPECT_TRUE(w.flush());
    }
    {
        FileIOStream r(path, FileIOStream::ModeRead, true);
        uint8_t out[8] = {};
        uint32_t n = 9;
        EXPECT_TRUE(r.read(out, 0, n));
        EXPECT_EQ(n, 0u);
        ASSERT_TRUE(r.seek(SeekBegin, 2));
        uint32_t size = 0, pos = 0;
        ASSERT_TRUE(r.size(size));
        EXPECT_EQ(size, 5u);
        ASSERT_TRUE(r.tell(pos));
        EXPECT_EQ(pos, 2u);
        ASSERT_TRUE(r.read(out, 8, n));  // across the end: the bytes that were there
        EXPECT_EQ(n, 3u);
        EXPECT_EQ(out[0], 3);
        EXPECT_FALSE(r.write(out, 1));
        EXPECT_TRUE(r.close());
        EXPECT_FALSE(r.read(out, 1, n));
        EXPECT_FALSE(r.seek(SeekBegin, 0));
    }
    {
        // Any mode value other than 1 and 2 opens with "w+b" (truncating).
        FileIOStream rw(path, static_cast<FileIOStream::Mode>(0), true);
        ASSERT_TRUE(rw.isOpen());
        uint32_t size = 1;
        ASSERT_TRUE(rw.size(size));
        EXPECT_EQ(size, 0u);
    }
    {
        FileIOStream rw(path, FileIOStream::ModeReadWrite, true);
        const uint8_t bytes[3] = {7, 8, 9};
        ASSERT_TRUE(rw.write(bytes, 3));
        ASSERT_TRUE(rw.seek(SeekBegin, 1));
        uint8_t out[3];
        uint32_t n = 0;
        ASSERT_TRUE(rw.read(out, 3, n));
        EXPECT_EQ(n, 2u);
        EXPECT_EQ(out[0], 8);
    }
    std::remove(path.c_str());
}

TEST(FileIOStream, BorrowedFileStaysOpen) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    { FileIOStream s(f, true, true, true); }
    EXPECT_EQ(std::fputc('x', f), 'x');  // still usable after the stream is gone
    std::fclose(f);
}

// One-row column reads, including windows that start inside a byte of a
// one-bit row.
TEST(StreamRows, ReadRowSpanShiftsBitWindows) {
    // Two rows of 20 one-bit pixels in 3 bytes each.
    uint8_t rows[6] = {0xB1, 0x5A, 0xF0, 0x12, 0x34, 0x50};
    MemoryIOStream s(rows, 6, true, false, true);
    uint8_t out[3] = {};
    // Pixels 3..14 of row 0: bits 1 0001 0101 101 -> 0x8A, 0xD0 (12 bits).
    ASSERT_EQ(ReadRowSpan(s, 3, 1, 3, 12, out, StatusBadFormat), StatusOk);
    EXPECT_EQ(out[0], 0x8A);
    EXPECT_EQ(out[1] & 0xF0, 0xD0);
    uint32_t pos = 0;
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 3u);  // at the start of the next row
    // Pixels 4..11 of row 1 (one output byte from two source bytes): 0x23.
    ASSERT_EQ(ReadRowSpan(s, 3, 1, 4, 8, out, StatusBadFormat), StatusOk);
    EXPECT_EQ(out[0], 0x23);
    ASSERT_TRUE(s.tell(pos));
    EXPECT_EQ(pos, 6u);
    // Past the data: the short status.
    EXPECT_EQ(ReadRowSpan(s, 3, 1, 0, 8, out, StatusBadFormat), StatusBadFormat);
}
