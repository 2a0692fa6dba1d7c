/*
 * Turns the base class's checked stream calls into C stdio calls on one FILE pointer. Each hook
 * tests that pointer first, so a failed open and a closed stream behave alike: the operation fails
 * without reaching stdio. Reads, writes, seeks and tells all work on the file's own position.
 */
#include "imagelib/io/FileIOStream.h"

#include <cstdint>
#include <limits>

#include "imagelib/core/Log.h"

namespace LumImgLib {

namespace {
const char* ModeString(FileIOStream::Mode mode) {
    switch (mode) {
        case FileIOStream::ModeRead:
            return "rb";
        case FileIOStream::ModeWrite:
            return "wb";
        // Like "wb", this mode creates the file or empties an existing one, so read-write access
        // starts with no data.
        default:
            return "w+b";
    }
}
}  // namespace

FileIOStream::FileIOStream(FILE* f, bool r, bool w, bool s) : IOStream(r, w, s), file(f), ownsFile(false) {}

FileIOStream::FileIOStream(const std::string& path, Mode mode, bool s)
    : IOStream((mode & 1) != 0, (mode & 2) != 0, s), file(nullptr), ownsFile(true) {
    const char* modeString = ModeString(mode);
    file = std::fopen(path.c_str(), modeString);
    if (file == nullptr) LogDebug("FileIOStream", "fopen(" + path + ", " + modeString + ") failed");
}

FileIOStream::~FileIOStream() {
    if (ownsFile && file != nullptr) std::fclose(file);
}

bool FileIOStream::close() {
    if (file == nullptr) return true;
    const bool ok = std::fclose(file) == 0;
    // Forgotten even when fclose fails: the FILE may not be used again either way, and the
    // destructor must not close it twice.
    file = nullptr;
    return ok;
}

bool FileIOStream::doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) {
    if (file == nullptr) return false;
    bytesRead = 0;
    while (bytesRead < length) {
        const size_t n = std::fread(buffer + bytesRead, 1, length - bytesRead, file);
        // A zero count is either the end of the file, a success with the bytes so far, or an
        // error; ferror tells them apart.
        if (n == 0) return std::ferror(file) == 0;
        bytesRead += static_cast<uint32_t>(n);
    }
    return true;
}

bool FileIOStream::doWrite(const uint8_t* data, uint32_t length) {
    if (file == nullptr) return false;
    if (length == 0) return true;
    // A short count is a failure, though part of the data may already have been written.
    return std::fwrite(data, 1, length, file) == length;
}

bool FileIOStream::doSeek(SeekPivot pivot, int32_t offset) {
    if (file == nullptr) return false;
    int origin = 0;
    switch (pivot) {
        case SeekBegin:
            origin = SEEK_SET;
            break;
        case SeekCurrent:
            origin = SEEK_CUR;
            break;
        case SeekEnd:
            origin = SEEK_END;
            break;
        default:
            return false;
    }
    return std::fseek(file, offset, origin) != -1;
}

bool FileIOStream::doTell(uint32_t& position) {
    if (file == nullptr) return false;
    const long p = std::ftell(file);
    // Positions are 32-bit in this interface; a larger file cannot be told.
    if (p < 0 || static_cast<unsigned long>(p) > std::numeric_limits<uint32_t>::max()) return false;
    position = static_cast<uint32_t>(p);
    return true;
}

bool FileIOStream::doFlush() {
    return file != nullptr && std::fflush(file) == 0;
}

}  // namespace LumImgLib
