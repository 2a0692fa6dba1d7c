#include "composer/options/ValueOptions.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

Chromaticity::Chromaticity(Enum_Chromaticity value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_CHROMATICITY), m_nValue(value) {}
Chromaticity::Chromaticity(int value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_CHROMATICITY),
      m_nValue(value != 0 ? CHROMATICITY_COLOR : CHROMATICITY_MONOCHROME) {}
Chromaticity* Chromaticity::CopyAlloc() const {
    return new (std::nothrow) Chromaticity(*this);
}
void Chromaticity::ReleaseAlloc() {
    delete this;
}

Copies::Copies(uint16_t value) : IPrintOptionAttribute(ATTRIBUTETYPE_COPIES), m_usValue(value) {}
Copies* Copies::CopyAlloc() const {
    return new (std::nothrow) Copies(*this);
}
void Copies::ReleaseAlloc() {
    delete this;
}

Orientation::Orientation(Enum_Orientation value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_ORIENTATION), m_nValue(value) {}
Orientation::Orientation(int value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_ORIENTATION),
      m_nValue(value == ORIENTATION_LANDSCAPE ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT) {}
Orientation* Orientation::CopyAlloc() const {
    return new (std::nothrow) Orientation(*this);
}
void Orientation::ReleaseAlloc() {
    delete this;
}

Duplex::Duplex(Enum_Duplex value) : IPrintOptionAttribute(ATTRIBUTETYPE_DUPLEX), m_nValue(value) {}
Duplex::Duplex(int value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_DUPLEX),
      m_nValue(value >= DUPLEX_OFF && value <= DUPLEX_ON ? static_cast<Enum_Duplex>(value) : DUPLEX_OFF) {}
Duplex* Duplex::CopyAlloc() const {
    return new (std::nothrow) Duplex(*this);
}
void Duplex::ReleaseAlloc() {
    delete this;
}

ManufacturerType::ManufacturerType(Enum_ManufacturerType value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_MANUFACTURERTYPE), m_nValue(value) {}
ManufacturerType* ManufacturerType::CopyAlloc() const {
    return new (std::nothrow) ManufacturerType(*this);
}
void ManufacturerType::ReleaseAlloc() {
    delete this;
}

Collate::Collate(Enum_Collate value) : IPrintOptionAttribute(ATTRIBUTETYPE_COLLATE), m_nValue(value) {}
Collate::Collate(int value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_COLLATE),
      m_nValue(value == COLLATE_SET_COPIES || value == COLLATE_PRINTER_COPIES
                   ? static_cast<Enum_Collate>(value)
                   : COLLATE_PAGE_COPIES) {}
Collate* Collate::CopyAlloc() const {
    return new (std::nothrow) Collate(*this);
}
void Collate::ReleaseAlloc() {
    delete this;
}

DocumentQuality::DocumentQuality(Enum_DocumentQuality value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_DOCUMENTQUALITY), m_nValue(value) {}
DocumentQuality::DocumentQuality(int value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_DOCUMENTQUALITY),
      m_nValue(value == DOCUMENTQUALITY_HIGH ? DOCUMENTQUALITY_HIGH : DOCUMENTQUALITY_NORMAL) {}
DocumentQuality* DocumentQuality::CopyAlloc() const {
    return new (std::nothrow) DocumentQuality(*this);
}
void DocumentQuality::ReleaseAlloc() {
    delete this;
}

ColorScaleMode::ColorScaleMode(Enum_ColorScaleMode value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_COLORSCALEMODE), m_nValue(value) {}
ColorScaleMode::ColorScaleMode(int value)
    : IPrintOptionAttribute(ATTRIBUTETYPE_COLORSCALEMODE),
      m_nValue(value == COLORSCALEMODE_ADAPTIVE ? COLORSCALEMODE_ADAPTIVE : COLORSCALEMODE_BILINEAR) {}
ColorScaleMode* ColorScaleMode::CopyAlloc() const {
    return new (std::nothrow) ColorScaleMode(*this);
}
void ColorScaleMode::ReleaseAlloc() {
    delete this;
}

Resolution::Resolution(uint32_t xResolution, uint32_t yResolution)
    : IPrintOptionAttribute(ATTRIBUTETYPE_RESOLUTION),
      m_nXResolution(xResolution),
      m_nYResolution(yResolution) {}
Resolution* Resolution::CopyAlloc() const {
    return new (std::nothrow) Resolution(*this);
}
void Resolution::ReleaseAlloc() {
    delete this;
}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
