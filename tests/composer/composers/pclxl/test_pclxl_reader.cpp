// The tests' PCL XL reader, which the composer tests take as their witness:
// its band decoders on hand-made vectors of the published formats, and its
// model of the interpreter on small hand-built jobs, good and broken.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pclxl_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(PclxlReader, PackBitsVector) {
    // The classic PackBits example: literal and repeat runs and a no-op.
    const Bytes packed = {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A, 0xFD, 0xAA,
                          0x03, 0x80, 0x00, 0x2A, 0x22, 0xF7, 0xAA, 0x80};
    const Bytes expected = {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x80, 0x00,
                            0x2A, 0x22, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    Bytes out;
    std::string why;
    ASSERT_TRUE(pclxl::detail::DecodeRLE(packed, 8, 3, out, why)) << why;
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(pclxl::detail::DecodeRLE(packed, 8, 2, out, why));             // more bytes than rows
    EXPECT_FALSE(pclxl::detail::DecodeRLE(packed, 8, 4, out, why));             // fewer
    EXPECT_FALSE(pclxl::detail::DecodeRLE(Bytes{0x05, 0x01}, 4, 1, out, why));  // literal cut short
}

TEST(PclxlReader, DeltaRowVector) {
    // Rows of 300 bytes against a zero seed row:
    //   row 0: replace 3 bytes at 2 (command 010 00010), then 1 byte at
    //          offset 31 + 255 + 3 = 289 from the byte after them (294);
    //   row 1: nothing changes (count 0), so row 0 repeats;
    //   row 2: replace 8 bytes at 0 (command 111 00000).
    const Bytes data = {
        8, 0, 0x42, 1, 2, 3, 0x1F, 255, 3, 7, 0, 0, 9, 0, 0xE0, 9, 9, 9, 9, 9, 9, 9, 9,
    };
    Bytes row0(300, 0);
    row0[2] = 1, row0[3] = 2, row0[4] = 3, row0[294] = 7;
    Bytes row2 = row0;
    for (int i = 0; i < 8; ++i) row2[size_t(i)] = 9;
    Bytes expected = row0;
    expected.insert(expected.end(), row0.begin(), row0.end());
    expected.insert(expected.end(), row2.begin(), row2.end());
    Bytes out;
    std::string why;
    ASSERT_TRUE(pclxl::detail::DecodeDeltaRow(data, 300, 3, out, why)) << why;
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(pclxl::detail::DecodeDeltaRow(data, 300, 2, out, why));  // bytes after the last row
    EXPECT_FALSE(pclxl::detail::DecodeDeltaRow(data, 294, 3, out, why));  // passes a shorter row's end
}

// A job around `stream`: the framing the reader expects.
Bytes Job(const Bytes& stream) {
    const std::string head =
        "\x1B%-12345X@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE=PCLXL\r\n"
        ") HP-PCL XL;2;1;Comment test \n";
    Bytes job(head.begin(), head.end());
    job.insert(job.end(), stream.begin(), stream.end());
    const std::string uel = "\x1B%-12345X";
    job.insert(job.end(), uel.begin(), uel.end());
    return job;
}

// Session, page and one 2 x 2 gray image in one RLE block, with `beforeImage`
// after the cursor is set and `dataLength` as the announced length of the
// 5 data bytes.
Bytes OneImageStream(const Bytes& beforeImage, uint8_t dataLength = 5) {
    Bytes s = {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0x41,  // BeginSession
               0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48,                    // OpenDataSource
               0xC0, 0x02, 0xF8, 0x25, 0x43,                                            // BeginPage A4
               0xD3, 0x64, 0x00, 0xC8, 0x00, 0xF8, 0x2A, 0x75,  // SetPageOrigin (100, 200)
               0xC3, 0xA6, 0xFF, 0xF8, 0x29, 0x76,              // SetPageRotation -90
               0xD3, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x4C, 0x6B,  // SetCursor (0, 0)
               0xC0, 0x01, 0xF8, 0x03, 0x6A};                   // SetColorSpace eGray
    s.insert(s.end(), beforeImage.begin(), beforeImage.end());
    const Bytes image = {0xC0, 0x00,       0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1,
                         0x02, 0x00,       0xF8, 0x6C, 0xC1, 0x02, 0x00, 0xF8, 0x6B,
                         0xD1, 0x0A,       0x00, 0x14, 0x00, 0xF8, 0x67, 0xB0,  // BeginImage
                         0xC1, 0x00,       0x00, 0xF8, 0x6D, 0xC1, 0x02, 0x00, 0xF8,
                         0x63, 0xC0,       0x01, 0xF8, 0x65, 0xB1,        // ReadImage RLE
                         0xFB, dataLength, 0x01, 0x10, 0x20, 0xFB, 0x00,  // rows 10 20 0 0 / 0 0 0 0
                         0xB2,                                            // EndImage
                         0xC1, 0x01,       0x00, 0xF8, 0x31, 0x44,        // EndPage
                         0x49, 0x42};                                     // CloseDataSource, EndSession
    s.insert(s.end(), image.begin(), image.end());
    return s;
}

TEST(PclxlReader, DecodesAPageAndPlacesItsImage) {
    const pclxl::Job job = pclxl::ReadJob(Job(OneImageStream({})));
    EXPECT_TRUE(job.errors.empty()) << job.errors.front();
    EXPECT_TRUE(job.HasPJL("@PJL SET RESOLUTION=600"));
    EXPECT_EQ(job.unitsX, 600);
    ASSERT_EQ(job.pages.size(), 1u);
    ASSERT_EQ(job.pages[0].images.size(), 1u);
    const pclxl::Image& image = job.pages[0].images[0];
    EXPECT_EQ(image.pixels, (Bytes{0x10, 0x20, 0x00, 0x00}));
    EXPECT_EQ(image.channels, 1u);
    // Turned a quarter clockwise at (100, 200): the rows run down the page,
    // the columns to the left.
    EXPECT_EQ(image.originX, 100);
    EXPECT_EQ(image.originY, 200);
    EXPECT_EQ(image.widthAxisX, 0);
    EXPECT_EQ(image.widthAxisY, 10);
    EXPECT_EQ(image.heightAxisX, -20);
    EXPECT_EQ(image.heightAxisY, 0);
    EXPECT_EQ(pclxl::OperatorSequence(job.pages[0]),
              "BeginPage SetPageOrigin SetPageRotation SetCursor SetColorSpace BeginImage ReadImage EndImage "
              "EndPage");
}

TEST(PclxlReader, FindsWhatIsWrong) {
    struct Case {
        const char* name;
        Bytes stream;
        const char* error;  // a part of the first error
    };
    const Case cases[] = {
        {"a clip after the cursor leaves none", OneImageStream({0x69}), "CurrentCursorUndefined"},
        {"announced length one byte short", OneImageStream({}, 4), ""},
        {"announced length one byte long", OneImageStream({}, 6), ""},
    };
    for (const Case& c : cases) {
        const pclxl::Job job = pclxl::ReadJob(Job(c.stream));
        ASSERT_FALSE(job.errors.empty()) << c.name;
        EXPECT_NE(job.errors.front().find(c.error), std::string::npos)
            << c.name << ": " << job.errors.front();
    }
}

}  // namespace
