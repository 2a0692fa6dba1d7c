// Captures the Android log lines written while an instance lives, so tests
// can check what the library reported.
#pragma once

#include <android/log.h>

#include <mutex>
#include <string>
#include <vector>

namespace vpc_test {

struct LogLine {
    int priority;
    std::string tag;
    std::string message;
};

class LogCapture {
public:
    LogCapture() { vpc_android_log_set_sink(&LogCapture::Sink, this); }
    ~LogCapture() { vpc_android_log_set_sink(nullptr, nullptr); }
    // A copy would hold an address that was never registered as the sink's context, and its
    // destructor would still clear the sink for the original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy made under the lock, so a caller can walk it while Sink appends more lines.
    std::vector<LogLine> Lines() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Matches a case-sensitive substring of a single message; tags and priorities are not
    // searched.
    bool Contains(const std::string& text) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const LogLine& l : m_lines)
            if (l.message.find(text) != std::string::npos) return true;
        return false;
    }

private:
    // Static, so the instance comes back through `context`, the `this` given at registration.
    static void Sink(int prio, const char* tag, const char* message, void* context) {
        auto* self = static_cast<LogCapture*>(context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.push_back({prio, tag, message});
    }
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

}  // namespace vpc_test
