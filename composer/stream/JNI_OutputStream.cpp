#include "composer/stream/JNI_OutputStream.h"

#include "composer/common/JniException.h"

namespace VelmoraPDLComposer {
namespace DataStream {

using Common::Util::DescribeAndClearException;

namespace {
constexpr const char kStreamClass[] = "com/vlm/print/lumeryx/io/IVPSOutputStream";
}

JNI_OutputStream::JNI_OutputStream(JNIEnv* env, jobject& javaStream)
    : m_javaStream(nullptr),
      m_env(env),
      m_writeMethod(nullptr),
      m_isConnectMethod(nullptr),
      m_openMethod(nullptr),
      m_closeMethod(nullptr) {
    if (m_env == nullptr || javaStream == nullptr) return;
    jclass cls = m_env->FindClass(kStreamClass);
    if (cls == nullptr) {
        DescribeAndClearException(m_env);
        return;
    }
    // Calling the interface's methods on an object of another class would be
    // undefined; such a stream is refused and every call answers false.
    if (!m_env->IsInstanceOf(javaStream, cls)) {
        m_env->DeleteLocalRef(cls);
        return;
    }
    m_javaStream = m_env->NewGlobalRef(javaStream);
    // A missing method leaves its ID null (with NoSuchMethodError cleared);
    // the call that needs it then answers false.
    m_openMethod = m_env->GetMethodID(cls, "open", "()Z");
    DescribeAndClearException(m_env);
    m_writeMethod = m_env->GetMethodID(cls, "write", "([BI)Z");
    DescribeAndClearException(m_env);
    m_isConnectMethod = m_env->GetMethodID(cls, "isConnect", "()Z");
    DescribeAndClearException(m_env);
    m_closeMethod = m_env->GetMethodID(cls, "close", "()Z");
    DescribeAndClearException(m_env);
    m_env->DeleteLocalRef(cls);
}

JNI_OutputStream::~JNI_OutputStream() {
    if (!Close() && m_javaStream != nullptr) {
        m_env->DeleteGlobalRef(m_javaStream);
        m_javaStream = nullptr;
    }
}

bool JNI_OutputStream::CallBooleanNoArgs(jmethodID method) const {
    if (m_javaStream == nullptr || method == nullptr) return false;
    jboolean answer = m_env->CallBooleanMethod(m_javaStream, method);
    if (DescribeAndClearException(m_env)) return false;
    return answer == JNI_TRUE;
}

bool JNI_OutputStream::Open() {
    return CallBooleanNoArgs(m_openMethod);
}

bool JNI_OutputStream::IsConnect() const {
    return CallBooleanNoArgs(m_isConnectMethod);
}

bool JNI_OutputStream::Flush() {
    if (m_nBufferCount == 0) return true;
    if (m_javaStream == nullptr || m_writeMethod == nullptr) return false;
    const jsize count = static_cast<jsize>(m_nBufferCount);
    jbyteArray array = m_env->NewByteArray(count);
    if (array == nullptr) {
        DescribeAndClearException(m_env);
        return false;
    }
    m_env->SetByteArrayRegion(array, 0, count, reinterpret_cast<const jbyte*>(m_buffer));
    jboolean answer = JNI_FALSE;
    if (!DescribeAndClearException(m_env)) {
        answer = m_env->CallBooleanMethod(m_javaStream, m_writeMethod, array, static_cast<jint>(count));
        if (DescribeAndClearException(m_env)) answer = JNI_FALSE;
    }
    m_env->DeleteLocalRef(array);
    if (answer != JNI_TRUE) return false;
    m_nBufferCount = 0;
    return true;
}

bool JNI_OutputStream::Close() {
    // Without a Java stream, bytes still buffered can never be sent.
    if (m_javaStream == nullptr) return m_nBufferCount == 0;
    if (!Flush()) return false;
    if (m_closeMethod != nullptr) {
        m_env->CallBooleanMethod(m_javaStream, m_closeMethod);
        DescribeAndClearException(m_env);
    }
    m_env->DeleteGlobalRef(m_javaStream);
    m_javaStream = nullptr;
    return true;
}

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
