// The banded memory stream: reads served by the pre-buffer, the window or
// both, failing reads that leave the position, the end of the stream, seeks
// and the dropped writes. Every window is its own allocation of exactly its
// size and every read goes into a buffer of exactly its length, so that the
// sanitizer build sees a byte taken from before a window or written past a
// read.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "composer/composers/fax/BandedMemoryIOStream.h"

using LumImgLib::BandedMemoryIOStream;

namespace {

// The byte at stream position p of the virtual page.
uint8_t PageByte(uint32_t p) {
    return static_cast<uint8_t>(p * 7 + 3);
}

enum class Op { Window, CopyPre, SeekBegin, SeekCurrent, SeekEnd, SeekPivot3, Read, Write };

struct Step {
    const char* what;
    Op op;
    int32_t a;          // Window: start; CopyPre: bytes; seeks: offset; Read/Write: length
    int32_t b;          // Window: end
    bool ok;            // the answer of a seek, read or write
    uint32_t position;  // the position afterwards
};

class Driver {
  public:
    explicit Driver(uint32_t size) : stream(nullptr, size, true, true, true) {}

    bool run(const Step& s) {
        switch (s.op) {
            case Op::Window: {
                // Exactly the window's bytes, each the page's byte at its place.
                auto band = std::make_unique<std::vector<uint8_t>>();
                for (int32_t p = s.a; p < s.b; ++p) band->push_back(PageByte(static_cast<uint32_t>(p)));
                stream.SetBuffer(band->data(), static_cast<uint32_t>(s.a), static_cast<uint32_t>(s.b));
                windows.push_back(std::move(band));
                return true;
            }
            case Op::CopyPre:
                stream.CopyPreBuffer(static_cast<uint32_t>(s.a));
                return true;
            case Op::SeekBegin:
                return stream.seek(LumImgLib::SeekBegin, s.a);
            case Op::SeekCurrent:
                return stream.seek(LumImgLib::SeekCurrent, s.a);
            case Op::SeekEnd:
                return stream.seek(LumImgLib::SeekEnd, s.a);
            case Op::SeekPivot3:
                return stream.seek(static_cast<LumImgLib::SeekPivot>(3), s.a);
            case Op::Read: {
                uint32_t before = 0;
                stream.tell(before);
                std::vector<uint8_t> out(static_cast<size_t>(s.a));
                uint32_t got = 12345;
                const bool ok = stream.read(out.data(), static_cast<uint32_t>(s.a), got);
                if (ok) {
                    // The bytes are the page's own from where the read began.
                    EXPECT_LE(got, out.size());
                    for (uint32_t i = 0; i < got && i < out.size(); ++i)
                        EXPECT_EQ(out[i], PageByte(before + i)) << "byte " << i;
                    bytesRead = got;
                }
                return ok;
            }
            case Op::Write: {
                const std::vector<uint8_t> junk(static_cast<size_t>(s.a), 0xAB);
                return stream.write(junk.data(), static_cast<uint32_t>(s.a));
            }
        }
        return false;
    }

    uint32_t position() {
        uint32_t p = 0;
        EXPECT_TRUE(stream.tell(p));
        return p;
    }

    BandedMemoryIOStream stream;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> windows;
    uint32_t bytesRead = 0;
};

void RunSteps(uint32_t size, const std::vector<Step>& steps) {
    Driver d(size);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(d.run(s), s.ok);
        EXPECT_EQ(d.position(), s.position);
    }
}

}  // namespace

// A stream of 100 bytes moved through windows as the FAX composer moves it:
// each SetBuffer follows a CopyPreBuffer of the window before it.
TEST(BandedMemoryIOStream, ReadsAcrossPreBufferAndWindow) {
    RunSteps(100, {
                      {"window 20-40", Op::Window, 20, 40, true, 0},
                      {"copy its last 10 bytes", Op::CopyPre, 10, 0, true, 0},
                      {"window 40-60, pre-buffer 30-40 in use", Op::Window, 40, 60, true, 0},
                      {"seek to 30", Op::SeekBegin, 30, 0, true, 30},
                      {"20 bytes at 30: 10 from each", Op::Read, 20, 0, true, 50},
                      {"20 bytes at 50 pass the window", Op::Read, 20, 0, false, 50},
                      {"10 bytes at 50 end with the window", Op::Read, 10, 0, true, 60},
                      {"seek back 35 from the position", Op::SeekCurrent, -35, 0, true, 25},
                      {"a read before the pre-buffer", Op::Read, 10, 0, false, 25},
                      {"copy the window's last 10 bytes", Op::CopyPre, 10, 0, true, 25},
                      {"seek to 45", Op::SeekBegin, 45, 0, true, 45},
                      {"10 bytes at 45 from the window alone", Op::Read, 10, 0, true, 55},
                      {"window 60-80, pre-buffer 50-60 in use", Op::Window, 60, 80, true, 55},
                      {"20 bytes at 55: 5 pre-buffer, 15 window", Op::Read, 20, 0, true, 75},
                      {"seek to 45", Op::SeekBegin, 45, 0, true, 45},
                      {"the old window's bytes are gone", Op::Read, 10, 0, false, 45},
                      {"a write of 7 bytes is dropped", Op::Write, 7, 0, true, 45},
                      {"seek to 60", Op::SeekBegin, 60, 0, true, 60},
                      {"the window's bytes are unchanged", Op::Read, 20, 0, true, 80},
                      {"seek to the end", Op::SeekEnd, 0, 0, true, 100},
                      {"a read at the end gives 0 bytes", Op::Read, 5, 0, true, 100},
                      {"seek 1 past the end", Op::SeekBegin, 101, 0, true, 101},
                      {"a read past the end fails", Op::Read, 1, 0, false, 101},
                      {"seek to -5 from the start", Op::SeekBegin, -5, 0, true, 0},
                      {"seek to -5 from the end", Op::SeekEnd, -5, 0, true, 95},
                      {"pivot 3 is refused", Op::SeekPivot3, 0, 0, false, 95},
                  });
}

// Windows placed otherwise than the composer places them: the last band of a
// page shorter than the pre-buffer, a pre-buffer that overlaps the next
// window, and one that leaves a gap before it.
TEST(BandedMemoryIOStream, ShortAndOverlappingWindows) {
    RunSteps(100, {
                      {"window 60-65, shorter than the copy", Op::Window, 60, 65, true, 0},
                      {"the copy takes the window whole", Op::CopyPre, 10, 0, true, 0},
                      {"window 65-70", Op::Window, 65, 70, true, 0},
                      {"seek to 60", Op::SeekBegin, 60, 0, true, 60},
                      {"10 bytes at 60: the 5 copied and 5 of the window", Op::Read, 10, 0, true, 70},
                  });
    RunSteps(100, {
                      {"window 20-40", Op::Window, 20, 40, true, 0},
                      {"copy 30-40", Op::CopyPre, 10, 0, true, 0},
                      {"window 35-60 overlaps the pre-buffer", Op::Window, 35, 60, true, 0},
                      {"seek to 30", Op::SeekBegin, 30, 0, true, 30},
                      {"20 bytes at 30: 10 copied, then the window from 40", Op::Read, 20, 0, true, 50},
                  });
    RunSteps(100, {
                      {"window 20-40", Op::Window, 20, 40, true, 0},
                      {"copy 30-40", Op::CopyPre, 10, 0, true, 0},
                      {"window 45-60 leaves a gap", Op::Window, 45, 60, true, 0},
                      {"seek to 30", Op::SeekBegin, 30, 0, true, 30},
                      {"a read across the gap fails", Op::Read, 20, 0, false, 30},
                      {"seek to 45", Op::SeekBegin, 45, 0, true, 45},
                      {"the window alone still serves", Op::Read, 15, 0, true, 60},
                  });
}

TEST(BandedMemoryIOStream, WithoutMemory) {
    BandedMemoryIOStream empty(true, true, true);
    empty.CopyPreBuffer(10);  // no window yet: nothing to copy
    uint8_t byte = 0;
    uint32_t got = 7;
    EXPECT_TRUE(empty.read(&byte, 1, got));  // length 0: at the end at once
    EXPECT_EQ(got, 0u);
    uint32_t size = 1;
    EXPECT_TRUE(empty.size(size));
    EXPECT_EQ(size, 0u);

    // The composer's form: a page's length and no memory until the first band.
    BandedMemoryIOStream page(nullptr, 5184u * 2443u, true, true, true);
    page.CopyPreBuffer(10 * 5184);
    EXPECT_FALSE(page.read(&byte, 1, got));
    ASSERT_TRUE(page.size(size));
    EXPECT_EQ(size, 5184u * 2443u);
}
