// TIFF decoding on libtiff. Each page is checked against what can be read
// (setConfigForPage), then delivered by one of four readers: bi-level rows,
// separate planes interleaved here, RGBA strips for JPEG and YCbCr pages, and
// plain scanlines for everything else.
//
// Sizes come from the file: the page's rows must fit 32 bits before any
// buffer is sized from them, RowsPerStrip (often 2^32 - 1 for a single strip)
// is clamped to the page height before it sizes the RGBA raster, and the row
// counter is 32 bits wide so that no page height wraps it. A failed libtiff
// read is reported and never delivered as rows.
#include "imagelib/tiff/TIFFDecoder.h"

#include <limits>
#include <new>
#include <vector>

#include "imagelib/core/Log.h"
#include "imagelib/io/StreamRows.h"
#include "imagelib/tiff/TIFFClientIO.h"

namespace LumImgLib {

namespace {

// Compression as the decoder uses it.
enum ReadMode : uint16_t {
    ReadModeNone = 0,
    ReadModeFAXG3 = 2,
    ReadModeFAXG4 = 3,
    ReadModeJPEG = 4,
    ReadModeLZW = 5,
    ReadModePackBits = 6,
};

// A page the decoder does not take: the check's own words in the log, and
// its answer (4 for a tag that is missing, 3 for a value not supported).
Status PageRefused(Status status, const char* message) {
    LogError("setConfigForPage", message);
    return status;
}

template <class T>
Status Allocate(std::vector<T>& v, uint64_t count) {
    if (count > std::numeric_limits<uint32_t>::max()) return StatusNotSupported;
    try {
        v.assign(static_cast<size_t>(count), T());
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    return StatusOk;
}

}  // namespace

struct TIFFDecoder::Impl {
    TIFF* tif = nullptr;         // libtiff's handle while the file is open
    SharedPtr<IOStream> stream;  // the input (shared)
    uint16_t pageCount = 0;      // directories in the file, at most 65535
    uint32_t currentRow = 0;     // next row of the page to deliver
    bool minIsWhite = false;     // photometric 0: samples are inverted on reading
    bool planar = false;         // planar configuration 2 (separate planes)
    bool ycbcr = false;          // photometric 6: read as RGBA strips
    uint32_t width = 0;          // page size, both non-zero
    uint32_t height = 0;
    uint32_t xRes = 0;  // dots per inch, 0 when unknown
    uint32_t yRes = 0;
    uint32_t rowsPerStrip = 0;      // clamped to the page height
    uint32_t stripFirstRow = 0;     // RGBA path: first page row of the buffered strip
    uint32_t stripRows = 0;         // RGBA path: rows in the buffered strip, 0 when none
    uint32_t planeBytes = 0;        // planar path: bytes of one plane's row in `scanline`
    std::vector<uint8_t> scanline;  // one scanline (all planes of it when planar)
    std::vector<uint8_t> work;      // one shifted BW row, interleaved planar row or RGBA row
    std::vector<uint32_t> raster;   // RGBA path: the raster of one strip, bottom row first
    ImageFormat pageFormat;         // the current page's own row format
    uint16_t readMode = ReadModeNone;
    ImageFormatChanger changer;        // RGBA path: {RGBA, 8, 1} -> destination
    Status pageStatus = StatusMisuse;  // Ok once the page is configured and its buffers sized

    explicit Impl(const SharedPtr<IOStream>& s) : stream(s), pageFormat(ColorSpaceUnknown, 8, 1) {}

    // The rows of a read or pass of `rows` that the page still has.
    uint32_t rowsToDeliver(uint32_t rows) const {
        const uint32_t left = height - currentRow;
        return rows < left ? rows : left;
    }

    bool usesRGBA() const {
        return pageFormat.colorSpace != ColorSpaceBW && !planar && (readMode == ReadModeJPEG || ycbcr);
    }
};

TIFFDecoder::TIFFDecoder(const SharedPtr<IOStream>& stream) : impl(new Impl(stream)) {}

TIFFDecoder::~TIFFDecoder() {
    finish();
    delete impl;
}

Status TIFFDecoder::doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                           bool& canGetInterleavedImage, std::string& mime) {
    static const char* const kName = "doInit";
    InstallSilentTIFFHandlers();
    Impl& s = *impl;
    if (!s.stream || !s.stream->isSeekable()) {
        LogError(kName, "Problem: stream does not exist or it is not seekable");
        return StatusIOError;
    }
    s.tif = OpenTIFFStream("TIFFDecoder", "rb", s.stream.get());
    if (s.tif == nullptr) {
        LogError(kName, "Problem with memory allocating for inner structures");
        return StatusBadFormat;
    }
    // TIFFClientOpen has read the first directory; count the others.
    uint32_t count = 1;
    while (count < std::numeric_limits<uint16_t>::max() && TIFFReadDirectory(s.tif)) ++count;
    s.pageCount = static_cast<uint16_t>(count);

    const Status st = setConfigForPage(pageNumber);
    if (st != StatusOk) return st;
    info = ImageInfo(s.pageFormat, s.width, s.height, s.xRes, s.yRes);
    format = s.pageFormat;
    mime = "image/tiff";
    interleavedImage = false;
    canGetInterleavedImage = false;
    return StatusOk;
}

uint16_t TIFFDecoder::doGetNumberOfPages() {
    return impl->pageCount;
}

Status TIFFDecoder::doRefreshImageInfo(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                                       bool& canGetInterleavedImage, std::string& mime) {
    const Impl& s = *impl;
    info = ImageInfo(s.pageFormat, s.width, s.height, s.xRes, s.yRes);
    // The destination chosen so far is kept when the new page's rows can be
    // brought into it; otherwise (a bi-level destination before a colour
    // page) the page's own format is proposed, so that the change of page
    // does not end the decoder.
    const ImageFormat dest = destInfo;
    format = ImageFormatChanger(s.pageFormat, dest).hasKernel() ? dest : s.pageFormat;
    mime = "image/tiff";
    interleavedImage = false;
    canGetInterleavedImage = false;
    return StatusOk;
}

bool TIFFDecoder::doSetDestImageFormat(const ImageFormat& format) {
    if (format.colorSpace == ColorSpaceIndexed) return false;
    if (format.colorSpace == ColorSpaceBW) return sourceInfo.colorSpace == ColorSpaceBW;
    return true;
}

void TIFFDecoder::doFinish() {
    Impl& s = *impl;
    if (s.tif != nullptr) TIFFClose(s.tif);
    s.tif = nullptr;
    s.pageStatus = StatusMisuse;
}

Status TIFFDecoder::doGetInterleavedImage(const SharedPtr<IOStream>&) {
    return StatusNotSupported;
}

Status TIFFDecoder::setConfigForPage(uint16_t page) {
    Impl& s = *impl;
    TIFF* tif = s.tif;
    if (!TIFFSetDirectory(tif, page)) return PageRefused(StatusIOError, "Problem with choosing the page");
    uint16_t planarConfig = 0;
    if (!TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planarConfig))
        return PageRefused(StatusIOError, "Problem cannot check planar configuration of the file");
    if (planarConfig == PLANARCONFIG_CONTIG) {
        s.planar = false;
    } else if (planarConfig == PLANARCONFIG_SEPARATE) {
        s.planar = true;
    } else {
        return PageRefused(StatusIOError, "Unknown planar configuration");
    }
    // A bi-level file may leave both fields out; TIFF 6.0 gives them the
    // default 1, which TIFFGetFieldDefaulted answers.
    uint16_t bits = 0;
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits))
        return PageRefused(StatusIOError, "Problem, the bits per sample field is not presented");
    uint16_t samples = 0;
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples))
        return PageRefused(StatusIOError,
                           "Problem, the file value of samples per pixel field is not presented");
    uint16_t photometric = 0;
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        return PageRefused(StatusNotSupported, "Problem, the photometric of file is not presented");

    if (bits == 1 && samples == 1) {
        if (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK)
            return PageRefused(StatusNotSupported, "Problem, the unsupported format of file");
        s.pageFormat = ImageFormat(ColorSpaceBW, 1, 1);
    } else {
        if (bits != 8 && bits != 16)
            return PageRefused(
                StatusNotSupported,
                "Problem, the unsupported format of bit per channel and color space of the file");
        static const ColorSpace kBySamples[] = {ColorSpaceGray, ColorSpaceGrayAlpha, ColorSpaceRGB,
                                                ColorSpaceRGBA};
        if (samples < 1 || samples > 4)
            return PageRefused(StatusNotSupported, "Problem, the unsupported format of color space of file");
        s.pageFormat = ImageFormat(kBySamples[samples - 1], bits, 1);
    }

    // Both flags are set on every page: a min-is-white page must not leave
    // its inversion to the page after it.
    switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
            s.minIsWhite = true;
            s.ycbcr = false;
            break;
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_RGB:
            s.minIsWhite = false;
            s.ycbcr = false;
            break;
        case PHOTOMETRIC_YCBCR:
            s.minIsWhite = false;
            s.ycbcr = true;
            break;
        default:
            return PageRefused(StatusNotSupported, "Problem, the unsupported photometric of file");
    }

    uint16_t compression = 0;
    if (!TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression))
        return PageRefused(StatusIOError, "Problem, the compression type is not presented");
    // A single strip may leave RowsPerStrip out (libtiff's writer does);
    // TIFF 6.0 then gives 2^32 - 1.
    uint32_t rowsPerStrip = 0;
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0)
        return PageRefused(
            StatusIOError,
            "The compression type support only reading with strip, but number of lines of strip is not "
            "available");
    uint32_t width = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || width == 0)
        return PageRefused(StatusIOError, "The function of width request is failed or width = 0");
    uint32_t height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) || height == 0)
        return PageRefused(StatusIOError, "The function of length request is failed or length = 0");
    s.width = width;
    s.height = height;
    // A single strip is often stored as 2^32 - 1 rows; no strip holds more
    // rows than the page.
    s.rowsPerStrip = rowsPerStrip < height ? rowsPerStrip : height;

    // Truncated to whole dots per inch; ResolutionUnit is not consulted. A
    // value that is missing, negative, not a number or past 32 bits leaves
    // the earlier one.
    float resolution = 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution) && resolution >= 0.0f &&
        resolution < 4294967296.0f)
        s.xRes = static_cast<uint32_t>(resolution);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &resolution) && resolution >= 0.0f &&
        resolution < 4294967296.0f)
        s.yRes = static_cast<uint32_t>(resolution);

    switch (compression) {
        case COMPRESSION_NONE:
            s.readMode = ReadModeNone;
            break;
        case COMPRESSION_CCITTFAX3:
            s.readMode = ReadModeFAXG3;
            break;
        case COMPRESSION_CCITTFAX4:
            s.readMode = ReadModeFAXG4;
            break;
        case COMPRESSION_LZW:
            s.readMode = ReadModeLZW;
            break;
        case COMPRESSION_JPEG:
            s.readMode = ReadModeJPEG;
            break;
        case COMPRESSION_PACKBITS:
            s.readMode = ReadModePackBits;
            break;
        default:
            return PageRefused(StatusNotSupported,
                               "Problem, the unsupported format of compression of the file");
    }
    // Every reader reads strips row by row; a tiled page has no strips.
    if (TIFFIsTiled(tif)) return PageRefused(StatusNotSupported, "Problem, tiled pages are not supported");
    // Separate planes are read row by row across the planes, which libtiff
    // can do for compressed planes only in strips of one row, and not at
    // all for JPEG: such a page could not be read by any path.
    const bool compressedPlanes =
        s.readMode == ReadModeJPEG ||
        ((s.readMode == ReadModeLZW || s.readMode == ReadModePackBits) && s.rowsPerStrip > 1);
    if (s.planar && samples > 1 && compressedPlanes)
        return PageRefused(StatusNotSupported,
                           "Problem, compressed separate planes in strips of several rows are not supported");

    // Rows that cannot be addressed with 32 bits are refused before any
    // buffer is sized from them.
    if (!RowsFit(s.pageFormat, width))
        return PageRefused(StatusNotSupported, "Problem, the rows of the page are too large");
    return StatusOk;
}

Status TIFFDecoder::doStartReadScanlines() {
    Impl& s = *impl;
    s.pageStatus = StatusMisuse;
    s.currentRow = 0;
    s.stripRows = 0;
    Status st = setConfigForPage(pageNumber);
    if (st != StatusOk) {
        s.pageStatus = st;
        return st;
    }
    const uint64_t rowBytes = s.pageFormat.rowBytes(s.width);
    if (s.usesRGBA()) {
        // width x rows per strip x 4 bytes, checked before it is allocated.
        const uint64_t pixels = uint64_t{s.width} * s.rowsPerStrip;
        st = pixels > std::numeric_limits<uint32_t>::max() / 4 ? StatusNotSupported
                                                               : Allocate(s.raster, pixels);
        if (st == StatusOk) st = Allocate(s.work, uint64_t{s.width} * 4);
        if (st == StatusOk) s.changer = ImageFormatChanger(ImageFormat(ColorSpaceRGBA, 8, 1), destInfo);
    } else {
        // libtiff writes TIFFScanlineSize bytes per read; the changer reads
        // the page format's row. The buffer holds the larger of the two.
        const int64_t libSize = static_cast<int64_t>(TIFFScanlineSize64(s.tif));
        if (libSize <= 0) {
            st = StatusBadFormat;
        } else if (s.planar) {
            const uint32_t channels = GetChannels(s.pageFormat.colorSpace);
            const uint64_t plane = static_cast<uint64_t>(libSize) > rowBytes / channels
                                       ? static_cast<uint64_t>(libSize)
                                       : rowBytes / channels;
            st = plane > std::numeric_limits<uint32_t>::max() ? StatusNotSupported : StatusOk;
            if (st == StatusOk) {
                s.planeBytes = static_cast<uint32_t>(plane);
                st = Allocate(s.scanline, plane * channels);
            }
            if (st == StatusOk) st = Allocate(s.work, rowBytes);
        } else {
            st = Allocate(s.scanline, static_cast<uint64_t>(libSize) > rowBytes
                                          ? static_cast<uint64_t>(libSize)
                                          : rowBytes);
            if (st == StatusOk && s.pageFormat.colorSpace == ColorSpaceBW) st = Allocate(s.work, rowBytes);
        }
    }
    if (st != StatusOk) {
        LogError("doStartReadScanlines", "Problem with the buffers of the page");
        s.pageStatus = st;
        return st;
    }
    s.pageStatus = StatusOk;
    return StatusOk;
}

Status TIFFDecoder::doReset() {
    return doStartReadScanlines();
}

const ImageFormatChanger& TIFFDecoder::rowChanger() {
    Impl& s = *impl;
    if (!s.usesRGBA()) return changer;
    // The destination may have changed since the page was started (a page
    // change while reading takes the new page's proposal).
    if (s.changer.getDstFormat() != static_cast<const ImageFormat&>(destInfo))
        s.changer = ImageFormatChanger(ImageFormat(ColorSpaceRGBA, 8, 1), destInfo);
    return s.changer;
}

Status TIFFDecoder::checkRows() {
    const Impl& s = *impl;
    // A page whose configuration failed (a refused page change) has no
    // buffers of its own size; nothing may be read from it.
    if (s.pageStatus != StatusOk) return s.pageStatus;
    if (!rowChanger().hasKernel()) return StatusIOError;
    const bool colour = s.pageFormat.colorSpace != ColorSpaceBW && !s.planar && !s.usesRGBA();
    const bool gray8 = s.pageFormat.colorSpace == ColorSpaceGray && s.pageFormat.bitsPerChannel == 8;
    const bool grayAlpha8 =
        s.pageFormat.colorSpace == ColorSpaceGrayAlpha && s.pageFormat.bitsPerChannel == 8;
    if (colour && s.minIsWhite && !gray8 && !grayAlpha8) {
        LogError("doReadScanlinesColor", "Problem the inversion and the color space is not supported now");
        return StatusNotSupported;
    }
    return StatusOk;
}

Status TIFFDecoder::readRow(uint32_t x, uint32_t columns, const uint8_t*& pixels) {
    const Impl& s = *impl;
    Status st;
    if (s.pageFormat.colorSpace == ColorSpaceBW) {
        st = readRowBW(x, columns, pixels);
    } else if (s.planar) {
        st = readRowPlanar(x, columns, pixels);
    } else if (s.usesRGBA()) {
        st = readRowRGBA(x, columns, pixels);
    } else {
        st = readRowColor(x, columns, pixels);
    }
    if (st == StatusOk) ++impl->currentRow;
    return st;
}

Status TIFFDecoder::doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                    uint32_t& rowsRead) {
    rowsRead = 0;
    const Status checked = checkRows();
    if (checked != StatusOk) return checked;
    const ImageFormatChanger& convert = rowChanger();
    const uint32_t n = impl->rowsToDeliver(rows);
    const size_t stride = static_cast<size_t>(destInfo.rowBytes(columns));
    for (uint32_t r = 0; r < n; ++r) {
        const uint8_t* pixels = nullptr;
        const Status st = readRow(x, columns, pixels);
        if (st != StatusOk) return st;
        convert.convert(pixels, buffer + r * stride, columns, 1);
        ++rowsRead;
    }
    return StatusOk;
}

bool TIFFDecoder::doGetKeptRowFormat(ImageFormat& format) {
    const Impl& s = *impl;
    if (s.pageStatus != StatusOk) return false;
    // The strip path's rows are R, G, B, A; every other path's are the
    // page's own, a bi-level page's one bit a pixel.
    format = s.usesRGBA() ? ImageFormat(ColorSpaceRGBA, 8, 1) : s.pageFormat;
    return true;
}

Status TIFFDecoder::doReadKeptRow(const uint8_t*& row) {
    row = nullptr;
    const Status checked = checkRows();
    if (checked != StatusOk) return checked;
    if (impl->rowsToDeliver(1) == 0) return StatusUnknownError;
    return readRow(0, impl->width, row);
}

void TIFFDecoder::doConvertKeptRow(const uint8_t* pixels, uint32_t columns, uint8_t* dest) {
    rowChanger().convert(pixels, dest, columns, 1);
}

Status TIFFDecoder::readRowBW(uint32_t x, uint32_t columns, const uint8_t*& pixels) {
    Impl& s = *impl;
    uint8_t* const line = s.scanline.data();
    if (TIFFReadScanline(s.tif, line, s.currentRow, 0) < 0) {
        LogError("doReadScanlinesBW", "Problem with reading the scanline");
        return StatusBadFormat;
    }
    if (s.minIsWhite) {
        for (uint8_t& b : s.scanline) b = static_cast<uint8_t>(~b);
    }
    // A window that starts inside a byte is shifted to the first bit.
    pixels = line + x / 8;
    if (x % 8 != 0) {
        CopyBits(line, s.scanline.size(), x, columns, s.work.data());
        pixels = s.work.data();
    }
    return StatusOk;
}

Status TIFFDecoder::readRowPlanar(uint32_t x, uint32_t columns, const uint8_t*& pixels) {
    Impl& s = *impl;
    const uint32_t planes = GetChannels(s.pageFormat.colorSpace);
    const uint32_t sampleBytes = s.pageFormat.bitsPerChannel / 8;
    const uint32_t pixelBytes = s.pageFormat.bytesPerPixel();
    for (uint32_t p = 0; p < planes; ++p) {
        if (TIFFReadScanline(s.tif, s.scanline.data() + size_t{p} * s.planeBytes, s.currentRow,
                             static_cast<uint16_t>(p)) < 0) {
            LogError("doReadScanlinesPlanar", "The problem can be that the planar is not supported");
            return StatusNotSupported;
        }
    }
    if (s.minIsWhite) {
        // Every plane but the alpha plane; a single plane is gray.
        const uint32_t inverted = planes > 1 ? planes - 1 : 1;
        for (size_t i = 0; i < size_t{inverted} * s.planeBytes; ++i)
            s.scanline[i] = static_cast<uint8_t>(~s.scanline[i]);
    }
    for (uint32_t px = x; px < x + columns; ++px) {
        uint8_t* out = s.work.data() + size_t{px} * pixelBytes;
        for (uint32_t p = 0; p < planes; ++p) {
            const uint8_t* in = s.scanline.data() + size_t{p} * s.planeBytes + size_t{px} * sampleBytes;
            for (uint32_t b = 0; b < sampleBytes; ++b) *out++ = in[b];
        }
    }
    pixels = s.work.data() + size_t{x} * pixelBytes;
    return StatusOk;
}

Status TIFFDecoder::readRowRGBA(uint32_t x, uint32_t columns, const uint8_t*& pixels) {
    Impl& s = *impl;
    const uint32_t row = s.currentRow;
    if (s.stripRows == 0 || row < s.stripFirstRow || row - s.stripFirstRow >= s.stripRows) {
        const uint32_t first = row - row % s.rowsPerStrip;
        const uint32_t inPage = s.height - first;
        s.stripRows = 0;
        // Stop at the first decoding error instead of delivering a strip
        // with holes in it.
        if (!TIFFReadRGBAStripExt(s.tif, first, s.raster.data(), 1)) {
            LogError("doReadScanlinesJPEGOrYCbCr", "Problem with reading the strip");
            return StatusBadFormat;
        }
        s.stripFirstRow = first;
        s.stripRows = s.rowsPerStrip < inPage ? s.rowsPerStrip : inPage;
    }
    // libtiff fills the raster bottom row first.
    const uint32_t rasterRow = s.stripRows - 1 - (row - s.stripFirstRow);
    const uint32_t* pixel = s.raster.data() + size_t{rasterRow} * s.width + x;
    uint8_t* out = s.work.data();
    for (uint32_t i = 0; i < columns; ++i, ++pixel) {
        *out++ = static_cast<uint8_t>(TIFFGetR(*pixel));
        *out++ = static_cast<uint8_t>(TIFFGetG(*pixel));
        *out++ = static_cast<uint8_t>(TIFFGetB(*pixel));
        *out++ = static_cast<uint8_t>(TIFFGetA(*pixel));
    }
    pixels = s.work.data();
    return StatusOk;
}

Status TIFFDecoder::readRowColor(uint32_t x, uint32_t columns, const uint8_t*& pixels) {
    Impl& s = *impl;
    const bool gray8 = s.pageFormat.colorSpace == ColorSpaceGray && s.pageFormat.bitsPerChannel == 8;
    uint8_t* const line = s.scanline.data();
    if (TIFFReadScanline(s.tif, line, s.currentRow, 0) < 0) {
        LogError("doReadScanlinesColor", "Problem with reading the scanline");
        return StatusBadFormat;
    }
    if (s.minIsWhite) {
        // Gray samples only; the alpha of gray + alpha stays.
        const size_t step = gray8 ? 1 : 2;
        for (size_t i = size_t{x} * step; i < size_t{x + columns} * step; i += step)
            line[i] = static_cast<uint8_t>(~line[i]);
    }
    pixels = line + size_t{x} * s.pageFormat.bytesPerPixel();
    return StatusOk;
}

Status TIFFDecoder::doPassScanlines(uint32_t rows, uint32_t& rowsPassed) {
    rowsPassed = 0;
    Impl& s = *impl;
    if (s.pageStatus != StatusOk) return s.pageStatus;
    const uint32_t n = s.rowsToDeliver(rows);
    // RGBA strips are read when a row of theirs is wanted; uncompressed rows
    // are read where they lie. The other codecs cannot skip: each row is
    // decoded and dropped.
    if (!s.usesRGBA() && s.readMode != ReadModeNone) {
        const uint32_t planes = s.planar ? GetChannels(s.pageFormat.colorSpace) : 1;
        for (uint32_t r = 0; r < n; ++r) {
            for (uint32_t p = 0; p < planes; ++p) {
                if (TIFFReadScanline(s.tif, s.scanline.data() + size_t{p} * s.planeBytes, s.currentRow,
                                     static_cast<uint16_t>(p)) < 0) {
                    LogError("doPassScanlines", "Problem with reading the scanline");
                    return StatusBadFormat;
                }
            }
            ++s.currentRow;
            ++rowsPassed;
        }
        return StatusOk;
    }
    s.currentRow += n;
    rowsPassed = n;
    return StatusOk;
}

}  // namespace LumImgLib
