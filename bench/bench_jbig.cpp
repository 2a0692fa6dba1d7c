// JBIG band encoding: our T.82 encoder (its vectorised and its plain pixel
// loop) against jbigkit's jbg_enc_* on the same 600-dpi bands (4960 x 128
// pixels, 1 bit: halftoned photos and text), one image per band as the VPL 3
// filter makes them, with the composers' options (0x148 and 0x140).
// Throughput is in input bytes per second; the counters "out_bytes" give the
// coded size of one band, so both encoders' output can be compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "compression/jbig/JBIGEncoder.h"
#include "tests/compression/JbigWitness.h"

namespace {

using jbigwitness::Bytes;
using jbigwitness::Image;

constexpr uint32_t kWidth = 4960;
constexpr uint32_t kLines = 128;

// A photo screened by error diffusion (Floyd-Steinberg): far less regular
// than an ordered dither, the hardest kind of band for the coder.
Image diffusedPhoto(uint32_t w, uint32_t h) {
    Image img = jbigwitness::blankImage(w, h);
    std::vector<float> cur(w + 2, 0.f), next(w + 2, 0.f);
    jbigwitness::Rng rng(3);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const float tone = 0.5f + 0.35f * std::sin(x * 0.004f + y * 0.01f) * std::cos(x * 0.0013f) +
                               static_cast<float>(rng.next() % 100) / 2000.f;
            const float v = tone + cur[x + 1];
            const float out = v > 0.5f ? 1.f : 0.f;
            if (out > 0.f) jbigwitness::setBlack(img, x, y);
            const float err = v - out;
            cur[x + 2] += err * 7 / 16;
            next[x] += err * 3 / 16;
            next[x + 1] += err * 5 / 16;
            next[x + 2] += err * 1 / 16;
        }
        cur.swap(next);
        std::fill(next.begin(), next.end(), 0.f);
    }
    return img;
}

const Image& band(int kind) {
    static const Image photo = jbigwitness::halftoneImage(kWidth, kLines, 11);
    static const Image text = jbigwitness::textImage(kWidth, kLines, 5);
    static const Image diffused = diffusedPhoto(kWidth, kLines);
    return kind == 0 ? photo : kind == 1 ? text : diffused;
}

struct Sink {
    unsigned char* data;
    size_t size;
    size_t capacity;
};

void toSink(unsigned char byte, void* user) {
    auto* s = static_cast<Sink*>(user);
    if (s->size < s->capacity) s->data[s->size++] = byte;
}

void BM_Ours(benchmark::State& state) {
    const Image& img = band(static_cast<int>(state.range(0)));
    const uint32_t options = static_cast<uint32_t>(state.range(1)) | static_cast<uint32_t>(state.range(2));
    std::vector<unsigned char> out(img.rows.size() * 2 + 1024);
    Sink sink{out.data(), 0, out.size()};
    for (auto _ : state) {
        sink.size = 0;
        tJBIG_EncStateRec s;
        JBIG_InitializeEncoder(&s, img.width, img.height, 1, toSink, &sink, img.height, options);
        JBIG_EncodeScanlines(&s, img.rows.data(), img.height);
        JBIG_FreeEncoder(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(img.rows.size()));
    state.counters["out_bytes"] = static_cast<double>(sink.size);
}

void BM_Jbigkit(benchmark::State& state) {
    const Image& img = band(static_cast<int>(state.range(0)));
    const uint32_t options = static_cast<uint32_t>(state.range(1));
    Bytes black = jbigwitness::toBlack(img);
    Bytes out;
    out.reserve(img.rows.size() * 2);
    for (auto _ : state) {
        out.clear();
        out = jbigwitness::encodeWithJbigkit(img.width, img.height, black, img.height, options);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(img.rows.size()));
    state.counters["out_bytes"] = static_cast<double>(out.size());
}

// Arguments: band kind (0 ordered-dither photo, 1 text, 2 error-diffused
// photo), options, and for ours the loop (0 vectorised where built, 0x200
// plain).
void bandArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"band", "options"});
    for (int kind : {0, 1, 2})
        for (int options : {0x148, 0x140}) b->Args({kind, options});
}

void oursArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"band", "options", "plain"});
    for (int kind : {0, 1, 2})
        for (int options : {0x148, 0x140})
            for (int loop : {0, static_cast<int>(JBIG_OPT_PLAIN_LOOP)}) b->Args({kind, options, loop});
}

BENCHMARK(BM_Ours)->Apply(oursArgs);
BENCHMARK(BM_Jbigkit)->Apply(bandArgs);

}  // namespace

BENCHMARK_MAIN();
