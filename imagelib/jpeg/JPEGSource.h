// The library's source manager over an IOStream: input is read in blocks of
// 4096 bytes into a buffer from the library's permanent pool. The stream is
// neither closed nor rewound when the library is done with it.
#pragma once

#include "imagelib/io/IOStream.h"
#include "imagelib/jpeg/JPEGLib.h"

namespace LumImgLib {

struct JpegSourceMgr {
    jpeg_source_mgr pub;  // the library's manager
    IOStream* stream;     // the input, not owned
    JOCTET* buffer;       // 4096 bytes from the permanent pool
    bool startOfFile;     // nothing has been read yet: an empty read is an empty file
};

// Installs the source manager on `info` (allocated once per library object)
// reading from `stream`. A failed read is the library error 37; an empty
// file is 43; a file that ends early gets the warning 123 and a fake
// end-of-image marker, so the library finishes the image with what it has.
void SetJPEGSource(jpeg_decompress_struct* info, IOStream* stream);

}  // namespace LumImgLib
