// Divides the printable part of a sheet into frames, the places where the
// images of a page go: a fixed N-up grid (1, 2, 4, 6, 9 or 16 frames) or as
// many frames of a given size as fit (an image-size template). It answers the
// frame count, the frame size, each frame's top-left corner and whether the
// frames lie turned by 90 degrees. It works in the caller's unit (the layout
// step passes device pixels; the application's frame methods pass its own).
//
// Its numbers may come straight from the application, so every setter
// checks them first: a sheet, margin or frame size that is not a finite,
// usable number, or a template that would need more than kMaxFrameCount
// frames, is refused (answer 0, the calculator unchanged) rather than carried
// into divisions, integer conversions and the frame allocation.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PDLComposer {

class LayoutCalculator {
  public:
    // The most frames a template may ask for. The N-up grids have at most
    // 16; a template of hundreds of tiny frames is already no layout anyone
    // prints, and the bound keeps the frame records small.
    static constexpr int32_t kMaxFrameCount = 4096;

    LayoutCalculator();
    ~LayoutCalculator();
    LayoutCalculator(const LayoutCalculator&) = delete;
    LayoutCalculator& operator=(const LayoutCalculator&) = delete;

    // Reset, then keep the sheet and its margins; state 1. The values are
    // checked when frames are asked for (SetNup, SetFrameSize).
    void SetMediaSize(double width, double height, double left, double top, double right, double bottom);
    // An N-up grid of `n` frames (1, 2, 4, 6, 9 or 16) with the gap `margin`
    // around each; `upAndRight` non-zero hands the frames of the 4-, 9- and
    // 16-up grids out column by column from the bottom. 1 on success; 0, the
    // calculator unchanged, before SetMediaSize, for another `n`, for an
    // unusable sheet or margin, or when the frames would have no area.
    int SetNup(int n, double margin, int upAndRight);
    // As many frames of width x height, each with the gap `margin` around
    // it, as fit, upright or turned, whichever gives more. 1 on success, also
    // when no frame fits (the frame count is then 0); 0, the calculator
    // unchanged, before SetMediaSize, for an unusable sheet, a frame size
    // that is not positive, a negative margin, a value that is not finite, or
    // more than kMaxFrameCount frames.
    int SetFrameSize(double width, double height, double margin);

    // -1 (-1.0) until SetNup or SetFrameSize has succeeded.
    int GetFrameCntInMedia() const;
    double GetFrameWidth() const;
    double GetFrameHeight() const;

    // The top-left corner of frame `index` and whether it lies turned; the
    // second form adds the frame size. 0, writing nothing, before the frames
    // are sized, for an index at or above the frame count, or when the frame
    // records cannot be made.
    int GetFrameInfo(uint32_t index, double& x, double& y, int& rotated);
    int GetFrameInfo(uint32_t index, double& x, double& y, double& width, double& height, int& rotated);

    // Every number 0, the frames released; state 0.
    void Reset();

  private:
    enum State : int32_t {
        STATE_EMPTY = 0,
        STATE_MEDIA = 1,      // sheet known
        STATE_FRAMES = 2,     // frames sized
        STATE_POSITIONS = 3,  // frame records made
    };

    struct FrameInfo {
        double x;         // left edge
        double y;         // top edge
        int32_t rotated;  // 1: turned by 90 degrees
    };

    // The grid a successful SetNup or SetFrameSize installs.
    struct Grid {
        double frameWidth;
        double frameHeight;
        int32_t frameCount;
        double startX;
        double startY;
        int32_t columns;
        int32_t rows;
        int32_t rotated;
        double gapX;
        double gapY;
    };

    // Whether the stored sheet is finite, positive and its margins are
    // finite and not negative.
    bool IsMediaUsable() const;
    // The extent that frames with the gap `margin` may use across (W) and
    // down (H): the printable extent plus as much of each sheet margin as
    // the gap is wide.
    double UsableWidth(double margin) const;
    double UsableHeight(double margin) const;
    // The grid of an N-up layout; false for an `n` without a grid.
    bool calculateNupInfo(int n, double margin, Grid& grid) const;
    // The grid of a template of the frame size given; false when it would
    // need more than kMaxFrameCount frames.
    bool calculateTemplateInfo(double width, double height, double margin, Grid& grid) const;
    // Spreads `count` cells of `framesExtent` in total evenly over `length`:
    // the gap on each side of a frame, letting the outer gaps use as much of
    // the margins m1 and m2 as the gap is wide, and where the first cell
    // starts.
    static void getRealMargin(double length, double m1, double m2, int32_t count, double framesExtent,
                              double& gap, double& start);
    // Installs `grid` (state 2), releasing the frame records of the old one.
    void Install(const Grid& grid);
    // Makes one record per frame, row by row from the top; state 3.
    bool generateFramesInfo();
    void ReleaseFrames();

    double m_dMediaWidth;
    double m_dMediaHeight;
    double m_dTopMargin;
    double m_dBottomMargin;
    double m_dLeftMargin;
    double m_dRightMargin;
    double m_dFrameWidth;  // in a turned layout measured along the sheet's height
    double m_dFrameHeight;
    int32_t m_nState;       // a State
    int32_t m_nFrameCount;  // frames on one sheet
    FrameInfo* m_pFrames;   // m_nFrameCount records once in state 3, owned
    double m_dStartX;       // where the grid of cells begins
    double m_dStartY;
    int32_t m_nColumns;
    int32_t m_nRows;
    int32_t m_nRotated;         // 1: every frame lies turned
    int32_t m_nExtraFrameMode;  // always 0: partial rows or columns get no frames
    double m_dGapX;             // space on each side of a frame inside its cell
    double m_dGapY;
    int32_t m_nDirectionUpAndRight;  // 1: N-up frames handed out column by column from the bottom
};

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
