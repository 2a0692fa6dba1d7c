/*
 * Reads and writes fields of Java objects by name, walks java/util/ArrayList objects, and turns
 * Java strings into malloc'd byte strings and back. JavaFields sends its reads and writes through
 * one lookup, Field(), which clears the exception and records a failure, so a reader can fetch
 * many fields and ask Ok() once at the end. String fields go on through ReadJavaStringBytes into a
 * JavaText, which then owns the bytes. The exported field and list functions build a short-lived
 * JavaFields or JavaList per call, so their callers see just the value and not whether the lookup
 * failed.
 */
#include "composer/jni/JavaFieldAccess.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "composer/common/JniException.h"
#include "composer/common/NativeLog.h"

using VelmoraPDLComposer::Common::Util::DescribeAndClearException;
using VelmoraPDLComposer::JNI::JavaFields;
using VelmoraPDLComposer::JNI::JavaList;

namespace VelmoraPDLComposer {
namespace JNI {

namespace {
constexpr const char kStringSignature[] = "Ljava/lang/String;";
}

// `env` is used untested. A failed lookup leaves a Java exception pending, and it is cleared at
// once because few JNI calls are allowed while one is pending.
jclass FindClassOrNull(JNIEnv* env, const char* name) {
    jclass cls = env->FindClass(name);
    if (cls == nullptr) {
        DescribeAndClearException(env);
        VPC_LOGE("ERROR : Can't find the class %s\n", name);
    }
    return cls;
}

JavaText::~JavaText() {
    std::free(m_text);
}

// The previous buffer is freed first, so `text` must not be the pointer already held. A null text
// forces the length to 0, which keeps Whole() from reading past the empty literal that c_str()
// then answers.
void JavaText::Adopt(char* text, uint32_t length) {
    std::free(m_text);
    m_text = text;
    m_length = text != nullptr ? length : 0;
}

// `cls` stays the caller's and is not deleted here; only a class fetched from the object itself is
// held in m_ownClass and released with this object. A null `env` or object skips that fetch, and
// later lookups then fail in Field().
JavaFields::JavaFields(JNIEnv* env, jobject object, jclass cls)
    : m_env(env),
      m_object(object),
      m_ownClass(env, nullptr),
      m_class(cls),
      m_fOk(env != nullptr && object != nullptr) {
    if (m_fOk && m_class == nullptr) {
        m_ownClass.Reset(m_env->GetObjectClass(m_object));
        m_class = m_ownClass.get();
        m_fOk = m_class != nullptr;
    }
}

// m_fOk only goes from true to false here, so one missing field is still known after later ones
// were found: Int("a") missing and then Long("b") present gives 0, then the value of b, and Ok()
// stays false. Name and signature must both match the Java declaration; an int field asked for as
// "J" counts as missing.
jfieldID JavaFields::Field(const char* name, const char* signature) {
    if (m_env == nullptr || m_object == nullptr || m_class == nullptr) {
        m_fOk = false;
        return nullptr;
    }
    jfieldID id = m_env->GetFieldID(m_class, name, signature);
    if (id == nullptr) {
        DescribeAndClearException(m_env);
        VPC_LOGE("ERROR : Can't find the field %s %s\n", name, signature);
        m_fOk = false;
    }
    return id;
}

// The 0 of a missing field looks the same as a stored 0; only Ok() tells them apart.
jint JavaFields::Int(const char* name) {
    jfieldID id = Field(name, "I");
    return id != nullptr ? m_env->GetIntField(m_object, id) : 0;
}

bool JavaFields::Boolean(const char* name) {
    jfieldID id = Field(name, "Z");
    return id != nullptr && m_env->GetBooleanField(m_object, id) == JNI_TRUE;
}

jshort JavaFields::Short(const char* name) {
    jfieldID id = Field(name, "S");
    return id != nullptr ? m_env->GetShortField(m_object, id) : 0;
}

jlong JavaFields::Long(const char* name) {
    jfieldID id = Field(name, "J");
    return id != nullptr ? m_env->GetLongField(m_object, id) : 0;
}

// A field that holds null answers null but leaves Ok() as it was, unlike a missing field.
jobject JavaFields::Object(const char* name, const char* signature) {
    jfieldID id = Field(name, signature);
    return id != nullptr ? m_env->GetObjectField(m_object, id) : nullptr;
}

// The text is emptied first, so a JavaText reused for several fields does not keep the value of
// the one before when this field is null or fails. A field holding null returns early with Ok()
// unchanged, while a string whose bytes cannot be made sets it false although the field was found.
void JavaFields::String(const char* name, JavaText& text) {
    text.Adopt(nullptr, 0);
    LocalRef<jstring> string(m_env, static_cast<jstring>(Object(name, kStringSignature)));
    if (!string) return;
    uint32_t length = 0;
    char* bytes = ReadJavaStringBytes(m_env, string.get(), length);
    if (bytes == nullptr) {
        VPC_LOGE("ERROR : Can't read the string field %s\n", name);
        m_fOk = false;
        return;
    }
    text.Adopt(bytes, length);
}

// A missing field writes nothing but still makes Ok() false, just as it does for a read; the other
// setters work the same way.
void JavaFields::SetInt(const char* name, jint value) {
    if (jfieldID id = Field(name, "I")) m_env->SetIntField(m_object, id, value);
}

void JavaFields::SetBoolean(const char* name, jboolean value) {
    if (jfieldID id = Field(name, "Z")) m_env->SetBooleanField(m_object, id, value);
}

void JavaFields::SetShort(const char* name, jshort value) {
    if (jfieldID id = Field(name, "S")) m_env->SetShortField(m_object, id, value);
}

void JavaFields::SetLong(const char* name, jlong value) {
    if (jfieldID id = Field(name, "J")) m_env->SetLongField(m_object, id, value);
}

JavaList::JavaList(JNIEnv* env, jobject list)
    : m_env(env), m_list(list), m_size(nullptr), m_get(nullptr), m_fOk(env != nullptr) {
    // A null list stops here with m_fOk true and no method ids, which is why Count() and Element()
    // test m_list again before they call.
    if (!m_fOk || m_list == nullptr) return;
    LocalRef<jclass> cls(m_env, FindClassOrNull(m_env, "java/util/ArrayList"));
    // Calling the list's methods on an object of another class would be
    // undefined.
    if (!cls || !m_env->IsInstanceOf(m_list, cls.get())) {
        m_fOk = false;
        return;
    }
    // Each lookup is followed by its own clear, because the second GetMethodID must not run with
    // the exception of the first pending. The ids stay usable after `cls` is released, since the
    // list itself keeps its class loaded.
    m_size = m_env->GetMethodID(cls.get(), "size", "()I");
    DescribeAndClearException(m_env);
    m_get = m_env->GetMethodID(cls.get(), "get", "(I)Ljava/lang/Object;");
    DescribeAndClearException(m_env);
    m_fOk = m_size != nullptr && m_get != nullptr;
}

jint JavaList::Count() {
    if (!m_fOk || m_list == nullptr) return 0;
    // The call is virtual: a subclass of ArrayList passes the IsInstanceOf test and runs its own
    // size(), which may throw.
    const jint count = m_env->CallIntMethod(m_list, m_size);
    if (DescribeAndClearException(m_env)) return 0;
    return count > 0 ? count : 0;
}

// The index is not tested here; the range check is the list's own. With 3 elements, index 3 makes
// get() throw, the exception is cleared and the answer is null.
jobject JavaList::Element(jint index) {
    if (!m_fOk || m_list == nullptr) return nullptr;
    jobject element = m_env->CallObjectMethod(m_list, m_get, index);
    if (DescribeAndClearException(m_env)) {
        if (element != nullptr) m_env->DeleteLocalRef(element);
        return nullptr;
    }
    return element;
}

// An empty Java string is no failure: it gives a one-byte buffer holding the terminator and length
// 0, so callers must test the pointer and not the length. With UTF-8 as the default character set,
// "aé" is 3 bytes: 4 are allocated, text[3] is the terminator and `length` is 3.
char* ReadJavaStringBytes(JNIEnv* env, jstring string, uint32_t& length) {
    length = 0;
    if (env == nullptr || string == nullptr) return nullptr;
    LocalRef<jclass> cls(env, FindClassOrNull(env, "java/lang/String"));
    if (!cls) return nullptr;
    jmethodID getBytes = env->GetMethodID(cls.get(), "getBytes", "()[B");
    if (getBytes == nullptr) {
        DescribeAndClearException(env);
        return nullptr;
    }
    LocalRef<jbyteArray> bytes(env, static_cast<jbyteArray>(env->CallObjectMethod(string, getBytes)));
    // The clear comes first in the test so that it also runs when getBytes() threw and answered
    // null; in the other order the exception would stay pending on return.
    if (DescribeAndClearException(env) || !bytes) return nullptr;
    const jsize count = env->GetArrayLength(bytes.get());
    if (count < 0) return nullptr;
    // jsize is at most 2^31 - 1, so the terminator never wraps the size.
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
    if (text == nullptr) {
        // Out of memory is reported by the answer; throwing OutOfMemoryError
        // here would leave the caller with a pending exception.
        VPC_LOGE("ERROR : no memory for a string of %d bytes\n", static_cast<int>(count));
        return nullptr;
    }
    if (count > 0) env->GetByteArrayRegion(bytes.get(), 0, count, reinterpret_cast<jbyte*>(text));
    if (DescribeAndClearException(env)) {
        std::free(text);
        return nullptr;
    }
    text[count] = '\0';
    length = static_cast<uint32_t>(count);
    return text;
}

}  // namespace JNI
}  // namespace VelmoraPDLComposer

extern "C" {

jstring getStringField(JNIEnv* env, jclass cls, jobject object, const char* name) {
    return static_cast<jstring>(getObjectField(env, cls, object, name, "Ljava/lang/String;"));
}

// The returned reference is the caller's to delete: the temporary JavaFields releases just the
// class reference it fetched itself. A null `cls` means the object's own class.
jobject getObjectField(JNIEnv* env, jclass cls, jobject object, const char* name, const char* signature) {
    return JavaFields(env, object, cls).Object(name, signature);
}

jint getIntField(JNIEnv* env, jclass cls, jobject object, const char* name) {
    return JavaFields(env, object, cls).Int(name);
}

jboolean getBooleanField(JNIEnv* env, jclass cls, jobject object, const char* name) {
    return JavaFields(env, object, cls).Boolean(name) ? JNI_TRUE : JNI_FALSE;
}

jshort getShortField(JNIEnv* env, jclass cls, jobject object, const char* name) {
    return JavaFields(env, object, cls).Short(name);
}

jlong getLongField(JNIEnv* env, jclass cls, jobject object, const char* name) {
    return JavaFields(env, object, cls).Long(name);
}

void setIntField(JNIEnv* env, jclass cls, jobject object, const char* name, jint value) {
    JavaFields(env, object, cls).SetInt(name, value);
}

void setBooleanField(JNIEnv* env, jclass cls, jobject object, const char* name, jboolean value) {
    JavaFields(env, object, cls).SetBoolean(name, value);
}

void setShortField(JNIEnv* env, jclass cls, jobject object, const char* name, jshort value) {
    JavaFields(env, object, cls).SetShort(name, value);
}

void setLongField(JNIEnv* env, jclass cls, jobject object, const char* name, jlong value) {
    JavaFields(env, object, cls).SetLong(name, value);
}

// Each call builds a new JavaList and so looks up the class and its two methods again; a long walk
// is cheaper through one JavaList.
jint getJavaArrayListCount(JNIEnv* env, jobject list) {
    return JavaList(env, list).Count();
}

jobject getJavaArrayListElement(JNIEnv* env, jobject list, jint index) {
    return JavaList(env, list).Element(index);
}

// The characters need not end in a zero, so the length has to come from GetStringLength. A
// non-null answer must go back through releaseStringChars with the same string, or the VM keeps
// the copy or the pinned string.
const jchar* getStringChars(JNIEnv* env, jstring string) {
    if (env == nullptr || string == nullptr) return nullptr;
    const jchar* chars = env->GetStringChars(string, nullptr);
    if (chars == nullptr) DescribeAndClearException(env);
    return chars;
}

void releaseStringChars(JNIEnv* env, jstring string, const jchar* chars) {
    if (env == nullptr || string == nullptr || chars == nullptr) return;
    env->ReleaseStringChars(string, chars);
}

jstring newString(JNIEnv* env, const char* text) {
    using VelmoraPDLComposer::JNI::FindClassOrNull;
    using VelmoraPDLComposer::JNI::LocalRef;
    if (env == nullptr || text == nullptr) return nullptr;
    // Through new String(byte[]), the mirror of getJavaStringBytes: any
    // bytes are decoded in the default character set, where NewStringUTF
    // would take bytes that are not modified UTF-8 as undefined input.
    const size_t length = std::strlen(text);
    // jsize is a signed 32-bit type, so a longer text would not survive the cast below.
    if (length > static_cast<size_t>(INT32_MAX)) return nullptr;
    LocalRef<jclass> cls(env, FindClassOrNull(env, "java/lang/String"));
    if (!cls) return nullptr;
    jmethodID constructor = env->GetMethodID(cls.get(), "<init>", "([B)V");
    if (constructor == nullptr) {
        DescribeAndClearException(env);
        return nullptr;
    }
    const jsize count = static_cast<jsize>(length);
    LocalRef<jbyteArray> bytes(env, env->NewByteArray(count));
    if (!bytes) {
        DescribeAndClearException(env);
        return nullptr;
    }
    env->SetByteArrayRegion(bytes.get(), 0, count, reinterpret_cast<const jbyte*>(text));
    if (DescribeAndClearException(env)) return nullptr;
    jstring string = static_cast<jstring>(env->NewObject(cls.get(), constructor, bytes.get()));
    if (DescribeAndClearException(env)) {
        if (string != nullptr) env->DeleteLocalRef(string);
        return nullptr;
    }
    return string;
}

// The byte count is dropped here: 'a', U+0000, 'b' is 3 bytes, but strlen on the answer gives 1.
char* getJavaStringBytes(JNIEnv* env, jstring string) {
    uint32_t length = 0;
    return VelmoraPDLComposer::JNI::ReadJavaStringBytes(env, string, length);
}

}  // extern "C"
