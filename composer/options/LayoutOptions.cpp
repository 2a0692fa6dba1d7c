#include "composer/options/LayoutOptions.h"

#include <new>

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

Layout::Layout(Enum_LayoutType type) : IPrintOptionAttribute(ATTRIBUTETYPE_LAYOUT), m_nLayoutType(type) {}
Layout* Layout::CopyAlloc() const {
    return new (std::nothrow) Layout(*this);
}
void Layout::ReleaseAlloc() {
    delete this;
}

NUP::NUP(Enum_NUP nup, uint32_t margin, int directionUpAndRight)
    : Layout(LAYOUTTYPE_NUP),
      m_nNUP(nup),
      m_nNUPMargin(margin),
      m_nDirectionUpAndRight(directionUpAndRight) {}
NUP::NUP(int nup, uint32_t margin, int directionUpAndRight)
    : Layout(LAYOUTTYPE_NUP),
      m_nNUP(IsKnownNUP(nup) ? static_cast<Enum_NUP>(nup) : NUP_1),
      m_nNUPMargin(margin),
      m_nDirectionUpAndRight(directionUpAndRight) {}
NUP* NUP::CopyAlloc() const {
    return new (std::nothrow) NUP(*this);
}
void NUP::ReleaseAlloc() {
    delete this;
}

int32_t NUP::GetNUPIntegerValue() const {
    return IsKnownNUP(m_nNUP) ? m_nNUP : 1;
}

ImageSize::ImageSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t frameMargin)
    : Layout(LAYOUTTYPE_IMAGESIZE),
      m_nFrameWidth(frameWidth),
      m_nFrameHeight(frameHeight),
      m_nFrameMargin(frameMargin) {}
ImageSize* ImageSize::CopyAlloc() const {
    return new (std::nothrow) ImageSize(*this);
}
void ImageSize::ReleaseAlloc() {
    delete this;
}

void ImageSize::SetImageSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t frameMargin) {
    m_nFrameWidth = frameWidth;
    m_nFrameHeight = frameHeight;
    m_nFrameMargin = frameMargin;
}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
