/*
 * Passes status notifications to a Java object over JNI. The constructor checks the object's
 * class, takes a global reference and looks up the method once; Notify reuses both on each call.
 * If a step fails, a field stays null and Notify does nothing.
 */
#include "composer/stream/PrintingStatusMonitor_Android.h"

#include "composer/common/JniException.h"

namespace VelmoraPDLComposer {
namespace DataStream {

using Common::Util::DescribeAndClearException;

namespace {
constexpr const char kMonitorClass[] = "com/vlm/print/lumeryx/PrintingStatusMonitor";
}

PrintingStatusMonitor_Android::PrintingStatusMonitor_Android(JNIEnv* env, jobject& javaMonitor)
    : m_javaMonitor(nullptr), m_env(env), m_notifyMethod(nullptr) {
    if (m_env == nullptr || javaMonitor == nullptr) return;
    jclass cls = m_env->FindClass(kMonitorClass);
    if (cls == nullptr) {
        DescribeAndClearException(m_env);
        return;
    }
    // A monitor of another class would make the call undefined: refused.
    if (!m_env->IsInstanceOf(javaMonitor, cls)) {
        m_env->DeleteLocalRef(cls);
        return;
    }
    // A local reference dies when its native call returns; the global one stays valid until the
    // destructor deletes it.
    m_javaMonitor = m_env->NewGlobalRef(javaMonitor);
    m_notifyMethod = m_env->GetMethodID(cls, "Notify", "(II)V");
    // A failed lookup leaves a Java exception pending, which must be cleared before further
    // ordinary JNI calls.
    DescribeAndClearException(m_env);
    m_env->DeleteLocalRef(cls);
}

PrintingStatusMonitor_Android::~PrintingStatusMonitor_Android() {
    if (m_javaMonitor != nullptr) m_env->DeleteGlobalRef(m_javaMonitor);
}

void PrintingStatusMonitor_Android::Notify(const Enum_PrintingStatusType& type, long value) {
    if (m_javaMonitor == nullptr || m_notifyMethod == nullptr) return;
    m_env->CallVoidMethod(m_javaMonitor, m_notifyMethod, static_cast<jint>(type), static_cast<jint>(value));
    DescribeAndClearException(m_env);
}

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
