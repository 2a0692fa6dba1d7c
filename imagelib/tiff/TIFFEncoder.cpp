// TIFF writing on libtiff. Every page is one strip (RowsPerStrip = height),
// contiguous, FillOrder 1, with the resolutions of the destination and no
// ResolutionUnit (TIFF 6.0 then means inches). Bi-level pages are
// min-is-white, as CCITT T.4/T.6 fax pages are.
//
// libtiff writes the pending directory when a handle in write mode is
// closed. An aborted encoder must not leave that directory (nor any other
// byte) in the stream, so before its handle is closed the client handle is
// taken away from libtiff: every write and seek then fails inside libtiff's
// silent handlers and only its memory is released.
#include "imagelib/tiff/TIFFEncoder.h"

#include <limits>
#include <new>
#include <string>
#include <vector>

#include "imagelib/bw/BWEncoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/io/StreamRows.h"
#include "imagelib/tiff/TIFFClientIO.h"

namespace LumImgLib {

struct TIFFEncoder::Impl {
    SharedPtr<IOStream> stream;  // the output (shared)
    TIFF* tif = nullptr;         // libtiff's handle between start and finish
    Compression compression = CompressionNone;
    uint16_t pageNumber = 0;             // pages finished so far
    uint32_t rowIndex = 0;               // next scanline of the page
    bool viaBW = false;                  // the page's rows go through the inner BW encoder
    bool pageOpen = false;               // a page is configured and not yet finished
    bool completesShortPage = false;     // a page finished short is written as it stands
    SharedPtr<MemoryIOStream> bwStream;  // the inner encoder's output: one packed row
    ImageEncoder* bwEncoder = nullptr;   // owned BWEncoder of a bi-level page from gray or colour rows
    PixelFormatSet supportedFormats;
    std::vector<uint8_t> rowBuffer;  // the rows of one call, or one packed row

    explicit Impl(const SharedPtr<IOStream>& s) : stream(s), bwStream(new MemoryIOStream(true, true, true)) {
        supportedFormats.insert(PixelFormat(ColorSpaceGray, 8));
        supportedFormats.insert(PixelFormat(ColorSpaceGrayAlpha, 8));
        supportedFormats.insert(PixelFormat(ColorSpaceRGB, 8));
        supportedFormats.insert(PixelFormat(ColorSpaceRGBA, 8));
        supportedFormats.insert(PixelFormat(ColorSpaceBW, 1));
    }
    ~Impl() { delete bwEncoder; }

    void dropBWEncoder() {
        delete bwEncoder;
        bwEncoder = nullptr;
    }
};

TIFFEncoder::TIFFEncoder(const SharedPtr<IOStream>& stream, bool multi)
    : ImageEncoder(multi), impl(new Impl(stream)) {}

TIFFEncoder::~TIFFEncoder() {
    // An encoder that was not finished is aborted: no directory is written.
    callFinish(true);
    delete impl;
}

Status TIFFEncoder::setCompression(Compression compression) {
    impl->compression = compression;
    return StatusOk;
}

Compression TIFFEncoder::getCompression() const {
    return impl->compression;
}

void TIFFEncoder::setCompletesShortPage(bool complete) {
    impl->completesShortPage = complete;
}

bool TIFFEncoder::pageMayBeFinished(const char* name) const {
    const Impl& s = *impl;
    if (!s.pageOpen || s.completesShortPage || s.rowIndex >= destInfo.height) return true;
    LogError(name, "Fewer rows than the page height");
    return false;
}

ImageEncoder::PixelFormatSet TIFFEncoder::doGetSupportedDestPixelFormats() {
    return impl->supportedFormats;
}

bool TIFFEncoder::doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) {
    switch (info.colorSpace) {
        case ColorSpaceGray:
            suggested = ImageFormat(ColorSpaceGray, 8, 1);
            return true;
        case ColorSpaceGrayAlpha:
            suggested = ImageFormat(ColorSpaceGrayAlpha, 8, 1);
            return true;
        case ColorSpaceRGB:
        case ColorSpaceBGR:
            suggested = ImageFormat(ColorSpaceRGB, 8, 1);
            return true;
        case ColorSpaceRGBA:
        case ColorSpaceBGRA:
            suggested = ImageFormat(ColorSpaceRGBA, 8, 1);
            return true;
        case ColorSpaceBW:
            suggested = ImageFormat(ColorSpaceBW, 1, 1);
            return true;
        default:
            return false;
    }
}

Status TIFFEncoder::doStart() {
    static const char* const kName = "doStart";
    if (impl == nullptr) {
        LogError(kName, "The inner structure is not allocated");
        return StatusIOError;
    }
    Impl& s = *impl;
    if (!s.bwStream) {
        LogError(kName, "The inner structure is not allocated in impl class");
        return StatusIOError;
    }
    InstallSilentTIFFHandlers();
    if (!s.stream) return StatusIOError;
    s.tif = OpenTIFFStream("TIFFEncoder", "wb", s.stream.get());
    if (s.tif == nullptr) return StatusIOError;
    // Marks the (first) page as one page of a document; set once, at open.
    if (!TIFFSetField(s.tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE)) return StatusIOError;
    if (!multiPage) return doConfigurePage(sourceInfo, destInfo);
    return StatusOk;
}

Status TIFFEncoder::doStartPage() {
    if (!multiPage) return StatusMisuse;
    return doConfigurePage(sourceInfo, destInfo);
}

Status TIFFEncoder::doConfigurePage(const ImageInfo& source, const ImageInfo& destination) {
    static const char* const kName = "doConfigurePage";
    Impl& s = *impl;
    if (destination.colorSpace == ColorSpaceBW && source.colorSpace != ColorSpaceBW) {
        s.viaBW = true;
        s.dropBWEncoder();
        try {
            s.bwEncoder = new BWEncoder(s.bwStream);
        } catch (const std::bad_alloc&) {
            s.bwEncoder = nullptr;
        }
        if (s.bwEncoder == nullptr) {
            LogError(kName, "The inner structure is not allocated in impl class");
            return StatusIOError;
        }
        if (s.bwEncoder->setSourceImageInfo(source) != StatusOk) {
            LogError(kName, "The inner structure BW encoder cannot set source image info");
            return StatusIOError;
        }
        if (s.bwEncoder->start() != StatusOk) {
            LogError(kName, "The inner structure BW encoder cannot be started");
            return StatusIOError;
        }
    } else {
        s.viaBW = false;
        s.dropBWEncoder();
    }
    s.bwStream->flush();
    s.bwStream->seek(SeekBegin, 0);

    uint16_t photometric = 0;
    uint16_t bits = 8;
    uint16_t samples = 1;
    switch (destination.colorSpace) {
        case ColorSpaceGray:
            photometric = PHOTOMETRIC_MINISBLACK;
            break;
        case ColorSpaceGrayAlpha:
            photometric = PHOTOMETRIC_MINISBLACK;
            samples = 2;
            break;
        case ColorSpaceRGB:
            photometric = PHOTOMETRIC_RGB;
            samples = 3;
            break;
        case ColorSpaceRGBA:
            photometric = PHOTOMETRIC_RGB;
            samples = 4;
            break;
        case ColorSpaceBW:
            photometric = PHOTOMETRIC_MINISWHITE;
            bits = 1;
            break;
        default:
            LogDebug(kName, "Color space is excessively not correct");
            return StatusMisuse;
    }
    TIFF* tif = s.tif;
    bool ok = TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) &&
              TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, destination.width) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, destination.height) &&
              TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<double>(destination.xResolution)) &&
              TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(destination.yResolution)) &&
              TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
              TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, destination.height);
    if (!ok) return StatusIOError;

    const bool bw = destination.colorSpace == ColorSpaceBW;
    uint16_t tiffCompression = 0;
    bool allowed = false;
    switch (s.compression) {
        case CompressionNone:
            tiffCompression = COMPRESSION_NONE;
            allowed = true;
            break;
        case CompressionFAXG3:
            tiffCompression = COMPRESSION_CCITTFAX3;
            allowed = bw;
            break;
        case CompressionFAXG4:
            tiffCompression = COMPRESSION_CCITTFAX4;
            allowed = bw;
            break;
        case CompressionJPEG:
            tiffCompression = COMPRESSION_JPEG;
            allowed = !bw;
            break;
        default:
            LogError(kName, std::string("The ") + CompressionToString(s.compression) + " is not supported");
            return StatusMisuse;
    }
    if (!allowed) {
        LogError(kName, std::string("The ") + ColorSpaceToString(destination.colorSpace) + " and " +
                            CompressionToString(s.compression) + " is not compatible");
        return StatusMisuse;
    }
    if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, tiffCompression)) return StatusIOError;
    s.rowIndex = 0;
    s.pageOpen = true;
    return StatusOk;
}

Status TIFFEncoder::doWriteScanlines(const uint8_t* rows, uint32_t count) {
    Impl& s = *impl;
    if (s.tif == nullptr || !s.pageOpen) return StatusMisuse;
    // libtiff would lengthen the page past the height it was given; the
    // page stays as configured.
    if (count > destInfo.height - s.rowIndex) {
        LogError("doWriteScanlines", "More rows than the page height");
        return StatusMisuse;
    }
    return s.viaBW ? writeViaBW(rows, count) : writeDirect(rows, count);
}

Status TIFFEncoder::writeDirect(const uint8_t* rows, uint32_t count) {
    Impl& s = *impl;
    const uint64_t stride = destInfo.rowBytes(destInfo.width);
    const uint64_t total = stride * count;
    if (total > std::numeric_limits<uint32_t>::max()) return StatusMisuse;
    try {
        s.rowBuffer.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    if (!changer.convert(rows, s.rowBuffer.data(), sourceInfo.width, count)) return StatusBadFormat;
    for (uint32_t r = 0; r < count; ++r) {
        if (TIFFWriteScanline(s.tif, s.rowBuffer.data() + r * stride, s.rowIndex, 0) == -1)
            return StatusIOError;
        ++s.rowIndex;
    }
    return StatusOk;
}

Status TIFFEncoder::writeViaBW(const uint8_t* rows, uint32_t count) {
    Impl& s = *impl;
    if (s.bwEncoder == nullptr) return StatusIOError;
    const size_t sourceStride = static_cast<size_t>(sourceInfo.rowBytes(sourceInfo.width));
    const uint64_t packed = s.bwEncoder->getDestImageInfo().rowBytes(sourceInfo.width);
    try {
        s.rowBuffer.resize(static_cast<size_t>(packed));
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    const uint32_t packedSize = static_cast<uint32_t>(packed);
    for (uint32_t r = 0; r < count; ++r) {
        // One row at a time: the inner encoder carries its errors across calls.
        if (s.bwEncoder->writeScanlines(rows + r * sourceStride, 1) != StatusOk) return StatusIOError;
        uint32_t got = 0;
        if (!s.bwStream->seek(SeekBegin, 0) || !ReadFully(*s.bwStream, s.rowBuffer.data(), packedSize, got) ||
            got != packedSize || !s.bwStream->seek(SeekBegin, 0))
            return StatusIOError;
        if (TIFFWriteScanline(s.tif, s.rowBuffer.data(), s.rowIndex, 0) == -1) return StatusIOError;
        ++s.rowIndex;
    }
    return StatusOk;
}

Status TIFFEncoder::doFinishPage() {
    Impl& s = *impl;
    if (!multiPage) return StatusMisuse;
    if (!pageMayBeFinished("doFinishPage")) return StatusMisuse;
    if (TIFFWriteDirectory(s.tif) != 1) return StatusUnknownError;
    s.pageOpen = false;
    ++s.pageNumber;
    return StatusOk;
}

Status TIFFEncoder::doFinish(bool aborted) {
    Impl& s = *impl;
    s.dropBWEncoder();
    if (s.tif == nullptr) {
        s.pageOpen = false;
        return StatusOk;
    }
    Status st = StatusOk;
    bool writes = !aborted;
    if (writes && !pageMayBeFinished("doFinish")) {
        // The short page gets no directory; the earlier pages' directories
        // are in the stream already and stay a valid file.
        st = StatusMisuse;
        writes = false;
    } else if (writes && multiPage && !s.pageOpen) {
        // Every finished page wrote its directory; what libtiff still holds
        // is at most the fields of a page that failed to configure.
        writes = false;
        if (s.pageNumber == 0) {
            LogError("doFinish", "No page was written");
            st = StatusMisuse;
        }
    }
    s.pageOpen = false;
    if (!writes) {
        // No handle, no IO: the close below can only free memory.
        TIFFSetClientdata(s.tif, nullptr);
    } else if (!TIFFFlush(s.tif)) {
        // The strip or the directory could not be written: the file is not
        // complete, and finishing must not say it is.
        st = StatusIOError;
    }
    TIFFClose(s.tif);
    s.tif = nullptr;
    return st;
}

}  // namespace LumImgLib
