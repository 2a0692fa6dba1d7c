// The service manager: the stage entries, one service handle per stage,
// and the calls that create, initialise, run and release the services.
//
// Only the CM and HT services are created. Initialisation walks the chain
// backwards from the output: HT is asked for the output format and says
// what it needs on its input, CM is asked for that, and the description of
// the chain (first and last stage, each stage's formats) is kept; an
// initialisation with the same selections and parameters reuses it without
// touching the services.
#pragma once

#include <cstdint>

#include "colour/VCMSTypes.h"

class CIPServiceManager {
  public:
    CIPServiceManager();
    virtual ~CIPServiceManager();
    CIPServiceManager(const CIPServiceManager&) = delete;
    CIPServiceManager& operator=(const CIPServiceManager&) = delete;

    // Keeps copies of the selections and file names and creates the CM and
    // HT services. 0 only when an argument is missing.
    int CreateService(const TVCMSIPArray* ip, const TVCMSExtFileInfo* files);
    int CreateCMService(const TVCMSExtFileInfo* files);
    int CreateHTService(const TVCMSExtFileInfo* files);
    // Not called by CreateService: the first extension slot whose selection
    // is non-zero, and the BC and AC entries.
    int CreateEXService(const uint8_t* selections, const TVCMSExtFileInfo* files);
    int CreateBCService(const TVCMSExtFileInfo* files);
    int CreateACService(const TVCMSExtFileInfo* files);

    // Fills `process` (whose input and output formats the caller set from
    // the conversion) from the stages' answers. `selections` are the 64
    // bytes of the BC, CM, AC and HT groups. 0 only for a missing argument.
    int InitializeService(const uint8_t* selections, TVCMSConversionInfo* conversion,
                          TVCMSProcessInfo* process);
    int InitializeBCService(const uint8_t* selections, TVCMSConversionInfo* conversion,
                            TVCMSIPApplyInfo* apply);
    int InitializeCMService(const uint8_t* selections, TVCMSConversionInfo* conversion,
                            TVCMSIPApplyInfo* apply);
    int InitializeACService(const uint8_t* selections, TVCMSConversionInfo* conversion,
                            TVCMSIPApplyInfo* apply);
    int InitializeHTService(const uint8_t* selections, TVCMSConversionInfo* conversion,
                            TVCMSIPApplyInfo* apply);

    // Runs stage `stage` (an EVCMSStageID) on one band at row *row. Returns
    // an EVCMSBandResult; VCMS_BAND_ERROR for a stage without service.
    int ProcessService(int stage, TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination,
                       const int* row);
    int ProcessEXService(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    int ProcessBCService(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row);
    int ProcessCMService(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row);
    int ProcessACService(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row);
    int ProcessHTService(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination, int row);

    // Releases every service; a second call calls no entry. Returns 1.
    int ReleaseService();
    void ReleaseEXService();
    void ReleaseBCService();
    void ReleaseCMService();
    void ReleaseACService();
    void ReleaseHTService();

    // Test seams: the stage entries in use (replaceable before creation).
    struct TEntries {
        TIPFWStageEntry EX[16];
        TIPFWStageEntry BC, CM, AC, HT;
    };
    TEntries& Entries() { return m_Entries; }

  private:
    TIPFWServiceParam Param(TIPFWServiceHandle* handle, TVCMSConversionInfo* conversion, int row);
    int CreateStage(TIPFWStageEntry entry, TIPFWServiceHandle* handle, TIPFWStageEntry* chosen);
    int InitializeStage(TIPFWStageEntry chosen, TIPFWServiceHandle* handle, const uint8_t* selections,
                        TVCMSConversionInfo* conversion, TVCMSIPApplyInfo* apply);
    int ProcessStage(TIPFWStageEntry chosen, TIPFWServiceHandle* handle, TVCMSImageDataInfo* source,
                     TVCMSImageDataInfo* destination, int row);
    void ReleaseStage(TIPFWStageEntry* chosen, TIPFWServiceHandle* handle);

    TEntries m_Entries;  // the entries that creation chooses from
    TIPFWStageEntry m_pEXEntry, m_pBCEntry, m_pCMEntry, m_pACEntry, m_pHTEntry;  // chosen; null until created
    TIPFWServiceHandle m_EXHandle, m_BCHandle, m_CMHandle, m_ACHandle, m_HTHandle;
    TVCMSExtFileInfo m_FileInfo;
    TVCMSIPArray m_IPArray;
    bool m_fInitialized;  // the kept selections, parameters and description are valid
    uint8_t m_aLastSelections[4 * VCMS_IP_GROUP_SIZE];
    TVCMSProcessInfo m_LastProcess;
    TVCMSConversionInfo m_LastConversion;
};

// True when the two parameter records hold the same values, field by field.
bool VCMSSameConversion(const TVCMSConversionInfo& a, const TVCMSConversionInfo& b);
