#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "composer/stream/OutputDataStreamBigEndian.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"
#include "memory_output_stream.h"

using namespace VelmoraPDLComposer::DataStream;
using Bytes = std::vector<unsigned char>;

namespace {

// Whether IDataOutput::Write accepts a T at compile time.
template <typename T, typename = void>
struct CanWrite : std::false_type {};
template <typename T>
struct CanWrite<T, std::void_t<decltype(std::declval<IDataOutput&>().Write(std::declval<T>()))>>
    : std::true_type {};

static_assert(!CanWrite<char>::value, "a char must name its width");
static_assert(!CanWrite<bool>::value, "a bool must name its width");
static_assert(CanWrite<unsigned char>::value && CanWrite<signed char>::value, "");
static_assert(CanWrite<short>::value && CanWrite<long>::value && CanWrite<float>::value, "");

template <typename Stream>
Bytes Written(const std::function<bool(IDataOutput&)>& write) {
    vpc_test::MemoryOutputStream sink;
    {
        Stream data(sink);
        EXPECT_TRUE(write(data));
    }  // destruction closes the sink, sending the buffer
    EXPECT_EQ(1, sink.CloseCalls());
    return sink.Bytes();
}

TEST(OutputDataStreamTest, NumbersInBothByteOrders) {
    struct Case {
        const char* name;
        std::function<bool(IDataOutput&)> write;
        Bytes big;
        Bytes little;
    } cases[] = {
        {"unsigned char",
         [](IDataOutput& d) { return d.Write(static_cast<unsigned char>(0xA5)); },
         {0xA5},
         {0xA5}},
        {"signed char", [](IDataOutput& d) { return d.Write(static_cast<signed char>(-2)); }, {0xFE}, {0xFE}},
        {"unsigned short",
         [](IDataOutput& d) { return d.Write(static_cast<unsigned short>(0x1234)); },
         {0x12, 0x34},
         {0x34, 0x12}},
        {"short", [](IDataOutput& d) { return d.Write(static_cast<short>(-2)); }, {0xFF, 0xFE}, {0xFE, 0xFF}},
        {"long",
         [](IDataOutput& d) { return d.Write(-2L); },
         {0xFF, 0xFF, 0xFF, 0xFE},
         {0xFE, 0xFF, 0xFF, 0xFF}},
        {"unsigned long", [](IDataOutput& d) { return d.Write(0x01020304UL); }, {1, 2, 3, 4}, {4, 3, 2, 1}},
        // Four bytes, the low 32 bits, also where long is 64 bits wide (where
        // it is 32 bits wide the value is those 32 bits already).
        {"wide unsigned long",
         [](IDataOutput& d) { return d.Write(static_cast<unsigned long>(0x1234567801020304ULL)); },
         {1, 2, 3, 4},
         {4, 3, 2, 1}},
        {"int", [](IDataOutput& d) { return d.Write(258); }, {0, 0, 1, 2}, {2, 1, 0, 0}},
        {"unsigned int",
         [](IDataOutput& d) { return d.Write(0xFFFFFFFEu); },
         {0xFF, 0xFF, 0xFF, 0xFE},
         {0xFE, 0xFF, 0xFF, 0xFF}},
        {"float", [](IDataOutput& d) { return d.Write(1.0f); }, {0x3F, 0x80, 0, 0}, {0, 0, 0x80, 0x3F}},
        {"negative float",
         [](IDataOutput& d) { return d.Write(-2.5f); },
         {0xC0, 0x20, 0, 0},
         {0, 0, 0x20, 0xC0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.big, Written<OutputDataStreamBigEndian>(c.write)) << c.name;
        EXPECT_EQ(c.little, Written<OutputDataStreamLittleEndian>(c.write)) << c.name;
    }
}

TEST(OutputDataStreamTest, StringsAndBytesAreWrittenUnchanged) {
    const std::string long256(256, 'x');
    const std::string long3000(3000, 'y');
    struct Case {
        std::string text;
    } cases[] = {{"@PJL"}, {""}, {long256}, {long3000}};
    for (const Case& c : cases) {
        auto write = [&](IDataOutput& d) { return d.Write(c.text.c_str()); };
        Bytes expected(c.text.begin(), c.text.end());
        EXPECT_EQ(expected, Written<OutputDataStreamBigEndian>(write)) << c.text.size();
        EXPECT_EQ(expected, Written<OutputDataStreamLittleEndian>(write)) << c.text.size();
    }
    const unsigned char raw[3] = {0, 0xFF, 7};
    EXPECT_EQ(Bytes(raw, raw + 3),
              Written<OutputDataStreamLittleEndian>([&](IDataOutput& d) { return d.Write(raw, 3UL); }));

    vpc_test::MemoryOutputStream sink;
    OutputDataStreamBigEndian data(sink);
    EXPECT_FALSE(data.Write(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(data.Write(static_cast<const unsigned char*>(nullptr), 1UL));
}

TEST(OutputDataStreamTest, PassesOpenConnectCloseAndFailuresThrough) {
    vpc_test::MemoryOutputStream sink;
    sink.FailOpen();
    sink.SetConnected(false);
    sink.FailWritesFrom(1);
    {
        OutputDataStreamBigEndian data(sink);
        EXPECT_FALSE(data.Open());
        EXPECT_FALSE(data.IsConnect());
        const std::string block(1024, 'b');
        EXPECT_TRUE(data.Write(block.c_str()));  // fills the buffer
        EXPECT_FALSE(data.Write(7L));            // needs a flush, which fails
        EXPECT_FALSE(data.Close());
    }
    EXPECT_EQ(1, sink.OpenCalls());
    EXPECT_EQ(1, sink.IsConnectCalls());
    EXPECT_EQ(2, sink.CloseCalls());  // Close, then the destructor's
    EXPECT_TRUE(sink.Bytes().empty());
}

}  // namespace
