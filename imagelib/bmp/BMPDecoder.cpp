/*
 * Decodes uncompressed BMP streams of 1 to 32 bits per pixel, turning stored rows into 8-bit BGR
 * that the changer then converts to the destination format. doInit parses the headers, lets
 * processImageHeader check them and pick a row reader, and loads the palette. After that the row
 * cursor rowsRead is the state that ties the calls together: scanline reads, kept-row reads and
 * passes advance it, and starting or resetting sets it to 0. Each read call seeks from the
 * beginning of the stream to the stored row that the cursor implies, so bottom-up files come out
 * in image order and the stream position left by an earlier call does not matter.
 */
#include "imagelib/bmp/BMPDecoder.h"

#include <new>
#include <vector>

#include "imagelib/bmp/BMPHeaders.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

namespace {

const uint16_t kBMPType = 0x4D42;  // "BM"

// Reads exactly `length` bytes: 4 when the stream refuses, 5 when it ends first.
Status ReadExactly(IOStream& stream, uint8_t* buffer, uint32_t length) {
    uint32_t got = 0;
    if (!ReadFully(stream, buffer, length, got)) return StatusIOError;
    return got == length ? StatusOk : StatusBadFormat;
}

// Dots per inch from pixels per metre, rounded up; unknown (0) for values
// that are not positive.
uint32_t DotsPerInch(int32_t pixelsPerMetre) {
    // Computed in 64 bits because the product can pass 32 bits. 2834 gives 729835 / 10000 = 72,
    // while 2835 gives 730089 / 10000 = 73.
    const int64_t dpi = (int64_t{pixelsPerMetre} * 254 + 9999) / 10000;
    return dpi > 0 ? static_cast<uint32_t>(dpi) : 0;
}

}  // namespace

struct BMPDecoder::Impl {
    // A row reader expects the stream at the first byte of the window and the buffers sized by
    // sizeWindow for the same columns. It consumes exactly the window's bytes and leaves the
    // pixels in bgrRow.
    typedef Status (Impl::*RowReader)(uint32_t x, uint32_t columns);

    explicit Impl(const SharedPtr<IOStream>& s)
        : stream(s),
          fileHeader(),
          infoHeader(),
          fileRowBytes(0),
          rowReader(nullptr),
          rowsRead(0),
          height(0) {}

    SharedPtr<IOStream> stream;     // the input, shared with the caller
    BMFH fileHeader;                // as read
    BMIH infoHeader;                // as read and amended by processImageHeader
    uint32_t fileRowBytes;          // padded size of one stored row
    RowReader rowReader;            // the reader for this file's pixels
    uint32_t rowsRead;              // rows delivered or passed since the last start
    uint32_t height;                // |biHeight|
    std::vector<BMP_RGBQ> palette;  // 2^biBitCount entries for 1, 4 and 8 bits, unstored ones black
    std::vector<uint8_t> rawRow;    // the stored bytes of the requested columns of one row
    std::vector<uint8_t> bgrRow;    // those columns as 8-bit BGR
    std::vector<uint8_t> keptBgr;   // a kept row of palette indices as 8-bit BGR

    bool topDown() const { return infoHeader.biHeight < 0; }
    uint32_t bits() const { return infoHeader.biBitCount; }

    Status processImageHeader();
    // The size of rawRow is the read length, so sizeWindow must have run for the current columns.
    Status readWindow() { return ReadExactly(*stream, rawRow.data(), static_cast<uint32_t>(rawRow.size())); }
    // `columns` palette indices of bits() bits, the first `firstBit` bits
    // into `indices`, as 8-bit BGR into `out`.
    void paletteToBGR(const uint8_t* indices, uint32_t firstBit, uint32_t columns, uint8_t* out) const;
    Status readScanlinePaletteToBGR(uint32_t x, uint32_t columns);
    // The three palette depths share one reader; bits() supplies the difference.
    Status readScanline1BitPaletteToBGR(uint32_t x, uint32_t columns) {
        return readScanlinePaletteToBGR(x, columns);
    }
    Status readScanline4BitPaletteToBGR(uint32_t x, uint32_t columns) {
        return readScanlinePaletteToBGR(x, columns);
    }
    Status readScanline8BitPaletteToBGR(uint32_t x, uint32_t columns) {
        return readScanlinePaletteToBGR(x, columns);
    }
    Status readScanlineBGR16(uint32_t x, uint32_t columns);
    Status readScanlineNoTransform(uint32_t x, uint32_t columns);
};

// Runs once the image header is in host order and before the palette is read, because it amends
// the bit count, image size and colour count that the rest of doInit and the seeks use.
Status BMPDecoder::Impl::processImageHeader() {
    const char* name = "processImageHeader";
    BMIH& h = infoHeader;
    if (h.biWidth <= 0 || h.biHeight == 0) {
        LogDebug(name, "Invalid BMP width or height");
        return StatusBadFormat;
    }
    if (h.biPlanes != 1) {
        LogDebug(name, "biPlanes must be 1");
        return StatusBadFormat;
    }
    // A bit count of 0 is taken as 8, before the switch and the size arithmetic depend on it.
    if (h.biBitCount == 0) h.biBitCount = 8;
    if (h.biCompression != 0) {
        LogDebug(name, "biCompression other than BI_RGB not supported");
        return StatusNotSupported;
    }
    switch (h.biBitCount) {
        case 1:
            rowReader = &Impl::readScanline1BitPaletteToBGR;
            break;
        case 4:
            rowReader = &Impl::readScanline4BitPaletteToBGR;
            break;
        case 8:
            rowReader = &Impl::readScanline8BitPaletteToBGR;
            break;
        case 16:
            rowReader = &Impl::readScanlineBGR16;
            break;
        case 24:
        case 32:
            rowReader = &Impl::readScanlineNoTransform;
            break;
        default:
            LogDebug(name, "Bad biBitCount " + std::to_string(h.biBitCount));
            return StatusBadFormat;
    }
    // In 64 bits: a width near 2^31 at 32 bits per pixel, and |biHeight|
    // (which may be 2^31) times the row size, pass 32 bits. A file cannot
    // hold more than 4 GiB of pixels, so such sizes are refused.
    const uint64_t rowBytes =
        ((uint64_t{static_cast<uint32_t>(h.biWidth)} * h.biBitCount + 7) / 8 + 3) & ~uint64_t{3};
    // Subtracting in 64 bits also gives the right magnitude for -2^31, which has no positive
    // counterpart in 32 bits.
    const uint64_t absHeight =
        h.biHeight < 0 ? uint64_t{0} - static_cast<int64_t>(h.biHeight) : static_cast<uint64_t>(h.biHeight);
    // This product cannot wrap: the widest row is 2^33 - 4 bytes and the height at most 2^31. Rows
    // are padded to 4 bytes, so 5 pixels of 24 bits take 15 bytes and are stored in 16.
    const uint64_t imageBytes = rowBytes * absHeight;
    if (imageBytes > 0xFFFFFFFFu) {
        LogDebug(name, "BMP pixel data larger than 4 GiB");
        return StatusBadFormat;
    }
    // Both casts keep the value: neither factor is 0 and their product fits in 32 bits, so each
    // factor does too.
    fileRowBytes = static_cast<uint32_t>(rowBytes);
    height = static_cast<uint32_t>(absHeight);
    // The computed size replaces the stored one because seekToStart adds biSizeImage to find the
    // end of a bottom-up image.
    if (h.biSizeImage != imageBytes) {
        LogDebug(name, "Bad biSizeImage, but we can ignore");
        h.biSizeImage = static_cast<uint32_t>(imageBytes);
    }
    // A colour count of 0 means a full palette, so 16 entries at 4 bits. The upper limit keeps the
    // palette loop in doInit within the 2^biBitCount entries allocated there.
    if (h.biBitCount != 32) {
        const uint64_t entries = uint64_t{1} << h.biBitCount;
        if (h.biClrUsed == 0 && h.biBitCount <= 8) h.biClrUsed = static_cast<uint32_t>(entries);
        if (h.biClrUsed > entries) {
            LogDebug(name, "Bad biClrUsed " + std::to_string(h.biClrUsed));
            return StatusBadFormat;
        }
    }
    return StatusOk;
}

void BMPDecoder::Impl::paletteToBGR(const uint8_t* indices, uint32_t firstBit, uint32_t columns,
                                    uint8_t* out) const {
    // Pixels are packed from the high bits down. At 4 bits with firstBit 4, pixel 0 is at bit 4
    // and shifts by 0 (low nibble of byte 0), and pixel 1 is at bit 8 and shifts by 4 (high nibble
    // of byte 1). The masked index is below 2^b, the palette's size, so no range check is needed.
    const uint32_t b = bits();
    const uint32_t mask = (1u << b) - 1;
    for (uint32_t i = 0; i < columns; ++i) {
        const uint64_t bit = uint64_t{firstBit} + uint64_t{i} * b;
        const uint32_t byte = indices[static_cast<size_t>(bit / 8)];
        const uint32_t index = (byte >> (8 - b - bit % 8)) & mask;
        const BMP_RGBQ& c = palette[index];
        *out++ = c.blue;
        *out++ = c.green;
        *out++ = c.red;
    }
}

// The window begins at the byte holding column x, and the remainder says where in that byte the
// column starts: x = 3 at 4 bits is bit 12, so byte 1 and firstBit 4.
Status BMPDecoder::Impl::readScanlinePaletteToBGR(uint32_t x, uint32_t columns) {
    const Status st = readWindow();
    if (st != StatusOk) return st;
    // The window starts at a whole byte.
    paletteToBGR(rawRow.data(), static_cast<uint32_t>(uint64_t{x} * bits() % 8), columns, bgrRow.data());
    return StatusOk;
}

Status BMPDecoder::Impl::readScanlineBGR16(uint32_t, uint32_t columns) {
    const Status st = readWindow();
    if (st != StatusOk) return st;
    uint8_t* out = bgrRow.data();
    for (uint32_t i = 0; i < columns; ++i) {
        // A little-endian word with five bits per channel, blue lowest; the top bit is ignored.
        // The shift by 3 leaves the low bits zero, so 0x7FFF becomes 248, 248, 248.
        const uint32_t w = rawRow[2 * i] | uint32_t{rawRow[2 * i + 1]} << 8;
        *out++ = static_cast<uint8_t>((w & 0x1F) << 3);
        *out++ = static_cast<uint8_t>(((w >> 5) & 0x1F) << 3);
        *out++ = static_cast<uint8_t>(((w >> 10) & 0x1F) << 3);
    }
    return StatusOk;
}

Status BMPDecoder::Impl::readScanlineNoTransform(uint32_t, uint32_t columns) {
    // Stored 24-bit pixels already are BGR, so they go straight into bgrRow and rawRow is not
    // used. The product fits in 32 bits because the whole stored row does.
    if (bits() == 24) return ReadExactly(*stream, bgrRow.data(), columns * 3);
    const Status st = readWindow();
    if (st != StatusOk) return st;
    for (uint32_t i = 0; i < columns; ++i) {  // B, G, R and the unused byte
        bgrRow[3 * i] = rawRow[4 * i];
        bgrRow[3 * i + 1] = rawRow[4 * i + 1];
        bgrRow[3 * i + 2] = rawRow[4 * i + 2];
    }
    return StatusOk;
}

BMPDecoder::BMPDecoder(const SharedPtr<IOStream>& stream) : impl(new Impl(stream)) {}

BMPDecoder::~BMPDecoder() {
    // The decoder owns impl through a plain pointer and frees it only after finish() has run.
    finish();
    delete impl;
}

// Reads strictly forward: file header, image header, palette, then the gap up to the pixels. The
// output parameters are set only at the end, so a failure leaves them as they were.
Status BMPDecoder::doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                          bool& canGetInterleavedImage, std::string& mime) {
    const char* name = "doInit";
    if (!impl->stream) return StatusIOError;
    IOStream& stream = *impl->stream;
    uint8_t bytes[BMIH::kBytes];

    Status st = ReadExactly(stream, bytes, BMFH::kBytes);
    if (st != StatusOk) {
        LogDebug(name, st == StatusIOError ? "Cannot read BMP file header" : "Premature BMP stream end");
        return st;
    }
    impl->fileHeader.fromBytes(bytes);
    impl->fileHeader.toHostEndian();
    const BMFH& fh = impl->fileHeader;
    // The pixels must start before the declared end of the file, which also refuses a bfSize of 0.
    if (fh.bfType != kBMPType || fh.bfOffBits >= fh.bfSize) {
        LogDebug(name, "Bad BMP file header");
        return StatusBadFormat;
    }

    // The size field is read on its own first, because its value tells which kind of header
    // follows and how long it is.
    st = ReadExactly(stream, bytes, 4);
    if (st != StatusOk) {
        LogDebug(name,
                 st == StatusIOError ? "Cannot read BMP image header size" : "Premature BMP stream end");
        return st;
    }
    // Put together by shifts, so the result does not depend on the host's byte order.
    const uint32_t biSize =
        bytes[0] | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    if (biSize == 12) {
        LogDebug(name, "OS/2 BMP is not supported");
        return StatusNotSupported;
    }
    // This check also keeps the subtraction that gives `rest` from wrapping.
    if (biSize < BMIH::kBytes) {
        LogDebug(name, "Bad BMP image header size");
        return StatusBadFormat;
    }
    // The size bytes stay at the front of the buffer, so fromBytes later finds the complete header
    // from its first byte.
    st = ReadExactly(stream, bytes + 4, BMIH::kBytes - 4);
    if (st != StatusOk) {
        LogDebug(name, st == StatusIOError ? "Cannot read BMP image header" : "Premature BMP stream end");
        return st;
    }
    // The rest of a longer header is skipped; the seek is made even when
    // nothing is left, so a stream that cannot seek fails here.
    const uint32_t rest = biSize - BMIH::kBytes;
    if (!(rest == 0 ? stream.seek(SeekCurrent, 0) : SeekForward(stream, rest))) {
        LogDebug(name, "Cannot read BMP image header");
        return StatusIOError;
    }
    impl->infoHeader.fromBytes(bytes);
    impl->infoHeader.toHostEndian();

    st = impl->processImageHeader();
    if (st != StatusOk) return st;
    const BMIH& ih = impl->infoHeader;

    if (ih.biBitCount <= 8) {
        try {
            // Sized for every index the bit depth can form, not for biClrUsed: a 4-bit file that
            // stores 3 colours still gets 16 entries, so a pixel of value 9 is black instead of an
            // access past the end.
            impl->palette.assign(size_t{1} << ih.biBitCount, BMP_RGBQ{0, 0, 0, 0});
        } catch (const std::bad_alloc&) {
            return StatusUnknownError;
        }
        uint8_t entry[4];
        for (uint32_t i = 0; i < ih.biClrUsed; ++i) {
            st = ReadExactly(stream, entry, 4);
            if (st != StatusOk) {
                LogDebug(name, st == StatusIOError ? "Cannot read BMP palette" : "Premature BMP stream end");
                return st;
            }
            impl->palette[i] = BMP_RGBQ{entry[0], entry[1], entry[2], entry[3]};
        }
    }

    uint32_t position = 0;
    if (!stream.tell(position)) {
        LogDebug(name, "Cannot get stream position");
        return StatusIOError;
    }
    // An offset that points back into the headers or palette is refused, and the subtraction below
    // cannot wrap. bfOffBits is compared with the absolute position, so the BMP must begin at the
    // start of the stream.
    if (fh.bfOffBits < position) {
        LogDebug(name, "Bad BMP file header");
        return StatusBadFormat;
    }
    if (!SeekForward(stream, fh.bfOffBits - position)) {
        LogDebug(name, "Cannot read BMP image header");
        return StatusIOError;
    }

    // The source is announced as 8-bit BGR whatever the file's depth, since that is what the row
    // readers produce.
    info = ImageInfo(ImageFormat(ColorSpaceBGR, 8, 1), static_cast<uint32_t>(ih.biWidth), impl->height,
                     DotsPerInch(ih.biXPelsPerMeter), DotsPerInch(ih.biYPelsPerMeter));
    format = info;
    interleavedImage = false;
    canGetInterleavedImage = false;
    mime = "image/bmp";
    return StatusOk;
}

bool BMPDecoder::doSetDestImageFormat(const ImageFormat& format) {
    return format.colorSpace != ColorSpaceIndexed;
}

void BMPDecoder::doFinish() {}

Status BMPDecoder::doGetInterleavedImage(const SharedPtr<IOStream>&) {
    return StatusNotSupported;
}

Status BMPDecoder::seekToStart() {
    impl->rowsRead = 0;
    const uint64_t start =
        uint64_t{impl->fileHeader.bfOffBits} + (impl->topDown() ? 0 : impl->infoHeader.biSizeImage);
    // The target can pass 32 bits, so it is reached by a rewind and a 64-bit forward seek. For a
    // bottom-up file it is the end of the pixel data: offset 54 with 10 rows of 16 bytes gives
    // 214.
    if (!impl->stream->seek(SeekBegin, 0) || !SeekForward(*impl->stream, start)) {
        LogDebug("seekToStart", "Seek failed");
        return StatusIOError;
    }
    return StatusOk;
}

Status BMPDecoder::doStartReadScanlines() {
    return seekToStart();
}

Status BMPDecoder::doReset() {
    return seekToStart();
}

// Finds the bytes of a stored row that cover the columns and sizes both row buffers for them. With
// x = 3 and 4 columns at 4 bits, the window runs from 12 / 8 = 1 to (28 + 7) / 8 = 4, so 3 bytes
// are read.
Status BMPDecoder::sizeWindow(uint32_t x, uint32_t columns, uint64_t& windowStart, uint64_t& windowEnd) {
    Impl& d = *impl;
    // The window of each stored row; within the row, since x + columns <= width.
    const uint64_t b = d.bits();
    windowStart = uint64_t{x} * b / 8;
    windowEnd = ((uint64_t{x} + columns) * b + 7) / 8;
    try {
        d.rawRow.resize(static_cast<size_t>(windowEnd - windowStart));
        d.bgrRow.resize(static_cast<size_t>(sourceInfo.rowBytes(columns)));
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    return StatusOk;
}

// `stored` counts rows in file order, not image order; callers flip it for bottom-up files.
bool BMPDecoder::seekToStoredRow(uint64_t stored, uint64_t windowStart) {
    IOStream& stream = *impl->stream;
    return stream.seek(SeekBegin, 0) &&
           SeekForward(stream, impl->fileHeader.bfOffBits + stored * impl->fileRowBytes + windowStart);
}

Status BMPDecoder::doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                   uint32_t& rowsRead) {
    rowsRead = 0;
    Impl& d = *impl;
    const uint32_t left = d.height - d.rowsRead;
    const uint32_t count = rows < left ? rows : left;
    // Reading past the last row is not an error; it succeeds with 0 rows.
    if (count == 0) return StatusOk;

    uint64_t windowStart = 0, windowEnd = 0;
    const Status sized = sizeWindow(x, columns, windowStart, windowEnd);
    if (sized != StatusOk) return sized;
    const size_t stride = static_cast<size_t>(destInfo.rowBytes(columns));

    // Stored rows are read forward: a top-down file from the next image row
    // on into buffer rows 0, 1, ...; a bottom-up one from the stored row of
    // the last image row to deliver, into buffer rows count - 1, ..., 0.
    const uint64_t firstStored = d.topDown() ? d.rowsRead : uint64_t{d.height} - d.rowsRead - count;
    // With height 10, 2 rows already read and 3 wanted, a bottom-up file starts at stored row 5.
    // Stored rows 5, 6 and 7 are image rows 4, 3 and 2 and go to buffer rows 2, 1 and 0.
    if (!seekToStoredRow(firstStored, windowStart)) return StatusIOError;
    IOStream& stream = *d.stream;
    for (uint32_t k = 0; k < count; ++k) {
        // Skips from the end of one window to the start of the next, which holds only because the
        // row reader consumed exactly the window. A 3-byte window in a 16-byte row skips 13 bytes,
        // and nothing is skipped after the last row.
        if (k > 0 && !SeekForward(stream, d.fileRowBytes - (windowEnd - windowStart))) return StatusIOError;
        const Status st = (d.*d.rowReader)(x, columns);
        if (st != StatusOk) return st;
        const uint32_t bufferRow = d.topDown() ? k : count - 1 - k;
        changer.convert(d.bgrRow.data(), buffer + bufferRow * stride, columns, 1);
    }
    // The cursor moves only once all rows are converted. After a failure the caller sees 0 rows
    // and the cursor is unchanged, although part of the buffer may have been written.
    rowsRead = count;
    d.rowsRead += count;
    return StatusOk;
}

bool BMPDecoder::doGetKeptRowFormat(ImageFormat& format) {
    Impl& d = *impl;
    if (d.bits() > 8) {
        format = sourceInfo;
        // Kept rows carry no padding, matching the layout of bgrRow.
        format.rowAlignment = 1;
        return true;
    }
    // A palette file keeps its rows of indices as stored, a third to a
    // twenty-fourth of their BGR size; the palette turns a read-back span
    // into BGR.
    try {
        // Allocated here for the full width because doConvertKeptRow has no way to report a
        // failure.
        d.keptBgr.resize(static_cast<size_t>(sourceInfo.rowBytes()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    format = ImageFormat(ColorSpaceIndexed, d.bits(), 1);
    return true;
}

// Reads the next image row at full width and advances the same cursor as doReadScanlines. The
// returned pointer refers to an internal row buffer, which the next read overwrites.
Status BMPDecoder::doReadKeptRow(const uint8_t*& row) {
    row = nullptr;
    Impl& d = *impl;
    if (d.rowsRead >= d.height) return StatusMisuse;
    uint64_t windowStart = 0, windowEnd = 0;
    Status st = sizeWindow(0, sourceInfo.width, windowStart, windowEnd);
    if (st != StatusOk) return st;
    const uint64_t stored = d.topDown() ? d.rowsRead : uint64_t{d.height} - 1 - d.rowsRead;
    if (!seekToStoredRow(stored, 0)) return StatusIOError;
    const bool indices = d.bits() <= 8;
    // Palette rows are handed out as raw indices, bypassing the row reader; the colours are looked
    // up later in doConvertKeptRow.
    st = indices ? d.readWindow() : (d.*d.rowReader)(0, sourceInfo.width);
    if (st != StatusOk) return st;
    ++d.rowsRead;
    row = indices ? d.rawRow.data() : d.bgrRow.data();
    return StatusOk;
}

void BMPDecoder::doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest) {
    const Impl& d = *impl;
    if (d.bits() > 8) {
        changer.convert(pixels, dest, columns, 1);
        return;
    }
    uint8_t* const bgr = impl->keptBgr.data();
    // The first bit is fixed at 0, so `pixels` must start at a whole byte: at 1 bit a span can
    // begin at column 8 but not at column 5. `columns` must not exceed the image width, for which
    // doGetKeptRowFormat sized the buffer.
    d.paletteToBGR(pixels, 0, columns, bgr);
    changer.convert(bgr, dest, columns, 1);
}

Status BMPDecoder::doPassScanlines(uint32_t rows, uint32_t& rowsPassed) {
    // Every read seeks to its own first row, so passing only counts.
    const uint32_t left = impl->height - impl->rowsRead;
    // Limited to the rows left, so the cursor never passes the height: asking for 10 with 7 left
    // passes 7.
    rowsPassed = rows < left ? rows : left;
    impl->rowsRead += rowsPassed;
    return StatusOk;
}

}  // namespace LumImgLib
