// Whole jobs of every composer cancelled from another thread while they
// run: at a progress notification the status monitor starts a thread that
// calls PrintJob::Cancel, as the JNI cancel does, and waits for it. The
// raster composers stop at the next band: the cancel notification follows
// the notification that triggered it, and nothing else does. Direct print,
// which has no bands, stops before its next document. What reached the
// stream is the start of the sound job; the job answers 0. (Leaks are the
// sanitizer preset's to find.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "whole_job_cases.h"

namespace {

using VelmoraPDLComposer::PrintJob;
using vpc_test::Events;
using vpc_test::JobFolder;
using vpc_test::MemoryOutputStream;
using vpc_test::StatusRecorder;
using vpc_test::WholeJob;

constexpr StatusRecorder::Event kCancelled{6, 0};

// Cancels the running job from a thread of its own at the nth progress
// notification.
class CancellingRecorder : public StatusRecorder {
  public:
    explicit CancellingRecorder(int atProgress) : m_nAtProgress(atProgress) {}
    PrintJob* job = nullptr;
    size_t triggeredAt = 0;  // events up to and including the trigger

    void Notify(const Enum_PrintingStatusType& type, long value) override {
        StatusRecorder::Notify(type, value);
        if (type != PRINTING_STATUSTYPE_PROGRESS || ++m_nProgress != m_nAtProgress || job == nullptr) return;
        triggeredAt = Events().size();
        PrintJob* running = job;
        std::thread canceller([running] { running->Cancel(); });
        canceller.join();
    }

  private:
    int m_nAtProgress;
    int m_nProgress = 0;
};

struct CancelRun {
    int result;
    Events events;
    size_t triggeredAt;
    std::vector<unsigned char> bytes;
    int cancelCalls;
};

CancelRun RunCancelled(const WholeJob& job, int atProgress) {
    MemoryOutputStream stream;
    CancellingRecorder status(atProgress);
    const int result = vpc_test::RunWholeJob(job, stream, status, &status.job);
    return {result, status.Events(), status.triggeredAt, stream.Bytes(), stream.CancelCalls()};
}

int ProgressCount(const Events& events) {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first == 3; }));
}

class JobCancel : public vpc_test::WholeJobKindTest {};

// A banded job cancelled in the middle of its first page and of its
// second: the cancel notification comes at once. A job sent image by image
// or document by document finishes the one being sent and begins no other.
// (A cancel after the last band or document finds the job done: nothing
// looks at the flag after the last page.)
TEST_P(JobCancel, StopsAtTheNextBandOrBetweenPages) {
    const vpc_test::SoundJob sound(GetParam().make(m_folder.Path()));
    ASSERT_EQ(1, sound.result);
    const Events& all = sound.status.Events();
    const int progress = ProgressCount(all);
    ASSERT_GE(progress, 2);
    const std::vector<int> points =
        progress >= 8 ? std::vector<int>{2, progress / 2 + 2} : std::vector<int>{1};
    for (int at : points) {
        SCOPED_TRACE("cancelled at progress " + std::to_string(at) + " of " + std::to_string(progress));
        m_folder.Empty();
        const WholeJob again = GetParam().make(m_folder.Path());
        const CancelRun run = RunCancelled(again, at);
        EXPECT_EQ(0, run.result);
        EXPECT_EQ(1, run.cancelCalls);
        ASSERT_GT(run.triggeredAt, 0u);
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(kCancelled, run.events.back());
        EXPECT_EQ(1, std::count(run.events.begin(), run.events.end(), kCancelled));
        EXPECT_EQ(0, std::count_if(run.events.begin(), run.events.end(),
                                   [](const auto& e) { return e.first == 7; }));
        // Up to the trigger the job went as the sound one did.
        ASSERT_LE(run.triggeredAt, all.size());
        EXPECT_TRUE(std::equal(run.events.begin(), run.events.begin() + run.triggeredAt, all.begin()));
        if (!GetParam().banded) {
            // The image or document being sent is finished; no other is begun.
            const Events after(run.events.begin() + run.triggeredAt, run.events.end() - 1);
            EXPECT_EQ(0,
                      std::count_if(after.begin(), after.end(), [](const auto& e) { return e.first == 2; }));
            ASSERT_FALSE(after.empty());
            EXPECT_EQ(4, after.back().first);
        } else {
            EXPECT_EQ(run.triggeredAt + 1, run.events.size());
        }
        const std::vector<unsigned char>& whole = sound.stream.Bytes();
        ASSERT_LE(run.bytes.size(), whole.size());
        EXPECT_TRUE(std::equal(run.bytes.begin(), run.bytes.end(), whole.begin()));
        EXPECT_LT(run.bytes.size(), whole.size());  // the end of the job was not written
    }
}

INSTANTIATE_TEST_SUITE_P(Composers, JobCancel, ::testing::ValuesIn(vpc_test::StreamJobKinds()),
                         vpc_test::JobKindName);

// A FAX job cancelled in its second page keeps the first page's file and
// stops painting the second at the next band.
TEST(FaxJobCancel, StopsAtTheNextBand) {
    JobFolder folder("fax_job_cancel");
    const WholeJob job = vpc_test::MakeFaxJob(folder.Path());
    const vpc_test::SoundJob sound(job);
    ASSERT_EQ(1, sound.result);
    const int progress = ProgressCount(sound.status.Events());
    folder.Empty();
    const CancelRun run = RunCancelled(job, progress * 3 / 4);
    EXPECT_EQ(0, run.result);
    EXPECT_EQ(run.triggeredAt + 1, run.events.size());
    EXPECT_EQ(kCancelled, run.events.back());
    EXPECT_TRUE(
        std::equal(run.events.begin(), run.events.begin() + run.triggeredAt, sound.status.Events().begin()));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/P1"));
    EXPECT_TRUE(run.bytes.empty());
}

}  // namespace
