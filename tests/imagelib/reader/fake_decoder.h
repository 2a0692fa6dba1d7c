// A decoder over pictures held in memory, for the reader's tests: several
// pages, a count of the rows it decoded and of its restarts, and a limit
// after which it ends early with Ok, as a truncated file's decoder would.
#pragma once

#include <algorithm>
#include <vector>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"
#include "reader_oracle.h"

namespace reader_test {

class FakeDecoder : public ImageDecoder, private Noncopyable {
  public:
    explicit FakeDecoder(std::vector<Picture> pages) : pages(std::move(pages)) {}
    ~FakeDecoder() override { finish(); }

    uint32_t rowLimit = 0xFFFFFFFFu;  // rows served from the top before the image "ends"
    uint32_t rowsDecoded = 0;         // rows read or passed, over all passes
    uint32_t starts = 0;              // first starts and restarts

  protected:
    Status doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage, bool& canGet,
                  std::string& mime) override {
        info = describe(pages[0]);
        format = pages[0].format;
        interleavedImage = canGet = false;
        mime = "image/x-fake";
        return StatusOk;
    }
    uint16_t doGetNumberOfPages() override { return static_cast<uint16_t>(pages.size()); }
    Status doRefreshImageInfo(ImageInfo& info, ImageFormat& format, bool& interleavedImage, bool& canGet,
                              std::string& mime) override {
        info = describe(pages[pageNumber]);
        format = pages[pageNumber].format;
        interleavedImage = canGet = false;
        mime = "image/x-fake";
        return StatusOk;
    }
    bool doSetDestImageFormat(const ImageFormat&) override { return true; }
    void doFinish() override {}
    Status doGetInterleavedImage(const SharedPtr<IOStream>&) override { return StatusNotSupported; }
    Status doStartReadScanlines() override { return doReset(); }
    Status doReset() override {
        row = 0;
        ++starts;
        return StatusOk;
    }
    Status doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                           uint32_t& rowsRead) override {
        const Picture& page = pages[pageNumber];
        const size_t stride = static_cast<size_t>(destInfo.rowBytes(columns));
        rowsRead = std::min(rows, end() - row);
        for (uint32_t i = 0; i < rowsRead; ++i)
            changer.convert(page.pixel(x, row + i), buffer + i * stride, columns, 1);
        row += rowsRead;
        rowsDecoded += rowsRead;
        return StatusOk;
    }
    Status doPassScanlines(uint32_t rows, uint32_t& passed) override {
        passed = std::min(rows, end() - row);
        row += passed;
        rowsDecoded += passed;
        return StatusOk;
    }

  private:
    static ImageInfo describe(const Picture& p) { return ImageInfo(p.format, p.width, p.height, 300, 150); }
    uint32_t end() const { return std::min(pages[pageNumber].height, rowLimit); }

    std::vector<Picture> pages;
    uint32_t row = 0;
};

}  // namespace reader_test
