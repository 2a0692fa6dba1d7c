// Witnesses for the image reader's tests: pictures held whole in memory,
// the crop and the rotations as index maps, the bilinear scaling written
// out from its formula, and helpers that drive a reader to the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/reader/ImageReader.h"
#include "temp_path.h"

namespace reader_test {

using namespace LumImgLib;

// A whole image: rows of format.rowBytes(width) bytes, padding included.
struct Picture {
    ImageFormat format;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;

    Picture() {}
    Picture(const ImageFormat& f, uint32_t w, uint32_t h)
        : format(f), width(w), height(h), bytes(static_cast<size_t>(f.rowBytes(w) * h), 0) {}

    size_t stride() const { return static_cast<size_t>(format.rowBytes(width)); }
    size_t pixelBytes() const { return format.bytesPerPixel(); }
    uint8_t* pixel(uint32_t x, uint32_t y) { return &bytes[y * stride() + x * pixelBytes()]; }
    const uint8_t* pixel(uint32_t x, uint32_t y) const { return &bytes[y * stride() + x * pixelBytes()]; }

    // The meaningful bytes of every row, without padding: what two
    // deliveries of the same image must agree on.
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> out;
        const size_t used = static_cast<size_t>(format.unpaddedRowBytes(width));
        for (uint32_t y = 0; y < height; ++y) {
            out.insert(out.end(), bytes.begin() + y * stride(), bytes.begin() + y * stride() + used);
        }
        return out;
    }
};

// A picture whose every pixel differs from its neighbours, so that a pixel
// taken from the wrong place shows.
inline Picture Pattern(const ImageFormat& f, uint32_t w, uint32_t h, uint32_t seed = 1) {
    Picture p(f, w, h);
    const size_t b = p.pixelBytes();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (size_t c = 0; c < b; ++c)
                p.pixel(x, y)[c] = static_cast<uint8_t>((x * 37 + y * 101 + c * 59 + seed * 13) ^ (x * y));
    return p;
}

// The window must already lie inside the picture.
inline Picture Crop(const Picture& in, const Window& w) {
    Picture out(in.format, w.width, w.height);
    for (uint32_t y = 0; y < w.height; ++y)
        for (uint32_t x = 0; x < w.width; ++x)
            std::copy_n(in.pixel(w.x + x, w.y + y), in.pixelBytes(), out.pixel(x, y));
    return out;
}

// Output pixel (c, r) of a quarter turn clockwise (90) is source pixel
// (r, H - 1 - c); of a half turn (W - 1 - c, H - 1 - r); of 270, (W - 1 - r, c).
inline Picture Rotate(const Picture& in, Rotation rotation) {
    uint32_t ow = in.width, oh = in.height;
    RotateDimensions(ow, oh, rotation);
    Picture out(in.format, ow, oh);
    for (uint32_t r = 0; r < oh; ++r) {
        for (uint32_t c = 0; c < ow; ++c) {
            uint32_t sx = c, sy = r;
            if (rotation == Rotation90) sx = r, sy = in.height - 1 - c;
            if (rotation == Rotation180) sx = in.width - 1 - c, sy = in.height - 1 - r;
            if (rotation == Rotation270) sx = in.width - 1 - r, sy = c;
            std::copy_n(in.pixel(sx, sy), in.pixelBytes(), out.pixel(c, r));
        }
    }
    return out;
}

// The bilinear rule: destination pixel (i, j) samples the source at
// (i x stepX, j x stepY) in 12-bit fixed point, steps of source size x 4096
// / destination size; weights are the upper 8 bits of the fractions, the
// right and lower neighbours clamp at the edge, the sum is truncated.
inline Picture Scale(const Picture& in, uint32_t dw, uint32_t dh) {
    Picture out(in.format, dw, dh);
    if (dw == 0 || dh == 0) return out;
    const uint64_t stepX = uint64_t(in.width) * 4096 / dw, stepY = uint64_t(in.height) * 4096 / dh;
    const uint32_t bps = in.format.bitsPerChannel / 8;
    const uint32_t channels = GetChannels(in.format.colorSpace);
    auto sample = [&](uint32_t x, uint32_t y, uint32_t c) -> uint32_t {
        const uint8_t* p = in.pixel(x, y) + c * bps;
        return bps == 1 ? p[0] : uint32_t(p[0]) | uint32_t(p[1]) << 8;
    };
    for (uint32_t j = 0; j < dh; ++j) {
        const uint64_t posY = j * stepY;
        const uint32_t g = static_cast<uint32_t>(posY >> 12);
        const uint32_t lower = g + 1 < in.height ? g + 1 : g;
        const uint32_t fy = (posY >> 4) & 255;
        for (uint32_t i = 0; i < dw; ++i) {
            const uint64_t posX = i * stepX;
            const uint32_t sx = static_cast<uint32_t>(posX >> 12);
            const uint32_t rx = sx + 1 < in.width ? sx + 1 : sx;
            const uint32_t fx = (posX >> 4) & 255;
            for (uint32_t c = 0; c < channels; ++c) {
                const uint32_t v = (((256 - fy) * sample(sx, g, c) + fy * sample(sx, lower, c)) * (256 - fx) +
                                    ((256 - fy) * sample(rx, g, c) + fy * sample(rx, lower, c)) * fx) >>
                                   16;
                uint8_t* o = out.pixel(i, j) + c * bps;
                o[0] = static_cast<uint8_t>(v);
                if (bps == 2) o[1] = static_cast<uint8_t>(v >> 8);
            }
        }
    }
    return out;
}

// What the scanline path must deliver: crop, rotation, then scaling.
inline Picture ExpectedScanlines(const Picture& plain, const Window& window, Rotation rotation, bool scale,
                                 uint32_t sw, uint32_t sh) {
    const Picture turned = Rotate(Crop(plain, window), rotation);
    return scale ? Scale(turned, sw, sh) : turned;
}

// What the whole-image path must deliver: crop, scaling (to the scale size
// in source orientation), then rotation.
inline Picture ExpectedWhole(const Picture& plain, const Window& window, Rotation rotation, bool scale,
                             uint32_t sw, uint32_t sh) {
    Picture cropped = Crop(plain, window);
    if (scale) {
        RotateDimensions(sw, sh, rotation);
        cropped = Scale(cropped, sw, sh);
    }
    return Rotate(cropped, rotation);
}

// Every row of a decoder in the destination format, read plainly.
inline Picture PlainDecode(ImageDecoder& decoder, const ImageFormat& dest) {
    EXPECT_EQ(decoder.init(), StatusOk);
    EXPECT_EQ(decoder.setDestImageFormat(dest), StatusOk);
    const ImageInfo& info = decoder.getDestImageInfo();
    Picture p(dest, info.width, info.height);
    EXPECT_EQ(decoder.startReadScanlines(), StatusOk);
    uint32_t n = 0;
    EXPECT_EQ(decoder.readScanlines(p.bytes.data(), info.height, 0, info.width, n), StatusOk);
    EXPECT_EQ(n, info.height);
    return p;
}

// Reads the reader's scanlines `rowsPerCall` at a time to the end. Checks
// that exactly the announced rows arrive and that a further call gives none.
inline Picture ReadAll(ImageReader& reader, uint32_t rowsPerCall) {
    const ImageInfo info = reader.getDestImageInfo();
    Picture p(info, info.width, info.height);
    std::vector<uint8_t> chunk(static_cast<size_t>(info.rowBytes() * rowsPerCall) + 1, 0xA5);
    uint32_t done = 0;
    for (;;) {
        uint32_t n = 0;
        const Status status = reader.readScanlines(chunk.data(), rowsPerCall, n);
        EXPECT_EQ(status, StatusOk);
        if (status != StatusOk) break;
        EXPECT_LE(done + n, info.height);
        if (done + n > info.height) break;
        std::copy_n(chunk.begin(), n * p.stride(), p.bytes.begin() + done * p.stride());
        EXPECT_EQ(chunk.back(), 0xA5) << "written past the asked rows";
        done += n;
        if (n < rowsPerCall) break;
    }
    EXPECT_EQ(done, info.height);
    uint32_t n = 7;
    EXPECT_EQ(reader.readScanlines(chunk.data(), rowsPerCall, n), StatusOk);
    EXPECT_EQ(n, 0u);
    return p;
}

// The whole image through the stream form.
inline Picture WholeToStream(ImageReader& reader) {
    const ImageInfo info = reader.getDestImageInfo();
    Picture p(info, info.width, info.height);
    auto* memory = new MemoryIOStream(true, true, true);
    SharedPtr<IOStream> stream(memory);
    EXPECT_EQ(reader.getWholeImage(stream), StatusOk);
    EXPECT_EQ(memory->getSize(), p.bytes.size());
    std::copy_n(memory->getData(), std::min<size_t>(memory->getSize(), p.bytes.size()), p.bytes.begin());
    return p;
}

// Runs `work` on its own thread and fails the whole test program when it
// has not returned within `seconds`: a loop without progress must fail
// fast rather than wait for the test runner's timeout.
inline void RunBounded(const std::function<void()>& work, int seconds = 20) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread worker([work, done] {
        work();
        done->set_value();
    });
    if (finished.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        ADD_FAILURE() << "did not return within " << seconds << " s";
        std::fprintf(stderr, "bounded call hung; aborting the test program\n");
        std::_Exit(1);
    }
    worker.join();
}

// The library's log, captured into a file for the length of a scope.
struct LogFile {
    std::string path = vpc_test::UniqueTempPath("reader_log.txt");
    LogFile() { LumImgLib::Init(path, false); }
    ~LogFile() { std::remove(path.c_str()); }
    std::string text() {
        LumImgLib::Deinit();
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The turned reads a reread test takes of one crop of the image: a
// quarter, half and three-quarter turn, unscaled, reduced and enlarged in
// the output's orientation, each for several budgets and rows per call
// (the smallest budget makes many walks).
struct TurnedRead {
    Rotation rotation;
    uint32_t scaleWidth, scaleHeight;  // 0: not scaled
    uint32_t budget, rowsPerCall;
    std::string name;  // for the trace
};

inline std::vector<TurnedRead> TurnedReads(const Window& crop) {
    const std::pair<uint32_t, uint32_t> reads[] = {{3000, 1}, {3000, 64}, {40000, 7}, {0, 64}};
    std::vector<TurnedRead> out;
    for (Rotation rotation : {Rotation90, Rotation180, Rotation270}) {
        uint32_t w = crop.width, h = crop.height;
        RotateDimensions(w, h, rotation);
        const std::pair<uint32_t, uint32_t> scales[] = {
            {0, 0}, {w * 2 / 3, h * 2 / 3}, {w * 3 / 2, h * 3 / 2}};
        for (auto [sw, sh] : scales)
            for (auto [budget, rows] : reads)
                out.push_back({rotation, sw, sh, budget, rows,
                               "rotation " + std::to_string(rotation) + " crop " + std::to_string(crop.x) +
                                   " scale " + std::to_string(sw) + "x" + std::to_string(sh) + " budget " +
                                   std::to_string(budget) + " rows " + std::to_string(rows)});
    }
    return out;
}

}  // namespace reader_test
