// Shared fixtures of the JPEG tests: photo-like test images, JPEG files
// written with libjpeg directly (so the decoder is never checked against
// its own encoder), djpeg as the independent reference decoder, and streams
// that count, record, fail or throw.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/jpeg/JPEGLib.h"

namespace jpeg_test {

using LumImgLib::IOStream;
using LumImgLib::MemoryIOStream;
using LumImgLib::SeekPivot;

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0;
    std::vector<uint8_t> pixels;  // interleaved, rows back to back
};

// Smooth gradients, a fine texture and hard edges: enough of each to exercise
// every coefficient band and the upsampling at chroma edges.
inline Image PhotoLike(uint32_t width, uint32_t height, uint32_t channels, uint32_t seed = 1) {
    Image img{width, height, channels, std::vector<uint8_t>(size_t(width) * height * channels)};
    uint32_t noise = seed * 2654435761u + 12345u;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const int n = int((noise >> 16) & 15) - 8;
            const bool edge = ((x / 37) + (y / 23)) % 5 == 0;
            for (uint32_t c = 0; c < channels; ++c) {
                int v = int((x * (60 + 40 * c)) / (width ? width : 1) +
                            (y * (150 - 30 * c)) / (height ? height : 1));
                v += edge ? 90 : 0;
                v += n;
                img.pixels[(size_t(y) * width + x) * channels + c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return img;
}

struct EncodeOptions {
    int quality = 85;
    bool progressive = false;
    int hSamp = 2;  // luma factors; chroma is 1 x 1
    int vSamp = 2;
    unsigned restartInterval = 0;  // in MCUs
    bool cmyk = false;             // 4 channels written as Adobe CMYK
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
};

// Encodes with libjpeg's own memory destination.
inline std::vector<uint8_t> Encode(const Image& img, const EncodeOptions& o = EncodeOptions()) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = img.width;
    c.image_height = img.height;
    c.input_components = int(img.channels);
    c.in_color_space = img.channels == 1 ? JCS_GRAYSCALE : img.channels == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    if (o.cmyk) jpeg_set_colorspace(&c, JCS_CMYK);
    jpeg_set_quality(&c, o.quality, TRUE);
    if (img.channels == 3) {
        c.comp_info[0].h_samp_factor = o.hSamp;
        c.comp_info[0].v_samp_factor = o.vSamp;
    }
    c.restart_interval = o.restartInterval;
    c.density_unit = UINT8(o.densityUnit);
    c.X_density = UINT16(o.xDensity);
    c.Y_density = UINT16(o.yDensity);
    if (o.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = size_t(img.width) * img.channels;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(img.pixels.data()) + c.next_scanline * stride;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> bytes(out, out + outSize);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// The options of a file of the given progression, luma sampling factors
// and restart interval.
inline EncodeOptions With(bool progressive, int h, int v, unsigned restart = 0) {
    EncodeOptions o;
    o.progressive = progressive;
    o.hSamp = h;
    o.vSamp = v;
    o.restartInterval = restart;
    return o;
}

// A kind of file to decode: its size, channels and encoding.
struct FileKind {
    const char* name;
    uint32_t width, height, channels;
    EncodeOptions options;
};

// Every sampling the decoder meets, restart markers and a progressive
// file, in images a few iMCUs tall.
inline const std::vector<FileKind>& SamplingKinds() {
    static const std::vector<FileKind> kinds = {
        {"baseline 4:2:0", 333, 61, 3, With(false, 2, 2)},
        {"baseline 4:2:2", 301, 40, 3, With(false, 2, 1)},
        {"baseline 4:4:0", 205, 37, 3, With(false, 1, 2)},
        {"baseline 4:1:1", 299, 33, 3, With(false, 4, 1)},
        {"baseline 4:4:4", 170, 30, 3, With(false, 1, 1)},
        {"baseline gray", 257, 29, 1, With(false, 1, 1)},
        {"restart markers", 300, 50, 3, With(false, 2, 2, 3)},
        {"progressive 4:2:0", 333, 61, 3, With(true, 2, 2)},
    };
    return kinds;
}

// A file in the temporary folder, removed with the object.
class TempFile {
  public:
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        char name[] = "/tmp/vpc_jpeg_XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        path = name;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
            close(fd);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::string path;
};

inline std::string Tool(const char* name) {
    const char* dir = std::getenv("VPC_TOOLS");
    return std::string(dir != nullptr ? dir : "/usr/bin") + "/" + name;
}

// Reads a binary PGM or PPM (maxval 255).
inline bool ParsePNM(const std::vector<uint8_t>& data, Image& img) {
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < data.size()) {
            const char ch = char(data[pos]);
            if (ch == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(ch))) {
                if (!t.empty()) break;
                ++pos;
            } else {
                t += ch;
                ++pos;
            }
        }
        return t;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6") return false;
    img.channels = magic == "P5" ? 1 : 3;
    img.width = uint32_t(std::stoul(token()));
    img.height = uint32_t(std::stoul(token()));
    if (token() != "255") return false;
    ++pos;  // the one whitespace byte after maxval
    const size_t n = size_t(img.width) * img.height * img.channels;
    if (data.size() - pos < n) return false;
    img.pixels.assign(data.begin() + long(pos), data.begin() + long(pos + n));
    return true;
}

// djpeg -pnm of `jpeg` with extra options, as the reference decoder.
inline Image Djpeg(const std::vector<uint8_t>& jpeg, const std::string& options = "") {
    TempFile file(jpeg);
    const std::string cmd = Tool("djpeg") + " -pnm " + options + " " + file.path + " 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::vector<uint8_t> out;
    if (pipe != nullptr) {
        uint8_t buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.insert(out.end(), buf, buf + n);
        pclose(pipe);
    }
    Image img;
    EXPECT_TRUE(ParsePNM(out, img)) << cmd;
    return img;
}

// One read of `rows` rows of columns [x, x + columns) (0 columns: rows passed).
struct Piece {
    uint32_t rows, x, columns;
};

// Rows [y, y + rows) of columns [x, x + columns) of djpeg's whole rows (RGB
// or gray), in the channel order of `format`, 8 bits, alpha added as 0, as
// the decoder delivers them: rows of rowBytes(columns), the padding 0xEE.
inline std::vector<uint8_t> CutRows(const Image& ref, const LumImgLib::ImageFormat& format, uint32_t y,
                                    uint32_t rows, uint32_t x, uint32_t columns) {
    const uint32_t channels = LumImgLib::GetChannels(format.colorSpace);
    const bool bgr =
        format.colorSpace == LumImgLib::ColorSpaceBGR || format.colorSpace == LumImgLib::ColorSpaceBGRA;
    const size_t stride = size_t(format.rowBytes(columns));
    std::vector<uint8_t> out(stride * rows, 0xEE);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t i = 0; i < columns; ++i) {
            const uint8_t* s = &ref.pixels[(size_t(y + r) * ref.width + x + i) * ref.channels];
            uint8_t* q = &out[r * stride + size_t(i) * channels];
            if (ref.channels == 1) {
                q[0] = s[0];
                if (channels == 2) q[1] = 0;
            } else {
                q[0] = bgr ? s[2] : s[0];
                q[1] = s[1];
                q[2] = bgr ? s[0] : s[2];
                if (channels == 4) q[3] = 0;
            }
        }
    }
    return out;
}

// A growable memory stream that counts reads and can fail its Nth write,
// read or seek (counting from 1; 0 never fails), optionally not seekable.
class TestStream : public MemoryIOStream {
  public:
    explicit TestStream(bool seekable = true) : MemoryIOStream(true, true, seekable) {}
    TestStream(const std::vector<uint8_t>& bytes, bool seekable = true)
        : MemoryIOStream(true, true, seekable) {
        MemoryIOStream::doWrite(bytes.data(), uint32_t(bytes.size()));
        MemoryIOStream::doSeek(LumImgLib::SeekBegin, 0);
    }

    uint32_t reads = 0;
    uint32_t writes = 0;
    uint32_t seeks = 0;
    uint32_t failRead = 0;
    uint32_t failWrite = 0;
    uint32_t failSeek = 0;
    bool throwOnRead = false;  // a caller's stream that throws instead of failing

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) override {
        if (throwOnRead) throw std::runtime_error("stream gone");
        if (++reads == failRead) return false;
        return MemoryIOStream::doRead(buffer, length, bytesRead);
    }
    bool doWrite(const uint8_t* data, uint32_t length) override {
        if (++writes == failWrite) return false;
        return MemoryIOStream::doWrite(data, length);
    }
    bool doSeek(SeekPivot pivot, int32_t offset) override {
        if (++seeks == failSeek) return false;
        return MemoryIOStream::doSeek(pivot, offset);
    }
};

}  // namespace jpeg_test
