// The IPFW handle: string decoding, chain set-up and the band chains.
#include "colour/CInterfaceManager.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "colour/CStringDecoder.h"
#include "colour/VCMSAllocation.h"
#include "colour/VCMSFormat.h"
#include "colour/VCMSPath.h"

namespace {

// Indexes into aGroup. InitializeConversion passes the address of the BC group as the start of 64
// bytes, so BC, CM, AC and HT have to stay adjacent and in this order.
constexpr int kGroupEX = 0, kGroupBC = 1, kGroupCM = 2, kGroupAC = 3, kGroupHT = 4;
constexpr int kOldIPBytes = 10;
constexpr int kDirectRawLine = 4096;  // lines of at most 4095 characters

// The first byte is the most significant: 0x12, 0x34 with `bytes` 2 gives 0x1234. The result holds
// at most 4 bytes.
uint32_t BigEndian(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// The 2-bit field i of a word of `fields` fields, field 0 in the top bits.
int Field(uint32_t word, int fields, int i) {
    // For a word of 8 fields, field 0 is shifted down by 14 and field 7 by 0. The shift binds
    // tighter than the mask, so 0x4000 gives 1 for field 0.
    return static_cast<int>(word >> (2 * (fields - 1 - i)) & 3);
}

// Starting at `from` lets a caller leave out leading fields that have another use. Returns the
// field's index, not its value, and -1 when the rest are zero.
int FirstNonZeroField(uint32_t word, int fields, int from) {
    for (int i = from; i < fields; ++i)
        if (Field(word, fields, i) != 0) return i;
    return -1;
}

// Reads an ID_ key into a selection slot only when the string holds it.
void ReadSelection(CStringDecoder& decoder, const char* key, uint8_t* slot) {
    int value = 0;
    if (decoder.GetIDValue(key, &value) == 1) *slot = static_cast<uint8_t>(value);
}

}  // namespace

// With VCMS_PM_NONE a band is refused until InitializeConversion has found a linked chain.
CInterfaceManager::CInterfaceManager() : m_nRowCounter(0), m_nProcessMode(VCMS_PM_NONE) {
    std::memset(&m_BackupSource, 0, sizeof m_BackupSource);
    std::memset(&m_LastSource, 0, sizeof m_LastSource);
    std::memset(&m_PrevDestination, 0, sizeof m_PrevDestination);
    std::memset(&m_ExtFileInfo, 0, sizeof m_ExtFileInfo);
    std::memset(&m_IPArray, 0, sizeof m_IPArray);
    std::memset(&m_ConversionInfo, 0, sizeof m_ConversionInfo);
    std::memset(&m_ProcessInfo, 0, sizeof m_ProcessInfo);
    std::memset(&m_DirectRawInfo, 0, sizeof m_DirectRawInfo);
    // The null pointers matter: ReleaseImageBuffer deletes what it finds, and GetImageBuffer takes
    // null as the sign to allocate.
    for (TStageBuffer& b : m_aBuffer) b = TStageBuffer{0, nullptr};
}

CInterfaceManager::~CInterfaceManager() {
    ReleaseHandle();
}

// ---------------------------------------------------------------- creation

int CInterfaceManager::CreateHandle(const char* createString, TVCMSReturnFlag* flag) {
    DebugMsg("CInterfaceManager::CreateHandle");
    if (createString == nullptr || flag == nullptr) return 0;
    CStringDecoder decoder;
    decoder.SetStringInfo(createString);
    // Both extractions must precede CreateService, which copies their results and creates the
    // services with them.
    ExtractNewIP(decoder);
    ExtractExtFileInfo(decoder);
    if (!m_ServiceManager.CreateService(&m_IPArray, &m_ExtFileInfo)) return 0;
    flag->nHandleState = 2;
    return 1;
}

void CInterfaceManager::ExtractNewIP(CStringDecoder& decoder) {
    std::memset(&m_IPArray, 0, sizeof m_IPArray);
    unsigned char old[kOldIPBytes] = {};
    // The packed form takes precedence: when XA_VCMSPARAM is present, the ID_ selection keys of
    // the same string are not read.
    if (decoder.GetXAValue("XA_VCMSPARAM", old, kOldIPBytes)) {
        ConvertOLDIPArray(old, &m_IPArray);
        return;
    }
    ReadSelection(decoder, "ID_GRAYSCALEENHANCEMENT", &m_IPArray.aGroup[kGroupEX][0]);
    ReadSelection(decoder, "ID_UCSSERVICE", &m_IPArray.aGroup[kGroupEX][1]);
    ExtractUpdateIP(decoder);
}

// Shared by creation and InitializeConversion. Because ReadSelection leaves a slot alone when its
// key is missing, a conversion string can change these two selections or keep those of the
// creation string.
void CInterfaceManager::ExtractUpdateIP(CStringDecoder& decoder) {
    ReadSelection(decoder, "ID_EXTTABLE", &m_IPArray.aGroup[kGroupCM][0]);
    ReadSelection(decoder, "ID_FINEEDGE", &m_IPArray.aGroup[kGroupAC][0]);
}

// Splits the 10 bytes into one word of 16 two-bit fields and three words of 8, and keeps the first
// non-zero field of a group at the same index in the new array. Bytes 10 00 00 00 (hex) at the
// start have field 1 set to 1, so EX slot 1 becomes 1. The CM group is not touched, and the caller
// must have zeroed the array.
void CInterfaceManager::ConvertOLDIPArray(const unsigned char bytes[10], TVCMSIPArray* ip) {
    const uint32_t a = BigEndian(bytes, 4), b = BigEndian(bytes + 4, 2);
    const uint32_t c = BigEndian(bytes + 6, 2), d = BigEndian(bytes + 8, 2);
    int i = FirstNonZeroField(a, 16, 0);
    if (i >= 0) ip->aGroup[kGroupEX][i] = static_cast<uint8_t>(Field(a, 16, i));
    // Field 0 of this word belongs to AC, which is why the search for BC starts at field 1.
    if (Field(b, 8, 0) != 0) ip->aGroup[kGroupAC][0] = static_cast<uint8_t>(Field(b, 8, 0));
    i = FirstNonZeroField(b, 8, 1);
    if (i >= 0) ip->aGroup[kGroupBC][i] = static_cast<uint8_t>(b >> (14 - 2 * i));
    i = FirstNonZeroField(c, 8, 0);
    // When field 0 of this word is non-zero, it replaces the AC slot 0 value taken from the word
    // before.
    if (i >= 0) ip->aGroup[kGroupAC][i] = static_cast<uint8_t>(Field(c, 8, i));
    i = FirstNonZeroField(d, 8, 0);
    if (i >= 0) ip->aGroup[kGroupHT][i] = static_cast<uint8_t>(Field(d, 8, i));
}

void CInterfaceManager::ExtractExtFileInfo(CStringDecoder& decoder) {
    std::memset(&m_ExtFileInfo, 0, sizeof m_ExtFileInfo);
    std::memset(&m_DirectRawInfo, 0, sizeof m_DirectRawInfo);
    // The buffers are not initialised here, so the tests on their first character rely on
    // GetStringValue to write a terminator even when the key is missing.
    char directory[VCMS_PATH_SIZE], prefix[VCMS_PATH_SIZE];
    decoder.GetStringValue("S_LIBFULLPATH", directory, VCMS_PATH_SIZE);
    decoder.GetStringValue("S_LIBPREFIXNAME", prefix, VCMS_PATH_SIZE);
    // The sub-library name and the raw description need both the directory and the prefix. The
    // default CTS name further down is attempted without this condition.
    if (directory[0] != '\0' && prefix[0] != '\0') {
        MakeSubLibraryFullname(directory, prefix, "sf", m_ExtFileInfo.szSubLibrary, VCMS_PATH_SIZE);
        char raw[VCMS_PATH_SIZE];
        if (MakeSubDataFileFullname(directory, prefix, "dx.txt", raw, VCMS_PATH_SIZE))
            ExtractDirectRawInfo(raw, &m_DirectRawInfo);
    }
    // Without a CTS name the default one is built only from a directory;
    // with none (or a name too long to keep) the built-in tables are used.
    if (!decoder.GetStringValue("S_CTSFULLNAME", m_ExtFileInfo.szCTSFile, VCMS_PATH_SIZE))
        MakeSubDataFileFullname(directory, prefix, "sc.cts", m_ExtFileInfo.szCTSFile, VCMS_PATH_SIZE);
}

// Reads a text file of keys and fills the record when all four values were found; otherwise the
// record stays zeroed. The values may be spread over several lines, and the first usable one for a
// key wins.
void CInterfaceManager::ExtractDirectRawInfo(const char* path, TVCMSDirectRawInfo* info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    if (path == nullptr) return;
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return;
    char directory[VCMS_PATH_SIZE] = "", name[VCMS_PATH_SIZE] = "";
    int width = 0, height = 0;
    char line[kDirectRawLine];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (line[0] == '#' || line[0] == ';') continue;
        // Cuts a trailing comment. Without a comment character strcspn returns the line's length
        // and the terminator is just written again. A path containing '#' or ';' ends at that
        // character.
        line[std::strcspn(line, "#;")] = '\0';
        CStringDecoder decoder;
        decoder.SetStringInfo(line);
        if (directory[0] == '\0') decoder.GetStringValue("SOURCEFULLPATH", directory, VCMS_PATH_SIZE);
        if (name[0] == '\0') decoder.GetStringValue("CMYKRAW", name, VCMS_PATH_SIZE);
        int v = 0;
        // Zero and negative values are passed over, so a later line can still supply a usable
        // width. `v` is looked at after a successful read, so a value left from another key does
        // no harm.
        if (width <= 0 && decoder.GetIntegerValue("WIDTH", &v) && v > 0) width = v;
        if (height <= 0 && decoder.GetIntegerValue("HEIGHT", &v) && v > 0) height = v;
    }
    std::fclose(file);
    if (directory[0] == '\0' || name[0] == '\0' || width <= 0 || height <= 0) return;
    // The size is stored after the name could be built, so a non-zero width or height implies that
    // szRawFile is set.
    if (!MakeSubDataFileFullname(directory, nullptr, name, info->szRawFile, VCMS_PATH_SIZE)) return;
    info->nWidth = width;
    info->nHeight = height;
}

// ---------------------------------------------------------------- initialisation

void CInterfaceManager::ExtractConvInfo(CStringDecoder& decoder) {
    TVCMSConversionInfo& c = m_ConversionInfo;
    std::memset(&c, 0, sizeof c);
    // Defaults go in before the keys are read. They survive for missing keys as long as the
    // decoder leaves the word unchanged in that case.
    c.nBrightness = c.nContrast = c.nSaturation = 50;
    c.nRCBalance = c.nGMBalance = c.nBYBalance = 50;
    // Both tables pair a key with the address of its field in the record. `ids` is read with
    // GetIDValue and `numbers` with GetIntegerValue, so a new key has to go into the table that
    // fits its kind.
    const struct {
        const char* key;
        int32_t* word;
    } ids[] = {{"ID_INPUTFORMAT", &c.nInputFormat},
               {"ID_OUTPUTFORMAT", &c.nOutputFormat},
               {"ID_CONVERSIONMODE", &c.nConversionMode},
               {"ID_RGBCOLOR", &c.nRGBColor},
               {"ID_QUALITY", &c.nQuality},
               {"ID_PAPERTYPE", &c.nPaperType},
               {"ID_EPENV", &c.nEPEnv},
               {"ID_DUPLEX", &c.nDuplex},
               {"ID_CURLMODE", &c.nCurlMode},
               {"ID_DARKENTEXT", &c.nDarkenText},
               {"ID_HALFTONELPI", &c.nHalftoneLPI},
               {"ID_RESOLUTION", &c.nResolution},
               {"ID_SAVEMODE", &c.nSaveMode}},
      numbers[] = {{"N_SOURCEHEIGHT", &c.nSourceHeight}, {"N_RENDERLINE", &c.nRenderLine},
                   {"N_BRIGHTNESS", &c.nBrightness},     {"N_CONTRAST", &c.nContrast},
                   {"N_SATURATION", &c.nSaturation},     {"N_RCBALANCE", &c.nRCBalance},
                   {"N_GMBALANCE", &c.nGMBalance},       {"N_BYBALANCE", &c.nBYBalance},
                   {"N_BLACKOPT", &c.nBlackOpt},         {"N_TONERSAVE", &c.nTonerSave}};
    for (const auto& k : ids) decoder.GetIDValue(k.key, k.word);
    for (const auto& k : numbers) decoder.GetIntegerValue(k.key, k.word);

    // An explicit ID_RESOLUTION wins. Otherwise the code is derived from the two resolutions and
    // the bit depth of the output, which is why the output format has to be read first.
    if (c.nResolution != 0) return;
    int x = 0, y = 0, pseudo = 0;
    decoder.GetIntegerValue("N_XRES", &x);
    decoder.GetIntegerValue("N_YRES", &y);
    decoder.GetIDValue("ID_PSEUDOMODE", &pseudo);
    const int32_t out = c.nOutputFormat;
    const bool bi = out == VCMS_FMT_BLACK1 || out == VCMS_FMT_KCMY1X4;
    const bool two = out == VCMS_FMT_BLACK2 || out == VCMS_FMT_KCMY2X4;
    const bool four = out == VCMS_FMT_BLACK4 || out == VCMS_FMT_KCMY4X4;
    // Pairs and depths that are not listed leave the resolution at 0: 600 x 1200 matches no
    // branch, and an 8-bit output matches none of the three depths.
    if (x == 600 && y == 600) {
        c.nResolution = bi ? VCMS_RES_6X6X1 : two ? VCMS_RES_6X6X2 : four ? VCMS_RES_6X6X4 : 0;
    } else if (x == 1200 && y == 600) {
        // The pseudo mode matters here alone, and for two-bit output: KCMY2X4 at 1200 x 600 gives
        // 12X6X2 with mode 0, 12X6X2L with mode 1 and 0 with another mode.
        c.nResolution = bi                     ? VCMS_RES_12X6X1
                        : (two && pseudo == 0) ? VCMS_RES_12X6X2
                        : (two && pseudo == 1) ? VCMS_RES_12X6X2L
                                               : 0;
    } else if (x == 1200 && y == 1200) {
        c.nResolution = bi ? VCMS_RES_12X12X1 : two ? VCMS_RES_12X12X2 : 0;
    }
}

int CInterfaceManager::InitializeConversion(const char* conversionString, TVCMSReturnInfo* info) {
    DebugMsg("CInterfaceManager::InitializeConversion");
    if (conversionString == nullptr || info == nullptr) return 0;
    CStringDecoder decoder;
    decoder.SetStringInfo(conversionString);
    // The selections of the creation string are kept apart from the two this call may replace, so
    // CreateHandle has to come first.
    ExtractUpdateIP(decoder);
    ExtractConvInfo(decoder);
    // The pointers are stored, not what they point to. The manager's copy of the record carries
    // them to the stages again with each band.
    m_ConversionInfo.pCTSImage = info->pCTSImage;
    m_ConversionInfo.pDirectRawInfo = &m_DirectRawInfo;

    std::memset(&m_ProcessInfo, 0, sizeof m_ProcessInfo);
    m_ProcessInfo.nInputFormat = m_ConversionInfo.nInputFormat;
    m_ProcessInfo.nOutputFormat = m_ConversionInfo.nOutputFormat;
    const int result =
        m_ServiceManager.InitializeService(&m_IPArray.aGroup[kGroupBC][0], &m_ConversionInfo, &m_ProcessInfo);
    if (!result) return 0;
    // A new conversion starts at the top of a page, so neither the row position nor an overlap
    // band of the previous one may carry over.
    m_nRowCounter = 0;
    DropOverlapBand();
    // A chain that does not link still lets this call succeed, with the return info filled in. The
    // refusal comes later, when Process meets VCMS_PM_NONE and returns 0.
    m_nProcessMode = ChainIsLinked()
                         ? MakeInitProcessMode(m_ProcessInfo.nFirstStage, m_ProcessInfo.nLastStage,
                                               m_ProcessInfo.nOverlapLines)
                         : VCMS_PM_NONE;
    MakeInitReturnInfo(m_ProcessInfo.nOutputFormat, m_ProcessInfo.nOverlapLines, info);
    return result;
}

// Follows the format through the chain from the input. An applied stage must need exactly what the
// one before produced, and the last must produce the output format. With RGB24 in, CM making
// CMYK32 and HT needing CMYK32, the chain links; with HT alone it fails, as RGB24 is not CMYK32.
bool CInterfaceManager::ChainIsLinked() const {
    const TVCMSProcessInfo& p = m_ProcessInfo;
    if (p.nFirstStage < VCMS_STAGE_BC || p.nLastStage > VCMS_STAGE_HT || p.nFirstStage > p.nLastStage)
        return false;
    const TVCMSIPApplyInfo* stages[] = {&p.BC, &p.CM, &p.AC, &p.HT};
    int32_t format = p.nInputFormat;
    for (int id = p.nFirstStage; id <= p.nLastStage; ++id) {
        // The index relies on the stage ids being consecutive in the order BC, CM, AC, HT.
        const TVCMSIPApplyInfo& a = *stages[id - VCMS_STAGE_BC];
        if (!a.fApply) {
            // The two ends have to apply, while an inner stage may be idle. AC between CM and HT
            // is skipped and the format passes on unchanged.
            if (id == p.nFirstStage || id == p.nLastStage) return false;
            continue;
        }
        if (a.nNeedInputFormat != format) return false;
        format = a.nProduceFormat;
    }
    return format == p.nOutputFormat;
}

// The row is the first stage and the column the last: CM and HT select row 1, column 3, which is
// VCMS_PM_CM2HT. The zeros below the diagonal stand for a first stage that comes after the last.
int32_t CInterfaceManager::MakeInitProcessMode(int32_t first, int32_t last, int32_t overlap) {
    static const int32_t kModes[4][4] = {
        // last:  BC          CM             AC             HT
        {VCMS_PM_BC, VCMS_PM_BC2CM, VCMS_PM_BC2AC, VCMS_PM_BC2HT},  // first BC
        {0, VCMS_PM_CM, VCMS_PM_CM2AC, VCMS_PM_CM2HT},              // first CM
        {0, 0, VCMS_PM_AC, VCMS_PM_AC2HT},                          // first AC
        {0, 0, 0, VCMS_PM_HT},                                      // first HT
    };
    if (first < VCMS_STAGE_BC || first > VCMS_STAGE_HT || last < VCMS_STAGE_BC || last > VCMS_STAGE_HT)
        return 0;
    const int32_t mode = kModes[first - VCMS_STAGE_BC][last - VCMS_STAGE_BC];
    // The test for 0 keeps an impossible pair from turning into a non-zero mode when the overlap
    // is added.
    return mode != 0 && overlap != 0 ? mode + VCMS_PM_OVERLAP : mode;
}

void CInterfaceManager::MakeInitReturnInfo(int32_t outputFormat, int32_t overlap, TVCMSReturnInfo* info) {
    if (info == nullptr) return;
    // planes stays 0 for an unknown format, which then leaves the caller's record untouched. For
    // the separated formats the bits count one plane: KCMY1X4 is 4 planes of 1 bit.
    int planes = 0, bits = 0;
    switch (outputFormat) {
        case VCMS_FMT_BLACK1:
            planes = 1, bits = 1;
            break;
        case VCMS_FMT_BLACK2:
            planes = 1, bits = 2;
            break;
        case VCMS_FMT_BLACK4:
            planes = 1, bits = 4;
            break;
        case VCMS_FMT_GRAY8:
        case VCMS_FMT_GRAY8INV:
            planes = 1, bits = 8;
            break;
        case VCMS_FMT_GRAY8PO8:
            planes = 2, bits = 8;
            break;
        case VCMS_FMT_RGB24:
        case VCMS_FMT_BGR24:
            planes = 1, bits = 24;
            break;
        case VCMS_FMT_CMYK32PO8:
            planes = 2, bits = 32;
            break;
        case VCMS_FMT_KCMY1X4:
            planes = 4, bits = 1;
            break;
        case VCMS_FMT_KCMY2X4:
            planes = 4, bits = 2;
            break;
        case VCMS_FMT_KCMY4X4:
            planes = 4, bits = 4;
            break;
        case VCMS_FMT_KCMY8X4:
            planes = 4, bits = 8;
            break;
        case VCMS_FMT_KCMYO8X5:
            planes = 5, bits = 8;
            break;
        default:
            // Takes a range of format values, so it depends on their numeric order. The cases
            // above are matched first, whatever their value.
            if (outputFormat >= VCMS_FMT_BGRO32 && outputFormat <= VCMS_FMT_KCMY32) planes = 1, bits = 32;
            break;
    }
    if (planes == 0) return;
    info->nPlanes = planes;
    info->nBitsPerPixel = bits;
    info->nOverlapLines = overlap;
}

// ---------------------------------------------------------------- processing

int CInterfaceManager::Process(unsigned type, void* source, void* destination) {
    // Both pointers must address TVCMSImageDataInfo records, since the casts below cannot check
    // it.
    if (type != 3 || source == nullptr || destination == nullptr) return 0;
    const int result = ProcessBandConversion(static_cast<TVCMSImageDataInfo*>(source),
                                             static_cast<TVCMSImageDataInfo*>(destination));
    // A blank band counts as success, and the caller gets a white buffer for it.
    return result == VCMS_BAND_ERROR ? 0 : 1;
}

int CInterfaceManager::ProcessBandConversion(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) {
    switch (m_nProcessMode) {
        case VCMS_PM_HT:
            return ProcessHTNormal(source, destination);
        case VCMS_PM_CM2HT:
            return ProcessCM2HTNormal(source, destination);
        default:
            // A mode without a case above, VCMS_PM_NONE among them, converts nothing.
            return VCMS_BAND_ERROR;
    }
}

int CInterfaceManager::ProcessHTNormal(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) {
    return ProcessChain(source, destination);
}

int CInterfaceManager::ProcessCM2HTNormal(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) {
    return ProcessChain(source, destination);
}

bool CInterfaceManager::FormatsMatch(const TVCMSImageDataInfo* source,
                                     const TVCMSImageDataInfo* destination) const {
    return source->nFormat == m_ProcessInfo.nInputFormat &&
           destination->nFormat == m_ProcessInfo.nOutputFormat;
}

int CInterfaceManager::ProcessChain(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) {
    // This refusal comes before the row counter moves, so a rejected band does not shift the ones
    // that follow.
    if (!FormatsMatch(source, destination)) return VCMS_BAND_ERROR;
    TVCMSImageDataInfo in;
    // The stages work on fresh records holding the listed fields. The rest stays zero, leading and
    // trailing line counts included, whatever the caller's records contain.
    std::memset(&in, 0, sizeof in);
    in.nFormat = source->nFormat;
    in.nWidth = source->nWidth;
    in.nHeight = source->nHeight;
    in.nWidthBytes = source->nWidthBytes;
    in.nBufferSize = source->nBufferSize;
    in.pData = source->pData;
    TVCMSImageDataInfo out;
    std::memset(&out, 0, sizeof out);
    out.nFormat = destination->nFormat;
    out.nWidth = destination->nWidth;
    out.nHeight = destination->nHeight;
    out.nWidthBytes = destination->nWidthBytes;
    out.nBufferSize = destination->nBufferSize;

    const int result = RunStages(in, &out, m_nRowCounter);
    // The caller receives a pointer into a stage buffer owned by this object. The next band
    // overwrites or replaces that buffer and ReleaseHandle frees it, so the data must be used or
    // copied before then.
    destination->pData = out.pData;
    // The counter advances after a failed stage as well, which keeps later bands at their true row
    // and the threshold matrix in phase with the page.
    AdvanceRowCounter(source->nHeight);
    return result;
}

// Passes the band from stage to stage, each output becoming the next input; `in` is taken by value
// because the loop overwrites it. `row` is the same for the whole chain. The result is an error if
// a stage or a buffer fails, blank if a stage found the band blank, and converted otherwise.
int CInterfaceManager::RunStages(TVCMSImageDataInfo in, TVCMSImageDataInfo* last, int32_t row) {
    const TVCMSIPApplyInfo* stages[] = {&m_ProcessInfo.BC, &m_ProcessInfo.CM, &m_ProcessInfo.AC,
                                        &m_ProcessInfo.HT};
    const int first = m_ProcessInfo.nFirstStage, lastId = m_ProcessInfo.nLastStage;
    last->pData = nullptr;
    int result = VCMS_BAND_CONVERTED;
    for (int id = first; id <= lastId; ++id) {
        const TVCMSIPApplyInfo& apply = *stages[id - VCMS_STAGE_BC];
        const bool isLast = id == lastId;
        if (!isLast && id != first && !apply.fApply) continue;
        if (!isLast && result == VCMS_BAND_BLANK) continue;  // a blank band stays white to the end

        TVCMSImageDataInfo out;
        // The last stage writes with the geometry of the caller's destination, which may differ
        // from its input, as when HT doubles the resolution. Earlier stages keep the width and
        // height of their input.
        if (isLast) {
            out = *last;
            if (!GetImageBuffer(id - VCMS_STAGE_BC, &out)) {
                result = VCMS_BAND_ERROR;
                break;
            }
            last->pData = out.pData;
        } else if (!GetStageRecord(id - VCMS_STAGE_BC, apply.nProduceFormat, in, &out)) {
            result = VCMS_BAND_ERROR;
            break;
        }
        // The test sits after the buffer was fetched on purpose: if CM reports a blank band, HT is
        // not run, but its buffer has been filled with 0xFF and goes out as the white result.
        if (result == VCMS_BAND_BLANK) break;
        const int r = m_ServiceManager.ProcessService(id, &in, &out, &row);
        if (r == VCMS_BAND_ERROR) {
            result = VCMS_BAND_ERROR;
            break;
        }
        if (r == VCMS_BAND_BLANK) result = VCMS_BAND_BLANK;
        in = out;
    }
    return result;
}

// Describes and allocates the output of an inner stage, with room for the overlap rows of its
// input. With 2 leading rows, 100 rows, 3 trailing rows and 400 bytes a row, 42000 bytes are
// reserved, pData points 800 bytes in and nBufferSize ends as 40000.
bool CInterfaceManager::GetStageRecord(int buffer, int32_t format, const TVCMSImageDataInfo& in,
                                       TVCMSImageDataInfo* out) {
    std::memset(out, 0, sizeof *out);
    const int64_t rowBytes = GenerateWidthBytes(format, in.nWidth);
    const int64_t size = GenerateBufferSize(format, in.nWidth, in.nHeight, rowBytes);
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Sizes are computed in 64 bits and checked here, because the record's fields hold 32 bits and
    // the casts below would cut a larger value.
    if (size <= 0 || size > kMax) return false;
    const int64_t lead = in.nLeadingLines > 0 ? in.nLeadingLines : 0;
    const int64_t trail = in.nTrailingLines > 0 ? in.nTrailingLines : 0;
    int64_t whole = size;
    if (lead + trail > 0) {
        // Overlap rows lie directly above and below the band, which only a
        // format of one plane of rows allows.
        if (size != in.nHeight * rowBytes) return false;
        whole = (lead + in.nHeight + trail) * rowBytes;
        if (whole > kMax) return false;
    }
    out->nFormat = format;
    out->nWidth = in.nWidth;
    out->nHeight = in.nHeight;
    out->nWidthBytes = static_cast<int32_t>(rowBytes);
    // Holds the whole size for the moment, since GetImageBuffer allocates and fills by this field.
    // It is set back to the band alone once the buffer is there.
    out->nBufferSize = static_cast<int32_t>(whole);
    if (!GetImageBuffer(buffer, out)) return false;
    // Moves the record's pointer to the first band row; the buffer table keeps the start of the
    // block, which is what delete[] needs.
    out->pData += lead * rowBytes;
    out->nBufferSize = static_cast<int32_t>(size);
    out->nLeadingLines = static_cast<int32_t>(lead);
    out->nTrailingLines = static_cast<int32_t>(trail);
    return true;
}

void CInterfaceManager::AdvanceRowCounter(int32_t rows) {
    const int64_t next = int64_t{m_nRowCounter} + (rows > 0 ? rows : 0);
    // Returns to 0 when the page is complete. For a height of 3000 and bands of 128, 23 bands
    // reach 2944 and a last one of 56 reaches 3000, so the next page starts at row 0. With a
    // source height of 0 the counter stays at 0.
    m_nRowCounter = next >= m_ConversionInfo.nSourceHeight ? 0 : static_cast<int32_t>(next);
}

int64_t CInterfaceManager::GenerateWidthBytes(int32_t format, int64_t width) {
    return VCMSWidthBytes(format, width);
}

int64_t CInterfaceManager::GenerateBufferSize(int32_t format, int64_t width, int64_t height,
                                              int64_t rowBytes) {
    return VCMSBufferSize(format, width, height, rowBytes);
}

// ---------------------------------------------------------------- buffers

bool CInterfaceManager::GetImageBuffer(int buffer, TVCMSImageDataInfo* record) {
    record->pData = nullptr;
    const int32_t size = record->nBufferSize;
    if (size <= 0) return false;
    // A buffer that is large enough is reused, so its capacity grows to the largest band seen and
    // stays there until release.
    if (m_aBuffer[buffer].pData == nullptr || m_aBuffer[buffer].nCapacity < size) {
        if (!AllocateImageBuffer(buffer, size)) return false;
    }
    // Needed on each call, not just after allocation: screening writes nothing but dots, and a
    // blank band writes nothing, so leftovers of the previous band would show.
    std::memset(m_aBuffer[buffer].pData, 0xFF, static_cast<size_t>(size));
    record->pData = m_aBuffer[buffer].pData;
    return true;
}

bool CInterfaceManager::AllocateImageBuffer(int buffer, int32_t size) {
    // Releasing first avoids holding two blocks at once and resets the capacity, so a failed
    // allocation leaves an empty slot and not a stale size.
    ReleaseImageBuffer(buffer);
    m_aBuffer[buffer].pData = VCMSAllocArray<unsigned char>(static_cast<uint64_t>(size));
    if (m_aBuffer[buffer].pData == nullptr) return false;
    m_aBuffer[buffer].nCapacity = size;
    return true;
}

void CInterfaceManager::ReleaseImageBuffer(int buffer) {
    delete[] m_aBuffer[buffer].pData;
    // The reset makes a second release harmless, since delete[] accepts null. Pointers handed out
    // from this buffer are invalid from here on.
    m_aBuffer[buffer] = TStageBuffer{0, nullptr};
}

// Can be called more than once, and the destructor calls it again. Resetting the mode makes
// Process refuse bands until the next InitializeConversion that links a chain.
int CInterfaceManager::ReleaseHandle() {
    m_ServiceManager.ReleaseService();
    for (int b = 0; b < BUFFERS; ++b) ReleaseImageBuffer(b);
    DropOverlapBand();
    m_nProcessMode = VCMS_PM_NONE;
    return 1;
}
