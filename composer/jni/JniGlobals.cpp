/*
 * Makes, holds and releases the two Java objects used as locks, and ties entering and leaving a
 * monitor to a scope. createLockObject must succeed before a JavaMonitor can enter either lock;
 * after deleteLockObject the pointers are null and a JavaMonitor made from them enters nothing.
 */
#include "composer/jni/JniGlobals.h"

#include "composer/common/JniException.h"
#include "composer/common/NativeLog.h"
#include "composer/jni/LocalRef.h"

JavaVM* g_jvm = nullptr;

namespace VelmoraPDLComposer {
namespace JNI {

using Common::Util::DescribeAndClearException;

jobject g_jobLock = nullptr;
jobject g_layoutLock = nullptr;

namespace {

// A new global reference to a fresh java/lang/Object, or null.
jobject NewLockObject(JNIEnv* env, jclass objectClass, jmethodID constructor) {
    LocalRef<jobject> object(env, env->NewObject(objectClass, constructor));
    if (!object) {
        DescribeAndClearException(env);
        return nullptr;
    }
    // The local reference ends with this scope and is valid on one thread only; the global one can
    // be used from other threads until it is deleted.
    jobject global = env->NewGlobalRef(object.get());
    if (global == nullptr) DescribeAndClearException(env);
    return global;
}

}  // namespace

bool createLockObject(JNIEnv* env) {
    LocalRef<jclass> objectClass(env, env->FindClass("java/lang/Object"));
    if (!objectClass) {
        DescribeAndClearException(env);
        return false;
    }
    jmethodID constructor = env->GetMethodID(objectClass.get(), "<init>", "()V");
    if (constructor == nullptr) {
        DescribeAndClearException(env);
        return false;
    }
    jobject jobLock = NewLockObject(env, objectClass.get(), constructor);
    jobject layoutLock = jobLock != nullptr ? NewLockObject(env, objectClass.get(), constructor) : nullptr;
    // The second lock is tried only when the first exists, so a null layoutLock covers both
    // failures and the globals are set together or not at all.
    if (layoutLock == nullptr) {
        if (jobLock != nullptr) env->DeleteGlobalRef(jobLock);
        VPC_LOGE("ERROR : the lock objects cannot be made\n");
        return false;
    }
    g_jobLock = jobLock;
    g_layoutLock = layoutLock;
    return true;
}

void deleteLockObject(JNIEnv* env) {
    if (g_jobLock != nullptr) env->DeleteGlobalRef(g_jobLock);
    g_jobLock = nullptr;
    if (g_layoutLock != nullptr) env->DeleteGlobalRef(g_layoutLock);
    g_layoutLock = nullptr;
}

JavaMonitor::JavaMonitor(JNIEnv* env, jobject lock) : m_env(env), m_lock(lock), m_fEntered(false) {
    if (m_env == nullptr || m_lock == nullptr) return;
    m_fEntered = m_env->MonitorEnter(m_lock) == JNI_OK;
    if (!m_fEntered) DescribeAndClearException(m_env);
}

JavaMonitor::~JavaMonitor() {
    // Leaving a monitor that was not entered would raise an IllegalMonitorStateException. The exit
    // must run on the thread that entered.
    if (!m_fEntered) return;
    m_env->MonitorExit(m_lock);
    DescribeAndClearException(m_env);
}

}  // namespace JNI
}  // namespace VelmoraPDLComposer
