// Writes every record of a VPL job: the PJL lines that open the language,
// the page records, the band headers, the band data records and the packet
// records of the version 2 packet stream. The composer owns one and shares
// it with its version filter, which decides the order of the records; this
// class lays each record out byte by byte.
//
// Multi-byte fields are big-endian: the composer's data output is an
// OutputDataStreamBigEndian. Every writer answers true when all its writes
// succeeded and, unless said otherwise, stops at the first that failed.
//
// Records:
//   begin page     00 vres/100 copies(u16) paper-id width(u16) height(u16)
//                  01 00 long-edge duplex 00 version 01 hres/100  (17 bytes)
//   end page       01 copies(u16)
//   end of job     09;  abort page 08
//   band header    0C band width(u16) lines(u16) CompMode           (mono)
//                  0C band width(u16) lines(u16) plane CompMode     (planes)
//   banded data    u32 length + 4, the data, u32 checksum
//   band header    13 u32 35, CompMode, 00, u32 0, 00, u32 length,
//   compressed     the data, u32 checksum
//   packet data    u32 length + padding + 36, then the 32-byte header
//                  (u32 0x39ABCDEF, u32 length + padding, u8 state, 23
//                  zeros), the data, the zero padding, u32 checksum of the
//                  header and data bytes
#pragma once

#include <cstdint>

#include "composer/options/Media.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/stream/IDataOutput.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

class VPLCommandUtil {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;

    // Bytes of the packet header that precedes each packet's data.
    static constexpr int32_t kPacketHeaderSize = 32;
    // First word of every packet header.
    static constexpr uint32_t kPacketMagic = 0x39ABCDEFu;
    // Packet states.
    enum Enum_PacketState : uint8_t {
        PACKETSTATE_FIRST = 0,
        PACKETSTATE_MIDDLE = 1,
        PACKETSTATE_LAST = 2,
    };

    // `output` is borrowed; with a null output every writer answers false.
    explicit VPLCommandUtil(DataStream::IDataOutput* output);
    ~VPLCommandUtil() = default;
    VPLCommandUtil(const VPLCommandUtil&) = delete;
    VPLCommandUtil& operator=(const VPLCommandUtil&) = delete;

    // ESC "%-12345X".
    bool WriteUEL();
    // "@PJL ENTER LANGUAGE = VOXL\r\n".
    bool WriteEnterPJL();
    // The lines that follow the job's PJL header: COLORMODE, PAPERTYPE (with
    // a Media option), DUPLEX and BINDING (with a Duplex option other than
    // 3), then ENTER LANGUAGE. A paper type without a PJL word fails, with
    // nothing of its line written. The copy count is not used.
    bool WritePJL(const PrintOptionSet& options, uint16_t uncollatedCopies);
    // The 17-byte begin-page record; false, with the bytes before the media
    // size written, without a Media option.
    bool WriteBeginPage(const PrintOptionSet& options, uint16_t copies, uint8_t version);
    bool WriteEndPage(const PrintOptionSet& options, uint16_t copies);
    bool WriteExit();
    bool WriteAbortPage();
    bool WriteBandedBitmapHeaderMono(uint8_t band, uint16_t width, uint16_t lines, uint8_t compression);
    // The plane id goes on the wire before the CompMode.
    bool WriteBandedBitmapHeaderVPLC(uint8_t band, uint16_t width, uint16_t lines, uint8_t compression,
                                     uint8_t plane);
    // The three data writers refuse a null `data` (false, nothing written).
    bool WriteBandedData(const unsigned char* data, uint32_t length);
    // The count field is 35 whatever `length` is: the length of the record
    // for the 20-byte JBIG header it carries.
    bool WriteBandCompressedHeader(uint8_t compression, const unsigned char* data, uint32_t length);
    // The header fields go first; the data, the padding and the checksum are
    // written even after a failed header field, and the answer is then false.
    bool WritePacketDataVPLv2(uint8_t state, const unsigned char* data, uint32_t length, uint32_t padding);

    // Sum of the bytes as unsigned values, wrapping in 32 bits.
    static uint32_t getChecksum(const unsigned char* data, uint32_t length);
    // The printer's paper id of a media size; 21 for sizes not in its table.
    static uint8_t getVPLPaperID(PrintOptionAttribute::Media::Enum_MediaSize mediaSize);

    // Fields of the begin-page record.
    bool writeVResolution(const PrintOptionSet& options);
    bool writeCopies(uint16_t copies);
    bool writeMediaSize(const PrintOptionSet& options);
    bool writeMediaSource();
    bool writeMediaDest();
    bool writeDuplexMode(const PrintOptionSet& options);
    bool writeHResolution(const PrintOptionSet& options);

  private:
    bool writeByte(uint8_t value);
    bool writeU16(uint16_t value);
    bool writeU32(uint32_t value);
    bool writeBytes(const unsigned char* data, uint32_t length);
    bool writeText(const char* text);
    // Data, zero padding and checksum of a packet.
    bool writePacketBody(const unsigned char* data, uint32_t length, uint32_t padding);

    DataStream::IDataOutput* m_pDataOutput;  // the composer's data output, borrowed
    // The header of the packet being written, as it goes on the wire; its
    // bytes count into the packet's checksum.
    unsigned char m_packetHeader[kPacketHeaderSize];
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
