// Reading the application's Java objects: fields, java/util/ArrayList and
// strings. The exported C functions are the library's published helpers;
// the readers use the C++ classes below them, which answer the same values
// and also say when something was missing, so that a reader can refuse a
// job instead of printing it from defaults.
//
// Every function leaves no Java exception pending: a missing class, field
// or method, or an exception thrown by the list, is cleared and answered
// with 0, null or an empty text.
#pragma once

#include <jni.h>

#include <cstdint>

#include "composer/common/VPC_String.h"
#include "composer/jni/LocalRef.h"

extern "C" {

// The object in field `name` of `object`, looked up in `cls` (a local
// reference); null for a null object, a missing field or a null value.
jstring getStringField(JNIEnv* env, jclass cls, jobject object, const char* name);
jobject getObjectField(JNIEnv* env, jclass cls, jobject object, const char* name, const char* signature);
// The field of signature "I", "Z", "S" or "J"; 0 when the object is null or
// the field is missing.
jint getIntField(JNIEnv* env, jclass cls, jobject object, const char* name);
jboolean getBooleanField(JNIEnv* env, jclass cls, jobject object, const char* name);
jshort getShortField(JNIEnv* env, jclass cls, jobject object, const char* name);
jlong getLongField(JNIEnv* env, jclass cls, jobject object, const char* name);
// Nothing happens for a null object or a missing field.
void setIntField(JNIEnv* env, jclass cls, jobject object, const char* name, jint value);
void setBooleanField(JNIEnv* env, jclass cls, jobject object, const char* name, jboolean value);
void setShortField(JNIEnv* env, jclass cls, jobject object, const char* name, jshort value);
void setLongField(JNIEnv* env, jclass cls, jobject object, const char* name, jlong value);

// size() of a java/util/ArrayList; 0 for null, for another class, or when
// the class or method cannot be found.
jint getJavaArrayListCount(JNIEnv* env, jobject list);
// get(index) as a local reference; null as above and for an index the list
// refuses.
jobject getJavaArrayListElement(JNIEnv* env, jobject list, jint index);

// The UTF-16 characters of a Java string and their release; null and
// nothing for a null string.
const jchar* getStringChars(JNIEnv* env, jstring string);
void releaseStringChars(JNIEnv* env, jstring string, const jchar* chars);
// A new Java string of the bytes of `text` in the platform's default
// character set (the way getJavaStringBytes reads them back); null for null.
jstring newString(JNIEnv* env, const char* text);
// The bytes of String.getBytes() (the platform's default character set)
// as a new NUL-terminated C string that the caller frees with free(); null
// for a null string, when getBytes is missing or throws, or when memory ran
// out. A string holding U+0000 ends at its first zero byte; the readers
// use ReadJavaStringBytes below, which also gives the byte count.
char* getJavaStringBytes(JNIEnv* env, jstring string);

}  // extern "C"

namespace VelmoraPDLComposer {
namespace JNI {

// The class of `name` as a local reference, or null (the exception cleared).
jclass FindClassOrNull(JNIEnv* env, const char* name);

// What getJavaStringBytes answers, with the number of bytes in `length`:
// a U+0000 of the string is a zero byte among them (String.getBytes, unlike
// the VM's modified UTF-8, encodes it so). `length` is 0 when the answer is
// null.
char* ReadJavaStringBytes(JNIEnv* env, jstring string, uint32_t& length);

// The bytes of a Java string made by ReadJavaStringBytes, freed with the
// object; empty while it holds none (a null Java string reads as empty).
class JavaText {
  public:
    JavaText() = default;
    ~JavaText();
    JavaText(const JavaText&) = delete;
    JavaText& operator=(const JavaText&) = delete;

    // The text up to its first zero byte.
    const char* c_str() const { return m_text != nullptr ? m_text : ""; }
    // Every byte of the string, zero bytes included: what the options whose
    // checks must see the whole text (credentials, names) are made from.
    Common::Util::VPC_String Whole() const { return Common::Util::VPC_String(c_str(), m_length); }
    // Takes `text` (malloc'd, `length` bytes and a NUL, or null).
    void Adopt(char* text, uint32_t length);

  private:
    char* m_text = nullptr;  // malloc'd, or null
    uint32_t m_length = 0;   // bytes before the terminator
};

// The fields of one Java object. The first field that is missing (or a
// string that cannot be converted) is logged and makes Ok() false; the
// reads answer 0, false, null or "" from then on for what is missing.
class JavaFields {
  public:
    // Looks the fields up in `cls`, or in the object's own class when `cls`
    // is null. A null object is never Ok.
    JavaFields(JNIEnv* env, jobject object, jclass cls = nullptr);
    JavaFields(const JavaFields&) = delete;
    JavaFields& operator=(const JavaFields&) = delete;

    jint Int(const char* name);
    bool Boolean(const char* name);
    jshort Short(const char* name);
    jlong Long(const char* name);
    // The text of a String field; a null String is an empty text.
    void String(const char* name, JavaText& text);
    // The object in the field, a local reference that the caller owns.
    jobject Object(const char* name, const char* signature);

    void SetInt(const char* name, jint value);
    void SetBoolean(const char* name, jboolean value);
    void SetShort(const char* name, jshort value);
    void SetLong(const char* name, jlong value);

    bool Ok() const { return m_fOk; }

  private:
    jfieldID Field(const char* name, const char* signature);

    JNIEnv* m_env;
    jobject m_object;
    LocalRef<jclass> m_ownClass;  // the object's class, when none was given
    jclass m_class;               // where the fields are looked up
    bool m_fOk;
};

// A java/util/ArrayList read through size() and get(int).
class JavaList {
  public:
    // A null list is an empty one; an object of another class, or a list
    // class without the two methods, is not Ok.
    JavaList(JNIEnv* env, jobject list);
    JavaList(const JavaList&) = delete;
    JavaList& operator=(const JavaList&) = delete;

    bool Ok() const { return m_fOk; }
    jint Count();
    // The element as a local reference that the caller owns; null for a
    // null element and for an index that the list refuses.
    jobject Element(jint index);

  private:
    JNIEnv* m_env;
    jobject m_list;
    jmethodID m_size;
    jmethodID m_get;
    bool m_fOk;
};

}  // namespace JNI
}  // namespace VelmoraPDLComposer
