/*
 * Connects libpng to the decoder's stream, status codes and image description. The PNGError given
 * at creation is the state shared by the callbacks: whatever finds a specific cause stores it in
 * `status`, and PNGErrorFunc then jumps without touching that field. The jump buffer therefore has
 * to be armed before any libpng call that can fail. Limits and source are set before the header is
 * read, and PNGGetImageInfo is useful only after it.
 */
#include "imagelib/png/PNGLibrary.h"

#include <cstring>
#include <string>

#include "imagelib/core/Log.h"
#include "imagelib/io/StreamRows.h"

namespace LumImgLib {

// libpng keeps the address of `error`, so the record must stay in place as long as the structure
// is used.
png_structp PNGCreateReadStruct(PNGError& error) {
    return png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PNGErrorFunc, PNGWarningFunc);
}

void PNGThrow(png_structp png, Status status, const char* message) {
    // Stored first, because png_error does not come back.
    static_cast<PNGError*>(png_get_error_ptr(png))->status = status;
    png_error(png, message);
}

void PngReadCallback(png_structp png, png_bytep data, png_size_t length) {
    IOStream* stream = static_cast<IOStream*>(png_get_io_ptr(png));
    // libpng asks for small pieces (chunk headers, IDAT buffers); a length
    // past 32 bits cannot be satisfied by a stream and is a damaged file.
    if (length > 0xFFFFFFFFu) PNGThrow(png, StatusBadFormat, "Premature end of stream");
    uint32_t got = 0;
    // A failed read and a short one get different statuses: ProbeDecoder goes on to the next
    // decoder after StatusBadFormat but stops at StatusIOError.
    if (!ReadFully(*stream, data, static_cast<uint32_t>(length), got)) {
        PNGThrow(png, StatusIOError, "Error reading stream");
    }
    if (got < length) PNGThrow(png, StatusBadFormat, "Premature end of stream");
}

void PNGErrorFunc(png_structp png, png_const_charp message) {
    LogDebug("PNGErrorFunc", message != nullptr ? message : "");
    std::longjmp(static_cast<PNGError*>(png_get_error_ptr(png))->jumpBuffer, 1);
}

void PNGWarningFunc(png_structp png, png_const_charp message) {
    const char* text = message != nullptr ? message : "";
    // libpng's header check warns of each user limit passed ("Image width
    // exceeds user limit in IHDR") before it fails the header: the image is
    // then one the decoder does not take, not a damaged file.
    if (std::strstr(text, "exceeds user limit") != nullptr) {
        LogWarn("PNGWarningFunc", std::string(text) + ": the image does not fit the decoder buffer limit");
        static_cast<PNGError*>(png_get_error_ptr(png))->status = StatusNotSupported;
        return;
    }
    LogTrace("PNGWarningFunc", text);
}

void SetPNGSource(png_structp png, IOStream* stream) {
    // Only the raw pointer is handed over, so the caller keeps the stream alive while libpng
    // reads.
    png_set_read_fn(png, stream, PngReadCallback);
}

void LimitPNGAllocations(png_structp png, uint32_t bufferLimit) {
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0eXIf\0tIME\0hIST\0oFFs\0sTER\0";
    // Each entry is a four-letter name and its zero, 5 bytes. The 11 names and the literal's own
    // final zero make 56 bytes, and 56 / 5 drops the remainder to give 11.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, static_cast<int>(sizeof kSkipped / 5));
    if (bufferLimit == 0) return;
    png_set_chunk_malloc_max(png, bufferLimit);
    // This counts pixels, not bytes: a limit of 64000 admits 64000 pixels, which at three bytes
    // each make a row of 192000.
    const png_uint_32 widthMax = bufferLimit < PNG_USER_WIDTH_MAX ? bufferLimit : PNG_USER_WIDTH_MAX;
    png_set_user_limits(png, widthMax, PNG_USER_HEIGHT_MAX);
}

namespace {
uint32_t DotsPerInch(png_uint_32 pixelsPerMetre) {
    // An inch is 0.0254 m, and adding 0.5 rounds to nearest: 2835 gives 72.009, then 72. A file
    // without a resolution yields 0.
    return static_cast<uint32_t>(pixelsPerMetre * 0.0254 + 0.5);
}
}  // namespace

bool PNGGetImageInfo(png_structp png, png_infop info, bool adjusted, ImageInfo& out, bool& interlaced) {
    const char* name = "PNGGetImageInfo";
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const int interlace = png_get_interlace_type(png, info);

    ColorSpace space;
    switch (type) {
        case PNG_COLOR_TYPE_GRAY:
            space = ColorSpaceGray;
            break;
        case PNG_COLOR_TYPE_RGB:
            space = ColorSpaceRGB;
            break;
        case PNG_COLOR_TYPE_PALETTE:
            if (adjusted) {
                LogError(name, "color_type " + std::to_string(type) + " is unexpected in adjusted IHDR");
                return false;
            }
            space = ColorSpaceRGB;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            space = ColorSpaceGrayAlpha;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            space = ColorSpaceRGBA;
            break;
        default:
            LogWarn(name, "color_type " + std::to_string(type) + " not supported");
            return false;
    }

    uint32_t bits;
    if (depth == 8 || depth == 16) {
        bits = static_cast<uint32_t>(depth);
    } else if (depth == 1 || depth == 2 || depth == 4) {
        if (type != PNG_COLOR_TYPE_GRAY && type != PNG_COLOR_TYPE_PALETTE) {
            LogWarn(name, "bit_depth/color_type " + std::to_string(depth) + "/" + std::to_string(type) +
                              " not supported");
            return false;
        }
        // Packed samples are described as the whole bytes they are expanded to, so 1-bit gray is
        // reported as 8-bit gray.
        bits = 8;
    } else {
        LogWarn(name, "bit_depth " + std::to_string(depth) + " not supported");
        return false;
    }

    // Filled before the interlace check, so a false result can still leave `out` changed.
    out = ImageInfo(ImageFormat(space, bits, 1), width, height,
                    DotsPerInch(png_get_x_pixels_per_meter(png, info)),
                    DotsPerInch(png_get_y_pixels_per_meter(png, info)));

    if (interlace == PNG_INTERLACE_NONE) {
        interlaced = false;
    } else if (interlace == PNG_INTERLACE_ADAM7) {
        interlaced = true;
    } else {
        LogWarn(name, "interlace_type " + std::to_string(interlace) + " not supported");
        return false;
    }
    return true;
}

}  // namespace LumImgLib
