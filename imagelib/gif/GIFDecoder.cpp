/*
 * Turns the first image of a GIF stream into rows of the destination format. Opening walks the
 * records up to the image descriptor and leaves the handle, colour map and background index in
 * Impl. Starting then picks the row converter and sizes the index row, which must happen before
 * rows are read. A line goes from giflib into the index row, and the converter takes it to the
 * caller's buffer or, for interlaced images, to a temporary stream. The sequential readers share
 * one row counter.
 */
#include "imagelib/gif/GIFDecoder.h"

#include <algorithm>
#include <new>
#include <vector>

#include "imagelib/codec/DecoderRestart.h"
#include "imagelib/core/Log.h"
#include "imagelib/gif/GIFLibrary.h"
#include "imagelib/gif/GIFLineConverters.h"
#include "imagelib/gif/Mutex.h"
#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

// For a height of 10 the passes visit rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9,
// so every row is written exactly once.
const uint32_t g_gif_interlaced_offsets[4] = {0, 4, 2, 1};
const uint32_t g_gif_interlaced_jumps[4] = {8, 8, 4, 2};

// State kept between calls. A non-null gif is owned here and is closed by doFinish; the size of
// indexRow is also the line length asked of giflib.
struct GIFDecoder::Impl {
    explicit Impl(const SharedPtr<IOStream>& s) : stream(s), gif(nullptr), rowsRead(0), convert(nullptr) {}

    SharedPtr<IOStream> stream;     // the input (shared)
    GifFileType* gif;               // the open file, or null
    uint32_t rowsRead;              // rows delivered or passed since the last start
    GIFLineConvertFunc convert;     // indices -> destination format
    std::vector<uint8_t> indexRow;  // one row of palette indices at the image width
    std::vector<uint8_t> destRow;   // one destination row for the interlaced path
    GifColorType colours[256];      // the image's colour map, padded with black
    uint8_t background = 0;         // the screen's background index

    // One line of indices; the background index stands where the library
    // writes nothing. Caller holds g_gif_mutex.
    bool getLine() {
        std::fill(indexRow.begin(), indexRow.end(), background);
        return DGifGetLine(gif, indexRow.data(), static_cast<int>(indexRow.size())) == GIF_OK;
    }
    void logLineError(const char* name) const {
        LogDebug(name, std::string("DGifGetLineByte error: ") + GIFErrorToString(gif->Error));
    }
};

GIFDecoder::GIFDecoder(const SharedPtr<IOStream>& stream) : impl(new Impl(stream)) {}

GIFDecoder::~GIFDecoder() {
    finish();
    doFinish();
    delete impl;
}

// Success overwrites impl->gif without looking at it, so an open handle must be closed first, as
// resetDecoder does. Failure leaves it as it was.
Status GIFDecoder::initDecoder(ImageInfo& info, bool& interlaced) {
    const char* name = "initDecoder";
    if (!impl->stream) return StatusIOError;
    // The lock is declared before the holder, so on an early return the holder is destroyed first
    // and closes the file while the mutex is still held.
    MutexLock lock(g_gif_mutex);
    int openError = 0;
    DGIFFileHolder holder(DGIFOpen(impl->stream.get(), openError));
    GifFileType* gif = holder.get();
    if (gif == nullptr) {
        LogDebug(name, std::string("DGIFOpen error: ") + GIFErrorToString(openError));
        return TranslateGIFError(openError);
    }
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            LogDebug(name, std::string("DGifGetRecordType error: ") + GIFErrorToString(gif->Error));
            return TranslateGIFError(gif->Error);
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                LogDebug(name, std::string("DGifGetImageDesc error: ") + GIFErrorToString(gif->Error));
                return TranslateGIFError(gif->Error);
            }
            const GifImageDesc& d = gif->Image;
            // The image has to lie inside the screen: on a screen 100 wide, Left 60 with Width 50
            // ends at 110 and is refused.
            if (d.Left + d.Width > gif->SWidth || d.Top + d.Height > gif->SHeight) {
                LogDebug(name, "Bad image position in GIF file");
                return StatusBadFormat;
            }
            if (d.Width <= 0 || d.Height <= 0) {
                LogDebug(name, "GIF file with negative width or height");
                return StatusBadFormat;
            }
            // Without a map the pixels have no colours at all. A map shorter
            // than the indices the data use is padded with black, so that
            // any index byte names an entry.
            const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
            if (map == nullptr || map->Colors == nullptr) {
                LogDebug(name, GIFErrorToString(D_GIF_ERR_NO_COLOR_MAP));
                return StatusBadFormat;
            }
            // With a map of 4 colours, entries 4 to 255 become black. The copy outlives the
            // handle, so doConvertKeptRow can use it without checking that the file is open.
            const int count = std::min(std::max(map->ColorCount, 0), 256);
            for (int i = 0; i < 256; ++i)
                impl->colours[i] = i < count ? map->Colors[i] : GifColorType{0, 0, 0};
            impl->background = static_cast<uint8_t>(gif->SBackGroundColor);
            info = ImageInfo(ImageFormat(ColorSpaceRGB, 8, 1), static_cast<uint32_t>(d.Width),
                             static_cast<uint32_t>(d.Height), 0, 0);
            interlaced = d.Interlace;
            // From here impl owns the handle; on the error returns it stays with the holder, which
            // closes it.
            impl->gif = holder.release();
            return StatusOk;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                LogDebug(name, std::string("DGifGetExtension error: ") + GIFErrorToString(gif->Error));
                return TranslateGIFError(gif->Error);
            }
            // The sub-blocks have to be read to the end, marked by a null block, before giflib can
            // find the next record.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    LogDebug(name,
                             std::string("DGifGetExtensionNext error: ") + GIFErrorToString(gif->Error));
                    return TranslateGIFError(gif->Error);
                }
            }
        } else if (type == TERMINATE_RECORD_TYPE) {
            LogDebug(name, "No images found in GIF file");
            return StatusBadFormat;
        }
    }
}

Status GIFDecoder::doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                          bool& canGetInterleavedImage, std::string& mime) {
    bool interlaced = false;
    const Status st = initDecoder(info, interlaced);
    if (st != StatusOk) return st;
    format = info;
    interleavedImage = interlaced;
    canGetInterleavedImage = interlaced;
    mime = "image/gif";
    return StatusOk;
}

// Refuses only indexed output. Another format without a row converter, such as BW, is turned down
// later, when startDecoder finds no function for it.
bool GIFDecoder::doSetDestImageFormat(const ImageFormat& format) {
    return format.colorSpace != ColorSpaceIndexed;
}

// Takes the mutex itself, so callers must not hold it. The pointer is cleared even when closing
// reports an error, so a handle is not closed twice.
void GIFDecoder::doFinish() {
    if (impl->gif == nullptr) return;
    MutexLock lock(g_gif_mutex);
    int error = 0;
    if (DGifCloseFile(impl->gif, &error) != GIF_OK) {
        LogDebug("doFinish", "DGifCloseFile error: " + std::to_string(error));
    }
    impl->gif = nullptr;
}

// Reads destInfo and sourceInfo, so both must be set first. It resets the counter but does not
// move giflib, which continues from the line it has reached.
Status GIFDecoder::startDecoder() {
    impl->convert = GetGIFLineConvertFunc(destInfo);
    if (impl->convert == nullptr) return StatusUnknownError;
    impl->rowsRead = 0;
    try {
        impl->indexRow.assign(sourceInfo.width, 0);
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    return StatusOk;
}

Status GIFDecoder::resetDecoder() {
    doFinish();
    bool interlaced = false;
    return RestartFromStreamStart(
        impl->stream.get(), sourceInfo, ImageInfo(), "resetDecoder",
        [&](ImageInfo& fresh) { return initDecoder(fresh, interlaced); }, [&] { return startDecoder(); });
}

Status GIFDecoder::doStartReadScanlines() {
    return startDecoder();
}

Status GIFDecoder::doReset() {
    return resetDecoder();
}

// Decodes whole lines and crops afterwards: x 10 with 5 columns converts indices 10 to 14 of each
// line. The caller keeps x + columns within the image width.
Status GIFDecoder::doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                   uint32_t& rowsRead) {
    rowsRead = 0;
    if (impl->gif == nullptr) return StatusMisuse;
    const size_t stride = static_cast<size_t>(destInfo.rowBytes(columns));
    // The subtraction is unsigned and relies on rowsRead not passing the height. With height 100
    // and 95 rows done, a request for 10 gives 5; at the end the result is 0 rows and StatusOk.
    const uint32_t left = sourceInfo.height - impl->rowsRead;
    const uint32_t n = rows < left ? rows : left;
    uint32_t read = 0;
    {
        MutexLock lock(g_gif_mutex);
        for (; read < n; ++read) {
            if (!impl->getLine()) {
                impl->logLineError("doReadScanlines");
                return TranslateGIFError(impl->gif->Error);
            }
            impl->convert(impl->indexRow.data() + x, buffer + read * stride, columns, impl->colours);
        }
    }
    rowsRead = read;
    impl->rowsRead += read;
    return StatusOk;
}

Status GIFDecoder::doPassScanlines(uint32_t rows, uint32_t& rowsPassed) {
    rowsPassed = 0;
    if (impl->gif == nullptr) return StatusMisuse;
    const uint32_t left = sourceInfo.height - impl->rowsRead;
    const uint32_t n = rows < left ? rows : left;
    {
        MutexLock lock(g_gif_mutex);
        for (uint32_t i = 0; i < n; ++i) {
            // Compressed lines cannot be skipped without decoding them. The background fill and
            // the conversion are left out because these pixels are not used.
            if (DGifGetLine(impl->gif, impl->indexRow.data(), static_cast<int>(impl->indexRow.size())) !=
                GIF_OK) {
                impl->logLineError("doPassScanlines");
                return TranslateGIFError(impl->gif->Error);
            }
        }
    }
    rowsPassed = n;
    impl->rowsRead += n;
    return StatusOk;
}

bool GIFDecoder::doGetKeptRowFormat(ImageFormat& format) {
    if (impl->gif == nullptr || impl->convert == nullptr) return false;
    format = ImageFormat(ColorSpaceIndexed, 8, 1);
    return true;
}

Status GIFDecoder::doReadKeptRow(const uint8_t*& row) {
    row = nullptr;
    if (impl->gif == nullptr || impl->rowsRead >= sourceInfo.height) return StatusMisuse;
    {
        MutexLock lock(g_gif_mutex);
        if (!impl->getLine()) {
            impl->logLineError("doReadScanlines");
            return TranslateGIFError(impl->gif->Error);
        }
    }
    ++impl->rowsRead;
    // Points into indexRow, which the next line read overwrites, so the row has to be used or
    // copied before then.
    row = impl->indexRow.data();
    return StatusOk;
}

// Calls no giflib function, so it takes no lock. startDecoder must have chosen the converter
// before.
void GIFDecoder::doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest) {
    impl->convert(pixels, dest, columns, impl->colours);
}

Status GIFDecoder::doGetInterleavedImage(const SharedPtr<IOStream>& tmp) {
    const char* name = "doGetInterleavedImage";
    if (!tmp) return StatusMisuse;
    // An open handle is used from where it stands, a closed one is reopened. This comes before the
    // lock below because resetDecoder takes the mutex itself.
    Status st = impl->gif != nullptr ? startDecoder() : resetDecoder();
    if (st != StatusOk) return st;

    // A GIF row is at most 65535 pixels of 8 bytes, so row offsets of a few
    // rows fit the stream's 32-bit seeks.
    const uint64_t destRowBytes = destInfo.rowBytes(destInfo.width);
    const uint64_t whole = destRowBytes * destInfo.height;
    if (decoderBufferMaxSize != 0 && whole > decoderBufferMaxSize) {
        LogDebug(name, "Interlaced image does not fit the decoder buffer limit");
        return StatusUnknownError;
    }
    try {
        impl->destRow.assign(static_cast<size_t>(destRowBytes), 0);
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    const uint32_t destRow = static_cast<uint32_t>(destRowBytes);
    const uint32_t height = destInfo.height;
    {
        MutexLock lock(g_gif_mutex);
        // giflib returns lines in file order, which is pass order, so each one is put at its final
        // row by moving the stream.
        for (int p = 0; p < 4; ++p) {
            const uint32_t jump = g_gif_interlaced_jumps[p];
            if (!tmp->seek(SeekBegin, static_cast<int32_t>(g_gif_interlaced_offsets[p] * destRow))) {
                return StatusIOError;
            }
            for (uint32_t r = g_gif_interlaced_offsets[p]; r < height; r += jump) {
                if (!impl->getLine()) {
                    impl->logLineError(name);
                    return TranslateGIFError(impl->gif->Error);
                }
                impl->convert(impl->indexRow.data(), impl->destRow.data(), destInfo.width, impl->colours);
                if (!tmp->write(impl->destRow.data(), destRow)) return StatusIOError;
                // The write leaves the stream one row further on, so jump - 1 rows remain to skip:
                // 7 in the first pass, from the end of row 0 to row 8.
                if (!SeekForward(*tmp, uint64_t{jump - 1} * destRow)) return StatusIOError;
            }
        }
    }
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint8_t>().swap(impl->destRow);
    if (!tmp->seek(SeekBegin, 0)) return StatusIOError;
    // All lines have been consumed. The call stands outside the lock's scope because doFinish
    // locks the same non-recursive mutex.
    doFinish();
    return StatusOk;
}

}  // namespace LumImgLib
