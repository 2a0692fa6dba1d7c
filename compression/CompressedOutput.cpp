/*
 * Manages one malloc buffer in two ways: reserving replaces it and loses its contents, while the
 * byte sink grows it and keeps them. Both stop at INT_MAX because sizes are ints. A failed append
 * only sets a flag, to be checked after coding.
 */
#include "compression/CompressedOutput.h"

#include <climits>
#include <cstdlib>
#include <cstring>

bool reserveCompressedOutput(tCompressedOutput* out, int64_t minCapacity) {
    if (minCapacity <= out->capacity) return true;
    std::free(out->buffer);
    // Cleared before anything can fail, so a false return leaves an empty output that can be
    // reserved again.
    out->buffer = nullptr;
    out->capacity = 0;
    out->size = 0;
    if (minCapacity > INT_MAX) return false;
    out->buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(minCapacity)));
    if (out->buffer == nullptr) return false;
    out->capacity = static_cast<int>(minCapacity);
    return true;
}

void resetCompressedOutput(tCompressedOutput* out) {
    out->size = 0;
    out->overflow = false;
}

void releaseCompressedOutput(tCompressedOutput* out) {
    std::free(out->buffer);
    out->buffer = nullptr;
    out->size = 0;
    out->capacity = 0;
}

namespace {

// Doubles the buffer (at least 4096 bytes), keeping what it holds.
bool growKeepingContents(tCompressedOutput* out) {
    if (out->capacity == INT_MAX) return false;
    // Capacity 100 becomes 4096 and 3000 becomes 6000; the 64-bit product cannot overflow before
    // the clamp.
    int64_t wanted = out->capacity < 2048 ? 4096 : int64_t{out->capacity} * 2;
    if (wanted > INT_MAX) wanted = INT_MAX;
    auto* grown = static_cast<unsigned char*>(std::realloc(out->buffer, static_cast<size_t>(wanted)));
    // A failed realloc leaves the old block allocated, so buffer must keep pointing to it.
    if (grown == nullptr) return false;
    out->buffer = grown;
    out->capacity = static_cast<int>(wanted);
    return true;
}

}  // namespace

void appendCompressedByte(unsigned char byte, void* user) {
    auto* out = static_cast<tCompressedOutput*>(user);
    if (out == nullptr) return;
    if (out->size >= out->capacity && !growKeepingContents(out)) {
        out->overflow = true;
        return;
    }
    out->buffer[out->size++] = byte;
}
