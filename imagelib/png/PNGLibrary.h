// The PNG decoder's glue to libpng: the error record whose jump buffer the
// library's error exit returns to, the read callback over an IOStream, and
// the header reading shared by init and the transformation checks.
//
// libpng reports fatal errors by calling PNGErrorFunc, which never returns:
// it jumps back to the operation that armed `jumpBuffer`. Every function that
// arms it holds no locals with destructors, so the jump skips nothing.
#pragma once

#include <png.h>

#include <csetjmp>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/Status.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

struct PNGError {
    jmp_buf jumpBuffer;  // armed by the operation that is calling the library
    Status status;       // answered after a jump: 1 library error, 4 read failure, 5 stream ended early
};

// A read structure whose error pointer is `error`, with the error and warning
// functions below. Null when the library cannot create one.
png_structp PNGCreateReadStruct(PNGError& error);

// Sets the error record's status, then raises a library error (no return).
[[noreturn]] void PNGThrow(png_structp png, Status status, const char* message);

// The image description from the header: before the transformations
// (`adjusted` false: a palette image is RGB) or after them (`adjusted` true:
// a palette cannot remain). False, with a log line, for a colour type, bit
// depth or interlace type the decoder does not take.
bool PNGGetImageInfo(png_structp png, png_infop info, bool adjusted, ImageInfo& out, bool& interlaced);

// The library reads the file from `stream` through PngReadCallback.
void SetPNGSource(png_structp png, IOStream* stream);

void PngReadCallback(png_structp png, png_bytep data, png_size_t length);
[[noreturn]] void PNGErrorFunc(png_structp png, png_const_charp message);
void PNGWarningFunc(png_structp png, png_const_charp message);

}  // namespace LumImgLib
