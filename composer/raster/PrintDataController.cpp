#include "composer/raster/PrintDataController.h"

#include <new>

#include "composer/common/NativeLog.h"
#include "composer/pagedata/CustomImageData.h"

namespace VelmoraPDLComposer {
namespace PageData {

using PageDataController::ImageController;

namespace {

constexpr int32_t kNoKind = 0;
// A kind without a class of its own: nothing to open.
constexpr int32_t kNothingToOpen = 3;

bool IsReaderKind(int32_t kind) {
    return kind == ImageData::IMAGEDATA_TYPE_FILE || kind == ImageData::IMAGEDATA_TYPE_BUFFER;
}

// Bytes of one 24-bit row of `width` pixels, 4-byte aligned.
uint64_t Row24Bytes(int32_t width) {
    const uint64_t w = width > 0 ? uint64_t(width) : 0;
    return (w * 24 + 31) / 32 * 4;
}

}  // namespace

PrintDataController::PrintDataController()
    : m_nImageDataType(kNoKind), m_pImageController(nullptr), m_pCustomController(nullptr) {}

PrintDataController::~PrintDataController() {
    delete m_pImageController;
    m_pImageController = nullptr;
}

int PrintDataController::OpenData(const ImageData& image, PrintOptionSet& options) {
    const int32_t kind = image.GetImageDataType();
    if (IsReaderKind(kind)) {
        delete m_pImageController;
        m_pImageController = new (std::nothrow) ImageController(options);
        if (m_pImageController == nullptr) {
            VPC_LOGE("ERROR - ImageController * pImageController = new ImageController\n");
            m_nImageDataType = kNoKind;
            return 2;
        }
        m_nImageDataType = kind;
        return m_pImageController->OpenImage(image);
    }
    if (kind == ImageData::IMAGEDATA_TYPE_CUSTOM) {
        IImageDataController* controller =
            static_cast<const CustomImageData&>(image).GetImageDataController();
        if (controller == nullptr) {
            VPC_LOGE(
                "ERROR - ArdoMobileController * pArdoMobileController = new "
                "ArdoMobileController(rArdoImageData.GetHandle()\n");
            return 2;
        }
        m_pCustomController = controller;
        m_nImageDataType = kind;
        return 0;
    }
    return kind == kNothingToOpen ? 0 : 1;
}

int PrintDataController::InitData(const ImageData& image, int scaled, int colorOrder, int gray) {
    if (IsReaderKind(m_nImageDataType)) return m_pImageController->InitData(image, scaled, colorOrder, gray);
    if (m_nImageDataType != ImageData::IMAGEDATA_TYPE_CUSTOM) return 1;
    const uint32_t page = static_cast<const CustomImageData&>(image).GetPageNum();
    if (scaled != 1) return m_pCustomController->InitRawData(page, gray);
    const PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
    if (layout == nullptr) return 1;
    return m_pCustomController->InitScaledData(page, image.GetRotateValue(), layout->GetScaleRate(),
                                               colorOrder, layout->GetScaleRateX(), layout->GetScaleRateY());
}

int PrintDataController::GetScaledBandRaw24BitData(const ImageData& image, uint32_t sourceRow, uint32_t rows,
                                                   uint32_t bandHeight, unsigned char* buffer,
                                                   uint32_t bufferSize) {
    if (IsReaderKind(m_nImageDataType)) {
        LumImgLib::ImageInfo delivered;
        if (!m_pImageController->GetDestImageInfo(delivered)) return 1;
        if (buffer == nullptr || uint64_t(rows) * delivered.rowBytes() > bufferSize) return 1;
        return m_pImageController->GetScaledBandRaw24BitData(image, sourceRow, rows, bandHeight, buffer);
    }
    if (m_nImageDataType != ImageData::IMAGEDATA_TYPE_CUSTOM) return 1;
    const PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
    if (layout == nullptr) return 1;
    const VPC_SIZE& dest = layout->GetSizeDestImage();
    if (dest.width < 0 || dest.height < 0) return 1;
    if (buffer == nullptr || uint64_t(rows) * Row24Bytes(dest.width) > bufferSize) return 1;
    uint32_t delivered = 0;
    return m_pCustomController->ReadScaledBand(
        static_cast<const CustomImageData&>(image).GetPageNum(), static_cast<uint32_t>(dest.width),
        static_cast<uint32_t>(dest.height), sourceRow, rows, buffer, delivered);
}

int PrintDataController::ExtractImageToRGBRawData(const ImageData& image, uint32_t startRow, uint32_t rows,
                                                  unsigned char* buffer, uint32_t& rowsRead) {
    if (IsReaderKind(m_nImageDataType))
        return m_pImageController->ExtractImageToRGBRawData(startRow, rows, buffer, rowsRead);
    if (m_nImageDataType != ImageData::IMAGEDATA_TYPE_CUSTOM) return 1;
    return m_pCustomController->ReadRawData(static_cast<const CustomImageData&>(image).GetPageNum(), 0,
                                            startRow, rows, buffer, rowsRead);
}

bool PrintDataController::GetRawDeliverySize(const ImageData& image, uint32_t& width,
                                             uint32_t& height) const {
    if (IsReaderKind(m_nImageDataType)) {
        LumImgLib::ImageInfo delivered;
        if (!m_pImageController->GetDestImageInfo(delivered)) return false;
        width = delivered.width;
        height = delivered.height;
        return true;
    }
    const PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
    if (layout == nullptr) return false;
    VPC_SIZE size = layout->GetSizeSrcImage();
    if (ImageController::IsRawDeliveryScaled(image)) {
        size = layout->GetSizeDestImage();
    } else if (image.IsCropping()) {
        const VPC_AREA crop = image.GetPreRotateCropArea();
        size = {crop.width, crop.height};
    }
    width = static_cast<uint32_t>(size.width);
    height = static_cast<uint32_t>(size.height);
    return true;
}

bool PrintDataController::IsJPGFile(const ImageData& image) {
    return IsReaderKind(image.GetImageDataType()) && ImageController::IsJPGFile(image);
}

int PrintDataController::SetDocumentQuality(const ImageData& image, int quality, uint32_t width,
                                            uint32_t height, int& wholeScale, PrintOptionSet& /*options*/) {
    if (image.GetImageDataType() != ImageData::IMAGEDATA_TYPE_CUSTOM) return image.GetImageDataType();
    IImageDataController* controller = static_cast<const CustomImageData&>(image).GetImageDataController();
    if (controller == nullptr) {
        VPC_LOGE(
            "ERROR - IMAGEDATA_TYPE_CUSTOMIMAGE * pArdoMobileController = new "
            "ArdoMobileController(rArdoImageData.GetHandle()\n");
        return 2;
    }
    return controller->SetPrintQuality(quality, width, height, wholeScale);
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
