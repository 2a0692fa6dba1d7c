// The image-library streams of the PCL XL composer: the counting stream
// measures what the JPEG encoder writes, the sending stream forwards every
// block to the data output and reports it, also when the output refuses it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "composer/common/IWriteStreamNotifier.h"
#include "composer/composers/pclxl/CalcTotalSize_IOStream.h"
#include "composer/composers/pclxl/SendToBuffer_IOStream.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/jpeg/JPEGEncoder.h"
#include "memory_output_stream.h"

namespace {

using VelmoraPDLComposer::DataStream::OutputDataStreamLittleEndian;
using VelmoraPDLComposer::PDLComposer::IWriteStreamNotifier;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::CalcTotalSize_IOStream;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::SendToBuffer_IOStream;

// Keeps one entry per notification in order of arrival, so a test can check the number of reports
// and their order as well as the sizes.
class NotifyRecorder : public IWriteStreamNotifier {
  public:
    void NotifyWriteStatus(unsigned long bytes) override { sizes.push_back(bytes); }
    std::vector<unsigned long> sizes;
};

TEST(CalcTotalSize_IOStream, CountsWrittenBytesAndNothingElse) {
    CalcTotalSize_IOStream stream;
    std::vector<uint8_t> block(4096, 7);
    EXPECT_TRUE(stream.write(block.data(), 4096));
    // The same block is written again in part: 4096 + 100 gives the 4196 expected below, so the
    // total follows the length passed and not the buffer's size.
    EXPECT_TRUE(stream.write(block.data(), 100));
    EXPECT_EQ(stream.GetTotalSize(), 4196u);
    EXPECT_TRUE(stream.flush());
    uint32_t value = 0;
    EXPECT_FALSE(stream.tell(value));
    EXPECT_FALSE(stream.size(value));
    EXPECT_FALSE(stream.seek(LumImgLib::SeekBegin, 0));
    uint32_t got = 0;
    EXPECT_FALSE(stream.read(block.data(), 10, got));
    // The stream claims all three abilities although tell, size, seek and read have just failed,
    // so these answers can't be used to predict whether such a call will succeed.
    EXPECT_TRUE(stream.isReadable() && stream.isWritable() && stream.isSeekable());
}

TEST(CalcTotalSize_IOStream, GivesTheLengthOfTheEncodersJPEG) {
    // The same encoding into memory and into the counting stream.
    const uint32_t width = 37, height = 21, rowBytes = (width * 3 + 3) / 4 * 4;
    // A row is 37 x 3 = 111 bytes, rounded up to a multiple of four: (111 + 3) / 4 * 4 = 112,
    // which leaves one padding byte per row and 112 x 21 = 2352 bytes in all.
    std::vector<uint8_t> rows(size_t(rowBytes) * height);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 31 + i / 7);
    // Each call builds its own encoder with the same settings and rows, so the stream is the only
    // difference between the two runs and their lengths can be compared.
    auto encode = [&](const LumImgLib::SharedPtr<LumImgLib::IOStream>& stream) {
        LumImgLib::JPEGEncoder encoder(stream);
        EXPECT_EQ(encoder.setQuality(90, true), LumImgLib::StatusOk);
        EXPECT_EQ(encoder.setSourceImageInfo(LumImgLib::ImageInfo(
                      LumImgLib::ImageFormat(LumImgLib::ColorSpaceRGB, 8, 4), width, height)),
                  LumImgLib::StatusOk);
        EXPECT_EQ(encoder.start(), LumImgLib::StatusOk);
        EXPECT_EQ(encoder.writeScanlines(rows.data(), height), LumImgLib::StatusOk);
        EXPECT_EQ(encoder.finish(), LumImgLib::StatusOk);
    };
    // The plain pointer is kept beside the shared one because getSize() is called on the concrete
    // type; it is used only while memoryStream is still in scope.
    auto* memory = new LumImgLib::MemoryIOStream(true, true, true);
    LumImgLib::SharedPtr<LumImgLib::IOStream> memoryStream(memory);
    encode(memoryStream);
    auto* counter = new CalcTotalSize_IOStream();
    LumImgLib::SharedPtr<LumImgLib::IOStream> counterStream(counter);
    encode(counterStream);
    // Without this check, two encodings that wrote nothing would pass the comparison below as 0 ==
    // 0.
    EXPECT_GT(memory->getSize(), 0u);
    EXPECT_EQ(counter->GetTotalSize(), memory->getSize());
}

TEST(SendToBuffer_IOStream, ForwardsEveryBlockAndReportsIt) {
    vpc_test::MemoryOutputStream sink;
    NotifyRecorder notifier;
    {
        // The sink and the notifier are declared outside this scope because both are used by
        // reference until it closes. Locals go in reverse order, so the stream is destroyed before
        // the output it writes to, and both are gone when the sink is read.
        OutputDataStreamLittleEndian output(sink);
        SendToBuffer_IOStream stream(output, notifier);
        const uint8_t first[] = {1, 2, 3};
        const uint8_t second[] = {4, 5};
        EXPECT_TRUE(stream.write(first, 3));
        EXPECT_TRUE(stream.write(second, 2));
        uint32_t value = 0;
        EXPECT_FALSE(stream.tell(value));
        EXPECT_FALSE(stream.seek(LumImgLib::SeekBegin, 0));
        uint8_t buffer[4];
        uint32_t got = 0;
        EXPECT_FALSE(stream.read(buffer, 4, got));
        EXPECT_FALSE(stream.isReadable() || stream.isSeekable());
        EXPECT_TRUE(stream.flush());
    }
    EXPECT_EQ(sink.Bytes(), (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    // The sink sees five joined bytes, while the notifier keeps the block boundaries: one report
    // of 3, then one of 2.
    EXPECT_EQ(notifier.sizes, (std::vector<unsigned long>{3, 2}));
}

TEST(SendToBuffer_IOStream, ARefusedBlockIsStillReported) {
    vpc_test::MemoryOutputStream sink;
    sink.FailWritesFrom(1);
    NotifyRecorder notifier;
    OutputDataStreamLittleEndian output(sink);
    SendToBuffer_IOStream stream(output, notifier);
    // A block larger than the output stream's buffer is sent at once, and refused.
    std::vector<uint8_t> block(3000, 9);
    EXPECT_FALSE(stream.write(block.data(), uint32_t(block.size())));
    // The report gives the full length asked for although write returned false, so a notifier's
    // sum counts bytes offered, not bytes delivered.
    EXPECT_EQ(notifier.sizes, (std::vector<unsigned long>{3000}));
}

}  // namespace
