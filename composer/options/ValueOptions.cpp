#include "composer/options/ValueOptions.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

Chromaticity::Chromaticity(Enum_Chromaticity value)
    : HeapCopyable(ATTRIBUTETYPE_CHROMATICITY), m_nValue(value) {}
Chromaticity::Chromaticity(int value)
    : HeapCopyable(ATTRIBUTETYPE_CHROMATICITY),
      m_nValue(value != 0 ? CHROMATICITY_COLOR : CHROMATICITY_MONOCHROME) {}

Copies::Copies(uint16_t value) : HeapCopyable(ATTRIBUTETYPE_COPIES), m_usValue(value) {}

Orientation::Orientation(Enum_Orientation value) : HeapCopyable(ATTRIBUTETYPE_ORIENTATION), m_nValue(value) {}
Orientation::Orientation(int value)
    : HeapCopyable(ATTRIBUTETYPE_ORIENTATION),
      m_nValue(value == ORIENTATION_LANDSCAPE ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT) {}

Duplex::Duplex(Enum_Duplex value) : HeapCopyable(ATTRIBUTETYPE_DUPLEX), m_nValue(value) {}
Duplex::Duplex(int value)
    : HeapCopyable(ATTRIBUTETYPE_DUPLEX),
      m_nValue(value >= DUPLEX_OFF && value <= DUPLEX_ON ? static_cast<Enum_Duplex>(value) : DUPLEX_OFF) {}

ManufacturerType::ManufacturerType(Enum_ManufacturerType value)
    : HeapCopyable(ATTRIBUTETYPE_MANUFACTURERTYPE), m_nValue(value) {}

Collate::Collate(Enum_Collate value) : HeapCopyable(ATTRIBUTETYPE_COLLATE), m_nValue(value) {}
Collate::Collate(int value)
    : HeapCopyable(ATTRIBUTETYPE_COLLATE),
      m_nValue(value == COLLATE_SET_COPIES || value == COLLATE_PRINTER_COPIES
                   ? static_cast<Enum_Collate>(value)
                   : COLLATE_PAGE_COPIES) {}

DocumentQuality::DocumentQuality(Enum_DocumentQuality value)
    : HeapCopyable(ATTRIBUTETYPE_DOCUMENTQUALITY), m_nValue(value) {}
DocumentQuality::DocumentQuality(int value)
    : HeapCopyable(ATTRIBUTETYPE_DOCUMENTQUALITY),
      m_nValue(value == DOCUMENTQUALITY_HIGH ? DOCUMENTQUALITY_HIGH : DOCUMENTQUALITY_NORMAL) {}

ColorScaleMode::ColorScaleMode(Enum_ColorScaleMode value)
    : HeapCopyable(ATTRIBUTETYPE_COLORSCALEMODE), m_nValue(value) {}
ColorScaleMode::ColorScaleMode(int value)
    : HeapCopyable(ATTRIBUTETYPE_COLORSCALEMODE),
      m_nValue(value == COLORSCALEMODE_ADAPTIVE ? COLORSCALEMODE_ADAPTIVE : COLORSCALEMODE_BILINEAR) {}

Resolution::Resolution(uint32_t xResolution, uint32_t yResolution)
    : HeapCopyable(ATTRIBUTETYPE_RESOLUTION), m_nXResolution(xResolution), m_nYResolution(yResolution) {}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
