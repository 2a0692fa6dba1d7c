// One image on a page: where its pixels come from (the kind), how it is to
// be turned and cropped, and, once the layout step has run, where and at
// which scale it goes on the paper. The image owns its PrintLayoutInfo and
// copies it with itself; the kinds hold only references to pixels that the
// caller keeps alive for the whole job.
//
// The crop rectangle is given in the coordinates of the image as turned by
// the rotate mode; GetPreRotateCropArea maps it back onto the source.
#pragma once

#include <cstdint>

#include "composer/common/VPCTypes.h"
#include "composer/common/VPC_String.h"
#include "composer/pagedata/IPageData.h"
#include "composer/pagedata/PrintLayoutInfo.h"

namespace VelmoraPDLComposer {
namespace PageData {

class ImageData : public IPageData {
  public:
    enum Enum_ImageDataType : int32_t {
        IMAGEDATA_TYPE_FILE = 1,    // FileImageData
        IMAGEDATA_TYPE_BUFFER = 2,  // BufferImageData
        IMAGEDATA_TYPE_CUSTOM = 4,  // CustomImageData
    };

    // Clockwise degrees.
    enum Enum_ImageRotateMode : int32_t {
        IMAGE_ROTATE_0 = 0,
        IMAGE_ROTATE_90 = 90,
        IMAGE_ROTATE_180 = 180,
        IMAGE_ROTATE_270 = 270,
    };

    ~ImageData() override;
    // Images own their layout; copies are made by construction only.
    ImageData& operator=(const ImageData&) = delete;

    ImageData* CopyAlloc() const override = 0;
    void ReleaseAlloc() override = 0;
    // A key that names the image's source.
    virtual Common::Util::VPC_String GetIDString() const = 0;
    // The image's width, height and bits per pixel; true when the three are
    // known (they are written only then).
    virtual bool GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) const = 0;
    virtual uint32_t getPageNumber() const { return 0; }
    virtual int32_t getNumberOfPages() const { return 1; }

    bool IsCropping() const { return m_nCropping != 0; }
    const VPC_AREA& GetRotatedCropArea() const { return m_rotatedCropArea; }
    // Replaces the crop rectangle of a cropped image (the layout step cuts
    // it to the image and turns it with the image); whether the image is
    // cropped does not change.
    void SetRotatedCropArea(const VPC_AREA& area) { m_rotatedCropArea = area; }
    Enum_ImageRotateMode GetRotateMode() const { return m_nRotateMode; }
    int32_t GetOutputMode() const { return m_nOutputMode; }
    Enum_ImageDataType GetImageDataType() const { return m_nImageDataType; }
    // Borrowed; null until the layout step has set one.
    PrintLayoutInfo* GetPrintLayoutInfo() const { return m_pPrintLayoutInfo; }
    // Stores a copy of `info`; false, keeping the old one, when memory ran out.
    bool SetPrintLayoutInfo(const PrintLayoutInfo& info);

    // The rotate mode when it is 90, 180 or 270, else 0.
    int32_t GetRotateValue() const;
    // Turns the mode on by a quarter: 0, 90, 180, 270, then back to 0 (any
    // other value also gives 0).
    void RotatePlus90();
    // The crop rectangle in the coordinates of the unrotated source, whose
    // size (W, H) is the layout's source size (0 x 0 without a layout). For a
    // rotated rectangle (x, y, w, h):
    //   90: (y, H - x - w, h, w)    180: (W - x - w, H - y - h, w, h)
    //   270: (W - y - h, x, h, w)   other: (x, y, w, h)
    // The differences wrap in 32 bits rather than overflow.
    VPC_AREA GetPreRotateCropArea() const;

  protected:
    // Cropped to `rotatedCropArea`, or not cropped when it is null.
    ImageData(Enum_ImageDataType type, const VPC_AREA* rotatedCropArea, Enum_ImageRotateMode rotateMode);
    // Every field, with a copy of the layout of its own.
    ImageData(const ImageData& other);

  private:
    Enum_ImageDataType m_nImageDataType;
    PrintLayoutInfo* m_pPrintLayoutInfo;  // owned, null until the layout step
    int32_t m_nCropping;                  // 1 when a crop area was given
    Enum_ImageRotateMode m_nRotateMode;
    int32_t m_nOutputMode;       // always 1
    VPC_AREA m_rotatedCropArea;  // all 0 without cropping
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
