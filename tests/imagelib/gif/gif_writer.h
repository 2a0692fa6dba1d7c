// Builds GIF files in memory with giflib's own encoder, for the decoder
// tests and the fuzz seeds.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace vpc_test {

// A GIF file to build: the screen, one image in it, its colour maps and rows.
struct GifPicture {
    int screenWidth = 1, screenHeight = 1;
    int left = 0, top = 0, width = 1, height = 1;
    bool interlace = false;
    std::vector<GifColorType> globalMap;  // a power of two entries, or empty
    std::vector<GifColorType> localMap;   // likewise
    int background = 0;
    std::vector<uint8_t> indices;  // width x height, rows top to bottom
    bool transparentZero = false;  // a graphic control extension marking index 0 transparent
    bool imageless = false;        // only an extension and the terminator
};

namespace detail {
inline int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
inline ColorMapObject* MakeMap(const std::vector<GifColorType>& colours) {
    if (colours.empty()) return nullptr;
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}
}  // namespace detail

// An empty vector when giflib refuses the description.
inline std::vector<uint8_t> WriteGif(const GifPicture& s) {
    static const int offsets[] = {0, 4, 2, 1}, jumps[] = {8, 8, 4, 2};
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, detail::AppendGif, &error);
    if (gif == nullptr) return {};
    ColorMapObject* global = detail::MakeMap(s.globalMap);
    ColorMapObject* local = detail::MakeMap(s.localMap);
    bool ok = EGifPutScreenDesc(gif, s.screenWidth, s.screenHeight, 8, s.background, global) == GIF_OK;
    if (ok && (s.transparentZero || s.imageless)) {
        const GifByteType gce[4] = {0x01, 0, 0, 0};  // transparent colour flag, index 0
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce) == GIF_OK;
    }
    if (ok && !s.imageless) {
        ok = EGifPutImageDesc(gif, s.left, s.top, s.width, s.height, s.interlace, local) == GIF_OK;
        std::vector<uint8_t> row(s.width);
        auto put = [&](int y) {
            row.assign(s.indices.begin() + y * s.width, s.indices.begin() + (y + 1) * s.width);
            return EGifPutLine(gif, row.data(), s.width) == GIF_OK;
        };
        if (s.interlace) {
            for (int p = 0; p < 4 && ok; ++p)
                for (int y = offsets[p]; y < s.height && ok; y += jumps[p]) ok = put(y);
        } else {
            for (int y = 0; y < s.height && ok; ++y) ok = put(y);
        }
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    if (!ok) out.clear();
    return out;
}

// Removes the global colour table of a file written with one, leaving the
// image data as they are: a file with fewer (or no) colours than its indices.
inline std::vector<uint8_t> ShrinkGlobalMap(std::vector<uint8_t> file, int keepEntriesLog2) {
    const size_t stored = size_t{3} << ((file[10] & 7) + 1);
    size_t kept = 0;
    if (keepEntriesLog2 <= 0) {
        file[10] &= 0x78;  // no global table
    } else {
        kept = size_t{3} << keepEntriesLog2;
        file[10] = static_cast<uint8_t>((file[10] & 0xF8) | (keepEntriesLog2 - 1));
    }
    file.erase(file.begin() + 13 + kept, file.begin() + 13 + stored);
    return file;
}

}  // namespace vpc_test
