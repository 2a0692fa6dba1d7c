// Parameter string decoding: normalisation, the entry scan and the key table
// of the enumerated ID_ keys.
#include "colour/CStringDecoder.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "colour/VCMSTypes.h"

namespace {

struct TValueName {
    const char* pszName;  // at most 19 characters
    int32_t nCode;
};

struct TKeyEntry {
    const char* pszKey;
    const TValueName* pValues;
    int nValues;
    const char* pszAltKey;  // alternative N_ key, or null
    int32_t nDefault;
};

const TValueName kOffOn[] = {{"OFF", 0}, {"ON", 1}};

const TValueName kUCSService[] = {
    {"GETCTSTABLE", 1},      {"GETUCSTABLE", 2},   {"APPLYUCCMTABLE", 3},     {"MAKEUCS", 4},
    {"MODIFYUCSPRN", 5},     {"MAKEUCSPRNBIN", 6}, {"MAKEBASE", 7},           {"GETCTSTABLE_BUFF", 8},
    {"GETUCSTABLE_BUFF", 9}, {"MAKEUCS_BUFF", 10}, {"MODIFYUCSPRN_BUFF", 11}, {"MAKEUCSPRNBIN_BUFF", 12},
};

const TValueName kExtTable[] = {{"EXT3D", 1}};

const TValueName kFormats[] = {
    {"BLACK1", VCMS_FMT_BLACK1},
    {"BLACK2", VCMS_FMT_BLACK2},
    {"BLACK4", VCMS_FMT_BLACK4},
    {"GRAY8", VCMS_FMT_GRAY8},
    {"GRAY8INV", VCMS_FMT_GRAY8INV},
    {"GRAY8PO8", VCMS_FMT_GRAY8PO8},
    {"RGB24", VCMS_FMT_RGB24},
    {"BGR24", VCMS_FMT_BGR24},
    {"BGRO32", VCMS_FMT_BGRO32},
    {"BGRA32", VCMS_FMT_BGRA32},
    {"RGBO32", VCMS_FMT_RGBO32},
    {"RGBA32", VCMS_FMT_RGBA32},
    {"ORGB32", VCMS_FMT_ORGB32},
    {"ARGB32", VCMS_FMT_ARGB32},
    {"OBGR32", VCMS_FMT_OBGR32},
    {"ABGR32", VCMS_FMT_ABGR32},
    {"CMYK32", VCMS_FMT_CMYK32},
    {"KCMY32", VCMS_FMT_KCMY32},
    {"CMYK32PO8", VCMS_FMT_CMYK32PO8},
    {"KCMY1X4", VCMS_FMT_KCMY1X4},
    {"KCMY2X4", VCMS_FMT_KCMY2X4},
    {"KCMY4X4", VCMS_FMT_KCMY4X4},
    {"KCMY8X4", VCMS_FMT_KCMY8X4},
    {"KCMYO8X5", VCMS_FMT_KCMYO8X5},
    {"GRAY8DIRECT", VCMS_FMT_GRAY8DIRECT},
    {"CMYK32DIRECT", VCMS_FMT_CMYK32DIRECT},
};

const TValueName kRGBColor[] = {
    {"STANDARD", 0},    {"VIVID", 1},     {"DEVICE", 2},   {"AMERICAN", 17},
    {"SAPPHIRE", 17},   {"EUROPEAN", 18}, {"EMERALD", 18}, {"ORIENTAL", 19},
    {"AQUAMARINE", 19}, {"DOTCODE", 126}, {"USER", 127},
};

const TValueName kQuality[] = {{"DRAFT2", -2}, {"DRAFT", -1}, {"NORMAL", 0}, {"BEST", 1}, {"BEST2", 2}};

const TValueName kPaperType[] = {
    {"NORMAL", 1},     {"BOND", 2},        {"OHP", 3},         {"CARD", 4},      {"LABEL", 5},
    {"PREPRINTED", 6}, {"COLOR", 7},       {"ENVELOPE", 8},    {"RECYCLED", 9},  {"THICK", 10},
    {"THIN", 11},      {"LETTERHEAD", 12}, {"SPECIAL", 13},    {"COTTON", 14},   {"ARCHIVE", 15},
    {"CHECK", 16},     {"3MDECAL", 17},    {"PREPUNCHED", 18}, {"PHOTO120", 47}, {"PHOTO160", 48},
    {"PHOTO180", 49},  {"PHOTO220", 50},
};

const TValueName kEPEnv[] = {{"NN", 0}, {"LL", 1}, {"HH", 2}};
const TValueName kDuplex[] = {{"SIMPLEX", 0}, {"DUPLEX", 1}};
const TValueName kDarkenText[] = {{"OFF", 1}, {"NORMAL", 2}, {"HIGH", 3}};
const TValueName kHalftoneLPI[] = {{"DEFAULT", 0}, {"NORMAL", 1}, {"ENHANCED", 2}, {"DETAILED", 3}};
const TValueName kConversionMode[] = {{"PRINT", VCMS_MODE_PRINT},
                                      {"PREVIEW", VCMS_MODE_PREVIEW},
                                      {"PSEMUL", VCMS_MODE_PSEMUL},
                                      {"PCLEMUL", VCMS_MODE_PCLEMUL}};

const TValueName kResolution[] = {
    {"6X6X1", VCMS_RES_6X6X1},     {"6X6X2", VCMS_RES_6X6X2},     {"6X6X4", VCMS_RES_6X6X4},
    {"12X6X1", VCMS_RES_12X6X1},   {"12X12X1", VCMS_RES_12X12X1}, {"12X6X2", VCMS_RES_12X6X2},
    {"12X12X2", VCMS_RES_12X12X2}, {"12X6X2L", VCMS_RES_12X6X2L},
};

#define VCMS_VALUES(table) table, static_cast<int>(sizeof(table) / sizeof(table[0]))

const TKeyEntry kKeyTable[] = {
    {"ID_GRAYSCALEENHANCEMENT", VCMS_VALUES(kOffOn), nullptr, 0},
    {"ID_UCSSERVICE", VCMS_VALUES(kUCSService), nullptr, 0},
    {"ID_EXTTABLE", VCMS_VALUES(kExtTable), nullptr, 0},
    {"ID_FINEEDGE", VCMS_VALUES(kOffOn), nullptr, 0},
    {"ID_INPUTFORMAT", VCMS_VALUES(kFormats), "N_INPUTFORMAT", 0},
    {"ID_OUTPUTFORMAT", VCMS_VALUES(kFormats), "N_OUTPUTFORMAT", 0},
    {"ID_RGBCOLOR", VCMS_VALUES(kRGBColor), "N_RGBCOLOR", 0},
    {"ID_QUALITY", VCMS_VALUES(kQuality), "N_QUALITY", 0},
    {"ID_PAPERTYPE", VCMS_VALUES(kPaperType), "N_PAPERTYPE", 0},
    {"ID_EPENV", VCMS_VALUES(kEPEnv), "N_EPENV", 0},
    {"ID_DUPLEX", VCMS_VALUES(kDuplex), "N_DUPLEX", 0},
    {"ID_CURLMODE", VCMS_VALUES(kOffOn), "N_CURLMODE", 0},
    {"ID_DARKENTEXT", VCMS_VALUES(kDarkenText), "N_DARKENTEXT", 0},
    {"ID_HALFTONELPI", VCMS_VALUES(kHalftoneLPI), "N_HALFTONELPI", 0},
    {"ID_CONVERSIONMODE", VCMS_VALUES(kConversionMode), "N_CONVERSIONMODE", 0},
    {"ID_RESOLUTION", VCMS_VALUES(kResolution), "N_RESOLUTION", 0},
    {"ID_SAVEMODE", VCMS_VALUES(kOffOn), "N_SAVEMODE", 0},
    {"ID_PSEUDOMODE", VCMS_VALUES(kOffOn), "N_PSEUDOMODE", 0},
};

#undef VCMS_VALUES

const TKeyEntry* FindKeyEntry(const char* key) {
    for (const TKeyEntry& entry : kKeyTable) {
        if (std::strcmp(entry.pszKey, key) == 0) return &entry;
    }
    return nullptr;
}

// Reads the decimal number at the start of a value that ends at its entry's
// comma. The value must begin with the number itself (strtol alone would
// also skip leading blanks kept inside quotes), and the number must fit an
// int.
bool ParseDecimal(const char* value, int length, int* number) {
    int digit = (length > 0 && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    if (digit >= length || value[digit] < '0' || value[digit] > '9') return false;
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(value, &end, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    *number = static_cast<int>(parsed);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

CStringDecoder::CStringDecoder() : m_pszString(nullptr) {}

CStringDecoder::~CStringDecoder() {
    ReleaseStringBuffer();
}

void CStringDecoder::ReleaseStringBuffer() {
    delete[] m_pszString;
    m_pszString = nullptr;
}

int CStringDecoder::SetStringInfo(const char* text) {
    ReleaseStringBuffer();
    if (text == nullptr) return 0;
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(INT_MAX) - 2) return 0;
    char* normalised = new (std::nothrow) char[length + 2];
    if (normalised == nullptr) return 0;

    bool quoted = false;
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted) {
            if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        normalised[out++] = c;
    }
    normalised[out++] = ',';
    normalised[out] = '\0';
    m_pszString = normalised;
    return static_cast<int>(out);
}

bool CStringDecoder::StringCompare(const char* name, const char* text, int length) {
    if (name == nullptr || text == nullptr || length < 0) return false;
    size_t nameLength = std::strlen(name);
    return nameLength == static_cast<size_t>(length) && std::strncmp(name, text, nameLength) == 0;
}

bool CStringDecoder::FindValue(const char* key, const char** value, int* length) const {
    if (m_pszString == nullptr || key == nullptr) return false;
    const char* entry = m_pszString;
    while (*entry != '\0') {
        const char* comma = std::strchr(entry, ',');  // the text always ends with one
        const char* equals = static_cast<const char*>(std::memchr(entry, '=', comma - entry));
        // An entry without an equals sign is all key and has an empty value.
        const char* keyEnd = equals != nullptr ? equals : comma;
        if (StringCompare(key, entry, static_cast<int>(keyEnd - entry))) {
            *value = equals != nullptr ? equals + 1 : comma;
            *length = static_cast<int>(comma - *value);
            return true;
        }
        entry = comma + 1;
    }
    return false;
}

int CStringDecoder::GetStringValue(const char* key, char* value, int valueSize) {
    if (value == nullptr || valueSize <= 0) return 0;
    value[0] = '\0';
    const char* found = nullptr;
    int length = 0;
    if (!FindValue(key, &found, &length) || length >= valueSize) return 0;
    std::memcpy(value, found, static_cast<size_t>(length));
    value[length] = '\0';
    return length;
}

int CStringDecoder::GetIntegerValue(const char* key, int* value) {
    if (value == nullptr) return 0;
    const char* found = nullptr;
    int length = 0;
    if (!FindValue(key, &found, &length)) return 0;
    return ParseDecimal(found, length, value) ? 1 : 0;
}

int CStringDecoder::GetXAValue(const char* key, unsigned char* bytes, int maxBytes) {
    if (bytes == nullptr) return 0;
    const char* found = nullptr;
    int length = 0;
    if (!FindValue(key, &found, &length)) return 0;
    int64_t digits = maxBytes > 0 ? 2 * static_cast<int64_t>(maxBytes) : 0;
    if (digits > length) digits = length;
    for (int64_t pair = 0; pair < digits / 2; ++pair) {
        int high = HexDigit(found[2 * pair]);
        int low = HexDigit(found[2 * pair + 1]);
        bytes[pair] = (high < 0 || low < 0) ? 0 : static_cast<unsigned char>(high << 4 | low);
    }
    return 1;
}

int CStringDecoder::GetIDValue(const char* key, int* value) {
    if (key == nullptr || value == nullptr) return 0;
    const TKeyEntry* entry = FindKeyEntry(key);
    if (entry == nullptr) return 0;

    const char* found = nullptr;
    int length = 0;
    if (FindValue(key, &found, &length)) {
        for (int i = 0; i < entry->nValues; ++i) {
            if (StringCompare(entry->pValues[i].pszName, found, length)) {
                *value = entry->pValues[i].nCode;
                return 1;
            }
        }
        if (ParseDecimal(found, length, value)) return 1;
    }
    *value = entry->nDefault;
    return entry->pszAltKey != nullptr ? GetIntegerValue(entry->pszAltKey, value) : 0;
}
