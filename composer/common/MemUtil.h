// Raw memory helpers of the composer. MemCopy is the checked form used
// wherever the destination's size is known; _MemCopy and MemSet are the
// unchecked forms for callers that have already sized both sides.
#pragma once

namespace VelmoraPDLComposer {
namespace Common {
namespace Util {

// Copies `n` bytes from `src` to `dst` when `dstSize` is at least `n`.
// Copies nothing and answers false when the destination is too small or a
// pointer is null while `n` is not zero. Zero bytes always succeed.
bool MemCopy(unsigned char* dst, unsigned long dstSize, const unsigned char* src, unsigned long n);

// Copies `n` bytes without a size check; the caller guarantees both sides.
void _MemCopy(unsigned char* dst, const void* src, unsigned long n);

// Fills `n` bytes of `buffer` with `value`.
void MemSet(unsigned char* buffer, unsigned char value, unsigned long n);

}  // namespace Util
}  // namespace Common
}  // namespace VelmoraPDLComposer
