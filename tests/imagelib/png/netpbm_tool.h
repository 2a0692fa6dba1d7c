// Runs a netpbm converter on a file image and reads back the PNM or PAM it
// prints: the independent witness the decoder tests compare with.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vpc_test {

struct NetpbmImage {
    bool ok = false;
    uint32_t width = 0, height = 0, depth = 0, maxval = 0;
    std::vector<uint32_t> samples;  // row by row, `depth` samples a pixel
    uint32_t at(uint32_t x, uint32_t y, uint32_t c) const {
        return samples[(size_t{y} * width + x) * depth + c];
    }
};

inline std::string ScratchFile(const std::string& tag) {
    const char* dir = std::getenv("TMPDIR");
    static int serial = 0;
    return std::string(dir != nullptr ? dir : "/tmp") + "/vpc_" + tag + "_" + std::to_string(getpid()) + "_" +
           std::to_string(serial++);
}

inline bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Parses binary PGM (P5), PPM (P6) and PAM (P7) files.
inline NetpbmImage ParseNetpbm(const std::vector<uint8_t>& b) {
    NetpbmImage img;
    size_t pos = 0;
    auto token = [&]() {
        std::string t;
        while (pos < b.size()) {
            if (b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n') ++pos;
            } else if (isspace(b[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        while (pos < b.size() && !isspace(b[pos])) t += static_cast<char>(b[pos++]);
        return t;
    };
    const std::string magic = token();
    if (magic == "P5" || magic == "P6") {
        img.depth = magic == "P5" ? 1 : 3;
        img.width = std::stoul(token());
        img.height = std::stoul(token());
        img.maxval = std::stoul(token());
        ++pos;  // the one whitespace byte before the raster
    } else if (magic == "P7") {
        for (std::string t = token(); t != "ENDHDR" && !t.empty(); t = token()) {
            if (t == "WIDTH") img.width = std::stoul(token());
            if (t == "HEIGHT") img.height = std::stoul(token());
            if (t == "DEPTH") img.depth = std::stoul(token());
            if (t == "MAXVAL") img.maxval = std::stoul(token());
            if (t == "TUPLTYPE") token();
        }
        ++pos;
    } else {
        return img;
    }
    const size_t count = size_t{img.width} * img.height * img.depth;
    const size_t bytesPer = img.maxval > 255 ? 2 : 1;
    if (b.size() - pos < count * bytesPer) return img;
    img.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        img.samples[i] = bytesPer == 2 ? (uint32_t{b[pos + 2 * i]} << 8 | b[pos + 2 * i + 1]) : b[pos + i];
    }
    img.ok = true;
    return img;
}

// Writes `input` to a scratch file, runs "<command> file" and answers what it
// prints; empty when the command fails.
inline std::vector<uint8_t> RunTool(const std::string& command, const std::vector<uint8_t>& input) {
    const std::string in = ScratchFile("in"), out = ScratchFile("out");
    std::vector<uint8_t> printed;
    if (WriteFileBytes(in, input)) {
        const std::string cmd = command + " " + in + " > " + out + " 2>/dev/null";
        if (std::system(cmd.c_str()) == 0) printed = ReadFileBytes(out);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return printed;
}

// RunTool for a converter that prints a PNM or PAM image.
inline NetpbmImage RunNetpbm(const std::string& command, const std::vector<uint8_t>& input) {
    return ParseNetpbm(RunTool(command, input));
}

}  // namespace vpc_test
