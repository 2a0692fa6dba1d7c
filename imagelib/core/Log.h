// The image library's log: one line per message, "<level word><name>: <text>\n",
// written to the file opened by the first Init and, when asked, echoed to the
// standard error stream. There is no filtering by level. The composers
// initialise the library with an empty path and no echo, so nothing is written
// in the shipped system; a build that wants the log passes a path.
//
// Init and Deinit are counted: the first Init opens the file, the matching last
// Deinit closes it. None of this is locked: one thread drives the library.
#pragma once

#include <fstream>
#include <string>

namespace LumImgLib {

enum LogLevel {
    LogLevelError,  // "[ERROR] "
    LogLevelWarn,   // "[WARN] "
    LogLevelDebug,  // "[DEBUG] "
    LogLevelTrace,  // "[TRACE] "
};

extern std::ofstream g_log;
extern bool g_stderr_log;

// Raises the count; only the first call opens `logPath` (binary, truncating)
// and takes the echo setting. A path that cannot be opened, the empty one
// included, leaves the file stream failed so lines reach at most stderr.
// Always true.
bool Init(const std::string& logPath, bool stderrLog);
// Lowers the count; the last call logs "Deinitialized", closes the file and
// clears the echo. Nothing without a matching Init.
void Deinit();

// `name` is the plain name of the operation that logs ("Init", "FileIOStream").
void Log(LogLevel level, const char* name, const std::string& message);

inline void LogError(const char* name, const std::string& message) {
    Log(LogLevelError, name, message);
}
inline void LogWarn(const char* name, const std::string& message) {
    Log(LogLevelWarn, name, message);
}
inline void LogDebug(const char* name, const std::string& message) {
    Log(LogLevelDebug, name, message);
}
inline void LogTrace(const char* name, const std::string& message) {
    Log(LogLevelTrace, name, message);
}

}  // namespace LumImgLib
