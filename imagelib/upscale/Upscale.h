// The upscale engine: enlarges (and reduces) 8-bit gray and 24-bit colour
// images chunk by chunk of rows, so that neither image has to be in memory.
//
// Three methods: 0 edge-directed cubic interpolation, 1 separable linear
// interpolation, 2 nearest neighbour. Enlargements by method 0 or 1 are
// followed by a window pass that sharpens each interpolated row with a local
// contrast remapping inside a window whose radius grows with the scale factor.
//
// Calling order: InitUpscale; then repeatedly GetRequiredInBufScanlinesNum for
// the destination rows wanted and NextChunkUpscale with exactly that many new
// source rows (each source row is passed once, in order from the top) and a
// destination buffer of at least that many rows, until the destination height
// has come out; then FreeUpscale. Rows that a call cannot use yet are kept by
// the engine (at most four rows); passing more rows than the planner asked for
// can leave more than that unused, and the call then fails.
//
// All results below 0 are errors: UpscaleBadArgument for a bad argument or a
// state that cannot go on, UpscaleNoMemory for a failed allocation or rows the
// engine cannot keep. All arithmetic is integer and 64 bits wide where a
// product of two image dimensions can occur.
#pragma once

#include <cstdint>

namespace LumImgLib {

struct UpscaleState;

enum : int32_t {
    UpscaleOk = 0,
    UpscaleNoMemory = -1,
    UpscaleBadArgument = -2,
};

enum UpscaleMethod : int32_t {
    UpscaleEdgeDirected = 0,
    UpscaleLinear = 1,
    UpscaleNearest = 2,
};

// Creates the state for one scaling of one image. Strides are the byte
// distance between rows and must hold a row's pixels (width x 3 bytes when
// bitsPerPixel is 24, width bytes for any other value, which selects gray).
// The method is adjusted to what the sizes allow: sources of width <= 3 or
// height <= 2 fall back from method 0 to 1, sources of width 1 and
// destinations of width or height below 2 use method 2.
// Returns UpscaleOk and the state in *state, UpscaleBadArgument for a size or
// stride that is 0 or negative or a null out-pointer, UpscaleNoMemory when an
// allocation fails (nothing is left allocated).
int32_t InitUpscale(int32_t srcWidth, int32_t srcHeight, int32_t srcStride, int32_t dstWidth,
                    int32_t dstHeight, int32_t dstStride, int32_t bitsPerPixel, int32_t method,
                    UpscaleState** state);

// Takes `srcRows` new source rows (the first at `src`, one source stride
// apart; `src` may be null when srcRows is 0) and writes at most `capacity`
// destination rows into `dst`, one destination stride apart. Returns the rows
// written (0 or more), UpscaleBadArgument for a missing state or destination
// or a negative row count, UpscaleNoMemory when the call would leave more
// unused source rows than the engine keeps. After a failure the state refuses
// every further call. Rows passed after the last destination row has been
// interpolated are ignored.
int32_t NextChunkUpscale(const uint8_t* src, int32_t srcRows, uint8_t* dst, int32_t capacity,
                         UpscaleState* state);

// Releases the state (null is allowed) and returns null.
UpscaleState* FreeUpscale(UpscaleState* state);

// New source rows to pass for the next n destination rows (n >= 1). Counts
// the rows the window pass holds back, and never more than the rows left.
int32_t GetRequiredInBufScanlinesNum(int32_t n, const UpscaleState* state);

// Destination rows whose source rows fit in `bytes` (the whole destination
// height for 0 bytes).
int32_t GetOutBufScanlinesNumForInBufMemoryLimit(uint32_t bytes, const UpscaleState* state);
// Destination rows whose source and destination rows together fit in `bytes`.
int32_t GetOutBufScanlinesNumForInAndOutBufMemoryLimit(uint32_t bytes, const UpscaleState* state);

// Coarse bounds that ignore the window pass: a safe number of source rows for
// n destination rows, and a safe number of destination rows for n source rows.
int32_t GetSafeInBufScanlinesNum(int32_t n, const UpscaleState* state);
int32_t GetSafeOutBufScanlinesNum(int32_t n, const UpscaleState* state);

// The destination rows that the next NextChunkUpscale with n new source rows
// and room for every row would write, computed without changing the state.
// UpscaleBadArgument for n below 1; UpscaleNoMemory when that call would fail.
int32_t GetNextOutBufScanlinesNum(int32_t n, const UpscaleState* state);

}  // namespace LumImgLib
