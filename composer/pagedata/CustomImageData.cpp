#include "composer/pagedata/CustomImageData.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PageData {

using Common::Util::VPC_String;

CustomImageData::CustomImageData(IImageDataController* controller, uint32_t pageNumber)
    : ImageData(IMAGEDATA_TYPE_CUSTOM, nullptr, IMAGE_ROTATE_0),
      m_pController(controller),
      m_nPageNumber(pageNumber) {}

CustomImageData* CustomImageData::CopyAlloc() const {
    return new (std::nothrow) CustomImageData(*this);
}
void CustomImageData::ReleaseAlloc() {
    delete this;
}

VPC_String CustomImageData::GetIDString() const {
    VPC_String id("CustomImageData");
    id.AttachIntegerValue(m_nPageNumber);
    return id;
}

bool CustomImageData::GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) const {
    if (m_pController == nullptr) return false;
    uint32_t w = 0, h = 0, bpp = 0;
    if (m_pController->GetPageImageInfo(m_nPageNumber, w, h, bpp) == 0) return false;
    width = w;
    height = h;
    bitsPerPixel = bpp;
    return true;
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
