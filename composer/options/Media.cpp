#include "composer/options/Media.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

namespace {

constexpr VPC_SIZE kDefaultPaperSize = {2480, 3507};  // A4 at 300 dots per inch
constexpr VPC_MARGIN kDefaultMargin = {50, 50, 50, 50};

}  // namespace

Media::Media() : Media(MEDIASIZE_A4, MEDIATYPE_OFF, kDefaultPaperSize, kDefaultMargin, 0) {}

Media::Media(Enum_MediaSize sizeID, const VPC_SIZE& size, const VPC_MARGIN& margin, int envelope)
    : Media(sizeID, MEDIATYPE_OFF, size, margin, envelope) {}

Media::Media(int sizeID, const VPC_SIZE& size, const VPC_MARGIN& margin, int envelope)
    : Media(static_cast<Enum_MediaSize>(sizeID), MEDIATYPE_OFF, size, margin, envelope) {}

Media::Media(Enum_MediaSize sizeID, Enum_MediaType typeID, const VPC_SIZE& size, const VPC_MARGIN& margin,
             int envelope)
    : HeapCopyable(ATTRIBUTETYPE_MEDIA),
      m_nPaperSizeID(sizeID),
      m_nPaperTypeID(typeID),
      m_paperSize(size),
      m_margin(margin),
      m_nEnvelope(envelope) {}

Media::Media(int sizeID, int typeID, const VPC_SIZE& size, const VPC_MARGIN& margin, int envelope)
    : Media(static_cast<Enum_MediaSize>(sizeID), static_cast<Enum_MediaType>(typeID), size, margin,
            envelope) {}

void Media::SetValues(Enum_MediaSize sizeID, Enum_MediaType typeID, const VPC_SIZE& size,
                      const VPC_MARGIN& margin, int envelope) {
    m_nPaperSizeID = sizeID;
    m_nPaperTypeID = typeID;
    m_paperSize = size;
    m_margin = margin;
    m_nEnvelope = envelope;
}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
