// The object behind an IPFW handle.
//
// It decodes the create string (file names, stage selections) and the
// conversion string (formats, rendering, paper, adjustments, resolution),
// lets the service manager create and initialise the stages, chooses the
// process chain from the stages that take part, and runs it band by band
// with its own stage buffers and a row counter that tells the screening
// where on the page each band lies.
//
// Band results tell three cases apart: converted, blank (every source pixel
// white; the output is the white stage buffer) and error (a refused record,
// a failed allocation, a stage that failed). Process answers 1 for the first
// two and 0 for errors.
#pragma once

#include <cstdint>

#include "colour/CIPServiceManager.h"
#include "colour/VCMSTypes.h"

class CStringDecoder;

// Process modes: the chain chosen at initialisation, by first and last stage;
// the overlap forms are 10 higher.
enum EVCMSProcessMode : int32_t {
    VCMS_PM_NONE = 0,
    VCMS_PM_BC = 1,
    VCMS_PM_CM = 2,
    VCMS_PM_AC = 3,
    VCMS_PM_HT = 4,
    VCMS_PM_BC2CM = 5,
    VCMS_PM_CM2AC = 6,
    VCMS_PM_AC2HT = 7,
    VCMS_PM_BC2AC = 8,
    VCMS_PM_CM2HT = 9,
    VCMS_PM_BC2HT = 10,
    VCMS_PM_OVERLAP = 10,  // added for chains whose stages need overlap rows
};

// True for the overlap forms of the chains (modes 11 to 20).
constexpr bool VCMSIsOverlapMode(int32_t mode) {
    return mode > VCMS_PM_OVERLAP && mode <= VCMS_PM_BC2HT + VCMS_PM_OVERLAP;
}

class CInterfaceManager {
  public:
    CInterfaceManager();
    virtual ~CInterfaceManager();
    CInterfaceManager(const CInterfaceManager&) = delete;
    CInterfaceManager& operator=(const CInterfaceManager&) = delete;

    // Decodes the create string and creates the services; sets word 1 of
    // `flag` to 2 on success. 0 for a null argument.
    int CreateHandle(const char* createString, TVCMSReturnFlag* flag);
    // Decodes the conversion string and sets up the chain; fills the plane
    // count, bits per plane and overlap rows of `info` and takes the CTS
    // image address from it. A format pair that no chain serves is accepted:
    // every band is then refused. 0 for a null argument.
    int InitializeConversion(const char* conversionString, TVCMSReturnInfo* info);
    // Converts one band (type 3 only). `destination` gets the address of the
    // pipeline's output buffer, valid until the next band or the release.
    // 1 for a converted or blank band, 0 for an error.
    int Process(unsigned type, void* source, void* destination);
    // Releases the services and every buffer. Returns 1.
    int ReleaseHandle();

    // The overlap form of the chain set up (process modes 11 to 20), for
    // stages that look at the rows above and below each band. No stage of
    // the system asks for overlap rows, so Process never chooses it; it is
    // run through this call, on consecutive bands of one page, with the
    // format check, stage buffers and row counter of Process. Returns an
    // EVCMSBandResult for the rows handed back; VCMS_BAND_ERROR outside an
    // overlap mode.
    //
    // With k overlap rows:
    // - A band is kept (copied) until the next one arrives, because its last
    //   rows need the first k rows of the next band. The stages then run on
    //   the kept band, and `destination` gets the kept band's result: its
    //   data, and the width, height, bytes per row and size of the
    //   destination record given with the kept band. The first band of a
    //   page hands nothing back: null data, height and size 0, success.
    // - The band that completes the page (row counter + height reaches the
    //   source height, so with a source height of 0 every band) is joined
    //   behind the kept band, and the stages run once on both: `destination`
    //   describes both results, one below the other (heights and sizes
    //   added; planes of the joined height one after another).
    // - Every record a stage sees (the source and the records between the
    //   stages) points at the first row of the band and carries k leading
    //   and k trailing rows, of the same row length, directly above and
    //   below it in memory; its height and size are the band's own. Rows
    //   above the page's first band and below its last are white (0xFF). A
    //   stage between others converts the overlap rows too, so that the
    //   next one sees its neighbours in its own input format. The chain's k
    //   is the largest any stage asked for. The last stage's output has no
    //   overlap rows. A stage's row is the page row of its band's first row.
    // - Refused, with the kept band, the buffers and the row counter left
    //   alone: formats that differ from those set up; a source whose buffer
    //   does not hold its rows; a source or middle format of more than one
    //   plane (the overlap rows would not lie next to the band); a width or
    //   row length (source or destination) that differs from the kept
    //   band's; a band of fewer than k rows that does not complete the page
    //   (the kept band would need rows of a band not yet given); memory that
    //   cannot be had for the kept or the joined rows. A stage that fails
    //   fails the rows it was handed; the new band is kept all the same.
    // - InitializeConversion starts a new page: a kept band is dropped.
    int ProcessOverlapChain(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);

    // The decoded state, for inspection.
    int32_t ProcessMode() const { return m_nProcessMode; }
    int32_t RowCounter() const { return m_nRowCounter; }
    const TVCMSConversionInfo& ConversionInfo() const { return m_ConversionInfo; }
    const TVCMSProcessInfo& ProcessInfo() const { return m_ProcessInfo; }
    const TVCMSIPArray& IPArray() const { return m_IPArray; }
    const TVCMSExtFileInfo& ExtFileInfo() const { return m_ExtFileInfo; }
    const TVCMSDirectRawInfo& DirectRawInfo() const { return m_DirectRawInfo; }
    CIPServiceManager& ServiceManager() { return m_ServiceManager; }

    // The process mode of a chain from `first` to `last` (stage ids).
    static int32_t MakeInitProcessMode(int32_t first, int32_t last, int32_t overlap);
    // Plane count and bits per plane of `outputFormat`, and the overlap rows;
    // an unknown format leaves `info` untouched.
    static void MakeInitReturnInfo(int32_t outputFormat, int32_t overlap, TVCMSReturnInfo* info);
    // The old 10-byte selection form into the IP array.
    static void ConvertOLDIPArray(const unsigned char bytes[10], TVCMSIPArray* ip);
    // Reads the direct-raw description file; `info` stays empty unless the
    // file names a directory, a file name, a width and a height.
    static void ExtractDirectRawInfo(const char* path, TVCMSDirectRawInfo* info);
    static int64_t GenerateWidthBytes(int32_t format, int64_t width);
    static int64_t GenerateBufferSize(int32_t format, int64_t width, int64_t height, int64_t rowBytes);

  private:
    struct TStageBuffer {
        int32_t nCapacity;
        unsigned char* pData;
    };
    // The four stage buffers, then the overlap chains' kept rows and joined
    // last band.
    enum Enum_Buffer {
        BUFFER_BC = 0,
        BUFFER_CM,
        BUFFER_AC,
        BUFFER_HT,
        BUFFER_BACKUP,
        BUFFER_LAST_SOURCE,
        BUFFERS
    };

    void ExtractNewIP(CStringDecoder& decoder);
    void ExtractExtFileInfo(CStringDecoder& decoder);
    void ExtractUpdateIP(CStringDecoder& decoder);
    void ExtractConvInfo(CStringDecoder& decoder);
    // True when the stages that take part hand each other the formats they
    // need, from the input format to the output format.
    bool ChainIsLinked() const;

    int ProcessBandConversion(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    int ProcessHTNormal(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    int ProcessCM2HTNormal(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    // Runs the stages from the first to the last of the chain, with the
    // stages between them that take part.
    int ProcessChain(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    bool FormatsMatch(const TVCMSImageDataInfo* source, const TVCMSImageDataInfo* destination) const;
    // The stage loop shared by every chain: runs the stages on `in` (with
    // its overlap rows, if any), the last one into `last`, whose geometry is
    // set and whose data word gets the last stage's buffer once it is had.
    // `row` is the page row of the band's first row.
    int RunStages(TVCMSImageDataInfo in, TVCMSImageDataInfo* last, int32_t row);
    // The output record of a stage between others: `format` at the input's
    // width and height, with the input's overlap rows around it.
    bool GetStageRecord(int buffer, int32_t format, const TVCMSImageDataInfo& in, TVCMSImageDataInfo* out);
    void AdvanceRowCounter(int32_t rows);

    // The overlap chains (CInterfaceManagerOverlap.cpp). Both answer
    // kOverlapRefused when nothing was touched, else an EVCMSBandResult.
    static constexpr int kOverlapRefused = -1;
    int KeepOverlapBand(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    int FinishOverlapPage(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    // Makes the kept-rows buffer hold `bytes`, keeping what it holds.
    bool ReserveBackupBytes(int64_t bytes);
    void DropOverlapBand();

    // The stage buffers: reused while large enough, white (0xFF) on return.
    bool GetImageBuffer(int buffer, TVCMSImageDataInfo* record);
    bool AllocateImageBuffer(int buffer, int32_t size);
    void ReleaseImageBuffer(int buffer);
    bool GetBCImageBuffer(TVCMSImageDataInfo* r) { return GetImageBuffer(BUFFER_BC, r); }
    bool GetCMImageBuffer(TVCMSImageDataInfo* r) { return GetImageBuffer(BUFFER_CM, r); }
    bool GetACImageBuffer(TVCMSImageDataInfo* r) { return GetImageBuffer(BUFFER_AC, r); }
    bool GetHTImageBuffer(TVCMSImageDataInfo* r) { return GetImageBuffer(BUFFER_HT, r); }

    CIPServiceManager m_ServiceManager;
    TVCMSExtFileInfo m_ExtFileInfo;
    TVCMSIPArray m_IPArray;
    TVCMSConversionInfo m_ConversionInfo;
    TVCMSProcessInfo m_ProcessInfo;
    int32_t m_nRowCounter;   // source rows of the page already processed
    int32_t m_nProcessMode;  // EVCMSProcessMode
    // The overlap chains only: the kept band (height 0 when none is kept),
    // the joined last band of the page, and the destination record that
    // came with the kept band.
    TVCMSImageDataInfo m_BackupSource;
    TVCMSImageDataInfo m_LastSource;
    TVCMSImageDataInfo m_PrevDestination;
    TVCMSDirectRawInfo m_DirectRawInfo;
    TStageBuffer m_aBuffer[BUFFERS];
};
