// Desktop implementation of the Android log: "P/TAG: text" lines on stderr,
// one for each line of a message, or one call of the installed sink.
#include <android/log.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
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

// Each line of the message gets the prefix, and a newline that ends the
// message starts no line of its own: no line on stderr is left without its
// prefix, so a reader can tell every log line from other output.
void WriteLines(int prio, const char* tag, const char* message) {
    const char letter = PriorityLetter(prio);
    const char* line = message;
    for (;;) {
        const char* end = std::strchr(line, '\n');
        const int length =
            end != nullptr ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        std::fprintf(stderr, "%c/%s: %.*s\n", letter, tag, length, line);
        if (end == nullptr || end[1] == '\0') break;
        line = end + 1;
    }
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
        WriteLines(prio, tag, message);
    }
    return needed;
}

extern "C" void vpc_android_log_set_sink(vpc_android_log_sink sink, void* context) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = sink;
    g_sinkContext = context;
}
