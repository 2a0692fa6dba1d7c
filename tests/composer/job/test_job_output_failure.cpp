// Whole jobs of every composer whose output fails: the stream refuses its
// nth buffer (and every later one) for each n across the job, or its open,
// its close or its connection test fails; a FAX job's page files stop
// short as on a full disk. Every such job answers 0 and ends with the
// output-error notification (the FAX page files with the general error),
// never with success; what reached the stream is exactly what the sound job
// sent before the failed buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "whole_job_cases.h"

namespace {

using vpc_test::Events;
using vpc_test::JobFolder;
using vpc_test::MemoryOutputStream;
using vpc_test::StatusRecorder;
using vpc_test::WholeJob;

constexpr StatusRecorder::Event kOutputError{7, 4};

class JobOutputFailure : public vpc_test::WholeJobKindTest {};

TEST_P(JobOutputFailure, EveryFailedWriteEndsTheJobWithTheOutputError) {
    const WholeJob job = GetParam().make(m_folder.Path());
    const vpc_test::SoundJob sound(job);
    ASSERT_EQ(1, sound.result);
    const std::vector<uint32_t>& sizes = sound.stream.WriteSizes();
    ASSERT_GE(sizes.size(), 3u);
    for (int n : vpc_test::FailurePoints(static_cast<int>(sizes.size()), 32)) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(sizes.size()));
        MemoryOutputStream stream;
        stream.FailWritesFrom(n);
        StatusRecorder status;
        EXPECT_EQ(0, vpc_test::RunWholeJob(job, stream, status));
        ASSERT_FALSE(status.Events().empty());
        EXPECT_EQ(kOutputError, status.Events().back());
        EXPECT_EQ(1, status.Count(7));
        EXPECT_EQ(0, status.Count(6));
        const size_t sent = std::accumulate(sizes.begin(), sizes.begin() + (n - 1), size_t{0});
        ASSERT_EQ(sent, stream.Bytes().size());
        EXPECT_TRUE(std::equal(stream.Bytes().begin(), stream.Bytes().end(), sound.stream.Bytes().begin()));
    }
}

// The output that cannot be opened gets nothing; one that is lost is found
// so before the first page; a close that fails comes after the whole job
// was sent. Each is the output error.
void ExpectStreamCallFailures(const WholeJob& job) {
    const vpc_test::SoundJob sound(job);
    ASSERT_EQ(1, sound.result);

    MemoryOutputStream unopened;
    unopened.FailOpen();
    StatusRecorder status;
    EXPECT_EQ(0, vpc_test::RunWholeJob(job, unopened, status));
    EXPECT_EQ((Events{{0, 0}, kOutputError}), status.Events());
    EXPECT_TRUE(unopened.Bytes().empty());

    MemoryOutputStream lost;
    lost.SetConnected(false);
    status.Clear();
    EXPECT_EQ(0, vpc_test::RunWholeJob(job, lost, status));
    ASSERT_FALSE(status.Events().empty());
    EXPECT_EQ(kOutputError, status.Events().back());
    EXPECT_EQ(0, status.Count(2));  // no page was begun
    EXPECT_EQ(1, status.Count(7));

    MemoryOutputStream unclosed;
    unclosed.FailClose();
    status.Clear();
    EXPECT_EQ(0, vpc_test::RunWholeJob(job, unclosed, status));
    ASSERT_FALSE(status.Events().empty());
    EXPECT_EQ(kOutputError, status.Events().back());
    EXPECT_EQ(1, status.Count(7));
    EXPECT_EQ(sound.stream.Bytes(), unclosed.Bytes());
}

TEST_P(JobOutputFailure, OpenConnectionAndCloseFailures) {
    ExpectStreamCallFailures(GetParam().make(m_folder.Path()));
}

INSTANTIATE_TEST_SUITE_P(Composers, JobOutputFailure, ::testing::ValuesIn(vpc_test::StreamJobKinds()),
                         vpc_test::JobKindName);

// A FAX job writes nothing to the stream, which it still opens, tests and
// closes.
TEST(FaxJobOutputFailure, OpenConnectionAndCloseFailures) {
    JobFolder folder("fax_job_stream_failure");
    ExpectStreamCallFailures(vpc_test::MakeFaxJob(folder.Path()));
}

// Its pages go to files: a file size limit anywhere across a page file
// makes that page fail. The job ends with the general error, without the
// page's end or the job's end; the pages before it ended.
TEST(FaxJobOutputFailure, PageFilesThatStopShort) {
    JobFolder folder("fax_job_page_failure");
    const WholeJob job = vpc_test::MakeFaxJob(folder.Path());
    ASSERT_EQ(1, vpc_test::SoundJob(job).result);
    const uintmax_t page1 = std::filesystem::file_size(folder.Path() + "/P1");
    const uintmax_t page2 = std::filesystem::file_size(folder.Path() + "/P2");
    folder.Empty();
    for (int n : vpc_test::FailurePoints(static_cast<int>(std::max(page1, page2) - 1), 24)) {
        SCOPED_TRACE("files of at most " + std::to_string(n) + " bytes");
        MemoryOutputStream stream;
        StatusRecorder status;
        {
            vpc_test::FileSizeLimit limit(static_cast<uint64_t>(n));
            EXPECT_EQ(0, vpc_test::RunWholeJob(job, stream, status));
        }
        EXPECT_EQ(1, status.Count(7, 99));
        EXPECT_EQ(1, status.Count(7));
        EXPECT_EQ(0, status.Count(5));
        const int failedPage = static_cast<uintmax_t>(n) < page1 ? 1 : 2;
        EXPECT_EQ(failedPage - 1, status.Count(4));
        EXPECT_TRUE(stream.Bytes().empty());
        folder.Empty();
    }
}

}  // namespace
