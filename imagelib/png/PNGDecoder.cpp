#include "imagelib/png/PNGDecoder.h"

#include <csetjmp>
#include <exception>
#include <limits>
#include <new>
#include <vector>

#include "imagelib/codec/DecoderRestart.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/io/StreamRows.h"
#include "imagelib/png/PNGLibrary.h"

namespace LumImgLib {

namespace {

bool HasAlpha(ColorSpace c) {
    return c == ColorSpaceGrayAlpha || c == ColorSpaceRGBA || c == ColorSpaceBGRA;
}

ColorSpace WithAlpha(ColorSpace c) {
    switch (c) {
        case ColorSpaceGray:
            return ColorSpaceGrayAlpha;
        case ColorSpaceRGB:
            return ColorSpaceRGBA;
        case ColorSpaceBGR:
            return ColorSpaceBGRA;
        default:
            return c;
    }
}

ColorSpace WithoutAlpha(ColorSpace c) {
    switch (c) {
        case ColorSpaceGrayAlpha:
            return ColorSpaceGray;
        case ColorSpaceRGBA:
            return ColorSpaceRGB;
        case ColorSpaceBGRA:
            return ColorSpaceBGR;
        default:
            return c;
    }
}

bool IsColour(ColorSpace c) {
    return c == ColorSpaceRGB || c == ColorSpaceBGR || c == ColorSpaceRGBA || c == ColorSpaceBGRA;
}

bool IsGray(ColorSpace c) {
    return c == ColorSpaceGray || c == ColorSpaceGrayAlpha;
}

bool IsBGROrder(ColorSpace c) {
    return c == ColorSpaceBGR || c == ColorSpaceBGRA;
}

// Absolute position of any 64-bit value, in steps the stream's signed
// 32-bit offsets can take.
bool SeekTo(IOStream& stream, uint64_t position) {
    return stream.seek(SeekBegin, 0) && SeekForward(stream, position);
}

bool Resize(std::vector<uint8_t>& v, uint64_t bytes) {
    if (bytes > std::numeric_limits<size_t>::max()) return false;
    try {
        v.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Free(std::vector<uint8_t>& v) {
    std::vector<uint8_t>().swap(v);
}

}  // namespace

// The library handles and the buffers of one decoder. The *Body functions
// and the interlace passes call libpng and run only under guarded(), which
// arms the jump buffer; they keep no locals with destructors, and every
// buffer they touch is sized before they run.
struct PNGDecoder::Impl {
    typedef Status (Impl::*Body)();

    explicit Impl(PNGDecoder& owner, const SharedPtr<IOStream>& s)
        : self(owner), stream(s), png(nullptr), pngInfo(nullptr), rowsRead(0), libraryFormat() {}

    PNGDecoder& self;
    SharedPtr<IOStream> stream;          // the input (shared)
    PNGError error;                      // the library's error pointer
    png_structp png;                     // read structure, null when none
    png_infop pngInfo;                   // info structure, null when none
    uint32_t rowsRead;                   // rows delivered or passed since the last start
    std::vector<uint8_t> rowBuffer;      // one library row, or a chunk of row slots while interlacing
    std::vector<uint8_t> destRowBuffer;  // one destination row for the last interlace pass
    ImageFormat libraryFormat;           // rows as the library delivers them after its transformations

    // Arguments and results of the bodies.
    int passes = 0;
    bool widening = false;          // libpng stays at 8 bits; the changer widens to 16
    ImageInfo* initInfo = nullptr;  // initBody's output
    bool* initInterlaced = nullptr;
    uint8_t* dest = nullptr;  // readBody's destination rows
    uint32_t rows = 0, x = 0, columns = 0, done = 0;
    IOStream* tmp = nullptr;   // interlaceBody's temporary stream: the destination rows
    IOStream* work = nullptr;  // interlaceBody's row slots: `tmp`, or a stream of its own
    uint32_t slot = 0;         // interlaceBody's row slot
    uint32_t chunkRows = 0;    // interlaceBody's rows per chunk

    Status guarded(Body body) {
        error.status = StatusUnknownError;
        if (setjmp(error.jumpBuffer) != 0) return error.status;
        return (this->*body)();
    }

    Status initBody();
    Status startBody();
    Status readBody();
    Status passBody();
    Status interlaceBody();
    Status firstInterleavePass();
    Status intermediateInterleavePass();
    Status lastInterleavePass();
    // Reads the chunk of row slots from row `first` (n rows) into rowBuffer.
    Status readChunk(uint32_t first, uint32_t& n);
    Status destroyBody();
    void destroy();
    uint32_t rowsLeft(uint32_t asked) const {
        const uint32_t left = self.sourceInfo.height - rowsRead;
        return asked < left ? asked : left;
    }
};

Status PNGDecoder::Impl::initBody() {
    png = PNGCreateReadStruct(error);
    if (png == nullptr) return StatusUnknownError;
    pngInfo = png_create_info_struct(png);
    if (pngInfo == nullptr) return StatusUnknownError;
    SetPNGSource(png, stream.get());
    LimitPNGAllocations(png, self.decoderBufferMaxSize);
    png_read_info(png, pngInfo);
    return PNGGetImageInfo(png, pngInfo, false, *initInfo, *initInterlaced) ? StatusOk : StatusNotSupported;
}

Status PNGDecoder::Impl::startBody() {
    const char* name = "startDecoder";
    const ImageInfo& src = self.sourceInfo;
    const ImageFormat& dst = self.destInfo;
    const ColorSpace D = dst.colorSpace;
    const int type = png_get_color_type(png, pngInfo);
    const int fileDepth = png_get_bit_depth(png, pngInfo);
    const bool typeAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0;
    const bool hasTRNS = png_get_valid(png, pngInfo, PNG_INFO_tRNS) != 0;
    const bool hasBKGD = png_get_valid(png, pngInfo, PNG_INFO_bKGD) != 0;
    // Without alpha in the destination and without a background colour in the
    // file, transparency is kept through libpng and the format changer blends
    // it over white: libpng 1.6's own compositing over a caller's white comes
    // out wrong for 8-bit and palette images.
    const bool blendOverWhite = !HasAlpha(D) && (typeAlpha || hasTRNS) && !hasBKGD;
    // A 1-, 2- or 4-bit gray key composited over the file's background:
    // libpng compares the key with samples it has already widened to 8
    // bits, so no pixel would match. Turned into alpha first (where libpng
    // widens the key with the samples), it is composited like any alpha,
    // and the compositing drops the alpha again.
    const bool lowGrayKeyOverBackground =
        !HasAlpha(D) && hasBKGD && hasTRNS && type == PNG_COLOR_TYPE_GRAY && fileDepth < 8;
    const bool keepAlpha = HasAlpha(D) || blendOverWhite || lowGrayKeyOverBackground;

    ColorSpace O = src.colorSpace;
    uint32_t B = src.bitsPerChannel;
    uint32_t bytesPerSample = 1;
    widening = false;

    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    bool trnsToAlpha = false;
    if (hasTRNS && keepAlpha) {
        png_set_tRNS_to_alpha(png);
        trnsToAlpha = true;
        O = WithAlpha(O);
    }
    if (type == PNG_COLOR_TYPE_GRAY && fileDepth < 8) png_set_expand_gray_1_2_4_to_8(png);

    if (fileDepth == 16 && dst.bitsPerChannel == 8) {
        png_set_strip_16(png);
        B = 8;
        bytesPerSample = 1;
    } else if (fileDepth < 16 && dst.bitsPerChannel == 16) {
        if ((src.colorSpace == ColorSpaceRGB || src.colorSpace == ColorSpaceBGR) &&
            (D == ColorSpaceRGBA || D == ColorSpaceBGRA)) {
            widening = true;
        } else {
            png_set_expand_16(png);
            png_set_swap(png);
            B = 16;
            bytesPerSample = 2;
        }
    } else {
        bytesPerSample = B / 8;
        if (bytesPerSample == 2) png_set_swap(png);
    }

    if (typeAlpha && !keepAlpha) {
        png_set_strip_alpha(png);
        O = WithoutAlpha(O);
    } else if (!typeAlpha && !trnsToAlpha && HasAlpha(D)) {
        png_set_add_alpha(png, 0, PNG_FILLER_AFTER);
        O = WithAlpha(O);
    }

    if (IsGray(O) && IsColour(D)) {
        png_set_gray_to_rgb(png);
        O = O == ColorSpaceGray ? ColorSpaceRGB : ColorSpaceRGBA;
    } else if (IsColour(O) && IsGray(D)) {
        png_set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, -1, -1);
        O = HasAlpha(O) ? ColorSpaceGrayAlpha : ColorSpaceGray;
    }
    if (IsBGROrder(D) && (O == ColorSpaceRGB || O == ColorSpaceRGBA)) {
        png_set_bgr(png);
        O = O == ColorSpaceRGB ? ColorSpaceBGR : ColorSpaceBGRA;
    }

    if (lowGrayKeyOverBackground) O = WithoutAlpha(O);
    // In the widening case libpng stays at 8 bits and the changer widens.
    const ColorSpace expected = blendOverWhite ? WithAlpha(D) : D;
    if (O != expected || (!widening && D != ColorSpaceUnknown && B != dst.bitsPerChannel)) {
        LogError(
            name,
            "PNG library is able to handle all image format conversions by itself, internal logic error");
        return StatusUnknownError;
    }

    // The file's own background colour, only where the alpha goes away: an
    // output that keeps alpha keeps the file's transparency.
    if (hasBKGD && !HasAlpha(D)) {
        png_color_16p background = nullptr;
        png_get_bKGD(png, pngInfo, &background);
        png_set_background_fixed(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, PNG_FP_1);
    }
    png_fixed_point fileGamma = 0;
    if (png_get_gAMA_fixed(png, pngInfo, &fileGamma) != 0) png_set_gamma_fixed(png, 220000, fileGamma);

    if (self.interleaved) passes = png_set_interlace_handling(png);
    png_read_update_info(png, pngInfo);

    ImageInfo adjusted;
    bool interlaced = false;
    if (!PNGGetImageInfo(png, pngInfo, true, adjusted, interlaced)) {
        LogError(name, "Bad IHDR adjust, internal logic error");
        return StatusUnknownError;
    }
    const uint32_t libraryBpp = png_get_channels(png, pngInfo) * (png_get_bit_depth(png, pngInfo) / 8u);
    if (libraryBpp != bytesPerSample * GetChannels(O)) {
        LogError(name, "PNG reported unexpected bpp, internal error");
        return StatusUnknownError;
    }
    libraryFormat = ImageFormat(O, B, src.rowAlignment);
    if (png_get_rowbytes(png, pngInfo) != libraryFormat.rowBytes(src.width)) {
        LogError(name, "PNG reported unexpected row size, internal error");
        return StatusUnknownError;
    }
    return StatusOk;
}

Status PNGDecoder::Impl::readBody() {
    const uint32_t n = rowsLeft(rows);
    const size_t stride = static_cast<size_t>(self.destInfo.rowBytes(columns));
    const uint8_t* window = rowBuffer.data() + size_t{x} * libraryFormat.bytesPerPixel();
    for (done = 0; done < n; ++done) {
        png_read_row(png, rowBuffer.data(), nullptr);
        self.changer.convert(window, dest + done * stride, columns, 1);
    }
    return StatusOk;
}

Status PNGDecoder::Impl::passBody() {
    const uint32_t n = rowsLeft(rows);
    for (done = 0; done < n; ++done) png_read_row(png, rowBuffer.data(), nullptr);
    return StatusOk;
}

// Adam7 through the temporary stream: the first pass writes every row into a
// slot of `slot` bytes of the working stream; each middle pass reads a chunk
// of slots, merges its pixels into them and writes them back in place; the
// last pass merges, converts and writes destination rows into the temporary
// stream from offset 0. When both are one stream, a destination row is never
// longer than a slot, so the writes of the last pass stay behind its reads.
Status PNGDecoder::Impl::interlaceBody() {
    Status st = firstInterleavePass();
    for (int pass = 1; st == StatusOk && pass < passes - 1; ++pass) st = intermediateInterleavePass();
    return st == StatusOk ? lastInterleavePass() : st;
}

Status PNGDecoder::Impl::firstInterleavePass() {
    if (!work->seek(SeekBegin, 0)) return StatusIOError;
    for (uint32_t r = 0; r < self.sourceInfo.height; ++r) {
        png_read_row(png, rowBuffer.data(), nullptr);
        if (!work->write(rowBuffer.data(), slot)) return StatusIOError;
    }
    return StatusOk;
}

Status PNGDecoder::Impl::readChunk(uint32_t first, uint32_t& n) {
    const uint32_t height = self.sourceInfo.height;
    n = height - first < chunkRows ? height - first : chunkRows;
    uint32_t got = 0;
    if (!SeekTo(*work, uint64_t{first} * slot)) return StatusIOError;
    if (!ReadFully(*work, rowBuffer.data(), n * slot, got)) return StatusIOError;
    return got == n * slot ? StatusOk : StatusUnknownError;
}

Status PNGDecoder::Impl::intermediateInterleavePass() {
    for (uint32_t first = 0; first < self.sourceInfo.height; first += chunkRows) {
        uint32_t n = 0;
        const Status st = readChunk(first, n);
        if (st != StatusOk) return st;
        for (uint32_t r = 0; r < n; ++r) png_read_row(png, rowBuffer.data() + size_t{r} * slot, nullptr);
        if (!SeekTo(*work, uint64_t{first} * slot) || !work->write(rowBuffer.data(), n * slot) ||
            !work->flush()) {
            return StatusIOError;
        }
    }
    return StatusOk;
}

Status PNGDecoder::Impl::lastInterleavePass() {
    const uint32_t destRow = static_cast<uint32_t>(self.destInfo.rowBytes(self.destInfo.width));
    uint64_t writeAt = 0;
    for (uint32_t first = 0; first < self.sourceInfo.height; first += chunkRows) {
        uint32_t n = 0;
        const Status st = readChunk(first, n);
        if (st != StatusOk) return st;
        if (!SeekTo(*tmp, writeAt)) return StatusIOError;
        for (uint32_t r = 0; r < n; ++r) {
            uint8_t* row = rowBuffer.data() + size_t{r} * slot;
            png_read_row(png, row, nullptr);
            self.changer.convert(row, destRowBuffer.data(), self.destInfo.width, 1);
            if (!tmp->write(destRowBuffer.data(), destRow)) return StatusIOError;
        }
        if (!tmp->flush()) return StatusIOError;
        writeAt += uint64_t{n} * destRow;
    }
    return StatusOk;
}

Status PNGDecoder::Impl::destroyBody() {
    png_destroy_read_struct(&png, pngInfo != nullptr ? &pngInfo : nullptr, nullptr);
    return StatusOk;
}

void PNGDecoder::Impl::destroy() {
    if (png != nullptr) guarded(&Impl::destroyBody);
    png = nullptr;
    pngInfo = nullptr;
    Free(rowBuffer);
}

PNGDecoder::PNGDecoder(const SharedPtr<IOStream>& stream) : impl(new Impl(*this, stream)) {}

PNGDecoder::~PNGDecoder() {
    finish();
    impl->destroy();
    delete impl;
}

Status PNGDecoder::initDecoder(ImageInfo& info, bool& interlaced) {
    if (!impl->stream) return StatusIOError;
    impl->initInfo = &info;
    impl->initInterlaced = &interlaced;
    return impl->guarded(&Impl::initBody);
}

Status PNGDecoder::doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                          bool& canGetInterleavedImage, std::string& mime) {
    bool interlaced = false;
    const Status st = initDecoder(info, interlaced);
    if (st != StatusOk) return st;
    format = info;
    interleavedImage = interlaced;
    canGetInterleavedImage = interlaced;
    mime = "image/png";
    return StatusOk;
}

bool PNGDecoder::doSetDestImageFormat(const ImageFormat& format) {
    return format.colorSpace != ColorSpaceIndexed;
}

void PNGDecoder::doFinish() {
    impl->destroy();
}

Status PNGDecoder::startDecoder(int& passes) {
    impl->passes = 0;
    const Status st = impl->guarded(&Impl::startBody);
    if (st != StatusOk) return st;
    passes = impl->passes;
    impl->rowsRead = 0;
    if (!Resize(impl->rowBuffer, impl->libraryFormat.rowBytes(sourceInfo.width))) return StatusUnknownError;
    changer = ImageFormatChanger(impl->libraryFormat, destInfo);
    return StatusOk;
}

Status PNGDecoder::resetDecoder(int& passes) {
    doFinish();
    bool interlaced = false;
    return RestartFromStreamStart(
        impl->stream.get(), sourceInfo, ImageInfo(), "resetDecoder",
        [&](ImageInfo& fresh) { return initDecoder(fresh, interlaced); },
        [&] { return startDecoder(passes); });
}

Status PNGDecoder::doStartReadScanlines() {
    int passes = 0;
    return startDecoder(passes);
}

Status PNGDecoder::doReset() {
    int passes = 0;
    return resetDecoder(passes);
}

Status PNGDecoder::doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                   uint32_t& rowsRead) {
    rowsRead = 0;
    if (impl->png == nullptr) return StatusMisuse;
    impl->dest = buffer;
    impl->rows = rows;
    impl->x = x;
    impl->columns = columns;
    impl->done = 0;
    const Status st = impl->guarded(&Impl::readBody);
    if (st != StatusOk) return st;
    rowsRead = impl->done;
    impl->rowsRead += impl->done;
    return StatusOk;
}

Status PNGDecoder::doPassScanlines(uint32_t rows, uint32_t& rowsPassed) {
    rowsPassed = 0;
    if (impl->png == nullptr) return StatusMisuse;
    impl->rows = rows;
    impl->done = 0;
    const Status st = impl->guarded(&Impl::passBody);
    if (st != StatusOk) return st;
    rowsPassed = impl->done;
    impl->rowsRead += impl->done;
    return StatusOk;
}

bool PNGDecoder::doGetKeptRowFormat(ImageFormat& format) {
    if (impl->png == nullptr) return false;
    format = impl->libraryFormat;
    return true;
}

Status PNGDecoder::doReadKeptRow(const uint8_t*& row) {
    row = nullptr;
    uint32_t passed = 0;
    const Status st = doPassScanlines(1, passed);
    if (st != StatusOk) return st;
    if (passed != 1) return StatusUnknownError;
    row = impl->rowBuffer.data();
    return StatusOk;
}

Status PNGDecoder::doGetInterleavedImage(const SharedPtr<IOStream>& tmp) {
    const char* name = "doGetInterleavedImage";
    if (!tmp) return StatusMisuse;
    int passes = 0;
    Status st = impl->png != nullptr ? startDecoder(passes) : resetDecoder(passes);
    if (st != StatusOk) return st;
    if (passes <= 2) return StatusUnknownError;

    const uint32_t width = sourceInfo.width;
    const uint64_t destRow = destInfo.rowBytes(width);
    const uint64_t libraryRow = impl->libraryFormat.rowBytes(width);
    const uint64_t slot = destRow > libraryRow ? destRow : libraryRow;
    // The passes hold the whole image in row slots of the larger of the two
    // rows, in a stream that in this system is memory: the image at that
    // size is held to the same limit as the decoder's own buffers.
    const uint64_t whole = slot * sourceInfo.height;
    if (slot == 0 || slot > 0xFFFFFFFFu || whole > 0xFFFFFFFFu ||
        (decoderBufferMaxSize != 0 && whole > decoderBufferMaxSize)) {
        LogError(name, "Interlaced image does not fit the decoder buffer limit");
        return StatusUnknownError;
    }
    // Where a slot is longer than a destination row (the library keeps an
    // alpha that the format changer blends away), the passes work in a
    // stream of their own, so that `tmp` receives exactly the destination
    // rows: a caller's stream or buffer of the image's size holds them.
    SharedPtr<IOStream> work = tmp;
    if (slot > destRow) {
        try {
            work = SharedPtr<IOStream>(new MemoryIOStream(true, true, true));
        } catch (const std::exception&) {
            LogError(name, "Cannot allocate interlace buffers");
            return StatusUnknownError;
        }
    }
    const uint32_t chunkRows =
        GetBufferNumScanlines(decoderBufferMaxSize, static_cast<uint32_t>(slot), sourceInfo.height);
    if (uint64_t{chunkRows} * slot > 0xFFFFFFFFu || !Resize(impl->rowBuffer, uint64_t{chunkRows} * slot) ||
        !Resize(impl->destRowBuffer, destRow)) {
        LogError(name, "Cannot allocate interlace buffers");
        return StatusUnknownError;
    }
    impl->tmp = tmp.get();
    impl->work = work.get();
    impl->slot = static_cast<uint32_t>(slot);
    impl->chunkRows = chunkRows;
    impl->passes = passes;
    st = impl->guarded(&Impl::interlaceBody);
    impl->work = nullptr;
    Free(impl->destRowBuffer);
    if (st != StatusOk) return st;
    if (!tmp->seek(SeekBegin, 0)) return StatusIOError;
    doFinish();
    return StatusOk;
}

}  // namespace LumImgLib
