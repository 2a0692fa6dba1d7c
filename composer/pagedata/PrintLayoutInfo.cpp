#include "composer/pagedata/PrintLayoutInfo.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PageData {

PrintLayoutInfo::PrintLayoutInfo()
    : m_sizeSrcImage{0, 0},
      m_sizeDestImage{0, 0},
      m_nSrcBitCount(0),
      m_dScaleRate(1.0),
      m_dScaleRateX(1.0),
      m_dScaleRateY(1.0),
      m_startPosOnArea{0, 0},
      m_drawArea{0, 0, 0, 0} {}

PrintLayoutInfo* PrintLayoutInfo::CopyAlloc() const {
    return new (std::nothrow) PrintLayoutInfo(*this);
}
void PrintLayoutInfo::ReleaseAlloc() {
    delete this;
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
