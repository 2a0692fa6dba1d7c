/*
 * Turns a print job into a PCL3GUI stream by driving the command writer and a band-painting frame
 * buffer. prepareToPrint must succeed first: it validates the options, fixes the page geometry and
 * creates the frame buffer that every page shares. Pages then pass through drawPage, and the frame
 * buffer hands each band back to completedToMakeBandDataFB, which writes rows or a vertical
 * offset. The page begin and end calls must enclose that drawing, because the bands go into the
 * raster sequence that the page set-up leaves open. Overrides with a base step run it first and
 * give up if it answers 0.
 */
#include "composer/composers/pcl3gui/PCL3GUIComposer.h"

#include <new>

#include "composer/common/NativeLog.h"
#include "composer/options/Media.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/ResolutionFactors.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

using DataStream::IPrintingStatusMonitor;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::Resolution;

namespace {

// Start of the printable area, in 300-dpi dots, unless borderless.
constexpr int32_t kStartPos = 25;
// The band and scratch buffers of the frame buffer live in the part of the
// job's memory limit kept beside the image library's budget (7000000 of
// the 10000000 bytes); a page whose two band buffers need more cannot be
// painted within the job's memory.
constexpr uint64_t kBandMemoryLimit = 7000000;
// Colour order of the band pixels: R, G, B.
constexpr int kColorOrderRGB = 1;

// Null when the job has no Media option. The pointer belongs to the option set and must be fetched
// again after that option is replaced.
const Media* GetMedia(const PrintOptionAttribute::PrintOptionSet& options) {
    return GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
}

// The printer reads rasters at 300 and at 600 dpi, the same across and
// down: the images are scaled in device pixels by one rate, so unequal
// resolutions would print them stretched.
bool IsPCL3GUIResolution(const PrintOptionAttribute::PrintOptionSet& options) {
    const Resolution* resolution =
        GetOption<Resolution>(options, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION);
    // A job without the option passes, since 600 dpi is then assumed both ways.
    if (resolution == nullptr) return true;
    const uint32_t x = resolution->GetXResolution();
    return (x == 300 || x == 600) && resolution->GetYResolution() == x;
}

}  // namespace

// The base is constructed before m_util, so the data output already exists when the command writer
// borrows it. If that allocation failed the writer holds null and its writers answer false.
PCL3GUIComposer::PCL3GUIComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                                 const std::atomic<int32_t>& continueFlag,
                                 IPrintingStatusMonitor& statusMonitor)
    : IPDLComposer(options, new (std::nothrow) DataStream::OutputDataStreamLittleEndian(stream), continueFlag,
                   statusMonitor),
      m_util(m_pDataOutput),
      m_nBandHeight(kBandHeight300),
      m_pFrameBuffer(nullptr),
      m_nBoarderless(0),
      m_nBandCount(0) {}

PCL3GUIComposer::~PCL3GUIComposer() {
    delete m_pFrameBuffer;
    m_pFrameBuffer = nullptr;
    delete m_pDataOutput;
    m_pDataOutput = nullptr;
}

// Needs a Media option, because the pointer is used unchecked, and needs m_nBoarderless already
// set. It adds the borderless enlargement itself, so it must run before enlargeForBorderless or
// the 58 dots would count twice.
bool PCL3GUIComposer::checkPageGeometry() const {
    if (!IsPCL3GUIResolution(m_printOptionSet)) {
        VPC_LOGE("ERROR - the resolution is neither 300 nor 600 dpi across and down\n");
        return false;
    }
    const Media* media = GetMedia(m_printOptionSet);
    // Whole numbers: 1 or 2 for the resolutions accepted above.
    const int64_t fx = static_cast<int64_t>(GetResolutionFactors(m_printOptionSet).x);
    const int64_t fy = static_cast<int64_t>(GetResolutionFactors(m_printOptionSet).y);
    const int64_t enlargement = m_nBoarderless != 0 ? kBorderlessEnlargement : 0;
    const int64_t width = static_cast<int64_t>(media->GetMediaWidth()) + enlargement;
    const int64_t height = static_cast<int64_t>(media->GetMediaHeight()) + enlargement;
    // Tests the paper's own size, since the enlargement could make a zero or slightly negative
    // size look valid. It also keeps negative values out of the unsigned arithmetic below.
    if (media->GetMediaWidth() <= 0 || media->GetMediaHeight() <= 0) {
        VPC_LOGE("ERROR - the paper has no size: %d x %d\n", static_cast<int>(media->GetMediaWidth()),
                 static_cast<int>(media->GetMediaHeight()));
        return false;
    }
    const int64_t rasterWidth = width * fx;
    const int64_t rasterHeight = height * fy;
    // Rows of 3-byte pixels are rounded up to a multiple of 4 bytes: 5 pixels are 120 bits, (120 +
    // 31) / 32 = 4 words, so 16 bytes. A 2480-dot paper at 600 dpi is 4960 pixels or 14880 bytes a
    // row; with 128 rows a band takes 1904640 bytes, and two bands take 3809280, within the limit.
    const uint64_t rowBytes = (static_cast<uint64_t>(rasterWidth) * 24 + 31) / 32 * 4;
    const uint64_t bandBytes = rowBytes * kBandHeight300 * static_cast<uint64_t>(fy);
    if (rasterWidth > INT32_MAX || rasterHeight > INT32_MAX || 2 * bandBytes > kBandMemoryLimit) {
        VPC_LOGE("ERROR - the paper is too large to print: %d x %d\n",
                 static_cast<int>(media->GetMediaWidth()), static_cast<int>(media->GetMediaHeight()));
        return false;
    }
    return true;
}

// Works on a copy and adds to whatever size the set holds, so each call enlarges further: 2480 x
// 3508 becomes 2538 x 3566. False means the set did not take the copy.
bool PCL3GUIComposer::enlargeForBorderless() {
    Media enlarged(*GetMedia(m_printOptionSet));
    enlarged.SetPaperSize({enlarged.GetMediaWidth() + kBorderlessEnlargement,
                           enlarged.GetMediaHeight() + kBorderlessEnlargement});
    // Adding the copy releases the Media option read so far: everything
    // after this reads the option set again.
    return m_printOptionSet.Add(enlarged);
}

int PCL3GUIComposer::prepareToPrint() {
    if (IPDLComposer::prepareToPrint() == 0) return 0;
    const Media* media = GetMedia(m_printOptionSet);
    if (media == nullptr) {
        VPC_LOGE("ERROR - pMedia is null");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    // What the page set-up would fail on is refused before the output is
    // opened, rather than surfacing as an output error after the header.
    int32_t mediaCommand = 0;
    // Only the success of the lookup matters here; the code and index it fills in are not used.
    uint16_t mediaIndex = 0;
    if (m_printOptionSet.Get(IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY) == nullptr ||
        !m_util.getPCLPaperTypeInfo(media->GetPaperTypeID(), mediaCommand, mediaIndex)) {
        VPC_LOGE("ERROR - no Chromaticity option, or media type %d has no PCL3GUI code\n",
                 static_cast<int>(media->GetPaperTypeID()));
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    // Only the left and top margins decide this. It has to be settled before checkPageGeometry,
    // which reads it.
    m_nBoarderless = media->GetMarginLeft() == 0 && media->GetMarginTop() == 0 ? 1 : 0;
    if (!checkPageGeometry()) {
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    if (m_nBoarderless != 0 && !enlargeForBorderless()) {
        VPC_LOGE("ERROR - the borderless paper size could not be set\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    // Fetched again because the borderless step releases the earlier option; the size read below
    // is then the enlarged one.
    media = GetMedia(m_printOptionSet);
    m_util.setBoarderless(m_nBoarderless);

    const ResolutionFactors factors = GetResolutionFactors(m_printOptionSet);
    const int32_t fx = static_cast<int32_t>(factors.x);
    const int32_t fy = static_cast<int32_t>(factors.y);
    VPC_POSITION start = getStartPosBaseOnPDL();
    start.x *= fx;
    start.y *= fy;
    // Bands are counted in rows, so their height follows the Y resolution
    // (the same as the X resolution for every job accepted above).
    m_nBandHeight = kBandHeight300 * static_cast<uint32_t>(fy);
    // These 32-bit products cannot overflow, as checkPageGeometry has bounded the same enlarged
    // size.
    const int32_t width = media->GetMediaWidth() * fx;
    const int32_t height = media->GetMediaHeight() * fy;
    m_pFrameBuffer = new (std::nothrow)
        FrameBuffer(*this, m_printOptionSet, width, height, static_cast<int>(m_nBandHeight), m_continueFlag,
                    start, kColorOrderRGB, 0);
    // The compressor takes its row size from the frame buffer's stride, so it matches the rows
    // that come back in each band.
    if (m_pFrameBuffer != nullptr) m_util.setWidthByte(static_cast<uint32_t>(m_pFrameBuffer->getWidthByte()));
    if (m_pFrameBuffer == nullptr || !m_util.isCompressorReady()) {
        VPC_LOGE("ERROR - the frame buffer or the row compressor could not be made\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    // Rounds up so that a short last band counts: 3508 rows in bands of 64 give (3508 + 63) / 64 =
    // 55, the last holding 52 rows.
    m_nBandCount = (static_cast<uint32_t>(height) + m_nBandHeight - 1) / m_nBandHeight;
    return 1;
}

VPC_POSITION PCL3GUIComposer::getStartPosBaseOnPDL() {
    return m_nBoarderless == 1 ? VPC_POSITION{0, 0} : VPC_POSITION{kStartPos, kStartPos};
}

int PCL3GUIComposer::beginJob(uint32_t totalPageCount) {
    if (IPDLComposer::beginJob(totalPageCount) == 0) return 0;
    // The order is part of the format: the exit language comes before any PJL line, and the
    // writer's own WritePJL comes after the common header because it ends by switching into
    // PCL3GUI.
    if (!m_util.WriteNullPadding() || !m_util.WriteEscUEL() || WritePJL() == 0 ||
        !m_util.WritePJL(m_printOptionSet) || !m_util.CmdStartVLMPrinter()) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

int PCL3GUIComposer::endJob(uint32_t totalPageCount) {
    if (IPDLComposer::endJob(totalPageCount) == 0) return 0;
    // The first exit leaves PCL3GUI so that the end-of-job line is read as PJL; the second closes
    // the PJL section.
    if (!m_util.WriteEscUEL() || !m_util.WriteEOJ() || !m_util.WriteEscUEL()) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

const PageData::Page* PCL3GUIComposer::AsPage(const IDocument* document) {
    // static_cast checks nothing at run time, so the type tag must be tested before the cast.
    if (document == nullptr || document->m_nDocumentType != IDocument::DOCUMENT_TYPE_PAGE) {
        VPC_LOGE("Error - Document this is not Page\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return nullptr;
    }
    return static_cast<const PageData::Page*>(document);
}

int PCL3GUIComposer::beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    if (IPDLComposer::beginPage(pageNo, document, copies) == 0) return 0;
    if (AsPage(document) == nullptr) return 0;
    if (!m_util.CmdBeginPage(m_printOptionSet)) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

int PCL3GUIComposer::printPage(const IDocument* document) {
    if (IPDLComposer::printPage(document) == 0) return 0;
    const PageData::Page* page = AsPage(document);
    if (page == nullptr) return 0;
    return drawPage(*page);
}

int PCL3GUIComposer::drawPage(const PageData::Page& page) {
    // There is no frame buffer before prepareToPrint succeeds or after finishPrint.
    if (m_pFrameBuffer == nullptr) {
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    return m_pFrameBuffer->draw(&page);
}

int PCL3GUIComposer::endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    if (IPDLComposer::endPage(pageNo, document, copies) == 0) return 0;
    if (AsPage(document) == nullptr) return 0;
    if (!m_util.CmdEndPage(copies)) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

// Calls the command writer directly instead of beginPage and endPage, so their base steps do not
// run for a blank side.
int PCL3GUIComposer::printBlankPage() {
    if (!m_util.CmdBeginPage(m_printOptionSet)) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    // The bands of a page without images, each a vertical offset; a failed
    // band has reported itself.
    if (drawPage(PageData::Page()) == 0) return 0;
    if (!m_util.CmdEndPage(1)) {
        notifyOutputStreamERRORorCanceled();
        return 0;
    }
    return 1;
}

void PCL3GUIComposer::finishPrint() {
    IPDLComposer::finishPrint();
    delete m_pFrameBuffer;
    m_pFrameBuffer = nullptr;
}

int PCL3GUIComposer::completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int, int lines,
                                               int rowStride, int hasImage) {
    // Both values are cast to unsigned below, where a negative one would become a huge count.
    if (lines < 0 || rowStride <= 0) return 0;
    // bandData is not read for an empty band, and no progress is reported for it.
    if (hasImage == 0) {
        if (!m_util.skipBand(lines)) {
            notifyOutputStreamERRORorCanceled();
            return 0;
        }
        return 1;
    }
    if (!m_util.sendRGBBand(bandData, static_cast<uint32_t>(rowStride), static_cast<uint32_t>(lines))) {
        VPC_LOGE("ERROR - sendRGBBand");
        // sendRGBBand gives one false for several causes, so the compressor is asked again:
        // without buffers it is a memory error, and anything else is reported as an output failure
        // or a cancel.
        if (!m_util.isCompressorReady()) {
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        } else {
            notifyOutputStreamERRORorCanceled();
        }
        return 0;
    }
    notifyBandProgress(static_cast<uint32_t>(bandIndex), m_nBandCount);
    return 1;
}

int PCL3GUIComposer::notifyCanceledFB() {
    notifyCanceled();
    return 1;
}

// The code is narrowed to 32 bits on its way to notifyError.
void PCL3GUIComposer::notifyErrorFB(long code) {
    notifyError(static_cast<uint32_t>(code));
}

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
