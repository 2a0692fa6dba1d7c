// Reads a whole VPL job as a printer would, written from the record layouts
// of the language: the PJL lines up to "@PJL ENTER LANGUAGE = VOXL", then
// the VPL records (begin page, band headers, banded data, band compressed
// headers, packets, end page, end of job) and the closing universal exit
// language. Every checksum is recomputed, every length field checked
// against what follows, and every band plane decoded:
//   LZW        the 12-bit code of the block, untransposed where its magic
//              says so (decoder below);
//   frame TIFF the line records of the band (tests/compression/band_decoders.h);
//   JBIG       jbigkit's libjbig (jbg_dec_*), the band's image put together
//              from the page's band-compressed header and the band's data
//              (version 3), or the plane's packets put together into one
//              image of the page (version 2).
// Each page comes back with its planes decoded (1 bit a pixel, 1 white) and
// the records it was made of, so that tests can check the layout as well.
//
// Test-only: link libjbig. Nothing of it goes into the library.
#pragma once

extern "C" {
#include <jbig.h>
}

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/compression/band_decoders.h"

namespace vpl_reader {

using Bytes = std::vector<uint8_t>;

// Plane identifiers on the wire.
constexpr uint8_t kPlaneK = 4, kPlaneC = 1, kPlaneM = 2, kPlaneY = 3;

// The 17-byte begin-page record.
struct BeginPage {
    uint8_t vres = 0;  // vertical resolution / 100
    uint16_t copies = 0;
    uint8_t paperID = 0;
    uint16_t mediaWidth = 0, mediaHeight = 0;  // 300-dpi dots
    uint8_t source = 0, destination = 0;
    uint8_t longEdge = 0, duplex = 0;
    uint8_t reserved = 0;
    uint8_t version = 0;
    uint8_t flag = 0;
    uint8_t hres = 0;  // horizontal resolution / 100
    Bytes raw;         // the record as it came
};

// A band header (0x0C) and the record it announced.
struct Band {
    uint8_t number = 0;  // band number, or packet sequence number
    uint16_t width = 0;  // as on the wire: pixels or bytes, by layout
    uint16_t lines = 0;
    uint8_t plane = 0;  // 0 for a monochrome header
    uint8_t compMode = 0;
    uint32_t dataLength = 0;  // bytes of band data (packet: without padding)
};

struct Packet {
    uint8_t plane = 0;
    uint8_t sequence = 0;
    uint8_t state = 0;
    uint32_t payload = 0;        // data + padding, as the header says
    uint32_t trailingZeros = 0;  // zero bytes at the end of the payload
};

struct Plane {
    uint8_t id = 0;
    uint32_t widthBytes = 0;
    uint32_t height = 0;
    Bytes rows;  // height rows of widthBytes bytes; 1 = white
};

struct Page {
    BeginPage begin;
    std::vector<Band> bands;               // in stream order
    std::vector<Packet> packets;           // version 2 JBIG, in stream order
    std::vector<Bytes> compressedHeaders;  // band-compressed-header data
    std::vector<Plane> planes;             // decoded, K C M Y of those sent
    uint16_t endCopies = 0;
    bool aborted = false;

    const Plane* plane(uint8_t id) const {
        for (const Plane& p : planes)
            if (p.id == id) return &p;
        return nullptr;
    }
};

struct Job {
    std::vector<std::string> pjl;  // lines before the VPL data, without CR LF
    int universalExits = 0;        // UELs seen, the opening and closing ones included
    std::vector<Page> pages;
    bool exitSeen = false;
    std::string error;  // empty when the whole job read cleanly
    bool ok() const { return error.empty(); }
};

struct ReadOptions {
    // Lines of a page; 0: the printable area of the begin-page record (its
    // media height less 100 dots, at its vertical resolution).
    uint32_t pageLines = 0;
    // false: walk and check the records only, decode no plane.
    bool decode = true;
};

namespace detail {

inline const char kUEL[] = "\x1B%-12345X";
constexpr size_t kUELSize = 9;
constexpr uint32_t kPacketMagic = 0x39ABCDEF;
constexpr uint32_t kLZWTransposed = 0x29ABCDEF, kLZWRows = 0x19ABCDEF, kLZWRaw = 0xFFFFFFFF;
constexpr uint32_t kPacketCapacity = 16384;
constexpr uint32_t kPacketAlignment = 32;

class Cursor {
  public:
    explicit Cursor(const Bytes& b) : m_b(b) {}
    size_t left() const { return m_b.size() - m_pos; }
    size_t pos() const { return m_pos; }
    bool u8(uint8_t& v) {
        if (left() < 1) return false;
        v = m_b[m_pos++];
        return true;
    }
    bool u16(uint16_t& v) {
        if (left() < 2) return false;
        v = static_cast<uint16_t>(m_b[m_pos] << 8 | m_b[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = uint32_t{m_b[m_pos]} << 24 | uint32_t{m_b[m_pos + 1]} << 16 | uint32_t{m_b[m_pos + 2]} << 8 |
            m_b[m_pos + 3];
        m_pos += 4;
        return true;
    }
    bool bytes(size_t n, Bytes& out) {
        if (left() < n) return false;
        out.assign(m_b.begin() + static_cast<long>(m_pos), m_b.begin() + static_cast<long>(m_pos + n));
        m_pos += n;
        return true;
    }
    bool startsWith(const char* text, size_t n) const {
        return left() >= n && std::equal(text, text + n, m_b.begin() + static_cast<long>(m_pos));
    }
    void skip(size_t n) { m_pos += n; }
    uint8_t peek(size_t at) const { return left() > at ? m_b[m_pos + at] : 0; }

  private:
    const Bytes& m_b;
    size_t m_pos = 0;
};

inline uint32_t ByteSum(const uint8_t* p, size_t n, uint32_t sum = 0) {
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return sum;
}

inline uint32_t LE32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

// The 12-bit code: codes 0 to 255 are bytes, new strings take 256 to 4095
// in order, two codes packed into three bytes high bits first. Decodes
// exactly `n` bytes; what follows the last code may only be the zero half
// of its pair.
inline bool DecodeLZWCode(const uint8_t* code, size_t codeSize, size_t n, Bytes& out, std::string& error) {
    out.clear();
    if (codeSize % 3 != 0) return error = "LZW code of " + std::to_string(codeSize) + " bytes", false;
    std::vector<std::pair<int, uint8_t>> dict;  // (prefix, last byte) of codes 256 and up
    Bytes string;
    auto expand = [&](int c) {
        string.clear();
        while (c >= 256) {
            string.push_back(dict[c - 256].second);
            c = dict[c - 256].first;
        }
        string.push_back(static_cast<uint8_t>(c));
        std::reverse(string.begin(), string.end());
    };
    int prev = -1;
    size_t slot = 0;
    const size_t slots = codeSize / 3 * 2;
    for (; slot < slots && out.size() < n; ++slot) {
        const uint8_t* p = code + slot / 2 * 3;
        const int c = slot % 2 == 0 ? (p[0] << 4 | p[1] >> 4) : ((p[1] & 0x0F) << 8 | p[2]);
        const int next = 256 + static_cast<int>(dict.size());
        if (c < next) {
            expand(c);
            if (prev >= 0 && next < 4096) dict.push_back({prev, string[0]});
        } else if (c == next && prev >= 0 && next < 4096) {
            expand(prev);
            string.push_back(string[0]);
            dict.push_back({prev, string[0]});
        } else {
            return error = "LZW code " + std::to_string(c) + " not yet defined", false;
        }
        if (out.size() + string.size() > n) return error = "LZW code decodes past the band", false;
        out.insert(out.end(), string.begin(), string.end());
        prev = c;
    }
    if (out.size() != n) return error = "LZW code ends before the band", false;
    // At most the zero code that pads an odd last code.
    if (slots - slot > 1 || (slots - slot == 1 && (code[codeSize - 2] & 0x0F) != 0) ||
        (slots - slot == 1 && code[codeSize - 1] != 0))
        return error = "LZW code runs on after the band", false;
    return true;
}

// An LZW band block: u32 magic, u32 count (both low byte first), the code
// or the raw rows.
inline bool DecodeLZWBlock(const Bytes& block, size_t rowBytes, size_t lines, Bytes& band,
                           std::string& error) {
    const size_t n = rowBytes * lines;
    if (block.size() < 8) return error = "LZW block shorter than its header", false;
    const uint32_t magic = LE32(block, 0), count = LE32(block, 4);
    if (magic != kLZWTransposed && magic != kLZWRows) return error = "LZW block magic", false;
    if (magic == kLZWTransposed && (rowBytes <= 1 || lines <= 1))
        return error = "LZW block transposed with a single row or column", false;
    if (count == kLZWRaw) {
        if (block.size() != 8 + n) return error = "raw LZW block of the wrong size", false;
        band.assign(block.begin() + 8, block.end());
        return true;
    }
    if (block.size() != 8 + size_t{count}) return error = "LZW block length and count disagree", false;
    Bytes data;
    if (!DecodeLZWCode(block.data() + 8, count, n, data, error)) return false;
    if (magic == kLZWRows) {
        band = std::move(data);
        return true;
    }
    // The code holds the band column by column.
    band.assign(n, 0);
    for (size_t x = 0; x < rowBytes; ++x)
        for (size_t y = 0; y < lines; ++y) band[y * rowBytes + x] = data[x * lines + y];
    return true;
}

// A JBIG image (BIE) through libjbig. `used` is how many bytes the image
// took; the rows come back with 1 for white.
inline bool DecodeJBIG(const Bytes& bie, uint32_t& width, uint32_t& height, Bytes& rows, size_t& used,
                       std::string& error) {
    jbg_dec_state d;
    jbg_dec_init(&d);
    Bytes copy = bie;  // jbg_dec_in takes a non-const pointer
    used = 0;
    const int status = jbg_dec_in(&d, copy.data(), copy.size(), &used);
    const bool ok = status == JBG_EOK;
    if (ok) {
        width = static_cast<uint32_t>(jbg_dec_getwidth(&d));
        height = static_cast<uint32_t>(jbg_dec_getheight(&d));
        const unsigned char* plane = jbg_dec_getimage(&d, 0);
        rows.assign(plane, plane + size_t{(width + 7) / 8} * height);
        for (uint8_t& v : rows) v = static_cast<uint8_t>(~v);
    } else {
        error = std::string("JBIG: ") + jbg_strerror(status);
    }
    jbg_dec_free(&d);
    return ok;
}

inline uint32_t BIHField(const Bytes& bih, size_t at) {
    return uint32_t{bih[at]} << 24 | uint32_t{bih[at + 1]} << 16 | uint32_t{bih[at + 2]} << 8 | bih[at + 3];
}

class JobReader {
  public:
    JobReader(const Bytes& bytes, const ReadOptions& options)
        : m_bytes(bytes), m_in(bytes), m_options(options) {}

    Job read() {
        if (readPJL() && readRecords()) readEnd();
        return std::move(m_job);
    }

  private:
    bool fail(const std::string& what) {
        if (m_job.error.empty()) m_job.error = what + " (at byte " + std::to_string(m_in.pos()) + ")";
        return false;
    }

    bool readPJL() {
        if (!m_in.startsWith(kUEL, kUELSize)) return fail("no universal exit language at the start");
        for (;;) {
            if (m_in.startsWith(kUEL, kUELSize)) {
                m_in.skip(kUELSize);
                ++m_job.universalExits;
                continue;
            }
            std::string line;
            uint8_t c = 0;
            while (m_in.u8(c) && c != '\n') line.push_back(static_cast<char>(c));
            if (c != '\n' || line.empty() || line.back() != '\r') return fail("PJL line without CR LF");
            line.pop_back();
            if (line.rfind("@PJL", 0) != 0) return fail("not a PJL line: " + line);
            m_job.pjl.push_back(line);
            if (line == "@PJL ENTER LANGUAGE = VOXL") return true;
        }
    }

    bool readRecords() {
        for (;;) {
            uint8_t code = 0;
            if (!m_in.u8(code)) return fail("VPL data ends without the end-of-job record");
            switch (code) {
                case 0x00:
                    if (!readBeginPage()) return false;
                    break;
                case 0x0C:
                    if (!inPage("band header") || !readBand()) return false;
                    break;
                case 0x13:
                    if (!inPage("band compressed header") || !readCompressedHeader()) return false;
                    break;
                case 0x01:
                    if (!inPage("end page") || !readEndPage()) return false;
                    break;
                case 0x08:
                    if (!inPage("abort page")) return false;
                    m_job.pages.back().aborted = true;
                    m_inPage = false;
                    break;
                case 0x09:
                    if (m_inPage) return fail("end of job inside a page");
                    m_job.exitSeen = true;
                    return true;
                default:
                    return fail("unknown VPL record " + std::to_string(code));
            }
        }
    }

    void readEnd() {
        if (!m_in.startsWith(kUEL, kUELSize)) {
            fail("no universal exit language after the end of job");
            return;
        }
        m_in.skip(kUELSize);
        ++m_job.universalExits;
        if (m_in.left() != 0) fail(std::to_string(m_in.left()) + " bytes after the job");
    }

    bool inPage(const char* what) { return m_inPage || fail(std::string(what) + " outside a page"); }

    bool readBeginPage() {
        if (m_inPage) return fail("begin page inside a page");
        Page page;
        BeginPage& b = page.begin;
        const size_t start = m_in.pos() - 1;
        if (!(m_in.u8(b.vres) && m_in.u16(b.copies) && m_in.u8(b.paperID) && m_in.u16(b.mediaWidth) &&
              m_in.u16(b.mediaHeight) && m_in.u8(b.source) && m_in.u8(b.destination) && m_in.u8(b.longEdge) &&
              m_in.u8(b.duplex) && m_in.u8(b.reserved) && m_in.u8(b.version) && m_in.u8(b.flag) &&
              m_in.u8(b.hres)))
            return fail("short begin page");
        b.raw = slice(start, 17);
        m_job.pages.push_back(std::move(page));
        m_inPage = true;
        m_bands.clear();
        m_packetStreams.clear();
        return true;
    }

    // `n` bytes of the job from `start`, already read.
    Bytes slice(size_t start, size_t n) const {
        return Bytes(m_bytes.begin() + static_cast<long>(start),
                     m_bytes.begin() + static_cast<long>(start + n));
    }

    bool readBand() {
        Band band;
        if (!(m_in.u8(band.number) && m_in.u16(band.width) && m_in.u16(band.lines)))
            return fail("short band header");
        // A plane header carries the plane id (1 to 4) where a monochrome
        // header has its CompMode (14 or 18).
        const uint8_t sixth = m_in.peek(0);
        if (sixth >= 1 && sixth <= 4) {
            if (!(m_in.u8(band.plane) && m_in.u8(band.compMode))) return fail("short band header");
        } else if (!m_in.u8(band.compMode)) {
            return fail("short band header");
        }
        Page& page = m_job.pages.back();
        if (band.plane != 0 && band.compMode == 19 && page.begin.version == 2) return readPacket(band);
        uint32_t length = 0;
        Bytes data;
        uint32_t checksum = 0;
        if (!m_in.u32(length) || length < 4 || !m_in.bytes(length - 4, data) || !m_in.u32(checksum))
            return fail("short banded data");
        if (checksum != ByteSum(data.data(), data.size())) return fail("banded data checksum");
        band.dataLength = static_cast<uint32_t>(data.size());
        page.bands.push_back(band);
        return !m_options.decode || decodeBand(band, data);
    }

    bool decodeBand(const Band& band, const Bytes& data) {
        Page& page = m_job.pages.back();
        std::string error;
        Bytes rows;
        uint32_t widthBytes = band.width;
        if (band.plane == 0) {
            // The black plane. Versions 1 and 2 count the width in pixels,
            // every other version (the layout of version 3) in bytes.
            if (page.begin.version == 1 || page.begin.version == 2) {
                if (band.width % 8 != 0)
                    return fail("band width of " + std::to_string(band.width) + " pixels");
                widthBytes = band.width / 8u;
            }
            if (band.compMode == 18) {
                if (!DecodeLZWBlock(data, widthBytes, band.lines, rows, error)) return fail(error);
            } else if (band.compMode == 14) {
                auto decoded = band_test::decodeFrameTiff(data, band.lines, widthBytes);
                if (!decoded) return fail("frame TIFF band does not decode");
                rows = std::move(*decoded);
            } else {
                return fail("monochrome band of CompMode " + std::to_string(band.compMode));
            }
            return placeBand(kPlaneK, band.number, widthBytes, band.lines, rows);
        }
        if (band.compMode != 21 || page.begin.version == 2)
            return fail("plane band of CompMode " + std::to_string(band.compMode));
        if (page.compressedHeaders.empty()) return fail("JBIG band before the page's band compressed header");
        Bytes bie = page.compressedHeaders.front();
        bie.insert(bie.end(), data.begin(), data.end());
        uint32_t w = 0, h = 0;
        size_t used = 0;
        if (!DecodeJBIG(bie, w, h, rows, used, error)) return fail(error);
        if (used != bie.size()) return fail("bytes after the band's JBIG image");
        if (w != uint32_t{widthBytes} * 8 || h != band.lines)
            return fail("JBIG band of another size than its header");
        return placeBand(band.plane, band.number, widthBytes, band.lines, rows);
    }

    bool readCompressedHeader() {
        uint32_t count = 0, zero = 0, length = 0, checksum = 0;
        uint8_t compMode = 0, pad1 = 0, pad2 = 0;
        Bytes data;
        if (!(m_in.u32(count) && m_in.u8(compMode) && m_in.u8(pad1) && m_in.u32(zero) && m_in.u8(pad2) &&
              m_in.u32(length) && m_in.bytes(length, data) && m_in.u32(checksum)))
            return fail("short band compressed header");
        if (count != 35 || compMode != 21 || pad1 != 0 || zero != 0 || pad2 != 0)
            return fail("band compressed header fields");
        if (length != 20) return fail("band compressed header of " + std::to_string(length) + " bytes");
        if (checksum != ByteSum(data.data(), data.size())) return fail("band compressed header checksum");
        m_job.pages.back().compressedHeaders.push_back(data);
        return true;
    }

    bool readPacket(Band band) {
        Page& page = m_job.pages.back();
        uint32_t length = 0, magic = 0, payload = 0, checksum = 0;
        uint8_t state = 0;
        Bytes header, data;
        const size_t headerAt = m_in.pos() + 4;
        if (!(m_in.u32(length) && m_in.u32(magic) && m_in.u32(payload) && m_in.u8(state)))
            return fail("short packet");
        Bytes reserved;
        if (!m_in.bytes(23, reserved)) return fail("short packet header");
        for (uint8_t z : reserved)
            if (z != 0) return fail("packet header reserved bytes not zero");
        if (magic != kPacketMagic) return fail("packet magic");
        if (length != payload + 36) return fail("packet length fields disagree");
        if (!m_in.bytes(payload, data) || !m_in.u32(checksum)) return fail("short packet data");
        header = slice(headerAt, 32);
        if (checksum != ByteSum(data.data(), data.size(), ByteSum(header.data(), header.size())))
            return fail("packet checksum");
        if (state > 2) return fail("packet state " + std::to_string(state));
        if (payload > kPacketCapacity + kPacketAlignment) return fail("packet larger than its capacity");
        if (state != 0 && payload % kPacketAlignment != 0) return fail("packet not padded to 32 bytes");

        PacketStream& stream = m_packetStreams[band.plane];
        if (band.number != static_cast<uint8_t>(stream.next)) return fail("packet sequence number");
        if ((stream.next == 0) != (state == 0)) return fail("first packet of a plane not in state 0");
        if (stream.done) return fail("packet after the plane's last packet");
        ++stream.next;
        stream.done = state == 2;
        stream.width = band.width;
        stream.data.insert(stream.data.end(), data.begin(), data.end());
        band.dataLength = payload;
        page.bands.push_back(band);
        uint32_t zeros = 0;
        while (zeros < data.size() && data[data.size() - 1 - zeros] == 0) ++zeros;
        page.packets.push_back(Packet{band.plane, band.number, state, payload, zeros});
        return true;
    }

    bool readEndPage() {
        Page& page = m_job.pages.back();
        if (!m_in.u16(page.endCopies)) return fail("short end page");
        m_inPage = false;
        for (const auto& [id, stream] : m_packetStreams)
            if (!stream.done) return fail("plane " + std::to_string(id) + " has no last packet");
        if (!m_options.decode) return true;
        if (!m_packetStreams.empty()) return decodePacketPlanes(page);
        return assemblePlanes(page);
    }

    uint32_t pageLines(const Page& page) const {
        if (m_options.pageLines != 0) return m_options.pageLines;
        if (page.begin.mediaHeight <= 100) return 0;
        return (page.begin.mediaHeight - 100u) * page.begin.vres / 3u;
    }

    bool decodePacketPlanes(Page& page) {
        for (auto& [id, stream] : m_packetStreams) {
            uint32_t w = 0, h = 0;
            size_t used = 0;
            Plane plane;
            std::string error;
            if (!DecodeJBIG(stream.data, w, h, plane.rows, used, error)) return fail(error);
            // The last packet's zero padding follows the image, and is
            // less than one alignment.
            for (size_t i = used; i < stream.data.size(); ++i)
                if (stream.data[i] != 0) return fail("bytes after the plane's JBIG image");
            if (stream.data.size() - used >= kPacketAlignment) return fail("padding of 32 bytes or more");
            if (w != uint32_t{stream.width} * 8) return fail("JBIG plane width and band width disagree");
            if (m_options.pageLines != 0 && h != m_options.pageLines)
                return fail("JBIG plane of another height");
            plane.id = id;
            plane.widthBytes = stream.width;
            plane.height = h;
            page.planes.push_back(std::move(plane));
        }
        sortPlanes(page);
        return true;
    }

    bool placeBand(uint8_t id, uint8_t number, uint32_t widthBytes, uint32_t lines, const Bytes& rows) {
        BandPlane& plane = m_bands[id];
        if (plane.widthBytes != 0 && (plane.widthBytes != widthBytes || plane.lines != lines))
            return fail("bands of one plane differ in size");
        plane.widthBytes = widthBytes;
        plane.lines = lines;
        if (plane.bands.count(number) != 0) return fail("band " + std::to_string(number) + " sent twice");
        plane.bands[number] = rows;
        return true;
    }

    bool assemblePlanes(Page& page) {
        for (auto& [id, bands] : m_bands) {
            Plane plane;
            plane.id = id;
            plane.widthBytes = bands.widthBytes;
            const uint32_t lastBand = bands.bands.rbegin()->first;
            plane.height = pageLines(page);
            if (plane.height == 0) plane.height = (lastBand + 1) * bands.lines;
            if (size_t{lastBand} * bands.lines >= plane.height) return fail("band below the page");
            plane.rows.assign(size_t{plane.widthBytes} * plane.height, 0xFF);
            for (const auto& [number, rows] : bands.bands) {
                const size_t top = size_t{number} * bands.lines;
                const size_t count = std::min<size_t>(bands.lines, plane.height - top);
                std::copy(rows.begin(), rows.begin() + static_cast<long>(count * plane.widthBytes),
                          plane.rows.begin() + static_cast<long>(top * plane.widthBytes));
            }
            page.planes.push_back(std::move(plane));
        }
        sortPlanes(page);
        return true;
    }

    static void sortPlanes(Page& page) {
        auto rank = [](uint8_t id) { return id == kPlaneK ? 0 : id; };
        std::sort(page.planes.begin(), page.planes.end(),
                  [&](const Plane& a, const Plane& b) { return rank(a.id) < rank(b.id); });
    }

    struct PacketStream {
        uint32_t next = 0;
        bool done = false;
        uint16_t width = 0;
        Bytes data;
    };
    struct BandPlane {
        uint32_t widthBytes = 0, lines = 0;
        std::map<uint32_t, Bytes> bands;
    };

    const Bytes& m_bytes;
    Cursor m_in;
    ReadOptions m_options;
    Job m_job;
    bool m_inPage = false;
    std::map<uint8_t, BandPlane> m_bands;
    std::map<uint8_t, PacketStream> m_packetStreams;
};

}  // namespace detail

// Reads the whole job; Job::error says what did not read cleanly (the pages
// before it are kept).
inline Job ReadJob(const Bytes& bytes, const ReadOptions& options = {}) {
    return detail::JobReader(bytes, options).read();
}

// The page's colour as a printer would put it on paper: each pixel's ink
// (C or K, M or K, Y or K) taken off white, 3 bytes R, G, B a pixel.
struct RGBImage {
    uint32_t width = 0, height = 0;
    Bytes rgb;
};

inline RGBImage CompositeRGB(const Page& page) {
    RGBImage img;
    if (page.planes.empty()) return img;
    img.width = page.planes.front().widthBytes * 8;
    img.height = page.planes.front().height;
    img.rgb.assign(size_t{img.width} * img.height * 3, 0xFF);
    auto inked = [&](uint8_t id, size_t x, size_t y) {
        const Plane* p = page.plane(id);
        if (p == nullptr || y >= p->height || x / 8 >= p->widthBytes) return false;
        return (p->rows[y * p->widthBytes + x / 8] & (0x80 >> (x % 8))) == 0;
    };
    for (size_t y = 0; y < img.height; ++y)
        for (size_t x = 0; x < img.width; ++x) {
            const bool k = inked(kPlaneK, x, y);
            uint8_t* px = &img.rgb[(y * img.width + x) * 3];
            if (k || inked(kPlaneC, x, y)) px[0] = 0;
            if (k || inked(kPlaneM, x, y)) px[1] = 0;
            if (k || inked(kPlaneY, x, y)) px[2] = 0;
        }
    return img;
}

}  // namespace vpl_reader
