/*
 * Serialises a print job's fields into VPL records and the PJL lines around them. Records are
 * built from chains of small typed writers joined with &&, so operand order is wire order and the
 * first failing write ends the chain. Bytes already sent are not taken back, so a false answer can
 * leave a partial record in the stream. Between calls the class keeps just the output pointer and
 * a packet header buffer, which is rebuilt for each packet.
 */
#include "composer/composers/vpl/VPLCommandUtil.h"

#include <cstring>

#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"
#include "composer/pjl/PJLConstants.h"
#include "composer/pjl/PJLDuplexLines.h"
#include "composer/pjl/PJLPaperNames.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

using PrintOptionAttribute::Chromaticity;
using PrintOptionAttribute::Duplex;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::Media;
using PrintOptionAttribute::Resolution;

namespace {

// Record codes.
constexpr uint8_t kBeginPage = 0x00;
constexpr uint8_t kEndPage = 0x01;
constexpr uint8_t kAbortPage = 0x08;
constexpr uint8_t kExit = 0x09;
constexpr uint8_t kBandedBitmapHeader = 0x0C;
constexpr uint8_t kBandCompressedHeader = 0x13;

// The begin page's fixed fields.
constexpr uint8_t kMediaSource = 0x01;
constexpr uint8_t kMediaDest = 0x00;
constexpr uint8_t kBeginPageReserved = 0x00;
constexpr uint8_t kBeginPageFlag = 0x01;
// Resolution byte without a Resolution option: 600 dpi.
constexpr uint8_t kDefaultResolutionByte = 6;

// The byte count that the band-compressed-header record announces: the
// rest of the record for a 20-byte JBIG header (1 + 1 + 4 + 1 + 4 + 20 + 4).
constexpr uint32_t kBandCompressedHeaderCount = 35;

// Bytes of the banded-data and packet length words that the length covers
// besides the data: the checksum, and for a packet its header too.
constexpr uint32_t kChecksumSize = 4;

// The packet padding comes from here: padding never reaches the alignment
// of 32, and a longer one is written in pieces of this block.
constexpr unsigned char kZeroBlock[64] = {};

struct PaperID {
    int32_t mediaSize;
    uint8_t id;
};

// Searched from the front by getVPLPaperID. Size 1 maps to id 0, so 0 is a real id and cannot
// serve as a marker for a missing entry.
constexpr PaperID kPaperIDs[] = {
    {1, 0},  {5, 1},  {6, 30}, {7, 3},   {9, 2},   {11, 16}, {13, 11}, {14, 24}, {19, 26},
    {20, 6}, {27, 9}, {28, 8}, {31, 23}, {34, 12}, {37, 7},  {38, 25}, {70, 17}, {190, 28},
};
constexpr uint8_t kUnlistedPaperID = 21;

// Carries the resolution in hundreds of dpi: 300 becomes 3 and 600 becomes 6. The division drops
// any remainder and the cast keeps eight bits, so only multiples of 100 up to 25500 survive
// unchanged.
uint8_t ResolutionByte(const Resolution* resolution, bool vertical) {
    if (resolution == nullptr) return kDefaultResolutionByte;
    const uint32_t dpi = vertical ? resolution->GetYResolution() : resolution->GetXResolution();
    return static_cast<uint8_t>(dpi / 100);
}

// Puts the most significant byte first on any host, so 0x39ABCDEF becomes 39 AB CD EF. The packet
// header needs this because it is assembled in memory and sent as raw bytes.
void PutU32(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

}  // namespace

VPLCommandUtil::VPLCommandUtil(DataStream::IDataOutput* output) : m_pDataOutput(output), m_packetHeader{} {}

// The casts here and in the two integer writers below select the overload of Write, so a field's
// type does not depend on the expression the caller passed.
bool VPLCommandUtil::writeByte(uint8_t value) {
    return m_pDataOutput != nullptr && m_pDataOutput->Write(static_cast<unsigned char>(value));
}

bool VPLCommandUtil::writeU16(uint16_t value) {
    return m_pDataOutput != nullptr && m_pDataOutput->Write(static_cast<unsigned short>(value));
}

bool VPLCommandUtil::writeU32(uint32_t value) {
    return m_pDataOutput != nullptr && m_pDataOutput->Write(static_cast<unsigned long>(value));
}

bool VPLCommandUtil::writeBytes(const unsigned char* data, uint32_t length) {
    return m_pDataOutput != nullptr && m_pDataOutput->Write(data, length);
}

bool VPLCommandUtil::writeText(const char* text) {
    return m_pDataOutput != nullptr && text != nullptr && m_pDataOutput->Write(text);
}

bool VPLCommandUtil::WriteUEL() {
    return writeText(kPJLUniversalExitLanguage);
}

bool VPLCommandUtil::WriteEnterPJL() {
    return writeText("@PJL ENTER LANGUAGE = VOXL\r\n");
}

// ENTER LANGUAGE has to be the last line, because the printer reads what follows it as VPL and no
// longer as PJL. A failure part way leaves the earlier lines in the stream.
bool VPLCommandUtil::WritePJL(const PrintOptionSet& options, uint16_t) {
    const Chromaticity* chromaticity =
        GetOption<Chromaticity>(options, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY);
    // Without a Chromaticity option the job counts as colour, the same default that
    // VPLComposer::prepareToPrint takes.
    const bool colour =
        chromaticity == nullptr || chromaticity->GetValue() != Chromaticity::CHROMATICITY_MONOCHROME;
    if (!writeText(colour ? "@PJL SET COLORMODE=COLOR\r\n" : "@PJL SET COLORMODE=MONO\r\n")) return false;

    const Media* media = GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media != nullptr) {
        const char* type = GetPaperTypePJLWord(*media);
        if (type == nullptr) return false;
        if (!writeText("@PJL SET PAPERTYPE=") || !writeText(type) || !writeText(kPJLLineEnd)) return false;
    }

    const char* duplex = GetDuplexPJLLines(options);
    if (duplex != nullptr && !writeText(duplex)) return false;
    return WriteEnterPJL();
}

bool VPLCommandUtil::writeVResolution(const PrintOptionSet& options) {
    return writeByte(ResolutionByte(
        GetOption<Resolution>(options, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION), true));
}

bool VPLCommandUtil::writeHResolution(const PrintOptionSet& options) {
    return writeByte(ResolutionByte(
        GetOption<Resolution>(options, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION), false));
}

bool VPLCommandUtil::writeCopies(uint16_t copies) {
    return writeU16(copies);
}

// Width and height are sent as they are even when the paper id falls back to 21. The cut to 16
// bits loses nothing for media that passed VPLComposer::checkPrintable, which limits each side to
// 65535 dots.
bool VPLCommandUtil::writeMediaSize(const PrintOptionSet& options) {
    const Media* media = GetOption<Media>(options, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    if (media == nullptr) return false;
    return writeByte(getVPLPaperID(media->GetPaperSizeID())) &&
           writeU16(static_cast<uint16_t>(media->GetMediaWidth())) &&
           writeU16(static_cast<uint16_t>(media->GetMediaHeight()));
}

bool VPLCommandUtil::writeMediaSource() {
    return writeByte(kMediaSource);
}

bool VPLCommandUtil::writeMediaDest() {
    return writeByte(kMediaDest);
}

// Sends the binding edge and then whether both sides are printed: off gives 0 0, long edge 1 1 and
// short edge 0 1. A missing option or any other value also gives 0 0.
bool VPLCommandUtil::writeDuplexMode(const PrintOptionSet& options) {
    const Duplex* duplex = GetOption<Duplex>(options, IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX);
    const int32_t value = duplex != nullptr ? duplex->GetValue() : Duplex::DUPLEX_OFF;
    const uint8_t longEdge = value == Duplex::DUPLEX_LONG_EDGE ? 1 : 0;
    const uint8_t twoSided = value == Duplex::DUPLEX_LONG_EDGE || value == Duplex::DUPLEX_SHORT_EDGE ? 1 : 0;
    return writeByte(longEdge) && writeByte(twoSided);
}

// The two resolutions do not stand together: the vertical one is the second byte, the horizontal
// one the last.
bool VPLCommandUtil::WriteBeginPage(const PrintOptionSet& options, uint16_t copies, uint8_t version) {
    return writeByte(kBeginPage) && writeVResolution(options) && writeCopies(copies) &&
           writeMediaSize(options) && writeMediaSource() && writeMediaDest() && writeDuplexMode(options) &&
           writeByte(kBeginPageReserved) && writeByte(version) && writeByte(kBeginPageFlag) &&
           writeHResolution(options);
}

bool VPLCommandUtil::WriteEndPage(const PrintOptionSet&, uint16_t copies) {
    return writeByte(kEndPage) && writeCopies(copies);
}

bool VPLCommandUtil::WriteExit() {
    return writeByte(kExit);
}

bool VPLCommandUtil::WriteAbortPage() {
    return writeByte(kAbortPage);
}

bool VPLCommandUtil::WriteBandedBitmapHeaderMono(uint8_t band, uint16_t width, uint16_t lines,
                                                 uint8_t compression) {
    return writeByte(kBandedBitmapHeader) && writeByte(band) && writeU16(width) && writeU16(lines) &&
           writeByte(compression);
}

// Shares its record code with the mono header but takes 8 bytes instead of 7. No field in the
// record tells the two forms apart.
bool VPLCommandUtil::WriteBandedBitmapHeaderVPLC(uint8_t band, uint16_t width, uint16_t lines,
                                                 uint8_t compression, uint8_t plane) {
    return writeByte(kBandedBitmapHeader) && writeByte(band) && writeU16(width) && writeU16(lines) &&
           writeByte(plane) && writeByte(compression);
}

bool VPLCommandUtil::WriteBandedData(const unsigned char* data, uint32_t length) {
    if (data == nullptr) return false;
    return writeU32(length + kChecksumSize) && writeBytes(data, length) &&
           writeU32(getChecksum(data, length));
}

// The checksum covers the data alone, not the fields before it. With 20 data bytes the record
// takes 40 bytes: the code, the count word and the 35 bytes announced.
bool VPLCommandUtil::WriteBandCompressedHeader(uint8_t compression, const unsigned char* data,
                                               uint32_t length) {
    if (data == nullptr) return false;
    return writeByte(kBandCompressedHeader) && writeU32(kBandCompressedHeaderCount) &&
           writeByte(compression) && writeByte(0) && writeU32(0) && writeByte(0) && writeU32(length) &&
           writeBytes(data, length) && writeU32(getChecksum(data, length));
}

bool VPLCommandUtil::WritePacketDataVPLv2(uint8_t state, const unsigned char* data, uint32_t length,
                                          uint32_t padding) {
    if (data == nullptr) return false;
    // Clearing the buffer supplies the zeros after the state and removes the previous packet's
    // fields. The header must be complete before writePacketBody runs, because the checksum is
    // computed from this buffer.
    std::memset(m_packetHeader, 0, sizeof m_packetHeader);
    PutU32(m_packetHeader, kPacketMagic);
    PutU32(m_packetHeader + 4, length + padding);
    m_packetHeader[8] = state;
    // For 100 data bytes and 28 of padding, the header holds 128 while the length word before it
    // holds 100 + 32 + 28 + 4 = 164.
    const bool header = writeU32(length + kPacketHeaderSize + padding + kChecksumSize) &&
                        writeBytes(m_packetHeader, kPacketHeaderSize);
    const bool body = writePacketBody(data, length, padding);
    return header && body;
}

bool VPLCommandUtil::writePacketBody(const unsigned char* data, uint32_t length, uint32_t padding) {
    if (!writeBytes(data, length)) return false;
    for (uint32_t left = padding; left > 0;) {
        const uint32_t piece = left < sizeof kZeroBlock ? left : static_cast<uint32_t>(sizeof kZeroBlock);
        if (!writeBytes(kZeroBlock, piece)) return false;
        left -= piece;
    }
    // The padding is left out because zero bytes add nothing to the sum. In a last packet with 128
    // bytes of data and padding, the header contributes 672 for the magic, 128 for the length and
    // 2 for the state, 802 in all.
    return writeU32(getChecksum(m_packetHeader, kPacketHeaderSize) + getChecksum(data, length));
}

// Bytes add as 0 to 255, so FF 02 gives 257. Null data gives 0 whatever the length.
uint32_t VPLCommandUtil::getChecksum(const unsigned char* data, uint32_t length) {
    uint32_t sum = 0;
    if (data == nullptr) return sum;
    for (uint32_t i = 0; i < length; ++i) sum += data[i];
    return sum;
}

uint8_t VPLCommandUtil::getVPLPaperID(Media::Enum_MediaSize mediaSize) {
    for (const PaperID& entry : kPaperIDs) {
        if (entry.mediaSize == mediaSize) return entry.id;
    }
    return kUnlistedPaperID;
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
