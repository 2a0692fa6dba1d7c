// The overlap forms of the chains: stages that look at rows above and below
// each band.
//
// A band's last rows cannot be converted before the first rows of the next
// band are there, so each band is copied into the kept-rows buffer and
// converted when the next one arrives, one band late. The buffer holds the
// band with k rows on either side:
//
//   [k rows above: the last k rows before the band, white at the page top]
//   [the kept band]
//   [k rows below: the first k rows of the next band, once it is given]
//
// After the kept band was converted, the k rows above the next band are the
// last k rows of [above | kept band], so they are moved to the top and the
// next band is copied in behind them; bands shorter than k keep working.
// The band that completes the page cannot wait for a later one: it is
// joined behind the kept band into the last-source buffer, white rows below,
// and both are converted at once. The contract is stated in the header.
#include <cstring>
#include <limits>

#include "colour/CInterfaceManager.h"
#include "colour/VCMSAllocation.h"

namespace {

constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();

void FillWhite(unsigned char* p, int64_t bytes) {
    if (bytes > 0) std::memset(p, 0xFF, static_cast<size_t>(bytes));
}

void Copy(unsigned char* to, const unsigned char* from, int64_t bytes) {
    if (bytes > 0) std::memmove(to, from, static_cast<size_t>(bytes));
}

// True for formats that are one plane of rows, so that the rows around a
// band lie directly above and below it.
bool OnePlaneOfRows(int32_t format) {
    return CInterfaceManager::GenerateBufferSize(format, 1, 1, 1) == 1;
}

// A band record of `rows` rows whose first row is at `data`, with `overlap`
// rows on either side.
TVCMSImageDataInfo BandRecord(const TVCMSImageDataInfo& like, int64_t rows, unsigned char* data,
                              int64_t overlap) {
    TVCMSImageDataInfo r;
    std::memset(&r, 0, sizeof r);
    r.nFormat = like.nFormat;
    r.nWidth = like.nWidth;
    r.nHeight = static_cast<int32_t>(rows);
    r.nWidthBytes = like.nWidthBytes;
    r.nBufferSize = static_cast<int32_t>(rows * like.nWidthBytes);
    r.pData = data;
    r.nLeadingLines = r.nTrailingLines = static_cast<int32_t>(overlap);
    return r;
}

// The geometry of a destination record, without data or overlap rows.
TVCMSImageDataInfo Geometry(const TVCMSImageDataInfo& d) {
    TVCMSImageDataInfo g;
    std::memset(&g, 0, sizeof g);
    g.nFormat = d.nFormat;
    g.nWidth = d.nWidth;
    g.nHeight = d.nHeight;
    g.nWidthBytes = d.nWidthBytes;
    g.nBufferSize = d.nBufferSize;
    return g;
}

}  // namespace

int CInterfaceManager::ProcessOverlapChain(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) {
    if (source == nullptr || destination == nullptr || !VCMSIsOverlapMode(m_nProcessMode))
        return VCMS_BAND_ERROR;
    if (!FormatsMatch(source, destination) || m_ProcessInfo.nOverlapLines <= 0) return VCMS_BAND_ERROR;
    const int64_t k = m_ProcessInfo.nOverlapLines;
    const int64_t rows = source->nHeight, rowBytes = source->nWidthBytes;
    if (source->pData == nullptr || source->nWidth <= 0 || rows <= 0 || rowBytes <= 0 ||
        rowBytes < GenerateWidthBytes(source->nFormat, source->nWidth) ||
        int64_t{source->nBufferSize} < rows * rowBytes || !OnePlaneOfRows(source->nFormat))
        return VCMS_BAND_ERROR;
    if (m_BackupSource.nHeight > 0 &&
        (source->nWidth != m_BackupSource.nWidth || source->nWidthBytes != m_BackupSource.nWidthBytes ||
         destination->nWidth != m_PrevDestination.nWidth ||
         destination->nWidthBytes != m_PrevDestination.nWidthBytes))
        return VCMS_BAND_ERROR;
    const bool completes = int64_t{m_nRowCounter} + rows >= m_ConversionInfo.nSourceHeight;
    if (!completes && rows < k) return VCMS_BAND_ERROR;

    const int result =
        completes ? FinishOverlapPage(source, destination) : KeepOverlapBand(source, destination);
    if (result == kOverlapRefused) return VCMS_BAND_ERROR;
    AdvanceRowCounter(source->nHeight);
    return result;
}

int CInterfaceManager::KeepOverlapBand(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) {
    const int64_t k = m_ProcessInfo.nOverlapLines, rows = source->nHeight, rowBytes = source->nWidthBytes;
    const bool kept = m_BackupSource.nHeight > 0;
    const int64_t keptRows = kept ? m_BackupSource.nHeight : 0;
    const int64_t need = (2 * k + (rows > keptRows ? rows : keptRows)) * rowBytes;
    if (!ReserveBackupBytes(need)) return kOverlapRefused;
    unsigned char* base = m_aBuffer[BUFFER_BACKUP].pData;

    TVCMSImageDataInfo handed;
    int result = VCMS_BAND_CONVERTED;
    if (kept) {
        Copy(base + (k + keptRows) * rowBytes, source->pData, k * rowBytes);
        handed = m_PrevDestination;
        result = RunStages(BandRecord(*source, keptRows, base + k * rowBytes, k), &handed,
                           static_cast<int32_t>(m_nRowCounter - keptRows));
        Copy(base, base + keptRows * rowBytes, k * rowBytes);
    } else {
        // The first band of the page: white above it, nothing to hand back.
        FillWhite(base, k * rowBytes);
        handed = Geometry(*destination);
        handed.nHeight = handed.nBufferSize = 0;
    }
    Copy(base + k * rowBytes, source->pData, rows * rowBytes);
    FillWhite(base + (k + rows) * rowBytes, k * rowBytes);
    m_BackupSource = BandRecord(*source, rows, base + k * rowBytes, k);
    m_PrevDestination = Geometry(*destination);
    *destination = handed;
    return result;
}

int CInterfaceManager::FinishOverlapPage(const TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination) {
    const int64_t k = m_ProcessInfo.nOverlapLines, rows = source->nHeight, rowBytes = source->nWidthBytes;
    const bool kept = m_BackupSource.nHeight > 0;
    const int64_t keptRows = kept ? m_BackupSource.nHeight : 0;
    const int64_t bytes = (2 * k + keptRows + rows) * rowBytes;
    TVCMSImageDataInfo out = Geometry(*destination);
    if (kept) {
        const int64_t height = int64_t{m_PrevDestination.nHeight} + destination->nHeight;
        const int64_t size = int64_t{m_PrevDestination.nBufferSize} + destination->nBufferSize;
        if (height > kMaxBytes || size > kMaxBytes) return kOverlapRefused;
        out.nHeight = static_cast<int32_t>(height);
        out.nBufferSize = static_cast<int32_t>(size);
    }
    if (bytes > kMaxBytes) return kOverlapRefused;
    TVCMSImageDataInfo joined;
    std::memset(&joined, 0, sizeof joined);
    joined.nBufferSize = static_cast<int32_t>(bytes);
    if (!GetImageBuffer(BUFFER_LAST_SOURCE, &joined)) return kOverlapRefused;  // white throughout

    unsigned char* base = joined.pData;
    if (kept) Copy(base, m_aBuffer[BUFFER_BACKUP].pData, (k + keptRows) * rowBytes);
    Copy(base + (k + keptRows) * rowBytes, source->pData, rows * rowBytes);
    m_LastSource = BandRecord(*source, keptRows + rows, base + k * rowBytes, k);
    const int result = RunStages(m_LastSource, &out, static_cast<int32_t>(m_nRowCounter - keptRows));
    std::memset(&m_BackupSource, 0, sizeof m_BackupSource);
    std::memset(&m_PrevDestination, 0, sizeof m_PrevDestination);
    *destination = out;
    return result;
}

bool CInterfaceManager::ReserveBackupBytes(int64_t bytes) {
    TStageBuffer& b = m_aBuffer[BUFFER_BACKUP];
    if (bytes <= 0 || bytes > kMaxBytes) return false;
    if (b.pData != nullptr && b.nCapacity >= bytes) return true;
    unsigned char* grown = VCMSAllocArray<unsigned char>(static_cast<uint64_t>(bytes));
    if (grown == nullptr) return false;
    FillWhite(grown, bytes);
    if (b.pData != nullptr) Copy(grown, b.pData, b.nCapacity);
    delete[] b.pData;
    b = TStageBuffer{static_cast<int32_t>(bytes), grown};
    return true;
}

void CInterfaceManager::DropOverlapBand() {
    std::memset(&m_BackupSource, 0, sizeof m_BackupSource);
    std::memset(&m_LastSource, 0, sizeof m_LastSource);
    std::memset(&m_PrevDestination, 0, sizeof m_PrevDestination);
}
