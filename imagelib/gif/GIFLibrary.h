// The GIF decoder's glue to giflib: opening over an IOStream, the error
// texts and their Status, and the holder that closes a half-opened file.
// Every function here that calls giflib expects g_gif_mutex to be held.
#pragma once

#include <gif_lib.h>

#include "imagelib/core/Noncopyable.h"
#include "imagelib/core/Status.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

// Opens the file over `stream` (the handle's user data). Null on failure,
// with the library's code in `error`.
GifFileType* DGIFOpen(IOStream* stream, int& error);

// Reads up to `length` bytes from the handle's stream; the count read, or 0
// when the stream refuses.
int GifReadCallback(GifFileType* gif, GifByteType* buffer, int length);

// Static text of a library code; "Undefined" for an unknown one.
const char* GIFErrorToString(int code);
// I/O-like codes give 4, format codes 5, out of memory 1 (also unknown codes).
Status TranslateGIFError(int code);

// Owns a handle while the file is being opened; closes it unless released.
class DGIFFileHolder : private Noncopyable {
  public:
    explicit DGIFFileHolder(GifFileType* handle) : gif(handle) {}
    ~DGIFFileHolder();
    GifFileType* get() const { return gif; }
    GifFileType* release() {
        GifFileType* handle = gif;
        gif = nullptr;
        return handle;
    }

  private:
    GifFileType* gif;
};

}  // namespace LumImgLib
