// Service creation, chain initialisation, band dispatch and release.
#include "colour/CIPServiceManager.h"

#include <cstring>
#include <initializer_list>

#include "colour/VCMSPath.h"
#include "colour/VCMSStageEntries.h"

namespace {

// Clearing drops pService without releasing it, so a handle that still holds a service has to go
// through ReleaseStage first.
void ClearHandle(TIPFWServiceHandle* handle) {
    std::memset(handle->aSelection, 0, sizeof handle->aSelection);
    handle->pService = nullptr;
}

// Builds the question put to a stage: the chain's input format and the format wanted from the
// stage, with the rest zero. A stage that leaves the record as it is therefore counts as not
// applied.
TVCMSIPApplyInfo Offered(int32_t input, int32_t asked) {
    return TVCMSIPApplyInfo{0, input, asked, 0, 0, 0};
}

}  // namespace

// Compares by field and not with memcmp, since padding bytes could make equal records differ. The
// two pointers are compared by address, not by what they point to. A field added to the record
// must be added here too, or a change in it alone would make InitializeService hand back the
// previous description.
bool VCMSSameConversion(const TVCMSConversionInfo& a, const TVCMSConversionInfo& b) {
    return a.nInputFormat == b.nInputFormat && a.nOutputFormat == b.nOutputFormat &&
           a.nSourceHeight == b.nSourceHeight && a.nConversionMode == b.nConversionMode &&
           a.nRGBColor == b.nRGBColor && a.nQuality == b.nQuality && a.nPaperType == b.nPaperType &&
           a.nEPEnv == b.nEPEnv && a.nDuplex == b.nDuplex && a.nCurlMode == b.nCurlMode &&
           a.nDarkenText == b.nDarkenText && a.nHalftoneLPI == b.nHalftoneLPI &&
           a.nRenderLine == b.nRenderLine && a.nBrightness == b.nBrightness && a.nContrast == b.nContrast &&
           a.nSaturation == b.nSaturation && a.nRCBalance == b.nRCBalance && a.nGMBalance == b.nGMBalance &&
           a.nBYBalance == b.nBYBalance && a.nResolution == b.nResolution && a.nBlackOpt == b.nBlackOpt &&
           a.nTonerSave == b.nTonerSave && a.nSaveMode == b.nSaveMode && a.nReserved[0] == b.nReserved[0] &&
           a.nReserved[1] == b.nReserved[1] && a.pCTSImage == b.pCTSImage &&
           a.pDirectRawInfo == b.pDirectRawInfo;
}

CIPServiceManager::CIPServiceManager()
    : m_pEXEntry(nullptr),
      m_pBCEntry(nullptr),
      m_pCMEntry(nullptr),
      m_pACEntry(nullptr),
      m_pHTEntry(nullptr),
      m_fInitialized(false) {
    for (int i = 0; i < VCMS_EX_SLOTS; ++i) m_Entries.EX[i] = g_aEXIPMain[i];
    m_Entries.BC = BCIPMain;
    m_Entries.CM = CMIPMain;
    m_Entries.AC = ACIPMain;
    m_Entries.HT = HTIPMain;
    for (TIPFWServiceHandle* h : {&m_EXHandle, &m_BCHandle, &m_CMHandle, &m_ACHandle, &m_HTHandle})
        ClearHandle(h);
    std::memset(&m_FileInfo, 0, sizeof m_FileInfo);
    std::memset(&m_IPArray, 0, sizeof m_IPArray);
    std::memset(m_aLastSelections, 0, sizeof m_aLastSelections);
    std::memset(&m_LastProcess, 0, sizeof m_LastProcess);
    std::memset(&m_LastConversion, 0, sizeof m_LastConversion);
}

CIPServiceManager::~CIPServiceManager() {
    ReleaseService();
}

// The record is a temporary, but the file names in it come from m_FileInfo and the handle is the
// manager's own. m_FileInfo must therefore be filled before an entry is called.
TIPFWServiceParam CIPServiceManager::Param(TIPFWServiceHandle* handle, TVCMSConversionInfo* conversion,
                                           int row) {
    return TIPFWServiceParam{
        m_FileInfo.szSubLibrary, m_FileInfo.szCTSFile, m_FileInfo.szSecondFile, conversion, row, handle};
}

// ---------------------------------------------------------------- creation

int CIPServiceManager::CreateService(const TVCMSIPArray* ip, const TVCMSExtFileInfo* files) {
    DebugMsg("CIPServiceManager::CreateService");
    if (ip == nullptr || files == nullptr) return 0;
    // The copies come first because the entries called below get their file names from m_FileInfo,
    // not from the argument.
    m_IPArray = *ip;
    m_FileInfo = *files;
    // The services are about to be replaced, so a description obtained from the previous ones must
    // not be reused.
    m_fInitialized = false;
    // The two results are not checked. A stage that refuses creation keeps a null entry, its
    // initialisation then leaves fApply at 0, and the chain is built without it.
    CreateCMService(&m_FileInfo);
    CreateHTService(&m_FileInfo);
    return 1;
}

// Replaces whatever service the stage had. The chosen entry is stored after the entry reports
// success, so a failed creation leaves it null and the stage counts as having no service.
int CIPServiceManager::CreateStage(TIPFWStageEntry entry, TIPFWServiceHandle* handle,
                                   TIPFWStageEntry* chosen) {
    // Release has to come before ClearHandle, because the release entry is given the handle and
    // would otherwise find pService already null.
    ReleaseStage(chosen, handle);
    ClearHandle(handle);
    TIPFWServiceParam param = Param(handle, nullptr, 0);
    if (entry == nullptr || !entry(VCMS_OP_CREATE, nullptr, nullptr, &param)) return 0;
    *chosen = entry;
    return 1;
}

int CIPServiceManager::CreateCMService(const TVCMSExtFileInfo* files) {
    if (files == nullptr) return 0;
    return CreateStage(m_Entries.CM, &m_CMHandle, &m_pCMEntry);
}

int CIPServiceManager::CreateHTService(const TVCMSExtFileInfo* files) {
    if (files == nullptr) return 0;
    return CreateStage(m_Entries.HT, &m_HTHandle, &m_pHTEntry);
}

int CIPServiceManager::CreateBCService(const TVCMSExtFileInfo* files) {
    if (files == nullptr) return 0;
    return CreateStage(m_Entries.BC, &m_BCHandle, &m_pBCEntry);
}

int CIPServiceManager::CreateACService(const TVCMSExtFileInfo* files) {
    if (files == nullptr) return 0;
    return CreateStage(m_Entries.AC, &m_ACHandle, &m_pACEntry);
}

int CIPServiceManager::CreateEXService(const uint8_t* selections, const TVCMSExtFileInfo* files) {
    if (selections == nullptr || files == nullptr) return 0;
    // The first non-zero selection decides and later ones are ignored: with selections 0, 0, 5, 1
    // slot 2 is created with 5. If that entry refuses, the call fails without trying slot 3. With
    // nothing selected, an existing extension service stays as it was.
    for (int slot = 0; slot < VCMS_EX_SLOTS; ++slot) {
        if (selections[slot] == 0) continue;
        ReleaseStage(&m_pEXEntry, &m_EXHandle);
        ClearHandle(&m_EXHandle);
        // Set after the clearing and before the call, so that the entry finds its selection in the
        // handle while it creates the service.
        m_EXHandle.aSelection[0] = selections[slot];
        TIPFWServiceParam param = Param(&m_EXHandle, nullptr, 0);
        if (!m_Entries.EX[slot](VCMS_OP_CREATE, nullptr, nullptr, &param)) return 0;
        m_pEXEntry = m_Entries.EX[slot];
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- initialisation

int CIPServiceManager::InitializeStage(TIPFWStageEntry chosen, TIPFWServiceHandle* handle,
                                       const uint8_t* selections, TVCMSConversionInfo* conversion,
                                       TVCMSIPApplyInfo* apply) {
    if (apply == nullptr) return 0;
    // Cleared before the remaining checks, so a stage without a service reads as not applied
    // instead of keeping an old answer.
    apply->fApply = 0;
    if (chosen == nullptr || selections == nullptr) return 0;
    // Copies a full group, so `selections` must point at VCMS_IP_GROUP_SIZE readable bytes.
    std::memcpy(handle->aSelection, selections, VCMS_IP_GROUP_SIZE);
    TIPFWServiceParam param = Param(handle, conversion, 0);
    return chosen(VCMS_OP_INITIALIZE, apply, nullptr, &param);
}

int CIPServiceManager::InitializeBCService(const uint8_t* s, TVCMSConversionInfo* c, TVCMSIPApplyInfo* a) {
    return InitializeStage(m_pBCEntry, &m_BCHandle, s, c, a);
}

int CIPServiceManager::InitializeCMService(const uint8_t* s, TVCMSConversionInfo* c, TVCMSIPApplyInfo* a) {
    return InitializeStage(m_pCMEntry, &m_CMHandle, s, c, a);
}

int CIPServiceManager::InitializeACService(const uint8_t* s, TVCMSConversionInfo* c, TVCMSIPApplyInfo* a) {
    return InitializeStage(m_pACEntry, &m_ACHandle, s, c, a);
}

int CIPServiceManager::InitializeHTService(const uint8_t* s, TVCMSConversionInfo* c, TVCMSIPApplyInfo* a) {
    return InitializeStage(m_pHTEntry, &m_HTHandle, s, c, a);
}

int CIPServiceManager::InitializeService(const uint8_t* selections, TVCMSConversionInfo* conversion,
                                         TVCMSProcessInfo* process) {
    DebugMsg("CIPServiceManager::InitializeService");
    if (selections == nullptr || conversion == nullptr || process == nullptr) return 0;
    // Reuse needs both the same 64 selection bytes and the same parameters. m_LastConversion needs
    // no update on this path, as its fields already equal the new ones.
    if (m_fInitialized && std::memcmp(selections, m_aLastSelections, sizeof m_aLastSelections) == 0 &&
        VCMSSameConversion(*conversion, m_LastConversion)) {
        *process = m_LastProcess;
        return 1;
    }
    // These copies serve two ends: the comparison on the next call, and the bands, since
    // ProcessStage passes m_LastConversion to the entries rather than the caller's record.
    std::memcpy(m_aLastSelections, selections, sizeof m_aLastSelections);
    m_LastConversion = *conversion;

    // Selection groups from BC on: BC, CM, AC, HT.
    const uint8_t* bc = selections;
    // With 16 bytes to a group, CM starts at byte 16 and HT at byte 48.
    const uint8_t* cm = selections + VCMS_IP_GROUP_SIZE;
    const uint8_t* ht = selections + 3 * VCMS_IP_GROUP_SIZE;
    const int32_t input = conversion->nInputFormat, output = conversion->nOutputFormat;
    process->nInputFormat = input;
    process->nOutputFormat = output;
    // 0 stands for "no stage" until a stage applies; the test on nLastStage below depends on it.
    process->nFirstStage = process->nLastStage = 0;

    process->HT = Offered(input, output);
    // The return value is not used; fApply alone decides whether the stage joins the chain. The
    // same holds for CM.
    InitializeHTService(ht, conversion, &process->HT);
    int32_t asked = output;  // the format handed on towards the input
    if (process->HT.fApply) {
        process->nFirstStage = process->nLastStage = VCMS_STAGE_HT;
        // From here on the target is what HT wants to read. If HT needs CMYK32 to produce KCMY1X4,
        // CM is asked for CMYK32.
        asked = process->HT.nNeedInputFormat;
    }

    process->CM = Offered(input, asked);
    // AC gets an offer but is not initialised, so its fApply stays 0 and it is passed over when
    // bands are run.
    process->AC = Offered(input, asked);
    InitializeCMService(cm, conversion, &process->CM);
    if (process->CM.fApply) {
        process->nFirstStage = VCMS_STAGE_CM;
        // nLastStage is still 0 when HT did not apply, and CM is then both ends of the chain.
        // Otherwise HT stays last and the chain runs from CM to HT.
        if (process->nLastStage == 0) process->nLastStage = VCMS_STAGE_CM;
        asked = process->CM.nNeedInputFormat;
    }

    process->BC = Offered(input, asked);
    (void)bc;  // no BC service exists, so its selections reach no stage

    // The chain's overlap is the largest one a stage asks for, not the sum: 2 and 3 lines give 3.
    int32_t overlap = 0;
    for (const TVCMSIPApplyInfo* a : {&process->CM, &process->AC, &process->HT})
        if (a->nOverlapLines > overlap) overlap = a->nOverlapLines;
    process->nOverlapLines = overlap;

    m_LastProcess = *process;
    m_fInitialized = true;
    return 1;
}

// ---------------------------------------------------------------- processing

int CIPServiceManager::ProcessStage(TIPFWStageEntry chosen, TIPFWServiceHandle* handle,
                                    TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row) {
    if (chosen == nullptr) return VCMS_BAND_ERROR;
    // The entry gets the parameters kept by the last InitializeService, so the stages have to be
    // initialised before bands are processed.
    TIPFWServiceParam param = Param(handle, &m_LastConversion, row);
    return chosen(VCMS_OP_PROCESS, source, destination, &param);
}

int CIPServiceManager::ProcessService(int stage, TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination,
                                      const int* row) {
    // A missing row pointer counts as the top of the page.
    const int r = row != nullptr ? *row : 0;
    switch (stage) {
        case VCMS_STAGE_EX:
            return ProcessEXService(source, destination);
        case VCMS_STAGE_BC:
            return ProcessBCService(source, destination, r);
        case VCMS_STAGE_CM:
            return ProcessCMService(source, destination, r);
        case VCMS_STAGE_AC:
            return ProcessACService(source, destination, r);
        case VCMS_STAGE_HT:
            return ProcessHTService(source, destination, r);
        default:
            return VCMS_BAND_ERROR;
    }
}

int CIPServiceManager::ProcessEXService(TVCMSImageDataInfo* s, TVCMSImageDataInfo* d) {
    return ProcessStage(m_pEXEntry, &m_EXHandle, s, d, 0);
}

int CIPServiceManager::ProcessBCService(TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row) {
    return ProcessStage(m_pBCEntry, &m_BCHandle, s, d, row);
}

int CIPServiceManager::ProcessCMService(TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row) {
    return ProcessStage(m_pCMEntry, &m_CMHandle, s, d, row);
}

int CIPServiceManager::ProcessACService(TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row) {
    return ProcessStage(m_pACEntry, &m_ACHandle, s, d, row);
}

int CIPServiceManager::ProcessHTService(TVCMSImageDataInfo* s, TVCMSImageDataInfo* d, int row) {
    return ProcessStage(m_pHTEntry, &m_HTHandle, s, d, row);
}

// ---------------------------------------------------------------- release

void CIPServiceManager::ReleaseStage(TIPFWStageEntry* chosen, TIPFWServiceHandle* handle) {
    // The chosen entry marks a live service. It is nulled below, which makes a repeated release do
    // nothing.
    if (*chosen == nullptr) return;
    TIPFWServiceParam param = Param(handle, nullptr, 0);
    (*chosen)(VCMS_OP_RELEASE, nullptr, nullptr, &param);
    *chosen = nullptr;
    handle->pService = nullptr;
}

void CIPServiceManager::ReleaseEXService() {
    ReleaseStage(&m_pEXEntry, &m_EXHandle);
}

void CIPServiceManager::ReleaseBCService() {
    ReleaseStage(&m_pBCEntry, &m_BCHandle);
}

void CIPServiceManager::ReleaseCMService() {
    ReleaseStage(&m_pCMEntry, &m_CMHandle);
}

void CIPServiceManager::ReleaseACService() {
    ReleaseStage(&m_pACEntry, &m_ACHandle);
}

void CIPServiceManager::ReleaseHTService() {
    ReleaseStage(&m_pHTEntry, &m_HTHandle);
}

// Also run by the destructor, so it must work when some or none of the stages were created.
int CIPServiceManager::ReleaseService() {
    ReleaseEXService();
    ReleaseBCService();
    ReleaseCMService();
    ReleaseACService();
    ReleaseHTService();
    // Without this, InitializeService with unchanged arguments would return the description of
    // services that no longer exist.
    m_fInitialized = false;
    return 1;
}
