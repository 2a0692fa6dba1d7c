// The buffering of IOutputStream::Write, seen through a sink that records
// each buffer it is asked to send.
#include <gtest/gtest.h>

#include <vector>

#include "memory_output_stream.h"

namespace {

// Byte i is (7i + 3) mod 256, so Pattern(3) is 3, 10, 17. A longer pattern begins with every
// shorter one, which lets a case build its data piece by piece.
std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7 + 3);
    return v;
}

TEST(OutputStreamBufferingTest, BuffersAreSentOnlyWhenFullAndMoreArrives) {
    struct Case {
        std::vector<unsigned long> writes;  // lengths of successive Write calls
        std::vector<uint32_t> sentBeforeClose;
        std::vector<uint32_t> sentAfterClose;
    } cases[] = {
        {{2500}, {1024, 1024}, {1024, 1024, 452}}, {{1024}, {}, {1024}}, {{1025}, {1024}, {1024, 1}},
        {{1000, 24, 1}, {1024}, {1024, 1}},        {{3, 0, 5}, {}, {8}}, {{}, {}, {}},
    };
    for (const Case& c : cases) {
        vpc_test::MemoryOutputStream sink;
        std::vector<unsigned char> all;
        for (unsigned long n : c.writes) {
            // Each chunk carries the pattern on from where the last one stopped. For writes of 3,
            // 0 and 5 the last step makes Pattern(8) and erases its first 3 bytes, so a lost or
            // reordered byte shows up in the final comparison.
            std::vector<unsigned char> chunk = Pattern(n + all.size());
            chunk.erase(chunk.begin(), chunk.begin() + static_cast<long>(all.size()));
            EXPECT_TRUE(sink.Write(chunk.data(), n));
            all.insert(all.end(), chunk.begin(), chunk.end());
        }
        // A full buffer waits for one more byte: 1024 bytes send nothing before Close, 1025 send
        // one buffer and hold 1.
        EXPECT_EQ(c.sentBeforeClose, sink.WriteSizes());
        EXPECT_TRUE(sink.Close());
        EXPECT_EQ(c.sentAfterClose, sink.WriteSizes());
        EXPECT_EQ(all, sink.Bytes());
    }
}

TEST(OutputStreamBufferingTest, NullDataAndEmptyWrites) {
    vpc_test::MemoryOutputStream sink;
    unsigned char byte = 1;
    EXPECT_FALSE(sink.Write(nullptr, 4));
    // Null is refused even for no bytes, while a valid pointer with length 0 succeeds.
    EXPECT_FALSE(sink.Write(nullptr, 0));
    EXPECT_TRUE(sink.Write(&byte, 0));
    EXPECT_EQ(0u, sink.Buffered());
}

TEST(OutputStreamBufferingTest, AFailedFlushStopsTheWriteAndKeepsTheFullBuffer) {
    vpc_test::MemoryOutputStream sink;
    // Of the 5000 bytes, the first 1024 go out and the next 1024 fill the buffer whose send fails.
    sink.FailWritesFrom(2);
    std::vector<unsigned char> data = Pattern(5000);
    EXPECT_FALSE(sink.Write(data.data(), data.size()));
    EXPECT_EQ(std::vector<uint32_t>{1024}, sink.WriteSizes());
    EXPECT_EQ(1024u, sink.Buffered());  // the second buffer, unsent; the rest dropped
    EXPECT_FALSE(sink.Flush());
    EXPECT_FALSE(sink.Close());
}

}  // namespace
