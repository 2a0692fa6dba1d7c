// Parameter strings: normalisation, the look-ups by kind, and the key table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "colour/CStringDecoder.h"

namespace {

// The strings that the VPL composer sends to the pipeline.
const char kCreateString[] =
    "s_LibFullPath=\"\", s_LibPrefixName=\"\",S_CTSFULLNAME=\"/Data/My Tables/sc.cts\"";
// The keys and values come in mixed case and with a blank after one comma, while the look-ups
// below use upper-case keys such as N_SOURCEHEIGHT, so this string decodes only through
// normalisation.
const char kConversionString[] =
    "id_InputFormat=BGR24,id_OutputFormat=KCMY1x4,id_Resolution=6x6x1, n_SourceHeight=1000";

TEST(StringDecoder, NormalisesCaseAndBlanksOutsideQuotes) {
    CStringDecoder d;
    EXPECT_EQ(d.SetStringInfo(nullptr), 0);
    EXPECT_EQ(d.SetStringInfo(""), 1);  // the final comma
    // Blanks, the tab and the line ends outside the quotes go, as do the quotes themselves, and a
    // closing comma is added. What is left is "A=B c,X=,", and the result is its length, 9.
    const char text[] = " a = \"B c\"\t,\r\nx=\"\"";
    EXPECT_EQ(d.SetStringInfo(text), static_cast<int>(std::strlen("A=B c,X=,")));

    char value[64];
    EXPECT_EQ(d.GetStringValue("A", value, sizeof value), 3);
    EXPECT_STREQ(value, "B c");
    // A result of 0 does not tell an empty value from a missing key: X exists here, and the
    // lower-case "a" below does not.
    EXPECT_EQ(d.GetStringValue("X", value, sizeof value), 0) << "an empty value";
    EXPECT_STREQ(value, "");
    EXPECT_EQ(d.GetStringValue("a", value, sizeof value), 0) << "look-up keys are compared exactly";
}

TEST(StringDecoder, ComposerStringsDecode) {
    CStringDecoder create;
    ASSERT_GT(create.SetStringInfo(kCreateString), 0);
    char value[260];
    EXPECT_EQ(create.GetStringValue("S_LIBFULLPATH", value, sizeof value), 0);
    EXPECT_EQ(create.GetStringValue("S_CTSFULLNAME", value, sizeof value), 22);
    EXPECT_STREQ(value, "/Data/My Tables/sc.cts") << "quoted values keep their case and blanks";

    CStringDecoder conversion;
    ASSERT_GT(conversion.SetStringInfo(kConversionString), 0);
    int v = -1;
    EXPECT_EQ(conversion.GetIDValue("ID_INPUTFORMAT", &v), 1);
    EXPECT_EQ(v, 21);
    EXPECT_EQ(conversion.GetIDValue("ID_OUTPUTFORMAT", &v), 1);
    EXPECT_EQ(v, 40) << "KCMY1x4 is upper-cased to KCMY1X4";
    EXPECT_EQ(conversion.GetIDValue("ID_RESOLUTION", &v), 1);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(conversion.GetIntegerValue("N_SOURCEHEIGHT", &v), 1);
    EXPECT_EQ(v, 1000);
}

TEST(StringDecoder, StringValuesNeverOverrunTheirDestination) {
    std::string path(459, 'p');
    CStringDecoder d;
    ASSERT_GT(d.SetStringInfo(("S_CTSFULLNAME=\"" + path + "\",S_X=abc").c_str()), 0);
    char small[260];
    // The filler shows that a refused call still writes to its destination: without a terminator
    // at its start the buffer would not compare equal to "".
    std::memset(small, 'z', sizeof small);
    EXPECT_EQ(d.GetStringValue("S_CTSFULLNAME", small, sizeof small), 0) << "too long: refused, not cut";
    EXPECT_STREQ(small, "");
    // 459 characters and the terminator fill these 460 bytes exactly. The count returned leaves
    // the terminator out.
    char large[460];
    EXPECT_EQ(d.GetStringValue("S_CTSFULLNAME", large, sizeof large), 459);
    EXPECT_EQ(std::string(large), path);

    char exact[4];
    EXPECT_EQ(d.GetStringValue("S_X", exact, sizeof exact), 3);
    EXPECT_STREQ(exact, "ABC");
    // With 3 bytes there is no room for the terminator after ABC, so the value is refused although
    // its letters would fit.
    EXPECT_EQ(d.GetStringValue("S_X", exact, 3), 0);
    EXPECT_EQ(d.GetStringValue("S_X", nullptr, 10), 0);
    EXPECT_EQ(d.GetStringValue("S_X", exact, 0), 0);
}

TEST(StringDecoder, IntegerValues) {
    CStringDecoder d;
    ASSERT_GT(
        d.SetStringInfo("N_A=42,N_B=-7,N_C=12AB,N_D=X1,N_E=,N_F=2147483647,N_G=2147483648,N_H=-2147483649,"
                        "N_I=\" 5\",N_J=+3,N_K=99999999999999999999,N_A=5"),
        0);
    struct Case {
        const char* key;
        int result;
        int value;
    };
    // Digits are read up to the first other character, so 12AB gives 12, but a value that begins
    // with a letter or a quoted blank is refused. N_F is the largest 32-bit int and N_G is one
    // more, which is refused rather than wrapped or clamped.
    const Case cases[] = {
        {"N_A", 1, 42}, {"N_B", 1, -7},         {"N_C", 1, 12}, {"N_D", 0, -1},
        {"N_E", 0, -1}, {"N_F", 1, 2147483647}, {"N_G", 0, -1}, {"N_H", 0, -1},
        {"N_I", 0, -1}, {"N_J", 1, 3},          {"N_K", 0, -1}, {"N_MISSING", 0, -1},
    };
    for (const Case& c : cases) {
        // Set anew for each case; otherwise N_D, which writes nothing, would still show the 12
        // read for N_C.
        int v = -1;
        EXPECT_EQ(d.GetIntegerValue(c.key, &v), c.result) << c.key;
        EXPECT_EQ(v, c.value) << c.key << " (untouched on failure; the first entry answers)";
    }
    EXPECT_EQ(d.GetIntegerValue("N_A", nullptr), 0);
}

TEST(StringDecoder, HexByteRuns) {
    CStringDecoder d;
    ASSERT_GT(d.SetStringInfo("XA_A=0102a0FF,XA_B=1234567,XA_C=12ZZ34,XA_D=,XA_E=\"ab\""), 0);
    struct Case {
        const char* key;
        int maxBytes;
        // 1 means that the key was found, not that bytes were written: the empty XA_D and a limit
        // of 0 both answer 1 and leave the buffer alone.
        int result;
        std::vector<int> bytes;  // the first bytes after the call; 0xEE is untouched
    };
    // A pair that is not hexadecimal gives 0x00 and decoding goes on, so 12ZZ34 fills three bytes.
    // The quoted ab keeps its lower case and still decodes to 0xAB.
    const Case cases[] = {
        {"XA_A", 10, 1, {0x01, 0x02, 0xA0, 0xFF, 0xEE}},
        {"XA_A", 2, 1, {0x01, 0x02, 0xEE}},
        {"XA_B", 10, 1, {0x12, 0x34, 0x56, 0xEE}},  // 7 digits: 3 bytes, the odd digit ignored
        {"XA_C", 10, 1, {0x12, 0x00, 0x34, 0xEE}},
        {"XA_D", 10, 1, {0xEE}},
        {"XA_E", 10, 1, {0xAB, 0xEE}},
        {"XA_A", 0, 1, {0xEE}},
        {"XA_MISSING", 10, 0, {0xEE}},
    };
    for (const Case& c : cases) {
        // Sixteen bytes leave room past the largest limit of 10, so the 0xEE that closes each list
        // marks where writing stopped.
        unsigned char bytes[16];
        std::memset(bytes, 0xEE, sizeof bytes);
        EXPECT_EQ(d.GetXAValue(c.key, bytes, c.maxBytes), c.result) << c.key;
        for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << c.key << " byte " << i;
    }
}

TEST(StringDecoder, EnumeratedValues) {
    struct Case {
        const char* text;
        const char* key;
        int result;
        int value;  // -99 marks "untouched"
    };
    // Three outcomes are told apart. A recognised value, or a number under the matching N_ key,
    // gives 1 and its code; a known key with no usable value gives 0 and writes the default 0; an
    // unknown key gives 0 and writes nothing. With BOGUS and N_RESOLUTION=36, the name matches
    // nothing and the number then answers 36.
    const Case cases[] = {
        {"ID_QUALITY=-1", "ID_QUALITY", 1, -1},
        {"ID_QUALITY=draft", "ID_QUALITY", 1, -1},
        {"ID_RGBCOLOR=aquamarine", "ID_RGBCOLOR", 1, 19},
        {"ID_PAPERTYPE=3mdecal", "ID_PAPERTYPE", 1, 17},
        {"ID_DARKENTEXT=OFF", "ID_DARKENTEXT", 1, 1},
        {"ID_UCSSERVICE=MAKEUCSPRNBIN_BUFF", "ID_UCSSERVICE", 1, 12},
        {"ID_OUTPUTFORMAT=CMYK32DIRECT", "ID_OUTPUTFORMAT", 1, 9999},
        {"ID_RESOLUTION=12x6x2l", "ID_RESOLUTION", 1, 37},
        {"ID_INPUTFORMAT=\"Gray8\"", "ID_INPUTFORMAT", 0, 0},  // quoted: keeps its case, no name matches
        {"ID_PAPERTYPE=PLAIN", "ID_PAPERTYPE", 0, 0},
        {"N_RESOLUTION=31", "ID_RESOLUTION", 1, 31},
        {"ID_RESOLUTION=BOGUS,N_RESOLUTION=36", "ID_RESOLUTION", 1, 36},
        {"N_PAPERTYPE=X", "ID_PAPERTYPE", 0, 0},
        {"ID_EXTTABLE=BOGUS", "ID_EXTTABLE", 0, 0},  // no alternative key: default, result 0
        {"ID_EXTTABLE=EXT3D,ID_EXTTABLE=0", "ID_EXTTABLE", 1, 1},
        {"", "ID_SAVEMODE", 0, 0},
        {"ID_NOTAKEY=1", "ID_NOTAKEY", 0, -99},
        {"ID_QUALITY=BEST", "id_quality", 0, -99},
    };
    for (const Case& c : cases) {
        CStringDecoder d;
        // This holds for the empty text too, whose normalised form is one comma long.
        ASSERT_GT(d.SetStringInfo(c.text), 0);
        int v = -99;
        EXPECT_EQ(d.GetIDValue(c.key, &v), c.result) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(StringDecoder, EveryFormatNameDecodes) {
    // The codes have gaps, for example from 12 to 20, so each name is listed with its own code
    // instead of taking it from its position.
    const std::pair<const char*, int> formats[] = {
        {"BLACK1", 0},          {"BLACK2", 4},   {"BLACK4", 7},   {"GRAY8", 10},     {"GRAY8INV", 11},
        {"GRAY8PO8", 12},       {"RGB24", 20},   {"BGR24", 21},   {"BGRO32", 22},    {"BGRA32", 23},
        {"RGBO32", 24},         {"RGBA32", 25},  {"ORGB32", 26},  {"ARGB32", 27},    {"OBGR32", 28},
        {"ABGR32", 29},         {"CMYK32", 30},  {"KCMY32", 31},  {"CMYK32PO8", 34}, {"KCMY1X4", 40},
        {"KCMY2X4", 44},        {"KCMY4X4", 47}, {"KCMY8X4", 60}, {"KCMYO8X5", 70},  {"GRAY8DIRECT", 9998},
        {"CMYK32DIRECT", 9999},
    };
    for (const auto& [name, code] : formats) {
        CStringDecoder d;
        ASSERT_GT(d.SetStringInfo((std::string("ID_INPUTFORMAT=") + name).c_str()), 0);
        int v = -1;
        EXPECT_EQ(d.GetIDValue("ID_INPUTFORMAT", &v), 1) << name;
        EXPECT_EQ(v, code) << name;
    }
}

TEST(StringDecoder, EntryScanEdges) {
    CStringDecoder d;
    // The quotes are dropped in normalisation, so the comma between x and y then looks like any
    // separator. The double comma leaves an empty entry that the scan must step over to reach S_B
    // and S_C.
    ASSERT_GT(d.SetStringInfo("S_A=\"x,y\",FLAG,,S_B=a=b,S_C=1"), 0);
    char value[32];
    EXPECT_EQ(d.GetStringValue("S_A", value, sizeof value), 1)
        << "a comma inside quotes still ends the entry";
    EXPECT_STREQ(value, "x");
    EXPECT_EQ(d.GetStringValue("S_B", value, sizeof value), 3) << "the key ends at the first equals sign";
    EXPECT_STREQ(value, "A=B");
    EXPECT_EQ(d.GetStringValue("S_C", value, sizeof value), 1);
    unsigned char bytes[2];
    EXPECT_EQ(d.GetXAValue("FLAG", bytes, 2), 1) << "an entry without an equals sign has an empty value";
    // The empty entry between the two commas must not count as an answer to an empty key.
    EXPECT_EQ(d.GetStringValue("", value, sizeof value), 0);

    d.ReleaseStringBuffer();
    EXPECT_EQ(d.GetStringValue("S_C", value, sizeof value), 0);
    int v = 0;
    EXPECT_EQ(d.GetIntegerValue("S_C", &v), 0);

    // The last argument is the number of characters compared, and true means equal. ABC and ABCD
    // agree over 3 characters but differ at the fourth, where one has its terminator.
    EXPECT_TRUE(CStringDecoder::StringCompare("ABC", "ABCD", 3));
    EXPECT_FALSE(CStringDecoder::StringCompare("ABC", "ABCD", 4));
    EXPECT_FALSE(CStringDecoder::StringCompare("ABC", "ABD", 3));
}

}  // namespace
