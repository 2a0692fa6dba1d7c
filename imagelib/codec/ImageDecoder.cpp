/*
 * Drives a decoder through its states, Created, Initialized, Reading and Finished, and routes each
 * row request to one of three sources: a temporary stream holding the whole interleaved image, the
 * rows kept for rereads, or the derived class's own hooks. The page's description, the destination
 * format and the changer between them have to agree, so a new format is checked in full before it
 * is stored. When a hook fails during init, start, read or pass, finish() is called and later
 * reads answer StatusMisuse.
 */
#include "imagelib/codec/ImageDecoder.h"

#include <algorithm>
#include <limits>

#include "imagelib/core/Log.h"
#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

namespace {
// The memory of the kept rows' groups: a quarter of the decoder's buffer
// limit, at most this (also without a limit).
constexpr uint64_t kKeptRowsMemory = 512 * 1024;
}  // namespace

bool RowsFit(const ImageFormat& format, uint32_t width) {
    return format.rowBytes(width) <= std::numeric_limits<uint32_t>::max();
}

ImageDecoder::ImageDecoder()
    : state(StateCreated),
      pageNumber(0),
      interleaved(false),
      canGetInterleaved(false),
      interleavedRowsRead(0),
      decoderBufferMaxSize(64000),
      keptRowCursor(0) {}

// The derived part is already destroyed here, so doFinish() could not reach it; a derived class
// with something to release must do that in its own destructor.
ImageDecoder::~ImageDecoder() {}

uint16_t ImageDecoder::doGetNumberOfPages() {
    return 1;
}

// Default for decoders whose pages share one description. setPageNumber() passes the members
// themselves, so most of these are self-assignments; the one that matters is `format`, which
// carries the current destination format over to the new page.
Status ImageDecoder::doRefreshImageInfo(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                                        bool& canGetInterleavedImage, std::string& mime) {
    info = sourceInfo;
    format = destInfo;
    interleavedImage = interleaved;
    canGetInterleavedImage = canGetInterleaved;
    mime = mimeType;
    return StatusOk;
}

// Answering false stops startKeepingRows() before it starts the store, so the default
// doReadKeptRow() below is not reached.
bool ImageDecoder::doGetKeptRowFormat(ImageFormat&) {
    return false;
}

Status ImageDecoder::doReadKeptRow(const uint8_t*& row) {
    row = nullptr;
    return StatusNotSupported;
}

// The changer expects pixels in the source format. A decoder that keeps its rows in another format
// has to override this.
void ImageDecoder::doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest) {
    changer.convert(pixels, dest, columns, 1);
}

Status ImageDecoder::takeProposal(const ImageFormat& proposed) {
    // Later code picks the temporary stream by canGetInterleaved alone, while canReadScanlines()
    // demands that stream only for interleaved images. Clearing the flag here keeps a plain image
    // from being read through an empty tmpStream.
    if (!interleaved) canGetInterleaved = false;
    if (proposed.colorSpace == ColorSpaceUnknown) {
        finish();
        return StatusUnknownError;
    }
    // Rows that could not be converted would be reported as read while the
    // caller's buffer stays as it was; rows past 32 bits cannot be sized.
    const ImageFormatChanger next(sourceInfo, proposed);
    if (!next.hasKernel() || !RowsFit(sourceInfo, sourceInfo.width) || !RowsFit(proposed, sourceInfo.width)) {
        finish();
        return StatusNotSupported;
    }
    destInfo = ImageInfo(proposed, sourceInfo.width, sourceInfo.height, sourceInfo.xResolution,
                         sourceInfo.yResolution);
    changer = next;
    return StatusOk;
}

Status ImageDecoder::init() {
    if (state != StateCreated) return StatusMisuse;
    ImageFormat proposed;
    const Status st = doInit(sourceInfo, proposed, interleaved, canGetInterleaved, mimeType);
    if (st != StatusOk) {
        // Moves the state to Finished, so init() cannot be tried again on a half-read header.
        finish();
        return st;
    }
    const Status taken = takeProposal(proposed);
    if (taken != StatusOk) return taken;
    state = StateInitialized;
    return StatusOk;
}

uint16_t ImageDecoder::getNumberOfPages() {
    // The value returned here is the numeric status, not a count of pages.
    if (state == StateCreated) return static_cast<uint16_t>(StatusMisuse);
    return doGetNumberOfPages();
}

// Allowed before and during reading. The order matters: the decoder is reset first, then describes
// the new page, and takeProposal() checks the format against that new sourceInfo. The page's
// proposal replaces a destination format chosen earlier, unless the refresh hook hands the old one
// back as the default does.
Status ImageDecoder::setPageNumber(uint16_t page) {
    // A finished decoder has released its handles; resetting it would use them.
    if (state == StateCreated || state == StateFinished) return StatusMisuse;
    if (page >= doGetNumberOfPages()) return StatusMisuse;
    // Choosing the current page again does not rewind; reading goes on at the row it had reached.
    if (page == pageNumber) return StatusOk;
    pageNumber = page;
    // The rows kept are the old page's.
    keptRows.clear();
    Status st = doReset();
    if (st != StatusOk) return st;
    ImageFormat proposed;
    st = doRefreshImageInfo(sourceInfo, proposed, interleaved, canGetInterleaved, mimeType);
    if (st != StatusOk) return st;
    st = takeProposal(proposed);
    // Reading goes on at the new page's first row, where doReset left it.
    if (st == StatusOk && state == StateReading) startKeepingRows();
    return st;
}

Status ImageDecoder::setDestImageFormat(const ImageFormat& format) {
    if (state != StateInitialized || format.colorSpace == ColorSpaceUnknown) return StatusMisuse;
    const ImageFormatChanger next(sourceInfo, format);
    if (!next.hasKernel() || !RowsFit(format, sourceInfo.width)) return StatusNotSupported;
    // The hook is asked last, and nothing is stored until it agrees, so a refusal leaves destInfo
    // and changer as they were.
    if (!doSetDestImageFormat(format)) return StatusNotSupported;
    destInfo = ImageInfo(format, sourceInfo.width, sourceInfo.height, sourceInfo.xResolution,
                         sourceInfo.yResolution);
    changer = next;
    return StatusOk;
}

Status ImageDecoder::setInterleavedTmpStream(const SharedPtr<IOStream>& stream) {
    if (state != StateInitialized || !interleaved) return StatusMisuse;
    tmpStream = stream;
    return StatusOk;
}

Status ImageDecoder::setRereadTmpStream(const SharedPtr<IOStream>& stream) {
    if (state != StateInitialized) return StatusMisuse;
    // Only stored here; startKeepingRows() looks at it once reading starts.
    rereadTmpStream = stream;
    return StatusOk;
}

bool ImageDecoder::canReadScanlines() const {
    return !interleaved || static_cast<bool>(tmpStream);
}

Status ImageDecoder::getInterleavedImage(const SharedPtr<IOStream>& stream) {
    if (state != StateInitialized || !canGetInterleaved || !stream) return StatusMisuse;
    const Status st = doGetInterleavedImage(stream);
    if (st != StatusOk) finish();
    return st;
}

// The first call starts decoding, and a call while reading goes back to the first row by the
// cheapest route at hand.
Status ImageDecoder::startReadScanlines() {
    if (state == StateCreated || !canReadScanlines()) return StatusMisuse;
    Status st;
    if (state == StateInitialized) {
        if (canGetInterleaved) {
            // Decodes the whole image into tmpStream at once. No seek follows, so the hook must
            // leave the stream at the first row.
            st = doGetInterleavedImage(tmpStream);
            interleavedRowsRead = 0;
        } else {
            st = doStartReadScanlines();
            if (st == StatusOk) startKeepingRows();
        }
    } else if (state == StateReading) {
        if (canGetInterleaved) {
            st = tmpStream->seek(SeekBegin, 0) ? StatusOk : StatusIOError;
            interleavedRowsRead = 0;
        } else if (keptRows.active()) {
            // The decoder stays at the first row not kept; the rows before
            // it come from the stream.
            if (keptRows.flush()) {
                keptRowCursor = 0;
                st = StatusOk;
            } else {
                stopKeepingRows();
                // Without the kept rows the decoder, standing somewhere in the image, has to go
                // back itself.
                st = doReset();
            }
        } else {
            st = doReset();
        }
    } else {
        return StatusMisuse;
    }
    if (st != StatusOk) {
        finish();
        return st;
    }
    state = StateReading;
    return StatusOk;
}

// rowsRead may be less than `rows` at the end of the image, and after a failure it still counts
// the rows delivered before it. Rows in the buffer follow each other at the size of the requested
// window, not of the full width.
Status ImageDecoder::readScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                   uint32_t& rowsRead) {
    rowsRead = 0;
    if (state != StateReading) return StatusMisuse;
    // An empty window still consumes rows, so the position moves as it would in a normal read.
    if (columns == 0 || destInfo.width == 0) return passScanlines(rows, rowsRead);
    // 64 bits: a huge x plus columns must not wrap back inside the width.
    if (uint64_t{x} + columns > destInfo.width) return StatusMisuse;
    if (rows == 0) return StatusOk;
    if (buffer == nullptr) return StatusMisuse;
    Status st;
    if (canGetInterleaved) {
        st = readTmpRows(buffer, rows, x, columns, rowsRead);
    } else if (keptRows.active()) {
        st = readKeptRows(buffer, rows, x, columns, rowsRead);
    } else {
        st = doReadScanlines(buffer, rows, x, columns, rowsRead);
    }
    if (st != StatusOk) finish();
    return st;
}

Status ImageDecoder::passScanlines(uint32_t rows, uint32_t& rowsPassed) {
    rowsPassed = 0;
    if (state != StateReading) return StatusMisuse;
    if (rows == 0) return StatusOk;
    Status st;
    if (canGetInterleaved) {
        st = passTmpRows(rows, rowsPassed);
    } else if (keptRows.active()) {
        st = passKeptRows(rows, rowsPassed);
    } else {
        st = doPassScanlines(rows, rowsPassed);
    }
    if (st != StatusOk) finish();
    return st;
}

void ImageDecoder::finish() {
    // Makes repeated calls harmless: doFinish() is not run again once the state is Finished.
    if (state == StateFinished) return;
    doFinish();
    keptRows.clear();
    rereadTmpStream.reset();
    state = StateFinished;
}

void ImageDecoder::startKeepingRows() {
    keptRows.clear();
    keptRowCursor = 0;
    ImageFormat format;
    if (!rereadTmpStream || canGetInterleaved || !doGetKeptRowFormat(format)) return;
    // The default limit of 64000 gives 16000 bytes; a limit of 3 MiB would give 786432 and is cut
    // to 524288. A limit of 0 means none, not an empty store.
    const uint64_t memory = decoderBufferMaxSize == 0
                                ? kKeptRowsMemory
                                : std::min<uint64_t>(decoderBufferMaxSize / 4, kKeptRowsMemory);
    // Failing to start is no error for the caller, since the rows can still come from
    // doReadScanlines().
    if (!keptRows.start(rereadTmpStream, format, sourceInfo.width, sourceInfo.height, memory)) {
        LogDebug("startKeepingRows",
                 "The rows are too large to keep; the input is decoded again on restarts");
    }
}

void ImageDecoder::stopKeepingRows() {
    LogWarn("keepRows",
            "The rows cannot be kept in the temporary stream; the input is decoded again on restarts");
    keptRows.stop();
    // Dropping the stream makes later startKeepingRows() calls return at once, so keeping is not
    // tried again on another page.
    rereadTmpStream.reset();
}

// A failed append is not a failed read: `row` has been decoded and is still delivered, and only
// the keeping ends.
Status ImageDecoder::keepNextRow(const uint8_t*& row) {
    const Status st = doReadKeptRow(row);
    if (st != StatusOk) return st;
    if (!keptRows.append(row)) stopKeepingRows();
    return StatusOk;
}

// While rows are kept, the decoder stands at row keptRows.rows(). Rows before that come from the
// stream; the row at that point is decoded, appended and then cut to the window, always as a full
// row so that a later pass may ask for other columns.
Status ImageDecoder::readKeptRows(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                  uint32_t& rowsRead) {
    const uint32_t left = destInfo.height - keptRowCursor;
    const uint32_t count = rows < left ? rows : left;
    const size_t stride = static_cast<size_t>(destInfo.rowBytes(columns));
    for (uint32_t r = 0; r < count; ++r) {
        uint8_t* out = buffer + r * stride;
        const uint8_t* pixels = nullptr;
        Status st;
        if (keptRowCursor < keptRows.rows()) {
            st = keptRows.readSpan(keptRowCursor, x, columns, pixels);
        } else if (keptRows.active()) {
            const uint8_t* row = nullptr;
            st = keepNextRow(row);
            if (st == StatusOk) pixels = keptRows.spanOf(row, x, columns);
        } else {
            // The stream was let go in this walk: the decoder stands at
            // this row and delivers the rest itself.
            uint32_t got = 0;
            // If the append fails at r = 3 of 10 rows, row 3 is still delivered, and this call at
            // r = 4 asks for the other 6, written from 4 strides into the buffer. The cursor need
            // not follow, as later reads go straight to the decoder.
            st = doReadScanlines(out, count - r, x, columns, got);
            rowsRead += got;
            return st;
        }
        if (st != StatusOk) return st;
        doConvertKeptRow(pixels, columns, out);
        ++keptRowCursor;
        ++rowsRead;
    }
    return StatusOk;
}

// Kept rows are passed by moving the cursor, but rows beyond them must be decoded and appended, or
// the store would have a gap. With 30 rows kept and the cursor at 20, passing 25 skips 10 and
// decodes 15.
Status ImageDecoder::passKeptRows(uint32_t rows, uint32_t& rowsPassed) {
    const uint32_t left = destInfo.height - keptRowCursor;
    const uint32_t count = rows < left ? rows : left;
    const uint32_t kept = keptRows.rows() > keptRowCursor ? keptRows.rows() - keptRowCursor : 0;
    rowsPassed = count < kept ? count : kept;
    keptRowCursor += rowsPassed;
    while (rowsPassed < count) {
        if (!keptRows.active()) {
            uint32_t got = 0;
            const Status st = doPassScanlines(count - rowsPassed, got);
            rowsPassed += got;
            return st;
        }
        const uint8_t* row = nullptr;
        const Status st = keepNextRow(row);
        if (st != StatusOk) return st;
        ++keptRowCursor;
        ++rowsPassed;
    }
    return StatusOk;
}

Status ImageDecoder::readTmpRows(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                 uint32_t& rowsRead) {
    // The counter is capped by the height on every path, so this subtraction cannot wrap; at the
    // end it gives 0 and the call succeeds with no rows.
    const uint32_t left = destInfo.height - interleavedRowsRead;
    const uint32_t count = rows < left ? rows : left;
    const uint64_t fullRow = destInfo.rowBytes(destInfo.width);
    const size_t stride = static_cast<size_t>(destInfo.rowBytes(columns));
    for (uint32_t r = 0; r < count; ++r) {
        // Given the full row size as well as the window, because the stream holds whole rows and
        // must stand at the start of the next one afterwards.
        const Status st = ReadRowSpan(*tmpStream, fullRow, destInfo.bitsPerPixel(), x, columns,
                                      buffer + r * stride, StatusUnknownError);
        if (st != StatusOk) return st;
        ++interleavedRowsRead;
        ++rowsRead;
    }
    return StatusOk;
}

Status ImageDecoder::passTmpRows(uint32_t rows, uint32_t& rowsPassed) {
    const uint32_t left = destInfo.height - interleavedRowsRead;
    const uint32_t count = rows < left ? rows : left;
    // The product needs 64 bits: 70000 rows of 90000 bytes are 6300000000. The counter moves only
    // after the seek has succeeded, so it stays in step with the stream.
    if (!SeekForward(*tmpStream, uint64_t{count} * destInfo.rowBytes(destInfo.width))) return StatusIOError;
    interleavedRowsRead += count;
    rowsPassed = count;
    return StatusOk;
}

}  // namespace LumImgLib
