// The PCL XL run-length and delta-row bands carry no heap leftovers: rows
// are padded to four bytes, and what the padding holds goes to the printer
// compressed with the pixels. The same job is printed twice while this
// program's allocation operators fill every new block with a different
// byte; the two jobs must be byte for byte the same.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "composer/composers/pclxl/PCL6Composer.h"
#include "composer/options/Media.h"
#include "composer/options/PDLType.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/Page.h"
#include "memory_output_stream.h"
#include "replaced_allocation.h"
#include "status_recorder.h"

namespace {

// The byte every new block is filled with.
unsigned char g_fill = 0;

}  // namespace

void* vpc_test::TestAllocate(std::size_t size, bool) {
    void* p = std::malloc(size != 0 ? size : 1);
    if (p != nullptr) std::memset(p, g_fill, size);
    return p;
}
// Not inlined into the delete operators, where the compiler would take the
// free of what operator new gave for a mismatch.
__attribute__((noinline)) void vpc_test::TestFree(void* p) {
    std::free(p);
}

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::PageData::BufferImageData;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::Page;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::PCL6Composer;

// A job of one image 37 pixels wide: 111 bytes a row in colour (1 byte of
// padding), 37 in gray (3 bytes).
std::vector<uint8_t> PrintJob(int compression, bool colour, unsigned char fill) {
    constexpr uint32_t kWidth = 37, kHeight = 23;
    // The buffer's rows are padded to four bytes too.
    std::vector<uint8_t> pixels((kWidth * 3 + 3) / 4 * 4 * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 251);

    g_fill = fill;
    PrintOptionSet options;
    options.Add(Chromaticity(colour ? 1 : 0));
    options.Add(Media(Media::MEDIASIZE_A4, Media::MEDIATYPE_NORMAL, VPC_SIZE{2480, 3508},
                      VPC_MARGIN{50, 50, 50, 50}, 0));
    options.Add(Resolution(600, 600));
    options.Add(PDLType(PDLType::PDLTYPE_PCL6,
                        PCL6TypeInfo(static_cast<PCL6TypeInfo::Enum_CompressionType>(compression))));
    const BufferImageData image(pixels.data(), uint32_t(pixels.size()), kWidth, kHeight,
                                BufferImageData::COLORSPACE_RGB, BufferImageData::IMAGE_ROTATE_0);
    Page page;
    EXPECT_TRUE(page.Add(image));
    DocumentSet documents;
    EXPECT_TRUE(documents.Add(page));

    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder recorder;
    std::atomic<int32_t> continueFlag{1};
    int result = 0;
    {
        PCL6Composer composer(options, stream, continueFlag, recorder);
        result = composer.generate(documents);
    }
    g_fill = 0;
    EXPECT_EQ(result, 1);
    return stream.Bytes();
}

TEST(PCL6BandPadding, TheSameJobGivesTheSameBytesWhateverTheHeapHeld) {
    struct Case {
        const char* name;
        int compression;
        bool colour;
    };
    const Case cases[] = {
        {"RLE, colour", PCL6TypeInfo::COMPRESSIONTYPE_RLE, true},
        {"RLE, monochrome", PCL6TypeInfo::COMPRESSIONTYPE_RLE, false},
        {"delta row, colour", PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW, true},
        {"delta row, monochrome", PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> zeroed = PrintJob(c.compression, c.colour, 0x00);
        const std::vector<uint8_t> poisoned = PrintJob(c.compression, c.colour, 0xA5);
        EXPECT_FALSE(zeroed.empty());
        EXPECT_TRUE(zeroed == poisoned) << zeroed.size() << " and " << poisoned.size() << " bytes";
    }
}

}  // namespace
