// Limits the size of the files the process writes while it lives; a write
// past it fails with EFBIG instead of raising SIGXFSZ. The limit holds for
// every file the process writes, so that a page file, or any file a job
// makes, stops short as on a full disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace vpc_test {

class FileSizeLimit {
  public:
    // No limit for 0 bytes.
    explicit FileSizeLimit(uint64_t bytes) {
        if (bytes == 0) return;
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        EXPECT_TRUE(m_set);
    }
    ~FileSizeLimit() {
        if (!m_set) return;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_set = false;
};

}  // namespace vpc_test
