// The layout option and its two kinds. Both kinds are of the one kind
// "layout", so they share a single slot of the option set: adding an NUP
// replaces an ImageSize and the other way round. The layout type tells the
// reader which of the two it holds.
#pragma once

#include <cstdint>

#include "composer/options/HeapCopyable.h"
#include "composer/options/IPrintOptionAttribute.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class Layout : public HeapCopyable<Layout, IPrintOptionAttribute> {
  public:
    enum Enum_LayoutType : int32_t {
        LAYOUTTYPE_NUP = 1,        // the object is an NUP
        LAYOUTTYPE_IMAGESIZE = 2,  // the object is an ImageSize
    };

    explicit Layout(Enum_LayoutType type);
    ~Layout() override = default;

    Enum_LayoutType GetLayoutType() const { return m_nLayoutType; }
    void SetLayoutType(Enum_LayoutType type) { m_nLayoutType = type; }

  private:
    Enum_LayoutType m_nLayoutType;
};

// N pages per sheet, in frames that the layout calculator lays out.
class NUP : public HeapCopyable<NUP, Layout> {
  public:
    enum Enum_NUP : int32_t {
        NUP_1 = 1,
        NUP_2 = 2,
        NUP_4 = 4,
        NUP_6 = 6,
        NUP_9 = 9,
        NUP_16 = 16,
    };

    // Stores the three arguments unchanged.
    NUP(Enum_NUP nup, uint32_t margin, int directionUpAndRight);
    // Keeps the counts 2, 4, 6, 9 and 16; any other count gives 1.
    NUP(int nup, uint32_t margin, int directionUpAndRight);
    ~NUP() override = default;

    Enum_NUP GetNUP() const { return m_nNUP; }
    // The count as a plain number: 1 for any value but 2, 4, 6, 9 and 16.
    int32_t GetNUPIntegerValue() const;
    uint32_t GetNUPMargin() const { return m_nNUPMargin; }
    int32_t IsDirectionUpAndRight() const { return m_nDirectionUpAndRight; }
    void SetNUP(Enum_NUP nup) { m_nNUP = nup; }
    void SetNUPMargin(uint32_t margin) { m_nNUPMargin = margin; }
    void SetDirectionUpAndRight(int directionUpAndRight) { m_nDirectionUpAndRight = directionUpAndRight; }

  private:
    Enum_NUP m_nNUP;                 // pages per sheet
    uint32_t m_nNUPMargin;           // margin between the frames
    int32_t m_nDirectionUpAndRight;  // non-zero: frames ordered up and to the right
};

// Frames of a fixed size, as many as fit on the sheet (a template layout).
class ImageSize : public HeapCopyable<ImageSize, Layout> {
  public:
    ImageSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t frameMargin);
    ~ImageSize() override = default;

    void SetImageSize(uint32_t frameWidth, uint32_t frameHeight, uint32_t frameMargin);
    uint32_t GetFrameWidth() const { return m_nFrameWidth; }
    uint32_t GetFrameHeight() const { return m_nFrameHeight; }
    uint32_t GetFrameMargin() const { return m_nFrameMargin; }

  private:
    uint32_t m_nFrameWidth;
    uint32_t m_nFrameHeight;
    uint32_t m_nFrameMargin;
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
