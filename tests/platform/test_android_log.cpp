/*
 * Checks the two outputs of __android_log_print: the records a LogCapture collects, one per call
 * with the formatted text left whole, and stderr, where the same text is split into lines prefixed
 * with priority letter and tag.
 */
#include <gtest/gtest.h>

#include <string>

#include "log_capture.h"

TEST(AndroidLog, SinkReceivesFormattedLine) {
    vpc_test::LogCapture capture;
    __android_log_print(ANDROID_LOG_ERROR, "PDLComposer_native", "value %d of %s", 7, "x");
    auto lines = capture.Lines();
    // Fatal on a mismatch, so that lines[0] is never read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(lines[0].tag, "PDLComposer_native");
    EXPECT_EQ(lines[0].message, "value 7 of x");
}

TEST(AndroidLog, LongMessageIsNotCut) {
    vpc_test::LogCapture capture;
    std::string big(2000, 'a');
    // The return value is the length of the formatted message, so a cut would show here as well as
    // in the captured text.
    EXPECT_EQ(__android_log_print(ANDROID_LOG_INFO, "t", "%s", big.c_str()), 2000);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].message, big);
}

TEST(AndroidLog, StderrLineHasPriorityLetterAndTag) {
    testing::internal::CaptureStderr();
    __android_log_print(ANDROID_LOG_WARN, "tag", "hello");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "W/tag: hello\n");
}

// Every line on stderr carries the prefix: a message's own newlines split
// it into prefixed lines, and one that ends it adds no empty line.
TEST(AndroidLog, StderrHasOnePrefixedLinePerLineOfTheMessage) {
    struct Case {
        const char* message;
        const char* written;
    };
    // A leading or doubled newline keeps its empty line, prefix included: "a\n\nb\n" gives three
    // lines. An empty message still writes one.
    const Case cases[] = {
        {"Error - no file\n", "E/t: Error - no file\n"},
        {"\np_image_reader == VPC_NULL\n", "E/t: \nE/t: p_image_reader == VPC_NULL\n"},
        {"first\nsecond", "E/t: first\nE/t: second\n"},
        {"a\n\nb\n", "E/t: a\nE/t: \nE/t: b\n"},
        {"\n", "E/t: \n"},
        {"", "E/t: \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        __android_log_print(ANDROID_LOG_ERROR, "t", "%s", c.message);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written) << c.message;
    }
}

TEST(AndroidLog, SinkReceivesTheWholeMessage) {
    vpc_test::LogCapture capture;
    __android_log_print(ANDROID_LOG_ERROR, "t", "\nfirst\nsecond\n");
    // Three newlines still make one record; splitting applies to stderr alone.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].message, "\nfirst\nsecond\n");
}
