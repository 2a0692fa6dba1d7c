// The frame-layout methods. They may come on any Java thread, so the one
// calculator is only ever read, replaced or used inside the layout lock;
// its pointer, too, is read there, never before.
#include <new>

#include "composer/jni/JniGlobals.h"
#include "composer/jni/NativeMethods.h"
#include "composer/layout/LayoutCalculator.h"

namespace VelmoraPDLComposer {
namespace JNI {

namespace {

using PDLComposer::LayoutCalculator;

// Made by the first setMediaSize, replaced by each later one; guarded by
// g_layoutLock.
LayoutCalculator* g_frameLayout = nullptr;

// Runs `use` on the calculator inside the layout lock; `none` without one.
template <typename T, typename Use>
T WithLayout(JNIEnv* env, T none, Use use) {
    JavaMonitor lock(env, g_layoutLock);
    if (!lock.Entered() || g_frameLayout == nullptr) return none;
    return use(*g_frameLayout);
}

struct FrameInfo {
    double x;
    double y;
    int rotated;
};

// Frame `index` of the layout; false when there is none of that index.
bool GetFrame(JNIEnv* env, jint index, FrameInfo& frame) {
    if (index < 0) return false;
    return WithLayout(env, false, [&](LayoutCalculator& layout) {
        return layout.GetFrameInfo(static_cast<uint32_t>(index), frame.x, frame.y, frame.rotated) != 0;
    });
}

}  // namespace

void setMediaSize(JNIEnv* env, jobject, jdouble width, jdouble height, jdouble left, jdouble top,
                  jdouble right, jdouble bottom) {
    JavaMonitor lock(env, g_layoutLock);
    if (!lock.Entered()) return;
    delete g_frameLayout;
    g_frameLayout = new (std::nothrow) LayoutCalculator();
    if (g_frameLayout != nullptr) g_frameLayout->SetMediaSize(width, height, left, top, right, bottom);
}

jboolean setNup(JNIEnv* env, jobject, jint n, jdouble margin, jboolean upAndRight) {
    const int direction = upAndRight == JNI_TRUE ? 1 : 0;
    return WithLayout(env, JNI_FALSE, [&](LayoutCalculator& layout) -> jboolean {
        return layout.SetNup(n, margin, direction) != 0 ? JNI_TRUE : JNI_FALSE;
    });
}

jboolean setFrameSize(JNIEnv* env, jobject, jdouble width, jdouble height, jdouble margin) {
    return WithLayout(env, JNI_FALSE, [&](LayoutCalculator& layout) -> jboolean {
        return layout.SetFrameSize(width, height, margin) != 0 ? JNI_TRUE : JNI_FALSE;
    });
}

jint getFrameCnt(JNIEnv* env, jobject) {
    return WithLayout(env, jint{-1},
                      [](LayoutCalculator& layout) -> jint { return layout.GetFrameCntInMedia(); });
}

jdouble getFrameWidth(JNIEnv* env, jobject) {
    return WithLayout(env, jdouble{-1.0},
                      [](LayoutCalculator& layout) -> jdouble { return layout.GetFrameWidth(); });
}

jdouble getFrameHeight(JNIEnv* env, jobject) {
    return WithLayout(env, jdouble{-1.0},
                      [](LayoutCalculator& layout) -> jdouble { return layout.GetFrameHeight(); });
}

jdouble getFramePosX(JNIEnv* env, jobject, jint index) {
    FrameInfo frame{};
    return GetFrame(env, index, frame) ? frame.x : -1.0;
}

jdouble getFramePosY(JNIEnv* env, jobject, jint index) {
    FrameInfo frame{};
    return GetFrame(env, index, frame) ? frame.y : -1.0;
}

jboolean getFrameRotate(JNIEnv* env, jobject, jint index) {
    // "None" is false here: Java reads any non-zero jboolean as true.
    FrameInfo frame{};
    return GetFrame(env, index, frame) && frame.rotated == 1 ? JNI_TRUE : JNI_FALSE;
}

}  // namespace JNI
}  // namespace VelmoraPDLComposer
