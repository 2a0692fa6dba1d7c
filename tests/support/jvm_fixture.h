// An embedded Java VM for tests that drive the library's JNI code against a
// real VM and the app's Java classes. A process can create only one VM, so
// it is made on first use and kept to the end. It runs with -Xcheck:jni, and
// CTest fails a JVM test whose output holds a JNI check warning.
//
// A test file that includes this header is found by tests/composer's
// CMakeLists, which compiles in the jar path (VPC_APP_JAR) and sets the
// environment the VM needs under the sanitizers.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#ifndef VPC_APP_JAR
#error "VPC_APP_JAR is not defined: re-run CMake so that tests/composer/CMakeLists.txt sees this include"
#endif

namespace vpc_test {

class Jvm {
  public:
    // The process's VM, created at the first call; null when it failed.
    static JavaVM* Vm() {
        static JavaVM* vm = Create();
        return vm;
    }
    // The JNI environment of the calling thread, attaching it if needed.
    static JNIEnv* Env() {
        JavaVM* vm = Vm();
        if (vm == nullptr) return nullptr;
        JNIEnv* env = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
        return env;
    }

  private:
    static JavaVM* Create() {
        std::string classPath = std::string("-Djava.class.path=") + VPC_APP_JAR;
        JavaVMOption options[3];
        options[0].optionString = const_cast<char*>(classPath.c_str());
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("-Dfile.encoding=UTF-8");
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_6;
        args.nOptions = 3;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return nullptr;
        return vm;
    }
};

// Base fixture: a local reference frame per test, and a check that the
// test leaves no Java exception pending.
class JvmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env = Jvm::Env();
        ASSERT_NE(nullptr, env) << "the Java VM could not be started";
        ASSERT_EQ(0, env->PushLocalFrame(64));
    }
    void TearDown() override {
        if (env == nullptr) return;
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
        }
        env->PopLocalFrame(nullptr);
    }

    // A new object of `className` ("com/vlm/print/lumeryx/...") made with
    // its no-argument constructor.
    jobject New(const char* className) {
        jclass cls = env->FindClass(className);
        if (cls == nullptr) {
            ADD_FAILURE() << "class not found: " << className;
            env->ExceptionClear();
            return nullptr;
        }
        jmethodID ctor = env->GetMethodID(cls, "<init>", "()V");
        jobject obj = ctor != nullptr ? env->NewObject(cls, ctor) : nullptr;
        if (obj == nullptr) {
            ADD_FAILURE() << "cannot construct " << className;
            env->ExceptionClear();
        }
        env->DeleteLocalRef(cls);
        return obj;
    }

    jfieldID Field(jobject obj, const char* name, const char* signature) {
        jclass cls = env->GetObjectClass(obj);
        jfieldID id = env->GetFieldID(cls, name, signature);
        env->DeleteLocalRef(cls);
        if (id == nullptr) {
            ADD_FAILURE() << "field not found: " << name << " " << signature;
            env->ExceptionClear();
        }
        return id;
    }
    void SetInt(jobject obj, const char* name, jint value) {
        if (jfieldID id = Field(obj, name, "I")) env->SetIntField(obj, id, value);
    }
    void SetBoolean(jobject obj, const char* name, bool value) {
        if (jfieldID id = Field(obj, name, "Z")) env->SetBooleanField(obj, id, value ? JNI_TRUE : JNI_FALSE);
    }
    void SetString(jobject obj, const char* name, const char* text) {
        jstring s = text != nullptr ? env->NewStringUTF(text) : nullptr;
        SetObject(obj, name, "Ljava/lang/String;", s);
        if (s != nullptr) env->DeleteLocalRef(s);
    }
    void SetObject(jobject obj, const char* name, const char* signature, jobject value) {
        if (jfieldID id = Field(obj, name, signature)) env->SetObjectField(obj, id, value);
    }
    jint GetInt(jobject obj, const char* name) {
        jfieldID id = Field(obj, name, "I");
        return id != nullptr ? env->GetIntField(obj, id) : -1;
    }
    jobject GetObject(jobject obj, const char* name, const char* signature) {
        jfieldID id = Field(obj, name, signature);
        return id != nullptr ? env->GetObjectField(obj, id) : nullptr;
    }
    // Appends `element` to the java.util.ArrayList in field `name` (the
    // "datas" and "listPrintedData" lists of the app's classes).
    void AddToList(jobject obj, const char* name, jobject element) {
        jobject list = GetObject(obj, name, "Ljava/util/ArrayList;");
        ASSERT_NE(nullptr, list);
        jclass cls = env->FindClass("java/util/ArrayList");
        jmethodID add = env->GetMethodID(cls, "add", "(Ljava/lang/Object;)Z");
        env->CallBooleanMethod(list, add, element);
        EXPECT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(list);
    }

    // Calls a no-argument method answering int[] or byte[].
    std::vector<int> CallIntArray(jobject obj, const char* method) {
        jarray array = CallArray(obj, method, "()[I");
        std::vector<int> out;
        if (array != nullptr) {
            out.resize(static_cast<size_t>(env->GetArrayLength(array)));
            if (!out.empty())
                env->GetIntArrayRegion(static_cast<jintArray>(array), 0, static_cast<jsize>(out.size()),
                                       reinterpret_cast<jint*>(out.data()));
            env->DeleteLocalRef(array);
        }
        return out;
    }
    std::vector<unsigned char> CallByteArray(jobject obj, const char* method) {
        jarray array = CallArray(obj, method, "()[B");
        std::vector<unsigned char> out;
        if (array != nullptr) {
            out.resize(static_cast<size_t>(env->GetArrayLength(array)));
            if (!out.empty())
                env->GetByteArrayRegion(static_cast<jbyteArray>(array), 0, static_cast<jsize>(out.size()),
                                        reinterpret_cast<jbyte*>(out.data()));
            env->DeleteLocalRef(array);
        }
        return out;
    }

    // True when the object behind `weak` has been collected: a way to see
    // that native code released its global reference. Asks for a few
    // collections, which HotSpot honours.
    bool CollectedAfterGc(jweak weak) {
        jclass system = env->FindClass("java/lang/System");
        jmethodID gc = env->GetStaticMethodID(system, "gc", "()V");
        bool collected = false;
        for (int i = 0; i < 10 && !collected; ++i) {
            env->CallStaticVoidMethod(system, gc);
            collected = env->IsSameObject(weak, nullptr) == JNI_TRUE;
        }
        env->DeleteLocalRef(system);
        return collected;
    }

    JNIEnv* env = nullptr;

  private:
    jarray CallArray(jobject obj, const char* method, const char* signature) {
        jclass cls = env->GetObjectClass(obj);
        jmethodID id = env->GetMethodID(cls, method, signature);
        env->DeleteLocalRef(cls);
        if (id == nullptr) {
            ADD_FAILURE() << "method not found: " << method << signature;
            env->ExceptionClear();
            return nullptr;
        }
        jobject result = env->CallObjectMethod(obj, id);
        if (env->ExceptionCheck()) {
            ADD_FAILURE() << method << " threw";
            env->ExceptionDescribe();
            env->ExceptionClear();
            return nullptr;
        }
        return static_cast<jarray>(result);
    }
};

}  // namespace vpc_test
