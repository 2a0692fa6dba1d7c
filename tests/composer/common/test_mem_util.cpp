/*
 * Pins down the contract of the memory helpers: a checked copy that refuses a short destination or
 * a null pointer without writing, and an unchecked copy and fill that accept null when the length
 * is zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "composer/common/MemUtil.h"

using namespace VelmoraPDLComposer::Common::Util;

namespace {

TEST(MemUtilTest, MemCopyChecksTheDestinationSize) {
    const unsigned char src[4] = {1, 2, 3, 4};
    struct Case {
        unsigned long dstSize;
        unsigned long n;
        bool copied;
    } cases[] = {{4, 4, true}, {8, 3, true}, {3, 4, false}, {0, 0, true}};
    for (const Case& c : cases) {
        unsigned char dst[8];
        std::memset(dst, 0xEE, sizeof dst);
        EXPECT_EQ(c.copied, MemCopy(dst, c.dstSize, src, c.n));
        // For {8, 3} bytes 0 to 2 come from src and 3 to 7 keep 0xEE; for {3, 4} all eight keep
        // it.
        for (unsigned long i = 0; i < sizeof dst; ++i)
            EXPECT_EQ(c.copied && i < c.n ? src[i] : 0xEE, dst[i]) << i;
    }
    unsigned char dst[4];
    EXPECT_FALSE(MemCopy(nullptr, 4, src, 4));
    EXPECT_FALSE(MemCopy(dst, 4, nullptr, 4));
}

TEST(MemUtilTest, UncheckedCopyAndFill) {
    unsigned char buffer[6] = {0, 0, 0, 0, 0, 0};
    _MemCopy(buffer + 1, "abc", 3);
    MemSet(buffer + 4, 0x7F, 2);
    const unsigned char expected[6] = {0, 'a', 'b', 'c', 0x7F, 0x7F};
    EXPECT_EQ(0, std::memcmp(expected, buffer, 6));
    MemSet(nullptr, 0, 0);
    _MemCopy(nullptr, nullptr, 0);
}

}  // namespace
