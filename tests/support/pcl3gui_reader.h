// A reader of PCL3GUI jobs for the tests, written from the format's
// description and not from the writer: it walks a whole job's bytes (zero
// padding, printer resets and universal exit languages, PJL lines, PCL
// escape sequences with their binary data, Mode 10 rows, vertical offsets
// and form feeds) and hands back each page with its set-up and its decoded
// RGB rows, and what it found wrong.
//
// The printer model it follows: every page's raster starts from a white
// seed row at the start of raster graphics (ESC*r#A); a vertical offset
// (ESC*b#Y) leaves its rows white and resets the seed row to white; a row
// (ESC*b#W) is decoded with Mode 10 against the seed row and becomes the
// seed row. White is 0xFF in all three bytes. Mode 10 keeps only 7 bits of
// blue, so compare rows with blue's lowest bit cleared (MaskBlue).
//
// Pages may be large (a 600-dpi Letter page is 100 MB of RGB): keep the
// rows only for small pages, and give a row sink to look at each row as it
// is decoded instead.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vpc_test {
namespace pcl3gui {

constexpr unsigned char kEsc = 0x1B;

// Mode 10 (compressed RGB rows against the seed row), from its byte format:
//   command byte  bit 7 run (1) or literal (0); bits 6-5 the source of the
//                 first pixel: new data, west, north-east, cached colour;
//                 bits 4-3 the seed-copy count 0-2, 3 = 3 + extension bytes;
//                 bits 2-0 literal length - 1 / run length - 2, 7 = extended
//   extension     bytes added up while a byte is 255
//   run           [first pixel data when new] [extension added to 9]
//   literal       pixel data of each pixel (the first only when new); with
//                 count field 7 a count byte after the 8th pixel, and after
//                 a count byte of 255 another one 255 pixels later
//   pixel data    1rrrrrgggggbbbbb: deltas to the pixel above (blue x 2),
//                 or 0 R(8) G(8) B(7) in 3 bytes
//   the rest of the row is a copy of the seed row.
class Mode10Decoder {
  public:
    // Decodes one coded row of `width` pixels against `seed` (width x 3
    // bytes) into `out` (width x 3 bytes). False, with the reason in `error`,
    // for a row that runs past its data or its width or names a neighbour
    // that does not exist.
    static bool DecodeRow(const unsigned char* data, size_t size, const unsigned char* seed,
                          unsigned char* out, uint32_t width, std::string* error) {
        Mode10Decoder d(data, size, seed, out, width);
        const bool ok = d.Run();
        if (!ok && error != nullptr) *error = d.m_error;
        return ok;
    }

  private:
    struct Rgb {
        int r, g, b;
    };

    Mode10Decoder(const unsigned char* data, size_t size, const unsigned char* seed, unsigned char* out,
                  uint32_t width)
        : m_data(data), m_size(size), m_seed(seed), m_out(out), m_width(width) {}

    bool Fail(const std::string& why) {
        m_error = why + " at byte " + std::to_string(m_pos) + ", pixel " + std::to_string(m_x);
        return false;
    }
    bool Byte(unsigned& value) {
        if (m_pos >= m_size) return Fail("truncated row");
        value = m_data[m_pos++];
        return true;
    }
    // Bytes added up while each is 255.
    bool Extension(uint32_t& sum) {
        unsigned b = 0;
        do {
            if (!Byte(b)) return false;
            sum += b;
        } while (b == 255);
        return true;
    }
    Rgb SeedAt(uint32_t x) const { return {m_seed[3 * x], m_seed[3 * x + 1], m_seed[3 * x + 2]}; }
    Rgb OutAt(uint32_t x) const { return {m_out[3 * x], m_out[3 * x + 1], m_out[3 * x + 2]}; }
    bool Put(uint32_t x, const Rgb& c) {
        if (x >= m_width) return Fail("pixel past the row");
        m_out[3 * x] = static_cast<unsigned char>(c.r);
        m_out[3 * x + 1] = static_cast<unsigned char>(c.g);
        m_out[3 * x + 2] = static_cast<unsigned char>(c.b);
        return true;
    }
    static int Signed5(unsigned v) { return (v & 16) != 0 ? static_cast<int>(v) - 32 : static_cast<int>(v); }
    // One pixel's data, relative to the seed-row pixel at x.
    bool PixelData(uint32_t x, Rgb& c) {
        if (x >= m_width) return Fail("pixel data past the row");
        unsigned b0 = 0, b1 = 0, b2 = 0;
        if (!Byte(b0) || !Byte(b1)) return false;
        if ((b0 & 0x80) != 0) {
            const unsigned d = (b0 << 8) | b1;
            const Rgb above = SeedAt(x);
            c = {above.r + Signed5((d >> 10) & 31), above.g + Signed5((d >> 5) & 31),
                 above.b + 2 * Signed5(d & 31)};
            if (c.r < 0 || c.r > 255 || c.g < 0 || c.g > 255 || c.b < 0 || c.b > 255)
                return Fail("delta leaves the colour range");
            return true;
        }
        if (!Byte(b2)) return false;
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        c = {static_cast<int>((v >> 15) & 0xFF), static_cast<int>((v >> 7) & 0xFF),
             static_cast<int>((v & 0x7F) << 1)};
        return true;
    }
    bool FirstPixel(unsigned source, Rgb& c) {
        switch (source) {
            case 0:
                if (!PixelData(m_x, c)) return false;
                m_cache = c;
                return true;
            case 1:
                if (m_x == 0) return Fail("west of the first pixel");
                c = OutAt(m_x - 1);
                return true;
            case 2:
                if (m_x + 1 >= m_width) return Fail("north-east of the last pixel");
                c = SeedAt(m_x + 1);
                return true;
            default:
                c = m_cache;
                return true;
        }
    }

    bool Run() {
        std::memcpy(m_out, m_seed, static_cast<size_t>(m_width) * 3);
        while (m_pos < m_size) {
            unsigned cmd = 0;
            if (!Byte(cmd)) return false;
            uint32_t seedCount = (cmd >> 3) & 3;
            if (seedCount == 3 && !Extension(seedCount)) return false;
            if (seedCount > m_width - m_x) return Fail("seed copy past the row");
            m_x += seedCount;
            const unsigned source = (cmd >> 5) & 3;
            Rgb first{};
            if (m_x >= m_width) return Fail("replacement past the row");
            if (!FirstPixel(source, first)) return false;
            if ((cmd & 0x80) != 0) {
                uint32_t length = (cmd & 7) + 2;
                if ((cmd & 7) == 7 && !Extension(length)) return false;
                if (length > m_width - m_x) return Fail("run past the row");
                for (uint32_t i = 0; i < length; ++i) Put(m_x + i, first);
                m_x += length;
            } else {
                uint32_t length = (cmd & 7) + 1;
                uint32_t countAfter = (cmd & 7) == 7 ? 8 : 0;
                for (uint32_t i = 0; i < length; ++i) {
                    Rgb c = first;
                    if (i > 0 && !PixelData(m_x, c)) return false;
                    if (!Put(m_x, c)) return false;
                    ++m_x;
                    if (i + 1 == countAfter) {
                        unsigned more = 0;
                        if (!Byte(more)) return false;
                        length += more;
                        if (more == 255) countAfter += 255;
                    }
                }
            }
        }
        return true;
    }

    const unsigned char* m_data;
    size_t m_size;
    const unsigned char* m_seed;
    unsigned char* m_out;
    uint32_t m_width;
    size_t m_pos = 0;
    uint32_t m_x = 0;
    Rgb m_cache{255, 255, 254};
    std::string m_error;
};

// Clears blue's lowest bit of each pixel of `row`, which Mode 10 does not keep.
inline void MaskBlue(unsigned char* row, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x) row[3 * x + 2] &= 0xFE;
}

// What a page carried: its set-up, the counts of its raster, and its rows.
struct Page {
    // ESC*o#W blocks, each as its data bytes, in order.
    std::vector<std::vector<unsigned char>> driverConfigs;
    std::vector<unsigned char> pml;                            // ESC&b#W data
    int paperSource = -1;                                      // ESC&l#H
    int pageSizeCode = -1;                                     // ESC&l#A
    int mediaTypeCode = -99;                                   // ESC&l#M
    int mediaIndex = -1;                                       // from the 0D 03 00 configuration
    int rasterWidth = -1;                                      // ESC*r#S
    int unitResolution = -1;                                   // ESC&u#D
    int printQuality = -1;                                     // ESC*o#M
    int topMargin = -1;                                        // ESC&l#E
    int perforationSkip = -1;                                  // ESC&l#L
    int orientation = -1;                                      // ESC&l#O
    int borderless[2] = {-1, -1};                              // the 0E 02 00 and 0E 01 00 values
    bool mono = false;                                         // the 0B 01 00 00 02 configuration came
    int xResolution = -1, yResolution = -1, compression = -1;  // ESC*g#W
    bool rasterStarted = false;                                // ESC*r#A came
    bool rasterEnded = false;                                  // ESC*rC came
    uint32_t rowsSent = 0;                                     // rows transferred
    uint32_t offsetRows = 0;                                   // rows moved down by vertical offsets
    uint32_t zeroRows = 0;    // rows sent with no data (equal to the one above)
    uint64_t codedBytes = 0;  // Mode 10 bytes of the page
    // The page's rows, top down, width x 3 bytes each, when kept.
    std::vector<std::vector<unsigned char>> rows;

    uint32_t Height() const { return rowsSent + offsetRows; }
};

struct Job {
    size_t nullPadding = 0;             // zero bytes in front
    std::vector<std::string> pjlLines;  // every PJL line, in order, with its line end
    std::vector<Page> pages;            // every page ended by a form feed
    bool endOfJob = false;              // the job ended with ESC E, UEL, EOJ, ESC E, UEL
    std::string error;                  // empty when the job read cleanly
    size_t errorOffset = 0;
};

// Called for each row of a page as it is decoded or moved over: the page's
// index, the row's index in the page, its pixels (width x 3 bytes, R, G, B).
using RowSink = std::function<void(size_t page, uint32_t row, const unsigned char* rgb, uint32_t width)>;

class Reader {
  public:
    // `keepRows`: store each page's rows in the page.
    static Job Read(const std::vector<unsigned char>& bytes, bool keepRows = true,
                    const RowSink& sink = nullptr) {
        Reader reader(bytes, keepRows, sink);
        reader.Walk();
        return std::move(reader.m_job);
    }

  private:
    Reader(const std::vector<unsigned char>& bytes, bool keepRows, const RowSink& sink)
        : m_b(bytes), m_keepRows(keepRows), m_sink(sink) {}

    bool Fail(const std::string& why) {
        if (m_job.error.empty()) {
            m_job.error = why;
            m_job.errorOffset = m_pos;
        }
        return false;
    }
    bool Starts(const std::string& text) const {
        return m_b.size() - m_pos >= text.size() &&
               std::memcmp(m_b.data() + m_pos, text.data(), text.size()) == 0;
    }
    static bool IsUEL(const std::vector<unsigned char>& b, size_t pos) {
        static const char kUEL[] = "\x1B%-12345X";
        return b.size() - pos >= 9 && std::memcmp(b.data() + pos, kUEL, 9) == 0;
    }

    void Walk() {
        while (m_pos < m_b.size() && m_b[m_pos] == 0) ++m_pos;
        m_job.nullPadding = m_pos;
        // ESC E, UEL, PJL lines, then PCL up to the ESC E that comes before
        // the closing UEL.
        if (!Expect("\x1B"
                    "E") ||
            !Expect("\x1B%-12345X"))
            return;
        if (!PJL()) return;
        if (!PCL()) return;
        // The end: ESC E, UEL, EOJ line, ESC E, UEL, and nothing after.
        if (!Expect("\x1B%-12345X")) return;
        const size_t lines = m_job.pjlLines.size();
        if (!PJL()) return;
        if (m_job.pjlLines.size() != lines + 1 || m_job.pjlLines.back() != "@PJL EOJ\n") {
            Fail("the job does not end with one EOJ line");
            return;
        }
        if (!Expect("\x1B"
                    "E") ||
            !Expect("\x1B%-12345X"))
            return;
        if (m_pos != m_b.size()) {
            Fail("bytes after the job's end");
            return;
        }
        if (m_page.rasterStarted || !m_page.driverConfigs.empty()) {
            Fail("a page without its form feed");
            return;
        }
        m_job.endOfJob = true;
    }

    bool Expect(const std::string& text) {
        if (!Starts(text)) return Fail("expected " + Printable(text));
        m_pos += text.size();
        return true;
    }
    static std::string Printable(const std::string& text) {
        std::string out;
        for (char c : text) out += c == kEsc ? std::string("ESC") : std::string(1, c);
        return out;
    }

    // PJL lines up to ENTER LANGUAGE (then PCL follows) or up to an ESC.
    bool PJL() {
        while (m_pos < m_b.size() && m_b[m_pos] != kEsc) {
            if (!Starts("@PJL")) return Fail("a PJL line that does not start with @PJL");
            size_t end = m_pos;
            while (end < m_b.size() && m_b[end] != '\n') ++end;
            if (end == m_b.size()) return Fail("a PJL line without its line end");
            m_job.pjlLines.emplace_back(m_b.begin() + static_cast<long>(m_pos),
                                        m_b.begin() + static_cast<long>(end + 1));
            m_pos = end + 1;
            if (m_job.pjlLines.back().rfind("@PJL ENTER LANGUAGE", 0) == 0) return true;
        }
        return true;
    }

    // PCL up to (not including) the ESC E that ends the language.
    bool PCL() {
        while (m_pos < m_b.size()) {
            const unsigned char c = m_b[m_pos];
            if (c == 0x0C) {
                ++m_pos;
                if (!FormFeed()) return false;
                continue;
            }
            if (c != kEsc) return Fail("a byte outside any escape sequence");
            if (m_pos + 1 < m_b.size() && m_b[m_pos + 1] == 'E') {
                m_pos += 2;
                return true;
            }
            if (!Escape()) return false;
        }
        return Fail("the job ends inside PCL");
    }

    bool FormFeed() {
        if (!m_page.rasterEnded) return Fail("a form feed before the end of raster graphics");
        m_job.pages.push_back(std::move(m_page));
        m_page = Page();
        return true;
    }

    // One parameterized escape sequence: ESC, the parameterized character,
    // the group character (none for '%'), then value and parameter pairs
    // while the parameter is lower case. An ESC ends a combined sequence
    // after its first pair; a sequence without any pair (no value and no
    // terminating letter) is refused.
    bool Escape() {
        const size_t start = m_pos;
        ++m_pos;
        if (m_pos + 1 > m_b.size()) return Fail("truncated escape sequence");
        const char parameterized = static_cast<char>(m_b[m_pos++]);
        if (parameterized < 0x21 || parameterized > 0x2F) {
            m_pos = start;
            return Fail("an unknown two-character escape sequence");
        }
        char group = 0;
        if (parameterized != '%') {
            if (m_pos >= m_b.size()) return Fail("truncated escape sequence");
            group = static_cast<char>(m_b[m_pos++]);
        }
        for (bool first = true;; first = false) {
            if (m_pos >= m_b.size()) return Fail("truncated escape sequence");
            if (m_b[m_pos] == kEsc) {
                if (first) return Fail("an escape sequence without a value or terminating letter");
                return true;  // a combined sequence left open
            }
            long value = 0;
            bool hasValue = false;
            bool negative = false;
            if (m_b[m_pos] == '-' || m_b[m_pos] == '+') negative = m_b[m_pos++] == '-';
            while (m_pos < m_b.size() && m_b[m_pos] >= '0' && m_b[m_pos] <= '9') {
                value = value * 10 + (m_b[m_pos++] - '0');
                hasValue = true;
                if (value > 100000000) return Fail("an absurd parameter value");
            }
            if (negative) value = -value;
            if (m_pos >= m_b.size()) return Fail("truncated escape sequence");
            const char parameter = static_cast<char>(m_b[m_pos++]);
            const bool more = parameter >= 0x60 && parameter <= 0x7E;
            if (!more && !(parameter >= 0x40 && parameter <= 0x5E)) return Fail("a bad parameter character");
            const char upper = more ? static_cast<char>(parameter - 0x20) : parameter;
            const unsigned char* data = nullptr;
            if (upper == 'W') {
                if (value < 0 || static_cast<size_t>(value) > m_b.size() - m_pos)
                    return Fail("data past the job");
                data = m_b.data() + m_pos;
                m_pos += static_cast<size_t>(value);
            }
            if (!Command(parameterized, group, upper, hasValue, value, data)) return false;
            if (!more) return true;
        }
    }

    bool Command(char p, char g, char c, bool hasValue, long v, const unsigned char* data) {
        const int value = static_cast<int>(v);
        if (p == '*' && g == 'b') return RasterCommand(c, value, data);
        if (p == '*' && g == 'o' && c == 'W') {
            m_page.driverConfigs.emplace_back(data, data + value);
            DriverConfig(m_page.driverConfigs.back());
            return true;
        }
        if (p == '*' && g == 'o' && c == 'M') return Set(m_page.printQuality, value);
        if (p == '&' && g == 'b' && c == 'W') {
            m_page.pml.assign(data, data + value);
            return true;
        }
        if (p == '&' && g == 'l') {
            switch (c) {
                case 'H':
                    return Set(m_page.paperSource, value);
                case 'A':
                    return Set(m_page.pageSizeCode, value);
                case 'M':
                    return Set(m_page.mediaTypeCode, value);
                case 'E':
                    return Set(m_page.topMargin, value);
                case 'L':
                    return Set(m_page.perforationSkip, value);
                case 'O':
                    return Set(m_page.orientation, value);
                default:
                    break;
            }
        }
        if (p == '*' && g == 'r' && c == 'S') return Set(m_page.rasterWidth, value);
        if (p == '&' && g == 'u' && c == 'D') return Set(m_page.unitResolution, value);
        if (p == '*' && g == 'g' && c == 'W') {
            if (value != 12) return Fail("a raster data configuration that is not 12 bytes");
            m_page.xResolution = (data[4] << 8) | data[5];
            m_page.yResolution = (data[6] << 8) | data[7];
            m_page.compression = data[8];
            return true;
        }
        if (p == '*' && g == 'r' && c == 'A') {
            if (m_page.rasterStarted) return Fail("raster graphics started twice on a page");
            if (m_page.rasterWidth <= 0) return Fail("raster graphics without a raster width");
            if (m_page.compression != 10) return Fail("raster graphics without Mode 10 configured");
            m_page.rasterStarted = true;
            m_seed.assign(static_cast<size_t>(m_page.rasterWidth) * 3, 0xFF);
            m_row.assign(m_seed.size(), 0xFF);
            return true;
        }
        if (p == '*' && g == 'r' && c == 'C') {
            if (!m_page.rasterStarted || m_page.rasterEnded)
                return Fail("end of raster graphics out of place");
            m_page.rasterEnded = true;
            return true;
        }
        (void)hasValue;
        return Fail(std::string("an unknown escape sequence ESC") + p + g + std::to_string(value) + c);
    }

    bool Set(int& field, int value) {
        field = value;
        return true;
    }

    void DriverConfig(const std::vector<unsigned char>& d) {
        if (d.size() == 5 && d[0] == 0x0D && d[1] == 0x03 && d[2] == 0x00)
            m_page.mediaIndex = (d[3] << 8) | d[4];
        if (d.size() == 5 && d[0] == 0x0E && d[1] == 0x02 && d[2] == 0x00)
            m_page.borderless[0] = (d[3] << 8) | d[4];
        if (d.size() == 5 && d[0] == 0x0E && d[1] == 0x01 && d[2] == 0x00)
            m_page.borderless[1] = (d[3] << 8) | d[4];
        if (d == std::vector<unsigned char>{0x0B, 0x01, 0x00, 0x00, 0x02}) m_page.mono = true;
    }

    bool RasterCommand(char c, int value, const unsigned char* data) {
        if (!m_page.rasterStarted || m_page.rasterEnded) return Fail("raster data outside raster graphics");
        const uint32_t width = static_cast<uint32_t>(m_page.rasterWidth);
        if (c == 'W') {
            std::string why;
            if (!Mode10Decoder::DecodeRow(data, static_cast<size_t>(value), m_seed.data(), m_row.data(),
                                          width, &why))
                return Fail("row " + std::to_string(m_page.Height()) + ": " + why);
            m_page.codedBytes += static_cast<uint64_t>(value);
            m_page.zeroRows += value == 0;
            Emit(m_row.data(), width);
            ++m_page.rowsSent;
            m_seed.swap(m_row);
            return true;
        }
        if (c == 'Y') {
            if (value < 0) return Fail("a negative vertical offset");
            std::vector<unsigned char> white(static_cast<size_t>(width) * 3, 0xFF);
            for (int i = 0; i < value; ++i) {
                Emit(white.data(), width);
                ++m_page.offsetRows;
            }
            m_seed.assign(white.size(), 0xFF);
            return true;
        }
        return Fail(std::string("an unknown raster transfer parameter ") + c);
    }

    void Emit(const unsigned char* rgb, uint32_t width) {
        if (m_sink) m_sink(m_job.pages.size(), m_page.Height(), rgb, width);
        if (m_keepRows) m_page.rows.emplace_back(rgb, rgb + static_cast<size_t>(width) * 3);
    }

    const std::vector<unsigned char>& m_b;
    bool m_keepRows;
    RowSink m_sink;
    size_t m_pos = 0;
    Job m_job;
    Page m_page;                        // the page being read
    std::vector<unsigned char> m_seed;  // the seed row
    std::vector<unsigned char> m_row;   // the row being decoded
};

}  // namespace pcl3gui
}  // namespace vpc_test
