// Reader of the CTS colour-table file.
//
// A CTS file holds the printer's colour tables (3D and 1D lookup tables,
// dither matrices and others) behind a 108-byte header and a tag list of
// (table id, additional signature, offset, size) entries. It is written in
// either byte order, told by the byte-order mark; a second file of the same
// format, the UCS file, may override single tables. The decoder validates
// the header and the tag list, keeps the tag list in host order, and hands
// out one table at a time, found by id and signature, converted to the host
// byte order.
//
// Everything in the file is outside input: every count, offset and size is
// checked against the file's length before it sizes a read, a buffer or a
// loop, and a table shorter than its own header promises is handed out with
// only the part that fits converted, together with its true size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// The 108-byte file header, in host order once read.
struct TCTSFileHeader {
    uint16_t nByteOrder;      // 0: reads 0x5678 little-endian in a little-endian file
    uint16_t nTagListOffset;  // 2: tag list offset (version 2 on; 84 for version 1)
    uint32_t nFileLength;     // 4: total file length in bytes
    char acVersion[4];        // 8: four ASCII digits
    char acMagic[4];          // 12: "vcms"
    uint8_t aReserved1[52];   // 16: not interpreted, never converted
    uint32_t anReserved2[7];  // 68: converted, not interpreted
    uint32_t nFileKind;       // 96: at most 2 in a CTS file, exactly 2 in a UCS file
    uint8_t aReserved3[4];    // 100: not interpreted, never converted
    uint32_t nReserved4;      // 104: converted, not interpreted
};
static_assert(sizeof(TCTSFileHeader) == 108, "the CTS header is 108 bytes");

// The tag list: nCount entries of nEntrySize bytes, each holding a table id
// (4 bytes), an additional signature (nEntrySize - 12 bytes), the table's
// offset and its size (4 bytes each). Id, offset and size are kept in host
// order; the signature bytes as stored.
struct TCTSTagList {
    uint16_t nCount;
    uint16_t nEntrySize;
    std::vector<uint8_t> entries;
};

// One table file as the decoder holds it.
struct TCTSTableFile {
    FILE* pFile = nullptr;  // open while the decoder serves from the file
    bool fLoaded = false;   // header and tag list were read and checked
    TCTSFileHeader header = {};
    TCTSTagList tagList = {};
    uint16_t nByteOrder = 0;  // the mark as read little-endian: 0x5678 or 0x7856
    uint32_t nVersion = 0;
};

class CCTSDecoder {
  public:
    CCTSDecoder();
    virtual ~CCTSDecoder();
    CCTSDecoder(const CCTSDecoder&) = delete;
    CCTSDecoder& operator=(const CCTSDecoder&) = delete;

    // Opens the table files. With `image` (a complete CTS file image in
    // memory, which must hold at least the length its header states, and
    // which the caller keeps alive while the decoder lives) the tables come
    // from the image and no file is opened; when the image is refused the
    // paths are tried. Fails without a readable, valid CTS file. A missing
    // or invalid UCS file is ignored. Returns 1 or 0.
    int StartCTSService(const char* ctsPath, const char* ucsPath, const unsigned char* image);

    // Finds the first entry with `tableId` whose additional signature matches
    // the first `signatureLength` bytes of `signature` (an entry byte of 0
    // matches any byte) and returns a copy of its table in host byte order,
    // or null. The UCS file's table is used instead when its matching entry
    // has exactly the CTS entry's signature. `size`, when given, receives the
    // table's size in bytes (0 with null). The caller owns the table and
    // frees it with ReleaseTable.
    unsigned char* GetCTSService(uint32_t tableId, const signed char* signature, int signatureLength,
                                 uint32_t* size = nullptr);

    // Closes both files and forgets both tag lists. Returns 1.
    int CloseCTSService();

    // Size in bytes of a table handed out by GetCTSService; 0 for null.
    static uint32_t GetTableSize(const unsigned char* table);
    // Frees a table handed out by GetCTSService; nothing for null.
    static void ReleaseTable(unsigned char* table);

  private:
    int CreateCTSEntry(FILE* file);
    int CreateUCSEntry(FILE* file);
    int CreateCTSBufferEntry(const unsigned char* image);
    // Reads the header and tag list of an open file into `target`, which
    // then owns the file; on failure `target` is left as it was.
    bool CreateFileEntry(TCTSTableFile* target, FILE* file, bool ucs);
    // Reads and checks the header and the tag list of `entry`, whose bytes
    // come from `file` or, without one, from `image`; `length` is the size of
    // the source. `ucs` asks for the UCS file kind.
    bool CreateEntry(TCTSTableFile* entry, FILE* file, const unsigned char* image, uint64_t length, bool ucs);
    static uint32_t ValidateCTSVersion(const unsigned char* rawHeader, uint64_t fileSize);
    static void RecoveryHeader(const unsigned char* rawHeader, bool bigEndian, TCTSFileHeader* header);
    bool RecoveryTagList(TCTSTableFile* entry, FILE* file, const unsigned char* image, bool bigEndian);
    static bool ReadBytes(FILE* file, const unsigned char* image, uint64_t length, uint64_t offset, void* dst,
                          size_t count);

    static void RecoveryCTSData(uint32_t tableId, unsigned char* table, uint32_t size);
    static void RecoveryOld3DTable(unsigned char* table, uint32_t size);
    static void RecoveryOld1DTable(unsigned char* table, uint32_t size);
    static void RecoveryOldDitherTable(unsigned char* table, uint32_t size);
    static void RecoveryOldEXTIPTable(unsigned char* table, uint32_t size, uint32_t minimumSize);
    static void RecoveryCustomTable(unsigned char* table, uint32_t size);

    static int GetMatchedIndex(const TCTSTagList& list, uint32_t tableId, const signed char* signature,
                               int signatureLength);
    static bool CompareAdditionalSignature(const uint8_t* entrySignature, int entryLength,
                                           const signed char* signature, int signatureLength);
    static void GetTableOffsetSize(const TCTSTagList& list, int index, uint32_t* offset, uint32_t* size);
    static const uint8_t* GetTableAddSig(const TCTSTagList& list, int index, int* length);
    static void Swap2bytes(unsigned char* data, uint64_t count);
    static void Swap4bytes(unsigned char* data, uint64_t count);
    static void ReleaseEntry(TCTSTableFile* entry);
    void ReleaseCTSEntry();
    void ReleaseUCSEntry();

    TCTSTableFile m_CTS;
    TCTSTableFile m_UCS;
    const unsigned char* m_pImage;  // the CTS file image, not owned; null when reading the file
};
