// The one allocation path of the colour pipeline's tables and band buffers.
//
// Counts come from CTS files and band records, so the byte count is checked
// once here, in 64 bits, and a failure is answered with null instead of an
// exception or an abort. Arrays are released with delete[].
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace vcms_internal {

// True when this allocation must fail (the test hook of VCMSTestHooks.h).
bool AllocationShouldFail();

}  // namespace vcms_internal

// A new array of `count` elements (uninitialised), or null when the count is
// 0, the byte size exceeds what the pipeline ever needs (2^31 bytes) or the
// memory is not there.
template <typename T>
T* VCMSAllocArray(uint64_t count) {
    constexpr uint64_t kMaxBytes = uint64_t{1} << 31;
    if (count == 0 || count > kMaxBytes / sizeof(T)) return nullptr;
    if (vcms_internal::AllocationShouldFail()) return nullptr;
    return new (std::nothrow) T[static_cast<size_t>(count)];
}
