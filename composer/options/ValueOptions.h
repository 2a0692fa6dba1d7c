// The print options that hold one plain value: colour mode, copies,
// orientation, duplex, maker code, collation, document quality, image
// scaling mode and resolution. Each constructor from an int maps the
// application's number onto the values the composers know, so that nothing
// downstream has to cope with a value outside its enumeration.
#pragma once

#include <cstdint>

#include "composer/options/HeapCopyable.h"
#include "composer/options/IPrintOptionAttribute.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class Chromaticity : public HeapCopyable<Chromaticity, IPrintOptionAttribute> {
  public:
    enum Enum_Chromaticity : int32_t {
        CHROMATICITY_MONOCHROME = 0,
        CHROMATICITY_COLOR = 1,
    };

    explicit Chromaticity(Enum_Chromaticity value);
    explicit Chromaticity(int value);  // non-zero is colour
    ~Chromaticity() override = default;

    Enum_Chromaticity GetValue() const { return m_nValue; }
    void SetValue(Enum_Chromaticity value) { m_nValue = value; }

  private:
    Enum_Chromaticity m_nValue;
};

class Copies : public HeapCopyable<Copies, IPrintOptionAttribute> {
  public:
    explicit Copies(uint16_t value);
    ~Copies() override = default;

    uint16_t GetValue() const { return m_usValue; }
    void SetValue(uint16_t value) { m_usValue = value; }

  private:
    uint16_t m_usValue;  // number of copies
};

class Orientation : public HeapCopyable<Orientation, IPrintOptionAttribute> {
  public:
    enum Enum_Orientation : int32_t {
        ORIENTATION_PORTRAIT = 1,
        ORIENTATION_LANDSCAPE = 2,
    };

    explicit Orientation(Enum_Orientation value);
    explicit Orientation(int value);  // 1 and 2 kept, anything else portrait
    ~Orientation() override = default;

    Enum_Orientation GetValue() const { return m_nValue; }
    void SetValue(Enum_Orientation value) { m_nValue = value; }

  private:
    Enum_Orientation m_nValue;
};

class Duplex : public HeapCopyable<Duplex, IPrintOptionAttribute> {
  public:
    // The page loop treats 1 to 3 alike as two-sided.
    enum Enum_Duplex : int32_t {
        DUPLEX_OFF = 0,
        DUPLEX_LONG_EDGE = 1,
        DUPLEX_SHORT_EDGE = 2,
        DUPLEX_ON = 3,  // two-sided, binding not stated
    };

    explicit Duplex(Enum_Duplex value);
    // 0 to 3 kept; any other number is not a duplex mode and gives one-sided
    // printing, the one choice that never adds blank pages.
    explicit Duplex(int value);
    ~Duplex() override = default;

    Enum_Duplex GetValue() const { return m_nValue; }
    void SetValue(Enum_Duplex value) { m_nValue = value; }

  private:
    Enum_Duplex m_nValue;
};

class ManufacturerType : public HeapCopyable<ManufacturerType, IPrintOptionAttribute> {
  public:
    // The application's maker code, kept as it comes; the library names no
    // values of its own.
    enum Enum_ManufacturerType : int32_t {};

    explicit ManufacturerType(Enum_ManufacturerType value);
    ~ManufacturerType() override = default;

    Enum_ManufacturerType GetManufacturerType() const { return m_nValue; }
    void SetManufacturerType(Enum_ManufacturerType value) { m_nValue = value; }

  private:
    Enum_ManufacturerType m_nValue;
};

class Collate : public HeapCopyable<Collate, IPrintOptionAttribute> {
  public:
    enum Enum_Collate : int32_t {
        COLLATE_PAGE_COPIES = 1,     // one pass, each page asked for all copies
        COLLATE_SET_COPIES = 2,      // the document set repeated once per copy
        COLLATE_PRINTER_COPIES = 3,  // the printer makes the copies
    };

    explicit Collate(Enum_Collate value);
    explicit Collate(int value);  // 2 and 3 kept, anything else 1
    ~Collate() override = default;

    Enum_Collate GetValue() const { return m_nValue; }
    void SetValue(Enum_Collate value) { m_nValue = value; }

  private:
    Enum_Collate m_nValue;
};

class DocumentQuality : public HeapCopyable<DocumentQuality, IPrintOptionAttribute> {
  public:
    enum Enum_DocumentQuality : int32_t {
        DOCUMENTQUALITY_NORMAL = 0,
        DOCUMENTQUALITY_HIGH = 1,
    };

    explicit DocumentQuality(Enum_DocumentQuality value);
    explicit DocumentQuality(int value);  // 1 kept, anything else 0
    ~DocumentQuality() override = default;

    Enum_DocumentQuality GetValue() const { return m_nValue; }
    void SetValue(Enum_DocumentQuality value) { m_nValue = value; }

  private:
    Enum_DocumentQuality m_nValue;
};

class ColorScaleMode : public HeapCopyable<ColorScaleMode, IPrintOptionAttribute> {
  public:
    enum Enum_ColorScaleMode : int32_t {
        COLORSCALEMODE_BILINEAR = 0,
        COLORSCALEMODE_ADAPTIVE = 1,
    };

    explicit ColorScaleMode(Enum_ColorScaleMode value);
    explicit ColorScaleMode(int value);  // 1 kept, anything else 0
    ~ColorScaleMode() override = default;

    Enum_ColorScaleMode GetValue() const { return m_nValue; }
    void SetValue(Enum_ColorScaleMode value) { m_nValue = value; }

  private:
    Enum_ColorScaleMode m_nValue;
};

class Resolution : public HeapCopyable<Resolution, IPrintOptionAttribute> {
  public:
    Resolution(uint32_t xResolution, uint32_t yResolution);
    ~Resolution() override = default;

    uint32_t GetXResolution() const { return m_nXResolution; }
    uint32_t GetYResolution() const { return m_nYResolution; }
    void SetXResolution(uint32_t value) { m_nXResolution = value; }
    void SetYResolution(uint32_t value) { m_nYResolution = value; }

  private:
    uint32_t m_nXResolution;  // dots per inch
    uint32_t m_nYResolution;  // dots per inch
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
