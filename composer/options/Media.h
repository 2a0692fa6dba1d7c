// The paper of a job: the application's size and type codes, the paper's
// size and margins in dots (300 dots per inch) and whether it is an
// envelope. The composers turn the codes into their printer languages'
// paper and media names; they take the printable area as the paper less
// 100 dots each way, whatever the stored margins say.
#pragma once

#include <cstdint>

#include "composer/common/VPCTypes.h"
#include "composer/options/HeapCopyable.h"
#include "composer/options/IPrintOptionAttribute.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class Media : public HeapCopyable<Media, IPrintOptionAttribute> {
  public:
    // The application's paper size codes; other numbers may come too.
    enum Enum_MediaSize : int32_t {
        MEDIASIZE_LETTER = 1,
        MEDIASIZE_TABLOID = 3,
        MEDIASIZE_LEGAL = 5,
        MEDIASIZE_EXECUTIVE = 7,
        MEDIASIZE_A3 = 8,
        MEDIASIZE_A4 = 9,
        MEDIASIZE_A5 = 11,
        MEDIASIZE_JISB4 = 12,
        MEDIASIZE_JISB5 = 13,
        MEDIASIZE_FOLIO = 14,
        MEDIASIZE_COM10 = 20,
        MEDIASIZE_DL = 27,
        MEDIASIZE_C5 = 28,
        MEDIASIZE_C6 = 31,
        MEDIASIZE_B5 = 34,
        MEDIASIZE_MONARCH = 37,
        MEDIASIZE_A6 = 70,
    };

    // The application's paper type codes; other numbers may come too.
    enum Enum_MediaType : int32_t {
        MEDIATYPE_OFF = 0,
        MEDIATYPE_NORMAL = 1,
        MEDIATYPE_BOND = 2,
        MEDIATYPE_OHP = 3,
        MEDIATYPE_CARD = 4,
        MEDIATYPE_LABEL = 5,
        MEDIATYPE_USED = 6,
        MEDIATYPE_COLOR = 7,
        MEDIATYPE_ENV = 8,
        MEDIATYPE_RECYCLED = 9,
        MEDIATYPE_THICK = 10,
        MEDIATYPE_THIN = 11,
        MEDIATYPE_LETTERHEAD = 12,
        MEDIATYPE_COTTON = 14,
        MEDIATYPE_ARCHIVE = 15,
        MEDIATYPE_PUNCHED = 18,
        MEDIATYPE_THICKER = 51,
        MEDIATYPE_EXTRATHICK = 58,
        MEDIATYPE_PHOTO111_130 = 67,
        MEDIATYPE_PHOTO131_175 = 68,
        MEDIATYPE_PHOTO176_220 = 69,
        MEDIATYPE_MATTEPHOTO111_130 = 70,
        MEDIATYPE_MATTEPHOTO131_175 = 71,
        MEDIATYPE_MATTEPHOTO176_220 = 72,
    };

    // The printable area is the paper less this many dots in each direction.
    static constexpr int32_t kPrintableAreaInset = 100;

    // A4 (2480 x 3507 dots), type 0, margins of 50 dots, not an envelope.
    Media();
    // Paper type 0.
    Media(Enum_MediaSize sizeID, const VPC_SIZE& size, const VPC_MARGIN& margin, int envelope);
    Media(int sizeID, const VPC_SIZE& size, const VPC_MARGIN& margin, int envelope);
    Media(Enum_MediaSize sizeID, Enum_MediaType typeID, const VPC_SIZE& size, const VPC_MARGIN& margin,
          int envelope);
    Media(int sizeID, int typeID, const VPC_SIZE& size, const VPC_MARGIN& margin, int envelope);
    ~Media() override = default;

    Enum_MediaSize GetPaperSizeID() const { return m_nPaperSizeID; }
    Enum_MediaType GetPaperTypeID() const { return m_nPaperTypeID; }
    const VPC_SIZE& GetPaperSize() const { return m_paperSize; }
    int32_t IsEnvelopType() const { return m_nEnvelope; }
    int32_t GetMediaWidth() const { return m_paperSize.width; }
    int32_t GetMediaHeight() const { return m_paperSize.height; }
    int32_t GetMarginLeft() const { return m_margin.left; }
    int32_t GetMarginTop() const { return m_margin.top; }
    int32_t GetMarginRight() const { return m_margin.right; }
    int32_t GetMarginBottom() const { return m_margin.bottom; }
    int32_t GetPrintableAreaWidth() const { return m_paperSize.width - kPrintableAreaInset; }
    int32_t GetPrintableAreaHeight() const { return m_paperSize.height - kPrintableAreaInset; }

    void SetPaperSize(const VPC_SIZE& size) { m_paperSize = size; }
    void SetValues(Enum_MediaSize sizeID, Enum_MediaType typeID, const VPC_SIZE& size,
                   const VPC_MARGIN& margin, int envelope);

  private:
    Enum_MediaSize m_nPaperSizeID;
    Enum_MediaType m_nPaperTypeID;
    VPC_SIZE m_paperSize;  // dots
    VPC_MARGIN m_margin;   // dots
    int32_t m_nEnvelope;   // non-zero for an envelope
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
