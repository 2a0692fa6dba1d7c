// File-name building and trace sinks.
#include "colour/VCMSPath.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared by both name builders. The destination is emptied before the other checks, so each later
// refusal leaves an empty string, and the path is copied only once its full length is known.
int BuildName(const char* directory, const char* middle, const char* name, const char* suffix,
              char* destination, size_t size) {
    if (destination == nullptr || size == 0) return 0;
    destination[0] = '\0';
    if (directory == nullptr || directory[0] == '\0' || name == nullptr) return 0;
    std::string path = directory;
    if (path.back() != '/') path += '/';
    if (middle != nullptr) path += middle;
    path += name;
    path += suffix;
    // Equality is refused too, because the terminating zero needs a byte: 511 characters fit a
    // 512-byte buffer, 512 do not.
    if (path.size() >= size) return 0;
    std::memcpy(destination, path.c_str(), path.size() + 1);
    return 1;
}

}  // namespace

int MakeSubLibraryFullname(const char* directory, const char* /*prefix*/, const char* name, char* destination,
                           size_t size) {
    // A null name is replaced here only to build the string; the call below passes null on, so
    // BuildName refuses it instead of producing "libvcms.so".
    const std::string library = std::string("libvcms") + (name != nullptr ? name : "");
    return BuildName(directory, nullptr, name != nullptr ? library.c_str() : nullptr, ".so", destination,
                     size);
}

int MakeSubDataFileFullname(const char* directory, const char* prefix, const char* name, char* destination,
                            size_t size) {
    return BuildName(directory, prefix, name, "", destination, size);
}

void DebugMsg(const char* /*format*/, ...) {}

// The limit applies to the format, not to the expanded text. The line feed joins the format so
// that one vfprintf call writes both.
void PostMsg(const char* format, ...) {
    if (format == nullptr || std::strlen(format) > 1022) return;
    const std::string line = std::string(format) + "\n";
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, line.c_str(), args);
    va_end(args);
}
