// The upscale engine's state and the row kernels that the chunk walk in
// Upscale.cpp calls. Private to imagelib/upscale.
//
// The geometry is kept as signed 32-bit numbers, as the interface takes them;
// every product of two of them is formed in 64 bits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imagelib/upscale/Upscale.h"

namespace LumImgLib {

// The row bookkeeping of a scaling: everything that the planners simulate
// without touching pixels.
struct UpscaleProgress {
    int32_t lastOutRow = -1;    // last destination row interpolated
    int32_t lastSrcRow = -1;    // last source row consumed
    int32_t carriedCount = 0;   // source rows kept from earlier calls (0 to 4)
    int32_t rowsOutput = 0;     // destination rows handed to callers
    int32_t ringCount = 0;      // interpolated rows held by the ring
    bool flushPending = false;  // the last ring rows are still to be emitted
};

// Per-column values of the fast kernels and their work rows.
struct UpscaleFastTables {
    bool ready = false;
    std::vector<uint8_t> columnFraction;         // method 0: phi x 128 / Dw, the horizontal cubic's weight
    std::vector<uint8_t> columnKind;             // method 0: kColumn* flags of each destination column
    std::vector<int32_t> columnRightH;           // method 0: phi x Dh / Dw
    std::vector<int32_t> columnLeftH;            // method 0: (Dw - phi) x Dh / Dw
    std::vector<int32_t> classLists;             // method 0: destination columns by class, three lists of Dw
    std::array<std::vector<uint8_t>, 4> planes;  // method 0, 24 bits: green samples of source rows
    std::array<int64_t, 4> planeRow = {-1, -1, -1, -1};  // ... the source row each holds
    std::vector<uint8_t> vertical;   // method 0: the vertical cubics of a row, and 4 bytes more
    bool simd = false;               // method 0: pixels made in SSE2 lanes
    std::vector<uint8_t> pairCache;  // ... with the class-0 cubics of both middle rows, 8 bytes a pixel
    size_t diagonalStride = 0;       // ... and for a chunk of diagonal pixels, in lists of this length:
    std::vector<uint32_t> diagonalSamples;  // the three samples each starts from and moves toward
    std::vector<float> diagonalWeights;     // its weights w, g and f
    std::vector<int32_t> diagonalLate;      // those made sample by sample
    std::vector<uint8_t> windowMin;         // window pass: per column and channel, the window's minimum
    std::vector<uint8_t> windowMax;         // ... and maximum
    // ... per sample, whether its window is wide enough to remap (and 16 bytes more).
    std::vector<uint8_t> windowWide;
};

struct UpscaleState {
    // Geometry, fixed by InitUpscale.
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    int32_t srcStride = 0;
    int32_t dstWidth = 0;
    int32_t dstHeight = 0;
    int32_t dstStride = 0;
    int32_t bitsPerPixel = 0;
    int32_t method = 0;    // after the adjustments
    int32_t channels = 1;  // 3 for 24 bits per pixel, else 1

    UpscaleProgress progress;
    bool failed = false;  // a call failed; every later call is refused

    // Source rows handed in earlier and still needed, the oldest first
    // (progress.carriedCount of them); each holds a row's pixels.
    std::array<std::vector<uint8_t>, 4> carried;

    // Window pass.
    int32_t radiusX = 0;
    int32_t radiusY = 0;
    std::vector<std::vector<uint8_t>> ring;  // 2 x radiusY + 1 interpolated rows, when radiusY > 0
    int32_t ringHead = 0;                    // index in `ring` of the oldest row
    // Column records: minimum and maximum of each destination column and
    // channel over the rows of the current window-pass span, laid out like
    // a destination row.
    std::vector<uint8_t> columnMin;
    std::vector<uint8_t> columnMax;

    // Interpolation.
    std::vector<int32_t> columnX;     // source column x of each destination column
    std::vector<int32_t> columnPhi;   // horizontal weight numerator of each destination column
    std::vector<uint8_t> vertical;    // one source row interpolated vertically
    std::vector<uint8_t> cacheUpper;  // method 0, class 0: horizontal cubic of the upper middle row
    std::vector<uint8_t> cacheLower;  // ... and of the lower middle row
    std::vector<uint8_t> classes;     // method 0: edge class of each source column
    int32_t classesRow = -1;          // upper source row the classes were found for

    // The fast kernels (UpscaleFast.cpp) make the same bytes as the plain
    // ones above with tables made once, exact reciprocals instead of
    // divisions and SSE2 where rows are contiguous. A state uses the plain
    // kernels when set before the first row, or when the fast tables could
    // not be made.
    bool plainKernels = false;
    UpscaleFastTables fast;

    bool hasRing() const { return radiusY > 0; }
    // Ring row by age (0 the oldest).
    uint8_t* ringRow(int32_t index) {
        return ring[static_cast<size_t>((ringHead + index) % static_cast<int32_t>(ring.size()))].data();
    }
};

// Upper source row of destination row dy.
int64_t UpscaleUpperRow(const UpscaleState& s, int64_t dy);

// Interpolates destination row dy, whose upper source row is y, from the rows
// r0 .. r3 (source rows y - 1 .. y + 2, clamped to the image; method 1 uses
// r1 and r2, method 2 r1) into `out` (dstWidth pixels).
void UpscaleInterpolateRow(UpscaleState& s, int64_t dy, int64_t y, const uint8_t* r0, const uint8_t* r1,
                           const uint8_t* r2, const uint8_t* r3, uint8_t* out);

// The window pass for the ring row at age m: remaps it in place and copies it
// to `out`.
void UpscaleWindowPass(UpscaleState& s, int32_t m, uint8_t* out);

// Makes the fast kernels' tables; throws std::bad_alloc on failure.
void UpscalePrepareFast(UpscaleState& s);
// The fast forms of the edge-directed row and the window pass: the same
// arguments and bytes as the plain forms.
void UpscaleFastEdgeDirectedRow(UpscaleState& s, int64_t psi, int64_t y, const uint8_t* r0, const uint8_t* r1,
                                const uint8_t* r2, const uint8_t* r3, uint8_t* out);
void UpscaleFastWindowPass(UpscaleState& s, int32_t m, uint8_t* out);

// The contrast curve of the window pass (256 entries).
extern const uint8_t kUpscaleContrast[256];

}  // namespace LumImgLib
