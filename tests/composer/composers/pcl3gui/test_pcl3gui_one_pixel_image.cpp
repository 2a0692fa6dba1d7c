// A 1 x 1 image on an A4 page at 600 dpi, enlarged some 4700 times to fill
// the printable frame's width, prints as a square of its one colour: the
// job read back holds nothing but white and that colour, in one square of
// more than 4096 pixels a side.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pcl3gui_job_fixture.h"

namespace {

using namespace pcl3gui_test;

TEST(PCL3GUIOnePixelImage, FillsItsSquareWithItsColour) {
    // Blue even: Mode 10 keeps blue's upper seven bits only.
    const unsigned char colour[3] = {200, 40, 90};
    const std::vector<unsigned char> pixels = {colour[0], colour[1], colour[2], 0};  // one padded row
    const PageData::BufferImageData image(pixels.data(), static_cast<uint32_t>(pixels.size()), 1, 1,
                                          PageData::BufferImageData::COLORSPACE_RGB,
                                          PageData::ImageData::IMAGE_ROTATE_0);
    PageData::Page page;
    ASSERT_TRUE(page.Add(image));
    PageData::DocumentSet documents;
    ASSERT_TRUE(documents.Add(page));

    JobSetup setup;  // A4 in 300-dpi dots, printed at 600 dpi
    setup.width = 2480, setup.height = 3508, setup.margin = 50;
    const JobRun run = RunJob(setup, documents);
    ASSERT_EQ(run.result, 1);
    for (const auto& e : run.events) EXPECT_NE(e.first, 7) << "error " << e.second;

    uint32_t colourRows = 0, firstWidth = 0, otherPixels = 0, unevenRows = 0;
    const vpc_test::pcl3gui::Job job = vpc_test::pcl3gui::Reader::Read(
        run.bytes, false, [&](size_t, uint32_t, const unsigned char* rgb, uint32_t width) {
            uint32_t inRow = 0;
            for (uint32_t x = 0; x < width; ++x) {
                const unsigned char* p = rgb + 3 * x;
                if (p[0] == colour[0] && p[1] == colour[1] && (p[2] & 0xFE) == colour[2]) {
                    ++inRow;
                } else if (p[0] != 255 || p[1] != 255 || p[2] < 254) {
                    ++otherPixels;
                }
            }
            if (inRow == 0) return;
            if (colourRows++ == 0) firstWidth = inRow;
            if (inRow != firstWidth) ++unevenRows;
        });
    EXPECT_TRUE(job.error.empty()) << job.error;
    ASSERT_EQ(job.pages.size(), 1u);
    EXPECT_EQ(otherPixels, 0u);
    EXPECT_EQ(unevenRows, 0u);
    EXPECT_GT(firstWidth, 4096u);
    EXPECT_EQ(colourRows, firstWidth);
}

}  // namespace
