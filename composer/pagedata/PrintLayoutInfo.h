// Where and how one image goes on the page, as the layout step decided it:
// the source and destination sizes, the scale, and the draw area on the
// printable area. A plain value; the image data that holds one owns it.
#pragma once

#include <cstdint>

#include "composer/common/VPCTypes.h"

namespace VelmoraPDLComposer {
namespace PageData {

class PrintLayoutInfo {
  public:
    // Every number 0, the three scale rates 1.0.
    PrintLayoutInfo();

    // A heap copy (null when memory ran out), and its release. ReleaseAlloc
    // deletes this object: call it only on a heap object, and only on
    // non-null pointers.
    PrintLayoutInfo* CopyAlloc() const;
    void ReleaseAlloc();

    void SetSizeSrcImage(const VPC_SIZE& size) { m_sizeSrcImage = size; }
    void SetSizeDestImage(const VPC_SIZE& size) { m_sizeDestImage = size; }
    void SetSrcBitCount(int bitCount) { m_nSrcBitCount = bitCount; }
    void SetScaleRate(double rate) { m_dScaleRate = rate; }
    void SetScaleRateX(double rate) { m_dScaleRateX = rate; }
    void SetScaleRateY(double rate) { m_dScaleRateY = rate; }
    void SetStartPosOnArea(const VPC_POSITION& pos) { m_startPosOnArea = pos; }
    void SetDrawArea(const VPC_AREA& area) { m_drawArea = area; }

    const VPC_SIZE& GetSizeSrcImage() const { return m_sizeSrcImage; }
    const VPC_SIZE& GetSizeDestImage() const { return m_sizeDestImage; }
    int32_t GetSrcBitCount() const { return m_nSrcBitCount; }
    double GetScaleRate() const { return m_dScaleRate; }
    double GetScaleRateX() const { return m_dScaleRateX; }
    double GetScaleRateY() const { return m_dScaleRateY; }
    const VPC_POSITION& GetStartPosOnArea() const { return m_startPosOnArea; }
    const VPC_AREA& GetDrawArea() const { return m_drawArea; }

  private:
    VPC_SIZE m_sizeSrcImage;        // the image as decoded, before rotation
    VPC_SIZE m_sizeDestImage;       // the image as it lands on the page
    int32_t m_nSrcBitCount;         // bits per pixel of the source
    double m_dScaleRate;            // destination / source
    double m_dScaleRateX;           // horizontal destination / source
    double m_dScaleRateY;           // vertical destination / source
    VPC_POSITION m_startPosOnArea;  // start on the printable area
    VPC_AREA m_drawArea;            // where the image is drawn on the printable area
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
