/*
 * Drives a VPL print job from the print options to the finished stream. prepareToPrint has to
 * succeed first: it chooses the filter for the version and compression, checks that the page fits
 * the record fields, and sets up the frame buffer and the band planes. Within a page, each
 * rendered band arrives in completedToMakeBandDataFB, is converted into the shared planes and goes
 * to the filter, which writes it through m_util. The colour mode fixed during preparation governs
 * the plane count, the conversion and the filter calls alike, so these must not drift apart.
 * Failures are reported to the status monitor and answered with 0.
 */
#include "composer/composers/vpl/VPLComposer.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "composer/common/NativeLog.h"
#include "composer/composers/vpl/VPLv1v2FixedFilter.h"
#include "composer/composers/vpl/VPLv2Filter.h"
#include "composer/composers/vpl/VPLv3Filter.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/PDLType.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/Page.h"
#include "composer/pjl/PJLPaperNames.h"
#include "composer/stream/OutputDataStreamBigEndian.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

using DataStream::IPrintingStatusMonitor;
using PageData::IDocument;
using PrintOptionAttribute::Chromaticity;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::PDLType;
using PrintOptionAttribute::Resolution;
using PrintOptionAttribute::VPLTypeInfo;

namespace {

// Frame-buffer band heights: a 300-dpi band is the output band itself, a
// 600-dpi band is doubled by the colour pipeline.
constexpr int kFrameBandHeightAtBase = 128;
// doVCMS doubles both dimensions at this resolution, so 64 drawn lines come out as 128, the same
// as an undoubled band.
constexpr int kFrameBandHeightDoubled = 64;
// Pixels to which a plane row is rounded up, and the fixed row of width
// alignment type 2.
constexpr uint32_t kBandWidthAlignPixels = 256;
constexpr uint32_t kFixedBandWidthByte = 620;
// Where the printable area starts without a Media option.
constexpr int32_t kDefaultStartPos = 50;

// The record fields that bound a page: band numbers are one byte, band
// widths in pixels and the paper size two bytes each.
constexpr uint32_t kMaxBandCount = 256;
// Rows aligned to 256 pixels reach at most 65280 pixels, or 8160 bytes, under this limit; the next
// step, 65536, no longer fits two bytes.
constexpr uint32_t kMaxBandWidthPixels = 0xFFFF;
constexpr int32_t kMaxMediaDots = 0xFFFF;

}  // namespace

// The base class is initialised before the members, so m_pDataOutput is already set when m_util
// copies it. If the allocation yields null, the writers of m_util answer false. The source type
// stays at 24 bits until setSrcColorType changes it.
VPLComposer::VPLComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                         const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor)
    : IPDLComposer(options, new (std::nothrow) DataStream::OutputDataStreamBigEndian(stream), continueFlag,
                   statusMonitor),
      m_util(m_pDataOutput),
      m_nBandHeight(kBandHeight),
      m_nColorMode(1),
      m_nPrintableWidth(0),
      m_nPrintableHeight(0),
      m_nBandCount(0),
      m_nBandWidthByte(0),
      m_pFilter(nullptr),
      m_pFrameBuffer(nullptr),
      m_nBandBufferSize(0),
      m_ppBandBuffer{},
      m_nAllocatedPlanes(0),
      m_nSrcColorType(24),
      m_pVCMSInterface(nullptr) {}

// m_util keeps its own copy of the output pointer, so no record may be written once the first
// delete has run.
VPLComposer::~VPLComposer() {
    delete m_pDataOutput;
    m_pDataOutput = nullptr;
    delete m_pFrameBuffer;
    deleteFilter();
    deallocBandBuffer();
    ReleaseVCMS();
}

// The fallback has to agree with the resolution byte that VPLCommandUtil sends when the option is
// missing, otherwise the page would be laid out for one resolution and announced with another.
uint32_t VPLComposer::xResolution() const {
    const auto* r = GetOption<Resolution>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION);
    return r != nullptr ? r->GetXResolution() : kDoubledResolution;
}

uint32_t VPLComposer::yResolution() const {
    const auto* r = GetOption<Resolution>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION);
    return r != nullptr ? r->GetYResolution() : kDoubledResolution;
}

// Null covers three cases: no PDL type option, an option without type info, and type info of some
// class other than VPLTypeInfo. Callers have to test for it.
const VPLTypeInfo* VPLComposer::vplTypeInfo() const {
    const auto* pdl = GetOption<PDLType>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE);
    return pdl != nullptr ? dynamic_cast<const VPLTypeInfo*>(pdl->GetPDLTypeInfo()) : nullptr;
}

void VPLComposer::deleteFilter() {
    delete m_pFilter;
    m_pFilter = nullptr;
}

// The old filter goes first, so a failure leaves m_pFilter null and the page methods then refuse
// to work instead of using a filter from earlier options.
bool VPLComposer::createFilter() {
    deleteFilter();
    const VPLTypeInfo* info = vplTypeInfo();
    if (info == nullptr) {
        VPC_LOGE("ERROR - VPL type info is null\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return false;
    }
    const int32_t version = info->GetVPLVersion();
    const int32_t compression = info->GetCompType();
    // The begin-page record carries the version in one byte: a version
    // beyond it would be sent as another version than the one whose layout
    // the filter writes.
    if (version < 0 || version > UINT8_MAX) {
        VPC_LOGE("ERROR - VPL version %d does not fit the begin-page record\n", version);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return false;
    }
    // The range check above makes this cast exact; without it, version 300 would be announced as
    // 44.
    const auto versionByte = static_cast<uint8_t>(version);
    // Versions 1 and 2 accept only their own pairs. Any other version up to 255 shares VPLv3Filter
    // for JBIG and LZW, with its own number still going into the begin-page record.
    if (version == VPLTypeInfo::VPLVERSION_1 && compression == VPLTypeInfo::COMPRESSIONTYPE_LZW)
        m_pFilter = new (std::nothrow) VPLv1v2FixedFilter(m_util, COMPMODE_LZW, versionByte);
    else if (version == VPLTypeInfo::VPLVERSION_1 && compression == VPLTypeInfo::COMPRESSIONTYPE_FRAME_TIFF)
        m_pFilter = new (std::nothrow) VPLv1v2FixedFilter(m_util, COMPMODE_FRAME_TIFF, versionByte);
    else if (version == VPLTypeInfo::VPLVERSION_2 && compression == VPLTypeInfo::COMPRESSIONTYPE_JBIG_PACKETS)
        m_pFilter = new (std::nothrow) VPLv2Filter(m_util, COMPMODE_JBIG, versionByte);
    else if (version == VPLTypeInfo::VPLVERSION_2 && compression == VPLTypeInfo::COMPRESSIONTYPE_LZW)
        m_pFilter = new (std::nothrow) VPLv1v2FixedFilter(m_util, COMPMODE_LZW, versionByte);
    else if (version != VPLTypeInfo::VPLVERSION_1 && version != VPLTypeInfo::VPLVERSION_2 &&
             compression == VPLTypeInfo::COMPRESSIONTYPE_JBIG)
        m_pFilter = new (std::nothrow) VPLv3Filter(m_util, COMPMODE_JBIG, versionByte);
    else if (version != VPLTypeInfo::VPLVERSION_1 && version != VPLTypeInfo::VPLVERSION_2 &&
             compression == VPLTypeInfo::COMPRESSIONTYPE_LZW)
        m_pFilter = new (std::nothrow) VPLv3Filter(m_util, COMPMODE_LZW, versionByte);
    else {
        // Pairs without a branch end here, for example version 1 with JBIG packets or version 2
        // with plain JBIG.
        VPC_LOGE("ERROR - VPL version %d does not take compression type %d\n", version, compression);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_COMPRESSION);
        return false;
    }
    if (m_pFilter == nullptr) {
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return false;
    }
    return true;
}

// Runs during preparation, before this class writes any of the job, so an unprintable page is
// refused without leaving a partial job in the stream. Both axes must have the same resolution,
// since doVCMS derives one scale from the horizontal value and applies it to both.
bool VPLComposer::checkPrintable(const Media& media) {
    const uint32_t x = xResolution(), y = yResolution();
    if ((x != kBaseResolution && x != kDoubledResolution) || x != y) {
        VPC_LOGE("ERROR - resolution %u x %u is not printed\n", x, y);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return false;
    }
    // A side no longer than the inset would leave an empty or negative printable area. The upper
    // limit protects the two-byte width and height of the begin-page record.
    if (media.GetMediaWidth() <= Media::kPrintableAreaInset ||
        media.GetMediaHeight() <= Media::kPrintableAreaInset || media.GetMediaWidth() > kMaxMediaDots ||
        media.GetMediaHeight() > kMaxMediaDots) {
        VPC_LOGE("ERROR - media of %d x %d dots has no printable page\n", media.GetMediaWidth(),
                 media.GetMediaHeight());
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return false;
    }
    // VPLCommandUtil::WritePJL fails on such a paper type too, but only after the start of the job
    // has gone out.
    if (GetPaperTypePJLWord(media) == nullptr) {
        VPC_LOGE("ERROR - paper type %d has no PJL name\n", media.GetPaperTypeID());
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return false;
    }
    return true;
}

// The steps depend on each other: the area feeds the band layout, the layout is checked before
// anything is allocated from it, and the filter must exist before the colour mode is settled. It
// can run again with changed options, because filter, frame buffer and planes are each replaced.
// The answer is 1 on success and 0 on failure.
int VPLComposer::prepareToPrint() {
    if (IPDLComposer::prepareToPrint() == 0) return 0;
    if (!createFilter()) return 0;
    const Media* media = GetOption<Media>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) {
        VPC_LOGE("ERROR - pMedia is null");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    if (!checkPrintable(*media)) return 0;

    getPrintableArea(*media);
    getBandBaseInfo();
    // Exactly 256 bands still fit, as their numbers run from 0 to 255. The widening to 64 bits
    // keeps the multiplication from wrapping before the comparison.
    if (m_nBandCount > kMaxBandCount || uint64_t{m_nBandWidthByte} * 8 > kMaxBandWidthPixels) {
        VPC_LOGE("ERROR - page of %u x %u pixels does not fit the band records\n", m_nPrintableWidth,
                 m_nPrintableHeight);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    // The fixed rows of width-align type 2 hold 4960 pixels; a wider
    // printable area would lose its right side.
    if (uint64_t{m_nPrintableWidth} > uint64_t{m_nBandWidthByte} * 8) {
        VPC_LOGE("ERROR - printable width of %u pixels is wider than the plane row of %u bytes\n",
                 m_nPrintableWidth, m_nBandWidthByte);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }

    const VPC_POSITION start = getStartPosBaseOnPDL();
    // The frame buffer works in base-resolution dots: it gets the unscaled printable area, and at
    // the doubled resolution a band of half the lines, which the colour conversion enlarges.
    const int frameBandHeight =
        xResolution() == kBaseResolution ? kFrameBandHeightAtBase : kFrameBandHeightDoubled;
    delete m_pFrameBuffer;
    m_pFrameBuffer = new (std::nothrow)
        FrameBuffer(*this, m_printOptionSet, media->GetPrintableAreaWidth(), media->GetPrintableAreaHeight(),
                    frameBandHeight, m_continueFlag, start, 0, 0);
    if (m_pFrameBuffer == nullptr) {
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }

    int32_t colorMode = 1;
    m_nColorMode = getColorMode(colorMode) ? colorMode : 1;
    // A layout that sends the black plane alone would drop every colour
    // without black (red: magenta and yellow); such pages are converted to
    // black alone, so colour prints as grey.
    if (m_pFilter->writesBlackPlaneOnly()) m_nColorMode = 0;
    // The colour mode has to be final before allocBandBuffer, which takes the number of planes
    // from it. The size is that of one plane: 128 lines of 640 bytes make 81920 bytes.
    m_nBandBufferSize = m_nBandHeight * m_nBandWidthByte;
    if (!allocBandBuffer()) {
        VPC_LOGE("ERROR - band planes of %u bytes could not be allocated\n", m_nBandBufferSize);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    return 1;
}

// Media sizes are in base-resolution dots, so the factor is 1 or 2, and 2400 dots become 4800
// pixels when doubled. The integer division is exact only because checkPrintable has admitted no
// other resolution.
void VPLComposer::getPrintableArea(const Media& media) {
    m_nPrintableWidth =
        static_cast<uint32_t>(media.GetPrintableAreaWidth()) * (xResolution() / kBaseResolution);
    m_nPrintableHeight =
        static_cast<uint32_t>(media.GetPrintableAreaHeight()) * (yResolution() / kBaseResolution);
}

// Needs the printable size from getPrintableArea. Both values round up: with 128-line bands, 6800
// lines need 54 bands, and 4900 pixels widen to 5120, or 640 bytes. The fixed row ignores the page
// width, so prepareToPrint compares the two afterwards.
void VPLComposer::getBandBaseInfo() {
    m_nBandCount = (m_nPrintableHeight + m_nBandHeight - 1) / m_nBandHeight;
    const VPLTypeInfo* info = vplTypeInfo();
    if (info != nullptr && info->GetWidthAlignType() == VPLTypeInfo::WIDTHALIGNTYPE_FIXED_620)
        m_nBandWidthByte = kFixedBandWidthByte;
    else
        m_nBandWidthByte = (m_nPrintableWidth + kBandWidthAlignPixels - 1) / kBandWidthAlignPixels *
                           kBandWidthAlignPixels / 8;
}

// Without the option it answers false and leaves the argument untouched, so the caller's default
// stands.
bool VPLComposer::getColorMode(int32_t& colorMode) const {
    const auto* chromaticity =
        GetOption<Chromaticity>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY);
    if (chromaticity == nullptr) return false;
    colorMode = chromaticity->GetValue() != Chromaticity::CHROMATICITY_MONOCHROME ? 1 : 0;
    return true;
}

// initializeVCMS treats whatever is not 8 or 24 as 32 bits, so other depths are turned away here.
// A change takes effect at the next beginPage, which opens the colour interface.
bool VPLComposer::setSrcColorType(int bits) {
    if (bits != 8 && bits != 24 && bits != 32) return false;
    m_nSrcColorType = bits;
    return true;
}

// The count rises only after a plane was obtained, so after a failure it still matches the usable
// buffers. Those remain until the next call or the destructor frees them.
bool VPLComposer::allocBandBuffer() {
    deallocBandBuffer();
    const int planes = m_nColorMode != 0 ? kMaxPlanes : 1;
    for (int i = 0; i < planes; ++i) {
        m_ppBandBuffer[i] = new (std::nothrow) unsigned char[m_nBandBufferSize];
        if (m_ppBandBuffer[i] == nullptr) return false;
        ++m_nAllocatedPlanes;
    }
    return true;
}

void VPLComposer::deallocBandBuffer() {
    for (unsigned char*& plane : m_ppBandBuffer) {
        delete[] plane;
        plane = nullptr;
    }
    m_nAllocatedPlanes = 0;
}

// Planes are reused from band to band. Refilling them keeps the previous band out of rows and
// bytes that gatherBandData does not reach, and it is also the content sent for a band without an
// image.
void VPLComposer::resetBandBuffer() {
    for (int i = 0; i < m_nAllocatedPlanes; ++i) std::memset(m_ppBandBuffer[i], 0xFF, m_nBandBufferSize);
}

VPC_POSITION VPLComposer::getStartPosBaseOnPDL() {
    const Media* media = GetOption<Media>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) {
        VPC_LOGE("Error - Media is null\n");
        return VPC_POSITION{kDefaultStartPos, kDefaultStartPos};
    }
    return VPC_POSITION{media->GetMarginLeft(), media->GetMarginTop()};
}

// A missing filter is handled like an output failure. Memory and compression failures get their
// own error codes, and the rest go to the base class's output-stream notification.
void VPLComposer::notifyFilterFailure() {
    switch (m_pFilter != nullptr ? m_pFilter->getLastFailure() : IVPLTypeFilter::FAILURE_OUTPUT) {
        case IVPLTypeFilter::FAILURE_MEMORY:
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
            break;
        case IVPLTypeFilter::FAILURE_COMPRESSION:
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
            break;
        default:
            notifyOutputStreamERRORorCanceled();
            break;
    }
}

// The universal exit comes first so that the printer is ready for PJL. The job's PJL header must
// precede m_util.WritePJL, whose last line enters VPL.
int VPLComposer::beginJob(uint32_t totalPageCount) {
    if (IPDLComposer::beginJob(totalPageCount) == 0) return 0;
    if (!m_util.WriteUEL() || WritePJL() == 0 || !m_util.WritePJL(m_printOptionSet, getUnCollateCopies())) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

int VPLComposer::endJob(uint32_t totalPageCount) {
    if (IPDLComposer::endJob(totalPageCount) == 0) return 0;
    // The exit record belongs to VPL and must go out before the universal exit, which ends that
    // language.
    if (!m_util.WriteExit() || !m_util.WriteUEL()) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

int VPLComposer::beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    if (IPDLComposer::beginPage(pageNo, document, copies) == 0) return 0;
    if (m_pFilter == nullptr || !m_pFilter->beginPage(m_printOptionSet, m_nColorMode, m_nBandWidthByte,
                                                      m_nPrintableHeight, m_nBandHeight, copies)) {
        notifyFilterFailure();
        return 0;
    }
    // A page whose colour interface does not open still begins; its bands
    // with images then fail.
    initializeVCMS(m_nPrintableHeight, m_nSrcColorType, m_nColorMode);
    return 1;
}

int VPLComposer::printPage(const IDocument* document) {
    if (IPDLComposer::printPage(document) == 0) return 0;
    // The type tag has to be checked here because the static_cast below does not verify that the
    // document is a Page.
    if (document == nullptr || document->m_nDocumentType != IDocument::DOCUMENT_TYPE_PAGE) {
        VPC_LOGE("Error - Document this is not Page\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    if (m_pFrameBuffer == nullptr ||
        m_pFrameBuffer->draw(static_cast<const PageData::Page*>(document)) == 0) {
        VPC_LOGE("ERROR - m_pFrameBuffer->draw");
        return 0;
    }
    return 1;
}

// The colour interface is released before anything can fail, so an early return does not leave it
// open.
int VPLComposer::endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    ReleaseVCMS();
    if (IPDLComposer::endPage(pageNo, document, copies) == 0) return 0;
    if (m_pFilter == nullptr || !m_pFilter->endPage(m_printOptionSet, m_nColorMode, copies)) {
        notifyFilterFailure();
        return 0;
    }
    return 1;
}

// Writes a page without bands and with a copy count of 1. It calls the filter directly, skipping
// this class's beginPage and endPage, so the colour interface is not opened.
int VPLComposer::printBlankPage() {
    if (m_pFilter == nullptr ||
        !m_pFilter->beginPage(m_printOptionSet, m_nColorMode, m_nBandWidthByte, m_nPrintableHeight,
                              m_nBandHeight, 1) ||
        !m_pFilter->endPage(m_printOptionSet, m_nColorMode, 1)) {
        notifyFilterFailure();
        return 0;
    }
    return 1;
}

// The filter and the planes stay until the next prepareToPrint or the destructor. With the frame
// buffer gone, printPage answers 0 until preparation has run again.
void VPLComposer::finishPrint() {
    delete m_pFrameBuffer;
    m_pFrameBuffer = nullptr;
    ReleaseVCMS();
}

int VPLComposer::completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines, int,
                                           int hasImage) {
    // The reset must come before the conversion, which may fill only part of the planes. When
    // doVCMS fails it has copied nothing, so the band is sent with the 0xFF fill.
    resetBandBuffer();
    bool ok = true;
    if (hasImage != 0) ok = doVCMS(bandData, width, lines, m_nColorMode, m_ppBandBuffer);
    // The band goes out even when its conversion failed.
    if (!writeBandData(bandIndex, m_ppBandBuffer, m_nBandBufferSize, hasImage)) ok = false;
    // A failed band has sent its error; progress after it would make the
    // error look overtaken, so the job's last word stays the error.
    if (!ok) return 0;
    notifyBandProgress(static_cast<uint32_t>(bandIndex), m_nBandCount);
    return 1;
}

// The full plane size and band height are passed for the last band too, even if the page ends
// inside it; the remainder keeps the reset fill.
bool VPLComposer::writeBandData(int bandIndex, unsigned char* const* planes, uint32_t planeSize,
                                int hasImage) {
    if (m_pFilter == nullptr ||
        !m_pFilter->sendBandData(static_cast<uint32_t>(bandIndex), m_nColorMode, planes, planeSize,
                                 m_nBandWidthByte, m_nBandHeight, hasImage)) {
        notifyFilterFailure();
        return false;
    }
    return true;
}

int VPLComposer::notifyCanceledFB() {
    notifyCanceled();
    return 1;
}

void VPLComposer::notifyErrorFB(long code) {
    notifyError(static_cast<uint32_t>(code));
}

// Asks for an output enlarged by the resolution factor: 2400 x 64 pixels become 4800 x 128 at the
// doubled resolution. Width and lines are tested as signed values before they are cast, since a
// negative one would turn into a huge size. The planes are touched only after process has
// succeeded and supplied data.
bool VPLComposer::doVCMS(unsigned char* data, int width, int lines, int32_t colorMode,
                         unsigned char* const* planes) {
    const uint32_t scale = xResolution() == kBaseResolution ? 1 : 2;
    bool ok = m_pVCMSInterface != nullptr && data != nullptr && width > 0 && lines > 0;
    SImageBufferDesc output{0, 0, 0, nullptr};
    if (ok) {
        const SImageBufferDesc source{static_cast<uint32_t>(width), static_cast<uint32_t>(lines), 0, data};
        output = SImageBufferDesc{source.width * scale, source.height * scale, 0, nullptr};
        ok = m_pVCMSInterface->process(source, output) && output.data != nullptr;
    }
    if (!ok) {
        VPC_LOGE("ERROR - colour conversion of a band failed\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return false;
    }
    gatherBandData(output, colorMode, planes);
    return true;
}

// The converted planes lie one after another in equal shares of output.size, with rows packed to
// whole bytes. At 4800 pixels a source row has 600 bytes; in a 640-byte plane row the last 40
// bytes keep their 0xFF fill.
void VPLComposer::gatherBandData(const SImageBufferDesc& output, int32_t colorMode,
                                 unsigned char* const* planes) {
    const int count = colorMode != 0 ? kMaxPlanes : 1;
    const uint64_t outputRowBytes = (uint64_t{output.width} + 7) / 8;
    const uint64_t planeBytes = count == kMaxPlanes ? output.size / kMaxPlanes : output.size;
    // Rows past the band or the output's plane, and bytes past the plane
    // row, are not copied.
    const uint64_t copyBytes = outputRowBytes < m_nBandWidthByte ? outputRowBytes : m_nBandWidthByte;
    uint64_t rows = output.height < m_nBandHeight ? output.height : m_nBandHeight;
    // Guards the division below against a zero row length, which an output width of 0 would give.
    if (outputRowBytes == 0) return;
    // Keeps the copy inside the source plane: 76800 bytes hold 128 rows of 600, and a smaller
    // plane lowers the row count.
    if (rows > planeBytes / outputRowBytes) rows = planeBytes / outputRowBytes;
    for (int p = 0; p < count && p < m_nAllocatedPlanes; ++p) {
        const unsigned char* from = output.data + p * planeBytes;
        for (uint64_t y = 0; y < rows; ++y)
            std::memcpy(planes[p] + y * m_nBandWidthByte, from + y * outputRowBytes, copyBytes);
    }
}

// Any interface still open is closed first. After a failure the pointer is null, which doVCMS
// takes as a failed conversion.
bool VPLComposer::initializeVCMS(uint32_t sourceHeight, int32_t bitsPerPixel, int32_t colorMode) {
    ReleaseVCMS();
    const VPLTypeInfo* info = vplTypeInfo();
    if (info == nullptr) return false;
    const SAppColorMode input = bitsPerPixel == 8 ? Gray8 : bitsPerPixel == 24 ? BGR24 : BGRA32;
    // The device mode has to match the plane count used by allocBandBuffer and gatherBandData:
    // separate colour planes for a nonzero colour mode, black alone for 0.
    const SDeviceColorMode device = colorMode != 0 ? KCMY1x4 : BLACK1;
    m_pVCMSInterface = new (std::nothrow) CVCMSInterface();
    if (m_pVCMSInterface == nullptr) return false;
    if (!m_pVCMSInterface->init(info->GetCTSFilePath().GetString(), input, sourceHeight, device)) {
        VPC_LOGE("ERROR - the colour interface did not open\n");
        ReleaseVCMS();
        return false;
    }
    return true;
}

// May be called repeatedly, because the pointer is cleared after the delete; endPage, finishPrint
// and the destructor rely on that.
void VPLComposer::ReleaseVCMS() {
    if (m_pVCMSInterface == nullptr) return;
    m_pVCMSInterface->deinit();
    delete m_pVCMSInterface;
    m_pVCMSInterface = nullptr;
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
