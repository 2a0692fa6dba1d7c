// A custom image source as an embedding application would give one: it
// describes each page by a configured size and hands out row-numbered rows,
// so a test can tell which destination row landed where. Every call is
// recorded, with the rows asked for, and any answer can be forced.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "composer/pagedata/IImageDataController.h"

namespace vpc_test {

class FakeImageDataController : public VelmoraPDLComposer::IImageDataController {
  public:
    struct PageInfo {
        uint32_t width = 0, height = 0, bitsPerPixel = 24;
    };
    struct ScaledRead {
        uint32_t page, destWidth, destHeight, firstRow, rows;
    };
    struct ScaledInit {
        uint32_t page;
        int rotation;
        double scaleRate;
        int colorOrder;
        double scaleRateX, scaleRateY;
    };
    struct QualityCall {
        int quality;
        uint32_t width, height;
    };

    // The three bytes of destination pixel (x, row) of `page`: the row in
    // the first two bytes, the column and page mixed into the third.
    static void Pixel(uint32_t page, uint32_t row, uint32_t x, uint8_t out[3]) {
        out[0] = static_cast<uint8_t>(row & 0xFF);
        out[1] = static_cast<uint8_t>((row >> 8) + 17 * page);
        out[2] = static_cast<uint8_t>(x * 7 + page * 31);
    }
    static uint32_t RowBytes(uint32_t width) { return (width * 24 + 31) / 32 * 4; }

    void SetPage(uint32_t page, uint32_t width, uint32_t height, uint32_t bitsPerPixel = 24) {
        m_pages[page] = PageInfo{width, height, bitsPerPixel};
    }

    int32_t SetPrintQuality(int quality, uint32_t width, uint32_t height, int& wholeScale) override {
        qualityCalls.push_back({quality, width, height});
        wholeScale = wholeScaleAnswer;
        return qualityAnswer;
    }
    int32_t InitRawData(uint32_t, int gray) override {
        rawGray.push_back(gray);
        return initRawAnswer;
    }
    int32_t ReadRawData(uint32_t page, uint32_t, uint32_t startRow, uint32_t rows, unsigned char* buffer,
                        uint32_t& rowsRead) override {
        rawReads.push_back({page, 0, 0, startRow, rows});
        rowsRead = rows;
        if (buffer != nullptr) std::memset(buffer, 0x55, rows);
        return readRawAnswer;
    }
    int32_t InitScaledData(uint32_t page, int rotation, double scaleRate, int colorOrder, double scaleRateX,
                           double scaleRateY) override {
        scaledInits.push_back({page, rotation, scaleRate, colorOrder, scaleRateX, scaleRateY});
        return initScaledAnswer;
    }
    int32_t ReadScaledBand(uint32_t page, uint32_t destWidth, uint32_t destHeight, uint32_t firstRow,
                           uint32_t rows, unsigned char* buffer, uint32_t& rowsDelivered) override {
        scaledReads.push_back({page, destWidth, destHeight, firstRow, rows});
        if (failScaledReadAt != 0 && scaledReads.size() == failScaledReadAt) return failScaledReadAnswer;
        for (uint32_t j = 0; j < rows; ++j) {
            unsigned char* row = buffer + size_t(j) * RowBytes(destWidth);
            for (uint32_t x = 0; x < destWidth; ++x) Pixel(page, firstRow + j, x, row + 3 * x);
        }
        rowsDelivered = rows;
        return 0;
    }
    int32_t GetPageImageInfo(uint32_t page, uint32_t& width, uint32_t& height,
                             uint32_t& bitsPerPixel) override {
        auto it = m_pages.find(page);
        if (it == m_pages.end()) return 0;
        width = it->second.width;
        height = it->second.height;
        bitsPerPixel = it->second.bitsPerPixel;
        return 1;
    }

    // Forced answers.
    int wholeScaleAnswer = 1;
    int32_t qualityAnswer = 0;
    int32_t initRawAnswer = 0;
    int32_t readRawAnswer = 0;
    int32_t initScaledAnswer = 0;
    size_t failScaledReadAt = 0;  // the nth ReadScaledBand (from 1) answers failScaledReadAnswer
    int32_t failScaledReadAnswer = 1;

    // What was asked.
    std::vector<QualityCall> qualityCalls;
    std::vector<int> rawGray;
    std::vector<ScaledRead> rawReads;
    std::vector<ScaledInit> scaledInits;
    std::vector<ScaledRead> scaledReads;

  private:
    std::map<uint32_t, PageInfo> m_pages;
};

}  // namespace vpc_test
