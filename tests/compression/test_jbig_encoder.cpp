// The T.82 encoder against jbigkit: every image decodes with jbg_dec_* to
// exactly its input, single-stripe images are byte for byte what jbg_enc_*
// makes with the same options, chunked feeding changes nothing, and the
// header and framing bytes are those of T.82.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compression/jbig/JBIGEncoder.h"
#include "tests/compression/JbigWitness.h"

namespace {

using namespace jbigwitness;

struct ImageCase {
    std::string name;
    Image image;
};

std::vector<ImageCase> imageTable() {
    return {
        {"blank_64x16", blankImage(64, 16)},
        {"black_64x16", blackImage(64, 16)},
        {"text_4864x128", textImage(4864, 128, 3)},
        {"halftone_4960x128", halftoneImage(4960, 128, 9)},
        {"noise50_256x40", noiseImage(256, 40, 50, 1)},
        {"noise5_640x33", noiseImage(640, 33, 5, 2)},
        {"width1_noise_1x50", noiseImage(1, 50, 50, 3)},
        {"width13_text_13x70", textImage(13, 70, 4)},
        {"width1001_halftone_1001x131", halftoneImage(1001, 131, 5)},
        {"height1_noise_333x1", noiseImage(333, 1, 30, 6)},
        {"height300_text_800x300", textImage(800, 300, 7)},
    };
}

// Two pairs, each with and without typical prediction. The same value is handed to encodeWithOurs
// and encodeWithJbigkit.
const uint32_t kOptionSets[] = {kJBIGOptionsDefault, kJBIGOptionsNoTP, JBIG_OPT_DELAY_AT | JBIG_OPT_TPBON,
                                JBIG_OPT_DELAY_AT};

// Stops at the end of b when that is shorter than n, so a failure message can ask for a prefix of
// any output, even an empty one.
std::string hex(const Bytes& b, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n && i < b.size(); ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

TEST(JbigEncoder, EveryImageDecodesToItsInputAndMatchesJbigkit) {
    for (const auto& c : imageTable()) {
        for (uint32_t options : kOptionSets) {
            // One stripe as the composers make them, and 128-line and 7-line
            // stripes whose last stripe is shorter.
            for (uint32_t stripe : {c.image.height, 128u, 7u}) {
                SCOPED_TRACE(c.name + " options 0x" + hex(Bytes{uint8_t(options >> 8), uint8_t(options)}, 2) +
                             " stripe " + std::to_string(stripe));
                const Bytes ours = encodeWithOurs(c.image, stripe, options);
                const Decoded d = decodeWithJbigkit(ours);
                ASSERT_EQ(d.status, JBG_EOK) << d.error;
                EXPECT_EQ(d.width, c.image.width);
                EXPECT_EQ(d.height, c.image.height);
                EXPECT_TRUE(d.rows == maskedRows(c.image));
                // Only images coded as one stripe are compared byte for byte; for several stripes
                // the decode above is the check. A 33-line image gets here with stripes of 33 and
                // 128, but not with 7.
                if (stripe >= c.image.height) {
                    // The test images hold a set bit for a white pixel, while jbigkit takes 1 as
                    // black, so the rows are converted first.
                    Bytes black = toBlack(c.image);
                    EXPECT_TRUE(ours ==
                                encodeWithJbigkit(c.image.width, c.image.height, black, stripe, options))
                        << "ours " << hex(ours, 48);
                }
            }
        }
    }
}

TEST(JbigEncoder, VectorisedLoopGivesThePlainLoopsBytes) {
    // Widths around the 64-pixel groups of the vectorised loop and its
    // partial last byte, in every kind of content; the plain loop is the
    // reference, jbigkit the witness that both are right.
    struct Content {
        const char* name;
        // textImage and halftoneImage fit this signature as they are. The lambdas capture nothing,
        // so they convert to the same pointer type; they drop the seed or add the fixed noise
        // argument.
        Image (*make)(uint32_t w, uint32_t h, uint32_t seed);
    };
    const Content contents[] = {
        {"blank", [](uint32_t w, uint32_t h, uint32_t) { return blankImage(w, h); }},
        {"black", [](uint32_t w, uint32_t h, uint32_t) { return blackImage(w, h); }},
        {"halftone", halftoneImage},
        {"text", textImage},
        {"noise50", [](uint32_t w, uint32_t h, uint32_t seed) { return noiseImage(w, h, 50, seed); }},
        {"noise3", [](uint32_t w, uint32_t h, uint32_t seed) { return noiseImage(w, h, 3, seed); }},
    };
    // The group limits appear with their neighbours: 63, 64, 65 and 127, 128, 129. 4864 is exactly
    // 76 groups, while 4961 is 77 groups and 33 pixels, which leaves a single pixel in the last
    // byte.
    const uint32_t widths[] = {1, 7, 8, 9, 63, 64, 65, 71, 72, 127, 128, 129, 200, 511, 512, 520, 4864, 4961};
    uint32_t seed = 1;
    for (const Content& content : contents) {
        for (uint32_t width : widths) {
            const Image img = content.make(width, width > 1000 ? 24 : 37, seed++);
            for (uint32_t options : {kJBIGOptionsDefault, kJBIGOptionsNoTP}) {
                SCOPED_TRACE(std::string(content.name) + " width " + std::to_string(width) + " options " +
                             std::to_string(options));
                // JBIG_OPT_PLAIN_LOOP picks the loop and must leave no trace in the output: if it
                // showed in the header, the comparisons with the other loop and with jbigkit would
                // fail.
                const Bytes plain = encodeWithOurs(img, img.height, options | JBIG_OPT_PLAIN_LOOP);
                // In the banded check below, 37 rows make stripes of 13, 13 and 11, and 24 rows
                // make 13 and 11. As 13 is not a multiple of 5, the third band crosses a stripe
                // end after 3 of its rows.
                EXPECT_TRUE(encodeWithOurs(img, img.height, options) == plain);
                // Fed in bands of 5 rows, in 3 stripes.
                EXPECT_TRUE(encodeWithOurs(img, 13, options, 5) ==
                            encodeWithOurs(img, 13, options | JBIG_OPT_PLAIN_LOOP, 5));
                Bytes black = toBlack(img);
                EXPECT_TRUE(plain == encodeWithJbigkit(img.width, img.height, black, img.height, options));
            }
        }
    }
}

TEST(JbigEncoder, ChunkedFeedingGivesTheSameBytes) {
    const Image images[] = {textImage(1000, 300, 8), halftoneImage(777, 129, 3)};
    for (const Image& img : images) {
        for (uint32_t options : {kJBIGOptionsDefault, kJBIGOptionsNoTP}) {
            // Stripes of 128 cut the 300 lines into 128, 128 and 44, and the 129 lines into 128
            // and 1.
            for (uint32_t stripe : {img.height, 128u}) {
                const Bytes whole = encodeWithOurs(img, stripe, options);
                // Chunks of 127, 128 and 129 end a call just before, at and just past the first
                // 128-line stripe end.
                for (uint32_t chunk : {1u, 2u, 7u, 64u, 127u, 128u, 129u}) {
                    SCOPED_TRACE("chunk " + std::to_string(chunk) + " stripe " + std::to_string(stripe));
                    EXPECT_TRUE(encodeWithOurs(img, stripe, options, chunk) == whole);
                }
            }
        }
    }
}

TEST(JbigEncoder, HeaderOfAVplBand) {
    const Image img = textImage(4864, 128, 1);
    const Bytes out = encodeWithOurs(img, 128, kJBIGOptionsDefault);
    // The numbers are big-endian: 0x1300 is the width 4864, then 0x80 appears twice, for 128 lines
    // and for 128 lines per stripe. The last byte, 0x48, is 0x40 for the two-line template plus
    // 0x08 for typical prediction.
    const Bytes bih = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00,
                       0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x48};
    ASSERT_GE(out.size(), kJBIGBihSize);
    EXPECT_TRUE(Bytes(out.begin(), out.begin() + kJBIGBihSize) == bih) << hex(out, 20);

    // Without typical prediction only the options byte changes; several
    // stripes set MX to 8.
    const Bytes noTp = encodeWithOurs(img, 128, kJBIGOptionsNoTP);
    EXPECT_EQ(noTp[19], 0x40);
    // With 16 lines per stripe, bytes 12 to 15 become 00000010 and byte 16, which is MX, becomes
    // 08.
    const Bytes striped = encodeWithOurs(img, 16, kJBIGOptionsDefault);
    EXPECT_EQ(hex(striped, 20), "0000010000001300000000800000001008000048");
}

TEST(JbigEncoder, BlankBandWithTypicalPredictionIsTiny) {
    // Every line after the first is typical; the coded bytes are all zero
    // and, being trailing zeros, are left out, as jbigkit does.
    const Bytes out = encodeWithOurs(blankImage(4864, 128), 128, kJBIGOptionsDefault);
    ASSERT_GE(out.size(), kJBIGBihSize + 2);
    EXPECT_LT(out.size(), kJBIGBihSize + 12u);
    EXPECT_EQ(out[out.size() - 2], 0xFF);
    EXPECT_EQ(out[out.size() - 1], 0x02);
}

TEST(JbigEncoder, EveryFfInCodedDataIsStuffedAndStripesEndWithSdnorm) {
    const Image img = noiseImage(512, 200, 50, 77);
    const Bytes out = encodeWithOurs(img, 50, kJBIGOptionsNoTP);
    int markers = 0;
    size_t stuffed = 0;
    // The scan starts after the header, which is not stuffed. In the coded data a 0xFF has to be
    // followed by 0x00 if it is data, or by 0x02 if it ends a stripe.
    for (size_t i = kJBIGBihSize; i + 1 < out.size(); ++i) {
        if (out[i] != 0xFF) continue;
        if (out[i + 1] == 0x00) {
            ++stuffed;
        } else {
            EXPECT_EQ(out[i + 1], 0x02) << "at " << i;
            ++markers;
        }
        // Steps over the byte that belongs to this 0xFF, so each pair is counted once.
        ++i;
    }
    // 200 lines at 50 per stripe make four stripes, each closed by its own marker.
    EXPECT_EQ(markers, 4);
    EXPECT_GT(stuffed, 0u);  // random data makes 0xFF bytes, so stuffing is exercised
    EXPECT_EQ(out[out.size() - 2], 0xFF);
    EXPECT_EQ(out[out.size() - 1], 0x02);
}

TEST(JbigEncoder, RowsPastTheImageAreIgnoredAndMissingRowsAreBackground) {
    const Image img = textImage(320, 100, 2);
    const Bytes exact = encodeWithOurs(img, 100, kJBIGOptionsDefault);

    // 128 rows for a 100-line image: only 100 are coded.
    Image longer = textImage(320, 128, 2);
    // A row of 320 pixels is 40 bytes, so this overwrites from byte 4000, the start of row 100.
    // The comparison with exact also relies on textImage giving the same first 100 rows for both
    // heights.
    for (size_t i = 100 * rowBytes(320); i < longer.rows.size(); ++i) longer.rows[i] = 0x5A;
    Bytes out;
    tJBIG_EncStateRec s;
    ASSERT_EQ(JBIG_InitializeEncoder(&s, 320, 100, 1, appendToVector, &out, 100, kJBIGOptionsDefault),
              JBIG_OK);
    // The return value is the running total of lines taken, not the count for this call: the next
    // call adds nothing and still answers 100.
    EXPECT_EQ(JBIG_EncodeScanlines(&s, longer.rows.data(), 128), 100u);
    EXPECT_EQ(JBIG_EncodeScanlines(&s, longer.rows.data(), 5), 100u);
    JBIG_FreeEncoder(&s);
    EXPECT_TRUE(out == exact);

    // 60 rows, then free: the other 40 lines are white.
    Image padded = img;
    for (size_t i = 60 * rowBytes(320); i < padded.rows.size(); ++i) padded.rows[i] = 0xFF;
    // The sink appends, so the bytes of the first image have to go before the second encoder
    // writes.
    out.clear();
    ASSERT_EQ(JBIG_InitializeEncoder(&s, 320, 100, 1, appendToVector, &out, 100, kJBIGOptionsDefault),
              JBIG_OK);
    EXPECT_EQ(JBIG_EncodeScanlines(&s, img.rows.data(), 60), 60u);
    // Freeing an encoder that is short of rows codes the rest as background, so this call still
    // writes through the sink. out has to outlive s, and is complete only after this line.
    JBIG_FreeEncoder(&s);
    EXPECT_TRUE(out == encodeWithOurs(padded, 100, kJBIGOptionsDefault));
    const Decoded d = decodeWithJbigkit(out);
    ASSERT_EQ(d.status, JBG_EOK);
    EXPECT_TRUE(d.rows == padded.rows);

    JBIG_FreeEncoder(&s);  // a second free does nothing
    // The 40 lines filled in by the first free count as taken, so the total is 100 and not 60.
    EXPECT_EQ(JBIG_EncodeScanlines(&s, img.rows.data(), 1), 100u);
}

TEST(JbigEncoder, BitsPastTheWidthDoNotMatter) {
    // 13 pixels take 2 bytes a row, with 5 of them in the second byte. Flipping its other three
    // bits in each row would show up in the coded bytes if they were ever used as pixels.
    Image img = noiseImage(13, 40, 40, 9);
    const Bytes clean = encodeWithOurs(img, 40, kJBIGOptionsNoTP);
    for (size_t y = 0; y < img.height; ++y) img.rows[y * 2 + 1] ^= 0x07;  // the 3 spare bits of each row
    EXPECT_TRUE(encodeWithOurs(img, 40, kJBIGOptionsNoTP) == clean);
}

TEST(JbigEncoder, InvalidArgumentsWriteNothing) {
    struct Case {
        const char* name;
        uint32_t width, lines;
        int planes;
        uint32_t stripe;
        bool nullSink;
    };
    const Case cases[] = {
        {"zero width", 0, 10, 1, 10, false}, {"zero lines", 8, 0, 1, 10, false},
        {"zero stripe", 8, 10, 1, 0, false}, {"two planes", 8, 10, 2, 10, false},
        {"no planes", 8, 10, 0, 10, false},  {"null sink", 8, 10, 1, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        // s holds whatever was on the stack, so even a refused JBIG_InitializeEncoder has to leave
        // it in a state where the encode and free calls below do nothing.
        tJBIG_EncStateRec s;
        EXPECT_EQ(
            JBIG_InitializeEncoder(&s, c.width, c.lines, c.planes, c.nullSink ? nullptr : appendToVector,
                                   &out, c.stripe, kJBIGOptionsDefault),
            JBIG_ERR_ARGUMENT);
        EXPECT_TRUE(out.empty());
        const uint8_t row[1] = {0};
        EXPECT_EQ(JBIG_EncodeScanlines(&s, row, 1), 0u);
        JBIG_FreeEncoder(&s);
        EXPECT_TRUE(out.empty());
    }
    EXPECT_EQ(JBIG_InitializeEncoder(nullptr, 8, 8, 1, appendToVector, nullptr, 8, 0), JBIG_ERR_ARGUMENT);
    EXPECT_EQ(JBIG_EncodeScanlines(nullptr, nullptr, 1), 0u);
    JBIG_FreeEncoder(nullptr);
}

TEST(JbigEncoder, ArithmeticCoderEntryPointsMatchThePixelLoop) {
    // A 1-pixel-wide image without typical prediction: each pixel's
    // two-line context is its four left neighbours (always 0) and the six
    // pixels above, of which only x (bit 6) lies inside the image.
    const Image img = noiseImage(1, 300, 50, 21);
    const Bytes viaEncoder = encodeWithOurs(img, 300, kJBIGOptionsNoTP);

    Bytes viaCoder;
    tJBIG_AEState coder;
    // The coder is driven directly here, so its sink and user pointer are set by hand instead of
    // being passed to JBIG_InitializeEncoder.
    coder.sink = appendToVector;
    coder.user = &viaCoder;
    AE_Initialize(&coder, 0);
    // The line above the first one counts as background, which is 0.
    int above = 0;
    for (uint32_t y = 0; y < img.height; ++y) {
        // Each row is one byte with its pixel in the top bit; a set bit is white and is coded as
        // 0.
        const int pixel = (img.rows[y] & 0x80) ? 0 : 1;  // T.82 polarity
        // Only contexts 0x000 and 0x040 occur. The coder adapts with the pixels it sees, so their
        // order and contexts have to match the encoder's exactly.
        AE_Main_NonInline(above ? 0x040u : 0u, pixel, &coder);
        above = pixel;
    }
    // The coder can still hold bits that have not reached the sink, so a comparison before the
    // flush could miss the end of the data.
    AE_Flush(&coder);
    ASSERT_GT(viaEncoder.size(), kJBIGBihSize + 2);
    // Cuts off the header and the two-byte marker that the encoder puts around the coder's bytes.
    // With all 300 lines in one stripe there is just one marker.
    EXPECT_TRUE(Bytes(viaEncoder.begin() + kJBIGBihSize, viaEncoder.end() - 2) == viaCoder);
}

}  // namespace
