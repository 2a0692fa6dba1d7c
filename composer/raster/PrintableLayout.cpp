// The layout step of the raster composers (VPL, PCL XL, PCL3GUI, FAX): the
// job's pages become sheets of placed images. Each sheet is divided into
// frames by a LayoutCalculator (an N-up grid, or as many frames of a
// template size as fit); every input page takes the next frame, every image
// of a page is scaled to fit its frame, centred, and turned by a quarter
// where the orientation asks for it; the images that share a sheet end up
// in one Page of the composer's document set. Lengths are device pixels:
// the Media option's dots times the composer's resolution factors.
//
// The frames are those of the sheet and margins as written, the same that
// the application's N-up preview shows (the frame-layout calls of the JNI
// entry run the same calculator). An image whose placement in its frame
// lies inside the raster the composer paints stays exactly there; only an
// image that would reach past the raster (a margin narrower than the
// raster's distance from the sheet edge: the VPL raster lies 50 dots inside
// the sheet, the PCL3GUI raster starts at its start position) is fitted
// into the part of its frame that lies on the raster instead, so that it
// neither leaves the page the frame buffer holds nor its own frame.
//
// A crop rectangle is cut to the image before the scale is computed, so the
// destination is sized by the rows the controllers really deliver; a crop
// that keeps nothing of the image refuses the image. When the layout turns
// a cropped image by a quarter, the crop rectangle is turned with it and
// keeps covering the same part of the picture. The direct-print composer
// has a layout step of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "composer/common/NativeLog.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/layout/LayoutCalculator.h"
#include "composer/options/LayoutOptions.h"
#include "composer/options/Media.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/PDLType.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/Page.h"
#include "composer/raster/FaxPageGeometry.h"
#include "composer/raster/PrintDataController.h"
#include "composer/raster/ResolutionFactors.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using DataStream::IPrintingStatusMonitor;
using PageData::ImageData;
using PageData::IPageData;
using PageData::Page;
using PageData::PageIterator;
using PageData::PrintDataController;
using PageData::PrintLayoutInfo;
using PrintOptionAttribute::DocumentQuality;
using PrintOptionAttribute::ImageSize;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Layout;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::NUP;
using PrintOptionAttribute::Orientation;
using PrintOptionAttribute::PDLType;

namespace {

// The N-up margin of a job without a layout option, in dots.
constexpr double kDefaultNupMargin = 50;
// The VPL raster starts this many dots inside the sheet; image offsets are
// made relative to it.
constexpr int32_t kVPLRasterInset = 50;

int32_t PdlTypeOf(const PrintOptionAttribute::PrintOptionSet& options) {
    const auto* pdl = GetOption<PDLType>(options, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE);
    return pdl != nullptr ? pdl->GetValue() : 0;
}

// Whole-number scaling is asked for, and the document quality is high by
// default, for these composers (PCL3GUI, VPL, FAX), not for PCL XL.
bool IsWholeScaleType(int32_t pdlType) {
    return pdlType == PDLType::PDLTYPE_PCL3GUI || pdlType == PDLType::PDLTYPE_VPL ||
           pdlType == PDLType::PDLTYPE_FAX;
}

// `value` cut towards zero into `out`; false when it is not a number or
// lies outside 32 bits signed.
bool ToInt32(double value, int32_t& out) {
    if (!(value >= double(INT32_MIN) && value <= double(INT32_MAX))) return false;
    out = static_cast<int32_t>(value);
    return true;
}
bool ToInt32(int64_t value, int32_t& out) {
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

// A frame's area on the sheet: its corner, and its extent across and down
// (the calculator measures a turned frame's width along the sheet's height).
bool ToFrameArea(double x, double y, double width, double height, int rotated, VPC_AREA& area) {
    return ToInt32(x, area.x) && ToInt32(y, area.y) && ToInt32(rotated != 0 ? height : width, area.width) &&
           ToInt32(rotated != 0 ? width : height, area.height);
}

// The image's width, height and bits per pixel; false when its description
// cannot be had or it has no size within 32 bits.
bool DescribeImage(const ImageData& image, uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) {
    if (!image.GetImageInfo(width, height, bitsPerPixel)) return false;
    return width != 0 && height != 0 && width <= INT32_MAX && height <= INT32_MAX;
}

// A width and height as the image's rotate mode turns them.
void TurnAsTheImage(const ImageData& image, uint32_t& width, uint32_t& height) {
    const int32_t rotation = image.GetRotateValue();
    if (rotation == ImageData::IMAGE_ROTATE_90 || rotation == ImageData::IMAGE_ROTATE_270)
        std::swap(width, height);
}

// The part of `crop` that lies on an image of width x height (both at most
// INT32_MAX); false when nothing of the image is inside it.
bool CutToImage(const VPC_AREA& crop, uint32_t width, uint32_t height, VPC_AREA& cut) {
    const int64_t left = std::max<int64_t>(crop.x, 0);
    const int64_t top = std::max<int64_t>(crop.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(crop.x) + crop.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t(crop.y) + crop.height, height);
    if (right <= left || bottom <= top) return false;
    cut = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
           static_cast<int32_t>(bottom - top)};
    return true;
}

// Turns the image a further quarter clockwise, and its crop rectangle with
// it. The crop is given on the image as its rotate mode turns it, of width x
// height; a quarter turn further the rectangle (x, y, w, h) lies at
// (height - y - h, x, h, w), over the same part of the picture. A crop that
// cannot be cut to the image is left as it is: placing the image refuses it.
void TurnPlus90(ImageData& image) {
    uint32_t width = 0, height = 0, bitsPerPixel = 0;
    VPC_AREA cut{0, 0, 0, 0};
    if (image.IsCropping() && DescribeImage(image, width, height, bitsPerPixel)) {
        TurnAsTheImage(image, width, height);
        if (CutToImage(image.GetRotatedCropArea(), width, height, cut))
            image.SetRotatedCropArea(
                {static_cast<int32_t>(height) - cut.y - cut.height, cut.x, cut.height, cut.width});
    }
    image.RotatePlus90();
}

// A rectangle on the sheet, in device pixels.
struct SheetArea {
    double x, y, width, height;
};

// Whether a draw area (made relative to the raster's corner) lies wholly on
// the raster.
bool IsOnRaster(const VPC_AREA& draw, const SheetArea& raster) {
    return draw.x >= 0 && draw.y >= 0 && double(draw.x) + draw.width <= raster.width &&
           double(draw.y) + draw.height <= raster.height;
}

// Along one axis: the part of the frame [at, at + extent) that lies on the
// raster [lo, lo + length). A frame wholly off the raster is moved onto it
// by the least distance, keeping its extent where the raster is as long.
// False when the raster has no whole pixel to give.
bool OntoRaster(int32_t at, int32_t extent, double lo, double length, int32_t& outAt, int32_t& outExtent) {
    const double first = std::ceil(lo), last = std::floor(lo + length);
    if (!(last - first >= 1)) return false;
    double from = std::max<double>(at, first), to = std::min<double>(double(at) + extent, last);
    if (to - from < 1) {
        const double kept = std::min<double>(extent, last - first);
        from = std::min(std::max<double>(at, first), last - kept);
        to = from + kept;
    }
    return ToInt32(from, outAt) && ToInt32(to - from, outExtent) && outExtent > 0;
}

}  // namespace

int IPDLComposer::composePrintableLayout(const DocumentSet& documents) {
    m_documentSet.RemoveAll();
    const auto* media = GetOption<Media>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) {
        VPC_LOGE("Error - Media is null. composePrintableLayout\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    const int32_t pdlType = PdlTypeOf(m_printOptionSet);
    const ResolutionFactors f = GetLayoutResolutionFactors(m_printOptionSet);
    const VPC_POSITION base = getStartPosBaseOnPDL();
    VPC_POSITION start{0, 0};
    if (!(f.x > 0 && f.y > 0) || !ToInt32(base.x * f.x, start.x) || !ToInt32(base.y * f.y, start.y)) {
        VPC_LOGE("Error - the page has no size at this resolution. composePrintableLayout\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }

    LayoutCalculator calculator;
    const double sheetWidth = pdlType == PDLType::PDLTYPE_FAX ? FaxPageGeometry::getFaxWidth(m_printOptionSet)
                                                              : media->GetMediaWidth() * f.x;
    const double sheetHeight = pdlType == PDLType::PDLTYPE_FAX
                                   ? FaxPageGeometry::getFaxHeight(m_printOptionSet)
                                   : media->GetMediaHeight() * f.y;
    // Where the composer's raster lies on the sheet: the draw areas are
    // made relative to its corner.
    SheetArea raster{double(start.x), double(start.y), sheetWidth, sheetHeight};
    if (pdlType == PDLType::PDLTYPE_FAX) {
        raster = {0, 0, sheetWidth, sheetHeight};
        calculator.SetMediaSize(sheetWidth, sheetHeight, 0, 0, 0, 0);
    } else {
        if (pdlType == PDLType::PDLTYPE_VPL) {
            // In doubles: the margins come from the application as they are,
            // and one at the 32-bit limit would overflow the difference.
            raster = {start.x - (double(media->GetMarginLeft()) - kVPLRasterInset),
                      start.y - (double(media->GetMarginTop()) - kVPLRasterInset),
                      double(media->GetPrintableAreaWidth()), double(media->GetPrintableAreaHeight())};
        }
        calculator.SetMediaSize(sheetWidth, sheetHeight, media->GetMarginLeft() * f.x,
                                media->GetMarginTop() * f.y, media->GetMarginRight() * f.x,
                                media->GetMarginBottom() * f.y);
    }

    const auto* layout = GetOption<Layout>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_LAYOUT);
    const bool isTemplate = layout != nullptr && layout->GetLayoutType() == Layout::LAYOUTTYPE_IMAGESIZE;
    int framesMade = 0;
    if (isTemplate) {
        const auto* size = static_cast<const ImageSize*>(layout);
        framesMade = calculator.SetFrameSize(size->GetFrameWidth() * f.x, size->GetFrameHeight() * f.y,
                                             size->GetFrameMargin() * f.y);
    } else if (layout != nullptr && layout->GetLayoutType() == Layout::LAYOUTTYPE_NUP) {
        const auto* nup = static_cast<const NUP*>(layout);
        framesMade = calculator.SetNup(nup->GetNUPIntegerValue(), nup->GetNUPMargin() * f.y,
                                       nup->IsDirectionUpAndRight());
    } else {
        framesMade = calculator.SetNup(1, kDefaultNupMargin * f.y, 0);
    }
    if (framesMade == 0) {
        VPC_LOGE("Error - the sheet cannot be divided into frames. composePrintableLayout\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }
    const int32_t frameCount = calculator.GetFrameCntInMedia();
    // A template of which no frame fits the sheet: nothing is laid out, and
    // the application hears why the job ends.
    if (frameCount < 1) {
        VPC_LOGE("Error - no frame of the template fits the sheet. composePrintableLayout\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        return 0;
    }

    const auto* orientation =
        GetOption<Orientation>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_ORIENTATION);
    const bool landscape =
        orientation != nullptr && orientation->GetValue() == Orientation::ORIENTATION_LANDSCAPE;

    PageData::DocumentSetIterator* documentsIt = documents.CreateIterator();
    if (documentsIt == nullptr) {
        VPC_LOGE("Error - pIterPages is null. composePrintableLayout\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    std::unique_ptr<Page> sheet;
    int wholeScale = 0;
    bool qualityAsked = false;
    int32_t errorCode = 0;
    uint32_t frame = 0;
    while (errorCode == 0 && documentsIt->HasNext()) {
        const IDocument* document = documentsIt->Next();
        if (document == nullptr || document->m_nDocumentType != IDocument::DOCUMENT_TYPE_PAGE) continue;
        double fx = 0, fy = 0, fw = 0, fh = 0;
        int rotated = 0;
        if (calculator.GetFrameInfo(frame, fx, fy, fw, fh, rotated) == 0) {
            errorCode = IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL;
            break;
        }
        VPC_AREA area{0, 0, 0, 0};
        const bool areaFits = ToFrameArea(fx, fy, fw, fh, rotated, area);

        PageIterator* imagesIt = static_cast<const Page*>(document)->CreateIterator();
        if (imagesIt == nullptr) {
            errorCode = IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY;
            break;
        }
        while (errorCode == 0 && imagesIt->HasNext()) {
            const IPageData* data = imagesIt->Next();
            if (data == nullptr || data->GetPageDataType() != IPageData::PAGEDATA_TYPE_IMAGE) continue;
            ImageData* copy = static_cast<const ImageData*>(data)->CopyAlloc();
            if (copy == nullptr) {
                errorCode = IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY;
                break;
            }
            if (!isTemplate && landscape != (rotated != 0)) TurnPlus90(*copy);
            if (!qualityAsked) {
                qualityAsked = true;
                const auto* quality = GetOption<DocumentQuality>(
                    m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_DOCUMENTQUALITY);
                const bool high = quality != nullptr
                                      ? quality->GetValue() == DocumentQuality::DOCUMENTQUALITY_HIGH
                                      : IsWholeScaleType(pdlType);
                const int32_t paper = media->GetPaperSizeID();
                const bool largePaper = paper == Media::MEDIASIZE_A3 || paper == Media::MEDIASIZE_FOLIO ||
                                        paper == Media::MEDIASIZE_JISB4 || paper == Media::MEDIASIZE_TABLOID;
                const bool mediaSize =
                    largePaper && pdlType != PDLType::PDLTYPE_FAX && pdlType != PDLType::PDLTYPE_VPL;
                const double across = mediaSize ? sheetWidth : area.width;
                const double down = mediaSize ? sheetHeight : area.height;
                const uint32_t w = static_cast<uint32_t>(landscape ? across : down);
                const uint32_t h = static_cast<uint32_t>(landscape ? down : across);
                int mayStay = 0;
                PrintDataController::SetDocumentQuality(*copy, high ? 1 : 0, w, h, mayStay, m_printOptionSet);
                wholeScale = IsWholeScaleType(pdlType) && mayStay != 0 ? 1 : 0;
            }
            bool placed = areaFits && setImageInfo(start, area, *copy, wholeScale) != 0;
            // Placed where the frame puts it unless that would leave the
            // raster: then into the part of the frame on the raster.
            VPC_AREA onRaster = area;
            if (placed && !IsOnRaster(copy->GetPrintLayoutInfo()->GetDrawArea(), raster)) {
                placed =
                    OntoRaster(area.x, area.width, raster.x, raster.width, onRaster.x, onRaster.width) &&
                    OntoRaster(area.y, area.height, raster.y, raster.height, onRaster.y, onRaster.height) &&
                    setImageInfo(start, onRaster, *copy, wholeScale) != 0;
            }
            if (!placed) {
                copy->ReleaseAlloc();
                errorCode = IPrintingStatusMonitor::PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE;
                break;
            }
            if (sheet == nullptr) sheet.reset(new (std::nothrow) Page());
            const bool kept = sheet != nullptr && sheet->Add(*copy);
            copy->ReleaseAlloc();
            if (!kept) errorCode = IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY;
        }
        PageData::DeleteIterator(imagesIt);
        if (errorCode != 0) break;
        // The sheet is full: it goes to the set, and the next page starts a
        // new one. A sheet on which no image came is not kept.
        if (++frame >= static_cast<uint32_t>(frameCount)) {
            if (sheet != nullptr && !m_documentSet.Add(*sheet))
                errorCode = IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY;
            sheet.reset();
            frame = 0;
        }
    }
    PageData::DeleteIterator(documentsIt);
    if (errorCode == 0 && sheet != nullptr && !m_documentSet.Add(*sheet))
        errorCode = IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY;
    if (errorCode != 0) {
        VPC_LOGE("Error - an image could not be placed. composePrintableLayout\n");
        m_documentSet.RemoveAll();
        notifyError(static_cast<uint32_t>(errorCode));
        return 0;
    }
    return 1;
}

int IPDLComposer::setImageInfo(const VPC_POSITION& start, const VPC_AREA& frame, ImageData& image,
                               int wholeScale) {
    uint32_t width = 0, height = 0, bitsPerPixel = 0;
    if (!DescribeImage(image, width, height, bitsPerPixel)) return 0;
    if (frame.width <= 0 || frame.height <= 0) return 0;
    PrintLayoutInfo info;
    info.SetSizeSrcImage({static_cast<int32_t>(width), static_cast<int32_t>(height)});
    info.SetSrcBitCount(static_cast<int>(bitsPerPixel));

    TurnAsTheImage(image, width, height);
    // The crop as the controllers will read it: only what of it lies on the
    // (turned) image.
    VPC_AREA crop{0, 0, 0, 0};
    if (image.IsCropping()) {
        if (!CutToImage(image.GetRotatedCropArea(), width, height, crop)) return 0;
        width = static_cast<uint32_t>(crop.width);
        height = static_cast<uint32_t>(crop.height);
    }

    double scale =
        getScaleRate(static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height), width, height);
    if (wholeScale != 0) scale = std::max(1.0, std::floor(scale));
    // Each side at least one pixel: an image far thinner than its frame
    // still shows, and is not decoded for nothing.
    const int64_t destWidth = std::max<int64_t>(1, std::min<double>(frame.width, std::floor(width * scale)));
    const int64_t destHeight =
        std::max<int64_t>(1, std::min<double>(frame.height, std::floor(height * scale)));

    // Centred in the frame; the VPL raster's offsets are taken from the
    // Media option's margins.
    int64_t x = (uint32_t(frame.width) - uint32_t(destWidth)) >> 1;
    int64_t y = (uint32_t(frame.height) - uint32_t(destHeight)) >> 1;
    const auto* media = GetOption<Media>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media != nullptr && PdlTypeOf(m_printOptionSet) == PDLType::PDLTYPE_VPL) {
        x = int64_t(media->GetMarginLeft()) + (frame.width - destWidth) / 2 - kVPLRasterInset;
        y = int64_t(media->GetMarginTop()) + (frame.height - destHeight) / 2 - kVPLRasterInset;
    }
    VPC_AREA draw{0, 0, static_cast<int32_t>(destWidth), static_cast<int32_t>(destHeight)};
    if (!ToInt32(int64_t(frame.x) + x - start.x, draw.x) || !ToInt32(int64_t(frame.y) + y - start.y, draw.y))
        return 0;
    info.SetDrawArea(draw);
    info.SetStartPosOnArea({0, 0});
    info.SetSizeDestImage({draw.width, draw.height});
    info.SetScaleRate(scale);
    if (!image.SetPrintLayoutInfo(info)) return 0;
    if (image.IsCropping()) image.SetRotatedCropArea(crop);
    return 1;
}

double IPDLComposer::getScaleRate(uint32_t areaW, uint32_t areaH, uint32_t imageW, uint32_t imageH) const {
    if (imageW == 0 || imageH == 0) return 0;
    return std::min(double(areaW) / imageW, double(areaH) / imageH);
}

double IPDLComposer::getScaleRateMin(uint32_t areaW, uint32_t areaH, uint32_t imageW, uint32_t imageH) const {
    if (imageW == 0 || imageH == 0) return 0;
    return std::max(double(areaW) / imageW, double(areaH) / imageH);
}

void IPDLComposer::setCropInfo(uint32_t areaW, uint32_t areaH, uint32_t& cropW, uint32_t& cropH,
                               PrintLayoutInfo& /*layout*/) const {
    if (areaW == 0 || areaH == 0 || cropW == 0 || cropH == 0) return;
    const double rateW = double(areaW) / cropW;
    const double rateH = double(areaH) / cropH;
    if (rateW > rateH) {
        cropH -= static_cast<uint32_t>((std::floor(cropH * rateW) - areaH) / rateW);
    } else {
        cropW -= static_cast<uint32_t>((std::floor(cropW * rateH) - areaW) / rateH);
    }
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
