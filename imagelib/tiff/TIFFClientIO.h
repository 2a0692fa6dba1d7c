// The client IO procedures through which libtiff reads and writes an
// IOStream, and the silent error and warning handlers, shared by the TIFF
// decoder and the TIFF encoder. The client handle given to TIFFClientOpen is
// the IOStream itself; a null handle makes every procedure fail, which is how
// an aborted encoder keeps libtiff from writing anything more (see
// TIFFEncoder.cpp).
//
// libtiff 4 passes sizes as the signed tmsize_t and offsets as the 64-bit
// toff_t; the streams of the library are addressed with 32 bits, so offsets
// beyond that fail instead of wrapping.
//
// This header is internal to imagelib/tiff: it includes <tiffio.h>, and two of
// its names (TIFFCloseProc, TIFFSizeProc) are also libtiff's type names in the
// global namespace, so callers name them with LumImgLib::.
#pragma once

#include <tiffio.h>

#include <cstdarg>

namespace LumImgLib {

// -1 for a negative size or a null handle; otherwise reads until `size` bytes
// are in, the stream ends or it refuses a read, and answers the count.
tmsize_t TIFFReadDestination(thandle_t handle, void* buffer, tmsize_t size);
// Writes all `size` bytes and flushes; answers `size`, or -1 for a negative
// size, a null handle or a failed write or flush.
tmsize_t TIFFWriteDestination(thandle_t handle, void* buffer, tmsize_t size);
// whence 1 (SEEK_CUR) seeks from the current position, 2 (SEEK_END) from the
// end, anything else from the beginning. Answers the new position, or
// (toff_t)-1 when the seek or the tell after it fails, or the target lies
// outside the stream's 32-bit range.
toff_t TIFFSeekStream(thandle_t handle, toff_t offset, int whence);
// 0; the stream stays open, its owner closes it.
int TIFFCloseProc(thandle_t handle);
// The stream's size, or 0 when it is not known.
toff_t TIFFSizeProc(thandle_t handle);

// The handlers that swallow libtiff's messages.
void TIFFErrorHandlerProc(const char* module, const char* format, va_list args);
void TIFFErrorHandlerExtProc(thandle_t handle, const char* module, const char* format, va_list args);

// Installs the four silent handlers (error and warning, plain and extended).
// These are process-wide settings of libtiff; repeating them is harmless.
void InstallSilentTIFFHandlers();

// TIFFClientOpen over `stream` with the procedures above ("r" or "w" modes).
TIFF* OpenTIFFStream(const char* name, const char* mode, thandle_t stream);

}  // namespace LumImgLib
