// Creates the compressor a VPL version filter asks for.
#ifndef COMPRESSION_COMPRESSORFACTORY_H
#define COMPRESSION_COMPRESSORFACTORY_H

#include "compression/ICompressor.h"

class CompressorFactory {
  public:
    // A new StreamCompressor when `stream` is true, else a new
    // BufferedCompressor; the caller owns and deletes it. Null when memory
    // runs out.
    static ICompressor* create(CompMode mode, bool stream, int bitsPerPixel);
};

#endif  // COMPRESSION_COMPRESSORFACTORY_H
