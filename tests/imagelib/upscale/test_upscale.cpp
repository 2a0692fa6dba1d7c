// The upscale engine: argument checks and method choice, the planner
// property over a grid of geometries, chunk-split invariance, the kernels
// against hand-computed values and independent oracles, and sizes whose
// products pass 32 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "imagelib/upscale/Upscale.h"
#include "imagelib/upscale/UpscaleState.h"

using namespace LumImgLib;

namespace {

struct StateDeleter {
    void operator()(UpscaleState* s) const { FreeUpscale(s); }
};
using StatePtr = std::unique_ptr<UpscaleState, StateDeleter>;

StatePtr MakeState(int32_t sw, int32_t sh, int32_t dw, int32_t dh, int32_t bpp, int32_t method,
                   int32_t srcPad = 0, int32_t dstPad = 0) {
    const int32_t ch = bpp == 24 ? 3 : 1;
    UpscaleState* s = nullptr;
    const int32_t rc = InitUpscale(sw, sh, sw * ch + srcPad, dw, dh, dw * ch + dstPad, bpp, method, &s);
    EXPECT_EQ(rc, UpscaleOk);
    return StatePtr(s);
}

std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

struct Geometry {
    int32_t sw, sh, dw, dh, bpp, method;
    int32_t srcPad, dstPad;
};

std::string Describe(const Geometry& g) {
    return std::to_string(g.sw) + "x" + std::to_string(g.sh) + " -> " + std::to_string(g.dw) + "x" +
           std::to_string(g.dh) + " bpp " + std::to_string(g.bpp) + " method " + std::to_string(g.method);
}

// Drives one scaling the way a band reader does: asks the planner for the
// source rows of the next `outChunk` destination rows, passes at most `inLimit`
// of them (each call's rows in a buffer of their own, so that a read past them
// is caught by the address sanitizer), and checks every answer. Returns the
// destination image, or an empty vector after a failed check.
// With `plain` the state makes its rows with the plain kernels, against
// which the fast ones are held.
std::vector<uint8_t> Drive(const Geometry& g, const std::vector<uint8_t>& src, int32_t outChunk,
                           int32_t inLimit, bool plain = false) {
    const int32_t ch = g.bpp == 24 ? 3 : 1;
    const size_t srcStride = static_cast<size_t>(g.sw) * ch + g.srcPad;
    const size_t dstStride = static_cast<size_t>(g.dw) * ch + g.dstPad;
    StatePtr st = MakeState(g.sw, g.sh, g.dw, g.dh, g.bpp, g.method, g.srcPad, g.dstPad);
    if (!st) return {};
    st->plainKernels = plain;
    std::vector<uint8_t> dst(dstStride * g.dh, 0);
    int32_t produced = 0;
    int32_t passed = 0;
    for (int guard = 0; produced < g.dh; ++guard) {
        if (guard > 4 * (g.sh + g.dh) + 8) {
            ADD_FAILURE() << Describe(g) << ": no progress after " << produced << " rows";
            return {};
        }
        const int32_t want = std::min(outChunk, g.dh - produced);
        const int32_t required = GetRequiredInBufScanlinesNum(want, st.get());
        if (required < 0 || passed + required > g.sh) {
            ADD_FAILURE() << Describe(g) << ": planner asked " << required << " rows after " << passed;
            return {};
        }
        const int32_t give = std::min(required, inLimit);
        const int32_t predicted = give > 0 ? GetNextOutBufScanlinesNum(give, st.get()) : -100;
        std::vector<uint8_t> chunk(src.begin() + passed * srcStride,
                                   src.begin() + (passed + give) * srcStride);
        const int32_t got = NextChunkUpscale(give ? chunk.data() : nullptr, give,
                                             dst.data() + produced * dstStride, want, st.get());
        if (got < 0 || got > want) {
            ADD_FAILURE() << Describe(g) << ": chunk call answered " << got << " for " << want;
            return {};
        }
        // Given all it asked for, the engine must fill the request: a band
        // reader takes a short answer for the end of the image.
        if (give == required && got != want) {
            ADD_FAILURE() << Describe(g) << ": wrote " << got << " of " << want << " with the rows asked for";
            return {};
        }
        if (give > 0 && got != std::min(want, predicted)) {
            ADD_FAILURE() << Describe(g) << ": predicted " << predicted << ", wrote " << got << " of "
                          << want;
            return {};
        }
        if (got == 0 && give == 0) {
            ADD_FAILURE() << Describe(g) << ": stalled at row " << produced;
            return {};
        }
        passed += give;
        produced += got;
    }
    EXPECT_EQ(produced, g.dh) << Describe(g);
    EXPECT_EQ(GetRequiredInBufScanlinesNum(1, st.get()), 0) << Describe(g);
    EXPECT_EQ(NextChunkUpscale(nullptr, 0, dst.data(), 1, st.get()), 0) << Describe(g);
    if (st->method != UpscaleNearest) {
        EXPECT_EQ(passed, g.sh) << Describe(g);
    }
    // Padding bytes are not the engine's to write.
    for (int32_t y = 0; y < g.dh; ++y) {
        for (int32_t k = g.dw * ch; k < static_cast<int32_t>(dstStride); ++k) {
            if (dst[y * dstStride + k] != 0) {
                ADD_FAILURE() << Describe(g) << ": padding written";
                return {};
            }
        }
    }
    return dst;
}

// One call with every row and room for every row.
std::vector<uint8_t> Whole(const Geometry& g, const std::vector<uint8_t>& src) {
    return Drive(g, src, g.dh, g.sh);
}

// Photo-like rows: smooth gradients, fine noise, hard edges, flat patches
// (where every difference is 0) and runs of 0 and 255, so that every edge
// class, every window contrast and the extreme second differences occur.
std::vector<uint8_t> PhotoLike(int32_t w, int32_t h, int32_t ch, int32_t pad, uint32_t seed) {
    const size_t stride = static_cast<size_t>(w) * ch + pad;
    std::vector<uint8_t> v(stride * h, 0);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t r = seed >> 16;
            const int32_t region = ((x / 7) + (y / 5) * 3) % 5;
            for (int32_t c = 0; c < ch; ++c) {
                int32_t value;
                switch (region) {
                    case 0:  // flat
                        value = 90 + 40 * c;
                        break;
                    case 1:  // gradient with noise
                        value =
                            (x * 255) / std::max(w - 1, 1) + static_cast<int32_t>((r >> (c * 3)) & 15) - 8;
                        break;
                    case 2:  // extremes
                        value = ((r >> c) & 1) ? 255 : 0;
                        break;
                    case 3:  // diagonal edge
                        value = (x + y) % 6 < 3 ? 30 + c : 220 - c;
                        break;
                    default:  // noise
                        value = static_cast<int32_t>((r >> (c * 4)) & 255);
                        break;
                }
                v[y * stride + static_cast<size_t>(x) * ch + c] =
                    static_cast<uint8_t>(std::clamp(value, 0, 255));
            }
        }
    }
    return v;
}

}  // namespace

TEST(UpscaleInit, RefusesBadArguments) {
    struct Case {
        int32_t sw, sh, ss, dw, dh, ds, bpp, method;
        bool nullOut;
    } cases[] = {
        {0, 4, 4, 4, 4, 4, 8, 0, false},    {4, 0, 4, 4, 4, 4, 8, 0, false},
        {4, 4, 4, 0, 4, 4, 8, 0, false},    {4, 4, 4, 4, -1, 4, 8, 0, false},
        {4, 4, 0, 4, 4, 4, 8, 0, false},    {4, 4, 4, 4, 4, 0, 8, 0, false},
        {4, 4, 11, 4, 4, 12, 24, 0, false}, {4, 4, 12, 4, 4, 11, 24, 0, false},
        {4, 4, 4, 4, 4, 4, 8, 3, false},    {4, 4, 4, 4, 4, 4, 8, 0, true},
    };
    for (const Case& c : cases) {
        UpscaleState* s = reinterpret_cast<UpscaleState*>(&s);
        EXPECT_EQ(InitUpscale(c.sw, c.sh, c.ss, c.dw, c.dh, c.ds, c.bpp, c.method, c.nullOut ? nullptr : &s),
                  UpscaleBadArgument);
        if (!c.nullOut) {
            EXPECT_EQ(s, nullptr);
        }
    }
    EXPECT_EQ(FreeUpscale(nullptr), nullptr);
    EXPECT_EQ(GetRequiredInBufScanlinesNum(1, nullptr), UpscaleBadArgument);
    EXPECT_EQ(GetNextOutBufScanlinesNum(1, nullptr), UpscaleBadArgument);
    uint8_t out[4];
    EXPECT_EQ(NextChunkUpscale(nullptr, 0, out, 1, nullptr), UpscaleBadArgument);
    StatePtr st = MakeState(4, 4, 4, 4, 8, 0);
    EXPECT_EQ(NextChunkUpscale(nullptr, 0, nullptr, 1, st.get()), UpscaleBadArgument);
    EXPECT_EQ(NextChunkUpscale(nullptr, 0, out, 0, st.get()), 0);
    EXPECT_EQ(GetRequiredInBufScanlinesNum(0, st.get()), UpscaleBadArgument);
    EXPECT_EQ(GetNextOutBufScanlinesNum(0, st.get()), UpscaleBadArgument);
}

TEST(UpscaleInit, MethodFollowsTheSizes) {
    struct Case {
        int32_t sw, sh, dw, dh, asked, used;
    } cases[] = {
        {2, 2, 8, 8, 0, 1},                       // too small for the cubic kernel
        {4, 2, 8, 8, 0, 1},                       // two rows only
        {4, 3, 8, 8, 0, 0},                       // enough for it
        {1, 9, 5, 18, 0, 2},                      // one column: nearest neighbour
        {1, 9, 5, 18, 1, 2}, {9, 9, 9, 1, 0, 2},  // one destination row
        {9, 9, 1, 9, 1, 2},  {9, 9, 18, 18, 2, 2},
    };
    for (const Case& c : cases) {
        StatePtr st = MakeState(c.sw, c.sh, c.dw, c.dh, 8, c.asked);
        EXPECT_EQ(st->method, c.used) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

TEST(UpscaleInit, WindowRadiusGrowsWithTheFactor) {
    struct Case {
        int32_t s, d, radius;
    } cases[] = {
        {10, 100, 12}, {10, 20, 3}, {100, 120, 2}, {10, 1000, 0}, {2, 3, 1}, {100, 50, 2}, {10, 300, 15},
    };
    for (const Case& c : cases) {
        // Enlarged in the other direction so that the radius is computed.
        StatePtr st = MakeState(c.s, 20, c.d, 40, 8, UpscaleLinear);
        EXPECT_EQ(st->radiusX, c.radius) << c.s << " -> " << c.d;
        StatePtr tr = MakeState(20, c.s, 40, c.d, 8, UpscaleLinear);
        EXPECT_EQ(tr->radiusY, c.radius) << c.s << " -> " << c.d;
        EXPECT_EQ(tr->hasRing(), c.radius > 0);
    }
    // A pure reduction has no window pass.
    StatePtr st = MakeState(100, 100, 50, 60, 24, UpscaleEdgeDirected);
    EXPECT_EQ(st->radiusX, 0);
    EXPECT_EQ(st->radiusY, 0);
}

TEST(UpscaleContrast, MonotonicPointSymmetricWithItsFixedPoints) {
    for (int t = 0; t < 255; ++t) EXPECT_LE(kUpscaleContrast[t], kUpscaleContrast[t + 1]) << t;
    for (int t = 0; t < 256; ++t) EXPECT_EQ(kUpscaleContrast[255 - t], 255 - kUpscaleContrast[t]) << t;
    for (int t = 0; t <= 18; ++t) EXPECT_EQ(kUpscaleContrast[t], 0);
    for (int t = 237; t <= 255; ++t) EXPECT_EQ(kUpscaleContrast[t], 255);
    const std::pair<int, int> fixed[] = {{19, 1},    {32, 4},    {64, 22},   {96, 63},   {127, 127},
                                         {128, 128}, {160, 194}, {192, 233}, {224, 252}, {236, 254}};
    for (auto [t, v] : fixed) EXPECT_EQ(kUpscaleContrast[t], v) << t;
}

// For every pair of sizes in the grid, gray and RGB, every method and several
// chunkings, the planners and the chunk function must deliver exactly the
// destination height, never answer a negative count, predict each call, never
// read a source row they were not given, and give the same bytes however the
// rows are split, and the same bytes as the plain kernels.
TEST(UpscalePlanner, GridOfSizesAndChunkings) {
    const int32_t sizes[] = {1, 2, 3, 4, 5, 9, 17, 100};
    const int32_t bpps[] = {8, 24};
    for (int32_t method = 0; method <= 2; ++method) {
        for (int32_t bpp : bpps) {
            for (int32_t sw : sizes) {
                for (int32_t sh : sizes) {
                    for (int32_t dw : sizes) {
                        for (int32_t dh : sizes) {
                            const int32_t ch = bpp == 24 ? 3 : 1;
                            const Geometry g{sw, sh, dw, dh, bpp, method, (sw + dh) % 3, (dw + sh) % 2};
                            const auto src =
                                Noise(static_cast<size_t>(sw * ch + g.srcPad) * sh, sw * 131 + sh);
                            const auto whole = Whole(g, src);
                            ASSERT_FALSE(whole.empty()) << Describe(g);
                            ASSERT_EQ(Drive(g, src, g.dh, g.sh, true), whole) << Describe(g) << " plain";
                            for (int32_t in : {1, 3}) {
                                ASSERT_EQ(Drive(g, src, dh, in), whole) << Describe(g) << " in " << in;
                            }
                            for (int32_t out : {1, 3}) {
                                for (int32_t in : {1, 3, sh}) {
                                    ASSERT_EQ(Drive(g, src, out, in), whole)
                                        << Describe(g) << " out " << out << " in " << in;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// Larger images in irregular chunks: the window pass with its widest ring and
// the carried rows across many calls.
TEST(UpscalePlanner, IrregularChunksGiveTheSameBytes) {
    const Geometry cases[] = {
        {37, 23, 401, 300, 24, 0, 0, 0},  // radius 14 in height, 12 across
        {64, 48, 71, 53, 8, 0, 0, 0},     // slight enlargement, radius 2
        {120, 90, 47, 33, 24, 0, 0, 0},   // reduction, no window pass
        {30, 200, 90, 40, 8, 0, 0, 0},    // wider but lower: ring over a reduction
        {5, 7, 333, 250, 8, 1, 0, 0},     // linear, large factor
        {50, 40, 13, 170, 24, 2, 0, 0},   // nearest
    };
    for (const Geometry& g : cases) {
        const int32_t ch = g.bpp == 24 ? 3 : 1;
        const auto src = Noise(static_cast<size_t>(g.sw * ch) * g.sh, 7);
        const auto whole = Whole(g, src);
        ASSERT_FALSE(whole.empty());
        for (int32_t out : {2, 7, 64}) {
            for (int32_t in : {2, 5, g.sh}) EXPECT_EQ(Drive(g, src, out, in), whole) << Describe(g);
        }
    }
}

// The fast kernels against the plain ones: enlargements of every window
// radius and reductions, gray and RGB, padded strides, sizes where the
// float products change form (8192) and where the three-channel lanes give
// way to the sample-by-sample form (32768), in bands of several sizes.
TEST(UpscaleFastKernels, SameBytesAsThePlainKernels) {
    const Geometry cases[] = {
        {4, 3, 4, 3, 8, 0, 0, 0},       {5, 4, 9, 7, 24, 0, 1, 2},       {13, 11, 16, 14, 24, 0, 0, 0},
        {40, 30, 50, 37, 8, 0, 3, 0},   {40, 30, 50, 37, 24, 0, 0, 3},   {23, 17, 230, 170, 24, 0, 0, 0},
        {23, 17, 230, 170, 8, 0, 0, 0}, {9, 7, 900, 700, 24, 0, 0, 0},   {64, 48, 71, 53, 24, 0, 1, 1},
        {101, 77, 40, 31, 24, 0, 0, 0}, {101, 77, 40, 31, 8, 0, 2, 0},   {60, 20, 30, 50, 24, 0, 0, 0},
        {20, 60, 50, 30, 8, 0, 0, 0},   {37, 23, 401, 300, 24, 0, 0, 0}, {120, 90, 121, 91, 24, 0, 0, 0},
        {20, 6, 9000, 9, 24, 0, 0, 0},  {6, 20, 9, 9000, 24, 0, 0, 0},   {20, 6, 9000, 9, 8, 0, 0, 0},
        {5, 4, 33000, 3, 24, 0, 0, 0},  {4, 5, 3, 33000, 24, 0, 0, 0},   {5, 4, 40, 33000, 8, 0, 0, 0},
        {7, 4, 20, 9, 24, 1, 0, 0},     {40, 30, 50, 37, 24, 1, 0, 0},
    };
    for (const Geometry& g : cases) {
        const int32_t ch = g.bpp == 24 ? 3 : 1;
        const auto src = PhotoLike(g.sw, g.sh, ch, g.srcPad, static_cast<uint32_t>(g.sw * 7 + g.dh));
        const auto plain = Drive(g, src, g.dh, g.sh, true);
        ASSERT_FALSE(plain.empty()) << Describe(g);
        for (int32_t out : {1, 7, g.dh}) {
            for (int32_t in : {2, g.sh}) {
                ASSERT_EQ(Drive(g, src, out, in), plain) << Describe(g) << " out " << out << " in " << in;
            }
        }
    }
}

TEST(UpscalePlanner, LastRowsOfTheRingComeInLaterCalls) {
    // 10 -> 40 rows: radius 5, so the last interpolated row releases six
    // output rows at once; a buffer with room for one takes them one call
    // after the other, without any more source rows.
    const Geometry g{6, 10, 12, 40, 8, 0, 0, 0};
    const auto src = Noise(6 * 10, 3);
    StatePtr st = MakeState(g.sw, g.sh, g.dw, g.dh, g.bpp, g.method);
    const int32_t ry = st->radiusY;
    ASSERT_EQ(ry, 5);
    std::vector<uint8_t> dst(12 * 40);
    const int32_t first = g.dh - ry - 1;
    ASSERT_EQ(GetRequiredInBufScanlinesNum(first, st.get()), g.sh);
    ASSERT_EQ(NextChunkUpscale(src.data(), g.sh, dst.data(), first, st.get()), first);
    EXPECT_TRUE(st->progress.flushPending);
    for (int32_t row = first; row < g.dh; ++row) {
        EXPECT_EQ(GetRequiredInBufScanlinesNum(1, st.get()), 0);
        ASSERT_EQ(NextChunkUpscale(nullptr, 0, dst.data() + row * 12, 1, st.get()), 1) << row;
    }
    EXPECT_FALSE(st->progress.flushPending);
    EXPECT_EQ(NextChunkUpscale(nullptr, 0, dst.data(), 1, st.get()), 0);
    EXPECT_EQ(dst, Whole(g, src));
}

TEST(UpscalePlanner, TooManyRowsFailAndStopTheState) {
    // Method 2 keeps one row; a reduction by 10 handed 30 rows with room for
    // one destination row leaves 20 unused. With room for all three rows the
    // same rows would have been fine.
    StatePtr st = MakeState(4, 100, 4, 10, 8, UpscaleNearest);
    const auto src = Noise(4 * 100, 1);
    std::vector<uint8_t> dst(4 * 10);
    EXPECT_EQ(GetRequiredInBufScanlinesNum(1, st.get()), 1);
    EXPECT_EQ(GetNextOutBufScanlinesNum(30, st.get()), 3);
    EXPECT_EQ(NextChunkUpscale(src.data(), 30, dst.data(), 1, st.get()), UpscaleNoMemory);
    EXPECT_EQ(NextChunkUpscale(src.data(), 1, dst.data(), 1, st.get()), UpscaleBadArgument);
    EXPECT_EQ(GetRequiredInBufScanlinesNum(1, st.get()), UpscaleBadArgument);
}

TEST(UpscaleMemoryPlanners, RowsForABudget) {
    StatePtr st = MakeState(100, 50, 200, 100, 24, 0);  // 300-byte source rows, 600-byte destination rows
    EXPECT_EQ(GetOutBufScanlinesNumForInBufMemoryLimit(0, st.get()), 100);
    EXPECT_EQ(GetOutBufScanlinesNumForInBufMemoryLimit(100, st.get()), 1);
    EXPECT_EQ(GetOutBufScanlinesNumForInBufMemoryLimit(3000, st.get()), 3000 * 100 / (50 * 300) + 1);
    EXPECT_EQ(GetOutBufScanlinesNumForInAndOutBufMemoryLimit(0, st.get()), 100);
    EXPECT_EQ(GetOutBufScanlinesNumForInAndOutBufMemoryLimit(75000, st.get()),
              75000 * 100 / (100 * 600 + 50 * 300) + 1);
    // A huge budget over a tiny source stays a valid count.
    StatePtr tiny = MakeState(1, 1, 1, 1 << 30, 8, 2);
    EXPECT_EQ(GetOutBufScanlinesNumForInBufMemoryLimit(0xFFFFFFFFu, tiny.get()), INT32_MAX);
    EXPECT_EQ(GetSafeOutBufScanlinesNum(3, st.get()), std::min(100, 2 * 5 + st->radiusY));
    // Before any row: the upper source row of destination row 9 is 9 x 49 / 99.
    EXPECT_EQ(GetSafeInBufScanlinesNum(10, st.get()), 4);
}

// Two by two to three by three, linear: the weights count in steps of a
// third although their numerators only reach two, so the corner is not
// reached. The contrast in this image (30) is too low for the window pass.
TEST(UpscaleKernels, LinearByHand) {
    const uint8_t src[] = {0, 30, 30, 30};
    StatePtr st = MakeState(2, 2, 3, 3, 8, UpscaleLinear);
    ASSERT_EQ(st->radiusY, 1);
    uint8_t dst[9];
    ASSERT_EQ(GetRequiredInBufScanlinesNum(3, st.get()), 2);
    ASSERT_EQ(NextChunkUpscale(src, 2, dst, 3, st.get()), 3);
    const uint8_t expected[] = {0, 10, 20, 10, 16, 23, 30, 30, 30};
    EXPECT_TRUE(std::equal(dst, dst + 9, expected));
}

// The same with contrast 100: every output row is remapped between the
// darkest and brightest values of its window (entries 84, 140 and 168 of the
// contrast curve are used), and the remapped rows feed the windows below.
TEST(UpscaleKernels, WindowPassByHand) {
    const uint8_t src[] = {0, 100, 100, 100};
    StatePtr st = MakeState(2, 2, 3, 3, 8, UpscaleLinear);
    uint8_t dst[9];
    ASSERT_EQ(NextChunkUpscale(src, 2, dst, 3, st.get()), 3);
    const uint8_t expected[] = {0, 33, 65, 18, 59, 86, 99, 99, 99};
    EXPECT_TRUE(std::equal(dst, dst + 9, expected))
        << int(dst[0]) << " " << int(dst[1]) << " " << int(dst[2]) << " " << int(dst[3]) << " " << int(dst[4])
        << " " << int(dst[5]) << " " << int(dst[6]) << " " << int(dst[7]);
}

TEST(UpscaleKernels, NearestNeighbourFollowsTheIndexMap) {
    const Geometry cases[] = {
        {7, 5, 19, 13, 24, 2, 0, 0},
        {19, 13, 7, 5, 8, 2, 0, 0},
        {1, 6, 4, 9, 8, 0, 0, 0},  // one column: nearest whatever was asked
    };
    for (const Geometry& g : cases) {
        const int32_t ch = g.bpp == 24 ? 3 : 1;
        const auto src = Noise(static_cast<size_t>(g.sw * ch) * g.sh, 11);
        const auto dst = Whole(g, src);
        for (int32_t y = 0; y < g.dh; ++y) {
            for (int32_t x = 0; x < g.dw; ++x) {
                for (int32_t c = 0; c < ch; ++c) {
                    const int32_t sy = y * g.sh / g.dh;
                    const int32_t sx = x * g.sw / g.dw;
                    ASSERT_EQ(dst[(y * g.dw + x) * ch + c], src[(sy * g.sw + sx) * ch + c]) << Describe(g);
                }
            }
        }
    }
}

// At equal sizes both interpolating methods reproduce the source except in
// the last column, which lies one weight step (1/W) short of the last source
// pixel.
TEST(UpscaleKernels, EqualSizeCopiesAllButTheLastColumn) {
    for (int32_t method : {0, 1}) {
        for (int32_t bpp : {8, 24}) {
            const int32_t w = 23, h = 11, ch = bpp == 24 ? 3 : 1;
            const Geometry g{w, h, w, h, bpp, method, 0, 0};
            const auto src = Noise(static_cast<size_t>(w * ch) * h, 5);
            const auto dst = Whole(g, src);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    for (int32_t c = 0; c < ch; ++c) {
                        const size_t at = (y * w + x) * ch + c;
                        int32_t expected = src[at];
                        if (x == w - 1) {
                            const int32_t a = src[at - ch];
                            expected = a + (w - 1) * (src[at] - a) / w;
                        }
                        ASSERT_EQ(dst[at], expected) << Describe(g) << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(UpscaleKernels, FlatImageStaysFlat) {
    for (int32_t method : {0, 1, 2}) {
        for (int32_t bpp : {8, 24}) {
            const Geometry g{9, 7, 50, 31, bpp, method, 1, 2};
            const int32_t ch = bpp == 24 ? 3 : 1;
            std::vector<uint8_t> src(static_cast<size_t>(9 * ch + 1) * 7, 0);
            for (int32_t y = 0; y < 7; ++y) {
                for (int32_t k = 0; k < 9 * ch; ++k)
                    src[y * (9 * ch + 1) + k] = static_cast<uint8_t>(40 + k % ch * 90);
            }
            const auto dst = Whole(g, src);
            for (int32_t y = 0; y < 31; ++y) {
                for (int32_t k = 0; k < 50 * ch; ++k) {
                    ASSERT_EQ(dst[y * (50 * ch + 2) + k], 40 + k % ch * 90) << Describe(g);
                }
            }
        }
    }
}

// Dimensions around 50,000 make i x (W - 1) and dy x (H - 1) pass 2^31.
TEST(UpscaleKernels, DimensionsBeyondSignedProducts) {
    {
        // One column, 50,000 rows, nearest: row dy is source row dy.
        const int32_t h = 50000;
        std::vector<uint8_t> src(h);
        for (int32_t y = 0; y < h; ++y) src[y] = static_cast<uint8_t>(y * 7);
        EXPECT_EQ(Whole({1, h, 1, h, 8, 2, 0, 0}, src), src);
    }
    {
        // Two columns, 50,000 rows, linear at equal size.
        const int32_t h = 50000;
        const auto src = Noise(2 * h, 9);
        const auto dst = Whole({2, h, 2, h, 8, 1, 0, 0}, src);
        ASSERT_EQ(dst.size(), src.size());
        for (int32_t y = 0; y < h; ++y) ASSERT_EQ(dst[2 * y], src[2 * y]) << y;
    }
    {
        // Two columns to 4,200,000, linear: the weights are wider than the
        // 32-bit products used for smaller images. Pixel i lies i / W of the
        // way from the first source pixel to the second.
        const int32_t w = 4200000;
        const std::vector<uint8_t> src = {10, 250, 10, 250};
        const auto dst = Whole({2, 2, w, 2, 8, 1, 0, 0}, src);
        ASSERT_EQ(dst.size(), size_t(2) * w);
        for (int64_t i = 0; i < w; ++i) ASSERT_EQ(dst[i], 10 + i * 240 / w) << i;
    }
    {
        // 50,000 columns, edge-directed at equal size.
        const int32_t w = 50000;
        const auto src = Noise(static_cast<size_t>(w) * 4, 13);
        const auto dst = Whole({w, 4, w, 4, 8, 0, 0, 0}, src);
        ASSERT_EQ(dst.size(), src.size());
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < w - 1; ++x) ASSERT_EQ(dst[y * w + x], src[y * w + x]) << x << "," << y;
        }
    }
}
