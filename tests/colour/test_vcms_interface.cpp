// The composer's colour interface end to end through the IPFW functions:
// black, white and doubled bands with the built-in tables, a CTS file found
// through a path of the longest length passed on, the strings and record
// sizes, the open/close rules, and failures that must fail the band.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colour/CStringDecoder.h"
#include "colour/CVCMSInterface.h"
#include "colour/IPFWInterface.h"
#include "colour/VCMSTestHooks.h"
#include "cts_builder.h"
#include "vcms_fixtures.h"

namespace {

using namespace VelmoraPDLComposer::PDLComposer::VPLComposer;
using vpc_test::ChannelSignature;
using vpc_test::CtsBuilder;
using vpc_test::CtsPayload;
using vpc_test::NewFormHeader;

// One converted band: the output bytes, or nothing when process failed.
struct Result {
    bool ok = false;
    std::vector<uint8_t> bytes;
    uint32_t width = 0, height = 0;
};

// Converts one band filled with a single byte value. `bpp` is bytes per pixel and has to match the
// input mode given to init, since it sizes the source rows, which are rounded up to 4 bytes: 37
// pixels of 3 bytes take 111 bytes, so (888 + 31) >> 5 gives 28 words, or 112 bytes.
Result Convert(CVCMSInterface& vcms, uint32_t width, uint32_t height, int scale, uint8_t value, int bpp = 3) {
    std::vector<uint8_t> band(static_cast<size_t>(((bpp * 8 * width + 31) >> 5) << 2) * height, value);
    SImageBufferDesc src{width, height, 0, band.data()};
    // The destination goes in without a buffer; process supplies data and size, and they are read
    // only when it succeeds.
    SImageBufferDesc dst{width * scale, height * scale, 0, nullptr};
    Result r;
    r.ok = vcms.process(src, dst);
    // Copied at once, so that a Result does not depend on what later calls on `vcms` do with the
    // output buffer.
    if (r.ok) r.bytes.assign(dst.data, dst.data + dst.size);
    r.width = dst.width;
    r.height = dst.height;
    return r;
}

// The planes lie one after another, each a quarter of the output, with K at 0 and C at 1. This
// holds for four-plane output only; a BLACK1 result must not be cut up this way.
std::vector<uint8_t> Plane(const Result& r, int plane) {
    const size_t size = r.bytes.size() / 4;
    return std::vector<uint8_t>(r.bytes.begin() + plane * size, r.bytes.begin() + (plane + 1) * size);
}

TEST(VCMSInterface, BuiltInTablesEndToEnd) {
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        CVCMSInterface vcms;
        ASSERT_TRUE(vcms.init(nullptr, BGR24, 1000, KCMY1x4));
        const uint32_t w = 37, h = 16;
        // One bit per dot, rounded up to whole bytes: 37 dots take 5 bytes and the doubled 74 take
        // 10, so a plane has 80 or 320 bytes.
        const size_t rowBytes = (w * scale + 7) / 8;
        const size_t plane = rowBytes * h * scale;

        Result black = Convert(vcms, w, h, scale, 0);
        ASSERT_TRUE(black.ok);
        ASSERT_EQ(black.bytes.size(), 4 * plane) << "scale 2 doubles both ways";
        // K prints every dot; the pad bits of each row stay white.
        const uint8_t pad = static_cast<uint8_t>(0xFF >> ((w * scale) % 8 == 0 ? 8 : (w * scale) % 8));
        // A 0 bit prints and a 1 bit is white. At scale 1 the last byte of a row holds 5 dots, so
        // its pad is 0xFF >> 5 = 0x07; at scale 2 it holds 2 dots, which gives 0x3F.
        std::vector<uint8_t> fullK;
        for (uint32_t y = 0; y < h * scale; ++y) {
            fullK.insert(fullK.end(), rowBytes - 1, 0x00);
            fullK.push_back(pad);
        }
        EXPECT_EQ(Plane(black, 0), fullK);
        for (int p = 1; p < 4; ++p)
            EXPECT_EQ(Plane(black, p), std::vector<uint8_t>(plane, 0xFF)) << "plane " << p;

        Result white = Convert(vcms, w, h, scale, 255);
        ASSERT_TRUE(white.ok) << "a white band succeeds";
        EXPECT_EQ(white.bytes, std::vector<uint8_t>(4 * plane, 0xFF));
    }

    CVCMSInterface mono;
    ASSERT_TRUE(mono.init(nullptr, Gray8, 64, BLACK1));
    Result gray = Convert(mono, 16, 2, 2, 0, 1);
    ASSERT_TRUE(gray.ok);
    // Doubling 16 by 2 pixels gives 4 rows of 32 dots, 4 bytes each and without pad bits, so all
    // 16 bytes are 0.
    EXPECT_EQ(gray.bytes, std::vector<uint8_t>(4 * 4, 0x00));
}

// A directory tree whose files have paths of exactly the lengths asked for.
class LongPaths {
  public:
    LongPaths() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vpc_vcms_XXXXXX";
        // mkdtemp writes the real name over the X characters, so it needs a modifiable buffer with
        // a terminator.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) m_dirs.push_back(name.data());
    }
    // Files go before directories, and the deepest directory goes first, because rmdir removes
    // only empty ones.
    ~LongPaths() {
        for (const std::string& f : m_files) std::remove(f.c_str());
        for (auto d = m_dirs.rbegin(); d != m_dirs.rend(); ++d) rmdir(d->c_str());
    }
    // A file of `bytes` whose path has `length` characters.
    std::string File(size_t length, const std::vector<uint8_t>& bytes) {
        // Starts from the deepest directory made so far, so later calls share the tree. `length`
        // has to exceed that directory's path by at least 5, for the slash and the .cts ending,
        // because the subtractions below are unsigned and would wrap.
        std::string dir = m_dirs.back();
        // Keeps the file name to 200 characters at most, below the usual limit of 255 for one path
        // component. From a directory of 20 characters, a length of 459 adds two levels (171, then
        // 322 characters) and leaves a name of 136.
        while (length - dir.size() - 1 > 200) {
            dir += "/" + std::string(150, 'd');
            mkdir(dir.c_str(), 0700);
            m_dirs.push_back(dir);
        }
        std::string path = dir + "/";
        path += std::string(length - path.size() - 4, 'F') + ".cts";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            m_files.push_back(path);
        }
        // The path is returned even when the file could not be opened, so the caller has to check
        // that it exists.
        return path;
    }

  private:
    std::vector<std::string> m_dirs, m_files;
};

TEST(VCMSInterface, CTSFileThroughTheLongestPathPassedOn) {
    // Distinctive curves: K never prints, C always does.
    CtsPayload k = NewFormHeader(0, 256);
    CtsPayload c = NewFormHeader(0, 256);
    for (int v = 0; v < 256; ++v) k.U8(255), c.U8(0);
    // Channel byte 4 files the curve under K and 1 under C, so a black band must come out the
    // other way round from the built-in tables: C full and K empty.
    const std::vector<uint8_t> file =
        CtsBuilder().Add(6, ChannelSignature(4), k).Add(6, ChannelSignature(1), c).Build();
    LongPaths paths;
    const std::string kept = paths.File(459, file);
    const std::string dropped = paths.File(460, file);
    ASSERT_EQ(kept.size(), 459u);
    ASSERT_EQ(dropped.size(), 460u);
    // Both files must be readable, so that only the one character of extra length can explain the
    // different results below.
    ASSERT_EQ(access(kept.c_str(), R_OK), 0);
    ASSERT_EQ(access(dropped.c_str(), R_OK), 0);

    for (int scale : {1, 2}) {
        CVCMSInterface vcms;
        ASSERT_TRUE(vcms.init(kept.c_str(), BGR24, 128, KCMY1x4));
        Result r = Convert(vcms, 16, 8, scale, 0);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(Plane(r, 0), std::vector<uint8_t>(r.bytes.size() / 4, 0xFF)) << "K curve: no K";
        EXPECT_EQ(Plane(r, 1), std::vector<uint8_t>(r.bytes.size() / 4, 0x00)) << "C curve: full C";

        CVCMSInterface builtIn;
        // An overlong path is no error for init, which still succeeds; only the converted band
        // shows that the file was not used.
        ASSERT_TRUE(builtIn.init(dropped.c_str(), BGR24, 128, KCMY1x4));
        Result d = Convert(builtIn, 16, 8, scale, 0);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(Plane(d, 0), std::vector<uint8_t>(d.bytes.size() / 4, 0x00)) << "built-in tables: K prints";
        EXPECT_EQ(Plane(d, 1), std::vector<uint8_t>(d.bytes.size() / 4, 0xFF));
    }
}

TEST(VCMSInterface, CreateAndConversionStrings) {
    EXPECT_EQ(CVCMSInterface::CreateString(nullptr), "s_LibFullPath=\"\", s_LibPrefixName=\"\"");
    const std::string path459 = "/Some Dir/" + std::string(445, 'x') + ".cts";
    ASSERT_EQ(path459.size(), 459u);
    EXPECT_EQ(CVCMSInterface::CreateString(path459.c_str()),
              "s_LibFullPath=\"\", s_LibPrefixName=\"\",S_CTSFULLNAME=\"" + path459 + "\"");
    EXPECT_EQ(CVCMSInterface::CreateString((path459 + "s").c_str()), CVCMSInterface::CreateString(nullptr));
    // A comma would end the entry and a quote would end the quoted value, so a path with either is
    // left out as a whole, just like an overlong one.
    EXPECT_EQ(CVCMSInterface::CreateString("/a/b,c.cts"), CVCMSInterface::CreateString(nullptr));
    EXPECT_EQ(CVCMSInterface::CreateString("/a/\"b.cts"), CVCMSInterface::CreateString(nullptr));

    // What the pipeline reads from the conversion string.
    struct Case {
        SAppColorMode in;
        SDeviceColorMode out;
        unsigned long height;
        int32_t inFormat, outFormat, decodedHeight;
    };
    // A mode without an entry, such as input 6 or output 3, reads back as BLACK1 instead of
    // failing.
    const Case cases[] = {
        {BGR24, KCMY1x4, 1000, VCMS_FMT_BGR24, VCMS_FMT_KCMY1X4, 1000},
        {Gray8, BLACK1, 7016, VCMS_FMT_GRAY8, VCMS_FMT_BLACK1, 7016},
        {ARGB32, KCMY4x4, 1, VCMS_FMT_ARGB32, VCMS_FMT_KCMY4X4, 1},
        {static_cast<SAppColorMode>(6), BLACK2, 5, VCMS_FMT_BLACK1, VCMS_FMT_BLACK2, 5},
        {RGBA32, static_cast<SDeviceColorMode>(3), 4294967295ul, VCMS_FMT_RGBA32, VCMS_FMT_BLACK1, -1},
    };
    for (const Case& c : cases) {
        const std::string s = CVCMSInterface::ConversionString(c.in, c.height, c.out);
        CStringDecoder d;
        d.SetStringInfo(s.c_str());
        // The look-up results are not checked; a value that was not read shows as the -1 set here,
        // which is what the last case expects for its height.
        int in = -1, out = -1, res = -1, height = -1;
        d.GetIDValue("ID_INPUTFORMAT", &in);
        d.GetIDValue("ID_OUTPUTFORMAT", &out);
        d.GetIDValue("ID_RESOLUTION", &res);
        d.GetIntegerValue("N_SOURCEHEIGHT", &height);
        EXPECT_EQ(in, c.inFormat) << s;
        EXPECT_EQ(out, c.outFormat) << s;
        EXPECT_EQ(res, VCMS_RES_6X6X1) << s;
        EXPECT_EQ(height, c.decodedHeight) << s << " (a height beyond 32 bits is not read)";
    }
}

TEST(VCMSInterface, RecordSizesOpenCloseAndRefusals) {
    CVCMSInterface vcms;
    EXPECT_TRUE(vcms.deinit());
    EXPECT_TRUE(vcms.deinit());
    ASSERT_TRUE(vcms.init(nullptr, BGR24, 1000, KCMY1x4));
    EXPECT_FALSE(vcms.init(nullptr, Gray8, 1000, BLACK1)) << "already open";
    // 1201 dots need 151 bytes a row, the last one for a single dot. A full four-plane result also
    // shows that the refused init did not switch the handle to Gray8 and BLACK1.
    Result r = Convert(vcms, 1201, 128, 1, 0);
    ASSERT_TRUE(r.ok) << "the first handle is still open";
    EXPECT_EQ(r.bytes.size(), 151u * 128 * 4);
    EXPECT_TRUE(vcms.deinit());
    EXPECT_FALSE(Convert(vcms, 8, 8, 1, 0).ok) << "closed";

    // Source rows are padded to 4 bytes: a 101-pixel Gray8 band of 2 rows is
    // 208 bytes; a 100-pixel BGR24 row is 300 bytes.
    ASSERT_TRUE(vcms.init(nullptr, Gray8, 10, BLACK1));
    EXPECT_TRUE(Convert(vcms, 101, 2, 1, 0, 1).ok);
    vcms.deinit();
    ASSERT_TRUE(vcms.init(nullptr, BGR24, 10, BLACK1));
    EXPECT_TRUE(Convert(vcms, 100, 2, 1, 0).ok);
    EXPECT_FALSE(Convert(vcms, 100, 2, 3, 0).ok) << "three times the size is refused";
    vcms.deinit();

    // An input mode outside the table opens but converts nothing.
    ASSERT_TRUE(vcms.init(nullptr, static_cast<SAppColorMode>(6), 10, KCMY1x4));
    EXPECT_FALSE(Convert(vcms, 8, 8, 1, 0).ok);
    vcms.deinit();
    // Two-bit output has no screening: refused instead of white.
    ASSERT_TRUE(vcms.init(nullptr, BGR24, 10, KCMY2x4));
    EXPECT_FALSE(Convert(vcms, 8, 8, 1, 0).ok);
    vcms.deinit();

    // No memory for the output: the band fails.
    ASSERT_TRUE(vcms.init(nullptr, BGR24, 10, KCMY1x4));
    vcms_internal::FailAllocationsAfter(1);  // the CM stage buffer is granted, the HT output buffer is not
    // An EXPECT lets the test go on and switch the hook off even if this check fails. The hook is
    // not tied to `vcms`, so left on it could also fail allocations made for later tests.
    EXPECT_FALSE(Convert(vcms, 8, 8, 1, 0).ok);
    vcms_internal::FailAllocationsAfter(-1);
    // The same handle converts again, so a failed band does not spoil the ones after it.
    EXPECT_TRUE(Convert(vcms, 8, 8, 1, 255).ok);
}

TEST(VCMSInterface, CFunctionsRefuseNullArguments) {
    TVCMSReturnFlag flag{};
    TVCMSReturnInfo info{};
    char create[] = "";
    char conversion[] = "ID_INPUTFORMAT=BGR24,ID_OUTPUTFORMAT=KCMY1X4";
    EXPECT_EQ(IPFW_CreateHandle(nullptr, &flag), nullptr);
    EXPECT_EQ(IPFW_CreateHandle(create, nullptr), nullptr);
    void* h = IPFW_CreateHandle(create, &flag);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(flag.nHandleState, 2);
    EXPECT_EQ(IPFW_InitializeConversion(nullptr, conversion, &info), 0);
    EXPECT_EQ(IPFW_InitializeConversion(h, nullptr, &info), 0);
    EXPECT_EQ(IPFW_InitializeConversion(h, conversion, nullptr), 0);
    // The refused calls before this one leave the handle usable, so it can still be initialised.
    EXPECT_EQ(IPFW_InitializeConversion(h, conversion, &info), 1);
    EXPECT_EQ(info.nPlanes, 4);
    TVCMSImageDataInfo rec{};
    EXPECT_EQ(IPFW_Process(nullptr, 3, &rec, &rec), 0);
    EXPECT_EQ(IPFW_Process(h, 3, nullptr, &rec), 0);
    EXPECT_EQ(IPFW_Process(h, 3, &rec, nullptr), 0);
    EXPECT_EQ(IPFW_ReleaseHandle(nullptr), 0);
    EXPECT_EQ(IPFW_ReleaseHandle(h), 1);
}

}  // namespace
