// Whole PCL3GUI jobs for the composer tests: pictures in memory laid out by
// the real layout step and painted by the real frame buffer, a composer
// that keeps a digest of every band row it was handed, and the job read
// back by the test-side reader with a digest of every decoded row.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "composer/composers/pcl3gui/PCL3GUIComposer.h"
#include "composer/options/LayoutOptions.h"
#include "composer/options/Media.h"
#include "composer/options/PDLType.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/Page.h"
#include "memory_output_stream.h"
#include "pcl3gui_reader.h"
#include "status_recorder.h"

namespace pcl3gui_test {

using namespace VelmoraPDLComposer;
using namespace VelmoraPDLComposer::PrintOptionAttribute;
using Events = std::vector<vpc_test::StatusRecorder::Event>;
using PDLComposer::PCL3GUIComposer::PCL3GUIComposer;

// A digest of a row of `width` pixels with blue's lowest bit cleared, which
// Mode 10 does not keep.
inline uint64_t RowDigest(const unsigned char* rgb, uint32_t width) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < width * 3; ++i) {
        const unsigned char b = i % 3 == 2 ? rgb[i] & 0xFE : rgb[i];
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

// An RGB picture in memory with every kind of content Mode 10 meets:
// gradients, flat areas, stripes and noise.
class Picture {
  public:
    Picture(uint32_t width, uint32_t height, uint32_t seed)
        : m_pixels(static_cast<size_t>(RowBytes(width)) * height),
          m_image(m_pixels.data(), static_cast<uint32_t>(m_pixels.size()), width, height,
                  PageData::BufferImageData::COLORSPACE_RGB, PageData::ImageData::IMAGE_ROTATE_0) {
        uint32_t noise = seed * 2654435761u + 1;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                unsigned char* p = &m_pixels[static_cast<size_t>(y) * RowBytes(width) + 3 * x];
                noise = noise * 1103515245u + 12345u;
                const uint32_t zone = (x * 4 / width) + 4 * (y * 3 / height);
                switch (zone % 4) {
                    case 0:  // gradient
                        p[0] = static_cast<unsigned char>(x * 255 / width),
                        p[1] = static_cast<unsigned char>(y + seed);
                        p[2] = static_cast<unsigned char>(128 + seed);
                        break;
                    case 1:  // flat
                        p[0] = 30, p[1] = static_cast<unsigned char>(60 + seed), p[2] = 200;
                        break;
                    case 2:  // stripes
                        p[0] = p[1] = p[2] = (x / 3 + y / 5) % 2 ? 0 : 255;
                        break;
                    default:  // noise
                        p[0] = static_cast<unsigned char>(noise >> 24),
                        p[1] = static_cast<unsigned char>(noise >> 16);
                        p[2] = static_cast<unsigned char>(noise >> 8);
                        break;
                }
            }
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    const PageData::BufferImageData& Image() const { return m_image; }
    static uint32_t RowBytes(uint32_t width) { return (width * 24 + 31) / 32 * 4; }

  private:
    std::vector<unsigned char> m_pixels;
    PageData::BufferImageData m_image;
};

// The pictures of a job, one page each, kept alive with the document set.
struct Pages {
    std::vector<std::unique_ptr<Picture>> pictures;
    PageData::DocumentSet documents;

    Pages& Add(uint32_t width, uint32_t height) {
        pictures.push_back(std::make_unique<Picture>(width, height, static_cast<uint32_t>(pictures.size())));
        PageData::Page page;
        EXPECT_TRUE(page.Add(pictures.back()->Image()));
        EXPECT_TRUE(documents.Add(page));
        return *this;
    }
};

// Options of a job: PCL3GUI, a paper of `width` x `height` dots with
// margins `margin` (0 prints borderless), media size and type, colour or
// not, one resolution for both directions (0: no Resolution option).
struct JobSetup {
    int32_t width = 300, height = 200, margin = 20;
    int mediaSize = 1, mediaType = 1;
    int colour = 1;
    uint32_t resolution = 600;
    int copies = 0;           // 0: no Copies option
    int collate = 0;          // 0: no Collate option
    int duplex = -1;          // -1: no Duplex option
    bool edgeToEdge = false;  // one frame per sheet without a gap around it
};

inline void Fill(PrintOptionSet& options, const JobSetup& s) {
    options.Add(PDLType(PDLType::PDLTYPE_PCL3GUI));
    options.Add(
        Media(s.mediaSize, s.mediaType, {s.width, s.height}, {s.margin, s.margin, s.margin, s.margin}, 0));
    options.Add(Chromaticity(s.colour));
    if (s.resolution != 0) options.Add(Resolution(s.resolution, s.resolution));
    if (s.copies != 0) options.Add(Copies(static_cast<uint16_t>(s.copies)));
    if (s.collate != 0) options.Add(Collate(s.collate));
    if (s.duplex >= 0) options.Add(Duplex(s.duplex));
    if (s.edgeToEdge) options.Add(NUP(NUP::NUP_1, 0, 0));
}

// A composer that keeps, per page, a digest of every band row it is handed
// (the raster width's pixels) and whether each band held an image, before
// it codes the band.
class RecordingComposer : public PCL3GUIComposer {
  public:
    using PCL3GUIComposer::PCL3GUIComposer;

    int completedToMakeBandDataFB(int bandIndex, unsigned char* band, int width, int lines, int stride,
                                  int hasImage) override {
        if (bandIndex == 0) {
            rows.emplace_back();
            bandHasImage.emplace_back();
        }
        for (int y = 0; y < lines; ++y)
            rows.back().push_back(
                RowDigest(band + static_cast<size_t>(y) * stride, static_cast<uint32_t>(width)));
        bandHasImage.back().push_back(hasImage);
        if (afterBand) afterBand(bandIndex);
        return PCL3GUIComposer::completedToMakeBandDataFB(bandIndex, band, width, lines, stride, hasImage);
    }

    std::vector<std::vector<uint64_t>> rows;     // per painted page, per row
    std::vector<std::vector<int>> bandHasImage;  // per painted page, per band
    std::function<void(int)> afterBand;
};

struct JobRun {
    int result = 0;
    Events events;
    int opens = 0;
    std::vector<unsigned char> bytes;
    vpc_test::pcl3gui::Job job;
    std::vector<std::vector<uint64_t>> decodedRows;  // per page in the stream, per row
    std::vector<std::vector<uint64_t>> paintedRows;  // per painted page, per row
    std::vector<std::vector<int>> bandHasImage;
    uint32_t bandHeight = 0, bandCount = 0;
    int32_t borderless = 0;
    VPC_POSITION start{0, 0};
    int32_t paperWidth = 0, paperHeight = 0;  // the Media option after preparation
};

// Runs one whole job through a real composer and reads it back.
inline JobRun RunJob(const JobSetup& setup, const PageData::DocumentSet& documents,
                     const std::function<void(vpc_test::MemoryOutputStream&)>& configure = nullptr,
                     const std::function<void(RecordingComposer&, std::atomic<int32_t>&)>& arm = nullptr) {
    PrintOptionSet options;
    Fill(options, setup);
    vpc_test::MemoryOutputStream stream;
    if (configure) configure(stream);
    vpc_test::StatusRecorder status;
    std::atomic<int32_t> flag{1};
    JobRun run;
    {
        RecordingComposer composer(options, stream, flag, status);
        if (arm) arm(composer, flag);
        run.result = composer.generate(documents);
        run.paintedRows = composer.rows;
        run.bandHasImage = composer.bandHasImage;
        run.bandHeight = composer.GetBandHeight();
        run.bandCount = composer.GetBandCount();
        run.borderless = composer.IsBoarderless();
        run.start = composer.getStartPosBaseOnPDL();
        const auto* media =
            static_cast<const Media*>(options.Get(IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA));
        run.paperWidth = media->GetMediaWidth();
        run.paperHeight = media->GetMediaHeight();
    }
    run.events = status.Events();
    run.opens = stream.OpenCalls();
    run.bytes = stream.Bytes();
    run.job = vpc_test::pcl3gui::Reader::Read(
        run.bytes, false, [&run](size_t page, uint32_t, const unsigned char* rgb, uint32_t width) {
            if (run.decodedRows.size() <= page) run.decodedRows.resize(page + 1);
            run.decodedRows[page].push_back(RowDigest(rgb, width));
        });
    return run;
}

}  // namespace pcl3gui_test
