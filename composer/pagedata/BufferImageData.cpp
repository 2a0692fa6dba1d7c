#include "composer/pagedata/BufferImageData.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PageData {

using Common::Util::VPC_String;

uint32_t BufferImageData::m_nBufferImageNo = 0;

BufferImageData::BufferImageData(const unsigned char* pixels, uint32_t size, uint32_t width, uint32_t height,
                                 ColorSpace colorSpace, Enum_ImageRotateMode rotateMode)
    : BufferImageData(pixels, size, width, height, colorSpace, nullptr, rotateMode) {}

BufferImageData::BufferImageData(const unsigned char* pixels, uint32_t size, uint32_t width, uint32_t height,
                                 ColorSpace colorSpace, const VPC_AREA& rotatedCropArea,
                                 Enum_ImageRotateMode rotateMode)
    : BufferImageData(pixels, size, width, height, colorSpace, &rotatedCropArea, rotateMode) {}

BufferImageData::BufferImageData(const unsigned char* pixels, uint32_t size, uint32_t width, uint32_t height,
                                 ColorSpace colorSpace, const VPC_AREA* rotatedCropArea,
                                 Enum_ImageRotateMode rotateMode)
    : ImageData(IMAGEDATA_TYPE_BUFFER, rotatedCropArea, rotateMode),
      m_pPixels(pixels),
      m_nSize(size),
      m_nWidth(width),
      m_nHeight(height),
      m_nColorSpace(colorSpace),
      m_nBitCount(0) {
    setBitCount();
    ++m_nBufferImageNo;
}

BufferImageData::BufferImageData(const BufferImageData& other)
    : ImageData(other),
      m_pPixels(other.m_pPixels),
      m_nSize(other.m_nSize),
      m_nWidth(other.m_nWidth),
      m_nHeight(other.m_nHeight),
      m_nColorSpace(other.m_nColorSpace),
      m_nBitCount(other.m_nBitCount) {
    ++m_nBufferImageNo;
}

BufferImageData* BufferImageData::CopyAlloc() const {
    return new (std::nothrow) BufferImageData(*this);
}
void BufferImageData::ReleaseAlloc() {
    delete this;
}

VPC_String BufferImageData::GetIDString() const {
    VPC_String id("BufferImageData-");
    id.AttachIntegerValue(m_nBufferImageNo);
    return id;
}

bool BufferImageData::GetImageInfo(uint32_t& width, uint32_t& height, uint32_t& bitsPerPixel) const {
    if (m_pPixels == nullptr || m_nWidth == 0 || m_nHeight == 0 || m_nBitCount == 0) return false;
    width = m_nWidth;
    height = m_nHeight;
    bitsPerPixel = m_nBitCount;
    return true;
}

void BufferImageData::SetPixels(const unsigned char* pixels, uint32_t width, uint32_t height,
                                uint32_t bitsPerPixel) {
    m_pPixels = pixels;
    m_nWidth = width;
    m_nHeight = height;
    m_nBitCount = bitsPerPixel;
}

void BufferImageData::setBitCount() {
    switch (m_nColorSpace) {
        case COLORSPACE_UNKNOWN:
            m_nBitCount = 0;
            break;
        case COLORSPACE_INDEXED:
        case COLORSPACE_GRAY:
            m_nBitCount = 8;
            break;
        case COLORSPACE_GRAYALPHA:
            m_nBitCount = 16;
            break;
        case COLORSPACE_RGB:
        case COLORSPACE_BGR:
            m_nBitCount = 24;
            break;
        case COLORSPACE_RGBA:
        case COLORSPACE_BGRA:
            m_nBitCount = 32;
            break;
        default:
            break;  // not a colour space the rule covers: the value stays
    }
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
