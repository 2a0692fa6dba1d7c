// The choice of the plain loops for tests; off unless a test turns it on.
#include "colour/VCMSTestHooks.h"

namespace vcms_internal {

namespace {
bool g_fPlainLoops = false;
}

void UsePlainLoops(bool plain) {
    g_fPlainLoops = plain;
}

bool PlainLoops() {
    return g_fPlainLoops;
}

}  // namespace vcms_internal
