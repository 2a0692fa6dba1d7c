#include <gtest/gtest.h>

#include "composer/job/ImageMemoryBudget.h"
#include "composer/job/PrintJob.h"

using VelmoraPDLComposer::PrintJob;

namespace {

// Reaches the rule that every job constructor applies.
struct BudgetRule : PrintJob {
    using PrintJob::SetAvailableMemorySize;
};

// Runs first in this process: the start value comes from static data.
TEST(ImageMemoryBudgetTest, StartsAtTwoMillionBytes) {
    EXPECT_EQ(2000000u, PrintJob::GetAvailableImageLirarySize());
}

TEST(ImageMemoryBudgetTest, NinetyPercentAboveTheReserveWithAFloor) {
    struct Case {
        uint32_t limit;
        uint32_t budget;
    };
    const Case cases[] = {
        {10000000u, 2700000u},          // what the JNI entry passes
        {7000000u + 131072u, 131072u},  // 117964.8 lies below the floor
        {7000000u + 145636u, 131072u},  // 131072.4 truncates to 131072
        {7000000u + 145637u, 131073u},  // 131073.3 truncates to 131073
        {7000001u, 131072u},            // 0.9 truncates to 0
        {0xFFFFFFFFu, 3859170565u},     // 0.9 x 4287967295 = 3859170565.5
        {7000000u, 131072u},            // nothing above the reserve
        {0u, 131072u},                  // (no wrap into a huge budget)
    };
    for (const Case& c : cases) {
        BudgetRule::SetAvailableMemorySize(c.limit);
        EXPECT_EQ(c.budget, PrintJob::GetAvailableImageLirarySize()) << c.limit;
    }
}

TEST(ImageMemoryBudgetTest, TheLatestJobReplacesTheValue) {
    BudgetRule::SetAvailableMemorySize(10000000u);
    EXPECT_EQ(2700000u, PrintJob::GetAvailableImageLirarySize());
    BudgetRule::SetAvailableMemorySize(17000000u);
    EXPECT_EQ(9000000u, PrintJob::GetAvailableImageLirarySize());
    // The readers' header answers the job's value.
    EXPECT_EQ(9000000u, VelmoraPDLComposer::GetImageMemoryBudget());
}

}  // namespace
