#include "composer/common/MemUtil.h"

#include <cstring>

namespace VelmoraPDLComposer {
namespace Common {
namespace Util {

bool MemCopy(unsigned char* dst, unsigned long dstSize, const unsigned char* src, unsigned long n) {
    if (n == 0) return true;
    if (dst == nullptr || src == nullptr || dstSize < n) return false;
    std::memcpy(dst, src, n);
    return true;
}

void _MemCopy(unsigned char* dst, const void* src, unsigned long n) {
    if (n == 0) return;
    std::memcpy(dst, src, n);
}

void MemSet(unsigned char* buffer, unsigned char value, unsigned long n) {
    if (n == 0) return;
    std::memset(buffer, value, n);
}

}  // namespace Util
}  // namespace Common
}  // namespace VelmoraPDLComposer
