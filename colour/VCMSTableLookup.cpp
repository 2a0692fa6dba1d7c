// Table signatures and the scoped CTS handle of the colour services.
#include "colour/VCMSTableLookup.h"

#include <cstring>
#include <string>

#include "colour/VCMSCTSInterface.h"

// Builds the 12-byte signatures that pick a table from a CTS file, and wraps the C interface so
// that handles and tables are freed with their objects. A caller fills a signature in the new or
// old form, sets the channel byte if it needs one, and passes it to CCTSTableFile::Get. It then
// takes the data through CCTSTable::Payload, which checks the size, and can read numbers with the
// VCMSHost functions. Codes without a mapping become 0.
int MapSignatureRGBColor(int32_t code) {
    switch (code) {
        case 0:
            return 1;  // STANDARD
        case 1:
            return 2;  // VIVID
        case 2:
            return 3;  // DEVICE
        case 3:
            return 7;
        case 17:
            return 4;
        case 18:
            return 5;
        case 19:
            return 6;
        case 126:
        case 127:
            return code;
        default:
            return 0;
    }
}

int MapSignaturePaperType(int32_t code) {
    // Indexed by codes 0 to 18, so its length and the bound below must change together. Different
    // codes may share a byte: 10 and 57 both give 2.
    static const uint8_t kLow[19] = {0, 1, 4, 8, 6, 7, 13, 5, 9, 10, 2, 3, 11, 12, 14, 17, 0, 0, 16};
    if (code >= 0 && code <= 18) return kLow[code];
    // Maps a run of codes by offset: 54 gives 100 + 2 = 102.
    if (code >= 52 && code <= 56) return 100 + (code - 52);
    if (code == 57) return 2;
    if (code == 59) return 6;
    if (code == 60) return 15;
    if (code >= 67 && code <= 72) return 115 + (code - 67);
    return 0;
}

namespace {

signed char LowByte(int32_t v) {
    // Keeps the bit pattern of the low byte: 300 becomes 44, and 200 becomes -56.
    return static_cast<signed char>(static_cast<uint8_t>(v & 0xFF));
}

// Bytes 4 to 11, the same in both forms.
void FillCommonBytes(const TVCMSConversionInfo* c, signed char s[VCMS_SIGNATURE_SIZE]) {
    // A channel must be set after the signature is built, since building it clears this byte.
    s[VCMS_SIGNATURE_CHANNEL] = 0;
    s[4] = 0;
    s[5] = LowByte(c->nEPEnv);
    s[6] = LowByte(c->nDuplex);
    s[7] = LowByte(c->nCurlMode);
    s[8] = LowByte(c->nHalftoneLPI);
    s[9] = LowByte(c->nDarkenText);
    s[10] = 0;
    s[11] = LowByte(c->nSaveMode);
}

}  // namespace

void InitCTSAddSig(const TVCMSConversionInfo* c, signed char s[VCMS_SIGNATURE_SIZE]) {
    // Clearing first means a null conversion yields an all-zero signature, not leftover bytes.
    std::memset(s, 0, VCMS_SIGNATURE_SIZE);
    if (c == nullptr) return;
    s[0] = LowByte(MapSignatureRGBColor(c->nRGBColor));
    s[1] = LowByte(c->nResolution);
    s[2] = LowByte(MapSignaturePaperType(c->nPaperType));
    FillCommonBytes(c, s);
}

void InitCTSAddSigHostOld(const TVCMSConversionInfo* c, signed char s[VCMS_SIGNATURE_SIZE]) {
    std::memset(s, 0, VCMS_SIGNATURE_SIZE);
    if (c == nullptr) return;
    // Codes go in unmapped: RGB colour 0 and paper type 3 are stored as 0 and 3, where
    // InitCTSAddSig stores 1 and 8.
    s[0] = LowByte(c->nRGBColor);
    s[1] = LowByte(c->nQuality);
    s[2] = LowByte(c->nPaperType);
    FillCommonBytes(c, s);
}

CCTSTable::~CCTSTable() {
    Reset();
}

void CCTSTable::Reset() {
    // Releasing null does nothing, so an empty table can be reset and the destructor may follow an
    // earlier Reset.
    VCMS_ReleaseCTSTable(m_pTable);
    m_pTable = nullptr;
    m_nSize = 0;
}

const unsigned char* CCTSTable::Payload(uint32_t skip, uint64_t need) const {
    // The size is compared with skip before subtracting, as the unsigned difference would wrap.
    // With 30 bytes and skip 28, a need of 2 passes and 3 gives null.
    if (m_pTable == nullptr || m_nSize < skip || m_nSize - skip < need) return nullptr;
    return m_pTable + skip;
}

CCTSTableFile::CCTSTableFile(const char* ctsName, const char* secondName, void* image) {
    // The C interface takes writable strings; it never writes them.
    std::string cts = ctsName != nullptr ? ctsName : "";
    std::string second = secondName != nullptr ? secondName : "";
    // An empty name is handed over as null, the interface's way of saying that no file is given.
    m_pHandle = VCMS_CreateCTSHandle(cts.empty() ? nullptr : &cts[0], second.empty() ? nullptr : &second[0],
                                     static_cast<unsigned char*>(image));
}

CCTSTableFile::~CCTSTableFile() {
    VCMS_ReleaseCTSHandle(m_pHandle);
}

bool CCTSTableFile::Get(uint32_t id, const signed char signature[VCMS_SIGNATURE_SIZE], CCTSTable* table) {
    // Dropping the old table first frees it and ensures that a failed look-up leaves the object
    // empty.
    table->Reset();
    if (m_pHandle == nullptr) return false;
    signed char sig[VCMS_SIGNATURE_SIZE];
    // The interface takes a writable signature, so it gets a copy and the caller's stays const.
    std::memcpy(sig, signature, sizeof sig);
    table->m_pTable = VCMS_GetCTSService(m_pHandle, id, sig, VCMS_SIGNATURE_SIZE);
    table->m_nSize = VCMS_GetCTSTableSize(table->m_pTable);
    return table->m_pTable != nullptr;
}

// Copying bytes avoids a misaligned read. No bytes are swapped, and the caller must make sure that
// two bytes are there.
uint16_t VCMSHostU16(const unsigned char* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t VCMSHostU32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
