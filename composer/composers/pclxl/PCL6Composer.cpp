/*
 * Turns pages of images into a PCL XL operator stream wrapped in PJL, from the start of the job to
 * its end. The job and page steps, apart from the blank page, run the base class step first and
 * give up when it answers 0. printPage walks the page's data and hands images to writeImageData,
 * which sets the band height, sends position and colour space, and then picks the whole-image or
 * the banded path. On the banded path a controller fills one reused row buffer, and a coder packs
 * each band before it goes out as a block of its own. Results travel back as 1 or 0, and a 0 stops
 * the page. Progress relies on the image counters that printPage sets before the first image.
 */
#include "composer/composers/pclxl/PCL6Composer.h"

#include <algorithm>
#include <new>

#include "composer/common/FileUtil.h"
#include "composer/common/NativeLog.h"
#include "composer/options/Media.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/PDLType.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/PrintDataController.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"
#include "compression/DeltaRowCompression.h"
#include "compression/RLEConvert.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

using DataStream::IPrintingStatusMonitor;
using PageData::IPageData;
using PageData::Page;
using PageData::PageIterator;
using PageData::PrintDataController;
using PageData::PrintLayoutInfo;
using PrintOptionAttribute::Chromaticity;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::PCL6TypeInfo;
using PrintOptionAttribute::PDLType;
using PrintOptionAttribute::Resolution;

namespace {

// This floor wins over kBandBytes: rows wider than 4096 bytes still get 64 rows per band, so such
// a band takes more than 262144 bytes.
constexpr uint32_t kMinBandHeight = 64;
constexpr uint32_t kNotifyStep = 100000;
// One band of 24-bit rows of the source width holds at most this much.
constexpr uint32_t kBandBytes = 262144;
constexpr uint16_t kDefaultResolution = 600;
constexpr uint8_t kROP3SourceCopy = 252;

// Bytes of one row of `width` pixels of `bitsPerPixel`, padded to 4 bytes.
uint64_t AlignedRowBytes(uint32_t width, uint32_t bitsPerPixel) {
    // Widening to 64 bits first keeps a large width from wrapping in the multiplication. 101
    // pixels of 24 bits are 2424 bits; (2424 + 31) / 32 gives 76 words, so 304 bytes instead of
    // the bare 303.
    return (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
}

// Takes 64 bits so that unsigned sizes and computed sums arrive uncut and can be tested before the
// cast to 16 bits.
bool FitsUInt16(int64_t value) {
    return value >= 0 && value <= 0xFFFF;
}

bool FitsSInt16(int64_t value) {
    return value >= -32768 && value <= 32767;
}

// For these two rotations the destination's width and height trade places, because the image is
// declared in the source's orientation and turned by the page rotation.
bool IsQuarterTurned(const PageData::ImageData& image) {
    return image.GetRotateMode() == PageData::ImageData::IMAGE_ROTATE_90 ||
           image.GetRotateMode() == PageData::ImageData::IMAGE_ROTATE_270;
}

// The image's size fields go out as 16-bit numbers: an image they cannot
// hold is refused instead of being cut.
bool SizesFit(uint32_t sourceWidth, uint32_t sourceHeight, int64_t destWidth, int64_t destHeight) {
    // A source side of zero is refused, while a destination side of zero passes. Callers use the
    // zero source to have an undeliverable image turned down.
    return sourceWidth > 0 && sourceHeight > 0 && FitsUInt16(sourceWidth) && FitsUInt16(sourceHeight) &&
           FitsUInt16(destWidth) && FitsUInt16(destHeight);
}

}  // namespace

// The base class is constructed before the members, so m_pDataOutput exists by the time m_util is
// built on it. m_util therefore cannot be moved ahead of the output's creation.
PCL6Composer::PCL6Composer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                           const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor)
    : IPDLComposer(options, new (std::nothrow) DataStream::OutputDataStreamLittleEndian(stream), continueFlag,
                   statusMonitor),
      m_util(m_pDataOutput),
      m_filePathTable(),
      m_nMinBandHeight(kMinBandHeight),
      m_nBandHeight(kMinBandHeight),
      m_nJPGTotalSize(0),
      m_nJPGWrittenSize(0),
      m_nNextNotifySize(0),
      m_nNotifyStep(kNotifyStep),
      m_nCurImageIndex(0),
      m_nImageCount(0),
      m_nCodedBandCapacity(0),
      m_nSeedRowCapacity(0) {}

// The output goes first, and its pointer is cleared because the base destructor still runs after
// this body and must not meet a deleted object.
PCL6Composer::~PCL6Composer() {
    delete m_pDataOutput;
    m_pDataOutput = nullptr;
    FilePathMappingTableIterator* iterator = m_filePathTable.CreateIterator();
    // The table is a member and outlives this body, so its paths stay readable while the files are
    // being deleted.
    if (iterator != nullptr) {
        while (iterator->HasNext()) PlatformDependent::DeleteFile_VPC(iterator->Next().filePath);
        DeleteIterator(iterator);
    }
}

const Page* PCL6Composer::requirePage(const IDocument* document) {
    if (document == nullptr || document->m_nDocumentType != IDocument::DOCUMENT_TYPE_PAGE) {
        VPC_LOGE("Error - Document this is not Page\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return nullptr;
    }
    // The static cast rests entirely on the type tag tested above. Callers have to stop on null,
    // and need not notify again, since the error has already been reported.
    return static_cast<const Page*>(document);
}

int PCL6Composer::getCompType() const {
    const auto* pdlType = GetOption<PDLType>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE);
    // The dynamic cast gives null for type info of another printer language, so that case and a
    // missing option share the delta-row fallback below.
    const auto* info =
        pdlType != nullptr ? dynamic_cast<const PCL6TypeInfo*>(pdlType->GetPDLTypeInfo()) : nullptr;
    return info != nullptr ? info->GetCompType() : PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW;
}

bool PCL6Composer::isColorPrint() const {
    const auto* chromaticity =
        GetOption<Chromaticity>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY);
    // A missing option counts as monochrome here. prepareToPrint and printPage refuse such a job
    // themselves, so that it does not quietly print in gray.
    return chromaticity != nullptr && chromaticity->GetValue() == Chromaticity::CHROMATICITY_COLOR;
}

// --- The frame's steps. ---

int PCL6Composer::prepareToPrint() {
    if (IPDLComposer::prepareToPrint() == 0) return 0;
    // The PJL header and the page command cannot be made without these;
    // the job is refused before anything is written.
    const auto* media = GetOption<Media>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) {
        VPC_LOGE("Error - Media is null\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    if (m_printOptionSet.Get(IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY) == nullptr) {
        VPC_LOGE("Error - Chromaticity is null\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    // The word is looked up here just to learn whether it exists; the result is not kept.
    if (PCL6CommandUtil::getPJLPaperTypeWord(*media) == nullptr) {
        VPC_LOGE("Error - media type %d has no PJL paper type\n", static_cast<int>(media->GetPaperTypeID()));
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    return 1;
}

int PCL6Composer::beginJob(uint32_t totalPageCount) {
    if (IPDLComposer::beginJob(totalPageCount) == 0) return 0;
    // Resolution is optional, unlike Media and Chromaticity: without it both axes fall back to 600
    // units per inch instead of failing the job.
    const auto* resolution =
        GetOption<Resolution>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION);
    const uint16_t unitsX =
        resolution != nullptr ? static_cast<uint16_t>(resolution->GetXResolution()) : kDefaultResolution;
    const uint16_t unitsY =
        resolution != nullptr ? static_cast<uint16_t>(resolution->GetYResolution()) : kDefaultResolution;
    // The && chain stops at the first failed write, so nothing follows a broken piece and
    // written() notifies once. The order matters: PJL has to precede the stream header, and the
    // data source is opened inside the session.
    return written(
        m_util.WriteUEL() && WritePJL() != 0 && m_util.WritePJL(m_printOptionSet, getUnCollateCopies()) &&
        m_util.CmdStartVLMPrinter() &&
        m_util.CmdBeginSession2(unitsX, unitsY, PCL6CommandUtil::eInch, PCL6CommandUtil::eErrorPage) &&
        m_util.CmdOpenDataSource1(PCL6CommandUtil::eDefaultDataSource, PCL6CommandUtil::eBinaryLowByteFirst));
}

int PCL6Composer::endJob(uint32_t totalPageCount) {
    if (IPDLComposer::endJob(totalPageCount) == 0) return 0;
    // Undoes beginJob from the inside out: the data source closes before the session that holds
    // it, and the UEL then leaves PCL XL.
    return written(m_util.CmdCloseDataSource1() && m_util.CmdEndSession1() && m_util.WriteUEL());
}

int PCL6Composer::beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    // The base step is tested first, so a document it turns down does not reach requirePage and
    // its notification. The copy count is not written here; it goes out with EndPage.
    if (IPDLComposer::beginPage(pageNo, document, copies) == 0 || requirePage(document) == nullptr) return 0;
    return written(m_util.CmdBeginPage(m_printOptionSet));
}

int PCL6Composer::endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) {
    if (IPDLComposer::endPage(pageNo, document, copies) == 0 || requirePage(document) == nullptr) return 0;
    return written(m_util.CmdEndPage(copies));
}

int PCL6Composer::printBlankPage() {
    // Skips the base steps and needs no document, so it can be called without a page at hand.
    return written(m_util.CmdBeginPage(m_printOptionSet) && m_util.CmdEndPage(1));
}

int PCL6Composer::printPage(const IDocument* document) {
    if (IPDLComposer::printPage(document) == 0) return 0;
    const Page* page = requirePage(document);
    if (page == nullptr) return 0;
    // These two checks repeat those of prepareToPrint, so the page is also refused if the options
    // are incomplete by the time it is printed.
    if (m_printOptionSet.Get(IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA) == nullptr) {
        VPC_LOGE("Error - Media is null\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    if (m_printOptionSet.Get(IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY) == nullptr) {
        VPC_LOGE("Error - Chromaticity is null\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    PageIterator* iterator = page->CreateIterator();
    if (iterator == nullptr) {
        VPC_LOGE("Error - pIterPageData is null. printPage\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    // Both numbers cover the page's data of whatever kind: the index also advances for null
    // entries and for data that is not an image. Counting images alone in one of them would skew
    // the progress.
    m_nImageCount = page->GetPageDataCount();
    m_nCurImageIndex = 0;
    int result = 1;
    // The loop ends through `result` instead of returning, so the iterator is released on cancel
    // and on failure too.
    while (result != 0 && iterator->HasNext()) {
        const IPageData* data = iterator->Next();
        ++m_nCurImageIndex;
        // Cancel is tested between entries here and between bands in writeDataUsingBanded, so a
        // long banded image does not hold it up.
        if (!isContinue()) {
            notifyCanceled();
            result = 0;
        } else if (data != nullptr && data->GetPageDataType() == IPageData::PAGEDATA_TYPE_IMAGE) {
            result = writeImageData(static_cast<const ImageData&>(*data));
        }
    }
    PageData::DeleteIterator(iterator);
    return result;
}

// --- One image. ---

int PCL6Composer::writeImageData(const ImageData& image) {
    // The range test needs the compression types to be consecutive, from delta-row (1) to
    // run-length (4). A new type in between would pass it and fall into the default of the band
    // loop's switch.
    const int type = getCompType();
    if (type < PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW || type > PCL6TypeInfo::COMPRESSIONTYPE_RLE) {
        // No image data could follow its BeginImage: refused before any of
        // the image is written.
        VPC_LOGE("ERROR compression type %d is not supported\n", type);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return 0;
    }
    const PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
    const uint32_t sourceWidth =
        layout != nullptr ? static_cast<uint32_t>(layout->GetSizeSrcImage().width) : 0;
    // Counted at 24 bits even when gray rows will be sent. A source 1000 pixels wide has 3000-byte
    // rows, and 262144 / 3000 gives 87 rows; at 2480 pixels the rows are 7440 bytes, which gives
    // 35, raised to 64. A width of zero, also used without a layout, skips the division and takes
    // 64.
    const uint64_t rowBytes = AlignedRowBytes(sourceWidth, 24);
    const uint64_t rows = rowBytes > 0 ? kBandBytes / rowBytes : 0;
    m_nBandHeight = rows > m_nMinBandHeight ? static_cast<uint32_t>(rows) : m_nMinBandHeight;
    if (writeInitImageInfo(image) == 0) return 0;
    return writeCompressedImageData(type, image);
}

// For a draw area at (100, 50) of 400 x 300 the result is (100, 50) at 0 degrees, (500, 50) at 90,
// (500, 350) at 180 and (100, 350) at 270. Other angles, and an image without layout, give the
// page origin.
VPC_POSITION PCL6Composer::getPosition(const ImageData& image) const {
    const PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
    if (layout == nullptr) {
        VPC_LOGE("ERROR pPrintLayoutInfo == VPC_NULL in getPosition\n");
        return VPC_POSITION{0, 0};
    }
    const VPC_AREA& area = layout->GetDrawArea();
    switch (image.GetRotateValue()) {
        case 0:
            return VPC_POSITION{area.x, area.y};
        case 90:
            return VPC_POSITION{area.x + area.width, area.y};
        case 180:
            return VPC_POSITION{area.x + area.width, area.y + area.height};
        case 270:
            return VPC_POSITION{area.x, area.y + area.height};
        default:
            return VPC_POSITION{0, 0};
    }
}

int PCL6Composer::writeInitImageInfo(const ImageData& image) {
    const VPC_POSITION position = getPosition(image);
    // Tested ahead of the first operator, so an image out of range leaves nothing of itself in the
    // stream.
    if (!FitsSInt16(position.x) || !FitsSInt16(position.y)) {
        VPC_LOGE("ERROR image position (%d, %d) is outside the page's 16-bit range\n", position.x,
                 position.y);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return 0;
    }
    const int type = getCompType();
    // The colour space has to match the bytes that follow. This choice, the gray flag in
    // writeBandedImage and the row size in writeDataUsingBanded must change together, or the
    // printer would read rows of the wrong length.
    const bool rgb = isColorPrint() || type == PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND ||
                     type == PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE;
    // The default CTM comes first because page origin and rotation build on the current matrix;
    // without the reset an image would inherit the placement of the one before. The origin is
    // moved before the rotation so that the turn happens about the image's own corner. The angle
    // is negated: 90 goes out as -90.
    return written(
        m_util.CmdSetDefaultCTM() &&
        m_util.CmdSetPageOrigin1(static_cast<int16_t>(position.x), static_cast<int16_t>(position.y)) &&
        m_util.CmdSetPageRotation(static_cast<int16_t>(-image.GetRotateValue())) &&
        m_util.CmdSetROP1(kROP3SourceCopy) && m_util.CmdSetCursor1(0, 0) &&
        m_util.CmdSetColorSpace1(rgb ? PCL6CommandUtil::eRGB : PCL6CommandUtil::eGray));
}

int PCL6Composer::writeCompressedImageData(int type, const ImageData& image) {
    // Both paths use the layout without testing it again, so an image that has none must end here.
    if (image.GetPrintLayoutInfo() == nullptr) return 0;
    return type == PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE ? writeWholeImage(image)
                                                            : writeBandedImage(type, image);
}

// Common end of the write chains: it turns their bool into the 1 or 0 the callers pass on. It is
// meant for stream failures; refusals of content notify with their own error instead.
int PCL6Composer::written(bool ok) {
    if (!ok) notifyOutputStreamERRORorCanceled();
    return ok ? 1 : 0;
}

int PCL6Composer::beginImage(uint32_t sourceWidth, uint32_t sourceHeight, int64_t destWidth,
                             int64_t destHeight) {
    // The destination arrives in 64 bits, so the casts below cut nothing once this test has
    // passed.
    if (!SizesFit(sourceWidth, sourceHeight, destWidth, destHeight)) {
        VPC_LOGE("ERROR image of %u x %u drawn at %lld x %lld does not fit the 16-bit image fields\n",
                 sourceWidth, sourceHeight, static_cast<long long>(destWidth),
                 static_cast<long long>(destHeight));
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return 0;
    }
    return written(
        m_util.CmdBeginImage1(PCL6CommandUtil::eDirectPixel, PCL6CommandUtil::e8Bit,
                              static_cast<uint16_t>(sourceWidth), static_cast<uint16_t>(sourceHeight),
                              static_cast<uint16_t>(destWidth), static_cast<uint16_t>(destHeight)));
}

int PCL6Composer::writeWholeImage(const ImageData& image) {
    const PrintLayoutInfo& layout = *image.GetPrintLayoutInfo();
    const uint32_t sw = static_cast<uint32_t>(layout.GetSizeSrcImage().width);
    const uint32_t sh = static_cast<uint32_t>(layout.GetSizeSrcImage().height);
    const VPC_SIZE& dest = layout.GetSizeDestImage();
    const bool turned = IsQuarterTurned(image);
    // Not cropped: the image at its destination size, in the source's
    // orientation (the page rotation turns it).
    int64_t destWidth = turned ? dest.height : dest.width;
    // With a quarter turn and a destination of 400 x 600, the image is declared as 600 wide and
    // 400 high, and the page rotation makes it 400 x 600 on paper.
    int64_t destHeight = turned ? dest.width : dest.height;
    // Cropped: the whole source is drawn at the layout's scale, shifted so
    // that the crop area starts at the image position, and clipped to the
    // scaled crop area (cx, cy, cx + cw, cy + ch).
    const bool cropped = image.IsCropping();
    // cw and ch keep the destination size even when the crop branch replaces destWidth and
    // destHeight, since they describe the visible part and not the whole drawn source.
    int64_t cx = 0, cy = 0, cw = destWidth, ch = destHeight;
    if (cropped) {
        // Example without a turn: source 2000 x 1000, scale 0.5, crop at (400, 200), destination
        // 500 x 300. Then cx, cy are 200, 100 and the source is drawn at 1000 x 500. The origin
        // moves by (-200, -100), and the clip runs from (200, 100) to (700, 400).
        const double scale = layout.GetScaleRate();
        const VPC_AREA crop = image.GetPreRotateCropArea();
        cx = static_cast<int64_t>(crop.x * scale);
        cy = static_cast<int64_t>(crop.y * scale);
        destWidth = static_cast<int64_t>(sw * scale);
        destHeight = static_cast<int64_t>(sh * scale);
    }
    // The offsets go out as 16-bit numbers: a crop they cannot hold is
    // refused instead of being cut, before anything of the image is written.
    if (!FitsSInt16(-cx) || !FitsSInt16(-cy) || !FitsSInt16(cx + cw) || !FitsSInt16(cy + ch)) {
        VPC_LOGE("ERROR crop offset (%lld, %lld) does not fit the 16-bit page fields\n",
                 static_cast<long long>(cx), static_cast<long long>(cy));
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return 0;
    }
    // beginImage is called here for its refusal: it repeats the test, logs, notifies and answers
    // 0. Testing this early keeps the clip operators of an oversized image out of the stream.
    if (!SizesFit(sw, sh, destWidth, destHeight)) return beginImage(sw, sh, destWidth, destHeight);
    // The operators are written while this expression is evaluated. The origin shift comes first,
    // so the clip rectangle is given in shifted coordinates. An uncropped image sets the clip to
    // the page, because the clip rectangle of an earlier cropped image would otherwise stay in
    // force.
    const bool clipped =
        cropped ? m_util.CmdSetPageOrigin1(static_cast<int16_t>(-cx), static_cast<int16_t>(-cy)) &&
                      m_util.CmdSetClipMode1(PCL6CommandUtil::eNonZeroWinding) &&
                      m_util.CmdSetClipRectangle(static_cast<int16_t>(cx), static_cast<int16_t>(cy),
                                                 static_cast<int16_t>(cx + cw), static_cast<int16_t>(cy + ch))
                : m_util.CmdSetClipToPage();
    // A clip operator starts a new path, which leaves no current cursor:
    // the image needs it again, at the (shifted) origin.
    if (written(clipped && m_util.CmdSetCursor1(0, 0)) == 0 ||
        beginImage(sw, sh, destWidth, destHeight) == 0 || !writeFullImageJPG(image, sh))
        return 0;
    // Reached only after the JPEG has gone out. On failure the image stays open, and the 0 ends
    // the page.
    return written(m_util.CmdEndImage1());
}

int PCL6Composer::writeBandedImage(int type, const ImageData& image) {
    PrintDataController controller;
    // Lives on the stack for this one image, and has to be opened and initialised, in that order,
    // before it is asked for sizes or rows.
    if (controller.OpenData(image, m_printOptionSet) != 0) {
        VPC_LOGE("ERROR pTempBuffer == error PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE \n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE);
        return 0;
    }
    // Band JPEGs take RGB rows even in a monochrome job; the delta-row and run-length types take
    // gray ones there.
    const int gray = type != PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND && !isColorPrint() ? 1 : 0;
    const int init = controller.InitData(image, 0, 1, gray);
    if (init != 0) {
        VPC_LOGE("%s", init == 2 ? "ERROR pTempBuffer == Out of memory \n"
                                 : "ERROR pTempBuffer == error PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS \n");
        notifyError(PrintDataController::ErrorTypeOf(init));
        return 0;
    }
    // The rows as the controller will really deliver them: cropped to what
    // of the crop lies on the image, scaled by the raw delivery's own test.
    uint32_t width = 0;
    uint32_t height = 0;
    // A failed query becomes 0 x 0, which beginImage refuses, so this case needs no error branch
    // of its own.
    if (!controller.GetRawDeliverySize(image, width, height)) width = height = 0;
    const VPC_SIZE& dest = image.GetPrintLayoutInfo()->GetSizeDestImage();
    const bool turned = IsQuarterTurned(image);
    if (beginImage(width, height, turned ? dest.height : dest.width, turned ? dest.width : dest.height) ==
            0 ||
        writeDataUsingBanded(type, image, width, height, controller) == 0)
        return 0;
    return written(m_util.CmdEndImage1());
}

int PCL6Composer::writeDataUsingBanded(int type, const ImageData& image, uint32_t width, uint32_t height,
                                       PrintDataController& controller) {
    const bool rgb = isColorPrint() || type == PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND;
    // width is the delivered width, which can be smaller than the source width used for the band
    // height. The band then needs less memory than planned.
    const uint64_t rowBytes = AlignedRowBytes(width, rgb ? 24 : 8);
    const uint64_t bandBytes = rowBytes * m_nBandHeight;
    // Cleared: the controller fills only each row's pixels, and the padding
    // up to the row size is compressed and sent with them.
    std::unique_ptr<unsigned char[]> band(
        bandBytes <= UINT32_MAX ? new (std::nothrow) unsigned char[bandBytes]() : nullptr);
    if (band == nullptr) {
        VPC_LOGE("ERROR band buffer of %llu bytes == Out of memory \n",
                 static_cast<unsigned long long>(bandBytes));
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    // With 200 rows and a band height of 87, the loop asks for 87, 87 and 26 rows. It advances by
    // the rows received, so a short read just makes the next block start earlier.
    uint32_t start = 0;
    while (start < height) {
        // A cancel from another thread stops the image at the next band, as
        // the frame buffer stops the other raster composers' pages.
        if (!isContinue()) {
            notifyCanceled();
            return 0;
        }
        const uint32_t asked = height - start < m_nBandHeight ? height - start : m_nBandHeight;
        uint32_t got = 0;
        const int read = controller.ExtractImageToRGBRawData(image, start, asked, band.get(), got);
        if (read != 0) {
            VPC_LOGE("%s", read == 1   ? "ERROR pSrcBandData == error \n"
                           : read == 2 ? "ERROR pSrcBandData == Out of memory \n"
                                       : "ERROR pSrcBandData == error - default - else \n");
            notifyError(PrintDataController::ErrorTypeOf(read));
            return 0;
        }
        // A read that delivers no rows while rows remain would repeat for
        // ever; one that claims more rows than asked has not filled them.
        if (got == 0 || got > asked) {
            VPC_LOGE("ERROR band read gave %u rows of %u at row %u of %u\n", got, asked, start, height);
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
            return 0;
        }
        const uint32_t bytesPerRow = static_cast<uint32_t>(rowBytes);
        // This local hides the written() method until the end of the loop body.
        int written = 0;
        switch (type) {
            case PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW:
                written = writeBandedDeltaRow(band.get(), bytesPerRow, got, start);
                break;
            case PCL6TypeInfo::COMPRESSIONTYPE_JPEG_BAND:
                written = writeBandedJPG(band.get(), bytesPerRow, width, got, start);
                break;
            // Stands for run-length coding: writeImageData has refused unknown types, and the
            // whole-image type takes the other path.
            default:
                written = writeBandedRLE(band.get(), bytesPerRow, got, start);
                break;
        }
        if (written == 0) return 0;
        // Reported before start advances, so the figure covers the rows ahead of this band: with
        // two bands of 100 rows it is 0 and then 50 percent.
        notifyCurPageStatus(start, height);
        start += got;
    }
    return 1;
}

bool PCL6Composer::reserveScratch(std::unique_ptr<unsigned char[]>& buffer, uint64_t& capacity,
                                  uint64_t size) {
    // A larger buffer is kept as it is, so the coders must go by their own lengths and not by the
    // capacity.
    if (size <= capacity && buffer != nullptr) return true;
    // The old memory is freed before the new is requested, so the two are not held at once; the
    // old contents are lost. Zeroing the capacity keeps the pair consistent if the allocation
    // fails, and the next call starts afresh.
    buffer.reset();
    capacity = 0;
    if (size > UINT32_MAX) return false;
    buffer.reset(new (std::nothrow) unsigned char[size]);
    if (buffer == nullptr) return false;
    capacity = size;
    return true;
}

int PCL6Composer::writeBandBlock(uint32_t startLine, uint32_t rowCount,
                                 PCL6CommandUtil::enumCompressMode compression, const unsigned char* data,
                                 uint32_t length) {
    // The casts lose nothing, as beginImage has refused images of more than 65535 rows. The length
    // must be exactly that of the data, because the printer resumes reading operators right after
    // that many bytes.
    return written(m_util.CmdReadImage1(static_cast<uint16_t>(startLine), static_cast<uint16_t>(rowCount),
                                        compression) &&
                   m_util.WriteEmbeddedDataLength(length) && m_util.WriteDataStream(data, length));
}

int PCL6Composer::writeBandedRLE(const unsigned char* rows, uint32_t rowBytes, uint32_t rowCount,
                                 uint32_t startLine) {
    // The band is coded as one stretch of bytes, row padding included, so a run may continue from
    // one row into the next.
    const uint64_t length = uint64_t(rowBytes) * rowCount;
    const int64_t worst = RLEConvertWorstCaseSize(static_cast<long>(length));
    // The worst case is reserved up front because the coded length is known only afterwards, and
    // data that does not repeat can grow under run-length coding.
    if (worst <= 0 || !reserveScratch(m_pCodedBand, m_nCodedBandCapacity, static_cast<uint64_t>(worst))) {
        VPC_LOGE("ERROR RLE buffer == Out of memory \n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    long coded = 0;
    if (RLEConvert(rows, static_cast<long>(length), &coded, m_pCodedBand.get()) != 1) {
        VPC_LOGE("ERROR RLEConvert == error \n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return 0;
    }
    return writeBandBlock(startLine, rowCount, PCL6CommandUtil::eRLECompression, m_pCodedBand.get(),
                          static_cast<uint32_t>(coded));
}

int PCL6Composer::writeBandedDeltaRow(const unsigned char* rows, uint32_t rowBytes, uint32_t rowCount,
                                      uint32_t startLine) {
    const uint64_t length = uint64_t(rowBytes) * rowCount;
    const int64_t worst =
        DeltaRowCompressionWorstCaseSize(static_cast<long>(length), static_cast<long>(rowBytes));
    if (worst <= 0) {
        // Rows wider than the coder's 16-bit row counts can take.
        VPC_LOGE("ERROR DeltaRowCompression == error, rows of %u bytes \n", rowBytes);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return 0;
    }
    // The two buffers grow separately: the first follows the worst case for a whole band, the
    // second needs one row. Both keep bytes from earlier use, which is why the seed row is cleared
    // below.
    if (!reserveScratch(m_pCodedBand, m_nCodedBandCapacity, static_cast<uint64_t>(worst)) ||
        !reserveScratch(m_pSeedRow, m_nSeedRowCapacity, rowBytes)) {
        VPC_LOGE("ERROR DeltaRow buffer == Out of memory \n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    // Every band starts from a zero seed row, as the printer starts each
    // ReadImage block.
    std::fill(m_pSeedRow.get(), m_pSeedRow.get() + rowBytes, 0);
    long coded = 0;
    // Takes the row size besides the total length, since each row is coded as its differences from
    // the row above it.
    if (DeltaRowCompression(rows, static_cast<long>(length), static_cast<long>(rowBytes), m_pCodedBand.get(),
                            &coded, m_pSeedRow.get()) != 1) {
        VPC_LOGE("ERROR DeltaRowCompression == error \n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return 0;
    }
    // Sends the coded length, not the reserved worst case, so no leftover scratch bytes reach the
    // printer.
    return writeBandBlock(startLine, rowCount, PCL6CommandUtil::eDeltaRowCompression, m_pCodedBand.get(),
                          static_cast<uint32_t>(coded));
}

void PCL6Composer::notifyCurPageStatus(uint32_t rowsDone, uint32_t rowsTotal) {
    // Guards the division. The double arithmetic matters as well: in integers, 50 of 200 rows
    // would divide to 0 instead of giving 25 percent.
    if (rowsTotal == 0) return;
    notifyImageProgress(static_cast<uint32_t>(static_cast<double>(rowsDone) / rowsTotal * 100.0));
}

void PCL6Composer::notifyImageProgress(uint32_t percent) {
    // Without a printPage run that set the count there is nothing to share the percentage over, so
    // no progress is sent.
    if (m_nImageCount == 0) return;
    // The images before this one count whole, this one by its share.
    const uint32_t before = m_nCurImageIndex > 0 ? m_nCurImageIndex - 1 : 0;
    // With 4 entries on the page, the third one at 50 percent gives 50 / 4 + 2 / 4 * 100 = 62.5,
    // which is reported as 62.
    const double value =
        static_cast<double>(percent) / m_nImageCount + static_cast<double>(before) / m_nImageCount * 100.0;
    notify(IPrintingStatusMonitor::PRINTING_STATUSTYPE_PROGRESS, static_cast<long>(value));
}

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
