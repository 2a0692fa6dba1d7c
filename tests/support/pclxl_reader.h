// A test-side reader of PCL XL jobs, written from the published format: the
// PJL that frames the job, the stream header line, and the binary stream of
// protocol class 2.1 with the low-byte-first binding (data-type tags 0xC0 to
// 0xE5, attribute identifiers 0xF8/0xF9, embedded data 0xFA/0xFB, operator
// tags 0x41 to 0xBF), ended by the universal exit language.
//
// ReadJob tokenises a whole job, walks its operators with a small model of
// the interpreter's state (session, data source, page, graphics state with
// the page transform, current cursor and clip, image) and hands back every
// page with its images decoded: eRLECompression (PackBits), eDeltaRowCompression
// (a 16-bit byte count per row, then PCL delta-row commands against a seed
// row that starts at zero in every ReadImage block) and eJPEGCompression
// (libjpeg) blocks are reassembled into the image's rows, with where the
// image lands on the page. Everything it finds wrong goes into `errors`;
// a clean job has none.
//
// The interpreter model follows the protocol's rules that the checks need:
// a clip operator (SetClipRectangle, SetClipToPage, SetClipReplace,
// SetClipIntersect, SetPathToClip) starts a new path, which leaves no current
// cursor, and BeginImage needs one; BeginPage starts with no cursor.
#pragma once

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "imagelib/jpeg/JPEGLib.h"

namespace pclxl {

// Operator tags.
enum Op : uint8_t {
    kBeginSession = 0x41,
    kEndSession = 0x42,
    kBeginPage = 0x43,
    kEndPage = 0x44,
    kComment = 0x47,
    kOpenDataSource = 0x48,
    kCloseDataSource = 0x49,
    kSetClipReplace = 0x62,
    kSetClipIntersect = 0x67,
    kSetClipRectangle = 0x68,
    kSetClipToPage = 0x69,
    kSetColorSpace = 0x6A,
    kSetCursor = 0x6B,
    kSetPageDefaultCTM = 0x74,
    kSetPageOrigin = 0x75,
    kSetPageRotation = 0x76,
    kSetPageScale = 0x77,
    kSetROP = 0x7B,
    kSetClipMode = 0x7F,
    kSetPathToClip = 0x80,
    kBeginImage = 0xB0,
    kReadImage = 0xB1,
    kEndImage = 0xB2,
};

// Attribute identifiers.
enum Attr : uint16_t {
    kColorSpace = 0x03,
    kMediaSize = 0x25,
    kMediaSource = 0x26,
    kOrientation = 0x28,
    kPageAngle = 0x29,
    kPageOrigin = 0x2A,
    kPageScale = 0x2B,
    kROP3 = 0x2C,
    kCustomMediaSize = 0x2F,
    kCustomMediaSizeUnits = 0x30,
    kPageCopies = 0x31,
    kSimplexPageMode = 0x34,
    kDuplexPageMode = 0x35,
    kBoundingBox = 0x42,
    kPoint = 0x4C,
    kClipRegion = 0x53,
    kClipMode = 0x54,
    kColorDepth = 0x62,
    kBlockHeight = 0x63,
    kColorMapping = 0x64,
    kCompressMode = 0x65,
    kDestinationSize = 0x67,
    kSourceHeight = 0x6B,
    kSourceWidth = 0x6C,
    kStartLine = 0x6D,
    kDataOrg = 0x82,
    kMeasure = 0x86,
    kSourceType = 0x88,
    kUnitsPerMeasure = 0x89,
    kErrorReport = 0x8F,
};

// Data-type tags.
enum Tag : uint8_t {
    kUByte = 0xC0,
    kUInt16 = 0xC1,
    kUInt32 = 0xC2,
    kSInt16 = 0xC3,
    kSInt32 = 0xC4,
    kReal32 = 0xC5,
    kUByteArray = 0xC8,
    kUInt16Array = 0xC9,
    kUInt32Array = 0xCA,
    kSInt16Array = 0xCB,
    kSInt32Array = 0xCC,
    kReal32Array = 0xCD,
    kUByteXy = 0xD0,
    kUInt16Xy = 0xD1,
    kUInt32Xy = 0xD2,
    kSInt16Xy = 0xD3,
    kSInt32Xy = 0xD4,
    kReal32Xy = 0xD5,
    kUByteBox = 0xE0,
    kUInt16Box = 0xE1,
    kUInt32Box = 0xE2,
    kSInt16Box = 0xE3,
    kSInt32Box = 0xE4,
    kReal32Box = 0xE5,
    kAttrUByte = 0xF8,
    kAttrUInt16 = 0xF9,
    kEmbeddedData = 0xFA,
    kEmbeddedDataByte = 0xFB,
};

enum Compression { kNoCompression = 0, kRLE = 1, kJPEG = 2, kDeltaRow = 3 };

// One attribute value: its data-type tag and its numbers (1 for a scalar,
// 2 for an xy pair, 4 for a box, n for an array; a ubyte array also as text).
struct Value {
    uint8_t tag = 0;
    std::vector<double> numbers;
    std::string text;
};

struct Command {
    uint8_t op = 0;
    size_t offset = 0;                              // of the operator byte in the job
    std::vector<std::pair<uint16_t, Value>> attrs;  // in the order written
    bool hasData = false;
    std::vector<uint8_t> data;  // the embedded data that followed the operator

    const Value* Find(uint16_t id) const {
        for (const auto& a : attrs)
            if (a.first == id) return &a.second;
        return nullptr;
    }
};

// An affine map from user units to page units: (x, y) -> (a x + c y + e, b x + d y + f).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void Apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
};

struct Image {
    int colorSpace = 0;  // 1 eGray, 2 eRGB (the colour space when BeginImage came)
    uint32_t channels = 0;
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    uint32_t destWidth = 0;
    uint32_t destHeight = 0;
    std::vector<int> blockCompressions;  // per ReadImage block
    std::vector<uint32_t> blockHeights;
    std::vector<uint32_t> blockDataSizes;
    // The decoded rows, sourceWidth x channels bytes each, without padding.
    std::vector<uint8_t> pixels;
    uint32_t rowsRead = 0;
    // Placement in page units (the session's units, from the page's
    // default transform): the image's top-left corner (the cursor), and
    // where its right edge and its bottom edge go from there (the
    // destination width and height along the user axes).
    double originX = 0, originY = 0;
    double widthAxisX = 0, widthAxisY = 0;
    double heightAxisX = 0, heightAxisY = 0;
    // The clip in page units when BeginImage came: none (the whole page) or
    // the page-unit box of SetClipRectangle.
    bool clipped = false;
    double clipX1 = 0, clipY1 = 0, clipX2 = 0, clipY2 = 0;
    int pageAngle = 0;  // the sum of the page rotations since the default transform
};

struct Page {
    Command beginPage;  // its attributes: orientation, media, sides, source
    uint16_t copies = 0;
    std::vector<Image> images;
    std::vector<uint8_t> operators;  // every operator of the page, BeginPage to EndPage
};

struct Job {
    std::vector<std::string> pjlLines;  // each without its "\r\n"
    std::string streamHeader;           // up to and with its line feed
    std::vector<Command> commands;
    std::vector<Page> pages;
    uint16_t unitsX = 0, unitsY = 0;  // BeginSession's UnitsPerMeasure
    bool endsWithUEL = false;
    size_t bytesAfterUEL = 0;
    std::vector<std::string> errors;

    bool HasPJL(const std::string& line) const {
        for (const std::string& l : pjlLines)
            if (l == line) return true;
        return false;
    }
};

inline const char* OperatorName(uint8_t op) {
    switch (op) {
        case kBeginSession:
            return "BeginSession";
        case kEndSession:
            return "EndSession";
        case kBeginPage:
            return "BeginPage";
        case kEndPage:
            return "EndPage";
        case kComment:
            return "Comment";
        case kOpenDataSource:
            return "OpenDataSource";
        case kCloseDataSource:
            return "CloseDataSource";
        case kSetClipReplace:
            return "SetClipReplace";
        case kSetClipIntersect:
            return "SetClipIntersect";
        case kSetClipRectangle:
            return "SetClipRectangle";
        case kSetClipToPage:
            return "SetClipToPage";
        case kSetColorSpace:
            return "SetColorSpace";
        case kSetCursor:
            return "SetCursor";
        case kSetPageDefaultCTM:
            return "SetPageDefaultCTM";
        case kSetPageOrigin:
            return "SetPageOrigin";
        case kSetPageRotation:
            return "SetPageRotation";
        case kSetPageScale:
            return "SetPageScale";
        case kSetROP:
            return "SetROP";
        case kSetClipMode:
            return "SetClipMode";
        case kSetPathToClip:
            return "SetPathToClip";
        case kBeginImage:
            return "BeginImage";
        case kReadImage:
            return "ReadImage";
        case kEndImage:
            return "EndImage";
        default:
            return "?";
    }
}

namespace detail {

constexpr char kUEL[] = "\x1B%-12345X";
constexpr size_t kUELSize = 9;

inline bool IsWhitespace(uint8_t b) {
    return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20;
}

// Bytes of one element of a data-type tag's base type (ubyte, uint16,
// uint32, sint16, sint32, real32 by the tag's low three bits), and how
// many elements a scalar (1), xy (2) or box (4) holds; 0 for other tags.
inline size_t ElementSize(uint8_t tag) {
    switch (tag & 0x07) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 4;
        case 3:
            return 2;
        case 4:
            return 4;
        case 5:
            return 4;
        default:
            return 0;
    }
}

inline size_t ElementCount(uint8_t tag) {
    if (tag >= 0xC0 && tag <= 0xC5) return 1;
    if (tag >= 0xD0 && tag <= 0xD5) return 2;
    if (tag >= 0xE0 && tag <= 0xE5) return 4;
    return 0;
}

inline double ReadElement(const uint8_t* p, uint8_t tag) {
    switch (tag & 0x07) {
        case 0:
            return p[0];
        case 1:
            return uint16_t(p[0] | p[1] << 8);
        case 2:
            return double(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        case 3:
            return int16_t(uint16_t(p[0] | p[1] << 8));
        case 4:
            return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                           uint32_t(p[3]) << 24);
        case 5: {
            const uint32_t bits =
                uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        default:
            return 0;
    }
}

// The binary stream from `pos` up to the closing universal exit language.
inline void Tokenize(const std::vector<uint8_t>& job, size_t pos, Job& out) {
    std::vector<std::pair<uint16_t, Value>> pending;  // attributes waiting for their operator
    bool haveValue = false;
    Value value;
    auto fail = [&](size_t at, const std::string& what) {
        out.errors.push_back("offset " + std::to_string(at) + ": " + what);
    };
    auto need = [&](size_t at, size_t n) { return job.size() - at >= n; };
    while (pos < job.size()) {
        const uint8_t b = job[pos];
        if (b == 0x1B) {
            if (!need(pos, kUELSize) || std::memcmp(&job[pos], kUEL, kUELSize) != 0)
                return fail(pos, "escape byte that does not start the universal exit language");
            if (haveValue || !pending.empty()) fail(pos, "attributes without an operator before the exit");
            out.endsWithUEL = true;
            out.bytesAfterUEL = job.size() - pos - kUELSize;
            return;
        }
        if (IsWhitespace(b)) {
            ++pos;
            continue;
        }
        if (b >= 0xC0 && b <= 0xE5) {
            if (haveValue) return fail(pos, "a value follows a value without an attribute identifier");
            value = Value();
            value.tag = b;
            const size_t start = pos++;
            const size_t elementSize = ElementSize(b);
            if (elementSize == 0) return fail(start, "unknown data type");
            size_t count = ElementCount(b);
            if (b >= 0xC8 && b <= 0xCD) {  // array: its length as a ubyte or uint16 value
                if (!need(pos, 1)) return fail(pos, "array without its length");
                const uint8_t lengthTag = job[pos++];
                const size_t lengthSize = lengthTag == kUByte ? 1 : lengthTag == kUInt16 ? 2 : 0;
                if (lengthSize == 0 || !need(pos, lengthSize))
                    return fail(start, "array length of a bad type");
                count = size_t(ReadElement(&job[pos], lengthTag));
                pos += lengthSize;
            } else if (count == 0) {
                return fail(start, "unknown data type");
            }
            if (!need(pos, count * elementSize)) return fail(start, "value cut short");
            for (size_t i = 0; i < count; ++i)
                value.numbers.push_back(ReadElement(&job[pos + i * elementSize], b));
            if (b == kUByteArray) value.text.assign(reinterpret_cast<const char*>(&job[pos]), count);
            pos += count * elementSize;
            haveValue = true;
            continue;
        }
        if (b == kAttrUByte || b == kAttrUInt16) {
            const size_t size = b == kAttrUByte ? 1 : 2;
            if (!need(pos + 1, size)) return fail(pos, "attribute identifier cut short");
            const uint16_t id = size == 1 ? job[pos + 1] : uint16_t(job[pos + 1] | job[pos + 2] << 8);
            if (!haveValue) fail(pos, "attribute identifier without a value");
            pending.emplace_back(id, value);
            haveValue = false;
            pos += 1 + size;
            continue;
        }
        if (b == kEmbeddedData || b == kEmbeddedDataByte) {
            const size_t size = b == kEmbeddedData ? 4 : 1;
            if (!need(pos + 1, size)) return fail(pos, "data length cut short");
            const uint32_t length = uint32_t(ReadElement(&job[pos + 1], size == 4 ? kUInt32 : kUByte));
            const size_t start = pos + 1 + size;
            if (out.commands.empty() || out.commands.back().hasData || !pending.empty() || haveValue ||
                out.commands.back().op != kReadImage)
                fail(pos, "embedded data that follows no ReadImage");
            if (!need(start, length))
                return fail(pos,
                            "embedded data length " + std::to_string(length) + " passes the end of the job");
            if (!out.commands.empty()) {
                out.commands.back().hasData = true;
                out.commands.back().data.assign(job.begin() + long(start),
                                                job.begin() + long(start + length));
            }
            pos = start + length;
            continue;
        }
        if (b >= 0x41 && b <= 0xBF) {
            if (haveValue) fail(pos, "a value without an attribute identifier before an operator");
            Command command;
            command.op = b;
            command.offset = pos;
            command.attrs = std::move(pending);
            pending.clear();
            haveValue = false;
            out.commands.push_back(std::move(command));
            ++pos;
            continue;
        }
        return fail(pos, "byte " + std::to_string(b) + " is no tag of the stream");
    }
    fail(pos, "the stream ends without the universal exit language");
}

// --- Band decoders. Each answers false, with a reason, unless the data
// decodes to exactly `rows` rows of `rowBytes` bytes. ---

// PackBits: a count byte n; 0..127 copy n + 1 bytes, 129..255 repeat the
// next byte 257 - n times, 128 is no operation.
inline bool DecodeRLE(const std::vector<uint8_t>& data, size_t rowBytes, uint32_t rows,
                      std::vector<uint8_t>& out, std::string& why) {
    const size_t expected = rowBytes * rows;
    out.clear();
    size_t i = 0;
    while (i < data.size()) {
        const uint8_t n = data[i++];
        if (n < 128) {
            if (data.size() - i < size_t(n) + 1) return why = "literal run passes the data", false;
            out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n + 1));
            i += n + 1;
        } else if (n > 128) {
            if (i >= data.size()) return why = "repeat run without its byte", false;
            out.insert(out.end(), size_t(257 - n), data[i++]);
        }
        if (out.size() > expected) return why = "decodes to more than the block's rows", false;
    }
    if (out.size() != expected)
        return why = "decodes to " + std::to_string(out.size()) + " bytes, not " + std::to_string(expected),
               false;
    return true;
}

// Each row: a 16-bit byte count, low byte first, then that many bytes of
// commands. A command byte holds the count of replacement bytes less one
// (bits 5-7) and the offset from the byte after the last replaced one
// (bits 0-4); an offset of 31 goes on in the following bytes, each added,
// for as long as they are 255.
inline bool DecodeDeltaRow(const std::vector<uint8_t>& data, size_t rowBytes, uint32_t rows,
                           std::vector<uint8_t>& out, std::string& why) {
    std::vector<uint8_t> seed(rowBytes, 0);
    out.clear();
    size_t i = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        if (data.size() - i < 2) return why = "row " + std::to_string(r) + " without its byte count", false;
        const size_t count = size_t(data[i] | data[i + 1] << 8);
        i += 2;
        if (data.size() - i < count) return why = "row " + std::to_string(r) + " passes the data", false;
        const size_t end = i + count;
        size_t at = 0;
        while (i < end) {
            const uint8_t command = data[i++];
            const size_t replace = size_t(command >> 5) + 1;
            size_t offset = command & 0x1F;
            if (offset == 31) {
                uint8_t more;
                do {
                    if (i >= end) return why = "offset extension passes the row", false;
                    more = data[i++];
                    offset += more;
                } while (more == 255);
            }
            at += offset;
            if (end - i < replace) return why = "replacement bytes pass the row", false;
            if (at + replace > rowBytes) return why = "replacement passes the row's end", false;
            std::memcpy(&seed[at], &data[i], replace);
            i += replace;
            at += replace;
        }
        out.insert(out.end(), seed.begin(), seed.end());
    }
    if (i != data.size()) return why = std::to_string(data.size() - i) + " bytes after the last row", false;
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

inline void JpegErrorExit(j_common_ptr cinfo) {
    JpegError* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

inline void JpegSilent(j_common_ptr, int) {}

// The JPEG in `data` decoded by libjpeg into rows of width x channels bytes
// (padded to `rowBytes`); its size and component count must be the given
// ones and it must end where the data ends.
inline bool DecodeJPEG(const std::vector<uint8_t>& data, uint32_t width, uint32_t rows, uint32_t channels,
                       size_t rowBytes, std::vector<uint8_t>& out, std::string& why) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilent;
    // No object with a destructor is made between the setjmp and the
    // library calls that may jump back to it.
    out.assign(rowBytes * rows, 0);
    if (setjmp(err.jump)) {
        why = std::string("libjpeg: ") + err.message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    bool ok = true;
    if (cinfo.image_width != width || cinfo.image_height != rows ||
        uint32_t(cinfo.num_components) != channels) {
        why = "JPEG of " + std::to_string(cinfo.image_width) + " x " + std::to_string(cinfo.image_height) +
              " x " + std::to_string(cinfo.num_components) + ", declared " + std::to_string(width) + " x " +
              std::to_string(rows) + " x " + std::to_string(channels);
        ok = false;
    } else {
        cinfo.out_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = out.data() + rowBytes * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        if (cinfo.src->bytes_in_buffer != 0) {
            why = std::to_string(cinfo.src->bytes_in_buffer) + " bytes after the JPEG's end";
            ok = false;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

inline uint32_t Int(const Value* v, size_t i = 0) {
    return v != nullptr && v->numbers.size() > i ? uint32_t(int64_t(v->numbers[i])) : 0;
}

inline double Num(const Value* v, size_t i = 0) {
    return v != nullptr && v->numbers.size() > i ? v->numbers[i] : 0;
}

// The interpreter model over the tokenised commands.
inline void Interpret(Job& job) {
    enum State { kNoSession, kSession, kDataSource, kInPage, kInImage, kSessionEnded };
    State state = kNoSession;
    Transform ctm;
    int angle = 0;
    bool cursorSet = false;
    double cursorX = 0, cursorY = 0;
    bool clipped = false;
    double clip[4] = {0, 0, 0, 0};
    int colorSpace = 0;
    Page* page = nullptr;
    Image* image = nullptr;
    size_t rowBytes = 0;
    auto fail = [&](const Command& c, const std::string& what) {
        job.errors.push_back(std::string(OperatorName(c.op)) + " at " + std::to_string(c.offset) + ": " +
                             what);
    };
    auto requireAttrs = [&](const Command& c, std::initializer_list<uint16_t> ids) {
        for (uint16_t id : ids)
            if (c.Find(id) == nullptr) fail(c, "attribute " + std::to_string(id) + " missing");
    };
    auto resetGraphics = [&]() {
        ctm = Transform();
        angle = 0;
        cursorSet = false;
        clipped = false;
        colorSpace = 0;
    };
    for (const Command& c : job.commands) {
        if (page != nullptr) page->operators.push_back(c.op);
        switch (c.op) {
            case kBeginSession:
                if (state != kNoSession) fail(c, "not the first operator");
                requireAttrs(c, {kUnitsPerMeasure, kMeasure});
                job.unitsX = uint16_t(Int(c.Find(kUnitsPerMeasure), 0));
                job.unitsY = uint16_t(Int(c.Find(kUnitsPerMeasure), 1));
                state = kSession;
                break;
            case kOpenDataSource:
                if (state != kSession) fail(c, "outside a session or with a source open");
                requireAttrs(c, {kSourceType, kDataOrg});
                if (Int(c.Find(kDataOrg)) != 1) fail(c, "not eBinaryLowByteFirst");
                state = kDataSource;
                break;
            case kBeginPage:
                if (state != kDataSource) fail(c, "outside an open data source or inside a page");
                if (c.Find(kMediaSize) == nullptr && c.Find(kCustomMediaSize) == nullptr)
                    fail(c, "no media size");
                job.pages.emplace_back();
                page = &job.pages.back();
                page->beginPage = c;
                page->operators.push_back(c.op);
                resetGraphics();
                state = kInPage;
                break;
            case kEndPage:
                if (state != kInPage) fail(c, "outside a page or inside an image");
                requireAttrs(c, {kPageCopies});
                if (page != nullptr) page->copies = uint16_t(Int(c.Find(kPageCopies)));
                page = nullptr;
                state = kDataSource;
                break;
            case kCloseDataSource:
                if (state != kDataSource) fail(c, "without an open data source, or inside a page");
                state = kSession;
                break;
            case kEndSession:
                if (state != kSession) fail(c, "with a data source open or outside a session");
                state = kSessionEnded;
                break;
            case kSetPageDefaultCTM:
            case kSetPageOrigin:
            case kSetPageRotation:
            case kSetPageScale:
            case kSetROP:
            case kSetColorSpace:
            case kSetCursor:
            case kSetClipMode:
            case kSetClipRectangle:
            case kSetClipToPage:
            case kSetClipReplace:
            case kSetClipIntersect:
            case kSetPathToClip: {
                if (state != kInPage) {
                    fail(c, "outside a page or inside an image");
                    break;
                }
                if (c.op == kSetPageDefaultCTM) {
                    ctm = Transform();
                    angle = 0;
                } else if (c.op == kSetPageOrigin) {
                    requireAttrs(c, {kPageOrigin});
                    const double x = Num(c.Find(kPageOrigin), 0), y = Num(c.Find(kPageOrigin), 1);
                    ctm.e += ctm.a * x + ctm.c * y;
                    ctm.f += ctm.b * x + ctm.d * y;
                } else if (c.op == kSetPageRotation) {
                    requireAttrs(c, {kPageAngle});
                    const int a = int(Num(c.Find(kPageAngle)));
                    if (a % 90 != 0) fail(c, "angle that is not a quarter turn");
                    // A positive angle turns the user axes counter-clockwise
                    // as seen on the page (whose y axis points down).
                    static const int kCos[4] = {1, 0, -1, 0};
                    static const int kSin[4] = {0, 1, 0, -1};
                    const int q = ((a / 90) % 4 + 4) % 4;
                    const double cs = kCos[q], sn = kSin[q];
                    // New user x axis (cos, -sin), y axis (sin, cos), in the old user space.
                    const Transform old = ctm;
                    ctm.a = old.a * cs + old.c * -sn;
                    ctm.b = old.b * cs + old.d * -sn;
                    ctm.c = old.a * sn + old.c * cs;
                    ctm.d = old.b * sn + old.d * cs;
                    angle += a;
                } else if (c.op == kSetPageScale) {
                    requireAttrs(c, {kPageScale});
                    const double sx = Num(c.Find(kPageScale), 0), sy = Num(c.Find(kPageScale), 1);
                    ctm.a *= sx;
                    ctm.b *= sx;
                    ctm.c *= sy;
                    ctm.d *= sy;
                } else if (c.op == kSetROP) {
                    requireAttrs(c, {kROP3});
                } else if (c.op == kSetColorSpace) {
                    requireAttrs(c, {kColorSpace});
                    colorSpace = int(Int(c.Find(kColorSpace)));
                } else if (c.op == kSetCursor) {
                    requireAttrs(c, {kPoint});
                    ctm.Apply(Num(c.Find(kPoint), 0), Num(c.Find(kPoint), 1), cursorX, cursorY);
                    cursorSet = true;
                } else if (c.op == kSetClipMode) {
                    requireAttrs(c, {kClipMode});
                } else {
                    // A clip operator starts a new path: no current cursor afterwards.
                    cursorSet = false;
                    if (c.op == kSetClipToPage) {
                        clipped = false;
                    } else if (c.op == kSetClipRectangle) {
                        requireAttrs(c, {kClipRegion, kBoundingBox});
                        const Value* box = c.Find(kBoundingBox);
                        double x1, y1, x2, y2;
                        ctm.Apply(Num(box, 0), Num(box, 1), x1, y1);
                        ctm.Apply(Num(box, 2), Num(box, 3), x2, y2);
                        clip[0] = std::min(x1, x2);
                        clip[1] = std::min(y1, y2);
                        clip[2] = std::max(x1, x2);
                        clip[3] = std::max(y1, y2);
                        clipped = true;
                    } else {
                        fail(c, "clip operator this reader does not model");
                    }
                }
                break;
            }
            case kBeginImage: {
                if (state != kInPage) {
                    fail(c, "outside a page or inside an image");
                    break;
                }
                requireAttrs(c, {kColorMapping, kColorDepth, kSourceWidth, kSourceHeight, kDestinationSize});
                if (!cursorSet) fail(c, "no current cursor (CurrentCursorUndefined)");
                if (Int(c.Find(kColorMapping)) != 0) fail(c, "not eDirectPixel");
                if (Int(c.Find(kColorDepth)) != 2) fail(c, "not e8Bit");
                if (colorSpace != 1 && colorSpace != 2) fail(c, "no gray or RGB colour space set");
                page->images.emplace_back();
                image = &page->images.back();
                image->colorSpace = colorSpace;
                image->channels = colorSpace == 1 ? 1 : 3;
                image->sourceWidth = Int(c.Find(kSourceWidth));
                image->sourceHeight = Int(c.Find(kSourceHeight));
                image->destWidth = Int(c.Find(kDestinationSize), 0);
                image->destHeight = Int(c.Find(kDestinationSize), 1);
                if (image->sourceWidth == 0 || image->sourceHeight == 0) fail(c, "empty source size");
                image->originX = cursorX;
                image->originY = cursorY;
                image->widthAxisX = ctm.a * image->destWidth;
                image->widthAxisY = ctm.b * image->destWidth;
                image->heightAxisX = ctm.c * image->destHeight;
                image->heightAxisY = ctm.d * image->destHeight;
                image->clipped = clipped;
                image->clipX1 = clip[0];
                image->clipY1 = clip[1];
                image->clipX2 = clip[2];
                image->clipY2 = clip[3];
                image->pageAngle = angle;
                // Rows are padded to a multiple of 4 bytes (the default
                // PadBytesMultiple).
                rowBytes = (size_t(image->sourceWidth) * image->channels + 3) / 4 * 4;
                image->pixels.reserve(size_t(image->sourceWidth) * image->channels * image->sourceHeight);
                state = kInImage;
                break;
            }
            case kReadImage: {
                if (state != kInImage || image == nullptr) {
                    fail(c, "outside an image");
                    break;
                }
                requireAttrs(c, {kStartLine, kBlockHeight, kCompressMode});
                const uint32_t start = Int(c.Find(kStartLine));
                const uint32_t rows = Int(c.Find(kBlockHeight));
                const int mode = int(Int(c.Find(kCompressMode)));
                if (!c.hasData) fail(c, "no embedded data");
                if (start != image->rowsRead)
                    fail(c, "StartLine " + std::to_string(start) + " after " +
                                std::to_string(image->rowsRead) + " rows");
                if (rows == 0 || uint64_t(image->rowsRead) + rows > image->sourceHeight) {
                    fail(c, "BlockHeight " + std::to_string(rows) + " outside the image");
                    break;
                }
                std::vector<uint8_t> decoded;
                std::string why;
                bool ok = false;
                if (mode == kRLE) {
                    ok = DecodeRLE(c.data, rowBytes, rows, decoded, why);
                } else if (mode == kDeltaRow) {
                    ok = DecodeDeltaRow(c.data, rowBytes, rows, decoded, why);
                } else if (mode == kJPEG) {
                    ok =
                        DecodeJPEG(c.data, image->sourceWidth, rows, image->channels, rowBytes, decoded, why);
                } else {
                    why = "compression " + std::to_string(mode) + " this reader does not decode";
                }
                if (!ok) fail(c, why);
                image->blockCompressions.push_back(mode);
                image->blockHeights.push_back(rows);
                image->blockDataSizes.push_back(uint32_t(c.data.size()));
                const size_t pixelBytes = size_t(image->sourceWidth) * image->channels;
                for (uint32_t r = 0; r < rows; ++r) {
                    if (ok) {
                        image->pixels.insert(image->pixels.end(), decoded.begin() + long(r * rowBytes),
                                             decoded.begin() + long(r * rowBytes + pixelBytes));
                    } else {
                        image->pixels.insert(image->pixels.end(), pixelBytes, 0);
                    }
                }
                image->rowsRead += rows;
                break;
            }
            case kEndImage:
                if (state != kInImage || image == nullptr) {
                    fail(c, "outside an image");
                    break;
                }
                if (image->rowsRead != image->sourceHeight)
                    fail(c, "image ends after " + std::to_string(image->rowsRead) + " of " +
                                std::to_string(image->sourceHeight) + " rows");
                image = nullptr;
                state = kInPage;
                break;
            default:
                fail(c, "operator this reader does not model");
                break;
        }
    }
    if (state != kSessionEnded) job.errors.push_back("the stream does not end its session");
}

}  // namespace detail

// Reads a whole job: the universal exit language, the PJL lines up to the
// language switch, the stream header, the binary stream and the closing
// universal exit language.
inline Job ReadJob(const std::vector<uint8_t>& bytes) {
    Job job;
    size_t pos = 0;
    const std::string enter = "@PJL ENTER LANGUAGE=PCLXL";
    if (bytes.size() < detail::kUELSize || std::memcmp(bytes.data(), detail::kUEL, detail::kUELSize) != 0) {
        job.errors.push_back("the job does not start with the universal exit language");
        return job;
    }
    pos = detail::kUELSize;
    bool entered = false;
    while (!entered) {
        // The secure-release header has a universal exit language of its own.
        if (bytes.size() - pos >= detail::kUELSize &&
            std::memcmp(&bytes[pos], detail::kUEL, detail::kUELSize) == 0) {
            pos += detail::kUELSize;
            continue;
        }
        size_t end = pos;
        while (end + 1 < bytes.size() && !(bytes[end] == '\r' && bytes[end + 1] == '\n')) ++end;
        if (end + 1 >= bytes.size()) {
            job.errors.push_back("PJL without the PCL XL language switch");
            return job;
        }
        const std::string line(bytes.begin() + long(pos), bytes.begin() + long(end));
        if (line.compare(0, 4, "@PJL") != 0) job.errors.push_back("not a PJL line: " + line);
        job.pjlLines.push_back(line);
        entered = line == enter;
        pos = end + 2;
    }
    const std::string headerStart = ") HP-PCL XL;2;1;";
    size_t lineEnd = pos;
    while (lineEnd < bytes.size() && bytes[lineEnd] != '\n') ++lineEnd;
    if (lineEnd >= bytes.size()) {
        job.errors.push_back("no stream header line");
        return job;
    }
    job.streamHeader.assign(bytes.begin() + long(pos), bytes.begin() + long(lineEnd + 1));
    if (job.streamHeader.compare(0, headerStart.size(), headerStart) != 0)
        job.errors.push_back("stream header is not binary low byte first, class 2.1: " + job.streamHeader);
    detail::Tokenize(bytes, lineEnd + 1, job);
    if (job.endsWithUEL && job.bytesAfterUEL != 0)
        job.errors.push_back(std::to_string(job.bytesAfterUEL) + " bytes after the closing exit language");
    detail::Interpret(job);
    return job;
}

// The names of a page's operators in order, as one text ("BeginPage SetPageDefaultCTM ...").
inline std::string OperatorSequence(const Page& page) {
    std::string s;
    for (uint8_t op : page.operators) {
        if (!s.empty()) s += ' ';
        s += OperatorName(op);
    }
    return s;
}

}  // namespace pclxl
