// An image whose pixels the embedding application supplies on demand
// through its IImageDataController, one page number per image. The
// controller is borrowed: the application keeps it alive for the whole job.
#pragma once

#include <cstdint>

#include "composer/common/VPC_String.h"
#include "composer/pagedata/IImageDataController.h"
#include "composer/pagedata/ImageData.h"

namespace VelmoraPDLComposer {
namespace PageData {

class CustomImageData : public ImageData {
  public:
    // Not rotated, not cropped.
    CustomImageData(IImageDataController* controller, uint32_t pageNumber);
    CustomImageData(const CustomImageData& other) = default;
    ~CustomImageData() override = default;
    CustomImageData* CopyAlloc() const override;
    void ReleaseAlloc() override;

    // "CustomImageData" and the decimal page number.
    Common::Util::VPC_String GetIDString() const override;
    // The controller's GetPageImageInfo for the page; true when it answers
    // non-zero. False without a controller.
    bool GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) const override;

    uint32_t GetPageNum() const { return m_nPageNumber; }
    void SetPageNum(uint32_t pageNumber) { m_nPageNumber = pageNumber; }
    IImageDataController* GetImageDataController() const { return m_pController; }

  private:
    IImageDataController* m_pController;  // the application's, borrowed
    uint32_t m_nPageNumber;
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
