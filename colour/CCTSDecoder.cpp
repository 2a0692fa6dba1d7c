// CTS file decoding: header and tag-list validation, table look-up by id and
// signature, and the per-kind conversion of a table to host byte order.
#include "colour/CCTSDecoder.h"

#include <sys/types.h>

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kHeaderSize = sizeof(TCTSFileHeader);
constexpr uint32_t kVersion1TagListOffset = 84;
constexpr uint16_t kMarkLittleEndian = 0x5678;  // the mark as read little-endian
constexpr uint16_t kMarkBigEndian = 0x7856;
constexpr int kEntryFixedBytes = 12;  // id, offset, size
constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// A table handed out carries its size in front of it; the prefix keeps the
// table itself at the allocator's alignment.
struct alignas(16) TTablePrefix {
    uint32_t nSize;
};
constexpr size_t kPrefixSize = sizeof(TTablePrefix);

uint16_t ReadU16(const unsigned char* p, bool bigEndian) {
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t ReadU32(const unsigned char* p, bool bigEndian) {
    if (bigEndian) return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

uint16_t HostU16(const unsigned char* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t HostU32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void PutHostU32(unsigned char* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

// Size of the file behind `file`, or false when it cannot be told.
bool FileSize(FILE* file, uint64_t* size) {
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    off_t end = ftello(file);
    if (end < 0) return false;
    *size = static_cast<uint64_t>(end);
    return true;
}

}  // namespace

CCTSDecoder::CCTSDecoder() : m_pImage(nullptr) {}

CCTSDecoder::~CCTSDecoder() {
    CloseCTSService();
}

// ---------------------------------------------------------------- opening

int CCTSDecoder::StartCTSService(const char* ctsPath, const char* ucsPath, const unsigned char* image) {
    if (image != nullptr) {
        if (CreateCTSBufferEntry(image)) return 1;
    } else if (m_CTS.fLoaded) {
        return 1;
    }

    if (ctsPath == nullptr || ctsPath[0] == '\0') return 0;
    FILE* cts = std::fopen(ctsPath, "rb");
    if (cts == nullptr) return 0;
    if (!CreateCTSEntry(cts)) {
        std::fclose(cts);
        ReleaseCTSEntry();
        ReleaseUCSEntry();
        return 0;
    }

    if (ucsPath != nullptr && ucsPath[0] != '\0') {
        FILE* ucs = std::fopen(ucsPath, "rb");
        if (ucs != nullptr && !CreateUCSEntry(ucs)) std::fclose(ucs);
    }
    return 1;
}

bool CCTSDecoder::CreateFileEntry(TCTSTableFile* target, FILE* file, bool ucs) {
    uint64_t length = 0;
    TCTSTableFile entry;
    if (!FileSize(file, &length) || !CreateEntry(&entry, file, nullptr, length, ucs)) return false;
    ReleaseEntry(target);
    *target = entry;
    target->pFile = file;
    return true;
}

int CCTSDecoder::CreateCTSEntry(FILE* file) {
    if (!CreateFileEntry(&m_CTS, file, false)) return 0;
    m_pImage = nullptr;
    return 1;
}

int CCTSDecoder::CreateUCSEntry(FILE* file) {
    return CreateFileEntry(&m_UCS, file, true) ? 1 : 0;
}

int CCTSDecoder::CreateCTSBufferEntry(const unsigned char* image) {
    // The image has no size of its own: its header's stored length is taken
    // as the image's length, which the caller guarantees.
    bool bigEndian = ReadU16(image, false) == kMarkBigEndian;
    uint32_t length = ReadU32(image + 4, bigEndian);
    TCTSTableFile entry;
    if (!CreateEntry(&entry, nullptr, image, length, false)) return 0;
    ReleaseCTSEntry();
    m_CTS = entry;
    m_pImage = image;
    return 1;
}

bool CCTSDecoder::CreateEntry(TCTSTableFile* entry, FILE* file, const unsigned char* image, uint64_t length,
                              bool ucs) {
    if (length <= kHeaderSize) return false;
    unsigned char raw[kHeaderSize];
    if (!ReadBytes(file, image, length, 0, raw, kHeaderSize)) return false;

    uint32_t version = ValidateCTSVersion(raw, length);
    if (version == 0) return false;
    bool bigEndian = ReadU16(raw, false) == kMarkBigEndian;
    RecoveryHeader(raw, bigEndian, &entry->header);
    if (ucs ? entry->header.nFileKind != 2 : entry->header.nFileKind > 2) return false;

    entry->nVersion = version;
    entry->nByteOrder = ReadU16(raw, false);
    if (!RecoveryTagList(entry, file, image, bigEndian)) return false;
    entry->fLoaded = true;
    return true;
}

uint32_t CCTSDecoder::ValidateCTSVersion(const unsigned char* raw, uint64_t fileSize) {
    // Only the two marks name a byte order; any other mark is not a CTS file.
    uint16_t mark = ReadU16(raw, false);
    if (mark != kMarkLittleEndian && mark != kMarkBigEndian) return 0;
    if (std::memcmp(raw + 12, "vcms", 4) != 0) return 0;
    if (ReadU32(raw + 4, mark == kMarkBigEndian) != fileSize) return 0;

    // The version is the decimal number at the start of its four characters.
    uint32_t version = 0;
    int digits = 0;
    while (digits < 4 && raw[8 + digits] >= '0' && raw[8 + digits] <= '9') {
        version = version * 10 + static_cast<uint32_t>(raw[8 + digits] - '0');
        ++digits;
    }
    return digits > 0 ? version : 0;
}

void CCTSDecoder::RecoveryHeader(const unsigned char* raw, bool bigEndian, TCTSFileHeader* header) {
    header->nByteOrder = ReadU16(raw, bigEndian);
    header->nTagListOffset = ReadU16(raw + 2, bigEndian);
    header->nFileLength = ReadU32(raw + 4, bigEndian);
    std::memcpy(header->acVersion, raw + 8, 4);
    std::memcpy(header->acMagic, raw + 12, 4);
    std::memcpy(header->aReserved1, raw + 16, sizeof header->aReserved1);
    for (int i = 0; i < 7; ++i) header->anReserved2[i] = ReadU32(raw + 68 + 4 * i, bigEndian);
    header->nFileKind = ReadU32(raw + 96, bigEndian);
    std::memcpy(header->aReserved3, raw + 100, sizeof header->aReserved3);
    header->nReserved4 = ReadU32(raw + 104, bigEndian);
}

bool CCTSDecoder::RecoveryTagList(TCTSTableFile* entry, FILE* file, const unsigned char* image,
                                  bool bigEndian) {
    const uint64_t length = entry->header.nFileLength;
    if (entry->nVersion == 1) entry->header.nTagListOffset = kVersion1TagListOffset;
    const uint64_t offset = entry->header.nTagListOffset;

    unsigned char head[4];
    if (!ReadBytes(file, image, length, offset, head, sizeof head)) return false;
    uint16_t count = ReadU16(head, bigEndian);
    uint16_t entrySize = ReadU16(head + 2, bigEndian);
    if (entry->nVersion < 3) entrySize = 20;
    if (entrySize < kEntryFixedBytes) return false;

    // Bounded by the file: count x size is at most 65535 x 65535 and must lie
    // within it, so a hostile count cannot size more than the file holds.
    uint64_t bytes = uint64_t{count} * entrySize;
    if (offset + 4 + bytes > length) return false;
    std::vector<uint8_t> entries;
    try {
        entries.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (bytes > 0 && !ReadBytes(file, image, length, offset + 4, entries.data(), entries.size()))
        return false;

    for (uint32_t i = 0; i < count; ++i) {
        unsigned char* p = entries.data() + uint64_t{i} * entrySize;
        PutHostU32(p, ReadU32(p, bigEndian));
        PutHostU32(p + entrySize - 8, ReadU32(p + entrySize - 8, bigEndian));
        PutHostU32(p + entrySize - 4, ReadU32(p + entrySize - 4, bigEndian));
    }
    entry->tagList.nCount = count;
    entry->tagList.nEntrySize = entrySize;
    entry->tagList.entries.swap(entries);
    return true;
}

bool CCTSDecoder::ReadBytes(FILE* file, const unsigned char* image, uint64_t length, uint64_t offset,
                            void* dst, size_t count) {
    if (offset > length || count > length - offset) return false;
    if (file != nullptr) {
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        return std::fread(dst, 1, count, file) == count;
    }
    if (image == nullptr) return false;
    std::memcpy(dst, image + offset, count);
    return true;
}

// ---------------------------------------------------------------- look-up

unsigned char* CCTSDecoder::GetCTSService(uint32_t tableId, const signed char* signature, int signatureLength,
                                          uint32_t* size) {
    if (size != nullptr) *size = 0;
    if (!m_CTS.fLoaded) return nullptr;
    if (signature == nullptr) signatureLength = 0;

    int ctsIndex = GetMatchedIndex(m_CTS.tagList, tableId, signature, signatureLength);
    if (ctsIndex < 0) return nullptr;

    // The UCS table overrides only an entry with exactly the same signature.
    const TCTSTableFile* chosen = &m_CTS;
    int index = ctsIndex;
    if (m_UCS.fLoaded) {
        int ucsIndex = GetMatchedIndex(m_UCS.tagList, tableId, signature, signatureLength);
        if (ucsIndex >= 0) {
            int ctsLength = 0;
            int ucsLength = 0;
            const uint8_t* ctsSig = GetTableAddSig(m_CTS.tagList, ctsIndex, &ctsLength);
            const uint8_t* ucsSig = GetTableAddSig(m_UCS.tagList, ucsIndex, &ucsLength);
            if (ctsLength == ucsLength && std::memcmp(ctsSig, ucsSig, static_cast<size_t>(ctsLength)) == 0) {
                chosen = &m_UCS;
                index = ucsIndex;
            }
        }
    }

    uint32_t offset = 0;
    uint32_t tableSize = 0;
    GetTableOffsetSize(chosen->tagList, index, &offset, &tableSize);
    if (offset == 0 || tableSize == 0 || uint64_t{offset} + tableSize > chosen->header.nFileLength)
        return nullptr;

    const unsigned char* image = chosen == &m_CTS ? m_pImage : nullptr;
    if (chosen->pFile == nullptr && image == nullptr) return nullptr;
    unsigned char* block = new (std::nothrow) unsigned char[kPrefixSize + tableSize];
    if (block == nullptr) return nullptr;
    unsigned char* table = block + kPrefixSize;
    if (!ReadBytes(chosen->pFile, image, chosen->header.nFileLength, offset, table, tableSize)) {
        delete[] block;
        return nullptr;
    }
    TTablePrefix prefix{tableSize};
    std::memcpy(block, &prefix, sizeof prefix);

    // Each file is converted by its own mark, so a UCS file written in the
    // other byte order than the CTS file still yields host-order tables.
    bool fileBigEndian = chosen->nByteOrder == kMarkBigEndian;
    if (fileBigEndian != kHostBigEndian) RecoveryCTSData(tableId, table, tableSize);
    if (size != nullptr) *size = tableSize;
    return table;
}

int CCTSDecoder::GetMatchedIndex(const TCTSTagList& list, uint32_t tableId, const signed char* signature,
                                 int signatureLength) {
    for (int i = 0; i < list.nCount; ++i) {
        const uint8_t* entry = list.entries.data() + static_cast<size_t>(i) * list.nEntrySize;
        if (HostU32(entry) != tableId) continue;
        int length = 0;
        const uint8_t* entrySignature = GetTableAddSig(list, i, &length);
        if (CompareAdditionalSignature(entrySignature, length, signature, signatureLength)) return i;
    }
    return -1;
}

bool CCTSDecoder::CompareAdditionalSignature(const uint8_t* entrySignature, int entryLength,
                                             const signed char* signature, int signatureLength) {
    int compared = entryLength < signatureLength ? entryLength : signatureLength;
    for (int i = 0; i < compared; ++i) {
        if (entrySignature[i] != 0 && entrySignature[i] != static_cast<uint8_t>(signature[i])) return false;
    }
    return true;
}

void CCTSDecoder::GetTableOffsetSize(const TCTSTagList& list, int index, uint32_t* offset, uint32_t* size) {
    const uint8_t* entry = list.entries.data() + static_cast<size_t>(index) * list.nEntrySize;
    *offset = HostU32(entry + list.nEntrySize - 8);
    *size = HostU32(entry + list.nEntrySize - 4);
}

const uint8_t* CCTSDecoder::GetTableAddSig(const TCTSTagList& list, int index, int* length) {
    *length = list.nEntrySize - kEntryFixedBytes;
    return list.entries.data() + static_cast<size_t>(index) * list.nEntrySize + 4;
}

// ------------------------------------------------------- table conversion

void CCTSDecoder::Swap2bytes(unsigned char* data, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, data += 2) {
        unsigned char t = data[0];
        data[0] = data[1];
        data[1] = t;
    }
}

void CCTSDecoder::Swap4bytes(unsigned char* data, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, data += 4) {
        unsigned char t0 = data[0];
        unsigned char t1 = data[1];
        data[0] = data[3];
        data[1] = data[2];
        data[2] = t1;
        data[3] = t0;
    }
}

void CCTSDecoder::RecoveryCTSData(uint32_t tableId, unsigned char* table, uint32_t size) {
    switch (tableId) {
        case 0:
            RecoveryOld3DTable(table, size);
            break;
        case 1:
            RecoveryOld1DTable(table, size);
            break;
        case 2:
            RecoveryOldDitherTable(table, size);
            break;
        case 1001:
            RecoveryOldEXTIPTable(table, size, 28);
            break;
        case 1002:
            RecoveryOldEXTIPTable(table, size, 17050);
            break;
        case 1003:
            RecoveryOldEXTIPTable(table, size, 201482);
            break;
        default:
            RecoveryCustomTable(table, size);
            break;
    }
}

// Old 3D table: grid points g, channels c and bytes per value b (16 bits
// each), then g x g x g x c values. The values start after the 6-byte
// header, so they are converted only when the table holds all of them.
void CCTSDecoder::RecoveryOld3DTable(unsigned char* table, uint32_t size) {
    if (size <= 6) return;
    Swap2bytes(table, 3);
    uint64_t grid = HostU16(table);
    uint64_t channels = HostU16(table + 2);
    uint64_t bytesPerValue = HostU16(table + 4);
    uint64_t values = grid * grid * grid * channels;  // at most 65535^4, below 2^64
    if (bytesPerValue != 0 && values > size) return;
    if (size < 6 + bytesPerValue * values) return;
    if (bytesPerValue == 2) Swap2bytes(table + 6, values);
}

// Old 1D table: entry count n and bytes per entry b, then n entries.
void CCTSDecoder::RecoveryOld1DTable(unsigned char* table, uint32_t size) {
    if (size <= 4) return;
    Swap2bytes(table, 2);
    uint64_t entries = HostU16(table);
    uint64_t bytesPerEntry = HostU16(table + 2);
    if (size < 4 + entries * bytesPerEntry) return;
    if (bytesPerEntry == 2) Swap2bytes(table + 4, entries);
}

// Old dither table: width and height, then width x height threshold bytes.
void CCTSDecoder::RecoveryOldDitherTable(unsigned char* table, uint32_t size) {
    if (size <= 4) return;
    Swap2bytes(table, 2);
}

// Extension tables 1001 to 1003: one 16-bit word, then bytes.
void CCTSDecoder::RecoveryOldEXTIPTable(unsigned char* table, uint32_t size, uint32_t minimumSize) {
    if (size < minimumSize) return;
    Swap2bytes(table, 1);
}

// New form: seven 32-bit header words h0 to h6, then h1 + h2 32-bit values,
// h3 + h4 16-bit values, h5 and h6 bytes. The minimum counts the header and
// is computed in 64 bits, so no count can wrap it.
void CCTSDecoder::RecoveryCustomTable(unsigned char* table, uint32_t size) {
    if (size <= 28) return;
    Swap4bytes(table, 7);
    uint64_t h[7];
    for (int i = 0; i < 7; ++i) h[i] = HostU32(table + 4 * i);
    uint64_t words32 = h[1] + h[2];
    uint64_t words16 = h[3] + h[4];
    if (size < 28 + 4 * words32 + 2 * words16 + h[5] + h[6]) return;
    Swap4bytes(table + 28, words32);
    Swap2bytes(table + 28 + 4 * words32, words16);
}

// ---------------------------------------------------------------- release

uint32_t CCTSDecoder::GetTableSize(const unsigned char* table) {
    if (table == nullptr) return 0;
    TTablePrefix prefix;
    std::memcpy(&prefix, table - kPrefixSize, sizeof prefix);
    return prefix.nSize;
}

void CCTSDecoder::ReleaseTable(unsigned char* table) {
    if (table != nullptr) delete[](table - kPrefixSize);
}

void CCTSDecoder::ReleaseEntry(TCTSTableFile* entry) {
    if (entry->pFile != nullptr) std::fclose(entry->pFile);
    *entry = TCTSTableFile();
}

void CCTSDecoder::ReleaseCTSEntry() {
    ReleaseEntry(&m_CTS);
    m_pImage = nullptr;
}

void CCTSDecoder::ReleaseUCSEntry() {
    ReleaseEntry(&m_UCS);
}

int CCTSDecoder::CloseCTSService() {
    ReleaseCTSEntry();
    ReleaseUCSEntry();
    return 1;
}
