// Builds CTS colour-table files for tests, in either byte order and with any
// set of tables, and writes them to temporary files.
//
// A table's payload is kept as typed fields, so the same payload serialises
// little- or big-endian; its little-endian form is what a decoder must hand
// back on a little-endian host. The layout constants let a test patch a built
// file to make it invalid in one precise way.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vpc_test {

namespace cts {
constexpr size_t kHeaderSize = 108;
constexpr size_t kMarkOffset = 0;
constexpr size_t kTagListOffsetField = 2;
constexpr size_t kLengthOffset = 4;
constexpr size_t kVersionOffset = 8;
constexpr size_t kMagicOffset = 12;
constexpr size_t kFileKindOffset = 96;
constexpr size_t kVersion1TagList = 84;
}  // namespace cts

inline void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v, bool bigEndian) {
    b[at + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
    b[at + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(v);
}

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        uint8_t byte = static_cast<uint8_t>(v >> (8 * i));
        b[at + (bigEndian ? 3 - i : i)] = byte;
    }
}

// A table's content as a run of 1-, 2- and 4-byte fields.
class CtsPayload {
  public:
    CtsPayload& U8(uint8_t v) { return Add(1, v); }
    CtsPayload& U16(uint16_t v) { return Add(2, v); }
    CtsPayload& U32(uint32_t v) { return Add(4, v); }
    CtsPayload& Bytes(size_t count, uint8_t first = 1) {
        for (size_t i = 0; i < count; ++i) U8(static_cast<uint8_t>(first + i));
        return *this;
    }
    CtsPayload& U16s(size_t count, uint16_t first = 0x0102) {
        for (size_t i = 0; i < count; ++i) U16(static_cast<uint16_t>(first + 0x0101 * i));
        return *this;
    }
    CtsPayload& U32s(size_t count, uint32_t first = 0x01020304) {
        for (size_t i = 0; i < count; ++i) U32(first + 0x01010101u * static_cast<uint32_t>(i));
        return *this;
    }

    std::vector<uint8_t> Serialise(bool bigEndian) const {
        std::vector<uint8_t> out;
        for (const auto& [width, value] : m_fields) {
            size_t at = out.size();
            out.resize(at + width);
            if (width == 1) out[at] = static_cast<uint8_t>(value);
            if (width == 2) PutU16(out, at, static_cast<uint16_t>(value), bigEndian);
            if (width == 4) PutU32(out, at, value, bigEndian);
        }
        return out;
    }

  private:
    CtsPayload& Add(int width, uint32_t v) {
        m_fields.emplace_back(width, v);
        return *this;
    }
    std::vector<std::pair<int, uint32_t>> m_fields;
};

class CtsBuilder {
  public:
    CtsBuilder& BigEndian(bool on) {
        m_bigEndian = on;
        return *this;
    }
    // Four characters, "0002" by default.
    CtsBuilder& Version(const std::string& v) {
        m_version = v;
        return *this;
    }
    CtsBuilder& FileKind(uint32_t kind) {
        m_kind = kind;
        return *this;
    }
    // The entry size stored in the tag list (20 by default). Versions below 3
    // lay entries out at 20 bytes whatever is stored.
    CtsBuilder& EntrySize(uint16_t size) {
        m_entrySize = size;
        return *this;
    }
    // Adds a table; the signature is cut or zero-padded to the entry's
    // signature length.
    CtsBuilder& Add(uint32_t id, std::vector<uint8_t> signature, const CtsPayload& payload) {
        m_tables.push_back({id, std::move(signature), payload});
        return *this;
    }

    int LaidOutEntrySize() const { return Version() < 3 ? 20 : m_entrySize; }
    size_t TagListOffset() const { return Version() == 1 ? cts::kVersion1TagList : cts::kHeaderSize; }
    // Where entry i starts in the built file.
    size_t EntryOffset(size_t i) const { return TagListOffset() + 4 + i * LaidOutEntrySize(); }

    std::vector<uint8_t> Build() const {
        const size_t entrySize = static_cast<size_t>(LaidOutEntrySize());
        const size_t tagList = TagListOffset();
        size_t tables = tagList + 4 + m_tables.size() * entrySize;
        if (tables < cts::kHeaderSize) tables = cts::kHeaderSize;
        std::vector<std::vector<uint8_t>> payloads;
        std::vector<size_t> offsets;
        size_t end = tables;
        for (const Table& t : m_tables) {
            end = (end + 3) & ~size_t{3};
            offsets.push_back(end);
            payloads.push_back(t.payload.Serialise(m_bigEndian));
            end += payloads.back().size();
        }

        std::vector<uint8_t> file(end, 0);
        const bool be = m_bigEndian;
        PutU16(file, cts::kMarkOffset, 0x5678, be);
        PutU16(file, cts::kTagListOffsetField, static_cast<uint16_t>(Version() == 1 ? 0 : tagList), be);
        PutU32(file, cts::kLengthOffset, static_cast<uint32_t>(end), be);
        std::memcpy(&file[cts::kVersionOffset], m_version.data(), 4);
        std::memcpy(&file[cts::kMagicOffset], "vcms", 4);
        PutU32(file, cts::kFileKindOffset, m_kind, be);

        PutU16(file, tagList, static_cast<uint16_t>(m_tables.size()), be);
        PutU16(file, tagList + 2, m_entrySize, be);
        for (size_t i = 0; i < m_tables.size(); ++i) {
            const size_t at = EntryOffset(i);
            PutU32(file, at, m_tables[i].id, be);
            const std::vector<uint8_t>& sig = m_tables[i].signature;
            for (size_t k = 0; k < entrySize - 12 && k < sig.size(); ++k) file[at + 4 + k] = sig[k];
            PutU32(file, at + entrySize - 8, static_cast<uint32_t>(offsets[i]), be);
            PutU32(file, at + entrySize - 4, static_cast<uint32_t>(payloads[i].size()), be);
            std::memcpy(&file[offsets[i]], payloads[i].data(), payloads[i].size());
        }
        return file;
    }

  private:
    struct Table {
        uint32_t id;
        std::vector<uint8_t> signature;
        CtsPayload payload;
    };
    int Version() const { return std::atoi(m_version.c_str()); }

    bool m_bigEndian = false;
    std::string m_version = "0002";
    uint32_t m_kind = 0;
    uint16_t m_entrySize = 20;
    std::vector<Table> m_tables;
};

// A file in the temporary folder holding given bytes, removed with the object.
class TempFile {
  public:
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir != nullptr ? dir : "/tmp") + "/vpc_cts_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = mkstemp(name.data());
        if (fd >= 0) {
            size_t done = 0;
            while (done < bytes.size()) {
                ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            close(fd);
            m_path = name.data();
        }
    }
    ~TempFile() {
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return m_path; }
    char* CPath() { return m_path.empty() ? nullptr : &m_path[0]; }

  private:
    std::string m_path;
};

}  // namespace vpc_test
