// Shared pieces of the raster tests: option sets for each raster composer's
// geometry, a composer that runs only the base layout step, and helpers
// that walk what it laid out.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "composer/composers/IPDLComposer.h"
#include "composer/options/LayoutOptions.h"
#include "composer/options/Media.h"
#include "composer/options/PDLType.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/ImageData.h"
#include "composer/pagedata/Page.h"
#include "status_recorder.h"

namespace raster_test {

using namespace VelmoraPDLComposer;
using namespace VelmoraPDLComposer::PrintOptionAttribute;
using PageData::DocumentSet;
using PageData::ImageData;
using PageData::IPageData;
using PageData::Page;
using PageData::PrintLayoutInfo;

// A composer whose only work is the base layout step; the start position
// stands in for the one each composer's getStartPosBaseOnPDL gives.
class LayoutComposer : public PDLComposer::IPDLComposer {
  public:
    LayoutComposer(PrintOptionSet& options, DataStream::IPrintingStatusMonitor& monitor)
        : IPDLComposer(options, nullptr, m_flag, monitor) {}
    VPC_POSITION getStartPosBaseOnPDL() override { return m_start; }
    const DocumentSet& Laid() const { return m_documentSet; }

    VPC_POSITION m_start{0, 0};

  private:
    std::atomic<int32_t> m_flag{1};
};

// The images of each laid-out sheet, in order.
inline std::vector<std::vector<const ImageData*>> Sheets(const DocumentSet& set) {
    std::vector<std::vector<const ImageData*>> sheets;
    PageData::DocumentSetIterator* it = set.CreateIterator();
    while (it != nullptr && it->HasNext()) {
        const auto* page = static_cast<const Page*>(it->Next());
        sheets.emplace_back();
        PageData::PageIterator* images = page->CreateIterator();
        while (images != nullptr && images->HasNext()) {
            const IPageData* data = images->Next();
            if (data->GetPageDataType() == IPageData::PAGEDATA_TYPE_IMAGE)
                sheets.back().push_back(static_cast<const ImageData*>(data));
        }
        PageData::DeleteIterator(images);
    }
    PageData::DeleteIterator(it);
    return sheets;
}

inline Media MakeMedia(int paper, int32_t width, int32_t height, int32_t margin) {
    return Media(paper, {width, height}, {margin, margin, margin, margin}, 0);
}

// One page of the given images.
inline Page PageOf(const std::vector<const ImageData*>& images) {
    Page page;
    for (const ImageData* image : images) EXPECT_TRUE(page.Add(*image));
    return page;
}

}  // namespace raster_test
