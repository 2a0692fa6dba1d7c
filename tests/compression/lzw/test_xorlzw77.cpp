// LZW band blocks: the worked vectors, exact agreement with a plain
// map-based coder, the raw fallback, the full dictionary, empty input, and
// the decoder's checks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "compression/fbb/BandBlock.h"
#include "compression/lzw/XORLZW77.h"
#include "tests/compression/BandCodecTesting.h"

namespace {

using band_samples::Bytes;
using band_testing::appendU32LE;
using band_testing::Shape;

// Turns a band into a finished block. The pool always has some bytes here, because this coder
// needs its dictionary space even for a single line.
Bytes encode(const Bytes& band, Shape s, int transpose) {
    // The slack covers blocks larger than the band: a raw block takes n + 8 bytes, and a tiny
    // coded one can outgrow its input, as AAAA does with 6 code bytes for 4.
    Bytes dst(s.size() + 1024);
    Bytes pool(static_cast<size_t>(XORLZW77_BMP_NeedPoolSize(s.rowBytes, s.lines)));
    const int size =
        XORLZW77_BMP_Data_En(dst.data(), band.data(), s.rowBytes, s.lines, pool.data(), transpose);
    EXPECT_GE(size, 8);
    // A negative size is an error code. Cast to size_t it would ask for an enormous vector, so a
    // failure gives an empty block instead.
    dst.resize(size < 0 ? 0 : static_cast<size_t>(size));
    return dst;
}

// Hands back the decoder's own result, the bytes used or a negative error, so that the round trips
// and the damage tests can share it.
int decodeInto(const Bytes& block, Shape s, Bytes* band) {
    // Zeroing first keeps bytes left by an earlier call from passing for decoded output.
    band->assign(s.size(), 0);
    Bytes pool(static_cast<size_t>(XORLZW77_BMP_NeedPoolSize(s.rowBytes, s.lines)));
    return XORLZW77_BMP_Data_De(block.data(), block.size(), band->data(), s.rowBytes, s.lines, pool.data());
}

// The coder written plainly, with a std::map for the dictionary: the same
// codes must come out whatever the hash table does.
std::vector<unsigned> referenceCodes(const Bytes& in) {
    std::vector<unsigned> codes;
    if (in.empty()) return codes;
    std::map<std::pair<unsigned, unsigned>, unsigned> dict;
    // Codes 0 to 255 are the single bytes, so the first string learned gets 256.
    unsigned next = 256;
    // w is the code of the longest known string that ends at the current byte. AAAA runs as
    // follows: 65 goes out and AA becomes 256, the next two bytes match as 256, which goes out as
    // AAA becomes 257, and the last A leaves 65. The codes are 65, 256, 65.
    unsigned w = in[0];
    for (size_t i = 1; i < in.size(); ++i) {
        const unsigned k = in[i];
        const auto it = dict.find({w, k});
        if (it != dict.end()) {
            w = it->second;
            continue;
        }
        // 4096 strings are all that 12 bits can number. Once full, the dictionary stays as it is
        // and coding goes on with the strings it has; nothing is reset.
        if (next < 4096) dict[{w, k}] = next++;
        codes.push_back(w);
        w = k;
    }
    // The loop puts out a code only when a match breaks, so the final match is still pending here.
    codes.push_back(w);
    return codes;
}

// Packs two 12-bit codes into three bytes, high bits first: 0x041 and 0x100 become 04 11 00.
Bytes pack(const std::vector<unsigned>& codes) {
    Bytes out;
    for (size_t i = 0; i < codes.size(); i += 2) {
        // An odd last code is paired with 0, so the byte count is always a multiple of three. The
        // single code 0x041 gives 04 10 00.
        const unsigned c1 = codes[i], c2 = i + 1 < codes.size() ? codes[i + 1] : 0;
        out.push_back(static_cast<unsigned char>(c1 >> 4));
        out.push_back(static_cast<unsigned char>(((c1 & 0xF) << 4) | (c2 >> 8)));
        out.push_back(static_cast<unsigned char>(c2 & 0xFF));
    }
    if (codes.size() % 2 == 1) out.back() = 0;
    return out;
}

// The block the format asks for, built from the plain coder.
Bytes referenceBlock(const Bytes& band, Shape s, int transpose) {
    // With one row or one column a transpose changes nothing, so such bands carry the row magic
    // even when a transpose is asked for.
    const bool transposed = transpose != 0 && s.rowBytes > 1 && s.lines > 1;
    Bytes data = band;
    if (transposed)
        for (int y = 0; y < s.lines; ++y)
            for (int x = 0; x < s.rowBytes; ++x)
                data[size_t(x) * s.lines + y] = band[size_t(y) * s.rowBytes + x];
    const std::vector<unsigned> codes = referenceCodes(data);
    Bytes block;
    appendU32LE(block, transposed ? kXORLZW77MagicTransposed : kXORLZW77MagicRows);
    // Only the codes before the last are held against three quarters of n,
    // each time counting the bytes completed so far.
    const size_t before = codes.empty() ? 0 : codes.size() - 1;
    // The division rounds down. AAAA has 2 codes before the last, 3 bytes against a limit of 3,
    // and stays coded although its 6 bytes exceed the band. An empty band compares 0 with 0 and
    // also stays coded, with a count of 0.
    if ((3 * before) / 2 > (3 * band.size()) / 4) {
        // This value in the count field marks a raw block. The bytes after it come from band and
        // not from data, so they are in row order whichever magic was written.
        appendU32LE(block, 0xFFFFFFFFu);
        block.insert(block.end(), band.begin(), band.end());
        return block;
    }
    const Bytes code = pack(codes);
    appendU32LE(block, static_cast<uint32_t>(code.size()));
    block.insert(block.end(), code.begin(), code.end());
    return block;
}

TEST(XorLzw77, WorkedVectors) {
    const struct {
        const char* what;
        Bytes band;
        Shape shape;
        int transpose;
        uint32_t magic;
        Bytes code;
    } cases[] = {
        {"AAAA", {'A', 'A', 'A', 'A'}, {4, 1}, 1, kXORLZW77MagicRows, {0x04, 0x11, 0x00, 0x04, 0x10, 0x00}},
        {"AAAA untransposed",
         {'A', 'A', 'A', 'A'},
         {2, 2},
         0,
         kXORLZW77MagicRows,
         {0x04, 0x11, 0x00, 0x04, 0x10, 0x00}},
        {"AAAA transposed",
         {'A', 'A', 'A', 'A'},
         {2, 2},
         1,
         kXORLZW77MagicTransposed,
         {0x04, 0x11, 0x00, 0x04, 0x10, 0x00}},
        {"A", {'A'}, {1, 1}, 1, kXORLZW77MagicRows, {0x04, 0x10, 0x00}},
        {"AB", {'A', 'B'}, {1, 2}, 1, kXORLZW77MagicRows, {0x04, 0x10, 0x42}},
        // Transposed 2 x 2: A B / C D codes as A C B D.
        {"ABCD transposed", {'A', 'B', 'C', 'D'}, {2, 2}, 1, kXORLZW77MagicTransposed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes block = encode(c.band, c.shape, c.transpose);
        ASSERT_GE(block.size(), 8u);
        EXPECT_EQ(xorBandGetU32(block.data()), c.magic);
        // An empty code list means that the case has no code bytes to compare; its block is
        // checked whole after the loop.
        if (!c.code.empty()) {
            EXPECT_EQ(xorBandGetU32(block.data() + 4), c.code.size());
            EXPECT_EQ(Bytes(block.begin() + 8, block.end()), c.code);
        }
        Bytes back;
        EXPECT_EQ(decodeInto(block, c.shape, &back), static_cast<int>(block.size()));
        EXPECT_EQ(back, c.band);
    }
    // ABCD transposed is the raw fallback: 4 codes, 3 before the last give
    // 4 bytes > 3. The rows stay untransposed.
    const Bytes raw = encode({'A', 'B', 'C', 'D'}, {2, 2}, 1);
    EXPECT_EQ(raw, (Bytes{0xEF, 0xCD, 0xAB, 0x29, 0xFF, 0xFF, 0xFF, 0xFF, 'A', 'B', 'C', 'D'}));
}

// A 4-symbol random stream compresses well yet keeps making new strings, so
// it fills the dictionary long before its end.
Bytes fourSymbols(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    // The literal starts with a zero byte, which does no harm because it is indexed and never read
    // as a C string.
    for (auto& v : b) v = static_cast<unsigned char>("\x00\x0F\xF0\xFF"[rng() % 4]);
    return b;
}

TEST(XorLzw77, AgreesWithThePlainCoderAndRoundTrips) {
    std::vector<band_testing::NamedBand> inputs = band_testing::roundTripBands();
    inputs.push_back({"four symbols", {1000, 100}, fourSymbols(100000, 3)});
    // Halving n gives each even size from 0 to 14 twice, with different seeds, and 16 once. The
    // first two bands have no lines at all.
    for (int n = 0; n <= 16; ++n)
        inputs.push_back({"tiny pairs", {2, n / 2}, fourSymbols(static_cast<size_t>(n / 2 * 2), n)});
    // Sizes just below, at and just above 1024 bytes, both as single lines and as shapes that
    // really get transposed.
    for (const Shape s : {Shape{1023, 1}, Shape{1025, 1}, Shape{32, 32}, Shape{205, 5}})
        inputs.push_back({"four symbols", s, fourSymbols(s.size(), 5)});
    for (const auto& in : inputs) {
        for (int transpose : {0, 1}) {
            SCOPED_TRACE(testing::Message() << in.name << " " << in.shape.rowBytes << " x " << in.shape.lines
                                            << " transpose " << transpose);
            const Bytes block = encode(in.band, in.shape, transpose);
            // Comparing whole blocks catches a coder and decoder that share the same mistake,
            // which a round trip alone would let through.
            ASSERT_EQ(block, referenceBlock(in.band, in.shape, transpose));
            Bytes back;
            ASSERT_EQ(decodeInto(block, in.shape, &back), static_cast<int>(block.size()));
            ASSERT_EQ(back, in.band);
        }
    }
}

TEST(XorLzw77, FullDictionaryKeepsCodingWithTheCodesItHas) {
    const Shape s{1000, 100};
    const Bytes band = fourSymbols(s.size(), 8);
    const Bytes block = encode(band, s, 1);
    const uint32_t count = xorBandGetU32(block.data() + 4);
    // In a raw block the count field holds the marker, and the arithmetic below would mean
    // nothing.
    ASSERT_NE(count, 0xFFFFFFFFu);
    const size_t codes = count / 3 * 2;
    // Each code but the last adds one string until the 4096 - 256 = 3840 free places are taken, so
    // this many codes prove that the dictionary filled early.
    EXPECT_GT(codes, 3 * 3840u);  // far more codes than the dictionary has room for
    // Four equally likely symbols carry 2 bits per byte, about 25000 bytes for this band, so half
    // its size leaves room for the coder's overhead.
    EXPECT_LT(count, s.size() / 2);
    for (size_t i = 0; i + 2 < count;
         i += 3) {  // every code is 12 bits: nothing else to check but the decode
    }
    Bytes back;
    // This holds only if the decoder stops adding strings at the same point as the coder.
    ASSERT_EQ(decodeInto(block, s, &back), static_cast<int>(block.size()));
    EXPECT_EQ(back, band);
}

TEST(XorLzw77, IncompressibleBandIsStoredRaw) {
    const Shape s{620, 128};
    const Bytes band = band_samples::randomBytes(s.size(), 4);
    const Bytes block = encode(band, s, 1);
    ASSERT_EQ(block.size(), 8 + s.size());
    // The magic still records the requested transpose although the stored rows are not transposed,
    // so a decoder must look at the count before undoing anything.
    EXPECT_EQ(xorBandGetU32(block.data()), kXORLZW77MagicTransposed);
    EXPECT_EQ(xorBandGetU32(block.data() + 4), 0xFFFFFFFFu);
    EXPECT_TRUE(std::equal(band.begin(), band.end(), block.begin() + 8));
}

// An empty input has no first byte: nothing may be read from it.
TEST(XorLzw77, EmptyInputGivesNoCode) {
    // Start and end one past a heap byte: reading the "first byte" shows
    // under the sanitizers.
    std::unique_ptr<unsigned char[]> one(new unsigned char[1]);
    const unsigned char* empty = one.get() + 1;
    // The fill pattern makes any write to the output visible.
    Bytes out(16, 0xAA), dict(static_cast<size_t>(iLZW77_AdditionalPoolSize()));
    EXPECT_EQ(iCompress_LZW77(empty, empty, out.data(), dict.data()), 0);
    EXPECT_EQ(out, Bytes(16, 0xAA));

    // A zero in either dimension rules out a transpose, hence the row magic below despite the
    // request for one.
    for (const Shape s : {Shape{5, 0}, Shape{0, 7}, Shape{0, 0}}) {
        const Bytes block = encode(Bytes(), s, 1);
        Bytes expected;
        appendU32LE(expected, kXORLZW77MagicRows);
        appendU32LE(expected, 0);
        EXPECT_EQ(block, expected);
        Bytes back;
        EXPECT_EQ(decodeInto(block, s, &back), 8);
    }
}

TEST(XorLzw77, PoolSizesAndBadArguments) {
    EXPECT_EQ(iLZW77_AdditionalPoolSize(), 45200);
    EXPECT_EQ(XORLZW77_BMP_NeedPoolSize(620, 128), 620 * 128 + 45200);
    EXPECT_EQ(XORLZW77_BMP_NeedPoolSize(620, 1), 45200);
    // The transpose buffer is added only when both dimensions exceed 1. Here 9 bytes take 12,
    // which fits rounding up to a multiple of 4; 620 * 128 is already one.
    EXPECT_EQ(XORLZW77_BMP_NeedPoolSize(3, 3), 45212);
    EXPECT_EQ(XORLZW77_BMP_NeedPoolSize(-3, 3), XORBAND_ERR_ARGUMENT);
    Bytes dst(2048), band(16), pool(static_cast<size_t>(XORLZW77_BMP_NeedPoolSize(4, 4)));
    EXPECT_EQ(XORLZW77_BMP_Data_En(nullptr, band.data(), 4, 4, pool.data(), 1), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORLZW77_BMP_Data_En(dst.data(), nullptr, 4, 4, pool.data(), 1), XORBAND_ERR_ARGUMENT);
    // A missing pool is an error here, while the FBB coder accepts one and works without it.
    EXPECT_EQ(XORLZW77_BMP_Data_En(dst.data(), band.data(), 4, 4, nullptr, 1), XORBAND_ERR_ARGUMENT);
    EXPECT_EQ(XORLZW77_BMP_Data_En(dst.data(), band.data(), 4, -4, pool.data(), 1), XORBAND_ERR_ARGUMENT);
    // The product is 2 to the 32, which would wrap to 0 in 32 bits and pass for an empty band.
    EXPECT_EQ(XORLZW77_BMP_Data_En(dst.data(), band.data(), 1 << 16, 1 << 16, pool.data(), 1),
              XORBAND_ERR_ARGUMENT);
}

// A block with the given code bytes; `count` -1 stores their number.
Bytes block(uint32_t magic, std::initializer_list<unsigned char> code, int64_t count = -1) {
    Bytes b;
    appendU32LE(b, magic);
    // The count is 64 bits wide so that 0xFFFFFFFF, the raw marker, can be passed without being
    // taken for the -1 default.
    appendU32LE(b, count < 0 ? static_cast<uint32_t>(code.size()) : static_cast<uint32_t>(count));
    b.insert(b.end(), code);
    return b;
}

TEST(XorLzw77, DecoderRejectsDamagedBlocks) {
    const Shape s{4, 1};
    // The damaged code lists vary 04 11 00 04 10 00, which decodes to AAAA. Its second code, 256,
    // is used just before the decoder has that string complete, so a code equal to the next free
    // one is legal and 257 in that place is not. In "string past the band" the codes 65, 256, 257
    // would give 1 + 2 + 3 = 6 bytes for a band of 4. In "codes after the band" the padding code
    // is 65 instead of 0.
    const struct {
        const char* what;
        Bytes block;
        int result;
    } cases[] = {
        {"wrong magic", block(0x09ABCDEF, {0x04, 0x11, 0x00, 0x04, 0x10, 0x00}), XORBAND_ERR_MAGIC},
        {"short header", Bytes{0xEF, 0xCD, 0xAB, 0x19, 6}, XORBAND_ERR_TRUNCATED},
        {"count past the block", block(kXORLZW77MagicRows, {0x04, 0x11, 0x00}, 6), XORBAND_ERR_TRUNCATED},
        {"raw block short", block(kXORLZW77MagicRows, {'A', 'A'}, 0xFFFFFFFF), XORBAND_ERR_TRUNCATED},
        {"count not whole pairs", block(kXORLZW77MagicRows, {0x04, 0x11, 0x00, 0x04}), XORBAND_ERR_CORRUPT},
        {"first code undefined", block(kXORLZW77MagicRows, {0x10, 0x00, 0x00}), XORBAND_ERR_CORRUPT},
        {"code beyond the next", block(kXORLZW77MagicRows, {0x04, 0x11, 0x01, 0x04, 0x10, 0x00}),
         XORBAND_ERR_CORRUPT},
        {"string past the band", block(kXORLZW77MagicRows, {0x04, 0x11, 0x00, 0x10, 0x10, 0x00}),
         XORBAND_ERR_CORRUPT},
        {"codes after the band", block(kXORLZW77MagicRows, {0x04, 0x11, 0x00, 0x04, 0x10, 0x41}),
         XORBAND_ERR_CORRUPT},
        {"band not complete", block(kXORLZW77MagicRows, {0x04, 0x11, 0x00}), XORBAND_ERR_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes back;
        EXPECT_EQ(decodeInto(c.block, s, &back), c.result);
    }
}

TEST(XorLzw77, DecoderSurvivesCutAndFlippedBlocks) {
    const Shape s{62, 40};
    const Bytes band = band_samples::halftonedPhoto(62, 40);
    const Bytes good = encode(band, s, 1);
    // A raw block holds no codes, so damaging it would not exercise the code reader.
    ASSERT_NE(xorBandGetU32(good.data() + 4), 0xFFFFFFFFu);
    // Shared by all the calls below; decodeInto resets it to exactly the band size each time.
    Bytes back;
    band_testing::expectDamageIsCaught(good, [&](const Bytes& b) { return decodeInto(b, s, &back); });
}

}  // namespace
