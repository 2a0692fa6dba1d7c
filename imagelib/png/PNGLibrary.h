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
    // answered after a jump: 1 library error, 3 image larger than the
    // buffer limit, 4 read failure, 5 stream ended early
    Status status;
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

// Before the header is read: the ancillary chunks the decoder never reads
// (text, palettes of suggestions, calibrations, Exif, ...) are skipped
// unread, since libpng would otherwise allocate and clear whatever their
// length field claims before it finds the file ends; what libpng may
// allocate for one chunk (decompressed profiles and the like) is capped at
// `bufferLimit`, and so is the image width, as a row of one byte a pixel,
// the narrowest the decoder delivers, must fit it. A width past the limit
// makes the header fail with 3. A limit of 0 leaves libpng's own limits.
void LimitPNGAllocations(png_structp png, uint32_t bufferLimit);

void PngReadCallback(png_structp png, png_bytep data, png_size_t length);
[[noreturn]] void PNGErrorFunc(png_structp png, png_const_charp message);
void PNGWarningFunc(png_structp png, png_const_charp message);

}  // namespace LumImgLib
