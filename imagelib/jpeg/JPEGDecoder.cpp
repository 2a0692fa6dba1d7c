#include "imagelib/jpeg/JPEGDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "imagelib/codec/DecoderRestart.h"
#include "imagelib/core/Log.h"
#include "imagelib/jpeg/JPEGBlockPacking.h"
#include "imagelib/jpeg/JPEGErrorMgr.h"
#include "imagelib/jpeg/JPEGFormat.h"
#include "imagelib/jpeg/JPEGMemory.h"
#include "imagelib/jpeg/JPEGPackedArray.h"
#include "imagelib/jpeg/JPEGSource.h"

namespace LumImgLib {

namespace {
// The library's limit for a progressive file when the decoder was given none.
constexpr uint32_t kDefaultMultiScanLimit = 1000000;
// Columns decoded on either side of a window when the library is asked for
// part of each row. Its smooth upsampling treats the edges of the part as
// the image's edges, which changes pixels up to one chroma sample (at most
// 4 columns) inside them; 16 columns leave room to spare.
constexpr uint32_t kCropMargin = 16;
// Blocks read from the backing store on either side of the ones a cropped
// pass transforms, for a progressive file: the block smoothing of an
// incomplete one looks two blocks to the right. A sequential file's pass
// transforms its blocks alone.
constexpr uint64_t kProgressiveBlockMargin = 2;
static_assert(sizeof(JBLOCK) == kBlockBytes, "a coefficient block is 64 16-bit coefficients");
// The library's colour conversion stores a row that starts on a 32-byte
// boundary with non-temporal stores, past the cache, and the decoder reads
// every row it converted right back to cut the columns asked for: the rows
// it converts into its own buffer start 8 bytes past a boundary, where the
// conversion stores them through the cache (the same bytes either way).
constexpr size_t kRowAlignment = 32;
constexpr size_t kRowMisalignment = 8;

size_t RowStart(const uint8_t* buffer) {
    const size_t at = reinterpret_cast<uintptr_t>(buffer) % kRowAlignment;
    return (kRowMisalignment + kRowAlignment - at) % kRowAlignment;
}

// The tiles of arrays whose rows are kept whole: 16 blocks.
constexpr uint64_t kFixedTileBytes = 16 * kBlockBytes;

uint64_t RoundUp(uint64_t value, uint64_t step) {
    return step == 0 ? value : (value + step - 1) / step * step;
}

// The coefficient arrays the library makes in buffered-image mode, one per
// component: its blocks, rows and columns rounded up to whole MCUs. Each
// pass needs whole rows until it is cropped. Empty when memory ran out
// (the store then lays every block out as given).
std::vector<JPEGArrayShape> CoefficientShapes(const jpeg_decompress_struct& d) {
    std::vector<JPEGArrayShape> shapes;
    try {
        for (int ci = 0; ci < d.num_components; ++ci) {
            const jpeg_component_info& c = d.comp_info[ci];
            const uint64_t rowBytes = RoundUp(c.width_in_blocks, c.h_samp_factor) * kBlockBytes;
            const uint64_t rows = RoundUp(c.height_in_blocks, c.v_samp_factor);
            shapes.push_back(JPEGArrayShape{rows * rowBytes, rowBytes, kFixedTileBytes, false, 0, rowBytes});
        }
    } catch (const std::bad_alloc&) {
        shapes.clear();
    }
    return shapes;
}

// Lays the arrays of a file whose rows are written once (a single-scan
// file) out packed, in the narrowest tiles whose sizes the store can keep
// in `indexBytes`; answers the memory the sizes take, 0 when none fit (the
// arrays then keep the fixed tiles).
uint64_t PackShapes(std::vector<JPEGArrayShape>& shapes, uint64_t indexBytes) {
    for (uint64_t tileBlocks = 8; tileBlocks <= 64; tileBlocks *= 2) {
        const uint64_t tileBytes = tileBlocks * kBlockBytes;
        uint64_t needed = 0;
        for (const JPEGArrayShape& shape : shapes)
            needed += JPEGPackedArray::IndexBytes(shape.bytes / shape.rowBytes, shape.rowBytes, tileBytes);
        if (needed > indexBytes) continue;
        for (JPEGArrayShape& shape : shapes) {
            shape.tileBytes = tileBytes;
            shape.packed = true;
        }
        return needed;
    }
    return 0;
}

// The blocks of each component a pass cropped to the pixel columns
// [x, x + width) transforms, with a margin.
void SetPassColumns(std::vector<JPEGArrayShape>& shapes, const jpeg_decompress_struct& d, uint32_t x,
                    uint32_t width) {
    const uint64_t mcuWidth = uint64_t(DCTSIZE) * d.max_h_samp_factor;
    const uint64_t margin = d.progressive_mode ? kProgressiveBlockMargin : 0;
    for (size_t ci = 0; ci < shapes.size() && ci < size_t(d.num_components); ++ci) {
        const uint64_t h = d.comp_info[ci].h_samp_factor;
        const uint64_t first = uint64_t(x) * h / mcuWidth;
        const uint64_t end = (uint64_t(x + width) * h + mcuWidth - 1) / mcuWidth;
        JPEGArrayShape& shape = shapes[ci];
        shape.passFirst = (first > margin ? first - margin : 0) * kBlockBytes;
        shape.passEnd = std::min(shape.rowBytes, (end + margin) * kBlockBytes);
    }
}
}  // namespace

// Everything a library call touches lives here, so that an error exit
// jumping out of the library skips no destructor.
struct JPEGDecoder::Impl {
    explicit Impl(const SharedPtr<IOStream>& s)
        : stream(s),
          created(false),
          rowStart(0),
          libraryFormat(ColorSpaceUnknown, 8, 1),
          header(nullptr),
          multiScan(false),
          outSpace(JCS_UNKNOWN),
          limit(0),
          changer(nullptr),
          dest(nullptr),
          destStride(0),
          sourceOffset(0),
          columns(0),
          rowsWanted(0),
          rowsDone(0),
          direct(false),
          libraryX(0),
          libraryWidth(0),
          cropTried(false),
          cropOff(false),
          coefficients(false),
          pendingPass(0),
          fullWidth(0),
          fullDownsampled{} {
        std::memset(&decompressor, 0, sizeof decompressor);
        std::memset(&errorMgr, 0, sizeof errorMgr);
    }

    j_common_ptr common() { return reinterpret_cast<j_common_ptr>(&decompressor); }

    SharedPtr<IOStream> stream;     // the input
    JPEGBackingStore backingStore;  // its stream is the tmpStream once a progressive file starts
    jpeg_decompress_struct decompressor;
    JPEGErrorMgr errorMgr;
    bool created;                    // the decompressor exists and must be destroyed
    std::vector<uint8_t> rowBuffer;  // one row as the library delivers it, from rowStart on
    size_t rowStart;                 // see RowStart
    ImageFormat libraryFormat;       // Gray 8, RGB 8 or BGR 8: the rows the library delivers

    // Arguments and results of the guarded operations below.
    ImageInfo* header;       // initDecoder's target
    bool multiScan;          // the file has several scans (progressive)
    J_COLOR_SPACE outSpace;  // output space chosen by startDecoder
    uint32_t limit;          // library memory limit of a progressive file
    const ImageFormatChanger* changer;
    uint8_t* dest;  // destination rows; null when passing
    size_t destStride;
    uint32_t sourceOffset;  // byte of the first delivered pixel in rowBuffer
    uint32_t columns;
    uint32_t rowsWanted;
    uint32_t rowsDone;
    bool direct;  // rows go straight into dest (same format, same columns)
    // The columns the library delivers: the whole row, or the part asked
    // for with jpeg_crop_scanline before the pass's first row.
    uint32_t libraryX;
    uint32_t libraryWidth;
    bool cropTried;  // this pass has had its chance to crop
    bool cropOff;    // a window left the cropped columns once: never crop again
    // A single-scan file decoded in buffered-image mode, its coefficients
    // kept in the reread stream, so that a restart is a new output pass.
    bool coefficients;
    // Rows passed while the pass could still crop: passed for real at the
    // pass's first read, once its columns are known.
    uint32_t pendingPass;
    // The output width and the components' downsampled widths before any
    // crop. In buffered-image mode a crop outlives its output pass, and the
    // next pass's crop is measured against these.
    JDIMENSION fullWidth;
    JDIMENSION fullDownsampled[MAX_COMPONENTS];
};

// The guarded operations. Each runs under GuardedJPEGCall, so each holds
// nothing with a destructor and keeps what must survive in the state.
struct JPEGDecoder::Ops {
    static Impl& state(void* p) { return *static_cast<Impl*>(p); }

    static void create(void* p) {
        Impl& s = state(p);
        jpeg_decompress_struct& d = s.decompressor;
        // Marked before the call: a create that fails half-way leaves a
        // memory manager that only destroy releases.
        s.created = true;
        jpeg_create_decompress(&d);
        SetJPEGNullBackingStore(s.common());
        SetJPEGSource(&d, s.stream.get());
        jpeg_read_header(&d, TRUE);
        AdjustColorSpace(d.out_color_space);
        ImageInfo& info = *s.header;
        static_cast<ImageFormat&>(info) = ToImageFormat(d.out_color_space);
        info.width = d.image_width;
        info.height = d.image_height;
        info.xResolution = JPEGDensityToDPI(d.density_unit, d.X_density);
        info.yResolution = JPEGDensityToDPI(d.density_unit, d.Y_density);
        s.multiScan = jpeg_has_multiple_scans(&d) != FALSE;
    }

    static void destroy(void* p) { jpeg_destroy_decompress(&state(p).decompressor); }

    static void hasMultipleScans(void* p) {
        Impl& s = state(p);
        s.multiScan = jpeg_has_multiple_scans(&s.decompressor) != FALSE;
    }

    static void start(void* p) {
        Impl& s = state(p);
        jpeg_decompress_struct& d = s.decompressor;
        d.out_color_space = s.outSpace;
        const bool buffered = s.multiScan || s.coefficients;
        if (buffered) {
            d.buffered_image = TRUE;
            SetJPEGBackingStore(s.common(), s.backingStore, s.limit);
        }
        jpeg_start_decompress(&d);
        if (buffered) {
            // Absorb every scan before the first row goes out, then start the
            // one output pass over the final image.
            while (!jpeg_input_complete(&d)) {
                jpeg_start_output(&d, d.input_scan_number);
                jpeg_finish_output(&d);
            }
            jpeg_start_output(&d, d.input_scan_number);
        }
        s.fullWidth = d.output_width;
        for (int ci = 0; ci < d.num_components && ci < MAX_COMPONENTS; ++ci)
            s.fullDownsampled[ci] = d.comp_info[ci].downsampled_width;
    }

    // Asks for columns [libraryX, libraryX + libraryWidth); the library may
    // move the start left to an iMCU boundary and widen the part to match.
    static void crop(void* p) {
        Impl& s = state(p);
        jpeg_decompress_struct& d = s.decompressor;
        // jpeg_crop_scanline measures the part against the output width,
        // which an earlier pass's crop left narrowed: the widths go back to
        // the whole image's, as the library computed them, before the new
        // part is set (the crop recomputes every column it uses from them).
        if (d.buffered_image) {
            d.output_width = s.fullWidth;
            for (int ci = 0; ci < d.num_components && ci < MAX_COMPONENTS; ++ci)
                d.comp_info[ci].downsampled_width = s.fullDownsampled[ci];
        }
        JDIMENSION x = s.libraryX, width = s.libraryWidth;
        jpeg_crop_scanline(&d, &x, &width);
        s.libraryX = x;
        s.libraryWidth = width;
    }

    static void restartOutput(void* p) {
        jpeg_decompress_struct& d = state(p).decompressor;
        jpeg_finish_output(&d);
        jpeg_start_output(&d, d.input_scan_number);
    }

    // Reads up to rowsWanted rows; converts them into dest unless dest is null.
    static void readRows(void* p) {
        Impl& s = state(p);
        jpeg_decompress_struct& d = s.decompressor;
        while (d.output_scanline < d.output_height && s.rowsDone < s.rowsWanted) {
            uint8_t* out = s.dest != nullptr ? s.dest + s.rowsDone * s.destStride : nullptr;
            JSAMPROW row = s.direct ? out : s.rowBuffer.data() + s.rowStart;
            if (jpeg_read_scanlines(&d, &row, 1) != 1) break;
            if (out != nullptr && !s.direct)
                s.changer->convert(s.rowBuffer.data() + s.rowStart + s.sourceOffset, out, s.columns, 1);
            ++s.rowsDone;
        }
    }

    // Passes up to rowsWanted rows. Buffered, the library skips whole iMCU
    // rows without transforming them (it keeps their coefficients); the
    // image's last row is always read, so that a skip never ends the
    // library's input. Otherwise the rows are read and dropped.
    static void passRows(void* p) {
        Impl& s = state(p);
        jpeg_decompress_struct& d = s.decompressor;
        if (d.buffered_image && d.output_scanline + 1 < d.output_height) {
            const JDIMENSION room = d.output_height - 1 - d.output_scanline;
            const JDIMENSION wanted = s.rowsWanted - s.rowsDone;
            s.rowsDone += jpeg_skip_scanlines(&d, wanted < room ? wanted : room);
        }
        s.dest = nullptr;
        s.direct = false;
        readRows(p);
    }
};

JPEGDecoder::JPEGDecoder(const SharedPtr<IOStream>& stream) : impl(new Impl(stream)) {}

JPEGDecoder::~JPEGDecoder() {
    finish();
    delete impl;
}

Status JPEGDecoder::initDecoder(ImageInfo& info) {
    SetJPEGErrorMgr(impl->common(), impl->errorMgr);
    impl->header = &info;
    return GuardedJPEGCall(impl->errorMgr, &Ops::create, impl);
}

Status JPEGDecoder::doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage,
                           bool& canGetInterleavedImage, std::string& mime) {
    const Status st = initDecoder(info);
    if (st != StatusOk) return st;
    format = info;
    interleavedImage = impl->multiScan;
    if (interleavedImage) canGetInterleavedImage = false;
    mime = "image/jpeg";
    return StatusOk;
}

bool JPEGDecoder::doSetDestImageFormat(const ImageFormat& format) {
    return format.colorSpace != ColorSpaceIndexed;
}

void JPEGDecoder::doFinish() {
    if (!impl->created) return;
    impl->created = false;
    (void)GuardedJPEGCall(impl->errorMgr, &Ops::destroy, impl);
}

Status JPEGDecoder::doGetInterleavedImage(const SharedPtr<IOStream>&) {
    return StatusNotSupported;
}

Status JPEGDecoder::startDecoder() {
    ImageFormat library = sourceInfo;
    switch (destInfo.colorSpace) {
        case ColorSpaceGray:
        case ColorSpaceGrayAlpha:
            impl->outSpace = JCS_GRAYSCALE;
            library.colorSpace = ColorSpaceGray;
            break;
        case ColorSpaceRGB:
        case ColorSpaceRGBA:
            impl->outSpace = JCS_RGB;
            library.colorSpace = ColorSpaceRGB;
            break;
        // The library writes blue, green, red itself, so that the rows need
        // no reordering (none at all for BGR 8 of the full width). Its
        // four-channel spaces are not used: they fill the fourth byte with
        // 255, where an added alpha is 0.
        case ColorSpaceBGR:
        case ColorSpaceBGRA:
            impl->outSpace = JCS_EXT_BGR;
            library.colorSpace = ColorSpaceBGR;
            break;
        default:
            return StatusUnknownError;
    }
    impl->libraryFormat = library;
    try {
        impl->rowBuffer.resize(static_cast<size_t>(library.rowBytes(sourceInfo.width)) + kRowAlignment, 0);
        impl->rowStart = RowStart(impl->rowBuffer.data());
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    changer = ImageFormatChanger(library, destInfo);
    impl->libraryX = 0;
    impl->libraryWidth = sourceInfo.width;
    impl->cropTried = false;
    impl->pendingPass = 0;

    Status st = GuardedJPEGCall(impl->errorMgr, &Ops::hasMultipleScans, impl);
    if (st != StatusOk) return st;
    // A single-scan file with somewhere to keep its coefficients is decoded
    // once: every restart is then a new output pass over them.
    impl->coefficients = !impl->multiScan && rereadTmpStream;
    if (impl->multiScan || impl->coefficients) {
        impl->backingStore.stream = impl->multiScan ? tmpStream : rereadTmpStream;
        // Decoding again from the input: the earlier object's blocks are
        // closed, and the stream is laid out afresh.
        if (impl->backingStore.blocks.empty()) impl->backingStore.nextOffset = 0;
        const uint32_t limit = decoderBufferMaxSize != 0 ? decoderBufferMaxSize : kDefaultMultiScanLimit;
        // A caller that gave a reread stream restarts the decoder for strips
        // of columns (the bands of a rotation): the arrays are then laid out
        // by columns, and coefficients beyond the limit go to the store with
        // a quarter of the limit for the store (the sizes of packed arrays,
        // at most half of it, and the arrays' buffers), the rest for the
        // library. Otherwise the store keeps the library's own layout.
        JPEGBackingStore& store = impl->backingStore;
        store.shapes.clear();
        if (rereadTmpStream) store.shapes = CoefficientShapes(impl->decompressor);
        uint64_t coefficientBytes = 0;
        for (const JPEGArrayShape& shape : store.shapes) coefficientBytes += shape.bytes;
        const uint32_t share = coefficientBytes > limit ? limit / 4 : 0;
        const uint64_t index = impl->coefficients ? PackShapes(store.shapes, share / 2) : 0;
        store.arrayBufferBytes = store.shapes.empty() ? 0 : (share - index) / store.shapes.size();
        impl->limit = limit - share;
    }
    st = GuardedJPEGCall(impl->errorMgr, &Ops::start, impl);
    if (st != StatusOk && impl->coefficients && IsTemporaryFileError(impl->errorMgr.lastError)) {
        // The coefficients cannot be kept: decode from the input on every
        // restart instead, as without the stream.
        LogWarn("startDecoder", "The coefficients cannot be kept in the temporary stream");
        rereadTmpStream.reset();
        impl->backingStore.stream.reset();
        return restartFromInput();
    }
    return st;
}

Status JPEGDecoder::doStartReadScanlines() {
    return startDecoder();
}

Status JPEGDecoder::doReset() {
    if (impl->created && impl->decompressor.buffered_image) {
        // A new output pass, which may crop afresh at its first read.
        impl->cropTried = false;
        impl->pendingPass = 0;
        return GuardedJPEGCall(impl->errorMgr, &Ops::restartOutput, impl);
    }
    return restartFromInput();
}

Status JPEGDecoder::restartFromInput() {
    doFinish();
    return RestartFromStreamStart(
        impl->stream.get(), sourceInfo, ImageInfo(ImageFormat(ColorSpaceUnknown, 8, 1), 0, 0, 0, 0),
        "doReset", [&](ImageInfo& fresh) { return initDecoder(fresh); }, [&] { return startDecoder(); });
}

bool JPEGDecoder::mayCrop() const {
    const Impl& s = *impl;
    return !s.cropTried && !s.cropOff && s.created && s.decompressor.output_scanline == 0 &&
           s.stream->isSeekable();
}

Status JPEGDecoder::passLibraryRows(uint32_t rows, uint32_t& passed) {
    Impl& s = *impl;
    s.rowsWanted = rows;
    s.rowsDone = 0;
    const Status st = GuardedJPEGCall(s.errorMgr, &Ops::passRows, impl);
    passed = s.rowsDone;
    return st;
}

Status JPEGDecoder::passRows(uint32_t rows) {
    uint32_t passed = 0;
    const Status st = passLibraryRows(rows, passed);
    if (st != StatusOk) return st;
    return passed < rows ? StatusUnknownError : StatusOk;
}

Status JPEGDecoder::cropToWindow(uint32_t x, uint32_t columns) {
    Impl& s = *impl;
    // A pass decodes only the columns of its first window and a margin:
    // fewer blocks to transform, upsample and convert. Only a seekable
    // stream, so that a later window outside them can be served by decoding
    // again from the start.
    if (mayCrop()) {
        s.cropTried = true;
        const uint32_t pending = s.pendingPass;
        s.pendingPass = 0;
        const uint32_t first = x > kCropMargin ? x - kCropMargin : 0;
        const uint64_t end = std::min<uint64_t>(uint64_t(x) + columns + kCropMargin, sourceInfo.width);
        Status st = StatusOk;
        if (end - first < sourceInfo.width) {
            s.libraryX = first;
            s.libraryWidth = static_cast<uint32_t>(end - first);
            st = GuardedJPEGCall(s.errorMgr, &Ops::crop, impl);
            if (st == StatusOk && s.decompressor.buffered_image) {
                SetPassColumns(s.backingStore.shapes, s.decompressor, s.libraryX, s.libraryWidth);
                if (!RefreshPassColumns(s.backingStore)) st = StatusIOError;
            }
        } else if (s.libraryWidth < sourceInfo.width) {
            // An earlier output pass was cropped, and the library cannot
            // widen a crop again: this pass decodes afresh, whole.
            st = restartFromInput();
            s.cropTried = true;
        }
        if (st == StatusOk && pending > 0) st = passRows(pending);
        if (st != StatusOk) return st;
    }
    if (x >= s.libraryX && uint64_t(x) + columns <= uint64_t(s.libraryX) + s.libraryWidth) return StatusOk;
    // The window leaves the cropped columns: the rows so far again, whole.
    const uint32_t line = s.decompressor.output_scanline;
    s.cropOff = true;
    const Status st = restartFromInput();
    if (st != StatusOk) return st;
    return passRows(line);
}

Status JPEGDecoder::doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                                    uint32_t& rowsRead) {
    rowsRead = 0;
    const Status windowStatus = cropToWindow(x, columns);
    if (windowStatus != StatusOk) return windowStatus;
    Impl& s = *impl;
    s.changer = &changer;
    s.dest = buffer;
    s.destStride = static_cast<size_t>(destInfo.rowBytes(columns));
    s.sourceOffset = (x - s.libraryX) * s.libraryFormat.bytesPerPixel();
    s.columns = columns;
    // The library's row is the destination row itself when nothing needs
    // converting or cutting.
    s.direct = x == s.libraryX && columns == s.libraryWidth &&
               static_cast<const PixelFormat&>(s.libraryFormat) == static_cast<const PixelFormat&>(destInfo);
    s.rowsWanted = rows;
    s.rowsDone = 0;
    const Status st = GuardedJPEGCall(s.errorMgr, &Ops::readRows, impl);
    rowsRead = s.rowsDone;
    return st;
}

Status JPEGDecoder::doPassScanlines(uint32_t rows, uint32_t& rowsPassed) {
    Impl& s = *impl;
    if (mayCrop()) {
        // The pass's first read may still crop: these rows are passed then,
        // with its columns.
        rowsPassed = std::min(rows, s.decompressor.output_height - s.pendingPass);
        s.pendingPass += rowsPassed;
        return StatusOk;
    }
    return passLibraryRows(rows, rowsPassed);
}

}  // namespace LumImgLib
