/*
 * Connects giflib to the library's streams and status codes. Opening registers the read callback
 * with the stream as user data, and giflib then pulls its bytes through that callback. Error texts
 * and statuses come from one table, so the two lookups agree on which codes are known.
 */
#include "imagelib/gif/GIFLibrary.h"

#include <string>

#include "imagelib/core/Log.h"
#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

int GifReadCallback(GifFileType* gif, GifByteType* buffer, int length) {
    if (gif == nullptr || length <= 0) return 0;
    // This is the pointer DGIFOpen handed over. The handle does not own it, so the stream must
    // outlive the handle.
    IOStream* stream = static_cast<IOStream*>(gif->UserData);
    uint32_t got = 0;
    if (!ReadFully(*stream, buffer, static_cast<uint32_t>(length), got)) return 0;
    // May be less than length at the end of the data; giflib compares the count with what it asked
    // for.
    return static_cast<int>(got);
}

GifFileType* DGIFOpen(IOStream* stream, int& error) {
    error = 0;
    return DGifOpen(stream, GifReadCallback, &error);
}

namespace {
struct GIFErrorEntry {
    int code;
    const char* text;
    Status status;
};

// A code missing here reads as "Undefined" and StatusUnknownError, so a new code needs its text
// and status in one entry.
const GIFErrorEntry g_gif_errors[] = {
    {D_GIF_ERR_OPEN_FAILED, "Failed to open given file", StatusIOError},
    {D_GIF_ERR_READ_FAILED, "Failed to Read from given file", StatusIOError},
    {D_GIF_ERR_NOT_GIF_FILE, "Given file is NOT GIF file", StatusBadFormat},
    {D_GIF_ERR_NO_SCRN_DSCR, "No Screen Descriptor detected", StatusBadFormat},
    {D_GIF_ERR_NO_IMAG_DSCR, "No Image Descriptor detected", StatusBadFormat},
    {D_GIF_ERR_NO_COLOR_MAP, "Neither Global Nor Local color map", StatusBadFormat},
    {D_GIF_ERR_WRONG_RECORD, "Wrong record type detected", StatusBadFormat},
    {D_GIF_ERR_DATA_TOO_BIG, "#Pixels bigger than Width * Height", StatusBadFormat},
    {D_GIF_ERR_NOT_ENOUGH_MEM, "Fail to allocate required memory", StatusUnknownError},
    {D_GIF_ERR_CLOSE_FAILED, "Failed to close given file", StatusIOError},
    {D_GIF_ERR_NOT_READABLE, "Given file was not opened for read", StatusIOError},
    {D_GIF_ERR_IMAGE_DEFECT, "Image is defective, decoding aborted", StatusBadFormat},
    {D_GIF_ERR_EOF_TOO_SOON, "Image EOF detected, before image complete", StatusIOError},
};

const GIFErrorEntry* FindGIFError(int code) {
    for (const GIFErrorEntry& e : g_gif_errors)
        if (e.code == code) return &e;
    return nullptr;
}
}  // namespace

const char* GIFErrorToString(int code) {
    const GIFErrorEntry* e = FindGIFError(code);
    return e != nullptr ? e->text : "Undefined";
}

Status TranslateGIFError(int code) {
    const GIFErrorEntry* e = FindGIFError(code);
    return e != nullptr ? e->status : StatusUnknownError;
}

DGIFFileHolder::~DGIFFileHolder() {
    // Null after release(), when the new owner closes the file. A failed close can only be logged,
    // since a destructor returns no status.
    if (gif == nullptr) return;
    int error = 0;
    if (DGifCloseFile(gif, &error) != GIF_OK) {
        LogDebug("~DGIFFileHolder", "DGifCloseFile error: " + std::to_string(error));
    }
}

}  // namespace LumImgLib
