// Desktop implementation of the Android log: one "P/TAG: message" line per
// call on stderr, or one call of the installed sink.
#include <android/log.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

std::mutex g_sinkMutex;
vpc_android_log_sink g_sink = nullptr;
void* g_sinkContext = nullptr;

char PriorityLetter(int prio) {
    static const char kLetters[] = "??VDIWEFS";
    if (prio < ANDROID_LOG_UNKNOWN || prio > ANDROID_LOG_SILENT) return '?';
    return kLetters[prio];
}

}  // namespace

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    if (fmt == nullptr) return -1;
    if (tag == nullptr) tag = "";

    char small[512];
    va_list args;
    va_start(args, fmt);
    int needed = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    if (needed < 0) return needed;

    std::vector<char> large;
    const char* message = small;
    if (static_cast<size_t>(needed) >= sizeof small) {
        large.resize(static_cast<size_t>(needed) + 1);
        va_start(args, fmt);
        std::vsnprintf(large.data(), large.size(), fmt, args);
        va_end(args);
        message = large.data();
    }

    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink != nullptr) {
        g_sink(prio, tag, message, g_sinkContext);
    } else {
        std::fprintf(stderr, "%c/%s: %s\n", PriorityLetter(prio), tag, message);
    }
    return needed;
}

extern "C" void vpc_android_log_set_sink(vpc_android_log_sink sink, void* context) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = sink;
    g_sinkContext = context;
}
