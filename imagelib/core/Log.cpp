/*
 * Builds each log line once as a single string and sends it to up to two sinks, a file and
 * standard error, which share the state set up by the first Init and torn down by the last Deinit.
 * A counter pairs those calls, so nested users keep the log open. The sinks are independent: a
 * failed file does not stop the echo.
 */
#include "imagelib/core/Log.h"

#include <cstdint>
#include <cstdio>

namespace LumImgLib {

std::ofstream g_log;
bool g_stderr_log = false;

namespace {
uint32_t g_initCount = 0;  // Init calls not yet matched by Deinit

const char* LevelWord(LogLevel level) {
    switch (level) {
        case LogLevelError:
            return "[ERROR] ";
        case LogLevelWarn:
            return "[WARN] ";
        case LogLevelDebug:
            return "[DEBUG] ";
        case LogLevelTrace:
            return "[TRACE] ";
    }
    return "";
}
}  // namespace

bool Init(const std::string& logPath, bool stderrLog) {
    if (g_initCount++ == 0) {
        // Error bits left from an earlier cycle would otherwise linger in the reused stream.
        g_log.clear();
        g_log.open(logPath.c_str(), std::ios::out | std::ios::binary | std::ios::trunc);
        if (!g_log.is_open()) g_log.setstate(std::ios::failbit);
        g_stderr_log = stderrLog;
        LogDebug("Init", "Initialized");
    }
    return true;
}

void Deinit() {
    if (g_initCount == 0) return;
    if (--g_initCount == 0) {
        // Logged before the close and the echo reset, so that this last line still reaches both
        // sinks.
        LogDebug("Deinit", "Deinitialized");
        g_log.close();
        g_stderr_log = false;
    }
}

void Log(LogLevel level, const char* name, const std::string& message) {
    std::string line = LevelWord(level);
    line += name != nullptr ? name : "";
    line += ": ";
    line += message;
    line += "\n";
    // After a failed write good() stays false, so later lines skip the file until a new first
    // Init.
    if (g_log.is_open() && g_log.good()) {
        g_log.write(line.data(), static_cast<std::streamsize>(line.size()));
        g_log.flush();
    }
    if (g_stderr_log) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace LumImgLib
