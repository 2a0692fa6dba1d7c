/*
 * Chooses the compressor class by the stream flag; nothrow new yields null where plain new would
 * throw.
 */
#include "compression/CompressorFactory.h"

#include <new>

#include "compression/BufferedCompressor.h"
#include "compression/StreamCompressor.h"

ICompressor* CompressorFactory::create(CompMode mode, bool stream, int bitsPerPixel) {
    if (stream) return new (std::nothrow) StreamCompressor(mode, bitsPerPixel);
    return new (std::nothrow) BufferedCompressor(mode, bitsPerPixel);
}
