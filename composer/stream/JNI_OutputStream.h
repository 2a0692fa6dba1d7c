// The output stream that hands the job's bytes to the application's Java
// output stream (com/vlm/print/lumeryx/io/IVPSOutputStream), one 1024-byte
// buffer per Java write. It uses the JNI environment of the thread that made
// it and must only be called from that thread; Cancel, the one call that may
// come from another thread, touches nothing.
#pragma once

#include <jni.h>

#include "composer/stream/IOutputStream.h"

namespace VelmoraPDLComposer {
namespace DataStream {

class JNI_OutputStream : public IOutputStream {
  public:
    // Holds a global reference to `javaStream` and looks up its methods.
    // When the class or a method cannot be found, or the object is not an
    // IVPSOutputStream, the calls that need them answer false.
    JNI_OutputStream(JNIEnv* env, jobject& javaStream);
    // Closes a stream that is still held. When the last flush failed the
    // Java stream is not closed, but the global reference is released.
    ~JNI_OutputStream() override;

    // True only when the Java method answers true and threw nothing.
    bool Open() override;
    bool IsConnect() const override;
    // Sends the buffer through the Java write; on failure (false, or an
    // exception) the bytes stay buffered.
    bool Flush() override;
    // Flushes, then calls the Java close and releases the stream. A failed
    // flush answers false and keeps the stream; otherwise the answer is true,
    // whatever the Java close did. Closing a closed stream answers true,
    // unless bytes were written after the close (they cannot be sent).
    bool Close() override;

  private:
    // Calls a "()Z" method and answers true only for true without exception.
    bool CallBooleanNoArgs(jmethodID method) const;

    jobject m_javaStream;         // global reference, null once closed
    JNIEnv* m_env;                // environment of the creating thread
    jmethodID m_writeMethod;      // write([BI)Z
    jmethodID m_isConnectMethod;  // isConnect()Z
    jmethodID m_openMethod;       // open()Z
    jmethodID m_closeMethod;      // close()Z
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
