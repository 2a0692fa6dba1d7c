/*
 * A small stand-in for the Android log on a desktop machine. The composer
 * logs through __android_log_print only; here each line of a message
 * becomes one line "P/TAG: text" on the standard error stream, where P is
 * the priority's letter (a newline that ends the message adds no empty
 * line). Tests can install a sink that receives whole messages instead.
 */
#ifndef VPC_PLATFORM_ANDROID_LOG_H
#define VPC_PLATFORM_ANDROID_LOG_H

#ifdef __cplusplus
extern "C" {
#endif

/* Priorities, in rising order of importance. */
typedef enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT,
    ANDROID_LOG_VERBOSE,
    ANDROID_LOG_DEBUG,
    ANDROID_LOG_INFO,
    ANDROID_LOG_WARN,
    ANDROID_LOG_ERROR,
    ANDROID_LOG_FATAL,
    ANDROID_LOG_SILENT
} android_LogPriority;

/* Formats one message and hands it to the sink (stderr by default).
 * Answers the number of bytes of the message, or a negative value when
 * formatting failed. */
int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

/* Receives one finished message; `context` is what was given at install. */
typedef void (*vpc_android_log_sink)(int prio, const char* tag, const char* message, void* context);

/* Installs a sink for every later message; a null sink restores stderr.
 * Not for use while other threads log. */
void vpc_android_log_set_sink(vpc_android_log_sink sink, void* context);

#ifdef __cplusplus
}
#endif

#endif /* VPC_PLATFORM_ANDROID_LOG_H */
