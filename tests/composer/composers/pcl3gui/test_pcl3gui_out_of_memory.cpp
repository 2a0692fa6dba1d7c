// The PCL3GUI composer when memory runs out: a row compressor or a frame
// buffer that cannot be made refuses the job with error 1 before anything
// is written, and a band buffer that cannot be had fails the first page
// with error 1. Allocation failures are made by this program's own
// allocation operators, which fail the nothrow array allocations of one
// chosen size while armed; everything else goes to malloc and free.
#include <gtest/gtest.h>

#include <cstdlib>

#include "composer/composers/pcl3gui/Mode10.h"
#include "pcl3gui_job_fixture.h"
#include "replaced_allocation.h"

namespace {

// 0: nothing fails.
std::size_t g_failArraySize = 0;

}  // namespace

void* vpc_test::TestAllocate(std::size_t size, bool nothrowArray) {
    if (nothrowArray && size == g_failArraySize) return nullptr;
    return std::malloc(size != 0 ? size : 1);
}
void vpc_test::TestFree(void* p) {
    std::free(p);
}

namespace {

using namespace pcl3gui_test;
using VelmoraPDLComposer::PDLComposer::PCL3GUIComposer::Mode10;

// A paper of 300 dots across at 600 dpi: 600 pixels, 1800 bytes a row.
constexpr std::size_t kRowBytes = 1800;

class ArmedAllocation {
  public:
    explicit ArmedAllocation(std::size_t size) { g_failArraySize = size; }
    ~ArmedAllocation() { g_failArraySize = 0; }
};

TEST(PCL3GUIOutOfMemory, ReportsErrorOneForEachBufferThatCannotBeHad) {
    struct Case {
        const char* name;
        std::size_t failingSize;
        Events expected;
        bool opened;
    };
    const Case cases[] = {
        // The row compressor's output buffer.
        {"row compressor", static_cast<std::size_t>(Mode10::OutputBufferSize(kRowBytes)), {{7, 1}}, false},
        // The band buffer: the frame buffer reports it on the first page.
        {"band buffer", kRowBytes * 128, {{1, 1}, {2, 1}, {7, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pages pages;
        pages.Add(40, 30);
        JobRun run;
        {
            ArmedAllocation armed(c.failingSize);
            run = RunJob(JobSetup{}, pages.documents);
        }
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.events, c.expected);
        EXPECT_EQ(run.opens, c.opened ? 1 : 0);
        EXPECT_FALSE(run.job.endOfJob);
    }
}

}  // namespace
