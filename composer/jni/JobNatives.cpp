// generatePDLData and cancelJob: the one call that prints, and the one that
// stops it from another thread. The job slot and the cancel flag are only
// read or written inside the job lock; the job itself runs outside it, so a
// cancel can reach it at any time.
#include <new>

#include "composer/common/JniException.h"
#include "composer/common/NativeLog.h"
#include "composer/jni/JavaDataReaders.h"
#include "composer/jni/JavaFieldAccess.h"
#include "composer/jni/JniGlobals.h"
#include "composer/jni/LocalRef.h"
#include "composer/jni/NativeMethods.h"
#include "composer/job/PrintJob.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/stream/JNI_OutputStream.h"
#include "composer/stream/PrintingStatusMonitor_Android.h"

namespace VelmoraPDLComposer {
namespace JNI {

namespace {

using DataStream::IPrintingStatusMonitor;
using DataStream::JNI_OutputStream;
using DataStream::PrintingStatusMonitor_Android;
using PageData::DocumentSet;
using PrintOptionAttribute::PrintOptionSet;

// The memory limit of every job; 90 % of what it has above 7000000 bytes is
// offered to image decoding.
constexpr uint32_t kJobMemoryLimit = 10000000;

constexpr const char kPageSetClass[] = "com/vlm/print/lumeryx/pagedata/PageSet";
constexpr const char kDirectPrintDocSetClass[] = "com/vlm/print/lumeryx/pagedata/DirectPrintDocSet";

// Guarded by g_jobLock.
PrintJob* g_currentJob = nullptr;
int32_t g_cancelRequested = 0;

void NotifyRefused(IPrintingStatusMonitor& monitor) {
    monitor.Notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_ERROR,
                   IPrintingStatusMonitor::PRINTING_ERRORTYPE_JOB_REFUSED);
}

// Ends a call: deletes the job it made and empties the slot, and forgets a
// cancel. A call that made no job leaves a job of another call alone.
void EndCall(JNIEnv* env, PrintJob* ownJob) {
    JavaMonitor lock(env, g_jobLock);
    if (!lock.Entered()) VPC_LOGE("ERROR : the job lock cannot be entered\n");
    if (ownJob != nullptr) {
        delete ownJob;
        g_currentJob = nullptr;
        g_cancelRequested = 0;
    } else if (g_currentJob == nullptr) {
        g_cancelRequested = 0;
    }
}

// Fills `documents` from the page data, by its class. Null is tested first:
// IsInstanceOf answers true for null, which would take the page-set path.
bool ReadPageData(JNIEnv* env, jobject pageData, DocumentSet& documents) {
    if (pageData == nullptr) {
        VPC_LOGE("ERROR : the page data is null\n");
        return false;
    }
    LocalRef<jclass> pageSetClass(env, FindClassOrNull(env, kPageSetClass));
    LocalRef<jclass> directPrintClass(env, FindClassOrNull(env, kDirectPrintDocSetClass));
    if (pageSetClass && env->IsInstanceOf(pageData, pageSetClass.get()))
        return ReadPrintData(env, pageData, documents);
    if (directPrintClass && env->IsInstanceOf(pageData, directPrintClass.get()))
        return ReadDirectPrintData(env, pageData, documents);
    VPC_LOGE("ERROR : the page data is of another class\n");
    return false;
}

// Makes the job the current one; null when a cancel came first, when the
// job of another call is still running in the one slot (the application
// must not print twice at once, and that job is never taken from under its
// thread), or when memory ran out.
PrintJob* StartJob(JNIEnv* env, JNI_OutputStream& stream, IPrintingStatusMonitor& monitor) {
    JavaMonitor lock(env, g_jobLock);
    if (!lock.Entered() || g_cancelRequested != 0) return nullptr;
    if (g_currentJob != nullptr) {
        VPC_LOGE("ERROR : a job is already running\n");
        return nullptr;
    }
    g_currentJob = new (std::nothrow) PrintJob(stream, monitor, kJobMemoryLimit);
    return g_currentJob;
}

}  // namespace

jint generatePDLData(JNIEnv* env, jobject, jobject options, jobject pageData, jobject outputStream,
                     jobject statusMonitor) {
    if (env->GetJavaVM(&g_jvm) != JNI_OK) Common::Util::DescribeAndClearException(env);

    PrintOptionSet optionSet;
    const bool optionsRead = ReadPrintAttributes(env, options, optionSet);
    PrintingStatusMonitor_Android monitor(env, statusMonitor);

    DocumentSet* documents = new (std::nothrow) DocumentSet();
    const bool pagesRead = optionsRead && documents != nullptr && ReadPageData(env, pageData, *documents);
    if (!optionsRead || !pagesRead) {
        // No output stream is made on this path: the Java stream is never called.
        NotifyRefused(monitor);
        EndCall(env, nullptr);
        delete documents;
        return 0;
    }

    JNI_OutputStream stream(env, outputStream);
    jint result = 0;
    PrintJob* job = StartJob(env, stream, monitor);
    if (job == nullptr) {
        NotifyRefused(monitor);
    } else {
        job->Prepare(optionSet);
        result = job->Print(documents);
    }
    EndCall(env, job);
    delete documents;
    return result;
}

void cancelJob(JNIEnv* env, jobject) {
    JavaMonitor lock(env, g_jobLock);
    if (!lock.Entered()) return;
    g_cancelRequested = 1;
    if (g_currentJob != nullptr) g_currentJob->Cancel();
}

}  // namespace JNI
}  // namespace VelmoraPDLComposer
