/*
 * Turns job options and drawing parameters into PJL text and PCL XL bytes, written straight to a
 * borrowed output with nothing buffered here. The commands are && chains over small encoders,
 * which puts values before their attribute numbers and the operator last. No state is kept between
 * calls but the output pointer, so the order of a job rests with the caller: PJL header, stream
 * header, session, data source, pages, then the closing commands. CmdBeginPage chooses among six
 * page variants from the media and duplex options.
 */
#include "composer/composers/pclxl/PCL6CommandUtil.h"

#include <cstring>

#include "composer/common/VPC_String.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"
#include "composer/pjl/PJLConstants.h"
#include "composer/pjl/PJLDuplexLines.h"
#include "composer/pjl/PJLPaperNames.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

using PrintOptionAttribute::Chromaticity;
using PrintOptionAttribute::Duplex;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Resolution;

namespace {

// Data-type tags of the binary protocol.
constexpr uint8_t kTagUByte = 0xC0;
// The tag does not tell the byte order; the ")" that opens the stream header does. So 600 (0x0258)
// follows this tag as 58 02.
constexpr uint8_t kTagUInt16 = 0xC1;
constexpr uint8_t kTagSInt16 = 0xC3;
constexpr uint8_t kTagUByteArray = 0xC8;
constexpr uint8_t kTagUInt16Xy = 0xD1;
constexpr uint8_t kTagSInt16Xy = 0xD3;
constexpr uint8_t kTagReal32Xy = 0xD5;
constexpr uint8_t kTagSInt16Box = 0xE3;
constexpr uint8_t kTagAttrUByte = 0xF8;
constexpr uint8_t kTagDataLength = 0xFA;

// Binding ")" (binary, low byte first), protocol class 2, revision 1; PCL XL
// readers skip the comment up to the line feed.
constexpr const char kStreamHeader[] = ") HP-PCL XL;2;1;Comment Lumeryx PCL XL composer \n";

// The resolution that BeginSession and the PJL header fall back on.
constexpr uint32_t kDefaultResolution = 600;

struct NamedValue {
    int32_t value;
    const char* name;
};

constexpr NamedValue kCustomPaperNames[] = {
    {6, "STATEMENT"}, {14, "FOLIO"}, {19, "ENV NO9"}, {31, "C6ENV"}, {38, "ENV PERSONAL"}, {190, "OFICIO"},
};

constexpr NamedValue kPaperTypeNames[] = {
    {1, "Plain"},
    {2, "Bond"},
    {3, "Transparency"},
    {4, "Card Stock"},
    {5, "Labels"},
    {6, "Preprinted"},
    {7, "Color"},
    {8, "Envelope"},
    {9, "Recycled"},
    {10, "Thick"},
    {11, "Thin"},
    {12, "Letterhead"},
    {14, "Cotton"},
    {15, "Archive"},
    {18, "Prepunched"},
    {51, "THICKER"},
    {58, "EXTRATHICK"},
    {67, "PHOTO111-130"},
    {68, "PHOTO131-175"},
    {69, "PHOTO176-220"},
    {70, "MATTEPHOTO111-130"},
    {71, "MATTEPHOTO131-175"},
    {72, "MATTEPHOTO176-220"},
};

// The media sizes that have a PCL XL MediaSize value (all of them within
// 1 to 70); every other media size has none.
struct SizeID {
    int32_t mediaSize;
    uint8_t id;
};
// Media size 1 maps to id 0, a valid answer, so "none" cannot be 0 and is eNoPaperSizeID instead.
constexpr SizeID kPaperSizeIDs[] = {
    {1, PCL6CommandUtil::eLetterPaper}, {3, PCL6CommandUtil::eLedgerPaper},
    {5, PCL6CommandUtil::eLegalPaper},  {7, PCL6CommandUtil::eExecPaper},
    {8, PCL6CommandUtil::eA3Paper},     {9, PCL6CommandUtil::eA4Paper},
    {11, PCL6CommandUtil::eA5Paper},    {12, PCL6CommandUtil::eJB4Paper},
    {13, PCL6CommandUtil::eJB5Paper},   {20, PCL6CommandUtil::eCOM10Envelope},
    {27, PCL6CommandUtil::eDLEnvelope}, {28, PCL6CommandUtil::eC5Envelope},
    {34, PCL6CommandUtil::eB5Envelope}, {37, PCL6CommandUtil::eMonarchEnvelope},
    {70, PCL6CommandUtil::eA6Paper},
};

// Takes the table as a reference to an array, so the compiler supplies its length and a new row
// needs no count to be updated. The first match wins; no match gives null.
template <size_t N>
const char* FindName(const NamedValue (&table)[N], int32_t value) {
    for (const NamedValue& entry : table) {
        if (entry.value == value) return entry.name;
    }
    return nullptr;
}

// Dots of the Media option are at 300 per inch.
constexpr float kMediaDotsPerInch = 300.0f;

}  // namespace

PCL6CommandUtil::PCL6CommandUtil(DataStream::IDataOutput* output) : m_pDataOutput(output) {}

// --- Encoding primitives. ---

bool PCL6CommandUtil::writeByte(uint8_t value) const {
    // The null test sits here and in writeText. Encoders that start with writeByte may therefore
    // use m_pDataOutput directly further along their && chain: with a null output the chain has
    // already stopped. Keep the tag write first in them.
    return m_pDataOutput != nullptr && m_pDataOutput->Write(static_cast<unsigned char>(value));
}

bool PCL6CommandUtil::writeText(const char* text) const {
    return m_pDataOutput != nullptr && m_pDataOutput->Write(text);
}

bool PCL6CommandUtil::WriteOperator(enumOperatorID op) const {
    return writeByte(op);
}

bool PCL6CommandUtil::WriteAttrId(enumAttributeID attr) const {
    return writeByte(kTagAttrUByte) && writeByte(attr);
}

bool PCL6CommandUtil::WriteAttrUByte(uint8_t value) const {
    return writeByte(kTagUByte) && writeByte(value);
}

bool PCL6CommandUtil::WriteAttrUInt16(uint16_t value) const {
    // The cast picks the Write overload explicitly. The number of bytes written has to agree with
    // the tag, or the reader loses its place in the stream.
    return writeByte(kTagUInt16) && m_pDataOutput->Write(static_cast<unsigned short>(value));
}

bool PCL6CommandUtil::WriteAttrSInt16(int16_t value) const {
    return writeByte(kTagSInt16) && m_pDataOutput->Write(static_cast<short>(value));
}

// "FOLIO" comes out as C8 C1 05 00 46 4F 4C 49 4F: the array tag, a tagged 16-bit count, then the
// characters without their terminating zero. Null and over-long text are refused before the first
// byte, so they leave no half-written attribute.
bool PCL6CommandUtil::WriteAttrUByteString(const char* text) const {
    if (text == nullptr) return false;
    const size_t length = std::strlen(text);
    if (length > 0xFFFF) return false;  // the array length is a 16-bit number
    return writeByte(kTagUByteArray) && writeByte(kTagUInt16) &&
           m_pDataOutput->Write(static_cast<unsigned short>(length)) &&
           m_pDataOutput->Write(reinterpret_cast<const unsigned char*>(text), length);
}

bool PCL6CommandUtil::WriteAttrXyUInt16(uint16_t x, uint16_t y) const {
    return writeByte(kTagUInt16Xy) && m_pDataOutput->Write(static_cast<unsigned short>(x)) &&
           m_pDataOutput->Write(static_cast<unsigned short>(y));
}

bool PCL6CommandUtil::WriteAttrXySInt16(int16_t x, int16_t y) const {
    return writeByte(kTagSInt16Xy) && m_pDataOutput->Write(static_cast<short>(x)) &&
           m_pDataOutput->Write(static_cast<short>(y));
}

bool PCL6CommandUtil::WriteAttrXyReal32(float x, float y) const {
    return writeByte(kTagReal32Xy) && m_pDataOutput->Write(x) && m_pDataOutput->Write(y);
}

bool PCL6CommandUtil::WriteAttrSInt16Box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const {
    return writeByte(kTagSInt16Box) && m_pDataOutput->Write(static_cast<short>(x1)) &&
           m_pDataOutput->Write(static_cast<short>(y1)) && m_pDataOutput->Write(static_cast<short>(x2)) &&
           m_pDataOutput->Write(static_cast<short>(y2));
}

// Belongs between an operator that takes embedded data and the data itself. `length` has to equal
// the number of bytes then sent through WriteDataStream, since nothing here compares the two.
bool PCL6CommandUtil::WriteEmbeddedDataLength(uint32_t length) const {
    return writeByte(kTagDataLength) && m_pDataOutput->Write(static_cast<unsigned long>(length));
}

bool PCL6CommandUtil::WriteDataStream(const unsigned char* data, uint32_t length) const {
    if (m_pDataOutput == nullptr) return false;
    // An empty block succeeds even with null `data`, but not with a null output, which is tested
    // first.
    if (length == 0) return true;
    return data != nullptr && m_pDataOutput->Write(data, length);
}

// --- Framing. ---

bool PCL6CommandUtil::WriteUEL() const {
    return writeText(kPJLUniversalExitLanguage);
}

// Has to follow the language switch that ends WritePJL and come before the first operator, because
// its ")" tells the reader how to take multi-byte values.
bool PCL6CommandUtil::CmdStartVLMPrinter() const {
    return writeText(kStreamHeader);
}

const char* PCL6CommandUtil::getPJLPaperTypeWord(const Media& media) {
    return GetPaperTypePJLWord(media);
}

// Lines go out as they are decided, so an option found missing later leaves the earlier lines in
// the output. The language switch has to be last: text after it would be read as PCL XL, not PJL.
// The universal exit sequence is left to WriteUEL.
bool PCL6CommandUtil::WritePJL(const PrintOptionSet& options, uint16_t) const {
    const auto* chromaticity =
        GetOption<Chromaticity>(options, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY);
    if (chromaticity == nullptr) return false;
    // Any value other than monochrome counts as colour.
    const bool colour = chromaticity->GetValue() != Chromaticity::CHROMATICITY_MONOCHROME;
    if (!writeText(colour ? "@PJL SET COLORMODE=COLOR\r\n@PJL SET RENDERMODE=COLOR\r\n"
                          : "@PJL SET COLORMODE=MONO\r\n@PJL SET RENDERMODE=GRAYSCALE\r\n"))
        return false;

    const auto* media = GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) return false;
    const char* paperType = getPJLPaperTypeWord(*media);
    if (!writeText("@PJL SET PAPERTYPE=") || paperType == nullptr || !writeText(paperType) ||
        !writeText(kPJLLineEnd))
        return false;

    const char* duplexLines = GetDuplexPJLLines(options);
    if (duplexLines != nullptr && !writeText(duplexLines)) return false;

    const auto* resolution = GetOption<Resolution>(options, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION);
    const uint32_t xResolution = resolution != nullptr ? resolution->GetXResolution() : kDefaultResolution;
    // Room for the longest 32-bit number, "-2147483648": 11 characters and the terminating zero.
    char number[12];
    Common::Util::VPC_String::IntegerToACharString(static_cast<int32_t>(xResolution), number, sizeof number);
    return writeText("@PJL SET RESOLUTION=") && writeText(number) && writeText(kPJLLineEnd) &&
           writeText("@PJL SET BITSPERPIXEL=1\r\n") && writeText("@PJL ENTER LANGUAGE=PCLXL\r\n");
}

// --- Commands. ---

bool PCL6CommandUtil::CmdBeginSession2(uint16_t unitsX, uint16_t unitsY, enumMeasure measure,
                                       enumErrorReport errorReport) const {
    // With 600 by 600 units, eInch and eNoReporting the bytes are D1 58 02 58 02 F8 89, C0 00 F8
    // 86, C0 00 F8 8F and 41. These units are the scale of the coordinates in later commands.
    return WriteAttrXyUInt16(unitsX, unitsY) && WriteAttrId(UnitsPerMeasure) && WriteAttrUByte(measure) &&
           WriteAttrId(Measure) && WriteAttrUByte(errorReport) && WriteAttrId(ErrorReport) &&
           WriteOperator(BeginSession);
}

bool PCL6CommandUtil::CmdOpenDataSource1(enumPCLSource source, enumPCLDataOrganization organization) const {
    return WriteAttrUByte(source) && WriteAttrId(SourceType) && WriteAttrUByte(organization) &&
           WriteAttrId(DataOrg) && WriteOperator(OpenDataSource);
}

bool PCL6CommandUtil::CmdCloseDataSource1() const {
    return WriteOperator(CloseDataSource);
}

bool PCL6CommandUtil::CmdEndSession1() const {
    return WriteOperator(EndSession);
}

// A binding of 0 is ambiguous by itself: front side for simplex, horizontal binding for duplex.
// `duplex` picks the attribute number that gives it its meaning, 0x35 for exactly 1 and 0x34 for
// anything else.
bool PCL6CommandUtil::writeSidesAttr(int duplex, uint8_t binding) const {
    return WriteAttrUByte(binding) && WriteAttrId(duplex == 1 ? DuplexPageMode : SimplexPageMode);
}

// Shared tail of the page commands. It writes the operator, so the size and sides attributes must
// already be out; an attribute written after it would count towards the next operator.
bool PCL6CommandUtil::writePageEnd(enumMediaSource source) const {
    return WriteAttrUByte(source) && WriteAttrId(MediaSource) && WriteOperator(BeginPage);
}

bool PCL6CommandUtil::CmdBeginPage3(enumOrientation orientation, uint8_t size, enumMediaSource source) const {
    return WriteAttrUByte(orientation) && WriteAttrId(Orientation) && WriteAttrUByte(size) &&
           WriteAttrId(MediaSize) && writePageEnd(source);
}

bool PCL6CommandUtil::CmdBeginPage4(enumOrientation orientation, uint8_t size, enumMediaSource source,
                                    int duplex, uint8_t binding) const {
    return WriteAttrUByte(orientation) && WriteAttrId(Orientation) && WriteAttrUByte(size) &&
           WriteAttrId(MediaSize) && writeSidesAttr(duplex, binding) && writePageEnd(source);
}

bool PCL6CommandUtil::CmdBeginPage5(enumOrientation orientation, float width, float height,
                                    enumUnitOfMeasure units, enumMediaSource source) const {
    return WriteAttrUByte(orientation) && WriteAttrId(Orientation) && WriteAttrXyReal32(width, height) &&
           WriteAttrId(CustomMediaSize) && WriteAttrUByte(units) && WriteAttrId(CustomMediaSizeUnits) &&
           writePageEnd(source);
}

bool PCL6CommandUtil::CmdBeginPage6(enumOrientation orientation, float width, float height,
                                    enumUnitOfMeasure units, enumMediaSource source, int duplex,
                                    uint8_t binding) const {
    return WriteAttrUByte(orientation) && WriteAttrId(Orientation) && WriteAttrXyReal32(width, height) &&
           WriteAttrId(CustomMediaSize) && WriteAttrUByte(units) && WriteAttrId(CustomMediaSizeUnits) &&
           writeSidesAttr(duplex, binding) && writePageEnd(source);
}

bool PCL6CommandUtil::CmdBeginPage7(enumOrientation orientation, const char* name,
                                    enumMediaSource source) const {
    return WriteAttrUByte(orientation) && WriteAttrId(Orientation) && WriteAttrUByteString(name) &&
           WriteAttrId(MediaSize) && writePageEnd(source);
}

bool PCL6CommandUtil::CmdBeginPage8(enumOrientation orientation, const char* name, enumMediaSource source,
                                    int duplex, uint8_t binding) const {
    return WriteAttrUByte(orientation) && WriteAttrId(Orientation) && WriteAttrUByteString(name) &&
           WriteAttrId(MediaSize) && writeSidesAttr(duplex, binding) && writePageEnd(source);
}

// A4 (media size 9) without a Duplex option goes to CmdBeginPage3 with id 2 and comes out as C0 00
// F8 28 C0 02 F8 25 C0 01 F8 26 43. Orientation is portrait and the source automatic in all six
// variants.
bool PCL6CommandUtil::CmdBeginPage(const PrintOptionSet& options) const {
    const auto* media = GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) return false;

    // Simplex front side, or the binding of the two-sided modes; -1: no
    // sides attribute at all.
    int duplex = 0;
    // Zero cannot stand for "none", since eSimplexFrontSide and eDuplexHorizontalBinding are both
    // 0.
    int binding = -1;
    const auto* duplexOption = GetOption<Duplex>(options, IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX);
    if (duplexOption != nullptr) {
        switch (duplexOption->GetValue()) {
            case Duplex::DUPLEX_OFF:
                binding = eSimplexFrontSide;
                break;
            case Duplex::DUPLEX_LONG_EDGE:
                duplex = 1;
                binding = eDuplexVerticalBinding;
                break;
            case Duplex::DUPLEX_SHORT_EDGE:
                duplex = 1;
                binding = eDuplexHorizontalBinding;
                break;
            // No edge is given, so `binding` stays -1 and the sides attribute is left out, as when
            // the option is absent.
            case Duplex::DUPLEX_ON:
                break;
            default:
                return false;
        }
    }

    const Media::Enum_MediaSize sizeID = media->GetPaperSizeID();
    const uint8_t size = getPCLPaperSizeID(sizeID);
    // Media sizes and ids are separate numberings. Media size 19 has no row in kPaperSizeIDs, so
    // `size` becomes eNoPaperSizeID, which happens to be 19 as well, and the name found is "ENV
    // NO9".
    const char* name = size == eNoPaperSizeID ? getPCLCustomPaperSizeString(sizeID) : nullptr;
    const bool sides = binding >= 0;
    const uint8_t bindingValue = static_cast<uint8_t>(sides ? binding : 0);
    if (size != eNoPaperSizeID) {
        return sides ? CmdBeginPage4(ePortraitOrientation, size, eAutoSelect, duplex, bindingValue)
                     : CmdBeginPage3(ePortraitOrientation, size, eAutoSelect);
    }
    if (name != nullptr) {
        return sides ? CmdBeginPage8(ePortraitOrientation, name, eAutoSelect, duplex, bindingValue)
                     : CmdBeginPage7(ePortraitOrientation, name, eAutoSelect);
    }
    // Neither a MediaSize value nor a name: the paper's own size.
    const float width = static_cast<float>(media->GetMediaWidth()) / kMediaDotsPerInch;
    // Dividing in float keeps the fraction: 2550 by 3300 dots become 8.5 by 11 inches.
    const float height = static_cast<float>(media->GetMediaHeight()) / kMediaDotsPerInch;
    return sides ? CmdBeginPage6(ePortraitOrientation, width, height, eUnitInch, eAutoSelect, duplex,
                                 bindingValue)
                 : CmdBeginPage5(ePortraitOrientation, width, height, eUnitInch, eAutoSelect);
}

// Two copies give C1 02 00 F8 31 44. The count goes out as passed, zero included.
bool PCL6CommandUtil::CmdEndPage2(uint16_t copies) const {
    return WriteAttrUInt16(copies) && WriteAttrId(PageCopies) && WriteOperator(EndPage);
}

bool PCL6CommandUtil::CmdSetColorSpace1(enumColorSpace space) const {
    return WriteAttrUByte(space) && WriteAttrId(ColorSpace) && WriteOperator(SetColorSpace);
}

bool PCL6CommandUtil::CmdSetROP1(uint8_t rop) const {
    return WriteAttrUByte(rop) && WriteAttrId(ROP3) && WriteOperator(SetROP);
}

bool PCL6CommandUtil::CmdSetClipMode1(enumClipMode mode) const {
    return WriteAttrUByte(mode) && WriteAttrId(ClipMode) && WriteOperator(SetClipMode);
}

bool PCL6CommandUtil::CmdSetClipRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const {
    return WriteAttrUByte(eInterior) && WriteAttrId(ClipRegion) && WriteAttrSInt16Box(x1, y1, x2, y2) &&
           WriteAttrId(BoundingBox) && WriteOperator(SetClipRectangle);
}

bool PCL6CommandUtil::CmdSetClipToPage() const {
    return WriteOperator(SetClipToPage);
}

bool PCL6CommandUtil::CmdSetDefaultCTM() const {
    return WriteOperator(SetPageDefaultCTM);
}

bool PCL6CommandUtil::CmdSetPageOrigin1(int16_t x, int16_t y) const {
    return WriteAttrXySInt16(x, y) && WriteAttrId(PageOrigin) && WriteOperator(SetPageOrigin);
}

// The angle is signed and goes out unchecked: 90 is written as C3 5A 00 and -90 as C3 A6 FF, each
// followed by F8 29 76.
bool PCL6CommandUtil::CmdSetPageRotation(int16_t angle) const {
    return WriteAttrSInt16(angle) && WriteAttrId(PageAngle) && WriteOperator(SetPageRotation);
}

bool PCL6CommandUtil::CmdSetPageScale1(float x, float y) const {
    return WriteAttrXyReal32(x, y) && WriteAttrId(PageScale) && WriteOperator(SetPageScale);
}

bool PCL6CommandUtil::CmdSetCursor1(int16_t x, int16_t y) const {
    return WriteAttrXySInt16(x, y) && WriteAttrId(Point) && WriteOperator(SetCursor);
}

// Opens an image that CmdReadImage1 fills and CmdEndImage1 closes. The source size is in pixels
// and the destination in user units, so the printer does the scaling: 300 by 300 pixels over 600
// by 600 units cover two units per pixel each way.
bool PCL6CommandUtil::CmdBeginImage1(enumColorMapping mapping, enumColorDepth depth, uint16_t sourceWidth,
                                     uint16_t sourceHeight, uint16_t destWidth, uint16_t destHeight) const {
    return WriteAttrUByte(mapping) && WriteAttrId(ColorMapping) && WriteAttrUByte(depth) &&
           WriteAttrId(ColorDepth) && WriteAttrUInt16(sourceWidth) && WriteAttrId(SourceWidth) &&
           WriteAttrUInt16(sourceHeight) && WriteAttrId(SourceHeight) &&
           WriteAttrXyUInt16(destWidth, destHeight) && WriteAttrId(DestinationSize) &&
           WriteOperator(BeginImage);
}

bool PCL6CommandUtil::CmdReadImage1(uint16_t startLine, uint16_t blockHeight,
                                    enumCompressMode compression) const {
    return WriteAttrUInt16(startLine) && WriteAttrId(StartLine) && WriteAttrUInt16(blockHeight) &&
           WriteAttrId(BlockHeight) && WriteAttrUByte(compression) && WriteAttrId(CompressMode) &&
           WriteOperator(ReadImage);
}

// Belongs after the data of the last block.
bool PCL6CommandUtil::CmdEndImage1() const {
    return WriteOperator(EndImage);
}

// --- Media names. ---

uint8_t PCL6CommandUtil::getPCLPaperSizeID(Media::Enum_MediaSize mediaSize) {
    for (const SizeID& entry : kPaperSizeIDs) {
        if (entry.mediaSize == mediaSize) return entry.id;
    }
    return eNoPaperSizeID;
}

// Null does not mean that the size is unknown: A4 has no row here because it goes out by number.
// Ask getPCLPaperSizeID first, as CmdBeginPage does.
const char* PCL6CommandUtil::getPCLCustomPaperSizeString(Media::Enum_MediaSize mediaSize) {
    return FindName(kCustomPaperNames, mediaSize);
}

// Type 1 gives "Plain" and 51 gives "THICKER", spelled as in the table; 13 has no row and gives
// null. The result points to a string literal, so the caller must not free it.
const char* PCL6CommandUtil::getPCLPaperTypeString(Media::Enum_MediaType mediaType) {
    return FindName(kPaperTypeNames, mediaType);
}

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
