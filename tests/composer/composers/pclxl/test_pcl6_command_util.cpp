// The PCL XL command writer: the bytes of its commands against the protocol's
// encodings, the page command for each kind of media and duplex, the PJL
// lines, and the stop at the first refused write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "composer/composers/pclxl/PCL6CommandUtil.h"
#include "composer/options/Media.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"
#include "memory_output_stream.h"
#include "pclxl_reader.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::DataStream::OutputDataStreamLittleEndian;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::PCL6CommandUtil;
using Bytes = std::vector<unsigned char>;

// What one writer call puts out, and its answer.
struct Written {
    // What the command itself returned. Write fills it before the stream is read, so a refused
    // command can still be checked for the bytes it let through.
    bool ok;
    Bytes bytes;
};

// Runs one call against a fresh memory stream, so each case sees only its own bytes. The stream is
// declared outside the inner block because it must outlive the data output that writes into it.
Written Write(const std::function<bool(const PCL6CommandUtil&)>& call) {
    vpc_test::MemoryOutputStream stream;
    Written result;
    {
        OutputDataStreamLittleEndian output(stream);
        PCL6CommandUtil util(&output);
        result.ok = call(util);
    }  // the data output closes (and flushes) the stream
    // Taken only after the block has ended; read earlier, bytes still held by the data output
    // could be missing.
    result.bytes = stream.Bytes();
    return result;
}

// Joins the pieces in the order given, so an expected command can mix binary values, text and
// shared fragments.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes the characters without a terminating zero, as the commands carry none after a text.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Size and type are plain ints so that cases can ask for values without a named constant, such as
// size 71 or type 13.
Media MakeMedia(int size, int type = Media::MEDIATYPE_NORMAL, VPC_SIZE paper = VPC_SIZE{2480, 3507}) {
    return Media(size, type, paper, VPC_MARGIN{50, 50, 50, 50}, 0);
}

TEST(PCL6CommandUtil, CommandsHaveTheProtocolBytes) {
    struct Case {
        const char* name;
        std::function<bool(const PCL6CommandUtil&)> call;
        // The full output, in order: every value comes before the attribute it belongs to, and the
        // operator byte closes the command. Numbers go low byte first: -5 is 0xFFFB and is
        // expected as FB FF, and 1.5 is 0x3FC00000, expected as 00 00 C0 3F.
        Bytes expected;
    };
    const Case cases[] = {
        {"SetROP 252",
         [](const PCL6CommandUtil& u) { return u.CmdSetROP1(252); },
         {0xC0, 0xFC, 0xF8, 0x2C, 0x7B}},
        {"BeginSession 600 dpi",
         [](const PCL6CommandUtil& u) {
             // 600 is 0x0258, so each of the two resolutions is expected as 58 02 inside one pair
             // value.
             return u.CmdBeginSession2(600, 600, PCL6CommandUtil::eInch, PCL6CommandUtil::eErrorPage);
         },
         {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x02, 0xF8, 0x8F, 0x41}},
        {"ReadImage rows 64-127, delta row",
         [](const PCL6CommandUtil& u) {
             // Start row 64 and height 64 give rows 64 to 127. The length has four different
             // bytes, so any wrong order would show: 0x01020304 must come out as 04 03 02 01. It
             // follows the operator directly, hence both calls share one case.
             return u.CmdReadImage1(64, 64, PCL6CommandUtil::eDeltaRowCompression) &&
                    u.WriteEmbeddedDataLength(0x01020304);
         },
         {0xC1, 0x40, 0x00, 0xF8, 0x6D, 0xC1, 0x40, 0x00, 0xF8, 0x63,
          0xC0, 0x03, 0xF8, 0x65, 0xB1, 0xFA, 0x04, 0x03, 0x02, 0x01}},
        {"OpenDataSource",
         [](const PCL6CommandUtil& u) {
             return u.CmdOpenDataSource1(PCL6CommandUtil::eDefaultDataSource,
                                         PCL6CommandUtil::eBinaryLowByteFirst);
         },
         {0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48}},
        {"EndPage 3 copies",
         [](const PCL6CommandUtil& u) { return u.CmdEndPage(3); },
         {0xC1, 0x03, 0x00, 0xF8, 0x31, 0x44}},
        {"SetPageOrigin (-5, 300)",
         [](const PCL6CommandUtil& u) { return u.CmdSetPageOrigin1(-5, 300); },
         {0xD3, 0xFB, 0xFF, 0x2C, 0x01, 0xF8, 0x2A, 0x75}},
        {"SetPageRotation -90",
         [](const PCL6CommandUtil& u) { return u.CmdSetPageRotation(-90); },
         {0xC3, 0xA6, 0xFF, 0xF8, 0x29, 0x76}},
        {"SetCursor (0, 0)",
         [](const PCL6CommandUtil& u) { return u.CmdSetCursor1(0, 0); },
         {0xD3, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x4C, 0x6B}},
        {"SetColorSpace eRGB",
         [](const PCL6CommandUtil& u) { return u.CmdSetColorSpace1(PCL6CommandUtil::eRGB); },
         {0xC0, 0x02, 0xF8, 0x03, 0x6A}},
        {"SetClipMode and SetClipRectangle",
         [](const PCL6CommandUtil& u) {
             // The rectangle is signed: -2 is expected as FE FF, while 300 and 400 are 2C 01 and
             // 90 01. Both commands land in one output, mode first, and && keeps the rectangle
             // from being sent after a failed mode.
             return u.CmdSetClipMode1(PCL6CommandUtil::eNonZeroWinding) &&
                    u.CmdSetClipRectangle(1, -2, 300, 400);
         },
         {0xC0, 0x00, 0xF8, 0x54, 0x7F, 0xC0, 0x00, 0xF8, 0x53, 0xE3, 0x01,
          0x00, 0xFE, 0xFF, 0x2C, 0x01, 0x90, 0x01, 0xF8, 0x42, 0x68}},
        {"BeginImage 1001 x 70 to 2000 x 140",
         [](const PCL6CommandUtil& u) {
             // The source width and height are two separate values (1001 is E9 03, 70 is 46 00),
             // but the destination size is one pair, D0 07 8C 00. Four different numbers make
             // swapped arguments visible.
             return u.CmdBeginImage1(PCL6CommandUtil::eDirectPixel, PCL6CommandUtil::e8Bit, 1001, 70, 2000,
                                     140);
         },
         {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0xE9, 0x03, 0xF8, 0x6C,
          0xC1, 0x46, 0x00, 0xF8, 0x6B, 0xD1, 0xD0, 0x07, 0x8C, 0x00, 0xF8, 0x67, 0xB0}},
        {"operators without attributes",
         [](const PCL6CommandUtil& u) {
             // Each of these five commands is a single operator byte, so the expected bytes are
             // simply the operators in call order.
             return u.CmdSetDefaultCTM() && u.CmdSetClipToPage() && u.CmdEndImage1() &&
                    u.CmdCloseDataSource1() && u.CmdEndSession1();
         },
         {0x74, 0x69, 0xB2, 0x49, 0x42}},
        {"SetPageScale (1.5, -2)",
         [](const PCL6CommandUtil& u) { return u.CmdSetPageScale1(1.5f, -2.0f); },
         {0xD5, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0xF8, 0x2B, 0x77}},
        {"universal exit language", [](const PCL6CommandUtil& u) { return u.WriteUEL(); },
         Text("\x1B%-12345X")},
    };
    for (const Case& c : cases) {
        const Written w = Write(c.call);
        // EXPECT rather than ASSERT, so one wrong command does not hide the results of the cases
        // after it.
        EXPECT_TRUE(w.ok) << c.name;
        EXPECT_EQ(w.bytes, c.expected) << c.name;
    }
}

TEST(PCL6CommandUtil, StreamHeaderDeclaresLowByteFirstClassTwoOne) {
    const Written w = Write([](const PCL6CommandUtil& u) { return u.CmdStartVLMPrinter(); });
    ASSERT_TRUE(w.ok);
    const std::string line(w.bytes.begin(), w.bytes.end());
    // rfind with start position 0 can only match at the very beginning, which makes this a test
    // for the prefix. The text after "Comment " is left open.
    EXPECT_EQ(line.rfind(") HP-PCL XL;2;1;Comment ", 0), 0u) << line;
    // Must hold before the substr below: with fewer than two characters size() - 2 would wrap
    // round and substr would throw.
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), " \n");
    // The first newline is also the last byte. A newline inside the comment text would end the
    // header early, and the rest would be read as commands.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

// The page command for each kind of media and each duplex setting.
TEST(PCL6CommandUtil, BeginPageForMediaAndDuplex) {
    // The expected commands are built from shared fragments: portrait first, then the media size,
    // then the duplex values if there are any, and autoSelect last because it ends with the
    // operator byte 43.
    const Bytes portrait = {0xC0, 0x00, 0xF8, 0x28};
    const Bytes autoSelect = {0xC0, 0x01, 0xF8, 0x26, 0x43};
    // A size sent by name is a byte array: its count as a 16-bit number (09 00 for the nine
    // letters) and then the letters. It uses the same attribute, 25, as the sizes sent by value.
    const Bytes statement = Cat({{0xC8, 0xC1, 0x09, 0x00}, Text("STATEMENT"), {0xF8, 0x25}});
    // CustomMediaSize (1000 / 300, 1500 / 300) inches, as real32 low byte first.
    auto real = [](float v) {
        // The bits are copied out and split by shifts, so the result is low byte first whatever
        // the byte order of the host. 5.0 is 0x40A00000 and gives 00 00 A0 40.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return Bytes{uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
    };
    const Bytes custom =
        Cat({{0xD5}, real(1000.0f / 300.0f), real(5.0f), {0xF8, 0x2F, 0xC0, 0x00, 0xF8, 0x30}});
    struct Case {
        const char* name;
        int mediaSize;
        int duplex;  // -1: no Duplex option
        Bytes expected;
    };
    // Duplex changes both value and attribute: long edge is 01 under attribute 35, short edge 00
    // under 35, and off is 00 under 34. With 3 the bytes are the same as with no Duplex option at
    // all.
    const Case cases[] = {
        {"A4 without duplex", Media::MEDIASIZE_A4, -1, Cat({portrait, {0xC0, 0x02, 0xF8, 0x25}, autoSelect})},
        {"A4, Duplex 3 (no binding)", Media::MEDIASIZE_A4, 3,
         Cat({portrait, {0xC0, 0x02, 0xF8, 0x25}, autoSelect})},
        {"Letter long edge", Media::MEDIASIZE_LETTER, 1,
         Cat({portrait, {0xC0, 0x00, 0xF8, 0x25, 0xC0, 0x01, 0xF8, 0x35}, autoSelect})},
        {"Letter short edge", Media::MEDIASIZE_LETTER, 2,
         Cat({portrait, {0xC0, 0x00, 0xF8, 0x25, 0xC0, 0x00, 0xF8, 0x35}, autoSelect})},
        {"Letter duplex off", Media::MEDIASIZE_LETTER, 0,
         Cat({portrait, {0xC0, 0x00, 0xF8, 0x25, 0xC0, 0x00, 0xF8, 0x34}, autoSelect})},
        {"A6 (last entry of the table)", Media::MEDIASIZE_A6, -1,
         Cat({portrait, {0xC0, 0x11, 0xF8, 0x25}, autoSelect})},
        {"STATEMENT by name", 6, -1, Cat({portrait, statement, autoSelect})},
        {"STATEMENT by name, long edge", 6, 1,
         Cat({portrait, statement, {0xC0, 0x01, 0xF8, 0x35}, autoSelect})},
        {"size 2: neither value nor name, the paper's own size", 2, -1, Cat({portrait, custom, autoSelect})},
        {"size 71, duplex off", 71, 0, Cat({portrait, custom, {0xC0, 0x00, 0xF8, 0x34}, autoSelect})},
    };
    for (const Case& c : cases) {
        PrintOptionSet options;
        // Every case gets the same 1000 x 1500 paper, but it may show only where the size has
        // neither a value nor a name. A4 and the other known sizes must ignore it.
        options.Add(MakeMedia(c.mediaSize, Media::MEDIATYPE_NORMAL, VPC_SIZE{1000, 1500}));
        if (c.duplex >= 0) options.Add(Duplex(c.duplex));
        const Written w = Write([&](const PCL6CommandUtil& u) { return u.CmdBeginPage(options); });
        EXPECT_TRUE(w.ok) << c.name;
        EXPECT_EQ(w.bytes, c.expected) << c.name;
    }

    // Without a Media option the command must fail before its first write: not even the
    // orientation may go out.
    PrintOptionSet noMedia;
    const Written w = Write([&](const PCL6CommandUtil& u) { return u.CmdBeginPage(noMedia); });
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.bytes.empty());
}

TEST(PCL6CommandUtil, MediaNameTables) {
    EXPECT_EQ(PCL6CommandUtil::getPCLPaperSizeID(Media::MEDIASIZE_MONARCH), 7);
    EXPECT_EQ(PCL6CommandUtil::getPCLPaperSizeID(Media::MEDIASIZE_JISB5), 11);
    // 19 is the answer for a size outside the value table. It does not tell whether a name exists:
    // 190 gets 19 here and still has the name OFICIO.
    EXPECT_EQ(PCL6CommandUtil::getPCLPaperSizeID(static_cast<Media::Enum_MediaSize>(0)), 19);
    EXPECT_EQ(PCL6CommandUtil::getPCLPaperSizeID(static_cast<Media::Enum_MediaSize>(190)), 19);
    EXPECT_STREQ(PCL6CommandUtil::getPCLCustomPaperSizeString(static_cast<Media::Enum_MediaSize>(190)),
                 "OFICIO");
    // A size that has a value of its own has no name, so a caller can tell from the null which
    // form to send.
    EXPECT_EQ(PCL6CommandUtil::getPCLCustomPaperSizeString(Media::MEDIASIZE_A4), nullptr);
    EXPECT_STREQ(PCL6CommandUtil::getPCLPaperTypeString(Media::MEDIATYPE_CARD), "Card Stock");
    EXPECT_STREQ(PCL6CommandUtil::getPCLPaperTypeString(Media::MEDIATYPE_MATTEPHOTO176_220),
                 "MATTEPHOTO176-220");
    // Null for type 0 here does not make the PJL fail: WritePJL still prints PAPERTYPE=OFF for it.
    // Type 13 has neither a name here nor a PJL word.
    EXPECT_EQ(PCL6CommandUtil::getPCLPaperTypeString(Media::MEDIATYPE_OFF), nullptr);
    EXPECT_EQ(PCL6CommandUtil::getPCLPaperTypeString(static_cast<Media::Enum_MediaType>(13)), nullptr);
}

TEST(PCL6CommandUtil, PJLLines) {
    struct Case {
        const char* name;
        int colour;
        int mediaSize;
        int mediaType;
        int duplex;      // -1: none
        int resolution;  // -1: none
        std::string expected;
    };
    // These two lines close the PJL of each case. The language switch has to be the last one,
    // since what follows it is no longer read as PJL.
    const std::string tail = "@PJL SET BITSPERPIXEL=1\r\n@PJL ENTER LANGUAGE=PCLXL\r\n";
    // The paper word depends on type and size together: a normal type gives OFF on A4 but ENV on a
    // COM10 envelope, while type 0 gives OFF even on a DL envelope. BINDING appears only when
    // duplex is on.
    const Case cases[] = {
        {"mono, A4 plain, no duplex", 0, Media::MEDIASIZE_A4, Media::MEDIATYPE_NORMAL, -1, 600,
         "@PJL SET COLORMODE=MONO\r\n@PJL SET RENDERMODE=GRAYSCALE\r\n@PJL SET PAPERTYPE=OFF\r\n"
         "@PJL SET RESOLUTION=600\r\n" +
             tail},
        {"colour envelope, long edge", 1, Media::MEDIASIZE_COM10, Media::MEDIATYPE_NORMAL, 1, 300,
         "@PJL SET COLORMODE=COLOR\r\n@PJL SET RENDERMODE=COLOR\r\n@PJL SET PAPERTYPE=ENV\r\n"
         "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n@PJL SET RESOLUTION=300\r\n" +
             tail},
        {"thick paper, short edge", 1, Media::MEDIASIZE_A4, Media::MEDIATYPE_THICK, 2, 600,
         "@PJL SET COLORMODE=COLOR\r\n@PJL SET RENDERMODE=COLOR\r\n@PJL SET PAPERTYPE=THICK\r\n"
         "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n@PJL SET RESOLUTION=600\r\n" +
             tail},
        {"type 0 on an envelope, duplex off", 0, Media::MEDIASIZE_DL, Media::MEDIATYPE_OFF, 0, 600,
         "@PJL SET COLORMODE=MONO\r\n@PJL SET RENDERMODE=GRAYSCALE\r\n@PJL SET PAPERTYPE=OFF\r\n"
         "@PJL SET DUPLEX=OFF\r\n@PJL SET RESOLUTION=600\r\n" +
             tail},
        {"Duplex 3 writes no duplex line, no Resolution option gives 600", 1, Media::MEDIASIZE_A4,
         Media::MEDIATYPE_NORMAL, 3, -1,
         "@PJL SET COLORMODE=COLOR\r\n@PJL SET RENDERMODE=COLOR\r\n@PJL SET PAPERTYPE=OFF\r\n"
         "@PJL SET RESOLUTION=600\r\n" +
             tail},
    };
    for (const Case& c : cases) {
        PrintOptionSet options;
        options.Add(Chromaticity(c.colour));
        options.Add(MakeMedia(c.mediaSize, c.mediaType));
        if (c.duplex >= 0) options.Add(Duplex(c.duplex));
        // The second resolution is always 1200, different from each expected value, so a writer
        // that took the wrong one of the two would be caught.
        if (c.resolution >= 0) options.Add(Resolution(uint32_t(c.resolution), 1200));
        const Written w = Write([&](const PCL6CommandUtil& u) { return u.WritePJL(options, 1); });
        EXPECT_TRUE(w.ok) << c.name;
        EXPECT_EQ(std::string(w.bytes.begin(), w.bytes.end()), c.expected) << c.name;
    }
}

// Three option sets that cannot be turned into PJL: one without Chromaticity, one without Media,
// and one with a paper type that has no word.
TEST(PCL6CommandUtil, PJLFailsWithoutItsOptionsOrAPaperTypeWord) {
    PrintOptionSet noColour;
    noColour.Add(MakeMedia(Media::MEDIASIZE_A4));
    EXPECT_FALSE(Write([&](const PCL6CommandUtil& u) { return u.WritePJL(noColour, 1); }).ok);

    PrintOptionSet noMedia;
    noMedia.Add(Chromaticity(1));
    EXPECT_FALSE(Write([&](const PCL6CommandUtil& u) { return u.WritePJL(noMedia, 1); }).ok);

    PrintOptionSet unnamedType;
    unnamedType.Add(Chromaticity(1));
    unnamedType.Add(MakeMedia(Media::MEDIASIZE_A4, 13));
    const Written w = Write([&](const PCL6CommandUtil& u) { return u.WritePJL(unnamedType, 1); });
    EXPECT_FALSE(w.ok);
    // Nothing of the paper type line's value, and nothing after it.
    const std::string text(w.bytes.begin(), w.bytes.end());
    // In a good job the RESOLUTION line comes after the paper type, so its absence shows that the
    // writer stopped there.
    EXPECT_EQ(text.find("RESOLUTION"), std::string::npos) << text;
}

// A data output that refuses every write from its nth on.
class RefusingOutput : public VelmoraPDLComposer::DataStream::IDataOutput {
  public:
    // The count starts at 1: refuseFrom 1 refuses the very first write, and 3 lets two through.
    explicit RefusingOutput(int refuseFrom) : m_nRefuseFrom(refuseFrom) {}
    bool Open() override { return true; }
    bool IsConnect() const override { return true; }
    bool Close() override { return true; }
    bool Write(const unsigned char* data, unsigned long length) override { return take(data, length); }
    bool Write(const char* text) override {
        return take(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    }
    bool Write(unsigned char v) override { return take(&v, 1); }
    bool Write(signed char v) override { return take(reinterpret_cast<unsigned char*>(&v), 1); }
    bool Write(short v) override { return take(reinterpret_cast<unsigned char*>(&v), 2); }
    bool Write(unsigned short v) override { return take(reinterpret_cast<unsigned char*>(&v), 2); }
    bool Write(long v) override { return take(reinterpret_cast<unsigned char*>(&v), 4); }
    bool Write(unsigned long v) override { return take(reinterpret_cast<unsigned char*>(&v), 4); }
    bool Write(float v) override { return take(reinterpret_cast<unsigned char*>(&v), 4); }
    // Refused calls are counted as well, which is how a test sees whether the writer went on after
    // a refusal.
    int Calls() const { return m_nCalls; }

  private:
    // Neither data nor length matters here, only the number of calls. The counter goes up before
    // the comparison, so with a limit of 3 the calls answer true, true, false and then false for
    // good.
    bool take(const unsigned char*, unsigned long) { return ++m_nCalls < m_nRefuseFrom; }
    int m_nRefuseFrom;
    int m_nCalls = 0;
};

TEST(PCL6CommandUtil, StopsAtTheFirstRefusedWrite) {
    PrintOptionSet options;
    options.Add(MakeMedia(Media::MEDIASIZE_LETTER));
    // Adds the duplex write to the page command, so that it is among the writes refused in turn.
    options.Add(Duplex(1));
    const std::function<bool(const PCL6CommandUtil&)> commands[] = {
        [](const PCL6CommandUtil& u) {
            return u.CmdBeginImage1(PCL6CommandUtil::eDirectPixel, PCL6CommandUtil::e8Bit, 1, 2, 3, 4);
        },
        [&](const PCL6CommandUtil& u) { return u.CmdBeginPage(options); },
        [](const PCL6CommandUtil& u) { return u.CmdSetClipRectangle(1, 2, 3, 4); },
    };
    for (const auto& command : commands) {
        // A limit that is never reached: this run only finds out how many writes the command
        // makes. If it failed, the count would be too small, hence the ASSERT on it.
        RefusingOutput counting(1 << 30);
        ASSERT_TRUE(command(PCL6CommandUtil(&counting)));
        // Refuses each write once, from the first to the last, with a fresh output each time, so
        // no return value along the way can be ignored unnoticed.
        for (int refuse = 1; refuse <= counting.Calls(); ++refuse) {
            RefusingOutput output(refuse);
            EXPECT_FALSE(command(PCL6CommandUtil(&output))) << refuse;
            // Exactly as many calls as the refused one's number: the writer got that far and made
            // no further attempt.
            EXPECT_EQ(output.Calls(), refuse);
        }
    }
    // With no output to write to, a command must answer false rather than use the null pointer.
    EXPECT_FALSE(PCL6CommandUtil(nullptr).CmdSetROP1(252));
}

// The reader of the tests parses what the writer writes, attribute by attribute.
TEST(PCL6CommandUtil, TheReaderParsesTheCommands) {
    const Written w = Write([](const PCL6CommandUtil& u) {
        // Values at the edges of 16 bits: 65535 is the largest unsigned one, and 40000 would come
        // back as -25536 if it were read as signed. The origin takes both ends of the signed
        // range.
        return u.CmdBeginImage1(PCL6CommandUtil::eDirectPixel, PCL6CommandUtil::e8Bit, 65535, 1, 40000, 2) &&
               u.CmdSetPageOrigin1(-32768, 32767);
    });
    ASSERT_TRUE(w.ok);
    // ReadJob takes a whole job, so the two commands are wrapped in the language switch, a stream
    // header line and the closing exit sequence.
    Bytes job = Cat({Text("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;1;Comment x \n"), w.bytes,
                     Text("\x1B%-12345X")});
    const pclxl::Job parsed = pclxl::ReadJob(job);
    // Guards the indexing of commands[0] and commands[1] below.
    ASSERT_EQ(parsed.commands.size(), 2u);
    const pclxl::Command& image = parsed.commands[0];
    EXPECT_EQ(image.op, pclxl::kBeginImage);
    EXPECT_EQ(pclxl::detail::Int(image.Find(pclxl::kSourceWidth)), 65535u);
    EXPECT_EQ(pclxl::detail::Int(image.Find(pclxl::kDestinationSize), 0), 40000u);
    // The tag is checked as well as the number, so the pair must be declared unsigned in the
    // stream itself.
    EXPECT_EQ(image.Find(pclxl::kDestinationSize)->tag, pclxl::kUInt16Xy);
    const pclxl::Value* origin = parsed.commands[1].Find(pclxl::kPageOrigin);
    ASSERT_NE(origin, nullptr);
    // Exact comparison of doubles is fine here, as a double holds every 16-bit integer without
    // rounding.
    EXPECT_EQ(origin->numbers, (std::vector<double>{-32768, 32767}));
    EXPECT_TRUE(parsed.endsWithUEL);
}

}  // namespace
