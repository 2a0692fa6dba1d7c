// Base of every image decoder. The public operations own the protocol and
// its state machine and call the derived decoder's do-hooks:
//
//   created (0) -init-> initialised (1) -startReadScanlines-> reading (2)
//   -readScanlines/passScanlines...-> finish -> finished (4)
//
// In state 1 the caller may choose the destination format, the page and the
// temporary stream; startReadScanlines in state 2 restarts at the first row.
// Every failure of init, start, read or pass finishes the decoder, and a
// finished decoder answers 2 (misuse) to everything but finish.
//
// Rows reach the caller in destInfo's format: the derived decoder converts
// its own rows (sourceInfo's format) with `changer`. A decoder whose image
// is stored in passes (`interleaved`) needs a temporary stream before rows
// can be read; when it can write the whole image into that stream
// (`canGetInterleaved`), the base serves the rows from the stream itself.
//
// A caller that restarts the decoder once for every band of output (a
// reader rotating under "Reread input") may give it a reread stream. A
// decoder whose restart would decode its input again lets the base keep
// its rows there instead (doGetKeptRowFormat and the two hooks after it):
// each row is decoded once, whole and in the decoder's own form, appended
// to the stream, and converted; after a restart the rows already kept are
// read back from the stream, only the columns asked for, while the decoder
// itself stays where it stopped and goes on from there when a walk needs
// rows past it (RereadRowStore.h lays them out). The decoder's own form is
// the smallest from which its conversion can still run on the way back, so
// the file stays near the size of the decoded image as stored: a bi-level
// TIFF page keeps one bit a pixel (4.3 MB for an A4 page at 600 dpi,
// against 104 MB of BGR rows), GIF and palette BMP files their indices; a
// PNG keeps the rows libpng delivers, since libpng's own transformations
// (expansion, gamma, background) cannot be run on rows read back. The rows
// kept are in source orientation: no turned copy of the image is made, and
// the reader's band buffer stays what it was. The rows in memory on the
// way take at most a quarter of decoderBufferMaxSize (512 KiB without a
// limit), a row or two at least. A stream that fails while rows go in is
// let go with a log line, and every restart decodes the input again, as
// without one; one that fails while they are read back fails the read (4).
#pragma once

#include <cstdint>
#include <string>

#include "imagelib/codec/RereadRowStore.h"
#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/core/Status.h"
#include "imagelib/format/ImageFormatChanger.h"
#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class ImageDecoder {
  public:
    enum Enum_State : uint32_t {
        StateCreated = 0,
        StateInitialized = 1,
        StateReading = 2,
        StateFinished = 4,
    };

    ImageDecoder();
    // A derived decoder's destructor calls finish(), so that its handles are
    // released through its own doFinish.
    virtual ~ImageDecoder();

    // Reads the image description (state 0 only). A decoder that cannot
    // deliver the image (unknown proposed colour space: 1; no conversion
    // from its rows to the proposed format, or rows too large to address: 3)
    // is finished.
    Status init();
    // The page count once initialised; before init the value 2 (misuse).
    uint16_t getNumberOfPages();
    // Moves to another page (states 1 and 2) and takes that page's proposed
    // destination format. The current page is a no-op; a page beyond the
    // count, or a created or finished decoder, gives 2.
    Status setPageNumber(uint16_t page);
    uint16_t getPageNumber() const { return pageNumber; }
    // State 1 only, known colour space only (else 2). A format the decoder
    // refuses, or into which its rows cannot be converted, gives 3.
    Status setDestImageFormat(const ImageFormat& format);
    // State 1 and an interleaved image only (else 2).
    Status setInterleavedTmpStream(const SharedPtr<IOStream>& stream);
    SharedPtr<IOStream> getInterleavedTmpStream() const { return tmpStream; }
    // State 1 only (else 2). A temporary stream in which the decoder may
    // keep what it has decoded of the image, so that a restart does not
    // decode the input again (a reader rotating under "Reread input"
    // restarts once per band): a baseline JPEG its coefficients, the other
    // decoders that restart from their input their rows. A decoder without
    // a use for it leaves it untouched; it may grow to about the size of the
    // decoded image (rows of a page that were never read are not kept). It
    // is let go when the decoder finishes.
    Status setRereadTmpStream(const SharedPtr<IOStream>& stream);

    bool canReadScanlines() const;
    bool canGetInterleavedImage() const { return canGetInterleaved; }
    bool isInterleaved() const { return interleaved; }
    // Writes the whole image in the destination format into `stream`
    // (state 1 and canGetInterleavedImage() only, else 2).
    Status getInterleavedImage(const SharedPtr<IOStream>& stream);

    // Starts reading at the first row (state 1), or restarts there (state 2).
    Status startReadScanlines();
    // Reads up to `rows` rows of columns [x, x + columns) into `buffer`, one
    // after another, each rowBytes(columns) of the destination format long.
    // Fewer rows than asked with Ok means the image ended. 0 columns (or an
    // image of width 0) passes the rows instead; x + columns beyond the width
    // is 2 and leaves the decoder reading.
    Status readScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns, uint32_t& rowsRead);
    Status passScanlines(uint32_t rows, uint32_t& rowsPassed);
    // Idempotent: calls doFinish once, and lets go of the reread stream.
    void finish();

    uint32_t getState() const { return state; }
    const ImageInfo& getSourceImageInfo() const { return sourceInfo; }
    const ImageInfo& getDestImageInfo() const { return destInfo; }
    const std::string& getMimeType() const { return mimeType; }
    void setDecoderBufferMaxSize(uint32_t bytes) { decoderBufferMaxSize = bytes; }
    uint32_t getDecoderBufferMaxSize() const { return decoderBufferMaxSize; }

  protected:
    // Reads the header into `info`, proposes the delivery format in `format`
    // (it arrives as {unknown, 8, 1}; left unknown, the image cannot be
    // delivered) and sets the two interleave flags and the MIME type.
    virtual Status doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                          bool& canGetInterleavedImage, std::string& mime) = 0;
    virtual uint16_t doGetNumberOfPages();
    // After a page change: the same out-parameters as doInit. The default
    // gives back the stored values.
    virtual Status doRefreshImageInfo(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                                      bool& canGetInterleavedImage, std::string& mime);
    virtual bool doSetDestImageFormat(const ImageFormat& format) = 0;
    virtual void doFinish() = 0;
    // Writes the whole image in destInfo's format, rows padded to its
    // alignment, and leaves the stream at its beginning.
    virtual Status doGetInterleavedImage(const SharedPtr<IOStream>& stream) = 0;
    virtual Status doStartReadScanlines() = 0;
    // Restarts at the first row.
    virtual Status doReset() = 0;
    // `columns` >= 1 and x + columns <= width are guaranteed by the base.
    virtual Status doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                   uint32_t& rowsRead) = 0;
    virtual Status doPassScanlines(uint32_t rows, uint32_t& rowsPassed) = 0;

    // Rows kept in the reread stream. Asked after each start and page
    // change that has a reread stream: true lets the base keep the rows,
    // whole rows of sourceInfo's width in `format` (the decoder's own rows,
    // before their conversion). The default keeps nothing.
    virtual bool doGetKeptRowFormat(ImageFormat& format);
    // Decodes the next row whole in that form and points `row` at it until
    // the decoder's next call; it counts as a row read. Called only where
    // the page has a row left.
    virtual Status doReadKeptRow(const uint8_t*& row);
    // Converts `columns` pixels of a kept row, the first at `pixels` (at
    // the start of a byte), into one destination row at `dest`, as
    // doReadScanlines does. The default is the changer.
    virtual void doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest);

    uint32_t state;                 // Enum_State
    uint16_t pageNumber;            // current page, from 0
    ImageInfo sourceInfo;           // the image as found; its format is that of the decoder's own rows
    ImageInfo destInfo;             // delivery format with sourceInfo's size and resolutions
    bool interleaved;               // cannot be read row by row without a temporary stream
    bool canGetInterleaved;         // can write the whole image into the temporary stream
    uint32_t interleavedRowsRead;   // rows already served from the temporary stream
    ImageFormatChanger changer;     // sourceInfo's format -> destInfo's format
    SharedPtr<IOStream> tmpStream;  // the caller's temporary stream
    uint32_t decoderBufferMaxSize;  // memory the derived decoder may use for its buffers
    std::string mimeType;

    // Where the decoder may keep what it decoded for restarts; empty when
    // the caller gave none, or when the decoder could not use it.
    SharedPtr<IOStream> rereadTmpStream;

  private:
    // Takes a proposed format after init or a page change; finishes the
    // decoder when it cannot be delivered.
    Status takeProposal(const ImageFormat& proposed);
    Status readTmpRows(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns, uint32_t& rowsRead);
    Status passTmpRows(uint32_t rows, uint32_t& rowsPassed);
    // Starts keeping the page's rows from its first, where there is a
    // reread stream and the decoder lets the base keep them.
    void startKeepingRows();
    // The stream failed while rows went in: every restart from now on
    // decodes the input again.
    void stopKeepingRows();
    // Reads and passes through the kept rows; the rows past them come from
    // the decoder and are kept on the way.
    Status readKeptRows(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns, uint32_t& rowsRead);
    Status passKeptRows(uint32_t rows, uint32_t& rowsPassed);
    // The decoder's next row, appended to the store (which is stopped when
    // the stream refuses it).
    Status keepNextRow(const uint8_t*& row);

    RereadRowStore keptRows;  // the page's rows kept in rereadTmpStream
    uint32_t keptRowCursor;   // the next row to deliver while rows are kept
};

// True when rows of `width` pixels in `format` can be addressed and
// allocated by the library (row size within 32 bits). Decoders check this
// before any buffer is sized from a header.
bool RowsFit(const ImageFormat& format, uint32_t width);

}  // namespace LumImgLib
