/*
 * Gates reads, writes, seeks and tells on flags fixed at construction, then hands them to virtual
 * hooks. The default hooks for these four refuse, so a derived stream overrides just what it
 * supports. Two helpers complete the class: one computes a seek target without touching a stream,
 * the other measures a stream by moving it to its end and back.
 */
#include "imagelib/io/IOStream.h"

#include <limits>

namespace LumImgLib {

IOStream::IOStream(bool r, bool w, bool s) : readable(r), writable(w), seekable(s) {}

bool IOStream::read(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) {
    // Cleared before the checks, so a refused read also reports 0 bytes.
    bytesRead = 0;
    if (!readable || (buffer == nullptr && length != 0)) return false;
    return doRead(buffer, length, bytesRead);
}

bool IOStream::write(const uint8_t* data, uint32_t length) {
    if (!writable || (data == nullptr && length != 0)) return false;
    return doWrite(data, length);
}

bool IOStream::seek(SeekPivot pivot, int32_t offset) {
    return seekable && doSeek(pivot, offset);
}

bool IOStream::tell(uint32_t& position) {
    return seekable && doTell(position);
}

bool IOStream::size(uint32_t& size) {
    // No flag is tested here: doSize is virtual, and the generic form tests seekable itself.
    return doSize(size);
}

bool IOStream::flush() {
    return doFlush();
}

bool IOStream::doRead(uint8_t*, uint32_t, uint32_t&) {
    return false;
}
bool IOStream::doWrite(const uint8_t*, uint32_t) {
    return false;
}
bool IOStream::doSeek(SeekPivot, int32_t) {
    return false;
}
bool IOStream::doTell(uint32_t&) {
    return false;
}
bool IOStream::doFlush() {
    return true;
}

bool IOStream::SeekTarget(SeekPivot pivot, int32_t offset, uint32_t position, uint32_t size,
                          uint32_t& target) {
    int64_t base = 0;
    switch (pivot) {
        case SeekBegin:
            base = 0;
            break;
        case SeekCurrent:
            base = position;
            break;
        case SeekEnd:
            base = size;
            break;
        default:
            return false;
    }
    // 64 bits hold every possible sum: position 10 with offset -20 gives -10, which becomes 0,
    // while 4294967295 with offset 1 is refused and leaves target unchanged.
    int64_t result = base + offset;
    if (result < 0) result = 0;
    if (result > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) return false;
    target = static_cast<uint32_t>(result);
    return true;
}

bool IOStream::doSize(uint32_t& size) {
    if (!seekable) return false;
    uint32_t saved = 0;
    if (!doTell(saved)) return false;
    if (!doSeek(SeekEnd, 0)) return false;
    const bool told = doTell(size);
    // Always try to go back, even when the size could not be read. The saved
    // position may lie past 2 GiB, beyond one signed seek offset.
    bool back = doSeek(SeekBegin, 0);
    uint32_t left = saved;
    // A saved position of 3000000000 takes two steps, 2147483647 and then 852516353.
    while (back && left > 0) {
        const int32_t step = left > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(left);
        back = doSeek(SeekCurrent, step);
        left -= static_cast<uint32_t>(step);
    }
    return told && back;
}

}  // namespace LumImgLib
