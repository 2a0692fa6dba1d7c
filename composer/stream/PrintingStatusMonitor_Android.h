// The status monitor that forwards every notification to the application's
// Java status monitor (com/vlm/print/lumeryx/PrintingStatusMonitor,
// Notify(int, int)). Called only from the thread that made it.
#pragma once

#include <jni.h>

#include "composer/stream/IPrintingStatusMonitor.h"

namespace VelmoraPDLComposer {
namespace DataStream {

class PrintingStatusMonitor_Android : public IPrintingStatusMonitor {
  public:
    // Holds a global reference to `javaMonitor` and looks up Notify. When
    // the class or the method is missing, or the object is of another
    // class, notifications are dropped.
    PrintingStatusMonitor_Android(JNIEnv* env, jobject& javaMonitor);
    ~PrintingStatusMonitor_Android() override;

    // Calls the Java Notify with the type's number and the value, both as
    // Java ints; an exception it throws is described and cleared.
    void Notify(const Enum_PrintingStatusType& type, long value) override;

  private:
    jobject m_javaMonitor;     // global reference
    JNIEnv* m_env;             // environment of the creating thread
    jmethodID m_notifyMethod;  // Notify(II)V
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
