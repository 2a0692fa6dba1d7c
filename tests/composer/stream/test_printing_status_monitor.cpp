// PrintingStatusMonitor_Android against a real VM and the app's recording
// status monitor.
#include <gtest/gtest.h>

#include <vector>

#include "composer/stream/PrintingStatusMonitor_Android.h"
#include "jvm_fixture.h"

using VelmoraPDLComposer::DataStream::IPrintingStatusMonitor;
using VelmoraPDLComposer::DataStream::PrintingStatusMonitor_Android;

namespace {

// JNI names classes with slashes, not dots.
constexpr const char kRecording[] = "com/vlm/print/lumeryx/RecordingStatusMonitor";

// Adds nothing of its own; env and the helpers that create and query Java objects come from the
// base fixture.
class PrintingStatusMonitorTest : public vpc_test::JvmTest {};

TEST_F(PrintingStatusMonitorTest, EveryNotificationReachesJavaInOrder) {
    jobject java = New(kRecording);
    PrintingStatusMonitor_Android monitor(env, java);
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_START, 0);
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_PROGRESS, 55);
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_ERROR,
                   IPrintingStatusMonitor::PRINTING_ERRORTYPE_JOB_REFUSED);
    // A Java int: 3, the low 32 bits where long is 64 bits wide (where it is
    // 32 bits wide the value is those 32 bits already).
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_END_JOB, static_cast<long>(0x100000003LL));
    // The events are flat pairs of type and value in call order: start is 0 with 0, progress 3
    // with 55, error 7 with 2, end of job 5 with 3.
    EXPECT_EQ((std::vector<int>{0, 0, 3, 55, 7, 2, 5, 3}), CallIntArray(java, "events"));
}

TEST_F(PrintingStatusMonitorTest, AThrowingMonitorLeavesNoPendingException) {
    jobject java = New(kRecording);
    // Both events are still expected at the end, so the Java side records a notification before it
    // throws.
    SetBoolean(java, "throwOnNotify", true);
    PrintingStatusMonitor_Android monitor(env, java);
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_BEGIN_PAGE, 1);
    // Most JNI calls are not allowed while an exception is pending, so it has to be gone before
    // the second Notify, which shows that the monitor goes on working after a throw.
    EXPECT_FALSE(env->ExceptionCheck());
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_END_PAGE, 1);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ((std::vector<int>{2, 1, 4, 1}), CallIntArray(java, "events"));
}

TEST_F(PrintingStatusMonitorTest, AMonitorOfAnotherClassIsNeverCalled) {
    // A plain Object has no notification method, and a failed JNI method lookup would itself leave
    // an exception pending.
    jobject other = New("java/lang/Object");
    PrintingStatusMonitor_Android monitor(env, other);
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_START, 0);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(PrintingStatusMonitorTest, DestructionReleasesTheJavaMonitor) {
    jobject java = New(kRecording);
    // A weak reference does not keep the object alive, so it can tell whether anything else still
    // does.
    jweak weak = env->NewWeakGlobalRef(java);
    { PrintingStatusMonitor_Android monitor(env, java); }
    // The local reference is a strong one too. Unless it is deleted first, the object stays
    // reachable and the collection check says nothing about the monitor.
    env->DeleteLocalRef(java);
    EXPECT_TRUE(CollectedAfterGc(weak));
    env->DeleteWeakGlobalRef(weak);
}

}  // namespace
