// The upscale engine's state, its chunk walk and its planners.
//
// The walk takes source rows in order and emits every destination row as soon
// as the rows it needs are present. Source row `cur` is the current row; a
// destination row is due when its upper source row is `cur`. The rows held
// are the carried rows of earlier calls followed by the new rows of this call;
// they start at the current row (method 0: at the row above it, which its
// cubic kernel reads). Rows not used by the end of a call are copied into the
// carried buffers.
//
// With a window pass, destination row j leaves the ring just before
// interpolated row j + radiusY + 1 enters it (or, for the last rows, once the
// last row has been interpolated): its window then holds the interpolated
// rows j - radiusY .. j + radiusY, and a ring of 2 x radiusY + 1 rows is
// enough. The outputs thus trail the interpolation by radiusY + 1 rows, which
// the planner adds to its request until the ring has filled.
//
// One walk serves both NextChunkUpscale and GetNextOutBufScanlinesNum: the
// planner runs it on a copy of the bookkeeping without pixels, so its
// prediction cannot drift from what the chunk function does.
#include "imagelib/upscale/Upscale.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "imagelib/upscale/UpscaleState.h"

namespace LumImgLib {

namespace {

constexpr int32_t kMaxRadius = 15;

int32_t ClampToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Window radius for a dimension scaled from s to d pixels: about the scale
// factor plus one, at most 15 and at most (d - 1) / 2 for small
// destinations; none for a single source pixel or factors above 99, where the
// interpolation alone is already smooth.
int32_t WindowRadius(int32_t s, int32_t d) {
    if (s == 1) return 0;
    const int32_t q = d / (s - 1);
    if (q > 99) return 0;
    const int32_t cap = d > 30 ? kMaxRadius : (d - 1) / 2;
    return q > 0 ? std::min(q + 1, cap) : std::min(2, cap);
}

// Source rows a method may keep from one call to the next.
int32_t MaxCarried(int32_t method) {
    switch (method) {
        case UpscaleEdgeDirected:
            return 4;
        case UpscaleLinear:
            return 2;
        default:
            return 1;
    }
}

// First source row held: the current row, or for method 0 the row above it.
int64_t FirstHeldRow(const UpscaleState& s, const UpscaleProgress& p) {
    if (s.method == UpscaleEdgeDirected) return std::max<int64_t>(p.lastSrcRow, 0);
    return static_cast<int64_t>(p.lastSrcRow) + 1;
}

// Last source row needed for a destination row whose upper source row is y.
int64_t LastNeededRow(const UpscaleState& s, int64_t y) {
    switch (s.method) {
        case UpscaleEdgeDirected:
            return std::min<int64_t>(y + 2, s.srcHeight - 1);
        case UpscaleLinear:
            return std::min<int64_t>(y + 1, s.srcHeight - 1);
        default:
            return y;
    }
}

// The pixels of a real call; absent when the planner simulates one.
struct ChunkPixels {
    UpscaleState* state;
    const uint8_t* src;
    uint8_t* dst;
};

// Runs the bookkeeping of one call with `newRows` new source rows and room
// for `capacity` destination rows; with `pixels` it also moves the pixels and
// `p` must be the state's own progress. Returns the rows written, or
// UpscaleNoMemory when more rows would be left over than can be kept.
int32_t Walk(const UpscaleState& s, UpscaleProgress& p, int32_t newRows, int32_t capacity,
             const ChunkPixels* pixels) {
    const int64_t sh = s.srcHeight;
    const int64_t dh = s.dstHeight;
    const int32_t ry = s.radiusY;
    const bool ring = s.hasRing();
    const int32_t ringSize = 2 * ry + 1;
    const int64_t oldFirst = FirstHeldRow(s, p);
    const int32_t oldCarried = p.carriedCount;
    const int64_t heldEnd = oldFirst + oldCarried + newRows;  // one past the last row held

    // Rows above the first or below the last source row repeat the edge row.
    // Methods 1 and 2 read fewer rows than the four passed to the kernel; the
    // ones they do not read are clamped to the rows held.
    auto row = [&](int64_t index) -> const uint8_t* {
        index = std::min(std::max<int64_t>(index, 0), sh - 1);
        index = std::min(std::max(index, oldFirst), heldEnd - 1);
        const int64_t k = index - oldFirst;
        if (k < oldCarried) return pixels->state->carried[static_cast<size_t>(k)].data();
        return pixels->src + static_cast<size_t>(k - oldCarried) * static_cast<size_t>(s.srcStride);
    };

    int32_t written = 0;
    auto emit = [&]() {
        if (pixels != nullptr) {
            const int32_t m = p.rowsOutput - (p.lastOutRow - p.ringCount + 1);
            UpscaleWindowPass(*pixels->state, m,
                              pixels->dst + static_cast<size_t>(written) * static_cast<size_t>(s.dstStride));
        }
        ++written;
        ++p.rowsOutput;
    };
    // Emits the rows left in the ring once the last row is interpolated.
    auto flush = [&]() {
        while (p.rowsOutput < dh) {
            if (written >= capacity) {
                p.flushPending = true;
                return;
            }
            emit();
        }
        p.flushPending = false;
    };

    if (p.flushPending) flush();
    while (!p.flushPending && p.lastOutRow < dh - 1) {
        const int64_t cur = static_cast<int64_t>(p.lastSrcRow) + 1;
        if (cur >= heldEnd) break;
        const int64_t dy = static_cast<int64_t>(p.lastOutRow) + 1;
        const int64_t y = UpscaleUpperRow(s, dy);
        if (y > cur) {
            p.lastSrcRow = static_cast<int32_t>(cur);  // no destination row of its own: consumed
            continue;
        }
        if (LastNeededRow(s, cur) >= heldEnd) break;
        const bool emits = !ring || dy >= ry + 1;
        if (emits && written >= capacity) break;
        if (ring && dy >= ry + 1) emit();

        if (pixels != nullptr) {
            UpscaleState& w = *pixels->state;
            uint8_t* out;
            if (ring) {
                int32_t slot;
                if (p.ringCount < ringSize) {
                    slot = (w.ringHead + p.ringCount) % ringSize;
                } else {
                    slot = w.ringHead;
                    w.ringHead = (w.ringHead + 1) % ringSize;
                }
                out = w.ring[static_cast<size_t>(slot)].data();
            } else {
                out = pixels->dst + static_cast<size_t>(written) * static_cast<size_t>(s.dstStride);
            }
            UpscaleInterpolateRow(w, dy, cur, row(cur - 1), row(cur), row(cur + 1), row(cur + 2), out);
        }
        if (ring) {
            p.ringCount = std::min(p.ringCount + 1, ringSize);
        } else {
            ++written;
            ++p.rowsOutput;
        }
        p.lastOutRow = static_cast<int32_t>(dy);
        if (ring && dy == dh - 1) flush();
    }

    if (p.lastOutRow >= dh - 1) {
        // Everything is interpolated: rows still held are not needed.
        p.carriedCount = 0;
        return written;
    }
    const int64_t newFirst = FirstHeldRow(s, p);
    const int64_t left = std::max<int64_t>(heldEnd - newFirst, 0);
    if (left > MaxCarried(s.method)) return UpscaleNoMemory;
    if (pixels != nullptr) {
        UpscaleState& w = *pixels->state;
        const size_t rowPixels = static_cast<size_t>(s.srcWidth) * s.channels;
        const int64_t shift = newFirst - oldFirst;
        for (int64_t k = 0; k < left; ++k) {
            const int64_t from = k + shift;  // index among the rows held at the start
            if (from < oldCarried) {
                std::swap(w.carried[static_cast<size_t>(k)], w.carried[static_cast<size_t>(from)]);
            } else {
                std::memcpy(
                    w.carried[static_cast<size_t>(k)].data(),
                    pixels->src + static_cast<size_t>(from - oldCarried) * static_cast<size_t>(s.srcStride),
                    rowPixels);
            }
        }
    }
    p.carriedCount = static_cast<int32_t>(left);
    return written;
}

// Sizes the buffers of a new state; throws std::bad_alloc on failure.
void Allocate(UpscaleState& s) {
    const size_t srcPixels = static_cast<size_t>(s.srcWidth) * s.channels;
    const size_t dstPixels = static_cast<size_t>(s.dstWidth) * s.channels;
    for (auto& r : s.carried) r.assign(srcPixels, 0);

    s.columnX.assign(static_cast<size_t>(s.dstWidth), 0);
    s.columnPhi.assign(static_cast<size_t>(s.dstWidth), 0);
    const int64_t sw = s.srcWidth;
    const int64_t dw = s.dstWidth;
    for (int64_t i = 0; i < dw; ++i) {
        if (s.method == UpscaleNearest) {
            s.columnX[i] = static_cast<int32_t>(i * sw / dw);
        } else {
            const int64_t x = std::min(i * (sw - 1) / (dw - 1), sw - 2);
            s.columnX[i] = static_cast<int32_t>(x);
            s.columnPhi[i] = static_cast<int32_t>(i * (sw - 1) - x * (dw - 1));
        }
    }

    if (s.hasRing()) {
        s.ring.resize(static_cast<size_t>(2 * s.radiusY + 1));
        // The fast window pass reads 16 bytes at a time.
        for (auto& r : s.ring) r.assign(dstPixels + 16, 0);
        s.columnMin.assign(dstPixels, 0);
        s.columnMax.assign(dstPixels, 0);
    }

    if (s.method == UpscaleEdgeDirected || s.method == UpscaleLinear) {
        s.vertical.assign(srcPixels, 0);
        s.cacheUpper.assign(dstPixels, 0);
        s.cacheLower.assign(dstPixels, 0);
        s.classes.assign(static_cast<size_t>(s.srcWidth), 0);
        // Columns near the edges, which the class test cannot look around,
        // use the vertical cubic.
        const int32_t k = std::min(s.dstWidth > 5 ? 2 : s.dstWidth / 2, s.srcWidth);
        for (int32_t x = 0; x < k; ++x) {
            s.classes[static_cast<size_t>(x)] = 1;
            s.classes[static_cast<size_t>(s.srcWidth - 1 - x)] = 1;
        }
    }

    // Without the fast tables the plain kernels make the same rows.
    try {
        UpscalePrepareFast(s);
    } catch (const std::exception&) {
        s.fast = UpscaleFastTables();
    }
}

}  // namespace

int32_t InitUpscale(int32_t srcWidth, int32_t srcHeight, int32_t srcStride, int32_t dstWidth,
                    int32_t dstHeight, int32_t dstStride, int32_t bitsPerPixel, int32_t method,
                    UpscaleState** state) {
    if (state == nullptr) return UpscaleBadArgument;
    *state = nullptr;
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0 || srcStride <= 0 ||
        dstStride <= 0) {
        return UpscaleBadArgument;
    }
    if (method != UpscaleEdgeDirected && method != UpscaleLinear && method != UpscaleNearest) {
        return UpscaleBadArgument;
    }
    const int32_t channels = bitsPerPixel == 24 ? 3 : 1;
    // A stride shorter than the row's pixels would make every kernel read or
    // write past the row.
    if (static_cast<int64_t>(srcWidth) * channels > srcStride ||
        static_cast<int64_t>(dstWidth) * channels > dstStride) {
        return UpscaleBadArgument;
    }

    if (srcWidth <= 3 || srcHeight <= 2) {
        if (method == UpscaleEdgeDirected) method = UpscaleLinear;
        if (srcWidth == 1) method = UpscaleNearest;
    }
    if (dstWidth < 2 || dstHeight < 2) method = UpscaleNearest;

    UpscaleState* s = new (std::nothrow) UpscaleState;
    if (s == nullptr) return UpscaleNoMemory;
    s->srcWidth = srcWidth;
    s->srcHeight = srcHeight;
    s->srcStride = srcStride;
    s->dstWidth = dstWidth;
    s->dstHeight = dstHeight;
    s->dstStride = dstStride;
    s->bitsPerPixel = bitsPerPixel;
    s->method = method;
    s->channels = channels;
    if (method != UpscaleNearest && (dstHeight > srcHeight || dstWidth > srcWidth)) {
        s->radiusX = WindowRadius(srcWidth, dstWidth);
        s->radiusY = WindowRadius(srcHeight, dstHeight);
    }
    try {
        Allocate(*s);
    } catch (const std::exception&) {
        delete s;
        return UpscaleNoMemory;
    }
    *state = s;
    return UpscaleOk;
}

int32_t NextChunkUpscale(const uint8_t* src, int32_t srcRows, uint8_t* dst, int32_t capacity,
                         UpscaleState* state) {
    if (capacity <= 0) return 0;
    if (state == nullptr || dst == nullptr || srcRows < 0 || (src == nullptr && srcRows > 0)) {
        return UpscaleBadArgument;
    }
    if (state->failed) return UpscaleBadArgument;
    const int32_t before = state->progress.rowsOutput;
    const ChunkPixels pixels{state, src, dst};
    const int32_t written = Walk(*state, state->progress, srcRows, capacity, &pixels);
    if (written < 0) {
        // The rows of this call are not counted, and the rows that could not
        // be kept are lost: the state cannot go on.
        state->progress.rowsOutput = before;
        state->failed = true;
    }
    return written;
}

UpscaleState* FreeUpscale(UpscaleState* state) {
    delete state;
    return nullptr;
}

int32_t GetRequiredInBufScanlinesNum(int32_t n, const UpscaleState* state) {
    if (state == nullptr || n <= 0 || state->failed) return UpscaleBadArgument;
    const UpscaleState& s = *state;
    const UpscaleProgress& p = s.progress;
    if (p.lastOutRow >= s.dstHeight - 1) return 0;
    int64_t want = n;
    if (s.hasRing()) {
        // Outputs trail the interpolation by radiusY + 1 rows once the ring
        // has filled; before, by the rows interpolated so far.
        const int64_t pending = static_cast<int64_t>(p.lastOutRow) + 1 - p.rowsOutput;
        want += std::max<int64_t>(s.radiusY + 1 - pending, 0);
    }
    const int64_t target = std::min<int64_t>(p.lastOutRow + want, s.dstHeight - 1);
    const int64_t lastNeeded = LastNeededRow(s, UpscaleUpperRow(s, target));
    const int64_t held = FirstHeldRow(s, p) + p.carriedCount;
    return ClampToInt32(std::max<int64_t>(lastNeeded + 1 - held, 0));
}

int32_t GetOutBufScanlinesNumForInBufMemoryLimit(uint32_t bytes, const UpscaleState* state) {
    if (state == nullptr) return UpscaleBadArgument;
    if (bytes == 0) return state->dstHeight;
    const int64_t perImage = static_cast<int64_t>(state->srcHeight) * state->srcStride;
    return ClampToInt32(static_cast<int64_t>(bytes) * state->dstHeight / perImage + 1);
}

int32_t GetOutBufScanlinesNumForInAndOutBufMemoryLimit(uint32_t bytes, const UpscaleState* state) {
    if (state == nullptr) return UpscaleBadArgument;
    if (bytes == 0) return state->dstHeight;
    const int64_t perImage = static_cast<int64_t>(state->dstHeight) * state->dstStride +
                             static_cast<int64_t>(state->srcHeight) * state->srcStride;
    return ClampToInt32(static_cast<int64_t>(bytes) * state->dstHeight / perImage + 1);
}

int32_t GetSafeInBufScanlinesNum(int32_t n, const UpscaleState* state) {
    if (state == nullptr || n <= 0) return UpscaleBadArgument;
    const UpscaleState& s = *state;
    const int64_t sh = s.srcHeight;
    const int64_t lastSrc = s.progress.lastSrcRow;
    const int64_t c = s.progress.carriedCount;
    const int64_t target = static_cast<int64_t>(n) + s.progress.lastOutRow;
    switch (s.method) {
        case UpscaleLinear: {
            const int64_t a = target * (sh - 1) / (s.dstHeight - 1);
            const int64_t e = a + 2 > sh ? sh - 1 : a + 1;
            return a + 1 >= lastSrc + c + 1 ? ClampToInt32(e - lastSrc - c) : UpscaleBadArgument;
        }
        case UpscaleNearest: {
            const int64_t a = target * sh / s.dstHeight;
            const int64_t e = a + 1 > sh ? sh - 1 : a;
            return a >= lastSrc + c + 1 ? ClampToInt32(e - lastSrc - c) : UpscaleBadArgument;
        }
        default: {
            const int64_t a = target * (sh - 1) / (s.dstHeight - 1);
            const int64_t h = std::max<int64_t>(lastSrc, 0) + c;
            return h < a ? ClampToInt32(std::min(sh, a) - h) : UpscaleBadArgument;
        }
    }
}

int32_t GetSafeOutBufScanlinesNum(int32_t n, const UpscaleState* state) {
    if (state == nullptr || n <= 0) return UpscaleBadArgument;
    const int64_t dh = state->dstHeight;
    const int64_t sh = state->srcHeight;
    return ClampToInt32(std::min(dh, ((dh + sh - 1) / sh) * (static_cast<int64_t>(n) + 2) + state->radiusY));
}

int32_t GetNextOutBufScanlinesNum(int32_t n, const UpscaleState* state) {
    if (state == nullptr || n < 1 || state->failed) return UpscaleBadArgument;
    UpscaleProgress copy = state->progress;
    return Walk(*state, copy, n, std::numeric_limits<int32_t>::max(), nullptr);
}

}  // namespace LumImgLib
