// Allocation failure injection for tests; off unless a test turns it on.
#include "colour/VCMSAllocation.h"

#include "colour/VCMSTestHooks.h"

namespace vcms_internal {

namespace {
int g_nAllocationsLeft = -1;  // negative: never fail
}  // namespace

void FailAllocationsAfter(int successes) {
    g_nAllocationsLeft = successes;
}

bool AllocationShouldFail() {
    if (g_nAllocationsLeft < 0) return false;
    if (g_nAllocationsLeft == 0) return true;
    --g_nAllocationsLeft;
    return false;
}

}  // namespace vcms_internal
