// An image whose pixel rows sit in the caller's memory: rows of the given
// colour space, 8 bits a channel, each row padded to a multiple of 4 bytes.
// The object only points at the pixels; the caller keeps them alive for the
// whole job.
//
// Each BufferImageData names itself by a class-wide counter that every
// construction (copies included) raises, so the key is that of the newest
// object at the moment it is asked for.
#pragma once

#include <cstdint>

#include "composer/common/VPCTypes.h"
#include "composer/common/VPC_String.h"
#include "composer/pagedata/ImageData.h"

namespace VelmoraPDLComposer {
namespace PageData {

class BufferImageData : public ImageData {
  public:
    // The image library's colour-space numbers.
    enum ColorSpace : int32_t {
        COLORSPACE_UNKNOWN = 0,
        COLORSPACE_INDEXED = 1,
        COLORSPACE_GRAY = 2,
        COLORSPACE_GRAYALPHA = 3,
        COLORSPACE_RGB = 4,
        COLORSPACE_BGR = 5,
        COLORSPACE_RGBA = 6,
        COLORSPACE_BGRA = 7,
        COLORSPACE_BW = 8,
    };

    // The bits per pixel follow from the colour space (setBitCount); for a
    // colour space the rule does not cover they are 0, which makes
    // GetImageInfo answer false.
    BufferImageData(const unsigned char* pixels, uint32_t size, uint32_t width, uint32_t height,
                    ColorSpace colorSpace, Enum_ImageRotateMode rotateMode);
    BufferImageData(const unsigned char* pixels, uint32_t size, uint32_t width, uint32_t height,
                    ColorSpace colorSpace, const VPC_AREA& rotatedCropArea, Enum_ImageRotateMode rotateMode);
    BufferImageData(const BufferImageData& other);
    ~BufferImageData() override = default;
    BufferImageData* CopyAlloc() const override;
    void ReleaseAlloc() override;

    // "BufferImageData-" and the class-wide counter's current value.
    Common::Util::VPC_String GetIDString() const override;
    // True when the pixels, width, height and bits per pixel are all non-zero.
    bool GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) const override;

    const unsigned char* GetPixels() const { return m_pPixels; }
    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }
    uint32_t GetSize() const { return m_nSize; }
    uint32_t GetBitCount() const { return m_nBitCount; }
    ColorSpace GetColorSpace() const { return m_nColorSpace; }
    // Points at other pixels; the size and colour space stay.
    void SetPixels(const unsigned char* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    // Bits per pixel from the colour space: 0 gives 0; indexed and gray 8;
    // gray with alpha 16; RGB and BGR 24; RGBA and BGRA 32. Any other colour
    // space leaves the value as it is.
    void setBitCount();

  private:
    // Both public constructors: cropped to `rotatedCropArea` unless it is null.
    BufferImageData(const unsigned char* pixels, uint32_t size, uint32_t width, uint32_t height,
                    ColorSpace colorSpace, const VPC_AREA* rotatedCropArea, Enum_ImageRotateMode rotateMode);

    const unsigned char* m_pPixels;  // the caller's rows, not owned
    uint32_t m_nSize;                // bytes at m_pPixels
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    ColorSpace m_nColorSpace;
    uint32_t m_nBitCount;  // bits per pixel

    static uint32_t m_nBufferImageNo;  // raised by every construction, never lowered
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
