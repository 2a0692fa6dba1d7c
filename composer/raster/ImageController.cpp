#include "composer/raster/ImageController.h"

#include <memory>
#include <new>

#include "composer/common/NativeLog.h"
#include "composer/job/ImageMemoryBudget.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/raster/TemporaryImageStream.h"
#include "imagelib/codec/RawDecoder.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/FileIOStream.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/reader/ImageReader.h"
#include "imagelib/scaler/AdaptiveScaler.h"
#include "imagelib/scaler/BilinearScaler.h"

namespace VelmoraPDLComposer {
namespace PageDataController {

using LumImgLib::ImageFormat;
using LumImgLib::ImageInfo;
using LumImgLib::ImageReader;
using LumImgLib::IOStream;
using LumImgLib::SharedPtr;
using LumImgLib::Status;
using LumImgLib::StatusOk;
using PageData::BufferImageData;
using PageData::FileImageData;
using PageData::ImageData;
using PrintOptionAttribute::ColorScaleMode;
using PrintOptionAttribute::IPrintOptionAttribute;

namespace {

constexpr uint32_t kRowAlignment = 4;

// A reader over a file (kind 1) or buffer (kind 2) image, not yet
// initialised. Null for any other kind, for a file that does not open, and
// when memory ran out.
std::unique_ptr<ImageReader> MakeReader(const ImageData& image) {
    try {
        switch (image.GetImageDataType()) {
            case ImageData::IMAGEDATA_TYPE_FILE: {
                const auto& file = static_cast<const FileImageData&>(image);
                auto* fileStream = new LumImgLib::FileIOStream(file.GetFileFullPath().GetString(),
                                                               LumImgLib::FileIOStream::ModeRead, true);
                SharedPtr<IOStream> stream(fileStream);
                if (!fileStream->isOpen()) return nullptr;
                return std::unique_ptr<ImageReader>(new ImageReader(stream));
            }
            case ImageData::IMAGEDATA_TYPE_BUFFER: {
                const auto& buffer = static_cast<const BufferImageData&>(image);
                const ImageInfo info(
                    ImageFormat(static_cast<LumImgLib::ColorSpace>(buffer.GetColorSpace()), 8, kRowAlignment),
                    buffer.GetWidth(), buffer.GetHeight(), 0, 0);
                // The stream is bounded by the buffer's stated size: rows the
                // size does not cover fail to read instead of being read past
                // the caller's memory. The pixels are only ever read.
                SharedPtr<IOStream> stream(new LumImgLib::MemoryIOStream(
                    const_cast<uint8_t*>(buffer.GetPixels()), buffer.GetSize(), true, false, true));
                SharedPtr<LumImgLib::ImageDecoder> decoder(new LumImgLib::RawDecoder(stream, info));
                return std::unique_ptr<ImageReader>(new ImageReader(decoder));
            }
            default:
                return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// A reader as MakeReader gives it, initialised and on the image's page;
// null when that fails.
std::unique_ptr<ImageReader> OpenQuestionReader(const ImageData& image) {
    std::unique_ptr<ImageReader> reader = MakeReader(image);
    if (reader == nullptr || reader->init() != StatusOk) return nullptr;
    reader->setPageNumber(static_cast<uint16_t>(image.getPageNumber()));
    return reader;
}

// Half the job's image memory budget: the reader's working budget and its
// decoder's buffer limit.
uint32_t ReaderBudget() {
    return GetImageMemoryBudget() / 2;
}

}  // namespace

ImageController::ImageController(PrintOptionSet& options)
    : m_pImageReader(nullptr), m_pImageLibInit(nullptr), m_rOptionSet(options) {}

ImageController::~ImageController() {
    CloseImage();
    if (m_pImageLibInit != nullptr && *m_pImageLibInit) LumImgLib::Deinit();
    delete m_pImageLibInit;
}

int ImageController::OpenImage(const ImageData& image) {
    if (m_pImageLibInit == nullptr) m_pImageLibInit = new (std::nothrow) bool(false);
    if (m_pImageLibInit != nullptr && !*m_pImageLibInit) *m_pImageLibInit = LumImgLib::Init("", false);

    CloseImage();
    std::unique_ptr<ImageReader> reader = MakeReader(image);
    if (reader == nullptr) return 1;
    m_pImageReader = reader.release();
    if (m_pImageReader->init() != StatusOk) return 1;
    m_pImageReader->setPageNumber(static_cast<uint16_t>(image.getPageNumber()));

    const SharedPtr<LumImgLib::Scaler> scaler = CreateScaler(m_rOptionSet);
    if (!scaler) return 1;
    m_pImageReader->setScaler(scaler);
    return 0;
}

std::unique_ptr<ImageReader> ImageController::CreateReader(const ImageData& image) {
    return MakeReader(image);
}

SharedPtr<LumImgLib::Scaler> ImageController::CreateScaler(const PrintOptionSet& options) {
    const auto* mode =
        PDLComposer::GetOption<ColorScaleMode>(options, IPrintOptionAttribute::ATTRIBUTETYPE_COLORSCALEMODE);
    try {
        if (mode != nullptr && mode->GetValue() == ColorScaleMode::COLORSCALEMODE_ADAPTIVE)
            return SharedPtr<LumImgLib::Scaler>(new LumImgLib::AdaptiveScaler());
        return SharedPtr<LumImgLib::Scaler>(new LumImgLib::BilinearScaler());
    } catch (const std::bad_alloc&) {
        return SharedPtr<LumImgLib::Scaler>();
    }
}

int ImageController::InitData(const ImageData& image, int scaled, int colorOrder, int gray) {
    return scaled == 1 ? initDataToGetScaled24BitData(image, colorOrder)
                       : initDataToGetRAWRGB24Data(image, gray);
}

int ImageController::prepareReader(const ImageFormat& format) {
    m_pImageReader->setDestImageFormat(format);
    const uint32_t budget = ReaderBudget();
    m_pImageReader->workingBudget = budget;
    m_pImageReader->setDecoderBufferMaxSize(budget);
    if (m_pImageReader->isInterleaved()) {
        SharedPtr<IOStream> tmp = PDLComposer::CreateTemporaryImageStream(m_rOptionSet);
        if (tmp) m_pImageReader->setInterleavedTmpStream(tmp);
    }
    const Status policy = m_pImageReader->setImageTransformationPolicy(
        ImageReader::ImageTransformationPolicyRereadInput, SharedPtr<IOStream>());
    return policy == StatusOk ? 0 : 1;
}

int ImageController::startReading(bool scaled) {
    if (m_pImageReader->canReadScanlines()) return m_pImageReader->startReadScanlines() == StatusOk ? 0 : 1;
    if (scaled && m_pImageReader->canGetWholeImage()) {
        VPC_LOGE("Can not read Scanline or Whole image - this is support GetWholeImage\n");
    } else {
        VPC_LOGE("Can not read Scanline or Whole image\n");
    }
    return 1;
}

namespace {
bool IsReaderKind(const ImageData& image) {
    return image.GetImageDataType() == ImageData::IMAGEDATA_TYPE_FILE ||
           image.GetImageDataType() == ImageData::IMAGEDATA_TYPE_BUFFER;
}
LumImgLib::Window ToWindow(const VPC_AREA& area) {
    return {static_cast<uint32_t>(area.x), static_cast<uint32_t>(area.y), static_cast<uint32_t>(area.width),
            static_cast<uint32_t>(area.height)};
}
}  // namespace

int ImageController::initDataToGetScaled24BitData(const ImageData& image, int colorOrder) {
    if (m_pImageReader == nullptr || !IsReaderKind(image)) return 1;
    const PageData::PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
    if (layout == nullptr) return 1;
    const ImageFormat format(colorOrder == 1 ? LumImgLib::ColorSpaceRGB : LumImgLib::ColorSpaceBGR, 8,
                             kRowAlignment);
    if (prepareReader(format) != 0) return 1;
    const VPC_SIZE& dest = layout->GetSizeDestImage();
    m_pImageReader->setScale(static_cast<uint32_t>(dest.width), static_cast<uint32_t>(dest.height));
    m_pImageReader->setRotation(static_cast<LumImgLib::Rotation>(image.GetRotateValue()));
    if (image.IsCropping()) m_pImageReader->setImageCrop(ToWindow(image.GetPreRotateCropArea()));
    // A turned image is walked again for every band: with a temporary
    // folder the decoder may keep what it decoded there for the later walks.
    if (image.GetRotateValue() != ImageData::IMAGE_ROTATE_0) {
        const SharedPtr<IOStream> reread = PDLComposer::CreateRereadImageStream(m_rOptionSet);
        if (reread) m_pImageReader->setRereadTmpStream(reread);
    }
    return startReading(true);
}

bool ImageController::IsRawDeliveryScaled(const ImageData& image) {
    const PageData::PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
    if (layout == nullptr) return false;
    const uint32_t sw = static_cast<uint32_t>(layout->GetSizeSrcImage().width);
    const uint32_t sh = static_cast<uint32_t>(layout->GetSizeSrcImage().height);
    const uint32_t dw = static_cast<uint32_t>(layout->GetSizeDestImage().width);
    const uint32_t dh = static_cast<uint32_t>(layout->GetSizeDestImage().height);
    if (!(dh < sh && dw < sw)) return false;
    if (!image.IsCropping()) return true;
    const VPC_AREA crop = image.GetPreRotateCropArea();
    return static_cast<uint32_t>(crop.width) > dh && static_cast<uint32_t>(crop.height) > dw;
}

int ImageController::initDataToGetRAWRGB24Data(const ImageData& image, int gray) {
    if (m_pImageReader == nullptr || !IsReaderKind(image)) return 1;
    const ImageFormat format(gray == 1 ? LumImgLib::ColorSpaceGray : LumImgLib::ColorSpaceRGB, 8,
                             kRowAlignment);
    if (image.IsCropping()) m_pImageReader->setImageCrop(ToWindow(image.GetPreRotateCropArea()));
    if (IsRawDeliveryScaled(image)) {
        const VPC_SIZE& dest = image.GetPrintLayoutInfo()->GetSizeDestImage();
        m_pImageReader->setScale(static_cast<uint32_t>(dest.width), static_cast<uint32_t>(dest.height));
    }
    if (prepareReader(format) != 0) return 1;
    return startReading(false);
}

int ImageController::GetScaledBandRaw24BitData(const ImageData& image, uint32_t /*sourceRow*/, uint32_t rows,
                                               uint32_t /*bandHeight*/, unsigned char* buffer) {
    if (m_pImageReader == nullptr || !IsReaderKind(image)) return 1;
    uint32_t count = 0;
    if (m_pImageReader->readScanlines(buffer, rows, count) != StatusOk) {
        VPC_LOGE("IMAGECONTROLLER_ERROR");
        return 1;
    }
    return 0;
}

int ImageController::ExtractImageToRGBRawData(uint32_t /*startRow*/, uint32_t rows, unsigned char* buffer,
                                              uint32_t& rowsRead) {
    if (m_pImageReader == nullptr) return 1;
    uint32_t count = 0;
    if (m_pImageReader->readScanlines(buffer, rows, count) != StatusOk) return 1;
    rowsRead = count;
    return 0;
}

void ImageController::CloseImage() {
    if (m_pImageReader == nullptr) return;
    m_pImageReader->finish();
    delete m_pImageReader;
    m_pImageReader = nullptr;
}

bool ImageController::GetDestImageInfo(ImageInfo& info) const {
    if (m_pImageReader == nullptr) return false;
    info = m_pImageReader->getDestImageInfo();
    return true;
}

// --- Questions about an image ---

bool ImageController::GetImageInfo(const ImageData& image, uint32_t& width, uint32_t& height,
                                   uint32_t& bitsPerPixel) {
    std::unique_ptr<ImageReader> reader = OpenQuestionReader(image);
    if (reader == nullptr) return false;
    reader->startReadScanlines();
    const ImageInfo dest = reader->getDestImageInfo();
    width = dest.width;
    height = dest.height;
    const bool known =
        dest.colorSpace >= LumImgLib::ColorSpaceIndexed && dest.colorSpace <= LumImgLib::ColorSpaceBW;
    bitsPerPixel = known ? 8 * LumImgLib::GetChannels(dest.colorSpace) : 0;
    reader->finish();
    return true;
}

int ImageController::getNumberOfPages(const ImageData& image) {
    if (image.GetImageDataType() != ImageData::IMAGEDATA_TYPE_FILE) return 0;
    std::unique_ptr<ImageReader> reader = MakeReader(image);
    if (reader == nullptr || reader->init() != StatusOk) return 0;
    const int pages = reader->getNumberOfPages();
    reader->finish();
    return pages;
}

bool ImageController::IsJPGFile(const ImageData& image) {
    std::unique_ptr<ImageReader> reader = OpenQuestionReader(image);
    if (reader == nullptr) return false;
    bool answer = false;
    if (reader->getMimeType() == "image/jpeg") {
        if (reader->setImageTransformationPolicy(ImageReader::ImageTransformationPolicyDisabled,
                                                 SharedPtr<IOStream>()) != StatusOk) {
            VPC_LOGE(
                "IsJPGFile : Try to check this API : "
                "p_image_reader->setImageTransformationPolicy(image_transformation_policy) != "
                "LumImgLib::StatusOk \n");
        }
        if (!reader->canReadScanlines()) {
            VPC_LOGE("IsJPGFile : Can not read Scanline or Whole image\n");
        } else if (reader->startReadScanlines() != StatusOk) {
            VPC_LOGE("IsJPGFile : p_image_reader->canReadScanlines()\n");
        } else {
            answer = true;
        }
    }
    reader->finish();
    return answer;
}

}  // namespace PageDataController
}  // namespace VelmoraPDLComposer
