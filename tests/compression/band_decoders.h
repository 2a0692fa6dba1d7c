// Small reference decoders for the band codec tests, written from the
// record layouts alone (not from the encoders), and the row shapes that the
// round-trip tests feed through the coders.
#ifndef TESTS_COMPRESSION_BAND_DECODERS_H
#define TESTS_COMPRESSION_BAND_DECODERS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace band_test {

using Bytes = std::vector<uint8_t>;

// PackBits: header h (signed) 0..127 -> h + 1 literal bytes; -127..-1 -> one
// byte repeated 1 - h times; -128 is not a valid record here. Decodes the
// whole input; nullopt for a truncated record or -128.
inline std::optional<Bytes> decodePackBits(const uint8_t* p, size_t n) {
    Bytes out;
    size_t i = 0;
    while (i < n) {
        const int h = static_cast<int8_t>(p[i++]);
        if (h == -128) return std::nullopt;
        if (h >= 0) {
            const size_t count = static_cast<size_t>(h) + 1;
            if (n - i < count) return std::nullopt;
            out.insert(out.end(), p + i, p + i + count);
            i += count;
        } else {
            if (i >= n) return std::nullopt;
            out.insert(out.end(), static_cast<size_t>(1 - h), p[i++]);
        }
    }
    return out;
}

inline std::optional<Bytes> decodePackBits(const Bytes& in) {
    return decodePackBits(in.data(), in.size());
}

// PCL delta row: per row a 16-bit count (low byte first) of command bytes.
// A command byte holds count - 1 in its top 3 bits and an offset in its low
// 5; an offset of 31 continues in extension bytes that are added up until
// one below 255. The offset counts bytes left as in the seed row, from the
// end of the previous command's replacement bytes.
inline std::optional<Bytes> decodeDeltaRow(const Bytes& in, size_t rowBytes, Bytes seed) {
    Bytes out;
    size_t i = 0;
    while (i < in.size()) {
        if (in.size() - i < 2) return std::nullopt;
        const size_t size = in[i] | (in[i + 1] << 8);
        i += 2;
        if (in.size() - i < size) return std::nullopt;
        const size_t end = i + size;
        size_t pos = 0;
        while (i < end) {
            const uint8_t cmd = in[i++];
            const size_t count = (cmd >> 5) + 1;
            size_t offset = cmd & 31;
            if (offset == 31) {
                for (;;) {
                    if (i >= end) return std::nullopt;
                    const uint8_t ext = in[i++];
                    offset += ext;
                    if (ext != 255) break;
                }
            }
            pos += offset;
            if (pos + count > rowBytes || end - i < count) return std::nullopt;
            for (size_t k = 0; k < count; ++k) seed[pos + k] = in[i++];
            pos += count;
        }
        out.insert(out.end(), seed.begin(), seed.end());
    }
    return out;
}

// VPL frame TIFF line records (first byte h, second byte b):
//   0x00-0x3F literal h + 1; 0x40-0x7F repeat 129 - h;
//   0x80-0xBF b literal ((h << 8 | b) & 0x3FFF) + 1; 0xC0-0xFF b repeat 65537 - (h << 8 | b).
// Decodes `lines` lines of rowBytes bytes; the rest must be 0 to 3 zero bytes
// that bring the total to a multiple of 4. `shortestForms` also asks that
// every count uses the shortest record that holds it.
inline std::optional<Bytes> decodeFrameTiff(const Bytes& in, size_t lines, size_t rowBytes,
                                            bool shortestForms = true) {
    Bytes out;
    size_t i = 0;
    for (size_t line = 0; line < lines; ++line) {
        size_t done = 0;
        while (done < rowBytes) {
            if (i >= in.size()) return std::nullopt;
            const uint8_t h = in[i++];
            size_t count;
            bool repeat;
            if (h < 0x80) {
                repeat = h >= 0x40;
                count = repeat ? 129 - h : h + 1;
            } else {
                if (i >= in.size()) return std::nullopt;
                const uint32_t v = (uint32_t{h} << 8) | in[i++];
                repeat = h >= 0xC0;
                count = repeat ? 65537 - v : (v & 0x3FFF) + 1;
                if (shortestForms && count <= (repeat ? 65u : 64u)) return std::nullopt;
            }
            if (count > rowBytes - done) return std::nullopt;  // records never cross lines
            if (repeat) {
                if (i >= in.size()) return std::nullopt;
                out.insert(out.end(), count, in[i++]);
            } else {
                if (in.size() - i < count) return std::nullopt;
                out.insert(out.end(), in.begin() + i, in.begin() + i + count);
                i += count;
            }
            done += count;
        }
    }
    if (in.size() - i > 3 || in.size() % 4 != 0) return std::nullopt;
    for (; i < in.size(); ++i)
        if (in[i] != 0) return std::nullopt;
    return out;
}

// The frame byte variant: PackBits records that never cross a line, then
// the zero padding.
inline std::optional<Bytes> decodeFrameByteTiff(const Bytes& in, size_t lines, size_t rowBytes) {
    Bytes out;
    size_t i = 0;
    for (size_t line = 0; line < lines; ++line) {
        size_t done = 0;
        while (done < rowBytes) {
            if (i >= in.size()) return std::nullopt;
            const int h = static_cast<int8_t>(in[i++]);
            if (h == -128) return std::nullopt;
            const size_t count = h >= 0 ? static_cast<size_t>(h) + 1 : static_cast<size_t>(1 - h);
            if (count > rowBytes - done || i >= in.size()) return std::nullopt;
            if (h < 0) {
                out.insert(out.end(), count, in[i++]);
            } else {
                if (in.size() - i < count) return std::nullopt;
                out.insert(out.end(), in.begin() + i, in.begin() + i + count);
                i += count;
            }
            done += count;
        }
    }
    if (in.size() - i > 3 || in.size() % 4 != 0) return std::nullopt;
    for (; i < in.size(); ++i)
        if (in[i] != 0) return std::nullopt;
    return out;
}

// Named row shapes for the round trips.
struct Shape {
    std::string name;
    Bytes bytes;
};

inline Bytes distinctBytes(size_t n, uint8_t start = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((start + i) % 251);  // no two neighbours equal
    return b;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes randomBytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, alphabet - 1);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(d(rng));
    return b;
}

// Structured and random byte strings: uniform rows, alternation, runs at
// the record limits of all three record formats, literals at their limits,
// short strings, and random data over small and full alphabets.
inline std::vector<Shape> shapes() {
    std::vector<Shape> s;
    for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8}) {
        s.push_back({"zero" + std::to_string(n), Bytes(n, 0)});
        s.push_back({"ff" + std::to_string(n), Bytes(n, 0xFF)});
        s.push_back({"distinct" + std::to_string(n), distinctBytes(n, 1)});
        s.push_back({"random" + std::to_string(n), randomBytes(n, static_cast<uint32_t>(n), 3)});
    }
    s.push_back({"zero4960", Bytes(4960, 0)});
    s.push_back({"ff620", Bytes(620, 0xFF)});
    Bytes alt(1000);
    for (size_t i = 0; i < alt.size(); ++i) alt[i] = (i & 1) ? 0xAA : 0x55;
    s.push_back({"alternating", alt});
    for (size_t n : {64, 65, 66, 127, 128, 129, 130, 131, 256, 257, 16384, 16385, 16386, 16387, 40000}) {
        s.push_back({"run" + std::to_string(n), Bytes(n, 0x5A)});
        s.push_back({"literal" + std::to_string(n), distinctBytes(n)});
        s.push_back({"literal" + std::to_string(n) + "+run3", concat({distinctBytes(n, 7), Bytes(3, 0xEE)})});
    }
    s.push_back(
        {"runs-between-literals", concat({distinctBytes(5), Bytes(200, 1), distinctBytes(130), Bytes(2, 9),
                                          distinctBytes(3), Bytes(129, 0), Bytes(1, 7)})});
    s.push_back({"pairs", concat({Bytes{1, 2, 2, 3, 4, 4, 5, 6, 6}, Bytes{7, 7, 8}, Bytes{9, 9}})});
    s.push_back({"random-3-symbols", randomBytes(5000, 11, 3)});
    s.push_back({"random-full", randomBytes(5000, 12)});
    s.push_back({"random-2-symbols", randomBytes(70000, 13, 2)});
    return s;
}

}  // namespace band_test

#endif  // TESTS_COMPRESSION_BAND_DECODERS_H
