#include <gtest/gtest.h>

#include <string>

#include "log_capture.h"

TEST(AndroidLog, SinkReceivesFormattedLine) {
    vpc_test::LogCapture capture;
    __android_log_print(ANDROID_LOG_ERROR, "PDLComposer_native", "value %d of %s", 7, "x");
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(lines[0].tag, "PDLComposer_native");
    EXPECT_EQ(lines[0].message, "value 7 of x");
}

TEST(AndroidLog, LongMessageIsNotCut) {
    vpc_test::LogCapture capture;
    std::string big(2000, 'a');
    EXPECT_EQ(__android_log_print(ANDROID_LOG_INFO, "t", "%s", big.c_str()), 2000);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].message, big);
}

TEST(AndroidLog, StderrLineHasPriorityLetterAndTag) {
    testing::internal::CaptureStderr();
    __android_log_print(ANDROID_LOG_WARN, "tag", "hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "W/tag: hello\n");
}
