// The image reader: probing, the scanline and whole-image paths. See
// ImageReader.h.
#include "imagelib/reader/ImageReader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/io/StreamRows.h"
#include "imagelib/reader/DecoderProbe.h"
#include "imagelib/rotater/StreamingRotater.h"
#include "imagelib/scaler/BilinearScaler.h"

namespace LumImgLib {

namespace {

// The answer of getMimeType while no initialised decoder is attached.
const std::string g_emptyMimeType;

// Stands in for the rows of an empty buffer: rows of 0 bytes are passed by
// pointer, and nothing is ever written through it.
uint8_t g_noRows = 0;

constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();

uint32_t Clamp32(uint64_t value) {
    return value > kMax32 ? kMax32 : static_cast<uint32_t>(value);
}

bool IsKnownRotation(Rotation rotation) {
    return rotation == Rotation0 || rotation == Rotation90 || rotation == Rotation180 ||
           rotation == Rotation270;
}

// Sizes `buffer` to rows x rowBytes bytes; 1 when that cannot be held.
Status SizeBuffer(std::vector<uint8_t>& buffer, uint64_t rows, uint64_t rowBytes) {
    if (rowBytes != 0 && rows > std::numeric_limits<size_t>::max() / rowBytes) return StatusUnknownError;
    try {
        buffer.resize(static_cast<size_t>(rows * rowBytes));
    } catch (const std::exception&) {
        return StatusUnknownError;
    }
    return StatusOk;
}

uint8_t* RowsOf(std::vector<uint8_t>& buffer) {
    return buffer.empty() ? &g_noRows : buffer.data();
}

void FreeBuffer(std::vector<uint8_t>& buffer) {
    std::vector<uint8_t>().swap(buffer);
}

// Spreads `rows` rows of `width` gray samples, `grayStride` apart at the
// start of `buffer`, into rows of three equal samples `stride` apart, in
// place: from the last row and its last samples back, each block of gray
// samples read before its pixels are written, so that no gray sample is
// overwritten before it is read (a pixel is never written below its own
// gray sample, as grayStride <= stride). Inside a block the pixels are
// written forwards as four equal bytes, the fourth being the next pixel's
// first and written again by it; the block's last pixel is written as
// three, so that nothing of the next block or row is touched.
void SpreadGrayRows(uint8_t* buffer, uint32_t width, uint32_t rows, size_t grayStride, size_t stride) {
    constexpr uint32_t kBlock = 16;
    for (uint32_t r = rows; r-- > 0;) {
        const uint8_t* gray = buffer + r * grayStride;
        uint8_t* out = buffer + r * stride;
        uint32_t x = width;
        for (; x >= kBlock; x -= kBlock) {
            uint8_t block[kBlock];
            std::memcpy(block, gray + x - kBlock, kBlock);
            uint8_t* o = out + size_t(x - kBlock) * 3;
#pragma GCC unroll 16
            for (uint32_t i = 0; i + 1 < kBlock; ++i) {
                const uint32_t four = block[i] * 0x01010101u;
                std::memcpy(o + 3 * i, &four, 4);
            }
            o[3 * (kBlock - 1)] = o[3 * (kBlock - 1) + 1] = o[3 * (kBlock - 1) + 2] = block[kBlock - 1];
        }
        while (x-- > 0) {
            const uint8_t v = gray[x];
            out[3 * size_t(x)] = out[3 * size_t(x) + 1] = out[3 * size_t(x) + 2] = v;
        }
    }
}

// Reads until `length` bytes are in or the stream ends, in pieces that fit
// the stream's 32-bit lengths.
bool ReadBytes(IOStream& stream, uint8_t* buffer, uint64_t length, uint64_t& bytesRead) {
    bytesRead = 0;
    while (bytesRead < length) {
        const uint32_t piece = Clamp32(std::min<uint64_t>(length - bytesRead, 1u << 30));
        uint32_t got = 0;
        if (!ReadFully(stream, buffer + bytesRead, piece, got)) return false;
        bytesRead += got;
        if (got < piece) break;
    }
    return true;
}

}  // namespace

const char* ImageTransformationPolicyToString(ImageReader::ImageTransformationPolicy policy) {
    switch (policy) {
        case ImageReader::ImageTransformationPolicyDisabled:
            return "Disabled";
        case ImageReader::ImageTransformationPolicyTmpStream:
            return "Temporary stream";
        case ImageReader::ImageTransformationPolicyRereadInput:
            return "Reread input";
    }
    return "Undefined";
}

ImageReader::ImageReader(const SharedPtr<IOStream>& stream)
    : ImageReader(stream, SharedPtr<ImageDecoder>()) {}

ImageReader::ImageReader(const SharedPtr<ImageDecoder>& givenDecoder)
    : ImageReader(SharedPtr<IOStream>(), givenDecoder) {}

ImageReader::ImageReader(const SharedPtr<IOStream>& stream, const SharedPtr<ImageDecoder>& givenDecoder)
    : workingBudget(64000),
      state(StateCreated),
      policy(ImageTransformationPolicyDisabled),
      crop{0, 0, 0, 0},
      rotation(Rotation0),
      scaleSet(false),
      scaleWidth(0),
      scaleHeight(0),
      rotatedIntoTmpStream(false),
      decoder(givenDecoder),
      input(stream),
      scaler(new BilinearScaler()),
      rowsRead(0),
      decoderNeedsRestart(false),
      cacheFirst(0),
      cacheRows(0),
      rotatedRowsDone(0),
      scaleAsGray(false) {}

ImageReader::~ImageReader() {
    finish();
}

Status ImageReader::fail(Status status) {
    finish();
    return status;
}

Status ImageReader::init() {
    if (state != StateCreated) return StatusMisuse;
    const Status status = decoder ? decoder->init() : ProbeDecoder(input, decoder);
    if (status != StatusOk) return fail(status);
    const ImageInfo& image = decoder->getDestImageInfo();
    crop = Window{0, 0, image.width, image.height};
    state = StateInitialized;
    return StatusOk;
}

Status ImageReader::setImageTransformationPolicy(ImageTransformationPolicy newPolicy,
                                                 const SharedPtr<IOStream>& stream) {
    if (state != StateInitialized) return StatusMisuse;
    if (newPolicy != ImageTransformationPolicyDisabled && newPolicy != ImageTransformationPolicyTmpStream &&
        newPolicy != ImageTransformationPolicyRereadInput) {
        return StatusMisuse;
    }
    if (newPolicy == ImageTransformationPolicyTmpStream && !stream) {
        LogError("setImageTransformationPolicy", "TmpStream transformation policy requires a stream");
        return StatusMisuse;
    }
    if (newPolicy != ImageTransformationPolicyTmpStream && stream) {
        LogError("setImageTransformationPolicy",
                 "Transformation policies other than TmpStream do not need a stream");
        return StatusMisuse;
    }
    policy = newPolicy;
    tmpStream = stream;
    return StatusOk;
}

Status ImageReader::setInterleavedTmpStream(const SharedPtr<IOStream>& stream) {
    return decoder ? decoder->setInterleavedTmpStream(stream) : StatusMisuse;
}

SharedPtr<IOStream> ImageReader::getInterleavedTmpStream() const {
    return decoder ? decoder->getInterleavedTmpStream() : SharedPtr<IOStream>();
}

Status ImageReader::setRereadTmpStream(const SharedPtr<IOStream>& stream) {
    if (state != StateInitialized) return StatusMisuse;
    rereadTmpStream = stream;
    return StatusOk;
}

bool ImageReader::isInterleaved() const {
    return decoder ? decoder->isInterleaved() : false;
}

Status ImageReader::setDestImageFormat(const ImageFormat& format) {
    if (state != StateInitialized) return StatusMisuse;
    return decoder->setDestImageFormat(format);
}

Status ImageReader::setImageCrop(const Window& window) {
    if (state != StateInitialized) return StatusMisuse;
    crop = window;
    return StatusOk;
}

Status ImageReader::setRotation(Rotation newRotation) {
    if (state != StateInitialized || !IsKnownRotation(newRotation)) return StatusMisuse;
    rotation = newRotation;
    return StatusOk;
}

Status ImageReader::setScale(uint32_t width, uint32_t height) {
    if (state != StateInitialized) return StatusMisuse;
    scaleSet = true;
    scaleWidth = width;
    scaleHeight = height;
    return StatusOk;
}

Status ImageReader::resetScale() {
    if (state != StateInitialized) return StatusMisuse;
    scaleSet = false;
    scaleWidth = scaleHeight = 0;
    return StatusOk;
}

Status ImageReader::setScaler(const SharedPtr<Scaler>& newScaler) {
    if (state != StateInitialized || !newScaler) return StatusMisuse;
    scaler = newScaler;
    return StatusOk;
}

Status ImageReader::setDecoderBufferMaxSize(uint32_t bytes) {
    if (!decoder) return StatusMisuse;
    decoder->setDecoderBufferMaxSize(bytes);
    return StatusOk;
}

uint32_t ImageReader::getDecoderBufferMaxSize() const {
    return decoder ? decoder->getDecoderBufferMaxSize() : 0;
}

Status ImageReader::setPageNumber(uint16_t page) {
    if (!decoder) return StatusMisuse;
    const uint16_t before = decoder->getPageNumber();
    const Status status = decoder->setPageNumber(page);
    // The temporary stream holds the rotation of the page it was made from.
    if (status == StatusOk && page != before) rotatedIntoTmpStream = false;
    return status;
}

uint16_t ImageReader::getPageNumber() const {
    return decoder ? decoder->getPageNumber() : 0;
}

uint16_t ImageReader::getNumberOfPages() const {
    return decoder ? decoder->getNumberOfPages() : 0;
}

const std::string& ImageReader::getMimeType() const {
    if (state == StateInitialized && decoder) return decoder->getMimeType();
    return g_emptyMimeType;
}

ImageInfo ImageReader::getSourceImageInfo() const {
    return decoder ? decoder->getSourceImageInfo() : ImageInfo();
}

Window ImageReader::getFixedCropWindow() const {
    const uint32_t w = decoder ? decoder->getDestImageInfo().width : 0;
    const uint32_t h = decoder ? decoder->getDestImageInfo().height : 0;
    Window fixed;
    fixed.x = std::min(crop.x, w);
    fixed.y = std::min(crop.y, h);
    fixed.width = std::min(crop.width, w - fixed.x);
    fixed.height = std::min(crop.height, h - fixed.y);
    return fixed;
}

void ImageReader::getRotatedDimensions(uint32_t& width, uint32_t& height) const {
    const Window window = getFixedCropWindow();
    width = window.width;
    height = window.height;
    RotateDimensions(width, height, rotation);
}

ImageInfo ImageReader::getDestImageInfo() const {
    if (!decoder) return ImageInfo();
    const ImageInfo& image = decoder->getDestImageInfo();
    ImageInfo dest(scaleAsGray ? spreadFormat : static_cast<const ImageFormat&>(image), 0, 0,
                   image.xResolution, image.yResolution);
    getRotatedDimensions(dest.width, dest.height);
    if (scaleSet) {
        dest.width = scaleWidth;
        dest.height = scaleHeight;
    }
    RotateDimensions(dest.xResolution, dest.yResolution, rotation);
    return dest;
}

bool ImageReader::canReadScanlines() const {
    if (!decoder || !decoder->canReadScanlines()) return false;
    return !(isRotated() && policy == ImageTransformationPolicyDisabled);
}

bool ImageReader::hasTransformations() const {
    const Window window = getFixedCropWindow();
    const uint32_t w = decoder ? decoder->getDestImageInfo().width : 0;
    const uint32_t h = decoder ? decoder->getDestImageInfo().height : 0;
    const bool cropped = window.x != 0 || window.y != 0 || window.width != w || window.height != h;
    return cropped || isRotated() || scaleSet;
}

bool ImageReader::canGetWholeImage() const {
    if (!decoder) return false;
    if (decoder->canReadScanlines()) return true;
    return !hasTransformations() && decoder->canGetInterleavedImage();
}

// A scaler samples source pixels; a window without any has none to give,
// whatever the destination size.
Status ImageReader::checkScaleSource(uint32_t sourceWidth, uint32_t sourceHeight) const {
    return sourceWidth == 0 || sourceHeight == 0 ? StatusMisuse : StatusOk;
}

Status ImageReader::restartDecoderAtWindow(uint32_t extraRowsToPass) {
    Status status = decoder->startReadScanlines();
    if (status != StatusOk) return status;
    // Two passes: the window's first row and the extra rows can together
    // pass 32 bits.
    const uint32_t counts[2] = {getFixedCropWindow().y, extraRowsToPass};
    for (uint32_t count : counts) {
        uint32_t passed = 0;
        status = decoder->passScanlines(count, passed);
        if (status != StatusOk) return status;
        if (passed < count) return StatusUnknownError;
    }
    return StatusOk;
}

Status ImageReader::readDecoderRows(uint8_t* target, uint32_t rows, uint32_t x, uint32_t columns) {
    uint32_t got = 0;
    const Status status = decoder->readScanlines(target, rows, x, columns, got);
    if (status != StatusOk) return status;
    // The rows lie inside the image: a decoder that ends early has not
    // delivered what it described.
    return got < rows ? StatusUnknownError : StatusOk;
}

// Decides, while the decoder can still take another format, whether a gray
// source is scaled as gray (see scaleAsGray).
void ImageReader::chooseGrayScaling() {
    if (scaleAsGray || !scaleSet || decoder->getState() != ImageDecoder::StateInitialized) return;
    const ImageInfo source = decoder->getSourceImageInfo();
    const ImageInfo dest = decoder->getDestImageInfo();
    if (source.colorSpace != ColorSpaceGray || source.bitsPerChannel != 8) return;
    if ((dest.colorSpace != ColorSpaceRGB && dest.colorSpace != ColorSpaceBGR) || dest.bitsPerChannel != 8)
        return;
    if (dynamic_cast<BilinearScaler*>(scaler.get()) == nullptr) return;
    const ImageFormat asked = dest;
    if (decoder->setDestImageFormat(ImageFormat(ColorSpaceGray, 8, asked.rowAlignment)) != StatusOk) return;
    scaleAsGray = true;
    spreadFormat = asked;
}

// The scaler's rows, spread from gray into the destination format in
// `dest` when the source is scaled as gray.
bool ImageReader::scaleRows(const uint8_t* source, uint32_t m, uint32_t n, uint8_t* dest,
                            uint32_t& produced) {
    if (!scaler->scaleScanlines(source, m, n, dest, produced)) return false;
    if (scaleAsGray) {
        const uint32_t width = scaler->getDestWidth();
        SpreadGrayRows(dest, width, produced, static_cast<size_t>(scaler->getFormat().rowBytes(width)),
                       static_cast<size_t>(spreadFormat.rowBytes(width)));
    }
    return true;
}

void ImageReader::clearBuffers() {
    FreeBuffer(scaleBuffer);
    FreeBuffer(rotateBuffer);
    FreeBuffer(rotatedCache);
    cacheFirst = cacheRows = 0;
}

Status ImageReader::startReadScanlines() {
    if (state != StateInitialized && state != StateReading && state != StateWholeImageDelivered) {
        return StatusMisuse;
    }
    if (!canReadScanlines()) return StatusMisuse;
    uint32_t w, h;
    getRotatedDimensions(w, h);
    if (scaleSet && checkScaleSource(w, h) != StatusOk) return StatusMisuse;
    chooseGrayScaling();

    // Every band of a rotation under "Reread input" walks the image again:
    // the decoder may keep what it decodes for the walks after the first.
    if (rereadTmpStream && isRotated() && policy == ImageTransformationPolicyRereadInput &&
        decoder->getState() == ImageDecoder::StateInitialized) {
        decoder->setRereadTmpStream(rereadTmpStream);
    }
    Status status = restartDecoderAtWindow(0);
    if (status != StatusOk) return fail(status);
    decoderNeedsRestart = false;
    rowsRead = 0;
    rotatedRowsDone = 0;
    rotater.reset();
    clearBuffers();

    const ImageFormat format = decoder->getDestImageInfo();
    if (scaleSet) {
        status = scaler->reset(format, w, h, scaleWidth, scaleHeight);
        if (status != StatusOk) return fail(status);
    }
    const Window window = getFixedCropWindow();
    if (isRotated() && policy == ImageTransformationPolicyRereadInput) {
        try {
            rotater = SharedPtr<InMemoryRotater>(
                new InMemoryRotater(format, window.width, window.height, rotation));
        } catch (const std::exception&) {
            return fail(StatusUnknownError);
        }
    } else if (isRotated() && policy == ImageTransformationPolicyTmpStream) {
        status = rotateIntoTmpStream(window);
        if (status != StatusOk) return fail(status);
    }
    state = StateReading;
    clearBuffers();
    return StatusOk;
}

Status ImageReader::rotateIntoTmpStream(const Window& window) {
    if (!rotatedIntoTmpStream) {
        const ImageFormat format = decoder->getDestImageInfo();
        StreamingRotater streamRotater(format, window.width, window.height, rotation, tmpStream);
        const uint64_t rowBytes = format.rowBytes(window.width);
        const uint32_t band = GetBufferNumScanlines(workingBudget, Clamp32(rowBytes), window.height);
        for (uint32_t done = 0; done < window.height;) {
            const uint32_t rows = std::min(band, window.height - done);
            Status status = SizeBuffer(scaleBuffer, rows, rowBytes);
            if (status != StatusOk) return status;
            status = readDecoderRows(RowsOf(scaleBuffer), rows, window.x, window.width);
            if (status != StatusOk) return status;
            uint32_t taken = 0;
            if (!streamRotater.rotateScanlines(RowsOf(scaleBuffer), rows, taken) || taken != rows) {
                return StatusIOError;
            }
            done += rows;
        }
    }
    if (!tmpStream->seek(SeekBegin, 0)) return StatusIOError;
    rotatedIntoTmpStream = true;
    return StatusOk;
}

Status ImageReader::readScanlines(uint8_t* buffer, uint32_t rows, uint32_t& rowsDone) {
    rowsDone = 0;
    if (state != StateReading) return StatusMisuse;
    if (rows == 0) return StatusOk;
    if (buffer == nullptr) return StatusMisuse;

    const ImageInfo dest = getDestImageInfo();
    uint32_t chunk = rows;
    if (scaleSet) {
        uint32_t limit = workingBudget;
        // Reread input: the scaling buffer gets two thirds of the budget,
        // the rotation band what the scaling buffer leaves of it.
        if (isRotated() && policy == ImageTransformationPolicyRereadInput) {
            limit = workingBudget == 0 ? 0 : Clamp32(uint64_t(workingBudget) * 2 / 3 + 1);
        }
        chunk = scaler->getDestScanlinesForSourceMemoryLimit(limit);
        // A scaler that plans no rows for its limit would make no progress.
        // With no destination rows there is nothing to deliver; otherwise
        // the scaling cannot be done.
        if (chunk == 0) return dest.height == 0 ? StatusOk : fail(StatusUnknownError);
    }
    const uint64_t destRowBytes = dest.rowBytes();
    uint8_t* at = buffer;
    while (rowsDone < rows) {
        const uint32_t n = std::min(chunk, rows - rowsDone);
        uint32_t produced = 0;
        const Status status = readStep(at, n, produced);
        if (status != StatusOk) return fail(status);
        rowsDone += produced;
        if (produced < n) break;
        at += static_cast<size_t>(produced * destRowBytes);
    }
    return StatusOk;
}

// One step of the scanline path: the source rows for n output rows (from
// the decoder, the temporary stream or the in-memory rotater), then the
// scaling when a scale is set.
Status ImageReader::readStep(uint8_t* dest, uint32_t n, uint32_t& produced) {
    produced = 0;
    uint32_t w, h;
    getRotatedDimensions(w, h);
    const uint64_t sourceRowBytes = ImageFormat(decoder->getDestImageInfo()).rowBytes(w);
    if (isRotated() && policy == ImageTransformationPolicyRereadInput) {
        const uint32_t capacity = rotatedCacheCapacity(sourceRowBytes, h);
        // Unscaled rows asked for in bands at least as large as the cache
        // are rotated straight into the caller's buffer.
        if (capacity > 0 && (scaleSet || cacheRows > 0 || n < capacity)) {
            return readStepFromCache(dest, n, sourceRowBytes, h, produced);
        }
    }

    const uint32_t m = scaleSet ? scaler->getSourceScanlinesNeeded(n) : n;
    uint8_t* target = dest;
    if (scaleSet) {
        const Status status = SizeBuffer(scaleBuffer, m, sourceRowBytes);
        if (status != StatusOk) return status;
        target = RowsOf(scaleBuffer);
    } else {
        scaleBuffer.clear();
    }
    uint32_t got = 0;
    // No new source rows (a scaler working from its kept rows): nothing to
    // decode, and for a quarter turn no walk over the input.
    if (m > 0) {
        Status status;
        if (!isRotated()) {
            status = readSourceRowsUnrotated(target, m, got);
        } else if (policy == ImageTransformationPolicyTmpStream) {
            status = readSourceRowsFromTmpStream(target, std::min(m, h - std::min(h, rowsRead)),
                                                 sourceRowBytes, got);
            rowsRead += got;
        } else {
            status = readSourceRowsRereading(target, m, got);
        }
        if (status != StatusOk) return status;
    }
    if (!scaleSet) {
        produced = got;
        return StatusOk;
    }
    if (got < m) return StatusUnknownError;
    if (!scaleRows(RowsOf(scaleBuffer), m, n, dest, produced)) return StatusUnknownError;
    return StatusOk;
}

// Rotated rows of `rowBytes` that two thirds of the budget hold, the share
// the scaling chunk of this policy is planned from; the rotation band gets
// what the cache leaves of the budget. Without a budget the cache holds the
// whole image, so that one walk over the input serves every read.
uint32_t ImageReader::rotatedCacheCapacity(uint64_t rowBytes, uint32_t height) const {
    if (workingBudget == 0) return height;
    return GetBufferNumScanlines(Clamp32(uint64_t(workingBudget) * 2 / 3 + 1), Clamp32(rowBytes), height);
}

// Keeps the undelivered rotated rows, moved to the front of the cache, and
// fills the rest of it (at least `minRows` rows in all where the image has
// them) with one walk over the input.
Status ImageReader::refillRotatedCache(uint32_t minRows, uint64_t rowBytes, uint32_t height) {
    const size_t kept = static_cast<size_t>(cacheRows * rowBytes);
    if (kept > 0 && cacheFirst > 0) {
        std::memmove(rotatedCache.data(), rotatedCache.data() + static_cast<size_t>(cacheFirst * rowBytes),
                     kept);
    }
    cacheFirst = 0;
    const uint32_t capacity = std::max(rotatedCacheCapacity(rowBytes, height), minRows);
    const uint32_t k = std::min(capacity - std::min(capacity, cacheRows), height - rotatedRowsDone);
    if (k == 0) return StatusOk;
    Status status = SizeBuffer(rotatedCache, uint64_t(cacheRows) + k, rowBytes);
    if (status != StatusOk) return status;
    uint32_t made = 0;
    status = readSourceRowsRereading(RowsOf(rotatedCache) + kept, k, made);
    if (status != StatusOk) return status;
    cacheRows += made;
    return StatusOk;
}

// A step of "Reread input" served from the cache of rotated rows, so that
// a walk over the input makes a cache full of rows however few each call
// asks for. The scaler is fed as many of the cached rows as it can use,
// and the cache is refilled only when it cannot make one more row.
Status ImageReader::readStepFromCache(uint8_t* dest, uint32_t n, uint64_t rowBytes, uint32_t height,
                                      uint32_t& produced) {
    produced = 0;
    const uint64_t destRowBytes = getDestImageInfo().rowBytes();
    while (produced < n) {
        uint8_t* out = dest + static_cast<size_t>(produced * destRowBytes);
        if (!scaleSet) {
            if (cacheRows == 0) {
                const Status status = refillRotatedCache(1, rowBytes, height);
                if (status != StatusOk) return status;
                if (cacheRows == 0) break;  // the end of the image
            }
            const uint32_t take = std::min(n - produced, cacheRows);
            std::copy_n(RowsOf(rotatedCache) + static_cast<size_t>(cacheFirst * rowBytes),
                        static_cast<size_t>(take * rowBytes), out);
            cacheFirst += take;
            cacheRows -= take;
            produced += take;
            continue;
        }
        const uint32_t first = scaler->getSourceScanlinesNeeded(1);
        if (first > cacheRows) {
            const Status status = refillRotatedCache(first, rowBytes, height);
            if (status != StatusOk) return status;
            if (first > cacheRows) return StatusUnknownError;
        }
        // The most output rows whose source rows are all in the cache.
        uint32_t lo = 1, hi = n - produced;
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo + 1) / 2;
            if (scaler->getSourceScanlinesNeeded(mid) <= cacheRows) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        const uint32_t m = scaler->getSourceScanlinesNeeded(lo);
        uint32_t made = 0;
        if (!scaleRows(RowsOf(rotatedCache) + static_cast<size_t>(cacheFirst * rowBytes), m, lo, out, made)) {
            return StatusUnknownError;
        }
        cacheFirst += m;
        cacheRows -= m;
        produced += made;
        if (made < lo) break;  // the end of the image
    }
    return StatusOk;
}

Status ImageReader::readSourceRowsUnrotated(uint8_t* target, uint32_t m, uint32_t& got) {
    got = 0;
    const Window window = getFixedCropWindow();
    if (rowsRead >= window.height) return StatusOk;
    const uint32_t k = std::min(window.height - rowsRead, m);
    const Status status = decoder->readScanlines(target, k, window.x, window.width, got);
    if (status != StatusOk) return status;
    rowsRead += got;
    return StatusOk;
}

// The stream may hold more than the image (a caller's stream used before
// for a larger one): the caller asks for no rows past the image's last.
Status ImageReader::readSourceRowsFromTmpStream(uint8_t* target, uint32_t m, uint64_t rowBytes,
                                                uint32_t& got) {
    got = 0;
    if (m == 0) return StatusOk;
    uint64_t bytes = 0;
    if (!ReadBytes(*tmpStream, target, uint64_t(m) * rowBytes, bytes)) return StatusIOError;
    if (bytes == 0 || rowBytes == 0) return StatusOk;
    if (bytes % rowBytes != 0) return StatusIOError;
    got = static_cast<uint32_t>(bytes / rowBytes);
    return StatusOk;
}

Status ImageReader::readSourceRowsRereading(uint8_t* target, uint32_t m, uint32_t& got) {
    got = 0;
    uint32_t skip = 0, toRead = 0, firstColumn = 0, columns = 0;
    if (!rotater->getSourceInputs(m, skip, toRead, firstColumn, columns)) return StatusUnknownError;
    // Past the last output row: a quarter turn would ask for every source
    // row with no columns, and nothing would come of the walk.
    const bool quarterTurn = rotation == Rotation90 || rotation == Rotation270;
    if (quarterTurn ? columns == 0 : toRead == 0) return StatusOk;

    Status status;
    if (decoderNeedsRestart) {
        status = restartDecoderAtWindow(skip);
    } else {
        uint32_t passed = 0;
        status = decoder->passScanlines(skip, passed);
        if (status == StatusOk && passed < skip) status = StatusUnknownError;
    }
    if (status != StatusOk) return status;
    decoderNeedsRestart = true;

    if (!rotater->startRotateScanlines(target, m)) return StatusUnknownError;
    const ImageFormat format = decoder->getDestImageInfo();
    const uint64_t stripRowBytes = format.rowBytes(columns);
    // The band gets what the buffers the walk fills (the cache of rotated
    // rows or the scaling buffer) leave of the budget.
    const uint64_t heldBytes = uint64_t(scaleBuffer.capacity()) + rotatedCache.capacity();
    uint32_t band = toRead;
    if (workingBudget != 0) {
        band = workingBudget > heldBytes
                   ? GetBufferNumScanlines(Clamp32(workingBudget - heldBytes), Clamp32(stripRowBytes), toRead)
                   : 1;
    }
    const uint32_t x = getFixedCropWindow().x + firstColumn;
    for (uint32_t done = 0; done < toRead;) {
        const uint32_t rows = std::min(band, toRead - done);
        status = SizeBuffer(rotateBuffer, rows, stripRowBytes);
        if (status != StatusOk) return status;
        status = readDecoderRows(RowsOf(rotateBuffer), rows, x, columns);
        if (status != StatusOk) return status;
        if (!rotater->rotateScanlines(RowsOf(rotateBuffer), rows)) return StatusUnknownError;
        done += rows;
    }
    // The band is sized afresh by the next walk, whose share may be smaller.
    FreeBuffer(rotateBuffer);
    if (!rotater->finishRotateScanlines(got)) return StatusUnknownError;
    rotatedRowsDone += got;
    return StatusOk;
}

Status ImageReader::getWholeImage(const SharedPtr<IOStream>& stream) {
    if (state != StateInitialized && state != StateReading && state != StateWholeImageDelivered) {
        return StatusMisuse;
    }
    if (!stream || !canGetWholeImage()) return StatusMisuse;

    if (!hasTransformations() && decoder->canGetInterleavedImage()) {
        const Status status = decoder->getInterleavedImage(stream);
        if (status != StatusOk) return fail(status);
        state = StateWholeImageDelivered;
        return StatusOk;
    }

    const Window window = getFixedCropWindow();
    if (scaleSet && checkScaleSource(window.width, window.height) != StatusOk) return StatusMisuse;
    chooseGrayScaling();
    Status status = restartDecoderAtWindow(0);
    if (status != StatusOk) return fail(status);
    decoderNeedsRestart = false;
    rotater.reset();

    const ImageFormat format = decoder->getDestImageInfo();
    const uint64_t sourceRowBytes = format.rowBytes(window.width);
    uint32_t targetWidth = window.width, targetHeight = window.height;
    uint32_t band;
    if (scaleSet) {
        // Scaling comes before the rotation here: the target is the scale
        // size turned back into source orientation.
        targetWidth = scaleWidth;
        targetHeight = scaleHeight;
        RotateDimensions(targetWidth, targetHeight, rotation);
        status = scaler->reset(format, window.width, window.height, targetWidth, targetHeight);
        if (status != StatusOk) return fail(status);
        band = scaler->getDestScanlinesForSourceAndDestMemoryLimit(workingBudget);
        // As for the scanline path: no planned rows would never end.
        if (band == 0 && targetHeight > 0) return fail(StatusUnknownError);
    } else {
        band = GetBufferNumScanlines(workingBudget, Clamp32(sourceRowBytes), window.height);
    }

    // Scaled as gray, the rows are spread before they are turned.
    const ImageFormat targetFormat = scaleAsGray ? spreadFormat : format;
    StreamingRotater streamRotater(targetFormat, targetWidth, targetHeight, rotation, stream);
    const uint64_t targetRowBytes = targetFormat.rowBytes(targetWidth);
    for (uint32_t done = 0; done < targetHeight;) {
        const uint32_t rows = std::min(band, targetHeight - done);
        status = SizeBuffer(rotateBuffer, rows, targetRowBytes);
        if (status != StatusOk) return fail(status);
        if (scaleSet) {
            const uint32_t m = scaler->getSourceScanlinesNeeded(rows);
            status = SizeBuffer(scaleBuffer, m, sourceRowBytes);
            if (status == StatusOk && m > 0)
                status = readDecoderRows(RowsOf(scaleBuffer), m, window.x, window.width);
            if (status != StatusOk) return fail(status);
            uint32_t produced = 0;
            if (!scaleRows(RowsOf(scaleBuffer), m, rows, RowsOf(rotateBuffer), produced) ||
                produced != rows) {
                return fail(StatusUnknownError);
            }
        } else {
            status = readDecoderRows(RowsOf(rotateBuffer), rows, window.x, window.width);
            if (status != StatusOk) return fail(status);
        }
        uint32_t taken = 0;
        if (!streamRotater.rotateScanlines(RowsOf(rotateBuffer), rows, taken) || taken != rows) {
            return fail(StatusIOError);
        }
        done += rows;
    }
    state = StateWholeImageDelivered;
    clearBuffers();
    return StatusOk;
}

Status ImageReader::getWholeImage(uint8_t* buffer, uint64_t bufferSize) {
    if (state != StateInitialized && state != StateReading && state != StateWholeImageDelivered) {
        return StatusMisuse;
    }
    if (buffer == nullptr || !canGetWholeImage()) return StatusMisuse;
    const ImageInfo dest = getDestImageInfo();
    const uint64_t rowBytes = dest.rowBytes();
    // The memory stream addresses 32 bits.
    if (rowBytes != 0 && dest.height > kMax32 / rowBytes) return StatusMisuse;
    const uint64_t needed = rowBytes * dest.height;
    if (bufferSize < needed) return StatusMisuse;
    SharedPtr<IOStream> stream;
    try {
        stream =
            SharedPtr<IOStream>(new MemoryIOStream(buffer, static_cast<uint32_t>(needed), true, true, true));
    } catch (const std::exception&) {
        return fail(StatusUnknownError);
    }
    return getWholeImage(stream);
}

void ImageReader::finish() {
    if (decoder) decoder->finish();
    // What the decoder kept there is of no use any more: a temporary file
    // goes as soon as nothing holds it.
    rereadTmpStream.reset();
    rotater.reset();
    clearBuffers();
    state = StateFinished;
}

}  // namespace LumImgLib
