// The output buffer that both compressors own, and the byte sink through
// which the JBIG encoder appends to it.
#ifndef COMPRESSION_COMPRESSEDOUTPUT_H
#define COMPRESSION_COMPRESSEDOUTPUT_H

#include <cstdint>

struct tCompressedOutput {
    unsigned char* buffer = nullptr;  // owned, malloc
    int size = 0;                     // valid bytes
    int capacity = 0;                 // bytes allocated
    bool overflow = false;            // a byte could not be stored since the last reset
};

// Makes the buffer hold at least `minCapacity` bytes. The buffer is replaced
// only when it must grow, and its contents are not kept. False (capacity 0)
// when the allocation fails or `minCapacity` exceeds what an int counts.
bool reserveCompressedOutput(tCompressedOutput* out, int64_t minCapacity);

// Empties the output and clears the overflow flag.
void resetCompressedOutput(tCompressedOutput* out);

// Frees the buffer.
void releaseCompressedOutput(tCompressedOutput* out);

// JBIG byte sink (`user` is a tCompressedOutput*): stores the byte at
// position `size`. A full buffer grows, keeping its contents; when it cannot,
// the byte is dropped and `overflow` is set, which the compressor reports as
// a failure.
void appendCompressedByte(unsigned char byte, void* user);

#endif  // COMPRESSION_COMPRESSEDOUTPUT_H
