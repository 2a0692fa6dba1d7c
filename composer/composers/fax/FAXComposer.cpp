#include "composer/composers/fax/FAXComposer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <new>

#include "composer/common/NativeLog.h"
#include "composer/common/VPC_String.h"
#include "composer/composers/fax/BandedMemoryIOStream.h"
#include "composer/job/ImageMemoryBudget.h"
#include "composer/options/Media.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/PDLType.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/FaxPageGeometry.h"
#include "composer/raster/ImageController.h"
#include "composer/raster/TemporaryImageStream.h"
#include "composer/stream/OutputDataStreamBigEndian.h"
#include "imagelib/codec/RawDecoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/reader/ImageReader.h"
#include "imagelib/tiff/FAXEncoder.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace FAXComposer {

using Common::Util::VPC_String;
using DataStream::IPrintingStatusMonitor;
using PrintOptionAttribute::FAXTypeInfo;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::PDLType;

namespace {

// Every row between the frame buffer, the stream, the reader and the
// encoder: 8-bit channels, rows padded to 4 bytes.
const LumImgLib::ImageFormat kPaintedFormat(LumImgLib::ColorSpaceBGR, 8, 4);  // as the frame buffer paints
const LumImgLib::ImageFormat kScaledFormat(LumImgLib::ColorSpaceRGB, 8, 4);

// Byte order 0 (blue, green, red) asked of the frame buffer's image
// controllers, and its spare argument.
constexpr int kFrameBufferColorOrder = 0;
constexpr int kFrameBufferSpare = 1;

// The start of the name a page's file has until its page has ended whole:
// hidden, and never a page's name.
const char kUnfinishedPagePrefix[] = ".fax_page_";

// Fax lines read by the band steps of every page so far: the diagnostic
// line after each band.
uint32_t g_nTotalFaxLinesRead = 0;

}  // namespace

FAXComposer::FAXComposer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                         const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor)
    : IPDLComposer(options, new (std::nothrow) DataStream::OutputDataStreamBigEndian(stream), continueFlag,
                   statusMonitor),
      m_nBufferedLines(0),
      m_nFaxLinesRead(0),
      m_nFaxLinesWritten(0),
      m_nBandHeight(kBandHeight),
      m_nReceivedLines(0),
      m_nFaxWidth(0),
      m_nFaxHeight(0),
      m_nBandCount(0),
      m_nBandWidthByte(0),
      m_nReadBufferLines(0),
      m_pPageFile(nullptr),
      m_pBandedStream(nullptr),
      m_nRowBytes(0) {}

FAXComposer::~FAXComposer() {
    deinitScallerForFAX();
    m_pFaxEncoder.reset();
    m_pFrameBuffer.reset();
    m_pReadBuffer.reset();
    delete m_pDataOutput;
    m_pDataOutput = nullptr;
}

// --- Geometry ---

uint32_t FAXComposer::getFaxWidth() const {
    return FaxPageGeometry::getFaxWidth(m_printOptionSet);
}

uint32_t FAXComposer::getFaxHeight() const {
    return FaxPageGeometry::getFaxHeight(m_printOptionSet);
}

double FAXComposer::getScaleRateX() const {
    return FaxPageGeometry::getScaleRateX(m_printOptionSet);
}

double FAXComposer::getScaleRateY() const {
    return FaxPageGeometry::getScaleRateY(m_printOptionSet);
}

double FAXComposer::getRealScaleRateY() const {
    const auto* media = GetOption<Media>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr || media->GetMediaHeight() <= 0) return 0;
    return double(getFaxRealHeight()) / double(media->GetMediaHeight());
}

uint32_t FAXComposer::getFaxRealHeight() const {
    return FaxPageGeometry::getFaxRealHeight(m_printOptionSet);
}

const FAXTypeInfo* FAXComposer::getFaxTypeInfo() const {
    const auto* pdl = GetOption<PDLType>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE);
    if (pdl == nullptr || pdl->GetValue() != PDLType::PDLTYPE_FAX) return nullptr;
    return static_cast<const FAXTypeInfo*>(pdl->GetPDLTypeInfo());
}

uint32_t FAXComposer::getDPIY() const {
    const FAXTypeInfo* fax = getFaxTypeInfo();
    return fax != nullptr && fax->GetQualityType() == FAXTypeInfo::QUALITYTYPE_STANDARD ? kDPIYStandard
                                                                                        : kDPIYFine;
}

void FAXComposer::getBandBaseInfo(uint32_t height, uint32_t width, uint32_t& count,
                                  uint32_t& widthBytes) const {
    count = height / m_nBandHeight + (height % m_nBandHeight != 0 ? 1 : 0);
    widthBytes = static_cast<uint32_t>((uint64_t{width} + 255) / 256 * 256 / 8);
}

uint32_t FAXComposer::readBufferLinesFor(uint32_t faxHeight) const {
    return static_cast<uint32_t>(double(getFaxRealHeight()) / faxHeight * m_nBandHeight) + kPreBufferLines;
}

// --- Job ---

const char* FAXComposer::checkFaxOptions() const {
    const auto* media = GetOption<Media>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) return "ERROR - pMedia is null\n";
    const FAXTypeInfo* fax = getFaxTypeInfo();
    if (fax == nullptr) return "ERROR - the job has no FAX type info\n";
    if (getFaxWidth() == 0) return "ERROR - the paper size has no fax width\n";
    if (media->GetMediaWidth() <= 0 || media->GetMediaHeight() <= 0)
        return "ERROR - the media size is empty\n";
    // The first band step reads up to two lines above the painted part, and
    // the page's raw image must fit the stream's signed 32-bit positions.
    const uint32_t height = getFaxHeight();
    const uint64_t rowBytes = kPaintedFormat.rowBytes(getFaxWidth());
    if (height < 2 || uint64_t{height} * rowBytes > uint64_t{std::numeric_limits<int32_t>::max()})
        return "ERROR - the media size gives no fax page\n";
    // The read buffer holds a band's worth of fax lines: a page stretched
    // far in height would ask more than the job's image memory.
    if (uint64_t{readBufferLinesFor(height)} * rowBytes > GetImageMemoryBudget())
        return "ERROR - the media size stretches the fax page too far\n";
    // A page file lands in folder + "/": an empty folder would put it at the
    // filesystem root.
    const VPC_String folder = fax->GetFolderPath();
    if (folder.GetLength() == 0) return "ERROR - the FAX folder is empty\n";
    struct stat info;
    if (::stat(folder.GetString(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(folder.GetString(), W_OK | X_OK) != 0)
        return "ERROR - the FAX folder cannot be written\n";
    return nullptr;
}

int FAXComposer::prepareToPrint() {
    if (IPDLComposer::prepareToPrint() == 0) return 0;
    if (const char* why = checkFaxOptions()) {
        VPC_LOGE("%s", why);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    const double sx = getScaleRateX();
    const double sy = getScaleRateY();
    m_nFaxWidth = getFaxWidth();
    m_nFaxHeight = getFaxHeight();
    m_nRowBytes = static_cast<uint32_t>(kPaintedFormat.rowBytes(m_nFaxWidth));
    const VPC_POSITION origin = getStartPosBaseOnPDL();
    const VPC_POSITION start = {static_cast<int32_t>(origin.x * sx), static_cast<int32_t>(origin.y * sy)};
    m_pFrameBuffer.reset(new (std::nothrow) FrameBuffer(
        *this, m_printOptionSet, static_cast<int>(m_nFaxWidth), static_cast<int>(m_nFaxHeight),
        static_cast<int>(m_nBandHeight), m_continueFlag, start, kFrameBufferColorOrder, kFrameBufferSpare));
    getBandBaseInfo(m_nFaxHeight, m_nFaxWidth, m_nBandCount, m_nBandWidthByte);
    m_nReadBufferLines = readBufferLinesFor(m_nFaxHeight);
    m_pReadBuffer.reset(new (std::nothrow) unsigned char[size_t{m_nReadBufferLines} * m_nRowBytes]);
    if (m_pFrameBuffer == nullptr || m_pReadBuffer == nullptr) {
        VPC_LOGE("ERROR - the FAX frame buffer or read buffer could not be allocated\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    return 1;
}

int FAXComposer::beginJob(uint32_t totalPageCount) {
    return IPDLComposer::beginJob(totalPageCount);
}

int FAXComposer::endJob(uint32_t totalPageCount) {
    return IPDLComposer::endJob(totalPageCount);
}

int FAXComposer::WritePJL() const {
    return 1;
}

int FAXComposer::printBlankPage() {
    return 1;
}

void FAXComposer::finishPrint() {
    m_pFrameBuffer.reset();
    m_pReadBuffer.reset();
}

void FAXComposer::NotifyWriteStatus(unsigned long) {}

// --- Page ---

int FAXComposer::beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    if (IPDLComposer::beginPage(pageNo, document, copies) == 0) return 0;
    m_nReceivedLines = 0;
    const FAXTypeInfo* fax = getFaxTypeInfo();
    VPC_String path(fax->GetFolderPath());
    path.AttachString("/");
    path.AttachString(fax->GetPrefix());
    path.AttachIntegerValue(pageNo);

    // The previous page's encoder (and with it its file) goes first.
    m_pFaxEncoder.reset();
    m_pPageFile = nullptr;
    // The page is written under a name of its own in the folder of its
    // name, made and created in one step so that no other file is taken
    // over; endPage gives it the page's name once the page is whole.
    try {
        m_strPagePath = path.GetString();
        const std::string folder = m_strPagePath.substr(0, m_strPagePath.rfind('/'));  // folder + "/" + ...
        m_pPageFile = TempFileIOStream::Create(folder, kUnfinishedPagePrefix);
    } catch (const std::bad_alloc&) {
        m_pPageFile = nullptr;
    }
    const LumImgLib::SharedPtr<LumImgLib::IOStream> file(m_pPageFile);
    auto* encoder = m_pPageFile != nullptr ? new (std::nothrow) LumImgLib::FAXEncoder(file) : nullptr;
    m_pFaxEncoder.reset(encoder);
    if (encoder == nullptr) {
        VPC_LOGE("ERROR - the page file %s cannot be created\n", path.GetString());
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        m_pPageFile = nullptr;  // gone with `file`
        return 0;
    }
    const LumImgLib::ImageInfo info(kScaledFormat, getFaxWidth(), getFaxRealHeight(), getDPIX(), getDPIY());
    encoder->setCompression(LumImgLib::FAXEncoder::CompressionTypeG4);
    encoder->setSourceImageInfo(info);
    if (encoder->start() != LumImgLib::StatusOk) {
        VPC_LOGE("ERROR - the FAX encoder does not start\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        abandonPage();
        return 0;
    }
    if (initFaxScallerForFAX(nullptr) == 0) {
        VPC_LOGE("ERROR - initFaxScallerForFAX\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        abandonPage();
        return 0;
    }
    m_nBufferedLines = 0;
    m_nFaxLinesRead = 0;
    m_nFaxLinesWritten = 0;
    return 1;
}

int FAXComposer::printPage(const IDocument* document) {
    if (IPDLComposer::printPage(document) == 0) return 0;
    if (document == nullptr || document->m_nDocumentType != IDocument::DOCUMENT_TYPE_PAGE) {
        VPC_LOGE("Error - Document this is not Page\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        abandonPage();
        return 0;
    }
    // A band step that failed or a cancel stops the drawing.
    if (m_pFrameBuffer->draw(static_cast<const PageData::Page*>(document)) == 0) {
        VPC_LOGE("ERROR - m_pFrameBuffer->draw");
        abandonPage();
        return 0;
    }
    return 1;
}

int FAXComposer::endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    // The fax lines below the last band step, fewer than the read buffer
    // holds: read until the reader has no more.
    uint32_t got = 0;
    if (readAndEncode(std::numeric_limits<uint32_t>::max(), got) == 0) {
        abandonPage();
        return 0;
    }
    // Finishing writes the strip and the directory and closes the TIFF; a
    // full disk shows here or when the file is closed. Only then does the
    // file take the page's name.
    const bool finished = m_pFaxEncoder->finish() == LumImgLib::StatusOk;
    const bool named = finished && m_pPageFile->Keep(m_strPagePath);
    deinitScallerForFAX();
    if (!named) {
        VPC_LOGE("ERROR - the page file could not be completed\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        abandonPage();
        return 0;
    }
    return IPDLComposer::endPage(pageNo, document, copies);
}

void FAXComposer::abandonPage() {
    deinitScallerForFAX();
    m_pFaxEncoder.reset();
    m_pPageFile = nullptr;
}

// --- Reader ---

int FAXComposer::initFaxScallerForFAX(unsigned char* buffer) {
    deinitScallerForFAX();
    m_pImageLibInit.reset(new (std::nothrow) bool(LumImgLib::Init("", false)));
    if (m_pImageLibInit == nullptr) return 0;

    // The page as the frame buffer paints it, blue, green, red: so declared,
    // the gray conversion on the way to the encoder weighs each channel as
    // what it is.
    const LumImgLib::ImageInfo raw(kPaintedFormat, getFaxWidth(), getFaxHeight());
    m_pBandedStream = new (std::nothrow) LumImgLib::BandedMemoryIOStream(
        buffer, static_cast<uint32_t>(raw.rowBytes(raw.width) * raw.height), true, true, true);
    if (m_pBandedStream == nullptr) return 0;
    const LumImgLib::SharedPtr<LumImgLib::IOStream> stream(m_pBandedStream);
    const LumImgLib::SharedPtr<LumImgLib::ImageDecoder> decoder(new (std::nothrow)
                                                                    LumImgLib::RawDecoder(stream, raw));
    if (!decoder) return 0;
    m_pImageReader.reset(new (std::nothrow) LumImgLib::ImageReader(decoder));
    if (m_pImageReader == nullptr || m_pImageReader->init() != LumImgLib::StatusOk) return 0;

    // The scaler the option set asks for, as the image controllers choose it.
    m_pScaler = PageDataController::ImageController::CreateScaler(m_printOptionSet);
    if (!m_pScaler) return 0;
    m_pImageReader->setScaler(m_pScaler);
    m_pImageReader->setDestImageFormat(kScaledFormat);
    const uint32_t budget = GetImageMemoryBudget() / 2;
    m_pImageReader->workingBudget = budget;
    m_pImageReader->setDecoderBufferMaxSize(budget);
    if (m_pImageReader->setImageTransformationPolicy(
            LumImgLib::ImageReader::ImageTransformationPolicyRereadInput,
            LumImgLib::SharedPtr<LumImgLib::IOStream>()) != LumImgLib::StatusOk)
        return 0;
    m_pImageReader->setScale(getFaxWidth(), getFaxRealHeight());
    return m_pImageReader->startReadScanlines() == LumImgLib::StatusOk ? 1 : 0;
}

int FAXComposer::readScaledFaxImageData(uint32_t lines, unsigned char* buffer, uint32_t& linesRead) {
    linesRead = 0;
    const LumImgLib::Status status = m_pImageReader->readScanlines(buffer, lines, linesRead);
    if (status != LumImgLib::StatusOk) {
        VPC_LOGE("IMAGECONTROLLER_ERROR %d ", static_cast<int>(status));
        return 0;
    }
    return 1;
}

int FAXComposer::writeBandData(unsigned char* rows, uint32_t lines) {
    return m_pFaxEncoder->writeScanlines(rows, lines) == LumImgLib::StatusOk ? 1 : 0;
}

void FAXComposer::deinitScallerForFAX() {
    if (m_pImageReader != nullptr) m_pImageReader->finish();
    m_pImageReader.reset();
    m_pScaler = LumImgLib::SharedPtr<LumImgLib::Scaler>();
    m_pBandedStream = nullptr;
    if (m_pImageLibInit != nullptr && *m_pImageLibInit) LumImgLib::Deinit();
    m_pImageLibInit.reset();
}

int FAXComposer::readAndEncode(uint32_t lines, uint32_t& linesRead) {
    // In read-buffer pieces: the buffer is sized for one band step, and a
    // step never asks more, but nothing may be read past it.
    while (lines > 0) {
        const uint32_t ask = lines < m_nReadBufferLines ? lines : m_nReadBufferLines;
        uint32_t got = 0;
        if (readScaledFaxImageData(ask, m_pReadBuffer.get(), got) == 0) {
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
            return 0;
        }
        if (writeBandData(m_pReadBuffer.get(), got) == 0) {
            VPC_LOGE("ERROR - the FAX encoder refused the rows\n");
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
            return 0;
        }
        linesRead += got;
        m_nFaxLinesWritten += got;
        if (got < ask) break;  // the page's last fax line is read
        lines -= got;
    }
    return 1;
}

uint32_t FAXComposer::unreadPaintedRows() {
    // The raw decoder reads whole rows from the stream, exactly those the
    // scaler asked for: its position tells the rows the scaler has taken.
    uint32_t position = 0;
    if (m_nRowBytes == 0 || !m_pBandedStream->tell(position)) return 0;
    const uint32_t taken = position / m_nRowBytes;
    return m_nBufferedLines > taken ? m_nBufferedLines - taken : 0;
}

uint32_t FAXComposer::faxLinesWithinReach(uint32_t lines) {
    if (!m_pScaler) return 0;
    const uint32_t unread = unreadPaintedRows();
    if (m_pScaler->getSourceScanlinesNeeded(lines) <= unread) return lines;
    // The scaler's demand grows with the lines asked: the most that fit.
    uint32_t fits = 0, tooMany = lines;
    while (tooMany - fits > 1) {
        const uint32_t mid = fits + (tooMany - fits) / 2;
        if (m_pScaler->getSourceScanlinesNeeded(mid) <= unread) {
            fits = mid;
        } else {
            tooMany = mid;
        }
    }
    return fits;
}

int FAXComposer::completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int, int lines,
                                           int rowStride, int) {
    uint32_t n = lines > 0 ? static_cast<uint32_t>(lines) : 0;
    if (n > m_nFaxHeight - m_nReceivedLines) n = m_nFaxHeight - m_nReceivedLines;
    m_nReceivedLines += n;
    const uint32_t stride = static_cast<uint32_t>(rowStride);
    m_pBandedStream->SetBuffer(bandData, m_nBufferedLines * stride, (m_nBufferedLines + n) * stride);
    m_nBufferedLines += n;

    // Two painted lines behind the painted part of the page, as far as the
    // scaler can go from the painted rows: the source rows of these fax
    // lines are in this band or in the copy of the last one.
    const uint32_t behind = m_nReceivedLines < 2 ? 0 : m_nReceivedLines - 2;
    uint32_t target = static_cast<uint32_t>(behind * (double(getFaxRealHeight()) / m_nFaxHeight));
    target = target > m_nFaxLinesRead ? m_nFaxLinesRead + faxLinesWithinReach(target - m_nFaxLinesRead)
                                      : m_nFaxLinesRead;
    const uint32_t wanted = target - m_nFaxLinesRead;
    m_nFaxLinesRead = target;
    uint32_t got = 0;
    const int ok = readAndEncode(wanted, got);
    g_nTotalFaxLinesRead += got;
    std::printf("nTotalCnt = %d\r\n", static_cast<int>(g_nTotalFaxLinesRead));
    // The last rows of the band go aside for the next band's first reads:
    // at least 10, and every row the reader has not taken yet, which on a
    // page reduced several times in height lie further back. After the
    // page's last band the window stays where it is, and the page end reads
    // the fax lines that remain across the rows kept aside from the band
    // before and the last band: a last band shorter than the copy would
    // otherwise take the band before's rows out of reach.
    if (m_nReceivedLines < m_nFaxHeight) {
        const uint32_t unread = unreadPaintedRows();
        m_pBandedStream->CopyPreBuffer((unread > kPreBufferLines ? unread : kPreBufferLines) * stride);
    }
    if (ok == 0) return 0;

    notifyBandProgress(static_cast<uint32_t>(bandIndex), m_nBandCount);
    return 1;
}

int FAXComposer::notifyCanceledFB() {
    notifyCanceled();
    return 1;
}

void FAXComposer::notifyErrorFB(long code) {
    notifyError(static_cast<uint32_t>(code));
}

}  // namespace FAXComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
