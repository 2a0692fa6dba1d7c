// The process-wide state of the JNI boundary: the Java VM, and the two Java
// lock objects (plain java/lang/Object instances held as global references
// and entered with the VM's monitor calls): the job lock guards the job slot
// and the cancel flag, the layout lock guards the frame-layout calculator.
// The locks are made by the load hook and released by the unload hook.
#pragma once

#include <jni.h>

extern "C" {
// Set by the load hook and again by every generatePDLData.
extern JavaVM* g_jvm;
}

namespace VelmoraPDLComposer {
namespace JNI {

extern jobject g_jobLock;     // global reference, null until loaded
extern jobject g_layoutLock;  // global reference, null until loaded

// Makes both lock objects; false, with neither kept, when either fails.
bool createLockObject(JNIEnv* env);
// Releases both lock objects.
void deleteLockObject(JNIEnv* env);

// Holds the monitor of a lock object for its scope. Entered() is false
// when the lock does not exist or the VM refused the monitor; nothing is
// then held and the caller must not touch what the lock guards.
class JavaMonitor {
  public:
    JavaMonitor(JNIEnv* env, jobject lock);
    ~JavaMonitor();
    JavaMonitor(const JavaMonitor&) = delete;
    JavaMonitor& operator=(const JavaMonitor&) = delete;

    bool Entered() const { return m_fEntered; }

  private:
    JNIEnv* m_env;
    jobject m_lock;
    bool m_fEntered;
};

}  // namespace JNI
}  // namespace VelmoraPDLComposer
