#include "composer/composers/directprint/DirectPrintCommandUtil.h"

#include <cstdint>

#include "composer/common/VPC_String.h"
#include "composer/options/Media.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"
#include "composer/pjl/PJLConstants.h"
#include "composer/pjl/PJLDuplexLines.h"
#include "composer/pjl/PJLPaperNames.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace DirectPrintComposer {

using Common::Util::VPC_String;
using PrintOptionAttribute::Chromaticity;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::Orientation;

namespace {

// Decimal text of a signed 32-bit number and its NUL.
constexpr unsigned long kNumberBufferSize = 12;

// The numbers of the job attributes go out as signed 32-bit values, so a
// page given as -1 reads -1.
struct Number {
    explicit Number(uint32_t value) {
        VPC_String::IntegerToACharString(static_cast<int32_t>(value), text, sizeof text);
    }
    char text[kNumberBufferSize];
};

const char* LanguageWord(PageData::DirectPrintDoc::Enum_DirectPrintType type) {
    switch (type) {
        case PageData::DirectPrintDoc::DIRECTPRINT_TYPE_PDF:
            return "PDF";
        case PageData::DirectPrintDoc::DIRECTPRINT_TYPE_TIFF:
            return "TIFF";
        case PageData::DirectPrintDoc::DIRECTPRINT_TYPE_JPEG:
            return "JPEG";
        case PageData::DirectPrintDoc::DIRECTPRINT_TYPE_BMP:
            return "BMP";
        case PageData::DirectPrintDoc::DIRECTPRINT_TYPE_PNG:
            return "PNG";
        default:
            return "";
    }
}

}  // namespace

DirectPrintCommandUtil::DirectPrintCommandUtil(DataStream::IDataOutput* output) : m_pDataOutput(output) {}

bool DirectPrintCommandUtil::writePieces(std::initializer_list<const char*> pieces) const {
    if (m_pDataOutput == nullptr) return false;
    for (const char* piece : pieces) {
        if (!m_pDataOutput->Write(piece)) return false;
    }
    return true;
}

bool DirectPrintCommandUtil::WriteUEL() const {
    return writePieces({kPJLUniversalExitLanguage});
}

bool DirectPrintCommandUtil::WritePJL(const PrintOptionSet& options, const DirectPrintDoc* document,
                                      uint32_t fileSize) const {
    return writeColorModePJL(options) && writePrintQualityPJL(options) && writeMediaInfoPJL(options) &&
           writeOrientationPJL(options) && writeDuplexPJL(options) && writeJobAttrPJL(document, fileSize) &&
           writeEnterLanguagePJL(document);
}

bool DirectPrintCommandUtil::writeColorModePJL(const PrintOptionSet& options) const {
    const Chromaticity* chromaticity =
        GetOption<Chromaticity>(options, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY);
    if (chromaticity == nullptr) return false;
    return writePieces({chromaticity->GetValue() != Chromaticity::CHROMATICITY_MONOCHROME
                            ? "@PJL SET COLORMODE=COLOR\r\n"
                            : "@PJL SET COLORMODE=MONO\r\n"});
}

bool DirectPrintCommandUtil::writePrintQualityPJL(const PrintOptionSet&) const {
    return writePieces({"@PJL SET PRINTQUALITY=NORMAL\r\n"});
}

bool DirectPrintCommandUtil::writeMediaInfoPJL(const PrintOptionSet& options) const {
    const Media* media = GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) return false;
    if (!writePieces({"@PJL SET PAPER=", GetPaperSizePJLString(media->GetPaperSizeID()), kPJLLineEnd}))
        return false;
    return writePieces({"@PJL SET PAPERTYPE=", GetPaperTypePJLWord(*media), kPJLLineEnd});
}

bool DirectPrintCommandUtil::writeOrientationPJL(const PrintOptionSet& options) const {
    const Orientation* orientation =
        GetOption<Orientation>(options, IPrintOptionAttribute::ATTRIBUTETYPE_ORIENTATION);
    const bool landscape =
        orientation != nullptr && orientation->GetValue() == Orientation::ORIENTATION_LANDSCAPE;
    return writePieces(
        {landscape ? "@PJL SET ORIENTATION=LANDSCAPE\r\n" : "@PJL SET ORIENTATION=PORTRAIT\r\n"});
}

bool DirectPrintCommandUtil::writeDuplexPJL(const PrintOptionSet& options) const {
    const char* lines = GetDuplexPJLLines(options);
    return lines == nullptr || writePieces({lines});
}

bool DirectPrintCommandUtil::writeJobAttrPJL(const DirectPrintDoc* document, uint32_t fileSize) const {
    if (document == nullptr) return false;
    const Number first(document->GetStartRangePageNo());
    const Number last(document->GetEndRangePageNo());
    const Number size(fileSize);
    return writePieces({"@PJL SET JOBATTR=\"@ZOOM=0\"\r\n"}) &&
           writePieces({"@PJL SET JOBATTR=\"@FSTP=", first.text, "\"\r\n"}) &&
           writePieces({"@PJL SET JOBATTR=\"@LSTP=", last.text, "\"\r\n"}) &&
           writePieces({"@PJL SET JOBATTR=\"@FILESIZE=", size.text, "\"\r\n"});
}

bool DirectPrintCommandUtil::writeEnterLanguagePJL(const DirectPrintDoc* document) const {
    if (document == nullptr) return false;
    return writePieces({"@PJL ENTER LANGUAGE=", LanguageWord(document->GetDirectPrintType()), kPJLLineEnd});
}

}  // namespace DirectPrintComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
