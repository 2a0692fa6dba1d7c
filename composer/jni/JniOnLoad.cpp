// The load and unload hooks: the lock objects and the registration of the
// native methods on the application's composer class.
#include <jni.h>

#include "composer/common/JniException.h"
#include "composer/common/NativeLog.h"
#include "composer/jni/JniGlobals.h"
#include "composer/jni/LocalRef.h"
#include "composer/jni/NativeMethods.h"

namespace {

using namespace VelmoraPDLComposer::JNI;
using VelmoraPDLComposer::Common::Util::DescribeAndClearException;

// Both hooks ask GetEnv for this version, and JNI_OnLoad answers it as the one the library needs.
constexpr jint kJniVersion = JNI_VERSION_1_4;
constexpr const char kComposerClass[] = "com/vlm/print/lumeryx/PDLComposer";

// JNINativeMethod takes an untyped pointer, so the compiler cannot compare a function with its
// signature string; the two must be kept in step by hand.
template <typename F>
void* Native(F* function) {
    return reinterpret_cast<void*>(function);
}

// The VM looks up each name with its signature on the class, and a pair that matches no native
// method there fails the registration. "(IDZ)Z" reads as int, double and boolean in, boolean out.
const JNINativeMethod kNativeMethods[] = {
    {const_cast<char*>("generatePDLData"),
     const_cast<char*>("(Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;)I"),
     Native(generatePDLData)},
    {const_cast<char*>("cancelJob"), const_cast<char*>("()V"), Native(cancelJob)},
    {const_cast<char*>("setMediaSize"), const_cast<char*>("(DDDDDD)V"), Native(setMediaSize)},
    {const_cast<char*>("setNup"), const_cast<char*>("(IDZ)Z"), Native(setNup)},
    {const_cast<char*>("setFrameSize"), const_cast<char*>("(DDD)Z"), Native(setFrameSize)},
    {const_cast<char*>("getFrameCnt"), const_cast<char*>("()I"), Native(getFrameCnt)},
    {const_cast<char*>("getFrameWidth"), const_cast<char*>("()D"), Native(getFrameWidth)},
    {const_cast<char*>("getFrameHeight"), const_cast<char*>("()D"), Native(getFrameHeight)},
    {const_cast<char*>("getFramePosX"), const_cast<char*>("(I)D"), Native(getFramePosX)},
    {const_cast<char*>("getFramePosY"), const_cast<char*>("(I)D"), Native(getFramePosY)},
    {const_cast<char*>("getFrameRotate"), const_cast<char*>("(I)Z"), Native(getFrameRotate)},
};
// Taken from the table itself, so a new row is counted without a change here; the rows above give
// 11.
constexpr jint kNativeMethodCount = static_cast<jint>(sizeof(kNativeMethods) / sizeof(kNativeMethods[0]));

}  // namespace

// Each -1 makes the VM refuse the library, and the Java call that loads it then throws
// UnsatisfiedLinkError. Registration comes last, so no native can be called through it before the
// locks exist.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_jvm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK || env == nullptr) return -1;
    LocalRef<jclass> composerClass(env, env->FindClass(kComposerClass));
    if (!composerClass) {
        DescribeAndClearException(env);
        VPC_LOGE("ERROR : Can't find the class %s\n", kComposerClass);
        return -1;
    }
    // The natives enter the lock objects; without them the library refuses
    // to load rather than register natives that have nothing to lock.
    if (!createLockObject(env)) return -1;
    if (env->RegisterNatives(composerClass.get(), kNativeMethods, kNativeMethodCount) < 0) {
        DescribeAndClearException(env);
        // The locks are global references, which do not end with this call, so a failed load has
        // to give them back itself.
        deleteLockObject(env);
        VPC_LOGE("ERROR : the native methods cannot be registered\n");
        return -1;
    }
    return kJniVersion;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    // Deleting global references needs this thread's environment; without one the hook returns and
    // changes nothing.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK || env == nullptr) return;
    deleteLockObject(env);
}
