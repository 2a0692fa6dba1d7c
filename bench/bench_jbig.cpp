// JBIG band encoding: our T.82 encoder against jbigkit's jbg_enc_* on the
// same 600-dpi bands (4960 x 128 pixels, 1 bit), one image per band as the
// VPL 3 filter makes them, with the composers' options (0x148 and 0x140).
// Throughput is in input bytes per second; the counters "out_bytes" give the
// coded size of one band, so both encoders' output can be compared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "compression/jbig/JBIGEncoder.h"
#include "tests/compression/JbigWitness.h"

namespace {

using jbigwitness::Bytes;
using jbigwitness::Image;

constexpr uint32_t kWidth = 4960;
constexpr uint32_t kLines = 128;

const Image& band(int kind) {
    static const Image photo = jbigwitness::halftoneImage(kWidth, kLines, 11);
    static const Image text = jbigwitness::textImage(kWidth, kLines, 5);
    return kind == 0 ? photo : text;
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
    const uint32_t options = static_cast<uint32_t>(state.range(1));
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

// Arguments: band kind (0 halftoned photo, 1 text), options.
void bandArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"photo0_text1", "options"});
    for (int kind : {0, 1})
        for (int options : {0x148, 0x140}) b->Args({kind, options});
}

BENCHMARK(BM_Ours)->Apply(bandArgs);
BENCHMARK(BM_Jbigkit)->Apply(bandArgs);

}  // namespace

BENCHMARK_MAIN();
