#include "composer/pagedata/ImageData.h"

namespace VelmoraPDLComposer {
namespace PageData {

namespace {

// a - b - c as a 32-bit wrapping difference, so that no operand can make
// the arithmetic overflow.
int32_t Difference32(int32_t a, int32_t b, int32_t c) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b) -
                                static_cast<uint32_t>(c));
}

}  // namespace

ImageData::ImageData(Enum_ImageDataType type, const VPC_AREA* rotatedCropArea,
                     Enum_ImageRotateMode rotateMode)
    : IPageData(PAGEDATA_TYPE_IMAGE),
      m_nImageDataType(type),
      m_pPrintLayoutInfo(nullptr),
      m_nCropping(rotatedCropArea != nullptr ? 1 : 0),
      m_nRotateMode(rotateMode),
      m_nOutputMode(1),
      m_rotatedCropArea(rotatedCropArea != nullptr ? *rotatedCropArea : VPC_AREA{0, 0, 0, 0}) {}

ImageData::ImageData(const ImageData& other)
    : IPageData(other),
      m_nImageDataType(other.m_nImageDataType),
      m_pPrintLayoutInfo(other.m_pPrintLayoutInfo != nullptr ? other.m_pPrintLayoutInfo->CopyAlloc()
                                                             : nullptr),
      m_nCropping(other.m_nCropping),
      m_nRotateMode(other.m_nRotateMode),
      m_nOutputMode(other.m_nOutputMode),
      m_rotatedCropArea(other.m_rotatedCropArea) {}

ImageData::~ImageData() {
    if (m_pPrintLayoutInfo != nullptr) m_pPrintLayoutInfo->ReleaseAlloc();
}

bool ImageData::SetPrintLayoutInfo(const PrintLayoutInfo& info) {
    if (&info == m_pPrintLayoutInfo) return true;
    PrintLayoutInfo* copy = info.CopyAlloc();
    if (copy == nullptr) return false;
    if (m_pPrintLayoutInfo != nullptr) m_pPrintLayoutInfo->ReleaseAlloc();
    m_pPrintLayoutInfo = copy;
    return true;
}

int32_t ImageData::GetRotateValue() const {
    switch (m_nRotateMode) {
        case IMAGE_ROTATE_90:
        case IMAGE_ROTATE_180:
        case IMAGE_ROTATE_270:
            return m_nRotateMode;
        default:
            return 0;
    }
}

void ImageData::RotatePlus90() {
    switch (m_nRotateMode) {
        case IMAGE_ROTATE_0:
            m_nRotateMode = IMAGE_ROTATE_90;
            break;
        case IMAGE_ROTATE_90:
            m_nRotateMode = IMAGE_ROTATE_180;
            break;
        case IMAGE_ROTATE_180:
            m_nRotateMode = IMAGE_ROTATE_270;
            break;
        default:
            m_nRotateMode = IMAGE_ROTATE_0;
            break;
    }
}

VPC_AREA ImageData::GetPreRotateCropArea() const {
    VPC_SIZE source = {0, 0};
    if (m_pPrintLayoutInfo != nullptr) source = m_pPrintLayoutInfo->GetSizeSrcImage();
    const VPC_AREA& r = m_rotatedCropArea;
    switch (m_nRotateMode) {
        case IMAGE_ROTATE_90:
            return {r.y, Difference32(source.height, r.x, r.width), r.height, r.width};
        case IMAGE_ROTATE_180:
            return {Difference32(source.width, r.x, r.width), Difference32(source.height, r.y, r.height),
                    r.width, r.height};
        case IMAGE_ROTATE_270:
            return {Difference32(source.width, r.y, r.height), r.x, r.height, r.width};
        default:
            return r;
    }
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
