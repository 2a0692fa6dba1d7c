// A JNI local reference that is deleted when it goes out of scope, so that
// the readers' walks over long Java lists never fill the local reference
// table and every early return releases what it made.
#pragma once

#include <jni.h>

namespace VelmoraPDLComposer {
namespace JNI {

template <typename T>
class LocalRef {
  public:
    LocalRef(JNIEnv* env, T ref) : m_env(env), m_ref(ref) {}
    ~LocalRef() { Reset(nullptr); }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    T get() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }
    // Deletes the held reference and holds `ref` instead.
    void Reset(T ref) {
        if (m_ref != nullptr && m_env != nullptr) m_env->DeleteLocalRef(m_ref);
        m_ref = ref;
    }

  private:
    JNIEnv* m_env;
    T m_ref;  // local reference, or null
};

}  // namespace JNI
}  // namespace VelmoraPDLComposer
