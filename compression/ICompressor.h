// The interface through which the VPL version filters compress band planes
// without knowing the method.
#ifndef COMPRESSION_ICOMPRESSOR_H
#define COMPRESSION_ICOMPRESSOR_H

#include "compression/CompMode.h"

// `width` is in pixels; a row holds (width x bits per pixel + 7) / 8 bytes
// and rows follow each other without gaps.
class ICompressor {
  public:
    virtual ~ICompressor() {}

    // Prepares for a page (streaming) or does nothing (buffered).
    virtual bool init(int width, int lines, int capacity) = 0;
    // Ends the page; a streaming compressor's last bytes are then in the output.
    virtual bool finalize() = 0;
    // Compresses `lines` rows into the output buffer and answers the mode
    // used, or a negative COMP_ERR_* code with an empty output.
    virtual int compress(const unsigned char* rows, int width, int lines) = 0;
    // The output and its valid size; valid until the next compress,
    // clearCompressedBuf, finalize or destruction.
    virtual unsigned char* getCompressedBuf() = 0;
    virtual int getCompressedSize() = 0;
    virtual bool clearCompressedBuf() = 0;
    // True for the properties this kind of compressor takes.
    virtual bool setProperty(enumCompProperty property, int value) = 0;
    virtual int getBitsPerPixel() = 0;
};

#endif  // COMPRESSION_ICOMPRESSOR_H
