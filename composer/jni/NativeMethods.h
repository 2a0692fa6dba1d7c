// The eleven native methods of com/vlm/print/lumeryx/PDLComposer, which the
// load hook registers. generatePDLData prints one job and cancelJob stops
// it (JobNatives.cpp); the frame methods work on the one process-wide
// layout calculator that the application queries for N-up frame geometry
// before printing (FrameLayoutNatives.cpp).
#pragma once

#include <jni.h>

namespace VelmoraPDLComposer {
namespace JNI {

// 1 when the job was printed, 0 otherwise (a refused job after status 7/2).
jint generatePDLData(JNIEnv* env, jobject thiz, jobject options, jobject pageData, jobject outputStream,
                     jobject statusMonitor);
// Cancels the running job, or the next one when none runs.
void cancelJob(JNIEnv* env, jobject thiz);

// Starts a fresh calculator for the sheet (width, height, left, top, right,
// bottom margins).
void setMediaSize(JNIEnv* env, jobject thiz, jdouble width, jdouble height, jdouble left, jdouble top,
                  jdouble right, jdouble bottom);
// These answer false, -1 or -1.0 before the first setMediaSize and for
// what the calculator refuses.
jboolean setNup(JNIEnv* env, jobject thiz, jint n, jdouble margin, jboolean upAndRight);
jboolean setFrameSize(JNIEnv* env, jobject thiz, jdouble width, jdouble height, jdouble margin);
jint getFrameCnt(JNIEnv* env, jobject thiz);
jdouble getFrameWidth(JNIEnv* env, jobject thiz);
jdouble getFrameHeight(JNIEnv* env, jobject thiz);
jdouble getFramePosX(JNIEnv* env, jobject thiz, jint index);
jdouble getFramePosY(JNIEnv* env, jobject thiz, jint index);
jboolean getFrameRotate(JNIEnv* env, jobject thiz, jint index);

}  // namespace JNI
}  // namespace VelmoraPDLComposer
