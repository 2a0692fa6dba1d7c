#include "composer/layout/LayoutCalculator.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace VelmoraPDLComposer {
namespace PDLComposer {

namespace {

// The gap search of getRealMargin stops once a step changes the gap by no
// more than this.
constexpr double kGapTolerance = 0.01;
// With a single cell and both margins wider than the gap, each step of the
// gap search widens the gap by only half the free space, so huge margins
// would take that many steps; no real sheet needs more than a few.
constexpr int kMaxGapSteps = 10000;

bool IsFinite(double value) {
    return std::isfinite(value);
}

bool IsPositive(double value) {
    return IsFinite(value) && value > 0.0;
}

bool IsNotNegative(double value) {
    return IsFinite(value) && value >= 0.0;
}

// Cells of `extent` (gap included) that fit into `length`, truncated; -1
// when the quotient is not a number a grid can have.
double CellsThatFit(double length, double extent) {
    const double cells = std::floor(length / extent);
    if (!IsFinite(cells)) return -1.0;
    return std::max(cells, 0.0);
}

}  // namespace

LayoutCalculator::LayoutCalculator() : m_pFrames(nullptr) {
    Reset();
}

LayoutCalculator::~LayoutCalculator() {
    ReleaseFrames();
}

void LayoutCalculator::Reset() {
    ReleaseFrames();
    m_dMediaWidth = m_dMediaHeight = 0.0;
    m_dTopMargin = m_dBottomMargin = m_dLeftMargin = m_dRightMargin = 0.0;
    m_dFrameWidth = m_dFrameHeight = 0.0;
    m_nState = STATE_EMPTY;
    m_nFrameCount = 0;
    m_dStartX = m_dStartY = 0.0;
    m_nColumns = m_nRows = 0;
    m_nRotated = 0;
    m_nExtraFrameMode = 0;
    m_dGapX = m_dGapY = 0.0;
    m_nDirectionUpAndRight = 0;
}

void LayoutCalculator::ReleaseFrames() {
    delete[] m_pFrames;
    m_pFrames = nullptr;
}

void LayoutCalculator::SetMediaSize(double width, double height, double left, double top, double right,
                                    double bottom) {
    Reset();
    m_dMediaWidth = width;
    m_dMediaHeight = height;
    m_dLeftMargin = left;
    m_dTopMargin = top;
    m_dRightMargin = right;
    m_dBottomMargin = bottom;
    m_nState = STATE_MEDIA;
}

bool LayoutCalculator::IsMediaUsable() const {
    return IsPositive(m_dMediaWidth) && IsPositive(m_dMediaHeight) && IsNotNegative(m_dLeftMargin) &&
           IsNotNegative(m_dTopMargin) && IsNotNegative(m_dRightMargin) && IsNotNegative(m_dBottomMargin);
}

double LayoutCalculator::UsableWidth(double margin) const {
    return (m_dMediaWidth - m_dLeftMargin - m_dRightMargin) + std::min(margin, m_dLeftMargin) +
           std::min(margin, m_dRightMargin);
}

double LayoutCalculator::UsableHeight(double margin) const {
    return (m_dMediaHeight - m_dTopMargin - m_dBottomMargin) + std::min(margin, m_dTopMargin) +
           std::min(margin, m_dBottomMargin);
}

int LayoutCalculator::SetNup(int n, double margin, int upAndRight) {
    if (m_nState < STATE_MEDIA || !IsMediaUsable() || !IsNotNegative(margin)) return 0;
    Grid grid;
    if (!calculateNupInfo(n, margin, grid)) return 0;
    Install(grid);
    m_nDirectionUpAndRight = upAndRight;
    return 1;
}

bool LayoutCalculator::calculateNupInfo(int n, double margin, Grid& grid) const {
    int32_t smaller = 0;
    int32_t larger = 0;
    switch (n) {
        case 1:
            smaller = 1, larger = 1;
            break;
        case 2:
            smaller = 1, larger = 2;
            break;
        case 4:
            smaller = 2, larger = 2;
            break;
        case 6:
            smaller = 2, larger = 3;
            break;
        case 9:
            smaller = 3, larger = 3;
            break;
        case 16:
            smaller = 4, larger = 4;
            break;
        default:
            return false;
    }
    // The larger count goes along the longer printable side; a tie counts
    // as portrait.
    const double printableWidth = m_dMediaWidth - m_dLeftMargin - m_dRightMargin;
    const double printableHeight = m_dMediaHeight - m_dTopMargin - m_dBottomMargin;
    if (printableWidth > printableHeight) {
        grid.columns = larger;
        grid.rows = smaller;
    } else {
        grid.columns = smaller;
        grid.rows = larger;
    }
    grid.frameCount = n;
    grid.gapX = grid.gapY = margin;
    grid.startX = margin <= m_dLeftMargin ? m_dLeftMargin - margin : 0.0;
    grid.startY = margin <= m_dTopMargin ? m_dTopMargin - margin : 0.0;

    const double usableWidth = UsableWidth(margin);
    const double usableHeight = UsableHeight(margin);
    if (smaller == larger) {
        grid.rotated = 0;
        grid.frameWidth = (usableWidth - 2.0 * grid.columns * margin) / grid.columns;
        grid.frameHeight = (usableHeight - 2.0 * grid.columns * margin) / grid.columns;
    } else {
        // Two or six frames on a sheet: each frame lies turned, its width
        // along the sheet's height.
        grid.rotated = 1;
        grid.frameWidth = (usableHeight - 2.0 * grid.rows * margin) / grid.rows;
        grid.frameHeight = (usableWidth - 2.0 * grid.columns * margin) / grid.columns;
    }
    // A gap that eats the whole sheet leaves frames without area.
    return IsPositive(grid.frameWidth) && IsPositive(grid.frameHeight);
}

int LayoutCalculator::SetFrameSize(double width, double height, double margin) {
    if (m_nState < STATE_MEDIA || !IsMediaUsable()) return 0;
    if (!IsPositive(width) || !IsPositive(height) || !IsNotNegative(margin)) return 0;
    Grid grid;
    grid.frameWidth = width;
    grid.frameHeight = height;
    if (!calculateTemplateInfo(width, height, margin, grid)) return 0;
    Install(grid);
    return 1;
}

bool LayoutCalculator::calculateTemplateInfo(double width, double height, double margin, Grid& grid) const {
    const double usableWidth = UsableWidth(margin);
    const double usableHeight = UsableHeight(margin);
    const double cellWidth = width + 2.0 * margin;
    const double cellHeight = height + 2.0 * margin;

    // The counts are found in double precision and checked before they
    // become integers: a tiny frame on a huge sheet must not wrap a count.
    const double uprightColumns = CellsThatFit(usableWidth, cellWidth);
    const double uprightRows = CellsThatFit(usableHeight, cellHeight);
    const double turnedColumns = CellsThatFit(usableWidth, cellHeight);
    const double turnedRows = CellsThatFit(usableHeight, cellWidth);
    if (uprightColumns < 0.0 || uprightRows < 0.0 || turnedColumns < 0.0 || turnedRows < 0.0) return false;
    const double uprightCount = uprightColumns * uprightRows;
    const double turnedCount = turnedColumns * turnedRows;
    if (uprightCount > kMaxFrameCount || turnedCount > kMaxFrameCount) return false;

    if (uprightCount == 0.0 && turnedCount == 0.0) {
        // Nothing fits: an empty layout without cells or gaps. (One count of
        // a direction may still be huge, with none in the other.)
        grid.rotated = 0;
        grid.frameCount = grid.columns = grid.rows = 0;
        grid.gapX = grid.gapY = 0.0;
        grid.startX = grid.startY = 0.0;
        return true;
    }
    // From here both counts of the layout chosen are at least 1, so each is
    // at most the frame count and fits an int.
    double extentAcross = 0.0;
    double extentDown = 0.0;
    if (turnedCount > uprightCount) {
        grid.rotated = 1;
        grid.frameCount = static_cast<int32_t>(turnedCount);
        grid.columns = static_cast<int32_t>(turnedColumns);
        grid.rows = static_cast<int32_t>(turnedRows);
        extentAcross = height;
        extentDown = width;
    } else {
        grid.rotated = 0;
        grid.frameCount = static_cast<int32_t>(uprightCount);
        grid.columns = static_cast<int32_t>(uprightColumns);
        grid.rows = static_cast<int32_t>(uprightRows);
        extentAcross = width;
        extentDown = height;
    }
    getRealMargin(m_dMediaWidth, m_dLeftMargin, m_dRightMargin, grid.columns, grid.columns * extentAcross,
                  grid.gapX, grid.startX);
    getRealMargin(m_dMediaHeight, m_dTopMargin, m_dBottomMargin, grid.rows, grid.rows * extentDown, grid.gapY,
                  grid.startY);
    // Frames that do not fill a whole row or column are not added (the
    // extra-frame mode stays 0).
    return true;
}

void LayoutCalculator::getRealMargin(double length, double m1, double m2, int32_t count, double framesExtent,
                                     double& gap, double& start) {
    const double free = length - m1 - m2 - framesExtent;
    const double cells2 = 2.0 * count;
    double g = free / cells2;
    for (int step = 0; step < kMaxGapSteps; ++step) {
        if (m1 <= g && m2 <= g) {
            g = (free + m1 + m2) / cells2;
            break;
        }
        const double next = (free + std::min(m1, g) + std::min(m2, g)) / cells2;
        const bool moved = next - g > kGapTolerance;
        g = next;
        if (!moved) break;
    }
    gap = g;
    start = m1 >= g ? m1 - g : 0.0;
}

void LayoutCalculator::Install(const Grid& grid) {
    ReleaseFrames();
    m_dFrameWidth = grid.frameWidth;
    m_dFrameHeight = grid.frameHeight;
    m_nFrameCount = grid.frameCount;
    m_dStartX = grid.startX;
    m_dStartY = grid.startY;
    m_nColumns = grid.columns;
    m_nRows = grid.rows;
    m_nRotated = grid.rotated;
    m_dGapX = grid.gapX;
    m_dGapY = grid.gapY;
    m_nExtraFrameMode = 0;
    m_nDirectionUpAndRight = 0;
    m_nState = STATE_FRAMES;
}

bool LayoutCalculator::generateFramesInfo() {
    if (m_nState < STATE_FRAMES) return false;
    ReleaseFrames();
    if (m_nFrameCount > 0) {
        m_pFrames = new (std::nothrow) FrameInfo[static_cast<size_t>(m_nFrameCount)];
        if (m_pFrames == nullptr) return false;
    }
    const double stepX = 2.0 * m_dGapX + (m_nRotated != 0 ? m_dFrameHeight : m_dFrameWidth);
    const double stepY = 2.0 * m_dGapY + (m_nRotated != 0 ? m_dFrameWidth : m_dFrameHeight);
    int32_t k = 0;
    double y = m_dStartY + m_dGapY;
    for (int32_t row = 0; row < m_nRows && k < m_nFrameCount; ++row, y += stepY) {
        double x = m_dStartX + m_dGapX;
        for (int32_t column = 0; column < m_nColumns && k < m_nFrameCount; ++column, x += stepX, ++k) {
            m_pFrames[k] = FrameInfo{x, y, m_nRotated};
        }
    }
    m_nState = STATE_POSITIONS;
    return true;
}

int LayoutCalculator::GetFrameCntInMedia() const {
    return m_nState >= STATE_FRAMES ? m_nFrameCount : -1;
}

double LayoutCalculator::GetFrameWidth() const {
    return m_nState >= STATE_FRAMES ? m_dFrameWidth : -1.0;
}

double LayoutCalculator::GetFrameHeight() const {
    return m_nState >= STATE_FRAMES ? m_dFrameHeight : -1.0;
}

int LayoutCalculator::GetFrameInfo(uint32_t index, double& x, double& y, int& rotated) {
    if (m_nState < STATE_FRAMES) return 0;
    if (m_nState != STATE_POSITIONS && !generateFramesInfo()) return 0;
    if (index >= static_cast<uint32_t>(m_nFrameCount)) return 0;
    uint32_t record = index;
    if (m_nDirectionUpAndRight != 0 && (m_nFrameCount == 4 || m_nFrameCount == 9 || m_nFrameCount == 16)) {
        // Column by column, bottom to top.
        const uint32_t rows = static_cast<uint32_t>(m_nRows);
        const uint32_t columns = static_cast<uint32_t>(m_nColumns);
        record = index / rows + (rows - index % rows - 1) * columns;
    }
    const FrameInfo& frame = m_pFrames[record];
    x = frame.x;
    y = frame.y;
    rotated = frame.rotated;
    return 1;
}

int LayoutCalculator::GetFrameInfo(uint32_t index, double& x, double& y, double& width, double& height,
                                   int& rotated) {
    if (GetFrameInfo(index, x, y, rotated) == 0) return 0;
    width = m_dFrameWidth;
    height = m_dFrameHeight;
    return 1;
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
