// The VPL command writer byte for byte: the begin-page record with its
// resolution, duplex and paper-id fields, the page, band, data and packet
// records with their checksums and length fields, the PJL lines, and the
// stop at the first failed write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer/composers/vpl/VPLCommandUtil.h"
#include "composer/options/Media.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "tests/compression/band_decoders.h"
#include "vpl_test_support.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::PDLComposer::VPLComposer::VPLCommandUtil;
using vpl_test::Bytes;
using vpl_test::FailingDataOutput;
using vpl_test::PutU16;
using vpl_test::PutU32;

// Plain integers let the tests pass sizes and types that have no enumerator, such as size 189 or
// -1 in the paper-id table.
Media MediaOf(int size, int type, int width, int height) {
    return Media(size, type, VPC_SIZE{width, height}, VPC_MARGIN{50, 50, 50, 50}, 0);
}

// Checksum as the format defines it: the plain byte sum.
uint32_t Sum(const Bytes& b) {
    // The largest payload summed here is 16384 bytes, at most 4177920, so the 32-bit sum does not
    // wrap.
    uint32_t s = 0;
    for (uint8_t v : b) s += v;
    return s;
}

TEST(VPLCommandUtil, BeginPageRecord) {
    // 600 x 600 dpi, 2 copies of Letter in simplex, version 3.
    PrintOptionSet options;
    options.Add(MediaOf(Media::MEDIASIZE_LETTER, Media::MEDIATYPE_NORMAL, 2550, 3300));
    options.Add(Resolution(600, 600));
    FailingDataOutput out;
    VPLCommandUtil util(&out);
    ASSERT_TRUE(util.WriteBeginPage(options, 2, 3));
    // Offsets 0 to 4 hold a zero, the vertical resolution 600 / 100 = 6, the copies as 16 bits,
    // and the paper id, which is 0 for Letter. Width and height follow as 0x09F6 and 0x0CE4. The
    // last eight bytes carry the two duplex flags at offsets 11 and 12, the version at 14 and the
    // horizontal resolution at 16.
    Bytes expected = {0x00, 0x06, 0x00, 0x02, 0x00};
    PutU16(expected, 2550);
    PutU16(expected, 3300);
    expected.insert(expected.end(), {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x06});
    EXPECT_EQ(out.Written(), expected);

    // Resolutions: vertical at offset 1, horizontal at 16, /100 in 8 bits;
    // 6 without a Resolution option.
    struct Res {
        int x, y;  // 0: no option
        uint8_t at1, at16;
    };
    // The unequal pairs prove which axis goes where: 1200 x 600 gives 6 at offset 1 and 12 at
    // offset 16. The last row shows the 8-bit limit, as 25600 / 100 = 256 is stored as 0.
    for (const Res r : {Res{300, 300, 3, 3}, Res{1200, 600, 6, 12}, Res{600, 300, 3, 6}, Res{0, 0, 6, 6},
                        Res{25600, 100, 1, 0}}) {
        PrintOptionSet o;
        o.Add(MediaOf(Media::MEDIASIZE_A4, 0, 2480, 3508));
        if (r.x != 0) o.Add(Resolution(r.x, r.y));
        FailingDataOutput o2;
        VPLCommandUtil u(&o2);
        ASSERT_TRUE(u.WriteBeginPage(o, 1, 2));
        const Bytes b = o2.Written();
        ASSERT_EQ(b.size(), 17u);
        EXPECT_EQ(b[1], r.at1) << r.x << "x" << r.y;
        EXPECT_EQ(b[16], r.at16) << r.x << "x" << r.y;
    }

    // Media sizes go out as their low 16 bits.
    PrintOptionSet big;
    big.Add(MediaOf(Media::MEDIASIZE_A4, 0, 0x12345, 0x10010));
    FailingDataOutput bigOut;
    VPLCommandUtil bigUtil(&bigOut);
    ASSERT_TRUE(bigUtil.WriteBeginPage(big, 1, 1));
    const Bytes b = bigOut.Written();
    EXPECT_EQ(Bytes(b.begin() + 5, b.begin() + 9), (Bytes{0x23, 0x45, 0x00, 0x10}));

    // Without a Media option the record stops before the media fields.
    FailingDataOutput none;
    VPLCommandUtil noneUtil(&none);
    // The paper id is the first field that needs the Media option. The four bytes before it have
    // already gone out when the call fails, so a caller must not take false to mean that nothing
    // was written.
    EXPECT_FALSE(noneUtil.WriteBeginPage(PrintOptionSet(), 1, 1));
    EXPECT_EQ(none.Written(), (Bytes{0x00, 0x06, 0x00, 0x01}));
}

TEST(VPLCommandUtil, DuplexBytesAndLines) {
    // Offset 11 is set for long-edge binding alone, and offset 12 for either binding. Duplex 3
    // clears both bytes like duplex 0, but writes no PJL line where 0 writes DUPLEX=OFF.
    struct Case {
        int duplex;  // -1: no option
        uint8_t at11, at12;
        std::string lines;
    };
    const Case cases[] = {
        {-1, 0, 0, ""},
        {0, 0, 0, "@PJL SET DUPLEX=OFF\r\n"},
        {1, 1, 1, "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n"},
        {2, 0, 1, "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n"},
        {3, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("duplex " + std::to_string(c.duplex));
        PrintOptionSet options;
        options.Add(MediaOf(Media::MEDIASIZE_A4, 0, 2480, 3508));
        options.Add(Chromaticity(Chromaticity::CHROMATICITY_MONOCHROME));
        if (c.duplex >= 0) options.Add(Duplex(c.duplex));
        FailingDataOutput page;
        VPLCommandUtil pageUtil(&page);
        ASSERT_TRUE(pageUtil.WriteBeginPage(options, 1, 2));
        const Bytes b = page.Written();
        EXPECT_EQ(b[11], c.at11);
        EXPECT_EQ(b[12], c.at12);

        FailingDataOutput pjl;
        VPLCommandUtil pjlUtil(&pjl);
        // The second argument is 7 here and 3 in the PJL lines test, and the expected text is the
        // same for both. The language line must come last, because the printer leaves PJL there.
        ASSERT_TRUE(pjlUtil.WritePJL(options, 7));
        const Bytes text = pjl.Written();
        EXPECT_EQ(std::string(text.begin(), text.end()),
                  "@PJL SET COLORMODE=MONO\r\n@PJL SET PAPERTYPE=OFF\r\n" + c.lines +
                      "@PJL ENTER LANGUAGE = VOXL\r\n");
    }
}

TEST(VPLCommandUtil, PaperIDs) {
    // The rows that give 21 are sizes without an id of their own. They cover gaps between mapped
    // sizes, values on both sides of the range, and a negative one.
    const std::pair<int, uint8_t> table[] = {
        {1, 0},  {5, 1},  {6, 30}, {7, 3},   {9, 2},   {11, 16},  {13, 11}, {14, 24}, {19, 26},
        {20, 6}, {27, 9}, {28, 8}, {31, 23}, {34, 12}, {37, 7},   {38, 25}, {70, 17}, {190, 28},
        {0, 21}, {2, 21}, {8, 21}, {12, 21}, {71, 21}, {189, 21}, {-1, 21},
    };
    for (const auto& [size, id] : table) {
        EXPECT_EQ(VPLCommandUtil::getVPLPaperID(static_cast<Media::Enum_MediaSize>(size)), id) << size;
        // And in the record, at offset 4.
        PrintOptionSet options;
        options.Add(MediaOf(size, 0, 2480, 3508));
        FailingDataOutput out;
        VPLCommandUtil util(&out);
        ASSERT_TRUE(util.WriteBeginPage(options, 1, 1));
        EXPECT_EQ(out.Written()[4], id) << size;
    }
}

TEST(VPLCommandUtil, PageBandAndDataRecords) {
    FailingDataOutput out;
    VPLCommandUtil util(&out);
    const Bytes data = {0xFF, 0xFE, 0x01, 0x80};
    const Bytes bih(20, 0xAB);
    ASSERT_TRUE(util.WriteUEL());
    ASSERT_TRUE(util.WriteEndPage(PrintOptionSet(), 0x0203));
    ASSERT_TRUE(util.WriteExit());
    ASSERT_TRUE(util.WriteAbortPage());
    ASSERT_TRUE(util.WriteBandedBitmapHeaderMono(0x37, 4864, 128, 18));
    // The last two arguments change places in the record: the call passes 21 then 4, and the bytes
    // are 4 then 21. The width 608 goes out as 0x0260.
    ASSERT_TRUE(util.WriteBandedBitmapHeaderVPLC(0x05, 608, 0x0102, 21, 4));
    ASSERT_TRUE(util.WriteBandedData(data.data(), 4));
    ASSERT_TRUE(util.WriteBandedData(data.data(), 0));
    ASSERT_TRUE(util.WriteBandCompressedHeader(21, bih.data(), 20));
    ASSERT_TRUE(util.WriteBandCompressedHeader(21, data.data(), 4));

    Bytes expected = vpl_test::FromText("\x1B%-12345X");
    expected.insert(expected.end(), {0x01, 0x02, 0x03, 0x09, 0x08});
    expected.insert(expected.end(), {0x0C, 0x37, 0x13, 0x00, 0x00, 0x80, 18});
    expected.insert(expected.end(), {0x0C, 0x05, 0x02, 0x60, 0x01, 0x02, 4, 21});
    // The length counts the checksum along with the data, so 4 data bytes announce 8 and an empty
    // band announces 4. The checksum is 255 + 254 + 1 + 128 = 638.
    PutU32(expected, 8);
    expected.insert(expected.end(), data.begin(), data.end());
    PutU32(expected, 0xFF + 0xFE + 0x01 + 0x80);
    PutU32(expected, 4);  // no data, no checksum
    PutU32(expected, 0);
    // The value 35 is the same for the 20-byte and the 4-byte payload, so that field does not
    // follow the payload size. The true size comes after the fixed 12 bytes.
    for (const Bytes& payload : {bih, data}) {
        expected.insert(expected.end(), {0x13, 0x00, 0x00, 0x00, 35, 21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
        PutU32(expected, static_cast<uint32_t>(payload.size()));
        expected.insert(expected.end(), payload.begin(), payload.end());
        PutU32(expected, Sum(payload));
    }
    EXPECT_EQ(out.Written(), expected);

    // The data writers refuse a null pointer and write nothing.
    FailingDataOutput empty;
    VPLCommandUtil emptyUtil(&empty);
    // A null pointer is refused even with a length of 0, while the record test above writes an
    // empty band from a valid pointer. Callers with no data still need a pointer.
    EXPECT_FALSE(emptyUtil.WriteBandedData(nullptr, 0));
    EXPECT_FALSE(emptyUtil.WriteBandCompressedHeader(21, nullptr, 20));
    EXPECT_FALSE(emptyUtil.WritePacketDataVPLv2(1, nullptr, 0, 0));
    EXPECT_EQ(empty.Calls(), 0);
    // No data output at all: every writer fails.
    VPLCommandUtil detached(nullptr);
    EXPECT_FALSE(detached.WriteUEL());
    EXPECT_FALSE(detached.WriteExit());
    EXPECT_FALSE(detached.WritePJL(PrintOptionSet(), 1));
}

// What a packet record must hold, built from the layout.
Bytes PacketRecord(uint8_t state, const Bytes& data, uint32_t padding) {
    // The header is 32 bytes: a marker, the size of data plus padding, the state, and 23 zero
    // bytes.
    Bytes header;
    PutU32(header, 0x39ABCDEF);
    PutU32(header, static_cast<uint32_t>(data.size()) + padding);
    header.push_back(state);
    header.resize(32, 0);
    Bytes r;
    // This length leaves out its own four bytes. For 100 data bytes and 28 of padding the header
    // says 128 and this field 100 + 32 + 28 + 4 = 164, so the whole record takes 168 bytes.
    PutU32(r, static_cast<uint32_t>(data.size()) + 32 + padding + 4);
    r.insert(r.end(), header.begin(), header.end());
    r.insert(r.end(), data.begin(), data.end());
    r.insert(r.end(), padding, 0);
    // The checksum covers header and data but not the leading length. The padding can be left out
    // because zeros add nothing.
    PutU32(r, Sum(header) + Sum(data));
    return r;
}

TEST(VPLCommandUtil, PacketRecords) {
    const Bytes full = band_test::randomBytes(16384, 3);
    const Bytes tail = band_test::randomBytes(100, 4);
    const Bytes bih(20, 0x5A);
    struct Case {
        uint8_t state;
        const Bytes* data;
        uint32_t padding;
    };
    // State 0 carries the 20-byte block, 1 a full packet with more to follow, and 2 the last
    // packet. The last one may be short and padded, here 100 + 28 = 128 bytes, or completely full.
    for (const Case c : {Case{0, &bih, 0}, Case{1, &full, 0}, Case{2, &tail, 28}, Case{2, &full, 0}}) {
        FailingDataOutput out;
        VPLCommandUtil util(&out);
        ASSERT_TRUE(util.WritePacketDataVPLv2(c.state, c.data->data(), static_cast<uint32_t>(c.data->size()),
                                              c.padding));
        EXPECT_EQ(out.Written(), PacketRecord(c.state, *c.data, c.padding))
            << int(c.state) << " " << c.data->size();
    }
    // A full packet announces 16384 + 32 + 4 bytes.
    FailingDataOutput out;
    VPLCommandUtil util(&out);
    ASSERT_TRUE(util.WritePacketDataVPLv2(1, full.data(), 16384, 0));
    const Bytes b = out.Written();
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0x00, 0x00, 0x40, 0x24}));
    // A zero-byte last packet.
    FailingDataOutput last;
    VPLCommandUtil lastUtil(&last);
    // The pointer must be valid although no byte is read from it. The record is still whole: a
    // length of 36, the header and the checksum.
    ASSERT_TRUE(lastUtil.WritePacketDataVPLv2(2, full.data(), 0, 0));
    EXPECT_EQ(last.Written(), PacketRecord(2, Bytes(), 0));
}

TEST(VPLCommandUtil, PJLLines) {
    // Plain media (type 1) gives ENV or OFF depending on the size, while type 10 gives THICK. A
    // type without a word fails after the colour line has gone out and before the language line. A
    // missing Media option only drops the PAPERTYPE line, whereas the begin-page record cannot do
    // without it.
    struct Case {
        const char* name;
        int chromaticity;  // -1: no option
        int mediaSize;     // 0: no Media option
        int mediaType;
        bool ok;
        std::string text;
    };
    const std::string enter = "@PJL ENTER LANGUAGE = VOXL\r\n";
    const Case cases[] = {
        {"no options", -1, 0, 0, true, "@PJL SET COLORMODE=COLOR\r\n" + enter},
        {"colour, plain A4", 1, 9, 1, true, "@PJL SET COLORMODE=COLOR\r\n@PJL SET PAPERTYPE=OFF\r\n" + enter},
        {"mono, plain envelope", 0, 20, 1, true,
         "@PJL SET COLORMODE=MONO\r\n@PJL SET PAPERTYPE=ENV\r\n" + enter},
        {"thick paper", 0, 9, 10, true, "@PJL SET COLORMODE=MONO\r\n@PJL SET PAPERTYPE=THICK\r\n" + enter},
        {"type 0", 1, 9, 0, true, "@PJL SET COLORMODE=COLOR\r\n@PJL SET PAPERTYPE=OFF\r\n" + enter},
        {"a type without a word", 1, 9, 13, false, "@PJL SET COLORMODE=COLOR\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintOptionSet options;
        if (c.chromaticity >= 0) options.Add(Chromaticity(c.chromaticity));
        if (c.mediaSize != 0) options.Add(MediaOf(c.mediaSize, c.mediaType, 2480, 3508));
        FailingDataOutput out;
        VPLCommandUtil util(&out);
        EXPECT_EQ(util.WritePJL(options, 3), c.ok);
        const Bytes b = out.Written();
        EXPECT_EQ(std::string(b.begin(), b.end()), c.text);
    }
}

TEST(VPLCommandUtil, WritingStopsAtTheFirstFailedField) {
    PrintOptionSet options;
    options.Add(MediaOf(Media::MEDIASIZE_A4, 0, 2480, 3508));
    // The begin page is 13 writes; failing the 4th leaves the first 3.
    FailingDataOutput out;
    out.FailCalls(4);
    VPLCommandUtil util(&out);
    EXPECT_FALSE(util.WriteBeginPage(options, 1, 2));
    // The failed call is counted as well. The three that succeeded left four bytes, since one of
    // them is two bytes wide.
    EXPECT_EQ(out.Calls(), 4);
    EXPECT_EQ(out.Written(), (Bytes{0x00, 0x06, 0x00, 0x01}));

    const Bytes data(40, 0x11);
    FailingDataOutput banded;
    // A banded record is three writes: length, data and checksum. Failing the second leaves the
    // length on the wire with nothing after it.
    banded.FailCalls(2);
    VPLCommandUtil bandedUtil(&banded);
    EXPECT_FALSE(bandedUtil.WriteBandedData(data.data(), 40));
    EXPECT_EQ(banded.Calls(), 2) << "no checksum after the failed data";

    // A packet's data, padding and checksum still go out after a failed
    // header field, and the answer is false.
    FailingDataOutput packet;
    // Only the first call fails here, so the later writes show which fields are skipped and which
    // are still attempted.
    packet.FailCalls(1, 1);
    VPLCommandUtil packetUtil(&packet);
    EXPECT_FALSE(packetUtil.WritePacketDataVPLv2(2, data.data(), 40, 24));
    const Bytes record = PacketRecord(2, data, 24);
    // The first 36 bytes are the length and the header, and none of them arrives. The checksum at
    // the end still includes the header's sum, because the expected bytes are cut from a complete
    // record.
    EXPECT_EQ(packet.Written(), Bytes(record.begin() + 36, record.end())) << "everything after the header";
}

}  // namespace
