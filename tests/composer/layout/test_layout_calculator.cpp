// LayoutCalculator: N-up grids and image-size templates on sheets worked out
// by hand, and the values an application may send that must not reach a
// division, an integer conversion or the frame allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "composer/layout/LayoutCalculator.h"

using VelmoraPDLComposer::PDLComposer::LayoutCalculator;

namespace {

struct Frame {
    double x;
    double y;
    int rotated;
};

std::vector<Frame> Frames(LayoutCalculator& calc) {
    std::vector<Frame> frames;
    for (uint32_t i = 0;; ++i) {
        Frame f{};
        if (calc.GetFrameInfo(i, f.x, f.y, f.rotated) == 0) break;
        frames.push_back(f);
    }
    return frames;
}

void ExpectFrame(const Frame& f, double x, double y, int rotated) {
    EXPECT_NEAR(x, f.x, 0.05);
    EXPECT_NEAR(y, f.y, 0.05);
    EXPECT_EQ(rotated, f.rotated);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(LayoutCalculator, AnswersNoneUntilFramesAreSized) {
    LayoutCalculator calc;
    double x = 7, y = 7;
    int rotated = 7;
    EXPECT_EQ(-1, calc.GetFrameCntInMedia());
    EXPECT_EQ(-1.0, calc.GetFrameWidth());
    EXPECT_EQ(0, calc.SetNup(2, 0, 0));  // no sheet yet
    EXPECT_EQ(0, calc.SetFrameSize(100, 100, 0));
    calc.SetMediaSize(2480, 3508, 0, 0, 0, 0);
    EXPECT_EQ(-1.0, calc.GetFrameHeight());
    EXPECT_EQ(0, calc.GetFrameInfo(0, x, y, rotated));
    EXPECT_EQ(7, rotated);
    // A count without a grid is refused and leaves the state as it was.
    EXPECT_EQ(0, calc.SetNup(3, 50, 0));
    EXPECT_EQ(-1, calc.GetFrameCntInMedia());
}

TEST(LayoutCalculator, TwoUpPortraitSheetHasTwoTurnedFramesStacked) {
    LayoutCalculator calc;
    calc.SetMediaSize(2480, 3508, 0, 0, 0, 0);
    ASSERT_EQ(1, calc.SetNup(2, 50, 0));
    EXPECT_EQ(2, calc.GetFrameCntInMedia());
    EXPECT_DOUBLE_EQ(1654, calc.GetFrameWidth());
    EXPECT_DOUBLE_EQ(2380, calc.GetFrameHeight());
    std::vector<Frame> frames = Frames(calc);
    ASSERT_EQ(2u, frames.size());
    ExpectFrame(frames[0], 50, 50, 1);
    ExpectFrame(frames[1], 50, 1804, 1);
    double x, y, w, h;
    int r;
    ASSERT_EQ(1, calc.GetFrameInfo(1, x, y, w, h, r));
    EXPECT_DOUBLE_EQ(1654, w);
    EXPECT_DOUBLE_EQ(2380, h);
}

TEST(LayoutCalculator, TwoUpLandscapeSheetPutsTheFramesSideBySide) {
    LayoutCalculator calc;
    calc.SetMediaSize(3508, 2480, 0, 0, 0, 0);
    ASSERT_EQ(1, calc.SetNup(2, 50, 0));
    // Two columns: width = (H - 2*1*50) / 1, height = (W - 2*2*50) / 2.
    EXPECT_DOUBLE_EQ(2380, calc.GetFrameWidth());
    EXPECT_DOUBLE_EQ(1654, calc.GetFrameHeight());
    std::vector<Frame> frames = Frames(calc);
    ASSERT_EQ(2u, frames.size());
    ExpectFrame(frames[0], 50, 50, 1);
    ExpectFrame(frames[1], 1804, 50, 1);
}

TEST(LayoutCalculator, FourUpRowByRowOrBottomUpByColumns) {
    LayoutCalculator calc;
    calc.SetMediaSize(2480, 3508, 0, 0, 0, 0);
    ASSERT_EQ(1, calc.SetNup(4, 50, 0));
    EXPECT_DOUBLE_EQ(1140, calc.GetFrameWidth());
    EXPECT_DOUBLE_EQ(1654, calc.GetFrameHeight());
    std::vector<Frame> rows = Frames(calc);
    ASSERT_EQ(4u, rows.size());
    ExpectFrame(rows[0], 50, 50, 0);
    ExpectFrame(rows[1], 1290, 50, 0);
    ExpectFrame(rows[2], 50, 1804, 0);
    ExpectFrame(rows[3], 1290, 1804, 0);

    ASSERT_EQ(1, calc.SetNup(4, 50, 1));
    std::vector<Frame> up = Frames(calc);
    ASSERT_EQ(4u, up.size());
    ExpectFrame(up[0], 50, 1804, 0);    // bottom-left
    ExpectFrame(up[1], 50, 50, 0);      // top-left
    ExpectFrame(up[2], 1290, 1804, 0);  // bottom-right
    ExpectFrame(up[3], 1290, 50, 0);    // top-right
    double x, y;
    int r;
    EXPECT_EQ(0, calc.GetFrameInfo(4, x, y, r));
}

TEST(LayoutCalculator, GapsUseTheSheetMarginsUpToTheirWidth) {
    LayoutCalculator calc;
    // Margins of 100 and a gap of 40: the outer gaps lie inside the margins,
    // so the grid starts at 100 - 40 and the first frame at 100.
    calc.SetMediaSize(1000, 1000, 100, 100, 100, 100);
    ASSERT_EQ(1, calc.SetNup(1, 40, 0));
    EXPECT_DOUBLE_EQ(800, calc.GetFrameWidth());
    std::vector<Frame> one = Frames(calc);
    ASSERT_EQ(1u, one.size());
    ExpectFrame(one[0], 100, 100, 0);
}

TEST(LayoutCalculator, TemplatesFitAsManyFramesAsTheSheetHolds) {
    struct Case {
        double sheetW, sheetH, margins, frameW, frameH, gap;
        int count;
        int rotated;
        double x0, y0, x1;
    } cases[] = {
        // 2 x 3 upright and 3 x 2 turned: a tie stays upright. Gaps 50
        // across (200 free over 4 sides), 100/6 down.
        {1000, 1000, 0, 400, 300, 0, 6, 0, 50, 16.667, 550},
        // 3 upright frames against 4 turned ones: turned, 2 x 2.
        {1000, 600, 0, 300, 500, 0, 4, 1, 0, 0, 500},
        // The gap search: 100 free and margins of 100 settle on a gap of 50,
        // so the frames stand 100 from either edge.
        {1000, 400, 100, 350, 200, 0, 2, 0, 100, 100, 550},
        // No frame fits; in the last case a countless number would fit
        // across, but not one down.
        {1000, 1000, 0, 1200, 1100, 0, 0, 0, 0, 0, 0},
        {1000, 1000, 0, 1e-9, 5000, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frameW << " x " << c.frameH << " on " << c.sheetW << " x " << c.sheetH);
        LayoutCalculator calc;
        calc.SetMediaSize(c.sheetW, c.sheetH, c.margins, c.margins, c.margins, c.margins);
        ASSERT_EQ(1, calc.SetFrameSize(c.frameW, c.frameH, c.gap));
        EXPECT_EQ(c.count, calc.GetFrameCntInMedia());
        EXPECT_DOUBLE_EQ(c.frameW, calc.GetFrameWidth());
        std::vector<Frame> frames = Frames(calc);
        ASSERT_EQ(static_cast<size_t>(c.count), frames.size());
        if (c.count == 0) continue;
        ExpectFrame(frames[0], c.x0, c.y0, c.rotated);
        ExpectFrame(frames[1], c.x1, c.y0, c.rotated);
    }
}

TEST(LayoutCalculator, NewMediaDiscardsTheFrames) {
    LayoutCalculator calc;
    calc.SetMediaSize(2480, 3508, 0, 0, 0, 0);
    ASSERT_EQ(1, calc.SetNup(4, 50, 0));
    calc.SetMediaSize(2480, 3508, 0, 0, 0, 0);
    EXPECT_EQ(-1, calc.GetFrameCntInMedia());
    double x, y;
    int r;
    EXPECT_EQ(0, calc.GetFrameInfo(0, x, y, r));
}

// Values from the application that are not a usable layout: each is
// refused, and a refused call leaves a layout made before it in place.
TEST(LayoutCalculator, UnusableValuesAreRefused) {
    struct Sheet {
        double w, h, l, t, r, b;
    };
    const Sheet badSheets[] = {
        {0, 3508, 0, 0, 0, 0},       {-2480, 3508, 0, 0, 0, 0}, {kNaN, 3508, 0, 0, 0, 0},
        {2480, kInf, 0, 0, 0, 0},    {2480, 3508, -5, 0, 0, 0}, {2480, 3508, 0, kNaN, 0, 0},
        {2480, 3508, 0, 0, kInf, 0},
    };
    for (const Sheet& s : badSheets) {
        LayoutCalculator calc;
        calc.SetMediaSize(s.w, s.h, s.l, s.t, s.r, s.b);
        EXPECT_EQ(0, calc.SetNup(4, 10, 0)) << s.w << " " << s.h << " " << s.l << " " << s.t << " " << s.r;
        EXPECT_EQ(0, calc.SetFrameSize(100, 100, 0));
        EXPECT_EQ(-1, calc.GetFrameCntInMedia());
    }

    const double badNupMargins[] = {kNaN, kInf, -1, 1e300, 1300};
    for (double margin : badNupMargins) {
        LayoutCalculator calc;
        calc.SetMediaSize(2480, 3508, 0, 0, 0, 0);
        ASSERT_EQ(1, calc.SetNup(2, 50, 0));
        EXPECT_EQ(0, calc.SetNup(4, margin, 0)) << margin;
        EXPECT_EQ(2, calc.GetFrameCntInMedia()) << margin;
    }

    struct Size {
        double w, h, m;
    };
    const Size badFrames[] = {
        {0, 100, 0},    {100, 0, 0},    {-100, 100, 0},   {kNaN, 100, 0},
        {100, kInf, 0}, {100, 100, -1}, {100, 100, kNaN}, {1e-300, 1e-300, 0},  // countless frames
        {1, 1, 0},  // 2480 x 3508 of them: beyond any template
    };
    for (const Size& f : badFrames) {
        LayoutCalculator calc;
        calc.SetMediaSize(2480, 3508, 0, 0, 0, 0);
        EXPECT_EQ(0, calc.SetFrameSize(f.w, f.h, f.m)) << f.w << " x " << f.h << " gap " << f.m;
        EXPECT_EQ(-1, calc.GetFrameCntInMedia());
    }
}

TEST(LayoutCalculator, TemplateAtTheFrameBoundIsAccepted) {
    LayoutCalculator calc;
    calc.SetMediaSize(6400, 6400, 0, 0, 0, 0);
    ASSERT_EQ(1, calc.SetFrameSize(100, 100, 0));  // 64 x 64 frames
    EXPECT_EQ(LayoutCalculator::kMaxFrameCount, calc.GetFrameCntInMedia());
    double x, y;
    int r;
    ASSERT_EQ(1, calc.GetFrameInfo(4095, x, y, r));
    EXPECT_DOUBLE_EQ(6300, x);
    EXPECT_DOUBLE_EQ(6300, y);
    EXPECT_EQ(0, calc.SetFrameSize(98, 100, 0));  // 65 x 64: one column too many
}

// Huge margins around a sliver of free space make each step of the gap
// search tiny; the search still ends, with finite positions.
TEST(LayoutCalculator, GapSearchEndsForHugeMargins) {
    LayoutCalculator calc;
    calc.SetMediaSize(2e15 + 101, 1000, 1e15, 0, 1e15, 0);
    ASSERT_EQ(1, calc.SetFrameSize(100, 100, 0));
    EXPECT_EQ(10, calc.GetFrameCntInMedia());
    double x, y;
    int r;
    ASSERT_EQ(1, calc.GetFrameInfo(0, x, y, r));
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_TRUE(std::isfinite(y));
}
