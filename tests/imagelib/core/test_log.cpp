// The counted Init/Deinit and the log line format, read back from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "imagelib/core/Log.h"
#include "imagelib/io/FileIOStream.h"
#include "temp_path.h"

using namespace LumImgLib;

namespace {
// Binary mode keeps line ends as they were written, so the exact comparisons below hold. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Log, CountedInitKeepsTheFirstFileUntilTheLastDeinit) {
    const std::string first = vpc_test::UniqueTempPath("first.log");
    const std::string second = vpc_test::UniqueTempPath("second.log");
    // Clears any leftover, so that the access check at the end shows whether the second Init
    // created the file.
    std::remove(second.c_str());

    Deinit();  // without Init: nothing happens
    LogError("Before", "not written anywhere");

    ASSERT_TRUE(Init(first, false));
    ASSERT_TRUE(Init(second, true));  // changes only the count: no second file, no echo
    EXPECT_FALSE(g_stderr_log);
    LogWarn("setImageTransformationPolicy", "a warning");
    LogTrace("doReset", "a trace");
    // The count drops from 2 to 1, so the log stays open and no Deinit line is written yet.
    Deinit();
    LogError("Between", "still the first file");
    Deinit();
    LogError("After", "not written anywhere");

    // Read only after the last Deinit, when the log has been finished. One Init line and one
    // Deinit line appear although each function succeeded twice in counting.
    EXPECT_EQ(ReadFile(first),
              "[DEBUG] Init: Initialized\n"
              "[WARN] setImageTransformationPolicy: a warning\n"
              "[TRACE] doReset: a trace\n"
              "[ERROR] Between: still the first file\n"
              "[DEBUG] Deinit: Deinitialized\n");
    EXPECT_NE(access(second.c_str(), F_OK), 0);
    std::remove(first.c_str());
}

TEST(Log, EmptyPathWritesNothingAndEchoGoesToStderr) {
    // Capture must start before Init, because Init echoes its own line.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Init("", true));
    EXPECT_TRUE(g_log.fail());
    LogDebug("FileIOStream", "echoed");
    // The Deinit line is still echoed, so the flag may be cleared only after that line is logged.
    Deinit();
    EXPECT_FALSE(g_stderr_log);
    LogDebug("FileIOStream", "after the last Deinit");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[DEBUG] Init: Initialized\n[DEBUG] FileIOStream: echoed\n[DEBUG] Deinit: Deinitialized\n");
}

TEST(Log, FailedOpenOfAFileStreamIsLoggedOnce) {
    const std::string path = vpc_test::UniqueTempPath("open.log");
    ASSERT_TRUE(Init(path, false));
    {
        FileIOStream stream("/nonexistent-dir/x.bin", FileIOStream::ModeRead, true);
        uint8_t b[4];
        // Starts nonzero to show that a failed read sets the count to 0.
        uint32_t n = 7;
        EXPECT_FALSE(stream.read(b, 4, n));
        EXPECT_EQ(n, 0u);
        EXPECT_FALSE(stream.isOpen());
    }
    // The stream is already destroyed here, so the file would also show a line from its failed
    // read or its destructor; only the fopen line is expected.
    Deinit();
    EXPECT_EQ(ReadFile(path),
              "[DEBUG] Init: Initialized\n"
              "[DEBUG] FileIOStream: fopen(/nonexistent-dir/x.bin, rb) failed\n"
              "[DEBUG] Deinit: Deinitialized\n");
    std::remove(path.c_str());
}
