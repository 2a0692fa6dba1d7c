/*
 * Compresses rows to a baseline or extended sequential JPEG in Gray 8 or RGB 8. The setters only
 * record settings in Impl; doStart checks them, sizes the row buffer and has Ops::start create and
 * configure the compressor, after which the setters refuse changes. doWriteScanlines converts and
 * compresses one row at a time, and doFinish completes or abandons the file and destroys the
 * compressor. Library calls run through GuardedJPEGCall, which takes a plain function and a
 * pointer, so arguments and results travel through Impl fields.
 */
#include "imagelib/jpeg/JPEGEncoder.h"

#include <cstring>
#include <new>
#include <vector>

#include "imagelib/jpeg/JPEGDest.h"
#include "imagelib/jpeg/JPEGErrorMgr.h"
#include "imagelib/jpeg/JPEGMemory.h"

namespace LumImgLib {

namespace {
constexpr size_t kTableEntries = DCTSIZE2;
}  // namespace

// Everything a library call touches lives here, so that an error exit
// jumping out of the library skips no destructor.
struct JPEGEncoder::Impl {
    explicit Impl(const SharedPtr<IOStream>& s)
        : stream(s),
          created(false),
          started(false),
          useQuality(true),
          quality(100),
          forceBaseline(true),
          samplingRatio(SamplingRatio1x1),
          dest(nullptr),
          startStatus(StatusOk),
          changer(nullptr),
          rows(nullptr),
          sourceStride(0),
          rowCount(0) {
        // The error manager is attached before jpeg_create_compress runs, so the struct must
        // already hold zeros and not stray pointers.
        std::memset(&compressor, 0, sizeof compressor);
        std::memset(&errorMgr, 0, sizeof errorMgr);
        supportedFormats.insert(PixelFormat(ColorSpaceGray, 8));
        supportedFormats.insert(PixelFormat(ColorSpaceRGB, 8));
    }

    j_common_ptr common() { return reinterpret_cast<j_common_ptr>(&compressor); }

    SharedPtr<IOStream> stream;  // the output
    jpeg_compress_struct compressor;
    JPEGErrorMgr errorMgr;
    bool created;                     // the compressor exists
    bool started;                     // jpeg_start_compress has run; the settings are frozen
    std::vector<uint8_t> rowBuffer;   // one destination row
    PixelFormatSet supportedFormats;  // Gray 8 and RGB 8
    bool useQuality;                  // quality mode; false: the custom tables
    unsigned quality;
    bool forceBaseline;
    std::vector<unsigned> lumaTable;    // 64 entries once set
    std::vector<unsigned> chromaTable;  // 64 entries once set
    SamplingRatio samplingRatio;

    // Arguments and results of the guarded operations.
    const ImageInfo* dest;  // the encoder's destInfo
    // Kept apart from the guarded call's own status, which reports library errors only.
    Status startStatus;     // a refusal found inside the start operation
    const ImageFormatChanger* changer;
    const uint8_t* rows;
    size_t sourceStride;
    uint32_t rowCount;
};

struct JPEGEncoder::Ops {
    static Impl& state(void* p) { return *static_cast<Impl*>(p); }

    static void start(void* p) {
        Impl& s = state(p);
        jpeg_compress_struct& c = s.compressor;
        const ImageInfo& dest = *s.dest;
        s.created = true;  // a create that fails half-way is still destroyed
        jpeg_create_compress(&c);
        SetJPEGNullBackingStore(s.common());
        SetJPEGDest(&c, s.stream.get());
        const bool gray = dest.colorSpace == ColorSpaceGray;
        c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
        c.input_components = gray ? 1 : 3;
        c.image_width = dest.width;
        c.image_height = dest.height;
        // Reads the input color space and component count set above, and resets density,
        // quantization tables and sampling factors. Everything below must therefore follow it, or
        // it would be overwritten.
        jpeg_set_defaults(&c);
        if (dest.xResolution != 0) {
            c.density_unit = 1;
            c.X_density = static_cast<UINT16>(dest.xResolution);
        }
        if (dest.yResolution != 0) {
            c.density_unit = 1;
            c.Y_density = static_cast<UINT16>(dest.yResolution);
        }
        if (s.useQuality) {
            jpeg_set_quality(&c, static_cast<int>(s.quality), s.forceBaseline ? TRUE : FALSE);
        } else {
            // Scale 100 keeps the entries as given, and TRUE clamps them to the baseline range 1
            // to 255: 0 becomes 1 and 300 becomes 255.
            jpeg_add_quant_table(&c, 0, s.lumaTable.data(), 100, TRUE);
            jpeg_add_quant_table(&c, 1, s.chromaTable.data(), 100, TRUE);
            // The sampling ratio is applied in table mode only; in quality mode the factors from
            // jpeg_set_defaults stay. A refusal returns before jpeg_start_compress, leaving a
            // created but unstarted compressor for doFinish to destroy.
            if (!setSampling(c, s.samplingRatio)) {
                s.startStatus = StatusMisuse;
                return;
            }
        }
        // TRUE has every table written, so the file can be decoded by itself.
        jpeg_start_compress(&c, TRUE);
    }

    // Gives the first component the factors h and v and the others 1x1, so chroma is reduced
    // relative to luma. For SamplingRatio2x2 luma gets 2x2, and each chroma component keeps half
    // the columns and half the rows. A ratio without a case of its own gives 1x1, which means no
    // reduction.
    static bool setSampling(jpeg_compress_struct& c, SamplingRatio ratio) {
        if (c.comp_info == nullptr || c.num_components < 1) return false;
        int h = 1;
        int v = 1;
        switch (ratio) {
            case SamplingRatio4x1:
                h = 4;
                break;
            case SamplingRatio2x2:
                h = 2;
                v = 2;
                break;
            case SamplingRatio2x1:
                h = 2;
                break;
            default:
                break;
        }
        c.comp_info[0].h_samp_factor = h;
        c.comp_info[0].v_samp_factor = v;
        for (int i = 1; i < c.num_components; ++i) {
            c.comp_info[i].h_samp_factor = 1;
            c.comp_info[i].v_samp_factor = 1;
        }
        return true;
    }

    static void writeRows(void* p) {
        Impl& s = state(p);
        jpeg_compress_struct& c = s.compressor;
        JSAMPROW row = s.rowBuffer.data();
        // Rows beyond the image height are dropped without an error: with height 10 and 8 rows
        // already written, a call with 5 rows writes 2. One call per row is enough because the
        // destination's empty callback always returns TRUE, so the library never suspends with a
        // row untaken.
        for (uint32_t i = 0; i < s.rowCount && c.next_scanline < c.image_height; ++i) {
            s.changer->convert(s.rows + i * s.sourceStride, row, c.image_width, 1);
            jpeg_write_scanlines(&c, &row, 1);
        }
    }

    static void finish(void* p) { jpeg_finish_compress(&state(p).compressor); }

    static void destroy(void* p) { jpeg_destroy_compress(&state(p).compressor); }
};

JPEGEncoder::JPEGEncoder(const SharedPtr<IOStream>& stream) : ImageEncoder(false), impl(new Impl(stream)) {}

JPEGEncoder::~JPEGEncoder() {
    // Must run here, while impl exists and virtual calls still reach this class's doFinish; from
    // the base destructor they no longer would.
    callFinish(true);
    delete impl;
}

// Accepts 0 to 100 until the compressor has started, and switches back from custom tables; of this
// and setQuantizationTable, the last successful call decides the mode.
Status JPEGEncoder::setQuality(unsigned quality, bool forceBaseline) {
    if (impl->started || quality > 100) return StatusMisuse;
    impl->useQuality = true;
    impl->quality = quality;
    impl->forceBaseline = forceBaseline;
    return StatusOk;
}

Status JPEGEncoder::setSamplingRatio(SamplingRatio ratio) {
    if (impl->started) return StatusMisuse;
    impl->samplingRatio = ratio;
    return StatusOk;
}

// Copies 64 entries from each pointer, in natural row order and not zigzag, so the caller's arrays
// may go away afterwards.
Status JPEGEncoder::setQuantizationTable(const unsigned* luma, const unsigned* chroma) {
    if (impl->started || luma == nullptr || chroma == nullptr) return StatusMisuse;
    try {
        impl->lumaTable.assign(luma, luma + kTableEntries);
        impl->chromaTable.assign(chroma, chroma + kTableEntries);
    } catch (const std::bad_alloc&) {
        // Both tables are emptied so that a new luma table is never paired with an old chroma one.
        // If table mode was already on, doStart then refuses with StatusIOError.
        impl->lumaTable.clear();
        impl->chromaTable.clear();
        return StatusUnknownError;
    }
    impl->useQuality = false;
    return StatusOk;
}

ImageEncoder::PixelFormatSet JPEGEncoder::doGetSupportedDestPixelFormats() {
    return impl->supportedFormats;
}

// Alpha has no place in the suggested formats, so GrayAlpha maps to Gray and RGBA or BGRA to RGB.
// Other color spaces are refused.
bool JPEGEncoder::doSetSourceImageInfo(const ImageInfo& info, ImageFormat& suggested) {
    switch (info.colorSpace) {
        case ColorSpaceGray:
        case ColorSpaceGrayAlpha:
            suggested = ImageFormat(ColorSpaceGray, 8, 1);
            return true;
        case ColorSpaceRGB:
        case ColorSpaceBGR:
        case ColorSpaceRGBA:
        case ColorSpaceBGRA:
            suggested = ImageFormat(ColorSpaceRGB, 8, 1);
            return true;
        default:
            return false;
    }
}

Status JPEGEncoder::doStart() {
    Impl& s = *impl;
    // Ops::start treats whatever is not Gray as three-component RGB, so other color spaces must be
    // stopped here.
    if (destInfo.colorSpace != ColorSpaceGray && destInfo.colorSpace != ColorSpaceRGB)
        return StatusUnknownError;
    if (!s.useQuality && (s.lumaTable.size() != kTableEntries || s.chromaTable.size() != kTableEntries))
        return StatusIOError;
    // The library refuses larger images (1) anyway; refusing them first keeps
    // a width from the caller from sizing the row buffer.
    if (destInfo.width > JPEG_MAX_DIMENSION || destInfo.height > JPEG_MAX_DIMENSION)
        return StatusUnknownError;
    // Allocated outside the guarded call, so that no C++ exception has to pass through it, and
    // sized once for all rows.
    try {
        s.rowBuffer.assign(static_cast<size_t>(destInfo.rowBytes()), 0);
    } catch (const std::bad_alloc&) {
        return StatusUnknownError;
    }
    // Must precede the guarded start, because jpeg_create_compress can itself raise an error and
    // needs a handler by then.
    SetJPEGErrorMgr(s.common(), s.errorMgr);
    s.dest = &destInfo;
    s.startStatus = StatusOk;
    const Status st = GuardedJPEGCall(s.errorMgr, &Ops::start, impl);
    if (st != StatusOk) return st;
    // The guarded call also succeeds when start returned early, so the refusal is checked
    // separately before the settings are frozen.
    if (s.startStatus != StatusOk) return s.startStatus;
    s.started = true;
    return StatusOk;
}

Status JPEGEncoder::doWriteScanlines(const uint8_t* rows, uint32_t count) {
    Impl& s = *impl;
    const uint64_t sourceRow = sourceInfo.rowBytes();
    if (uint64_t{sourceInfo.height} * sourceRow == 0 || count == 0) return StatusOk;
    s.changer = &changer;
    s.rows = rows;
    // Source rows are taken as packed, each starting rowBytes after the one before.
    s.sourceStride = static_cast<size_t>(sourceRow);
    s.rowCount = count;
    return GuardedJPEGCall(s.errorMgr, &Ops::writeRows, impl);
}

Status JPEGEncoder::doFinish(bool aborted) {
    Impl& s = *impl;
    if (!s.created) return StatusOk;
    const bool wasStarted = s.started;
    // Cleared before the library calls, so a second doFinish, such as one from the destructor,
    // returns at the check above and destroys nothing twice.
    s.created = false;
    s.started = false;
    Status st = StatusOk;
    // Finishing flushes the remaining output and is an error if fewer rows than the image height
    // were written. The destroy call runs whatever the outcome, and its own status is dropped so
    // that the finish status reaches the caller.
    if (wasStarted && !aborted) st = GuardedJPEGCall(s.errorMgr, &Ops::finish, impl);
    (void)GuardedJPEGCall(s.errorMgr, &Ops::destroy, impl);
    return st;
}

}  // namespace LumImgLib
