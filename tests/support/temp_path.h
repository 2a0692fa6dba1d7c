// A path in the test temporary folder that no other test process uses:
// CTest runs each test case as its own process, several at once, so a
// fixed file name would be written and removed under another case's feet.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace vpc_test {

inline std::string UniqueTempPath(const std::string& name) {
    return ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
}

}  // namespace vpc_test
