#include "composer/job/PrintJob.h"

namespace VelmoraPDLComposer {

namespace {

// Part of every job's memory limit that is kept back from image decoding.
constexpr uint32_t kReservedMemorySize = 7000000;
// The least budget any job offers the image library.
constexpr uint32_t kMinimumImageMemorySize = 131072;

}  // namespace

// Constant-initialised, so it holds its start value before any constructor runs.
uint32_t PrintJob::ms_nAvailableMemorySize = 2000000;

uint32_t PrintJob::GetAvailableImageLirarySize() {
    return ms_nAvailableMemorySize;
}

void PrintJob::SetAvailableMemorySize(uint32_t memoryLimit) {
    // A limit that leaves nothing above the reserve would wrap the unsigned
    // difference into a budget of several gigabytes; it gets the floor.
    if (memoryLimit <= kReservedMemorySize) {
        ms_nAvailableMemorySize = kMinimumImageMemorySize;
        return;
    }
    const uint32_t above = memoryLimit - kReservedMemorySize;
    const uint32_t budget = static_cast<uint32_t>(0.9 * static_cast<double>(above));
    ms_nAvailableMemorySize = budget < kMinimumImageMemorySize ? kMinimumImageMemorySize : budget;
}

}  // namespace VelmoraPDLComposer
