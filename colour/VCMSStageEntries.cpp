// Stage entries over the colour matching and halftoning services.
#include "colour/VCMSStageEntries.h"

#include <initializer_list>
#include <new>

#include "colour/CColorMatchingService.h"
#include "colour/CHalftoningService.h"
#include "colour/VCMSPath.h"

namespace {

// Op 1 and op 4 of a stage whose service is a `Service`.
template <typename Service>
int CreateOrRelease(unsigned op, TIPFWServiceParam* param) {
    // The service lives in the handle, so without one there is nowhere to create it or find it.
    if (param == nullptr || param->pHandle == nullptr) return 0;
    TIPFWServiceHandle* handle = param->pHandle;
    // Op 1 also deletes a service left from an earlier create, so repeating it does not leak.
    // pService is a void pointer, so the cast must name the type it was created as for the right
    // destructor to run.
    delete static_cast<Service*>(handle->pService);
    // Cleared before the allocation, so a failed create leaves null, which ops 2 and 3 refuse, and
    // a second release deletes nothing.
    handle->pService = nullptr;
    if (op == VCMS_OP_RELEASE) return 1;
    handle->pService = new (std::nothrow) Service();
    return handle->pService != nullptr ? 1 : 0;
}

template <typename Service>
Service* ServiceOf(TIPFWServiceParam* param) {
    // The cast is unchecked: an entry must ask for the same type it passes to CreateOrRelease.
    return param != nullptr && param->pHandle != nullptr ? static_cast<Service*>(param->pHandle->pService)
                                                         : nullptr;
}

bool IsOneOf(int32_t v, std::initializer_list<int32_t> set) {
    for (int32_t s : set)
        if (v == s) return true;
    return false;
}

// HT's op 2: the stage takes part for black outputs from gray and RGB-family
// sources and for four-plane outputs from RGB-family and CMYK sources,
// needing Gray8 or CMYK32 on its input. The direct formats have those
// layouts and want no conversion, so they are screened as they come.
int InitializeHT(CHalftoningService* ht, TVCMSIPApplyInfo* apply, TIPFWServiceParam* param) {
    const int32_t out = apply->nOutputFormat, in = apply->nInputFormat;
    // Stays 0 for a pair that neither branch accepts, such as GRAY8 in and KCMY1X4 out, and the
    // stage then declines.
    int result = 0;
    if (IsOneOf(out, {VCMS_FMT_BLACK1, VCMS_FMT_BLACK2, VCMS_FMT_BLACK4}) &&
        IsOneOf(in,
                {VCMS_FMT_GRAY8, VCMS_FMT_GRAY8INV, VCMS_FMT_GRAY8PO8, VCMS_FMT_RGB24, VCMS_FMT_BGR24,
                 VCMS_FMT_BGRA32, VCMS_FMT_RGBA32, VCMS_FMT_ARGB32, VCMS_FMT_ABGR32, VCMS_FMT_GRAY8DIRECT})) {
        // The record is filled before the service is initialised because InitGrayHT receives it.
        apply->nProduceFormat = out;
        apply->fApply = 1;
        apply->nNeedInputFormat = in == VCMS_FMT_GRAY8DIRECT ? VCMS_FMT_GRAY8DIRECT : VCMS_FMT_GRAY8;
        result = ht->InitGrayHT(apply, param->pConversion, param->pszCTSFile, param->pszSecondFile);
    } else if (IsOneOf(out, {VCMS_FMT_KCMY1X4, VCMS_FMT_KCMY2X4, VCMS_FMT_KCMY4X4}) &&
               IsOneOf(in, {VCMS_FMT_RGB24, VCMS_FMT_BGR24, VCMS_FMT_BGRA32, VCMS_FMT_RGBA32, VCMS_FMT_ARGB32,
                            VCMS_FMT_ABGR32, VCMS_FMT_CMYK32, VCMS_FMT_CMYK32DIRECT})) {
        apply->nProduceFormat = out;
        apply->fApply = 1;
        // Nothing is converted here; the record only states what must arrive. RGB24 offered with
        // KCMY1X4 asked gives a need of CMYK32, which an earlier stage has to deliver.
        apply->nNeedInputFormat = in == VCMS_FMT_CMYK32DIRECT ? VCMS_FMT_CMYK32DIRECT : VCMS_FMT_CMYK32;
        result = ht->InitCMYKHT(apply, param->pConversion, param->pszCTSFile, param->pszSecondFile);
    }
    // A stage without usable tables takes no part: its bands would be white.
    if (!result) apply->fApply = 0;
    // Written on every path. After a refusal the need and produce formats may still be filled in,
    // so readers must go by fApply.
    apply->nOverlapLines = 0;
    return result;
}

}  // namespace

// Routes each op to the CColorMatchingService kept in the handle. Op 1 must come first: without a
// service, op 2 answers 0 and op 3 VCMS_BAND_ERROR. The op alone decides what a and b are cast to,
// so a caller passing the wrong record is not noticed. Unknown ops answer 0.
int CMIPMain(unsigned op, void* a, void* b, TIPFWServiceParam* param) {
    switch (op) {
        case VCMS_OP_CREATE:
        case VCMS_OP_RELEASE:
            return CreateOrRelease<CColorMatchingService>(op, param);
        case VCMS_OP_INITIALIZE: {
            CColorMatchingService* cm = ServiceOf<CColorMatchingService>(param);
            // A non-null service also proves that param and its handle are non-null, so both are
            // used below without another test.
            if (a == nullptr || cm == nullptr) return 0;
            TVCMSIPApplyInfo* apply = static_cast<TVCMSIPApplyInfo*>(a);
            // Unlike InitializeHT, this entry does not write fApply itself; it only sets the
            // overlap, after the call, so that 0 stands whatever the call stored.
            const int result = cm->InitNormalMode(apply, param->pConversion, param->pHandle->aSelection,
                                                  param->pszCTSFile, param->pszSecondFile);
            apply->nOverlapLines = 0;
            return result;
        }
        case VCMS_OP_PROCESS: {
            CColorMatchingService* cm = ServiceOf<CColorMatchingService>(param);
            if (a == nullptr || b == nullptr || cm == nullptr) return VCMS_BAND_ERROR;
            // The result is passed on unchanged because it has three values: reducing it to 1 or 0
            // would lose VCMS_BAND_BLANK, which is 2.
            return cm->DoColorConversion(static_cast<TVCMSImageDataInfo*>(a),
                                         static_cast<TVCMSImageDataInfo*>(b), param->pHandle);
        }
        default:
            return 0;
    }
}

// Follows the same order of ops as CMIPMain, with a CHalftoningService in the handle; the format
// choice of op 2 is made in InitializeHT.
int HTIPMain(unsigned op, void* a, void* b, TIPFWServiceParam* param) {
    switch (op) {
        case VCMS_OP_CREATE:
        case VCMS_OP_RELEASE:
            return CreateOrRelease<CHalftoningService>(op, param);
        case VCMS_OP_INITIALIZE: {
            CHalftoningService* ht = ServiceOf<CHalftoningService>(param);
            if (a == nullptr || ht == nullptr) return 0;
            return InitializeHT(ht, static_cast<TVCMSIPApplyInfo*>(a), param);
        }
        case VCMS_OP_PROCESS: {
            CHalftoningService* ht = ServiceOf<CHalftoningService>(param);
            if (a == nullptr || b == nullptr || ht == nullptr) return VCMS_BAND_ERROR;
            // nRow counts the page rows before this band, so the caller must advance it from band
            // to band: 0, 64, 128 for bands of 64 rows.
            return ht->DoScreening(static_cast<TVCMSImageDataInfo*>(a), static_cast<TVCMSImageDataInfo*>(b),
                                   param->nRow);
        }
        default:
            return 0;
    }
}

// Even create answers 0, and for op 3 that 0 reads as VCMS_BAND_ERROR. Op 2 leaves the apply
// record untouched, so fApply must have been cleared beforehand for the stage to count as absent.
int BCIPMain(unsigned, void*, void*, TIPFWServiceParam*) {
    return 0;
}

int ACIPMain(unsigned, void*, void*, TIPFWServiceParam*) {
    return 0;
}

// Extension slots: no service. Slots 2 to 15 leave a trace line.
#define VCMS_EX_ENTRY(n, traced)                                     \
    int EXIPMain##n(unsigned op, void*, void*, TIPFWServiceParam*) { \
        if (traced) DebugMsg("EXIPMain" #n ": op %u", op);           \
        return 0;                                                    \
    }
// The slot number is only pasted into the function name and the trace text, never evaluated, so 08
// and 09 work although they are not valid octal numbers. Keep two digits, since the table below
// names the functions that way.
VCMS_EX_ENTRY(00, false)
VCMS_EX_ENTRY(01, false)
VCMS_EX_ENTRY(02, true)
VCMS_EX_ENTRY(03, true)
VCMS_EX_ENTRY(04, true)
VCMS_EX_ENTRY(05, true)
VCMS_EX_ENTRY(06, true)
VCMS_EX_ENTRY(07, true)
VCMS_EX_ENTRY(08, true)
VCMS_EX_ENTRY(09, true)
VCMS_EX_ENTRY(10, true)
VCMS_EX_ENTRY(11, true)
VCMS_EX_ENTRY(12, true)
VCMS_EX_ENTRY(13, true)
VCMS_EX_ENTRY(14, true)
VCMS_EX_ENTRY(15, true)
#undef VCMS_EX_ENTRY

const TIPFWStageEntry g_aEXIPMain[VCMS_EX_SLOTS] = {
    EXIPMain00, EXIPMain01, EXIPMain02, EXIPMain03, EXIPMain04, EXIPMain05, EXIPMain06, EXIPMain07,
    EXIPMain08, EXIPMain09, EXIPMain10, EXIPMain11, EXIPMain12, EXIPMain13, EXIPMain14, EXIPMain15,
};
