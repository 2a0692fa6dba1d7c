// JNI_OutputStream against a real VM and the app's recording Java stream.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "composer/stream/JNI_OutputStream.h"
#include "composer/stream/OutputDataStreamBigEndian.h"
#include "jvm_fixture.h"

using VelmoraPDLComposer::DataStream::JNI_OutputStream;
using VelmoraPDLComposer::DataStream::OutputDataStreamBigEndian;

namespace {

constexpr const char kRecording[] = "com/vlm/print/lumeryx/io/RecordingOutputStream";

std::vector<unsigned char> Pattern(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 13 + 5);
    return v;
}

class JniOutputStreamTest : public vpc_test::JvmTest {
  protected:
    void SetUp() override {
        JvmTest::SetUp();
        if (HasFatalFailure()) return;
        java = New(kRecording);
        ASSERT_NE(nullptr, java);
    }
    std::vector<int> JavaWrites() { return CallIntArray(java, "writeSizes"); }

    jobject java = nullptr;
};

TEST_F(JniOutputStreamTest, JavaGetsFullBuffersAndTheRestAtClose) {
    struct Case {
        std::vector<size_t> writes;
        std::vector<int> beforeClose;
        std::vector<int> afterClose;
    } cases[] = {
        {{2500}, {1024, 1024}, {1024, 1024, 452}},
        {{1024}, {}, {1024}},
        {{1025}, {1024}, {1024, 1}},
        {{10, 1014, 3000}, {1024, 1024, 1024}, {1024, 1024, 1024, 952}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        jobject stream = New(kRecording);
        JNI_OutputStream out(env, stream);
        ASSERT_TRUE(out.Open());
        std::vector<unsigned char> all;
        for (size_t n : c.writes) {
            std::vector<unsigned char> chunk = Pattern(n);
            EXPECT_TRUE(out.Write(chunk.data(), n));
            all.insert(all.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(c.beforeClose, CallIntArray(stream, "writeSizes"));
        EXPECT_TRUE(out.Close());
        EXPECT_EQ(c.afterClose, CallIntArray(stream, "writeSizes"));
        EXPECT_EQ(all, CallByteArray(stream, "bytes"));
        EXPECT_EQ(1, GetInt(stream, "openCalls"));
        EXPECT_EQ(1, GetInt(stream, "closeCalls"));
        env->DeleteLocalRef(stream);
    }
}

TEST_F(JniOutputStreamTest, FlushSendsOnlyWhatIsBuffered) {
    JNI_OutputStream out(env, java);
    EXPECT_TRUE(out.Flush());  // empty: no Java call
    EXPECT_EQ(0, GetInt(java, "writeCalls"));
    std::vector<unsigned char> data = Pattern(1024);
    EXPECT_TRUE(out.Write(data.data(), data.size()));
    EXPECT_TRUE(JavaWrites().empty());
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(std::vector<int>{1024}, JavaWrites());
    EXPECT_TRUE(out.Flush());
    EXPECT_EQ(1, GetInt(java, "writeCalls"));
}

TEST_F(JniOutputStreamTest, CloseTwiceClosesJavaOnce) {
    JNI_OutputStream out(env, java);
    unsigned char byte = 7;
    EXPECT_TRUE(out.Write(&byte, 1));
    EXPECT_TRUE(out.Close());
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(1, GetInt(java, "closeCalls"));
    EXPECT_EQ(std::vector<int>{1}, JavaWrites());
    EXPECT_FALSE(out.Open());  // the stream is released
    EXPECT_EQ(0, GetInt(java, "openCalls"));
    EXPECT_TRUE(out.Write(&byte, 1));  // buffered, but nowhere to go
    EXPECT_FALSE(out.Close());
}

TEST_F(JniOutputStreamTest, NullAndEmptyWrites) {
    JNI_OutputStream out(env, java);
    unsigned char byte = 1;
    EXPECT_FALSE(out.Write(nullptr, 5));
    EXPECT_TRUE(out.Write(&byte, 0));
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(0, GetInt(java, "writeCalls"));
}

TEST_F(JniOutputStreamTest, AJavaWriteAnsweringFalseFailsCloseAndKeepsTheStream) {
    SetInt(java, "failWriteFrom", 1);
    jweak weak = env->NewWeakGlobalRef(java);
    {
        JNI_OutputStream out(env, java);
        std::vector<unsigned char> data = Pattern(100);
        EXPECT_TRUE(out.Write(data.data(), data.size()));
        EXPECT_FALSE(out.Flush());
        EXPECT_FALSE(out.Close());
        EXPECT_EQ(0, GetInt(java, "closeCalls"));
        EXPECT_TRUE(out.IsConnect());  // still held
        EXPECT_EQ(1, GetInt(java, "isConnectCalls"));
        std::vector<unsigned char> more = Pattern(2000);
        EXPECT_FALSE(out.Write(more.data(), more.size()));  // the full buffer cannot go
    }
    EXPECT_EQ(0, GetInt(java, "closeCalls"));
    // Destroying the wrapper released its global reference all the same.
    env->DeleteLocalRef(java);
    java = nullptr;
    EXPECT_TRUE(CollectedAfterGc(weak));
    env->DeleteWeakGlobalRef(weak);
}

TEST_F(JniOutputStreamTest, AnExceptionInJavaIsClearedAndTheCallFails) {
    struct Case {
        const char* method;
    } cases[] = {{"open"}, {"write"}, {"isConnect"}, {"close"}};
    for (const Case& c : cases) {
        jobject stream = New(kRecording);
        jstring name = env->NewStringUTF(c.method);
        SetObject(stream, "throwIn", "Ljava/lang/String;", name);
        JNI_OutputStream out(env, stream);
        std::vector<unsigned char> data = Pattern(10);
        ASSERT_TRUE(out.Write(data.data(), data.size()));
        const std::string m = c.method;
        EXPECT_EQ(m != "open", out.Open()) << m;
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(m != "isConnect", out.IsConnect()) << m;
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(m != "write", out.Flush()) << m;
        EXPECT_FALSE(env->ExceptionCheck());
        // A throwing close still releases the stream and answers true.
        EXPECT_EQ(m != "write", out.Close()) << m;
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(m == "write" ? 0 : 1, GetInt(stream, "closeCalls")) << m;
        env->DeleteLocalRef(name);
        env->DeleteLocalRef(stream);
    }
}

TEST_F(JniOutputStreamTest, AnswersOfOpenIsConnectAndClosePassThrough) {
    SetBoolean(java, "openAnswer", false);
    SetBoolean(java, "connected", false);
    SetBoolean(java, "closeAnswer", false);
    JNI_OutputStream out(env, java);
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.IsConnect());
    EXPECT_TRUE(out.Close());  // a Java close answering false still releases
    EXPECT_EQ(1, GetInt(java, "closeCalls"));
}

TEST_F(JniOutputStreamTest, AnObjectOfAnotherClassIsNeverCalled) {
    jobject other = New("java/lang/Object");
    JNI_OutputStream out(env, other);
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.IsConnect());
    std::vector<unsigned char> data = Pattern(1500);
    EXPECT_FALSE(out.Write(data.data(), data.size()));
    EXPECT_FALSE(out.Close());
}

TEST_F(JniOutputStreamTest, DestroyingADataStreamClosesAndSendsTheLastBuffer) {
    {
        JNI_OutputStream out(env, java);
        OutputDataStreamBigEndian data(out);
        EXPECT_TRUE(data.Open());
        EXPECT_TRUE(data.Write("@PJL"));
        EXPECT_TRUE(data.Write(0x01020304L));
    }
    EXPECT_EQ((std::vector<unsigned char>{'@', 'P', 'J', 'L', 1, 2, 3, 4}), CallByteArray(java, "bytes"));
    EXPECT_EQ(1, GetInt(java, "closeCalls"));
}

TEST_F(JniOutputStreamTest, AFileBackedJavaStreamReceivesEveryByte) {
    char dir[] = "/tmp/vpc_jni_stream_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string path = std::string(dir) + "/job.prn";
    jclass cls = env->FindClass("com/vlm/print/lumeryx/io/FileVPSOutputStream");
    ASSERT_NE(nullptr, cls);
    jmethodID ctor = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
    jstring jpath = env->NewStringUTF(path.c_str());
    jobject file = env->NewObject(cls, ctor, jpath);
    ASSERT_NE(nullptr, file);
    std::vector<unsigned char> data = Pattern(3000);
    {
        JNI_OutputStream out(env, file);
        ASSERT_TRUE(out.Open());
        EXPECT_TRUE(out.IsConnect());
        EXPECT_TRUE(out.Write(data.data(), data.size()));
        EXPECT_TRUE(out.Close());
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> written((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    EXPECT_EQ(data, written);
    std::remove(path.c_str());
    std::remove(dir);
}

}  // namespace
