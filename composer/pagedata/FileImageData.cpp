#include "composer/pagedata/FileImageData.h"

#include <new>

#include "composer/raster/ImageController.h"

namespace VelmoraPDLComposer {
namespace PageData {

using Common::Util::VPC_String;

FileImageData::FileImageData(const VPC_String& path, Enum_ImageRotateMode rotateMode)
    : ImageData(IMAGEDATA_TYPE_FILE, nullptr, rotateMode), m_strFileFullPath(path), m_nPageNumber(0) {}

FileImageData::FileImageData(const VPC_String& path, const VPC_AREA& rotatedCropArea,
                             Enum_ImageRotateMode rotateMode)
    : ImageData(IMAGEDATA_TYPE_FILE, &rotatedCropArea, rotateMode),
      m_strFileFullPath(path),
      m_nPageNumber(0) {}

FileImageData* FileImageData::CopyAlloc() const {
    return new (std::nothrow) FileImageData(*this);
}
void FileImageData::ReleaseAlloc() {
    delete this;
}

VPC_String FileImageData::GetIDString() const {
    return m_strFileFullPath;
}

bool FileImageData::GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) const {
    return PageDataController::ImageController::GetImageInfo(*this, width, height, bitsPerPixel);
}

int32_t FileImageData::getNumberOfPages() const {
    return PageDataController::ImageController::getNumberOfPages(*this);
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
