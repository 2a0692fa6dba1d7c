// The writer of every PCL XL byte the library sends: the PCL XL lines of the
// PJL header, the stream header, and the operators and attributes of the
// PCL XL binary protocol (class 2.1, little-endian binding) that the PCL XL
// composer uses, with the mapping of the job's media to a PCL XL media size.
//
// A PCL XL command is its attributes followed by its operator byte; an
// attribute is its value (a data-type tag and the value, low byte first)
// followed by its identifier (0xF8 and the attribute number). So SetROP with
// ROP3 252 is C0 FC F8 2C 7B. The tag and enumeration values are those of
// the PCL XL Feature Reference (protocol class 2.1).
//
// Every operation answers true only when every write succeeded, and stops
// at the first failed write (what was written before it stays written).
#pragma once

#include <cstdint>

#include "composer/options/Media.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/stream/IDataOutput.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

class PCL6CommandUtil {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;
    using Media = PrintOptionAttribute::Media;

    // Operator tags.
    enum enumOperatorID : uint8_t {
        BeginSession = 0x41,
        EndSession = 0x42,
        BeginPage = 0x43,
        EndPage = 0x44,
        OpenDataSource = 0x48,
        CloseDataSource = 0x49,
        SetClipRectangle = 0x68,
        SetClipToPage = 0x69,
        SetColorSpace = 0x6A,
        SetCursor = 0x6B,
        SetPageDefaultCTM = 0x74,
        SetPageOrigin = 0x75,
        SetPageRotation = 0x76,
        SetPageScale = 0x77,
        SetROP = 0x7B,
        SetClipMode = 0x7F,
        BeginImage = 0xB0,
        ReadImage = 0xB1,
        EndImage = 0xB2,
    };

    // Attribute numbers (written after the 0xF8 identifier tag).
    enum enumAttributeID : uint8_t {
        ColorSpace = 0x03,
        MediaSize = 0x25,
        MediaSource = 0x26,
        Orientation = 0x28,
        PageAngle = 0x29,
        PageOrigin = 0x2A,
        PageScale = 0x2B,
        ROP3 = 0x2C,
        CustomMediaSize = 0x2F,
        CustomMediaSizeUnits = 0x30,
        PageCopies = 0x31,
        SimplexPageMode = 0x34,
        DuplexPageMode = 0x35,
        BoundingBox = 0x42,
        Point = 0x4C,
        ClipRegion = 0x53,
        ClipMode = 0x54,
        ColorDepth = 0x62,
        BlockHeight = 0x63,
        ColorMapping = 0x64,
        CompressMode = 0x65,
        DestinationSize = 0x67,
        SourceHeight = 0x6B,
        SourceWidth = 0x6C,
        StartLine = 0x6D,
        DataOrg = 0x82,
        Measure = 0x86,
        SourceType = 0x88,
        UnitsPerMeasure = 0x89,
        ErrorReport = 0x8F,
    };

    enum enumColorSpace : uint8_t { eGray = 1, eRGB = 2 };
    enum enumClipMode : uint8_t { eNonZeroWinding = 0, eEvenOdd = 1 };
    enum enumClipRegion : uint8_t { eInterior = 0, eExterior = 1 };
    enum enumOrientation : uint8_t { ePortraitOrientation = 0, eLandscapeOrientation = 1 };
    enum enumPaperSize : uint8_t {
        eLetterPaper = 0,
        eLegalPaper = 1,
        eA4Paper = 2,
        eExecPaper = 3,
        eLedgerPaper = 4,
        eA3Paper = 5,
        eCOM10Envelope = 6,
        eMonarchEnvelope = 7,
        eC5Envelope = 8,
        eDLEnvelope = 9,
        eJB4Paper = 10,
        eJB5Paper = 11,
        eB5Envelope = 12,
        eA5Paper = 16,
        eA6Paper = 17,
        // Not a media size of the protocol: the answer of getPCLPaperSizeID
        // for a media size that has no MediaSize value.
        eNoPaperSizeID = 19,
    };
    enum enumMediaSource : uint8_t { eDefaultSource = 0, eAutoSelect = 1 };
    enum enumPCLSource : uint8_t { eDefaultDataSource = 0 };
    enum enumPCLDataOrganization : uint8_t { eBinaryHighByteFirst = 0, eBinaryLowByteFirst = 1 };
    enum enumSimplexPageMode : uint8_t { eSimplexFrontSide = 0 };
    enum enumDuplexPageMode : uint8_t { eDuplexHorizontalBinding = 0, eDuplexVerticalBinding = 1 };
    enum enumColorMapping : uint8_t { eDirectPixel = 0, eIndexedPixel = 1 };
    enum enumColorDepth : uint8_t { e1Bit = 0, e4Bit = 1, e8Bit = 2 };
    enum enumMeasure : uint8_t { eInch = 0, eMillimeter = 1, eTenthsOfAMillimeter = 2 };
    enum enumErrorReport : uint8_t { eNoReporting = 0, eBackChannel = 1, eErrorPage = 2 };
    // CustomMediaSizeUnits takes the units of Measure.
    enum enumUnitOfMeasure : uint8_t { eUnitInch = 0, eUnitMillimeter = 1, eUnitTenthsOfAMillimeter = 2 };
    enum enumCompressMode : uint8_t {
        eNoCompression = 0,
        eRLECompression = 1,
        eJPEGCompression = 2,
        eDeltaRowCompression = 3,
    };

    // `output` is borrowed; with a null output every operation answers false.
    explicit PCL6CommandUtil(DataStream::IDataOutput* output);
    virtual ~PCL6CommandUtil() = default;
    PCL6CommandUtil(const PCL6CommandUtil&) = delete;
    PCL6CommandUtil& operator=(const PCL6CommandUtil&) = delete;

    // --- Encoding primitives. ---
    bool WriteOperator(enumOperatorID op) const;
    bool WriteAttrId(enumAttributeID attr) const;          // F8 id
    bool WriteAttrUByte(uint8_t value) const;              // C0 v
    bool WriteAttrUInt16(uint16_t value) const;            // C1 v v
    bool WriteAttrSInt16(int16_t value) const;             // C3 v v
    bool WriteAttrUByteString(const char* text) const;     // C8 C1 n n, the characters
    bool WriteAttrXyUInt16(uint16_t x, uint16_t y) const;  // D1
    bool WriteAttrXySInt16(int16_t x, int16_t y) const;    // D3
    bool WriteAttrXyReal32(float x, float y) const;        // D5, IEEE 754 single
    bool WriteAttrSInt16Box(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const;  // E3
    bool WriteEmbeddedDataLength(uint32_t length) const;                            // FA n n n n
    bool WriteDataStream(const unsigned char* data, uint32_t length) const;

    // --- Framing. ---

    // ESC "%-12345X".
    bool WriteUEL() const;
    // The stream header line ") HP-PCL XL;2;1;Comment ...", binary data low
    // byte first, protocol class 2.1.
    bool CmdStartVLMPrinter() const;
    // The PCL XL lines of the PJL header: colour and render mode, paper
    // type, duplex and binding, resolution, bits per pixel and the language
    // switch. False, at the line concerned, without a Chromaticity or Media
    // option or for a paper type without a PJL word. `copies` is not used.
    bool WritePJL(const PrintOptionSet& options, uint16_t copies) const;

    // --- Commands. ---
    bool CmdBeginSession2(uint16_t unitsX, uint16_t unitsY, enumMeasure measure,
                          enumErrorReport errorReport) const;
    bool CmdOpenDataSource1(enumPCLSource source, enumPCLDataOrganization organization) const;
    bool CmdCloseDataSource1() const;
    bool CmdEndSession1() const;

    // The page command of the job's media and duplex: by MediaSize value,
    // by media name, or, for a media size with neither, by the paper's own
    // size in inches. False, writing nothing, without a Media option or for
    // a Duplex value outside 0 to 3.
    bool CmdBeginPage(const PrintOptionSet& options) const;
    bool CmdBeginPage3(enumOrientation orientation, uint8_t size, enumMediaSource source) const;
    // `duplex` 1: `binding` goes out as DuplexPageMode, else as SimplexPageMode.
    bool CmdBeginPage4(enumOrientation orientation, uint8_t size, enumMediaSource source, int duplex,
                       uint8_t binding) const;
    bool CmdBeginPage5(enumOrientation orientation, float width, float height, enumUnitOfMeasure units,
                       enumMediaSource source) const;
    bool CmdBeginPage6(enumOrientation orientation, float width, float height, enumUnitOfMeasure units,
                       enumMediaSource source, int duplex, uint8_t binding) const;
    bool CmdBeginPage7(enumOrientation orientation, const char* name, enumMediaSource source) const;
    bool CmdBeginPage8(enumOrientation orientation, const char* name, enumMediaSource source, int duplex,
                       uint8_t binding) const;
    bool CmdEndPage(uint16_t copies) const { return CmdEndPage2(copies); }
    bool CmdEndPage2(uint16_t copies) const;

    bool CmdSetColorSpace1(enumColorSpace space) const;
    bool CmdSetROP1(uint8_t rop) const;
    bool CmdSetClipMode1(enumClipMode mode) const;
    // ClipRegion eInterior and the bounding box.
    bool CmdSetClipRectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) const;
    bool CmdSetClipToPage() const;
    bool CmdSetDefaultCTM() const;
    bool CmdSetPageOrigin1(int16_t x, int16_t y) const;
    bool CmdSetPageRotation(int16_t angle) const;
    bool CmdSetPageScale1(float x, float y) const;
    bool CmdSetCursor1(int16_t x, int16_t y) const;
    bool CmdBeginImage1(enumColorMapping mapping, enumColorDepth depth, uint16_t sourceWidth,
                        uint16_t sourceHeight, uint16_t destWidth, uint16_t destHeight) const;
    // The embedded data (WriteEmbeddedDataLength, WriteDataStream) follows;
    // the caller writes it.
    bool CmdReadImage1(uint16_t startLine, uint16_t blockHeight, enumCompressMode compression) const;
    bool CmdEndImage1() const;

    // --- Media names. ---

    // The PCL XL MediaSize value of a media size, or eNoPaperSizeID.
    static uint8_t getPCLPaperSizeID(Media::Enum_MediaSize mediaSize);
    // The PCL XL media name of a media size that has no MediaSize value
    // ("STATEMENT", ...), or null.
    static const char* getPCLCustomPaperSizeString(Media::Enum_MediaSize mediaSize);
    // The PCL XL media type name of a media type ("Plain", ...), or null.
    static const char* getPCLPaperTypeString(Media::Enum_MediaType mediaType);
    // The PAPERTYPE word of the PJL header: on plain paper "ENV" for an
    // envelope size and "OFF" otherwise, else the type's PJL word; null
    // when the type has none.
    static const char* getPJLPaperTypeWord(const Media& media);

  private:
    bool writeByte(uint8_t value) const;
    bool writeText(const char* text) const;
    // The binding attribute of the duplex page commands.
    bool writeSidesAttr(int duplex, uint8_t binding) const;
    bool writePageEnd(enumMediaSource source) const;

    DataStream::IDataOutput* m_pDataOutput;  // borrowed
};

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
