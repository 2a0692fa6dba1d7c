// The interface manager and the service manager: modes and chains chosen
// from conversion strings, the mode, return-info and resolution tables, row
// counters, file names and the direct-raw file, old selection arrays, the
// stage protocol, and failures that must fail a band rather than whiten it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/CInterfaceManager.h"
#include "colour/CStringDecoder.h"
#include "colour/VCMSPath.h"
#include "colour/VCMSStageEntries.h"
#include "colour/VCMSTestHooks.h"
#include "vcms_fixtures.h"

namespace {

using vpc_test::Band;

// A handle created from `create` and set up with `conversion`.
struct Handle {
    CInterfaceManager manager;
    TVCMSReturnFlag flag{};
    TVCMSReturnInfo info{};
    int created = 0, initialised = 0;

    // CreateHandle runs in every case. An empty conversion string skips InitializeConversion, so
    // initialised stays 0 and info stays zeroed; tests of names and selections rely on this to see
    // the effect of the create string alone.
    explicit Handle(const std::string& conversion, const std::string& create = "") {
        created = manager.CreateHandle(create.c_str(), &flag);
        if (!conversion.empty()) initialised = manager.InitializeConversion(conversion.c_str(), &info);
    }
};

// A band of `format` filled with `value`, `width` x `height`.
Band Source(int32_t format, int width, int height, uint8_t value) {
    // The row length comes from the manager's own helper, so the band has the stride the manager
    // computes for this format and width.
    const int64_t row = CInterfaceManager::GenerateWidthBytes(format, width);
    return Band(format, width, height, static_cast<int32_t>(row), 1, value);
}

// Describes a wanted output without providing memory. The zeroed record leaves pData null, and a
// successful Process sets it, so a test can tell from pData whether a band was delivered.
TVCMSImageDataInfo Destination(int32_t format, int width, int height) {
    TVCMSImageDataInfo d{};
    d.nFormat = format;
    d.nWidth = width;
    d.nHeight = height;
    d.nWidthBytes = static_cast<int32_t>(CInterfaceManager::GenerateWidthBytes(format, width));
    // This size covers all planes and the blank band test uses it as its loop bound, so it must be
    // computed from the same stride as nWidthBytes.
    d.nBufferSize =
        static_cast<int32_t>(CInterfaceManager::GenerateBufferSize(format, width, height, d.nWidthBytes));
    return d;
}

// Checks for each string both the mode chosen at initialisation and what a band then does. The two
// can differ: BGR24 to CMYK32 gets the mode VCMS_PM_CM, yet its bands are refused.
TEST(InterfaceManager, ConversionStringsChooseTheChain) {
    struct Case {
        const char* conversion;
        int32_t mode;
        bool bandsConvert;
    };
    const Case cases[] = {
        {"ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY1X4", VCMS_PM_CM2HT, true},
        {"ID_INPUTFORMAT=RGB24,ID_OUTPUTFORMAT=BLACK1", VCMS_PM_CM2HT, true},
        {"ID_INPUTFORMAT=CMYK32,ID_OUTPUTFORMAT=KCMY1X4", VCMS_PM_HT, true},
        {"ID_INPUTFORMAT=GRAY8,ID_OUTPUTFORMAT=BLACK1", VCMS_PM_HT, true},
        {"ID_INPUTFORMAT=GRAY8,ID_OUTPUTFORMAT=BLACK1,N_BRIGHTNESS=100", VCMS_PM_CM2HT, true},
        {"ID_INPUTFORMAT=GRAY8INV,ID_OUTPUTFORMAT=BLACK1", VCMS_PM_CM2HT, true},
        {"ID_INPUTFORMAT=GRAY8DIRECT,ID_OUTPUTFORMAT=BLACK1", VCMS_PM_HT, true},
        {"ID_INPUTFORMAT=CMYK32DIRECT,ID_OUTPUTFORMAT=KCMY1X4", VCMS_PM_HT, true},
        // Colour matching alone: a chain is set up, but bands are refused.
        {"ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=CMYK32", VCMS_PM_CM, false},
        // No screening for two- and four-bit output, and no chain without it.
        {"ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY2X4", VCMS_PM_NONE, false},
        {"ID_INPUTFORMAT=GRAY8,ID_OUTPUTFORMAT=BLACK4", VCMS_PM_NONE, false},
        {"ID_INPUTFORMAT=BLACK1,ID_OUTPUTFORMAT=KCMY1X4", VCMS_PM_NONE, false},
        {"", VCMS_PM_NONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversion);
        // The suffix makes even the empty case non-empty, as ",N_SOURCEHEIGHT=100", so Handle does
        // call InitializeConversion. A result of 1 is expected there too, although the mode is
        // VCMS_PM_NONE.
        Handle h(std::string(c.conversion) + ",N_SOURCEHEIGHT=100");
        ASSERT_EQ(h.created, 1);
        EXPECT_EQ(h.flag.nHandleState, 2);
        EXPECT_EQ(h.initialised, 1);
        EXPECT_EQ(h.manager.ProcessMode(), c.mode);
        const TVCMSConversionInfo& conv = h.manager.ConversionInfo();
        // When the record's input format is 0 the band is built as GRAY8 instead. The width of 16
        // and height of 4 match the destination, so a size mismatch cannot be the cause of a
        // refusal.
        Band src = Source(conv.nInputFormat == 0 ? VCMS_FMT_GRAY8 : conv.nInputFormat, 16, 4, 0);
        TVCMSImageDataInfo dst = Destination(conv.nOutputFormat, 16, 4);
        EXPECT_EQ(h.manager.Process(3, src.Record(), &dst), c.bandsConvert ? 1 : 0);
        // Destination starts with a null pData, so this also shows that a refused band leaves the
        // pointer untouched.
        EXPECT_EQ(dst.pData != nullptr, c.bandsConvert);
    }
    // HT that cannot screen takes no part, so CM is asked for the output.
    Handle twoBit("ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY2X4");
    // With screening out of the chain, colour matching becomes the last stage and is asked for the
    // final KCMY2X4, not for the CMYK32 that screening would have needed.
    EXPECT_EQ(twoBit.manager.ProcessInfo().HT.fApply, 0);
    EXPECT_EQ(twoBit.manager.ProcessInfo().CM.nOutputFormat, VCMS_FMT_KCMY2X4);
}

TEST(InterfaceManager, ModeReturnInfoAndResolutionTables) {
    // Rows are the first stage and columns the last, both less 2; first 3 with last 5 reads
    // kModes[1][3] = 9. The numbers run along the diagonals: 1 to 4 for one stage, 5 to 7 for two,
    // 8 and 9 for three, 10 for all four. Below the diagonal the last stage would precede the
    // first, which gives 0.
    const int32_t kModes[4][4] = {{1, 5, 8, 10}, {0, 2, 6, 9}, {0, 0, 3, 7}, {0, 0, 0, 4}};
    for (int first = 2; first <= 5; ++first)
        for (int last = 2; last <= 5; ++last) {
            const int32_t m = kModes[first - 2][last - 2];
            EXPECT_EQ(CInterfaceManager::MakeInitProcessMode(first, last, 0), m) << first << "," << last;
            // A third argument of 2 adds 10 to a valid mode but must not turn 0 into 10: stages 2
            // to 5 give 20, while 5 to 2 stays 0.
            EXPECT_EQ(CInterfaceManager::MakeInitProcessMode(first, last, 2), m ? m + 10 : 0);
        }
    // First stages 0 and 1 lie below the table's range of 2 to 5 and must give no mode, whatever
    // the last stage is.
    EXPECT_EQ(CInterfaceManager::MakeInitProcessMode(0, 5, 0), 0);
    EXPECT_EQ(CInterfaceManager::MakeInitProcessMode(1, 5, 0), 0);

    struct Info {
        int32_t format;
        int planes, bits;
    };
    // Bits count within one plane, so format 40 has four planes of 1 bit while format 30's kind of
    // packed pixel, such as 31, has one plane of 32. The last two entries are formats without a
    // row in the table.
    for (Info i : {Info{0, 1, 1}, Info{4, 1, 2}, Info{7, 1, 4}, Info{10, 1, 8}, Info{11, 1, 8},
                   Info{12, 2, 8}, Info{20, 1, 24}, Info{21, 1, 24}, Info{22, 1, 32}, Info{31, 1, 32},
                   Info{34, 2, 32}, Info{40, 4, 1}, Info{44, 4, 2}, Info{47, 4, 4}, Info{60, 4, 8},
                   Info{70, 5, 8}, Info{9998, -1, -1}, Info{3, -1, -1}}) {
        TVCMSReturnInfo r{};
        // The value -1 marks a field as unwritten. It tells a format that is left alone apart from
        // one whose fields are set, which a zeroed record could not do.
        r.nPlanes = r.nBitsPerPixel = r.nOverlapLines = -1;
        CInterfaceManager::MakeInitReturnInfo(i.format, 3, &r);
        EXPECT_EQ(r.nPlanes, i.planes) << i.format;
        EXPECT_EQ(r.nBitsPerPixel, i.bits) << i.format;
        // The overlap passed in, 3, is copied for a known format; an unknown one leaves this field
        // alone together with the other two.
        EXPECT_EQ(r.nOverlapLines, i.planes < 0 ? -1 : 3) << i.format;
    }

    struct Resolution {
        const char* keys;
        int32_t code;
    };
    // The code follows from the two resolutions together with the bits per dot of the output, and
    // pairs without a code give 0. An explicit ID_RESOLUTION wins over that: 1200 x 600 with 6X6X1
    // gives 20, the code of one-bit output at 600 x 600.
    const Resolution res[] = {
        {"N_XRES=600,N_YRES=600,ID_OUTPUTFORMAT=BLACK1", 20},
        {"N_XRES=600,N_YRES=600,ID_OUTPUTFORMAT=KCMY2X4", 21},
        {"N_XRES=600,N_YRES=600,ID_OUTPUTFORMAT=BLACK4", 22},
        {"N_XRES=600,N_YRES=600,ID_OUTPUTFORMAT=CMYK32", 0},
        {"N_XRES=1200,N_YRES=600,ID_OUTPUTFORMAT=KCMY1X4", 31},
        {"N_XRES=1200,N_YRES=600,ID_OUTPUTFORMAT=KCMY2X4", 35},
        {"N_XRES=1200,N_YRES=600,ID_OUTPUTFORMAT=KCMY2X4,ID_PSEUDOMODE=ON", 37},
        {"N_XRES=1200,N_YRES=600,ID_OUTPUTFORMAT=KCMY2X4,N_PSEUDOMODE=2", 0},
        {"N_XRES=1200,N_YRES=600,ID_OUTPUTFORMAT=KCMY4X4", 0},
        {"N_XRES=1200,N_YRES=1200,ID_OUTPUTFORMAT=BLACK1", 30},
        {"N_XRES=1200,N_YRES=1200,ID_OUTPUTFORMAT=BLACK2", 36},
        {"N_XRES=300,N_YRES=300,ID_OUTPUTFORMAT=BLACK1", 0},
        {"N_XRES=1200,N_YRES=600,ID_OUTPUTFORMAT=BLACK1,ID_RESOLUTION=6X6X1", 20},
        {"ID_RESOLUTION=12X6X2L", 37},
    };
    for (const Resolution& r : res) {
        Handle h(r.keys);
        EXPECT_EQ(h.manager.ConversionInfo().nResolution, r.code) << r.keys;
    }
}

TEST(InterfaceManager, ConversionRecordDefaultsAndKeys) {
    // The string mixes letter case in keys and values and has a space after a comma, so the record
    // below also shows that none of these matters to the parser.
    Handle h(
        "ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY1x4,ID_RESOLUTION=6x6x1, n_SourceHeight=1000,"
        "ID_QUALITY=-1,ID_PAPERTYPE=THICK,N_CONTRAST=70,N_TONERSAVE=9,ID_CONVERSIONMODE=PSEMUL");
    const TVCMSConversionInfo& c = h.manager.ConversionInfo();
    EXPECT_EQ(c.nInputFormat, VCMS_FMT_BGR24);
    EXPECT_EQ(c.nOutputFormat, VCMS_FMT_KCMY1X4);
    EXPECT_EQ(c.nResolution, VCMS_RES_6X6X1);
    EXPECT_EQ(c.nSourceHeight, 1000);
    // A negative number is stored as given, neither clamped nor replaced by a default.
    EXPECT_EQ(c.nQuality, -1);
    EXPECT_EQ(c.nPaperType, 10);
    EXPECT_EQ(c.nConversionMode, VCMS_MODE_PSEMUL);
    EXPECT_EQ(c.nContrast, 70);
    EXPECT_EQ(c.nTonerSave, 9);
    // These five keys are absent from the string and must take the neutral 50, even though
    // N_CONTRAST, which belongs to the same set, was given.
    for (int32_t v : {c.nBrightness, c.nSaturation, c.nRCBalance, c.nGMBalance, c.nBYBalance})
        EXPECT_EQ(v, 50);
    // The conversion record points to the same record the manager hands out, not to a copy, so the
    // two cannot disagree.
    EXPECT_EQ(c.pDirectRawInfo, &h.manager.DirectRawInfo());
    EXPECT_EQ(h.info.nPlanes, 4);
    EXPECT_EQ(h.info.nBitsPerPixel, 1);
}

TEST(InterfaceManager, RowCounterRunsThroughThePageAndStaysOnRefusedBands) {
    struct Case {
        int sourceHeight, band;
        std::vector<int> counters;  // before each band
    };
    // The counter grows by the band height and returns to 0 once it reaches or passes the source
    // height. With 256 and bands of 100 it goes 0, 100, 200, and then 300 is past the end, so the
    // next band starts at 0. A source height of 0 keeps it at 0.
    const Case cases[] = {
        {256, 128, {0, 128, 0, 128}},
        {256, 100, {0, 100, 200, 0}},
        {0, 64, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Handle h("ID_INPUTFORMAT=CMYK32,ID_OUTPUTFORMAT=KCMY1X4,N_SOURCEHEIGHT=" +
                 std::to_string(c.sourceHeight));
        Band src = Source(VCMS_FMT_CMYK32, 8, c.band, 0);
        for (size_t i = 0; i < c.counters.size(); ++i) {
            // Read before Process, because the counter then holds the row at which band i starts;
            // after the call it has already moved on.
            EXPECT_EQ(h.manager.RowCounter(), c.counters[i])
                << c.sourceHeight << "/" << c.band << " band " << i;
            TVCMSImageDataInfo dst = Destination(VCMS_FMT_KCMY1X4, 8, c.band);
            EXPECT_EQ(h.manager.Process(3, src.Record(), &dst), 1);
        }
    }
    Handle h("ID_INPUTFORMAT=CMYK32,ID_OUTPUTFORMAT=KCMY1X4,N_SOURCEHEIGHT=256");
    Band src = Source(VCMS_FMT_CMYK32, 8, 10, 0);
    TVCMSImageDataInfo dst = Destination(VCMS_FMT_KCMY1X4, 8, 10);
    ASSERT_EQ(h.manager.Process(3, src.Record(), &dst), 1);
    // The handle was set up for CMYK32, so changing the format of the source record alone is
    // enough to have the band refused.
    src.Record()->nFormat = VCMS_FMT_BGR24;
    EXPECT_EQ(h.manager.Process(3, src.Record(), &dst), 0);
    // The right format is restored so that the next refusal can come from nothing but the first
    // argument, 2 in place of 3.
    src.Record()->nFormat = VCMS_FMT_CMYK32;
    EXPECT_EQ(h.manager.Process(2, src.Record(), &dst), 0);
    // One band of 10 rows was accepted and two were refused. Had refusals counted, the counter
    // would be 30 and the following rows would be screened with a shifted matrix.
    EXPECT_EQ(h.manager.RowCounter(), 10) << "refused bands do not count";
}

// A directory removed with its files.
class TempDir {
  public:
    TempDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vpc_ipfw_XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable array. The
        // string's iterators stop before its terminator, which is why a zero is pushed after the
        // copy.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) m_path = name.data();
    }
    // rmdir removes empty directories alone, so the files go first, then the subdirectories in
    // reverse order of creation so that inner ones precede outer ones, and the root last.
    ~TempDir() {
        for (const std::string& f : m_files) std::remove(f.c_str());
        for (auto d = m_dirs.rbegin(); d != m_dirs.rend(); ++d) rmdir(d->c_str());
        rmdir(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }
    // A file is recorded for removal once it has been opened, but the path is returned either way.
    // A subdirectory named in the relative path must have been made with MakeDir before.
    std::string Write(const std::string& relative, const std::string& text) {
        const std::string path = m_path + "/" + relative;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            m_files.push_back(path);
        }
        return path;
    }
    // The string is built from a pair of iterators and so carries its length; zero bytes in binary
    // data survive the trip through the text overload.
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        return Write(relative, std::string(bytes.begin(), bytes.end()));
    }
    std::string MakeDir(const std::string& relative) {
        const std::string path = m_path + "/" + relative;
        mkdir(path.c_str(), 0700);
        m_dirs.push_back(path);
        return path;
    }

  private:
    std::string m_path;
    std::vector<std::string> m_files, m_dirs;
};

TEST(InterfaceManager, FileNamesFromTheCreateString) {
    struct Case {
        std::string create;
        const char* subLibrary;
        const char* cts;
    };
    // This name has 3 + 600 + 4 = 607 characters and is expected to be dropped whole, not cut
    // short; a truncated path could name another file.
    const std::string longName = "/t/" + std::string(600, 'c') + ".cts";
    // At 3 + 400 + 15 = 418 characters this name still fits, and its spaces and capitals must come
    // through because the value is quoted.
    const std::string keptName = "/t/" + std::string(400, 'c') + " Mixed Case.cts";
    // The sub-library name needs both a directory and a prefix, though the prefix does not appear
    // in it. The CTS name needs just a directory: without a prefix it becomes sc.cts.
    // S_CTSFULLNAME replaces the built name and works with no directory at all.
    const Case cases[] = {
        {"S_LIBFULLPATH=\"/data/lib\",S_LIBPREFIXNAME=\"ab\"", "/data/lib/libvcmssf.so",
         "/data/lib/absc.cts"},
        {"S_LIBFULLPATH=\"/data/lib/\",S_LIBPREFIXNAME=\"ab\",S_CTSFULLNAME=\"/x/My File.cts\"",
         "/data/lib/libvcmssf.so", "/x/My File.cts"},
        {"S_LIBFULLPATH=\"/data/lib\"", "", "/data/lib/sc.cts"},
        // No directory: no default name at the root or in the working directory.
        {"s_LibFullPath=\"\", s_LibPrefixName=\"\"", "", ""},
        {"S_LIBPREFIXNAME=\"ab\"", "", ""},
        {"S_CTSFULLNAME=\"" + keptName + "\"", "", keptName.c_str()},
        {"S_CTSFULLNAME=\"" + longName + "\"", "", ""},
    };
    for (const Case& c : cases) {
        Handle h("", c.create);
        ASSERT_EQ(h.created, 1);
        EXPECT_STREQ(h.manager.ExtFileInfo().szSubLibrary, c.subLibrary) << c.create;
        EXPECT_STREQ(h.manager.ExtFileInfo().szCTSFile, c.cts) << c.create;
        EXPECT_STREQ(h.manager.ExtFileInfo().szSecondFile, "");
    }

    char out[64];
    // The prefix "x" is accepted but leaves no trace in the library name, unlike in the data file
    // names below.
    EXPECT_EQ(MakeSubLibraryFullname("/data/lib", "x", "sf", out, sizeof out), 1);
    EXPECT_STREQ(out, "/data/lib/libvcmssf.so");
    EXPECT_EQ(MakeSubDataFileFullname("/d", "ab", "sc.cts", out, sizeof out), 1);
    EXPECT_STREQ(out, "/d/absc.cts");
    // A directory that already ends in a slash gets no second one, and a null prefix counts as
    // empty.
    EXPECT_EQ(MakeSubDataFileFullname("/d/", nullptr, "sc.cts", out, sizeof out), 1);
    EXPECT_STREQ(out, "/d/sc.cts");
    EXPECT_EQ(MakeSubDataFileFullname("", "ab", "sc.cts", out, sizeof out), 0);
    // The buffer still held "/d/sc.cts" from the call before, so an empty string here shows that a
    // failure clears the output.
    EXPECT_STREQ(out, "");
    // "/d/absc.cts" has 11 characters and needs a twelfth byte for the terminator, so 11 is
    // refused and 12 is the smallest size that works.
    EXPECT_EQ(MakeSubDataFileFullname("/d", "ab", "sc.cts", out, 11), 0) << "11 bytes do not hold the name";
    EXPECT_EQ(MakeSubDataFileFullname("/d", "ab", "sc.cts", out, 12), 1);
}

TEST(InterfaceManager, DirectRawFileParses) {
    struct Case {
        const char* name;
        std::string text;
        int width, height;
        const char* file;  // relative to "/src"
    };
    // Unquoted values are upper-cased, quoted ones keep their case. A width of 0 counts as not yet
    // given, so in "first values win" the 9 is taken and the later 10 ignored. If any of the four
    // values is missing or negative, width, height and file name all stay empty together.
    const Case cases[] = {
        {"all four", "SOURCEFULLPATH=\"/src\"\nCMYKRAW=\"Page.raw\"\nWIDTH=100 # comment\nHEIGHT=50\n", 100,
         50, "/src/Page.raw"},
        {"one line, unquoted names upper-cased", "SOURCEFULLPATH=/src,CMYKRAW=page.raw,WIDTH=7,HEIGHT=8", 7,
         8, "/SRC/PAGE.RAW"},
        {"comment lines",
         ";WIDTH=5\n#HEIGHT=5\nSOURCEFULLPATH=\"/src\"\nCMYKRAW=\"a\"\nWIDTH=3;x\nHEIGHT=4\n", 3, 4,
         "/src/a"},
        {"first values win", "SOURCEFULLPATH=\"/src\",CMYKRAW=\"a\",WIDTH=0,HEIGHT=2\nWIDTH=9\nWIDTH=10\n", 9,
         2, "/src/a"},
        {"height missing", "SOURCEFULLPATH=\"/src\"\nCMYKRAW=\"a\"\nWIDTH=1\n", 0, 0, ""},
        {"negative width", "SOURCEFULLPATH=\"/src\",CMYKRAW=\"a\",WIDTH=-4,HEIGHT=2\n", 0, 0, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The name is the prefix "pq" followed by dx.txt. CreateHandle is the one set-up call made
        // here, so the file has to exist before the handle is constructed.
        dir.Write("pqdx.txt", c.text);
        Handle h("", "S_LIBFULLPATH=\"" + dir.Path() + "\",S_LIBPREFIXNAME=\"pq\"");
        const TVCMSDirectRawInfo& raw = h.manager.DirectRawInfo();
        EXPECT_EQ(raw.nWidth, c.width) << c.name;
        EXPECT_EQ(raw.nHeight, c.height) << c.name;
        EXPECT_STREQ(raw.szRawFile, c.file) << c.name;
    }
    TVCMSDirectRawInfo raw;
    // A file that does not exist ends in the same state as an incomplete one, with a width of 0.
    CInterfaceManager::ExtractDirectRawInfo("/nonexistent/dx.txt", &raw);
    EXPECT_EQ(raw.nWidth, 0);
}

TEST(InterfaceManager, SelectionsFromKeysAndFromTheOldArray) {
    struct Case {
        const char* create;
        int group, slot, value;
    };
    // The old array is 20 hex digits: A takes 8, then B, C and D take 4 each. Fields are two bits
    // wide and counted from the top, so field n is found by shifting A right by 30 - 2n and the
    // others by 14 - 2n. For A = 0x00300000, field 5 is the shift by 20, which gives 3.
    const Case cases[] = {
        {"ID_UCSSERVICE=MAKEUCS", 0, 1, 4},
        {"ID_GRAYSCALEENHANCEMENT=ON", 0, 0, 1},
        {"ID_EXTTABLE=EXT3D", 2, 0, 1},
        {"ID_FINEEDGE=ON", 3, 0, 1},
        // Old form: A = 0x00300000 has field 5 = 3; the new keys are then ignored.
        {"XA_VCMSPARAM=00300000000000000000,ID_UCSSERVICE=MAKEUCS", 0, 5, 3},
        // B = 0x8000: field 0 = 2 goes to AC slot 0.
        {"XA_VCMSPARAM=00000000800000000000", 3, 0, 2},
        // B = 0x0C40: field 2 = 3 first among 1..7: BC slot 2 = B >> 10 = 3.
        {"XA_VCMSPARAM=000000000C4000000000", 1, 2, 3},
        // B = 0x1C00: field 1 = 1: BC slot 1 = B >> 12 = 1 (one byte of the shifted word).
        {"XA_VCMSPARAM=000000001C0000000000", 1, 1, 1},
        // C = 0x0004: field 6 = 1 to AC slot 6; D = 0x4000: field 0 = 1 to HT slot 0.
        {"XA_VCMSPARAM=00000000000000044000", 3, 6, 1},
        {"XA_VCMSPARAM=00000000000000044000", 4, 0, 1},
    };
    for (const Case& c : cases) {
        Handle h("", c.create);
        const TVCMSIPArray& ip = h.manager.IPArray();
        // Counts the filled slots over all five groups, so that a value which also lands in
        // unrelated slots is noticed. The limit is 2 because the string with both C and D set
        // fills one slot in AC and one in HT.
        int set = 0;
        for (int g = 0; g < 5; ++g)
            for (int s = 0; s < 16; ++s) set += ip.aGroup[g][s] != 0;
        EXPECT_EQ(ip.aGroup[c.group][c.slot], c.value) << c.create;
        EXPECT_LE(set, 2) << c.create;
    }
    Handle bc("", "XA_VCMSPARAM=000000000C4000000000");
    EXPECT_EQ(bc.manager.IPArray().aGroup[1][6], 0) << "only the first field of B's 1 to 7";
}

// Stage entries that count their calls and forward to the real ones.
int g_nCalls[5];
// The operation code indexes g_nCalls directly and so must stay below 5. CountingHT adds to the
// same counters, which is why a step that passes through both stages raises its count by 2.
int CountingCM(unsigned op, void* a, void* b, TIPFWServiceParam* p) {
    ++g_nCalls[op];
    return CMIPMain(op, a, b, p);
}
int CountingHT(unsigned op, void* a, void* b, TIPFWServiceParam* p) {
    ++g_nCalls[op];
    return HTIPMain(op, a, b, p);
}
// Fails the initialisation alone. Creation and release still reach the real entry, so the handle
// comes up normally and the failure shows first when a conversion is set.
int FailingInitCM(unsigned op, void* a, void* b, TIPFWServiceParam* p) {
    return op == VCMS_OP_INITIALIZE ? 0 : CMIPMain(op, a, b, p);
}

TEST(ServiceManager, StageProtocolReuseAndRelease) {
    // The counters are global, so they are cleared here to keep the expected numbers independent
    // of whatever ran earlier in the process.
    std::fill(std::begin(g_nCalls), std::end(g_nCalls), 0);
    CIPServiceManager m;
    // The entries are swapped before CreateService, because the create calls themselves are
    // counted below.
    m.Entries().CM = CountingCM;
    m.Entries().HT = CountingHT;
    TVCMSIPArray ip{};
    TVCMSExtFileInfo files{};
    ASSERT_EQ(m.CreateService(&ip, &files), 1);
    EXPECT_EQ(g_nCalls[VCMS_OP_CREATE], 2);
    TVCMSConversionInfo conversion = vpc_test::NeutralConversion(VCMS_FMT_BGR24, VCMS_FMT_KCMY1X4);
    TVCMSProcessInfo first{}, second{};
    ASSERT_EQ(m.InitializeService(&ip.aGroup[1][0], &conversion, &first), 1);
    EXPECT_EQ(g_nCalls[VCMS_OP_INITIALIZE], 2);
    EXPECT_EQ(first.nFirstStage, VCMS_STAGE_CM);
    EXPECT_EQ(first.nLastStage, VCMS_STAGE_HT);
    EXPECT_EQ(first.HT.nNeedInputFormat, VCMS_FMT_CMYK32);
    // Formats are settled from the end of the chain backwards: screening states that it needs
    // CMYK32, and that becomes the output of colour matching, although the conversion as a whole
    // asks for KCMY1X4.
    EXPECT_EQ(first.CM.nOutputFormat, VCMS_FMT_CMYK32);
    EXPECT_EQ(first.CM.nProduceFormat, VCMS_FMT_CMYK32);
    ASSERT_EQ(m.InitializeService(&ip.aGroup[1][0], &conversion, &second), 1);
    EXPECT_EQ(g_nCalls[VCMS_OP_INITIALIZE], 2) << "unchanged parameters call no stage";
    // The second record started zeroed, so equality shows that the shortcut still fills in the
    // caller's result instead of returning early with nothing.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    // A single changed field is enough to initialise both stages again, which takes the count from
    // 2 to 4.
    conversion.nBrightness = 60;
    ASSERT_EQ(m.InitializeService(&ip.aGroup[1][0], &conversion, &second), 1);
    EXPECT_EQ(g_nCalls[VCMS_OP_INITIALIZE], 4);

    EXPECT_EQ(m.ReleaseService(), 1);
    EXPECT_EQ(g_nCalls[VCMS_OP_RELEASE], 2);
    EXPECT_EQ(m.ReleaseService(), 1);
    EXPECT_EQ(g_nCalls[VCMS_OP_RELEASE], 2) << "a second release calls no entry";
    // After the release a known stage must refuse a band before it looks at the null records; the
    // next line expects the same of a stage number that does not exist.
    EXPECT_EQ(m.ProcessService(VCMS_STAGE_HT, nullptr, nullptr, nullptr), VCMS_BAND_ERROR);
    EXPECT_EQ(m.ProcessService(9, nullptr, nullptr, nullptr), VCMS_BAND_ERROR);
}

TEST(ServiceManager, HalftoningRefusesFormatPairsAndTheOtherEntriesServeNothing) {
    TIPFWServiceHandle handle{};
    TVCMSConversionInfo conversion = vpc_test::NeutralConversion();
    TIPFWServiceParam param{"", "", "", &conversion, 0, &handle};
    ASSERT_EQ(HTIPMain(VCMS_OP_CREATE, nullptr, nullptr, &param), 1);
    struct Pair {
        int32_t output, input;
        int result;
    };
    for (Pair p : {Pair{0, 30, 0}, Pair{40, 10, 0}, Pair{0, 21, 1}, Pair{40, 21, 1}, Pair{40, 30, 1},
                   Pair{10, 10, 0}}) {
        // The record starts with fApply at 1 and an overlap of 7, so the checks below prove that
        // the entry writes both fields itself: a refusal has to clear fApply, and the overlap
        // becomes 0 either way.
        TVCMSIPApplyInfo apply{1, p.input, p.output, 0, 0, 7};
        EXPECT_EQ(HTIPMain(VCMS_OP_INITIALIZE, &apply, nullptr, &param), p.result)
            << p.output << " from " << p.input;
        EXPECT_EQ(apply.fApply, p.result);
        EXPECT_EQ(apply.nOverlapLines, 0);
    }
    // An unknown operation returns 0 and leaves the service in place, since the release that
    // follows still succeeds.
    EXPECT_EQ(HTIPMain(7, nullptr, nullptr, &param), 0);
    EXPECT_EQ(HTIPMain(VCMS_OP_RELEASE, nullptr, nullptr, &param), 1);
    EXPECT_EQ(handle.pService, nullptr);
    // A null parameter block is refused rather than dereferenced.
    EXPECT_EQ(CMIPMain(VCMS_OP_CREATE, nullptr, nullptr, nullptr), 0);
    for (unsigned op = 1; op <= 4; ++op) {
        EXPECT_EQ(BCIPMain(op, nullptr, nullptr, &param), 0);
        EXPECT_EQ(ACIPMain(op, nullptr, nullptr, &param), 0);
        for (TIPFWStageEntry ex : g_aEXIPMain) EXPECT_EQ(ex(op, nullptr, nullptr, &param), 0);
    }
}

TEST(InterfaceManager, FailuresFailTheBandAndBlankBandsSucceed) {
    // A colour matching stage that did not initialise leaves no chain: the
    // screening alone must not take RGB pixels.
    {
        CInterfaceManager m;
        // Must be done before CreateHandle, so that the whole life of the handle runs through the
        // failing entry.
        m.ServiceManager().Entries().CM = FailingInitCM;
        TVCMSReturnFlag flag{};
        ASSERT_EQ(m.CreateHandle("", &flag), 1);
        TVCMSReturnInfo info{};
        // The call still returns 1 although no usable chain results. A caller learns of the
        // failure from the mode or from the first band, not from this return value.
        ASSERT_EQ(m.InitializeConversion("ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY1X4", &info), 1);
        // Screening on its own accepted the conversion, because it counted on colour matching to
        // supply CMYK32. The manager has to notice the missing link and drop the whole chain.
        EXPECT_EQ(m.ProcessInfo().HT.fApply, 1);
        EXPECT_EQ(m.ProcessMode(), VCMS_PM_NONE);
        Band src = Source(VCMS_FMT_BGR24, 8, 2, 0);
        TVCMSImageDataInfo dst = Destination(VCMS_FMT_KCMY1X4, 8, 2);
        EXPECT_EQ(m.Process(3, src.Record(), &dst), 0);
    }

    Handle h("ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY1X4,N_SOURCEHEIGHT=1000");
    Band white = Source(VCMS_FMT_BGR24, 40, 4, 255);
    TVCMSImageDataInfo dst = Destination(VCMS_FMT_KCMY1X4, 40, 4);
    ASSERT_EQ(h.manager.Process(3, white.Record(), &dst), 1) << "a blank band succeeds";
    // An assertion, not an expectation, since the loop below reads through this pointer.
    ASSERT_NE(dst.pData, nullptr);
    for (int i = 0; i < dst.nBufferSize; ++i) ASSERT_EQ(dst.pData[i], 0xFF);
    // Kept to compare with the next band. Since the same address comes back, the second result
    // overwrites the first, and a caller must use a band's data before asking for the next.
    unsigned char* first = dst.pData;
    Band black = Source(VCMS_FMT_BGR24, 40, 4, 0);
    ASSERT_EQ(h.manager.Process(3, black.Record(), &dst), 1);
    EXPECT_EQ(dst.pData, first) << "equal bands reuse the buffers";
    EXPECT_EQ(dst.pData[0], 0x00) << "K prints";

    // A band twice as large needs new buffers, which cannot be had.
    Band large = Source(VCMS_FMT_BGR24, 80, 4, 0);
    TVCMSImageDataInfo largeDst = Destination(VCMS_FMT_KCMY1X4, 80, 4);
    vcms_internal::FailAllocationsAfter(0);
    EXPECT_EQ(h.manager.Process(3, large.Record(), &largeDst), 0);
    // The hook outlives the call, so it is switched off again. The same band must then succeed,
    // which shows that the failed growth left the handle in working order.
    vcms_internal::FailAllocationsAfter(-1);
    EXPECT_EQ(h.manager.Process(3, large.Record(), &largeDst), 1);
}

}  // namespace

namespace {

// The fourth word of the return info hands a CTS file image in memory, or,
// with the CM selection EXT3D, a 3D table in host form.
TEST(InterfaceManager, TablesFromMemory) {
    // Signature 4 is K. Black input normally prints in K alone, so with a K curve that gives 255
    // throughout, a result without any dots shows that the image in memory was really read.
    vpc_test::CtsPayload kCurve = vpc_test::NewFormHeader(0, 256);
    for (int v = 0; v < 256; ++v) kCurve.U8(255);  // K never prints
    std::vector<uint8_t> image = vpc_test::CtsBuilder().Add(6, vpc_test::ChannelSignature(4), kCurve).Build();

    // Three header words come first, then 17 x 17 x 17 = 4913 nodes of four 16-bit values in the
    // order C, M, Y, K. Here 0 is full ink and 65535 none, so every input colour becomes solid C.
    std::vector<uint16_t> host = {17, 4, 2};
    for (int n = 0; n < 17 * 17 * 17; ++n) host.insert(host.end(), {0, 65535, 65535, 65535});  // C everywhere

    struct Case {
        const char* name;
        const char* keys;
        // The pointer carries no type: the conversion keys decide whether it is read as a CTS
        // image or as a host table, so keys and table have to be changed together.
        void* table;
        int printingPlane;
    };
    const Case cases[] = {
        {"CTS image", "", image.data(), -1},
        {"EXT3D host table", ",ID_EXTTABLE=EXT3D", host.data(), 1},
    };
    for (const Case& c : cases) {
        CInterfaceManager m;
        TVCMSReturnFlag flag{};
        ASSERT_EQ(m.CreateHandle("", &flag), 1);
        TVCMSReturnInfo info{};
        // The return info is an input here as well, so the pointer must be set before
        // InitializeConversion. The tables are declared outside the loop and stay alive while each
        // manager uses them.
        info.pCTSImage = c.table;
        ASSERT_EQ(m.InitializeConversion(
                      (std::string("ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY1X4") + c.keys).c_str(), &info),
                  1);
        // Eight pixels in one row give one byte per plane, so pData[p] below is the whole of plane
        // p. Planes run K, C, M, Y, which makes the solid C of the host table plane 1.
        Band src = Source(VCMS_FMT_BGR24, 8, 1, 0);
        TVCMSImageDataInfo dst = Destination(VCMS_FMT_KCMY1X4, 8, 1);
        ASSERT_EQ(m.Process(3, src.Record(), &dst), 1) << c.name;
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(dst.pData[p], p == c.printingPlane ? 0x00 : 0xFF) << c.name << " plane " << p;
    }
}

}  // namespace
