// The Android log tag under which the composer reports its diagnostics, all
// at error priority.
#pragma once

#include <android/log.h>

namespace VelmoraPDLComposer {

constexpr const char kNativeLogTag[] = "PDLComposer_native";

}  // namespace VelmoraPDLComposer

// Logs one formatted line at error priority under the composer's tag.
#define VPC_LOGE(...) __android_log_print(ANDROID_LOG_ERROR, ::VelmoraPDLComposer::kNativeLogTag, __VA_ARGS__)
