// FBB band blocks: the worked examples, the raw fallback, round trips through
// the decoder, the guards on short bands, and the decoder's checks.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "compression/fbb/BandBlock.h"
#include "compression/fbb/XORFBB.h"
#include "compression/fbb/XORFBB_Search.h"
#include "tests/compression/BandCodecTesting.h"

namespace {

using band_samples::Bytes;
using band_testing::appendU32LE;
using band_testing::Shape;

// Codes `band` into a buffer of exactly n + 1024 bytes (the framework's
// size), so an encoder writing past it shows under the sanitizers.
Bytes encode(const Bytes& band, Shape s, int level, bool usePool, XORFBB_SearchTables* tables = nullptr) {
    Bytes dst(s.size() + 1024);
    Bytes pool(usePool ? static_cast<size_t>(XORFBB_BMP_NeedPoolSize(s.rowBytes, s.lines)) : 0);
    unsigned char* p = usePool && !pool.empty() ? pool.data() : nullptr;
    const int size = tables
                         ? XORFBB_BMP_Data_En(dst.data(), band.data(), s.rowBytes, s.lines, p, level, tables)
                         : XORFBB_BMP_Data_En(dst.data(), band.data(), s.rowBytes, s.lines, p, level);
    EXPECT_GE(size, 8);
    dst.resize(size < 0 ? 0 : static_cast<size_t>(size));
    // The size bound the header promises for coded blocks.
    if (dst.size() >= 8 && xorBandGetU32(dst.data() + 4) != kXORBandRawMarker) {
        EXPECT_LE(dst.size(), 8 + 256 + (12 * s.size()) / 13);
    }
    return dst;
}

// Decodes and checks that the decoder used exactly the whole block.
Bytes decode(const Bytes& block, Shape s, bool usePool) {
    Bytes band(s.size());
    Bytes pool(usePool ? static_cast<size_t>(XORFBB_BMP_NeedPoolSize(s.rowBytes, s.lines)) : 0);
    unsigned char* p = usePool && !pool.empty() ? pool.data() : nullptr;
    const int used = XORFBB_BMP_Data_De(block.data(), block.size(), band.data(), s.rowBytes, s.lines, p);
    EXPECT_EQ(used, static_cast<int>(block.size()));
    return band;
}

int decodeResult(const Bytes& block, Shape s) {
    Bytes band(s.size());
    Bytes pool(static_cast<size_t>(XORFBB_BMP_NeedPoolSize(s.rowBytes, s.lines)));
    return XORFBB_BMP_Data_De(block.data(), block.size(), band.data(), s.rowBytes, s.lines,
                              pool.empty() ? nullptr : pool.data());
}

// A line repeating a pattern of `period` distinct bytes.
Bytes periodic(size_t n, unsigned period) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(17 * (i % period) + 3);
    return b;
}

std::vector<uint16_t> tableOf(const Bytes& block) {
    std::vector<uint16_t> t;
    for (size_t j = 0; j < 64; ++j) t.push_back(xorBandGetU16(block.data() + 8 + 2 * j));
    return t;
}

std::vector<uint16_t> multiplesOf(uint16_t d) {
    std::vector<uint16_t> t;
    for (uint16_t j = 1; j <= 64; ++j) t.push_back(static_cast<uint16_t>(j * d));
    return t;
}

// A zero band: every distance counts alike, so the table is 1..64, R = 64
// (or the whole band when shorter), and the rest is 514-byte references at
// entry 0 with a shorter last one, or literals for a tail under 3 bytes.
TEST(XorFbb, ZeroBandIsLongReferencesAtDistanceOne) {
    const Shape shapes[] = {{620, 128}, {1093, 1}, {1094, 1}, {581, 1}, {10, 1}, {3, 3}};
    for (const Shape s : shapes) {
        const size_t n = s.size();
        Bytes expected;
        appendU32LE(expected, kXORFBBMagic);
        const size_t leading = std::min<size_t>(64, n);
        appendU32LE(expected, static_cast<uint32_t>(leading));
        for (uint16_t d = 1; d <= 64; ++d) {
            expected.push_back(static_cast<unsigned char>(d));
            expected.push_back(0);
        }
        expected.insert(expected.end(), leading, 0);
        size_t left = n - leading;
        for (; left >= 514; left -= 514) expected.insert(expected.end(), {0xFF, 0xC0});
        if (left >= 3) {
            const size_t code = left - 3;
            expected.push_back(static_cast<unsigned char>(0x80 | (code & 0x7F)));
            expected.push_back(static_cast<unsigned char>((code >> 7) * 64));
        } else if (left > 0) {
            expected.push_back(static_cast<unsigned char>(left - 1));
            expected.insert(expected.end(), left, 0);
        }
        for (int level : {0, 10, 50, 100}) {
            SCOPED_TRACE(testing::Message() << s.rowBytes << " x " << s.lines << " level " << level);
            const Bytes band(n, 0);
            const Bytes block = encode(band, s, level, true);
            EXPECT_EQ(block, expected);
            EXPECT_EQ(decode(block, s, true), band);
        }
    }
}

TEST(XorFbb, ThresholdsFollowTheLevel) {
    const Bytes data(4096, 0);
    const struct {
        int level;
        unsigned step;  // 0: every threshold 514
    } cases[] = {{0, 0}, {10, 40}, {50, 8}, {99, 4}, {100, 0}, {-5, 0}, {1, 145}, {2, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        XORFBB_SearchTables t;
        iFindXFXOffs(data.data(), 4096, 1, c.level, &t);
        EXPECT_TRUE(t.analysed);
        for (unsigned j = 0; j < 64; ++j) {
            const int want = c.step == 0 ? 514 : std::max(514 - static_cast<int>(j * c.step), 3);
            ASSERT_EQ(t.threshold[j], want) << "entry " << j;
        }
    }
}

// A line of period 7 repeats only at multiples of 7; the exchange selection
// keeps them in distance order.
TEST(XorFbb, AnalysisFindsTheRepeatDistances) {
    for (unsigned period : {7u, 5u, 16u}) {
        SCOPED_TRACE(testing::Message() << "period " << period);
        const Shape s{5000, 1};
        const Bytes band = periodic(s.size(), period);
        const Bytes block = encode(band, s, 100, true);
        EXPECT_EQ(tableOf(block), multiplesOf(static_cast<uint16_t>(period)));
        EXPECT_EQ(xorBandGetU32(block.data() + 4), std::min(128u, 64 * period));
        EXPECT_LT(block.size(), 300u);
        EXPECT_EQ(decode(block, s, true), band);
    }
}

TEST(XorFbb, IncompressibleBandIsStoredRaw) {
    const Shape s{620, 128};
    const Bytes band = band_samples::randomBytes(s.size(), 1);
    for (int level : {0, 10, 50, 100}) {
        const Bytes block = encode(band, s, level, true);
        ASSERT_EQ(block.size(), 8 + s.size());
        EXPECT_EQ(xorBandGetU32(block.data()), kXORFBBMagic);
        EXPECT_EQ(xorBandGetU32(block.data() + 4), 0xFFFFFFFFu);
        EXPECT_TRUE(std::equal(band.begin(), band.end(), block.begin() + 8));
        EXPECT_EQ(decode(block, s, true), band);
    }
}

// Short literal stretches between short copies: the worst mix for the
// output size, and a good one for finding mistakes in token boundaries.
Bytes mixed(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        if (b.size() < 64 || rng() % 2 == 0) {
            for (unsigned i = 0, k = 1 + rng() % 5; i < k; ++i)
                b.push_back(static_cast<unsigned char>(rng()));
        } else {
            const size_t d = 1 + rng() % 64;
            for (unsigned i = 0, k = 3 + rng() % 4; i < k; ++i) b.push_back(b[b.size() - d]);
        }
    }
    b.resize(n);
    return b;
}

TEST(XorFbb, RoundTripsAtEveryLevel) {
    std::vector<band_testing::NamedBand> inputs = band_testing::roundTripBands();
    inputs.push_back({"mixed", {620, 128}, mixed(620 * 128, 3)});
    inputs.push_back({"mixed tall", {37, 300}, mixed(37 * 300, 4)});
    inputs.push_back({"tiny periodic", {4, 4}, periodic(16, 3)});
    for (const Shape s : {Shape{1023, 1}, Shape{1025, 1}, Shape{1100, 1}, Shape{33, 31}})
        inputs.push_back({"periodic", s, periodic(s.size(), 9)});
    for (const auto& in : inputs) {
        for (int level : {0, 10, 50, 100}) {
            for (bool usePool : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << in.name << " " << in.shape.rowBytes << " x " << in.shape.lines << " level "
                             << level << (usePool ? " pool" : " no pool"));
                const Bytes block = encode(in.band, in.shape, level, usePool);
                ASSERT_EQ(decode(block, in.shape, usePool), in.band);
            }
        }
    }
}

TEST(XorFbb, PhotoAndTextBandsShrink) {
    const Shape s{620, 128};
    const Bytes halftone = band_samples::halftonedPhoto(620, 128);
    const Bytes text = band_samples::textLike(620, 128);
    EXPECT_LT(encode(halftone, s, 100, true).size(), s.size() * 3 / 4);
    EXPECT_LT(encode(text, s, 10, true).size(), s.size() / 10);
}

// Runs `f` on its own thread and says whether it finished in time. The
// buffers `f` uses must be its own: after a timeout it keeps running until
// the test program ends.
template <class F>
bool finishesWithin(std::chrono::seconds limit, F f) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([f, done]() mutable {
        f();
        done->set_value();
    }).detach();
    return finished.wait_for(limit) == std::future_status::ready;
}

// A single line a little over 1024 bytes gives a sampling step of 0, which
// would never leave the first sample.
TEST(XorFbb, ShortSingleLineAnalysisEnds) {
    for (int n : {1025, 1100, 2047, 2048}) {
        SCOPED_TRACE(testing::Message() << "line of " << n);
        auto band = std::make_shared<Bytes>(band_samples::randomBytes(static_cast<size_t>(n), 5));
        auto block = std::make_shared<Bytes>(static_cast<size_t>(n) + 1024);
        auto size = std::make_shared<int>(0);
        ASSERT_TRUE(finishesWithin(std::chrono::seconds(20), [band, block, size, n] {
            *size = XORFBB_BMP_Data_En(block->data(), band->data(), n, 1, nullptr, 100);
        }));
        block->resize(static_cast<size_t>(*size));
        EXPECT_EQ(decode(*block, {n, 1}, false), *band);
    }
}

// Bands shorter than the 64 or 128 leading bytes the table asks for: only
// what the band holds is copied (the band buffers are exactly sized, so a
// longer copy shows under the sanitizers).
TEST(XorFbb, LeadingBytesNeverPassTheBand) {
    for (int n : {0, 1, 2, 5, 63, 64, 100, 127, 128, 129}) {
        SCOPED_TRACE(testing::Message() << "band of " << n);
        const Shape s{n, 1};
        const Bytes band(static_cast<size_t>(n), 0x5A);
        const Bytes block = encode(band, s, 100, false);
        ASSERT_GE(block.size(), 136u);
        EXPECT_EQ(xorBandGetU32(block.data() + 4), static_cast<uint32_t>(std::min(n, 64)));
        EXPECT_EQ(decode(block, s, false), band);
    }
    // The same with a table reaching 128 back: a period of 16 puts 1024 last.
    const Bytes longLine = periodic(5000, 16);
    XORFBB_SearchTables t;
    encode(longLine, {5000, 1}, 100, false, &t);
    ASSERT_EQ(t.distance[63], 1024);
    const Bytes shortBand(50, 7);
    const Bytes block = encode(shortBand, {50, 1}, 0, false, &t);
    EXPECT_EQ(xorBandGetU32(block.data() + 4), 50u);
    EXPECT_EQ(decode(block, {50, 1}, false), shortBand);
}

TEST(XorFbb, LevelZeroReusesOnlyTheCallersTables) {
    const Shape s{5000, 1};
    const Bytes first = periodic(s.size(), 7);
    const Bytes second = periodic(s.size(), 5);

    XORFBB_SearchTables page;
    encode(first, s, 10, true, &page);
    const Bytes reused = encode(second, s, 0, true, &page);
    EXPECT_EQ(tableOf(reused), multiplesOf(7));
    EXPECT_EQ(decode(reused, s, true), second);

    // Without caller tables every call analyses its own band, so calls on
    // other threads cannot change what this one codes.
    const Bytes own = encode(second, s, 0, true);
    EXPECT_EQ(tableOf(own), multiplesOf(5));

    std::vector<Bytes> bands, expected;
    for (unsigned period = 3; period < 11; ++period) {
        bands.push_back(periodic(s.size(), period));
        expected.push_back(encode(bands.back(), s, 0, true));
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(bands.size(), 0);
    for (size_t i = 0; i < bands.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                Bytes dst(s.size() + 1024);
                const int size =
                    XORFBB_BMP_Data_En(dst.data(), bands[i].data(), s.rowBytes, s.lines, nullptr, 0);
                dst.resize(static_cast<size_t>(std::max(size, 0)));
                if (dst != expected[i]) ++mismatches[i];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(bands.size(), 0));
}

TEST(XorFbb, RejectsBadArguments) {
    Bytes dst(2048), band(16);
    EXPECT_EQ(XORFBB_BMP_Data_En(nullptr, band.data(), 4, 4, nullptr, 0), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORFBB_BMP_Data_En(dst.data(), nullptr, 4, 4, nullptr, 0), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORFBB_BMP_Data_En(dst.data(), band.data(), -4, 4, nullptr, 0), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORFBB_BMP_Data_En(dst.data(), band.data(), 4, 4, nullptr, 0, nullptr), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORFBB_BMP_Data_En(dst.data(), band.data(), 65536, 65536, nullptr, 0), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORFBB_BMP_NeedPoolSize(620, 128), 620 * 128);
    EXPECT_EQ(XORFBB_BMP_NeedPoolSize(1, 128), 0);
    EXPECT_EQ(XORFBB_BMP_NeedPoolSize(620, 1), 0);
    EXPECT_EQ(XORFBB_BMP_NeedPoolSize(-1, 1), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORFBB_BMP_Data_De(dst.data(), 8, nullptr, 4, 4, nullptr), XORBAND_ERR_ARGUMENT);
}

// Hand-made blocks: header R, a table entry and one token.
Bytes craft(uint32_t leading, uint16_t d0, std::initializer_list<unsigned char> tail) {
    Bytes b;
    appendU32LE(b, kXORFBBMagic);
    appendU32LE(b, leading);
    for (int j = 0; j < 64; ++j) {
        const uint16_t d = j == 0 ? d0 : 1;
        b.push_back(static_cast<unsigned char>(d));
        b.push_back(static_cast<unsigned char>(d >> 8));
    }
    b.insert(b.end(), std::min<uint32_t>(leading, 128), 0x33);
    b.insert(b.end(), tail);
    return b;
}

TEST(XorFbb, DecoderRejectsDamagedBlocks) {
    const Shape s{8, 1};
    Bytes tableCut = craft(0, 1, {});
    tableCut.resize(100);
    const struct {
        const char* what;
        Bytes block;
        int result;
    } cases[] = {
        {"wrong magic", Bytes{0xEF, 0xCD, 0xAB, 0x19, 0, 0, 0, 0}, XORBAND_ERR_MAGIC},
        {"short header", Bytes{0xEF, 0xCD, 0xAB}, XORBAND_ERR_TRUNCATED},
        {"raw block short", Bytes{0xEF, 0xCD, 0xAB, 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3},
         XORBAND_ERR_TRUNCATED},
        {"R over 128", craft(129, 1, {}), XORBAND_ERR_CORRUPT},
        {"R over the band", craft(9, 1, {}), XORBAND_ERR_CORRUPT},
        {"table cut", tableCut, XORBAND_ERR_TRUNCATED},
        {"reference before the start", craft(2, 5, {0x80, 0x00, 0x02, 1, 2, 3}), XORBAND_ERR_CORRUPT},
        {"distance 0", craft(2, 0, {0x80, 0x00, 0x02, 1, 2, 3}), XORBAND_ERR_CORRUPT},
        {"reference past the band", craft(2, 1, {0x84, 0x00}), XORBAND_ERR_CORRUPT},
        {"literal past the band", craft(2, 1, {0x06, 1, 2, 3, 4, 5, 6, 7}), XORBAND_ERR_CORRUPT},
        {"literal cut", craft(2, 1, {0x05, 1, 2, 3}), XORBAND_ERR_TRUNCATED},
        {"reference cut", craft(2, 1, {0x82}), XORBAND_ERR_TRUNCATED},
        {"tokens missing", craft(2, 1, {0x80, 0x00}), XORBAND_ERR_TRUNCATED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeResult(c.block, s), c.result);
    }
    // And a good one for contrast: 2 leading, a copy of 3, a literal of 3.
    Bytes band(8);
    const Bytes good = craft(2, 1, {0x80, 0x00, 0x02, 1, 2, 3});
    ASSERT_EQ(XORFBB_BMP_Data_De(good.data(), good.size(), band.data(), 8, 1, nullptr), int(good.size()));
    EXPECT_EQ(band, (Bytes{0x33, 0x33, 0x33, 0x33, 0x33, 1, 2, 3}));
}

TEST(XorFbb, DecoderSurvivesCutAndFlippedBlocks) {
    const Shape s{62, 40};
    const Bytes band = band_samples::halftonedPhoto(62, 40);
    const Bytes block = encode(band, s, 50, true);
    ASSERT_NE(xorBandGetU32(block.data() + 4), 0xFFFFFFFFu);
    band_testing::expectDamageIsCaught(block, [&](const Bytes& b) { return decodeResult(b, s); });
}

}  // namespace
