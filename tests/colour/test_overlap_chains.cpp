// The overlap forms of the chains, driven through test stages that ask for
// overlap rows: a window stage writes, for each of its rows, the rows it
// sees around it, so a page put together from what the chain hands back
// shows whether every stage saw the right neighbours, white rows above the
// first band and below the last, the one-band delay and the page-end join.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "colour/CInterfaceManager.h"
#include "colour/VCMSFormat.h"
#include "colour/VCMSTestHooks.h"
#include "vcms_fixtures.h"

namespace {

using vpc_test::Band;

// What a test stage does with a band.
enum class Behaviour {
    Refuse,  // takes no part
    Window,  // output row y, column j = input row y + j - k, column 0 (width 2k + 1)
    Shift,   // every row, overlap rows included: value + 100, white stays white
    Invert,  // the band's own rows: 255 - value; looks at no neighbour
};

struct StageSetup {
    Behaviour behaviour = Behaviour::Refuse;
    int32_t overlap = 0;   // rows asked for at initialisation
    int32_t produce = -1;  // format produced; -1: the format asked for
    int32_t need = -1;     // format needed on the input; -1: the format offered
};

struct Call {
    int row, height, leading, trailing;
};

StageSetup g_Setup[2];         // CM, HT
std::vector<Call> g_Calls[2];  // op 3 calls, CM and HT
constexpr int kCM = 0, kHT = 1;

int TestStage(int stage, unsigned op, void* a, void* b, TIPFWServiceParam* param) {
    const StageSetup& s = g_Setup[stage];
    switch (op) {
        case VCMS_OP_CREATE:
        case VCMS_OP_RELEASE:
            return 1;
        case VCMS_OP_INITIALIZE: {
            auto* apply = static_cast<TVCMSIPApplyInfo*>(a);
            if (s.behaviour == Behaviour::Refuse) return 0;
            apply->fApply = 1;
            apply->nNeedInputFormat = s.need >= 0 ? s.need : apply->nInputFormat;
            apply->nProduceFormat = s.produce >= 0 ? s.produce : apply->nOutputFormat;
            apply->nOverlapLines = s.overlap;
            return 1;
        }
        case VCMS_OP_PROCESS:
            break;
        default:
            return 0;
    }
    const auto* src = static_cast<const TVCMSImageDataInfo*>(a);
    auto* dst = static_cast<TVCMSImageDataInfo*>(b);
    g_Calls[stage].push_back(Call{param->nRow, src->nHeight, src->nLeadingLines, src->nTrailingLines});
    if (!VCMSRecordHolds(src, src->nWidth, 1) || !VCMSRecordHolds(dst, dst->nWidth, 1))
        return VCMS_BAND_ERROR;
    if (dst->nHeight != src->nHeight || dst->nWidth != src->nWidth) return VCMS_BAND_ERROR;
    const int k = src->nLeadingLines;
    if (src->nTrailingLines != k) return VCMS_BAND_ERROR;
    auto in = [&](int y) { return src->pData + static_cast<ptrdiff_t>(y) * src->nWidthBytes; };
    auto out = [&](int y) { return dst->pData + static_cast<ptrdiff_t>(y) * dst->nWidthBytes; };
    switch (s.behaviour) {
        case Behaviour::Window:
            if (src->nWidth != 2 * k + 1) return VCMS_BAND_ERROR;
            for (int y = 0; y < src->nHeight; ++y)
                for (int j = 0; j <= 2 * k; ++j) out(y)[j] = in(y + j - k)[0];
            break;
        case Behaviour::Shift:
            if (dst->nLeadingLines != k || dst->nTrailingLines != k) return VCMS_BAND_ERROR;
            for (int y = -k; y < src->nHeight + k; ++y)
                for (int x = 0; x < src->nWidth; ++x)
                    out(y)[x] = in(y)[x] == 0xFF ? 0xFF : static_cast<uint8_t>(in(y)[x] + 100);
            break;
        case Behaviour::Invert:
            for (int y = 0; y < src->nHeight; ++y)
                for (int x = 0; x < src->nWidth; ++x) out(y)[x] = static_cast<uint8_t>(255 - in(y)[x]);
            break;
        case Behaviour::Refuse:
            return VCMS_BAND_ERROR;
    }
    return VCMS_BAND_CONVERTED;
}

int TestCM(unsigned op, void* a, void* b, TIPFWServiceParam* p) {
    return TestStage(kCM, op, a, b, p);
}
int TestHT(unsigned op, void* a, void* b, TIPFWServiceParam* p) {
    return TestStage(kHT, op, a, b, p);
}

// A Gray8-to-Gray8 handle over the test stages for a page of `pageHeight` rows.
struct Handle {
    CInterfaceManager manager;
    int initialised = 0;

    Handle(StageSetup cm, StageSetup ht, int pageHeight, int32_t input = VCMS_FMT_GRAY8) {
        g_Setup[kCM] = cm;
        g_Setup[kHT] = ht;
        g_Calls[kCM].clear();
        g_Calls[kHT].clear();
        manager.ServiceManager().Entries().CM = TestCM;
        manager.ServiceManager().Entries().HT = TestHT;
        TVCMSReturnFlag flag{};
        TVCMSReturnInfo info{};
        if (manager.CreateHandle("", &flag) != 1) return;
        const std::string conversion = "N_INPUTFORMAT=" + std::to_string(input) +
                                       ",ID_OUTPUTFORMAT=GRAY8,N_SOURCEHEIGHT=" + std::to_string(pageHeight);
        initialised = manager.InitializeConversion(conversion.c_str(), &info);
        overlap = info.nOverlapLines;
    }
    int overlap = -1;
};

// The value of page row r in every test source.
uint8_t RowValue(int r) {
    return static_cast<uint8_t>(r % 100 + 1);
}

Band SourceBand(int firstRow, int rows, int width) {
    Band b(VCMS_FMT_GRAY8, width, rows, width);
    for (int y = 0; y < rows; ++y) std::memset(b.Row(y), RowValue(firstRow + y), static_cast<size_t>(width));
    return b;
}

TVCMSImageDataInfo DestinationRecord(int width, int rows) {
    TVCMSImageDataInfo d{};
    d.nFormat = VCMS_FMT_GRAY8;
    d.nWidth = width;
    d.nHeight = rows;
    d.nWidthBytes = width;
    d.nBufferSize = width * rows;
    return d;
}

// Runs one page band by band through the overlap chain, checks what each
// call hands back (nothing on the first band, then the band before, then
// the last two joined) and returns the page put together from it.
std::vector<uint8_t> RunPage(Handle& h, const std::vector<int>& bands, int width, const char* what) {
    std::vector<uint8_t> page;
    int row = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(std::string(what) + ", band " + std::to_string(i));
        Band src = SourceBand(row, bands[i], width);
        TVCMSImageDataInfo dst = DestinationRecord(width, bands[i]);
        EXPECT_EQ(h.manager.ProcessOverlapChain(src.Record(), &dst), VCMS_BAND_CONVERTED);
        const bool last = i + 1 == bands.size();
        const int expected = (i > 0 ? bands[i - 1] : 0) + (last ? bands[i] : 0);
        EXPECT_EQ(dst.nHeight, expected);
        EXPECT_EQ(dst.nBufferSize, expected * width);
        EXPECT_EQ(dst.nWidth, width);
        EXPECT_EQ(dst.pData != nullptr, expected > 0);
        if (dst.pData != nullptr && dst.nHeight > 0)
            page.insert(page.end(), dst.pData, dst.pData + static_cast<size_t>(dst.nHeight) * width);
        row += bands[i];
        EXPECT_EQ(h.manager.RowCounter(), last ? 0 : row);
    }
    return page;
}

// The page the window stage must give: row y, column j shows page row
// y + j - k through `f`, white outside the page.
std::vector<uint8_t> ExpectedWindows(int pageHeight, int k, int shift) {
    std::vector<uint8_t> page;
    for (int y = 0; y < pageHeight; ++y)
        for (int j = 0; j <= 2 * k; ++j) {
            const int r = y + j - k;
            page.push_back(r < 0 || r >= pageHeight ? 0xFF : static_cast<uint8_t>(RowValue(r) + shift));
        }
    return page;
}

// The calls each stage must see: one per band from the second on, for the
// band before, and the last for the last two bands joined.
std::vector<Call> ExpectedCalls(const std::vector<int>& bands, int k) {
    std::vector<Call> calls;
    int row = 0;
    for (size_t i = 1; i < bands.size(); ++i) {
        if (i + 1 == bands.size()) break;
        calls.push_back(Call{row, bands[i - 1], k, k});
        row += bands[i - 1];
    }
    const int last = bands.size() > 1 ? bands[bands.size() - 2] + bands.back() : bands.back();
    calls.push_back(Call{row, last, k, k});
    return calls;
}

void ExpectCalls(const std::vector<Call>& got, const std::vector<Call>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].row, want[i].row) << "call " << i;
        EXPECT_EQ(got[i].height, want[i].height) << "call " << i;
        EXPECT_EQ(got[i].leading, want[i].leading) << "call " << i;
        EXPECT_EQ(got[i].trailing, want[i].trailing) << "call " << i;
    }
}

TEST(OverlapChains, StagesSeeTheirNeighbouringRowsOneBandLate) {
    const StageSetup none{};
    struct Case {
        const char* name;
        StageSetup cm, ht;
        int32_t mode, k;
        std::vector<int> bands;
    };
    const StageSetup window1{Behaviour::Window, 1}, window2{Behaviour::Window, 2};
    const StageSetup shift0{Behaviour::Shift, 0}, shift1{Behaviour::Shift, 1};
    const Case cases[] = {
        {"k 1, bands divide the page", none, window1, 14, 1, {4, 4, 4}},
        {"k 1, last band shorter", none, window1, 14, 1, {4, 4, 4, 1}},
        {"k 1, bands of one row", none, window1, 14, 1, {1, 1, 1, 1, 1}},
        {"k 2, bands divide the page", none, window2, 14, 2, {5, 5, 5, 5}},
        {"k 2, last band of one row", none, window2, 14, 2, {3, 3, 3, 1}},
        {"k 2, uneven bands", none, window2, 14, 2, {2, 7, 3, 2, 5}},
        {"k 2, two bands", none, window2, 14, 2, {6, 6}},
        {"k 2, one band", none, window2, 14, 2, {6}},
        {"k 2, a band shorter than k ends the page", none, window2, 14, 2, {4, 1}},
        // Colour matching in front converts the overlap rows too, so the
        // screening sees its neighbours shifted; the chain takes the larger k.
        {"CM k 0, HT k 2", shift0, window2, 19, 2, {4, 4, 3}},
        {"CM k 1, HT k 2", shift1, window2, 19, 2, {3, 5, 2, 6}},
        {"CM k 1 alone", window1, {Behaviour::Refuse, 0}, 12, 1, {3, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pageHeight = 0;
        for (int b : c.bands) pageHeight += b;
        Handle h(c.cm, c.ht, pageHeight);
        ASSERT_EQ(h.initialised, 1);
        ASSERT_EQ(h.manager.ProcessMode(), c.mode);
        EXPECT_EQ(h.overlap, c.k) << "the return info tells the caller the overlap rows";
        const int width = 2 * c.k + 1;
        const int shift = c.cm.behaviour == Behaviour::Shift ? 100 : 0;
        const int windowStage = c.mode == 12 ? kCM : kHT;
        // Two pages on one handle: the second starts white above again.
        for (int page = 0; page < 2; ++page) {
            g_Calls[kCM].clear();
            g_Calls[kHT].clear();
            EXPECT_EQ(RunPage(h, c.bands, width, c.name), ExpectedWindows(pageHeight, c.k, shift))
                << "page " << page;
            ExpectCalls(g_Calls[windowStage], ExpectedCalls(c.bands, c.k));
            if (c.mode == 19) ExpectCalls(g_Calls[kCM], ExpectedCalls(c.bands, c.k));
        }
    }
}

// A stage that looks at no neighbour gives the same page through the
// overlap chain, band sizes and delay notwithstanding, as through the chain
// without overlap rows.
TEST(OverlapChains, AStageThatIgnoresItsNeighboursGivesThePageOfTheChainWithout) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        const int k = 1 + trial % 3, width = 3 + trial % 5;
        std::vector<int> bands;
        int pageHeight = 0;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i) {
            const bool last = i + 1 == count;
            const int rows = last ? 1 + static_cast<int>(random() % 8) : k + static_cast<int>(random() % 8);
            bands.push_back(rows);
            pageHeight += rows;
        }
        SCOPED_TRACE("trial " + std::to_string(trial));

        Handle plain({}, {Behaviour::Invert, 0}, pageHeight);
        ASSERT_EQ(plain.manager.ProcessMode(), VCMS_PM_HT);
        std::vector<uint8_t> reference;
        int row = 0;
        for (int rows : bands) {
            Band src = SourceBand(row, rows, width);
            TVCMSImageDataInfo dst = DestinationRecord(width, rows);
            ASSERT_EQ(plain.manager.Process(3, src.Record(), &dst), 1);
            reference.insert(reference.end(), dst.pData, dst.pData + static_cast<size_t>(rows) * width);
            row += rows;
        }

        Handle overlap({}, {Behaviour::Invert, k}, pageHeight);
        ASSERT_EQ(overlap.manager.ProcessMode(), VCMS_PM_HT + VCMS_PM_OVERLAP);
        EXPECT_EQ(RunPage(overlap, bands, width, "overlap"), reference);
    }
}

TEST(OverlapChains, TheDispatcherLeavesThemAloneAndTheyLeaveTheOtherModesAlone) {
    Handle overlap({}, {Behaviour::Window, 1}, 10);
    ASSERT_EQ(overlap.manager.ProcessMode(), VCMS_PM_HT + VCMS_PM_OVERLAP);
    Band src = SourceBand(0, 4, 3);
    TVCMSImageDataInfo dst = DestinationRecord(3, 4);
    EXPECT_EQ(overlap.manager.Process(3, src.Record(), &dst), 0) << "Process runs modes 4 and 9 only";
    EXPECT_EQ(overlap.manager.RowCounter(), 0);

    Handle plain({}, {Behaviour::Window, 0}, 10);
    ASSERT_EQ(plain.manager.ProcessMode(), VCMS_PM_HT);
    EXPECT_EQ(plain.manager.ProcessOverlapChain(src.Record(), &dst), VCMS_BAND_ERROR);
    EXPECT_EQ(plain.manager.RowCounter(), 0);

    overlap.manager.ReleaseHandle();
    EXPECT_EQ(overlap.manager.ProcessOverlapChain(src.Record(), &dst), VCMS_BAND_ERROR);
}

// Bands the chain cannot take are refused with the kept band, the buffers
// and the row counter left alone, so the page goes on as if they had not
// been given.
TEST(OverlapChains, RefusedBandsLeaveTheKeptBandAndTheRowCounter) {
    const int k = 2, width = 5;  // bands of 4, 6 and 3 rows
    Handle h({}, {Behaviour::Window, k}, 13);
    ASSERT_EQ(h.manager.ProcessMode(), VCMS_PM_HT + VCMS_PM_OVERLAP);

    std::vector<uint8_t> page;
    auto take = [&](const TVCMSImageDataInfo& d) {
        if (d.pData != nullptr)
            page.insert(page.end(), d.pData, d.pData + static_cast<size_t>(d.nBufferSize));
    };
    Band first = SourceBand(0, 4, width);
    TVCMSImageDataInfo dst = DestinationRecord(width, 4);
    ASSERT_EQ(h.manager.ProcessOverlapChain(first.Record(), &dst), VCMS_BAND_CONVERTED);
    take(dst);
    ASSERT_EQ(h.manager.RowCounter(), 4);

    struct Refusal {
        const char* name;
        void (*spoil)(TVCMSImageDataInfo* source, TVCMSImageDataInfo* destination);
    };
    const Refusal refusals[] = {
        {"other source format",
         [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { s->nFormat = VCMS_FMT_RGB24; }},
        {"other output format",
         [](TVCMSImageDataInfo*, TVCMSImageDataInfo* d) { d->nFormat = VCMS_FMT_BLACK1; }},
        {"other width", [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { s->nWidth = 4; }},
        {"other output width", [](TVCMSImageDataInfo*, TVCMSImageDataInfo* d) { d->nWidth = 4; }},
        {"buffer short of its rows", [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { --s->nBufferSize; }},
        {"no data", [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { s->pData = nullptr; }},
        {"rows shorter than the rows per pixel",
         [](TVCMSImageDataInfo* s, TVCMSImageDataInfo*) { s->nWidthBytes = 4; }},
        {"fewer than k rows before the page end",
         [](TVCMSImageDataInfo* s, TVCMSImageDataInfo* d) { s->nHeight = d->nHeight = 1; }},
    };
    for (const Refusal& r : refusals) {
        Band src = SourceBand(4, 6, width);
        TVCMSImageDataInfo d = DestinationRecord(width, 6);
        r.spoil(src.Record(), &d);
        EXPECT_EQ(h.manager.ProcessOverlapChain(src.Record(), &d), VCMS_BAND_ERROR) << r.name;
        EXPECT_EQ(h.manager.RowCounter(), 4) << r.name;
    }
    Band padded(VCMS_FMT_GRAY8, width, 6, width + 1);
    TVCMSImageDataInfo paddedDst = DestinationRecord(width, 6);
    EXPECT_EQ(h.manager.ProcessOverlapChain(padded.Record(), &paddedDst), VCMS_BAND_ERROR)
        << "rows of another length than the kept band's";
    EXPECT_EQ(h.manager.RowCounter(), 4);

    // A taller band needs more room for the kept rows, which cannot be had.
    Band second = SourceBand(4, 6, width);
    dst = DestinationRecord(width, 6);
    vcms_internal::FailAllocationsAfter(0);
    EXPECT_EQ(h.manager.ProcessOverlapChain(second.Record(), &dst), VCMS_BAND_ERROR);
    vcms_internal::FailAllocationsAfter(-1);
    EXPECT_EQ(h.manager.RowCounter(), 4);
    ASSERT_EQ(h.manager.ProcessOverlapChain(second.Record(), &dst), VCMS_BAND_CONVERTED);
    take(dst);

    // The joined last band needs its own buffer.
    Band third = SourceBand(10, 3, width);
    dst = DestinationRecord(width, 3);
    vcms_internal::FailAllocationsAfter(0);
    EXPECT_EQ(h.manager.ProcessOverlapChain(third.Record(), &dst), VCMS_BAND_ERROR);
    vcms_internal::FailAllocationsAfter(-1);
    EXPECT_EQ(h.manager.RowCounter(), 10);
    ASSERT_EQ(h.manager.ProcessOverlapChain(third.Record(), &dst), VCMS_BAND_CONVERTED);
    take(dst);
    EXPECT_EQ(h.manager.RowCounter(), 0);
    EXPECT_EQ(page, ExpectedWindows(13, k, 0));
}

TEST(OverlapChains, PageEdgesSourceHeightZeroNewPagesAndFormats) {
    // Without a page height every band completes its own page: handed back
    // at once, white above and below.
    {
        Handle h({}, {Behaviour::Window, 1}, 0);
        for (int i = 0; i < 3; ++i) {
            Band src = SourceBand(0, 3, 3);
            TVCMSImageDataInfo dst = DestinationRecord(3, 3);
            ASSERT_EQ(h.manager.ProcessOverlapChain(src.Record(), &dst), VCMS_BAND_CONVERTED);
            ASSERT_EQ(dst.nHeight, 3);
            EXPECT_EQ(std::vector<uint8_t>(dst.pData, dst.pData + 9), ExpectedWindows(3, 1, 0)) << i;
            EXPECT_EQ(h.manager.RowCounter(), 0);
        }
    }
    // A new initialisation starts a new page: the kept band is dropped.
    {
        Handle h({}, {Behaviour::Window, 1}, 8);
        Band early = SourceBand(50, 4, 3);
        TVCMSImageDataInfo dst = DestinationRecord(3, 4);
        ASSERT_EQ(h.manager.ProcessOverlapChain(early.Record(), &dst), VCMS_BAND_CONVERTED);
        TVCMSReturnInfo info{};
        ASSERT_EQ(h.manager.InitializeConversion(
                      "ID_INPUTFORMAT=GRAY8,ID_OUTPUTFORMAT=GRAY8,N_SOURCEHEIGHT=8", &info),
                  1);
        EXPECT_EQ(RunPage(h, {4, 4}, 3, "after a new initialisation"), ExpectedWindows(8, 1, 0));
    }
    // Overlap rows lie next to the band only in formats of one plane.
    {
        Handle h({}, {Behaviour::Window, 1}, 8, VCMS_FMT_GRAY8PO8);
        ASSERT_EQ(h.manager.ProcessMode(), VCMS_PM_HT + VCMS_PM_OVERLAP);
        Band src(VCMS_FMT_GRAY8PO8, 3, 4, 3, 2);
        TVCMSImageDataInfo dst = DestinationRecord(3, 4);
        EXPECT_EQ(h.manager.ProcessOverlapChain(src.Record(), &dst), VCMS_BAND_ERROR);
    }
    {
        // Between the stages too: the band before fails, the page goes on.
        Handle h({Behaviour::Shift, 1}, {Behaviour::Window, 1, -1, VCMS_FMT_GRAY8PO8}, 8);
        ASSERT_EQ(h.manager.ProcessMode(), VCMS_PM_CM2HT + VCMS_PM_OVERLAP);
        Band a = SourceBand(0, 4, 3), b = SourceBand(4, 4, 3);
        TVCMSImageDataInfo dst = DestinationRecord(3, 4);
        EXPECT_EQ(h.manager.ProcessOverlapChain(a.Record(), &dst), VCMS_BAND_CONVERTED);
        dst = DestinationRecord(3, 4);
        EXPECT_EQ(h.manager.ProcessOverlapChain(b.Record(), &dst), VCMS_BAND_ERROR);
        EXPECT_EQ(h.manager.RowCounter(), 0) << "a failed stage still counts the band";
    }
}

}  // namespace
