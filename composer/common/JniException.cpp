#include "composer/common/JniException.h"

namespace VelmoraPDLComposer {
namespace Common {
namespace Util {

bool DescribeAndClearException(JNIEnv* env) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

}  // namespace Util
}  // namespace Common
}  // namespace VelmoraPDLComposer
