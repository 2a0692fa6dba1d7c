// What the colour matching and halftoning services share to find their
// tables in the CTS file: the 12-byte additional signatures built from the
// conversion parameters, and a CTS handle that is closed on every path.
#pragma once

#include <cstdint>

#include "colour/VCMSTypes.h"

constexpr int VCMS_SIGNATURE_SIZE = 12;
constexpr int VCMS_SIGNATURE_CHANNEL = 3;  // byte holding the ink or curve channel

// Channel bytes of the signatures: the ink of a dither table or curve.
enum EVCMSSignatureChannel : int8_t {
    VCMS_SIG_ANY = 0,
    VCMS_SIG_C = 1,
    VCMS_SIG_M = 2,
    VCMS_SIG_Y = 3,
    VCMS_SIG_K = 4,
    VCMS_SIG_GRAY = 5,
};

// The new-form signature: mapped RGB colour, resolution code, mapped paper
// type, channel 0, then environment, duplex, curl mode, line screen, darken
// text, 0 and save mode (each value's low byte).
void InitCTSAddSig(const TVCMSConversionInfo* conversion, signed char signature[VCMS_SIGNATURE_SIZE]);

// The old-form signature: the same with the RGB colour code, the quality and
// the paper type code as they are.
void InitCTSAddSigHostOld(const TVCMSConversionInfo* conversion, signed char signature[VCMS_SIGNATURE_SIZE]);

// The byte the new form stores for an RGB colour code and for a paper type.
int MapSignatureRGBColor(int32_t code);
int MapSignaturePaperType(int32_t code);

// Header of a new-form CTS table, ahead of its data.
constexpr uint32_t VCMS_NEW_TABLE_HEADER = 28;

// A CTS table taken from the file, with its size; freed with the object.
class CCTSTable {
  public:
    CCTSTable() = default;
    ~CCTSTable();
    CCTSTable(const CCTSTable&) = delete;
    CCTSTable& operator=(const CCTSTable&) = delete;

    const unsigned char* Data() const { return m_pTable; }
    uint32_t Size() const { return m_nSize; }
    bool Found() const { return m_pTable != nullptr; }
    // The data after a header of `skip` bytes when at least `need` bytes
    // follow it, else null.
    const unsigned char* Payload(uint32_t skip, uint64_t need) const;
    void Reset();

  private:
    friend class CCTSTableFile;
    unsigned char* m_pTable = nullptr;
    uint32_t m_nSize = 0;
};

// A CTS handle for the length of one table build. Without a readable CTS
// file (or image) every look-up finds nothing, so the callers' built-in
// tables are used.
class CCTSTableFile {
  public:
    CCTSTableFile(const char* ctsName, const char* secondName, void* image);
    ~CCTSTableFile();
    CCTSTableFile(const CCTSTableFile&) = delete;
    CCTSTableFile& operator=(const CCTSTableFile&) = delete;

    bool Open() const { return m_pHandle != nullptr; }
    // Replaces `table` by the table with `id` and `signature`; false when
    // there is none.
    bool Get(uint32_t id, const signed char signature[VCMS_SIGNATURE_SIZE], CCTSTable* table);

  private:
    void* m_pHandle;
};

// Reads a 16- or 32-bit number stored in host order at any alignment.
uint16_t VCMSHostU16(const unsigned char* p);
uint32_t VCMSHostU32(const unsigned char* p);
