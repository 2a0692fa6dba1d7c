// An image read from a file: the kind the Java page-set reader makes.
#pragma once

#include <cstdint>

#include "composer/common/VPCTypes.h"
#include "composer/common/VPC_String.h"
#include "composer/pagedata/ImageData.h"

namespace VelmoraPDLComposer {
namespace PageData {

class FileImageData : public ImageData {
  public:
    FileImageData(const Common::Util::VPC_String& path, Enum_ImageRotateMode rotateMode);
    FileImageData(const Common::Util::VPC_String& path, const VPC_AREA& rotatedCropArea,
                  Enum_ImageRotateMode rotateMode);
    FileImageData(const FileImageData& other) = default;
    ~FileImageData() override = default;
    FileImageData* CopyAlloc() const override;
    void ReleaseAlloc() override;

    // The file path.
    Common::Util::VPC_String GetIDString() const override;
    // Both read the file through a short-lived image reader: its decoded
    // size and bits per pixel (false when it cannot be read), and its page
    // count (0 when it cannot be read).
    bool GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) const override;
    uint32_t getPageNumber() const override { return m_nPageNumber; }
    int32_t getNumberOfPages() const override;

    const Common::Util::VPC_String& GetFileFullPath() const { return m_strFileFullPath; }
    void SetFileFullPath(const Common::Util::VPC_String& path) { m_strFileFullPath = path; }

  private:
    Common::Util::VPC_String m_strFileFullPath;
    uint32_t m_nPageNumber;  // page of a multi-page file; 0 when made
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
