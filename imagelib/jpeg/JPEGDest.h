// The library's destination manager over an IOStream: compressed bytes are
// gathered in a 4096-byte buffer from the library's image pool and written
// to the stream block by block. Only jpeg_finish_compress writes the last,
// partial block and flushes the stream; a compression that is destroyed
// without finishing leaves those bytes unwritten.
#pragma once

#include "imagelib/io/IOStream.h"
#include "imagelib/jpeg/JPEGLib.h"

namespace LumImgLib {

struct JpegDestMgr {
    jpeg_destination_mgr pub;  // the library's manager
    IOStream* stream;          // the output, not owned
    JOCTET* buffer;            // 4096 bytes from the image pool, set up by the init callback
};

// Installs the destination manager on `info` (allocated once per library
// object) writing to `stream`. A failed write or flush is the library error
// 38 (JERR_FILE_WRITE).
void SetJPEGDest(jpeg_compress_struct* info, IOStream* stream);

}  // namespace LumImgLib
