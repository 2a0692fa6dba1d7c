// After every call into Java the caller must not leave an exception
// pending: the next JNI call would be undefined behaviour. This is the one
// place where a pending exception is described to the log and cleared.
#pragma once

#include <jni.h>

namespace VelmoraPDLComposer {
namespace Common {
namespace Util {

// Answers true when an exception was pending; it has then been described
// (to the VM's error stream) and cleared. Answers false for a null `env`.
bool DescribeAndClearException(JNIEnv* env);

}  // namespace Util
}  // namespace Common
}  // namespace VelmoraPDLComposer
