#include "composer/options/LayoutOptions.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

namespace {

bool IsKnownNUP(int nup) {
    switch (nup) {
        case NUP::NUP_2:
        case NUP::NUP_4:
        case NUP::NUP_6:
        case NUP::NUP_9:
        case NUP::NUP_16:
            return true;
        default:
            return false;
    }
}

}  // namespace

Layout::Layout(Enum_LayoutType type) : HeapCopyable(ATTRIBUTETYPE_LAYOUT), m_nLayoutType(type) {}

NUP::NUP(Enum_NUP nup, uint32_t margin, int directionUpAndRight)
    : HeapCopyable(LAYOUTTYPE_NUP),
      m_nNUP(nup),
      m_nNUPMargin(margin),
      m_nDirectionUpAndRight(directionUpAndRight) {}
NUP::NUP(int nup, uint32_t margin, int directionUpAndRight)
    : HeapCopyable(LAYOUTTYPE_NUP),
      m_nNUP(IsKnownNUP(nup) ? static_cast<Enum_NUP>(nup) : NUP_1),
      m_nNUPMargin(margin),
      m_nDirectionUpAndRight(directionUpAndRight) {}

int32_t NUP::GetNUPIntegerValue() const {
    return IsKnownNUP(m_nNUP) ? m_nNUP : 1;
}

ImageSize::ImageSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t frameMargin)
    : HeapCopyable(LAYOUTTYPE_IMAGESIZE),
      m_nFrameWidth(frameWidth),
      m_nFrameHeight(frameHeight),
      m_nFrameMargin(frameMargin) {}

void ImageSize::SetImageSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t frameMargin) {
    m_nFrameWidth = frameWidth;
    m_nFrameHeight = frameHeight;
    m_nFrameMargin = frameMargin;
}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
