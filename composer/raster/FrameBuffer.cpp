#include "composer/raster/FrameBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "composer/common/MemUtil.h"
#include "composer/common/NativeLog.h"
#include "composer/pagedata/ImageData.h"
#include "composer/raster/PrintDataController.h"
#include "composer/stream/IPrintingStatusMonitor.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using DataStream::IPrintingStatusMonitor;
using PageData::ImageData;
using PageData::IPageData;
using PageData::Page;
using PageData::PageIterator;
using PageData::PrintDataController;
using PageData::PrintLayoutInfo;

namespace {

// Buffers are counted in 32-bit signed sizes; anything larger is refused as
// an allocation failure.
constexpr uint64_t kMaxBufferBytes = INT32_MAX;
constexpr unsigned char kWhite = 0xFF;
constexpr int kBytesPerPixel = 3;

// Bytes of one 24-bit row of `width` pixels, padded to a multiple of 4.
uint64_t Row24Bytes(int64_t width) {
    return width > 0 ? (uint64_t(width) * 24 + 31) / 32 * 4 : 0;
}

const PrintLayoutInfo* LayoutOf(const IPageData* data) {
    if (data == nullptr || data->GetPageDataType() != IPageData::PAGEDATA_TYPE_IMAGE) return nullptr;
    return static_cast<const ImageData*>(data)->GetPrintLayoutInfo();
}

// Row bytes of the widest image of the page: each image's rows are read
// whole into the scratch buffer before they are clipped to the band.
bool WidestImageRow(const Page& page, uint64_t& rowBytes) {
    PageIterator* it = page.CreateIterator();
    if (it == nullptr) return false;
    rowBytes = 0;
    while (it->HasNext()) {
        const PrintLayoutInfo* layout = LayoutOf(it->Next());
        if (layout != nullptr) rowBytes = std::max(rowBytes, Row24Bytes(layout->GetSizeDestImage().width));
    }
    DeleteIterator(it);
    return true;
}

}  // namespace

FrameBuffer::FrameBuffer(IFrameBufferNotifier& notifier, PrintOptionSet& options, int width, int height,
                         int bandHeight, const std::atomic<int32_t>& continueFlag,
                         const VPC_POSITION& startPos, int colorOrder, int spare)
    : m_rNotifier(notifier),
      m_nWidth(width),
      m_nHeight(height),
      m_nBandHeight(bandHeight),
      m_nBandWidthBytes(0),
      m_rfContinue(continueFlag),
      m_pBandBuffer(nullptr),
      m_nBandBufferSize(0),
      m_splitFileIDTable(),
      m_fAllocBuffer(0),
      m_startPos(startPos),
      m_nColorOrder(colorOrder),
      m_nSpare(spare),
      m_nBandCount(0),
      m_rOptionSet(options) {
    if (bandHeight > 0) m_nBandCount = height / bandHeight + (height % bandHeight != 0 ? 1 : 0);
    const uint64_t rowBytes = Row24Bytes(width);
    if (rowBytes > kMaxBufferBytes) return;
    m_nBandWidthBytes = static_cast<int32_t>(rowBytes);
    if (width <= 0 || bandHeight <= 0) return;
    const uint64_t size = rowBytes * uint64_t(bandHeight);
    if (size > kMaxBufferBytes) return;
    m_pBandBuffer = new (std::nothrow) unsigned char[size];
    if (m_pBandBuffer == nullptr) return;
    m_nBandBufferSize = static_cast<int32_t>(size);
    m_fAllocBuffer = 1;
}

FrameBuffer::~FrameBuffer() {
    delete[] m_pBandBuffer;
}

bool FrameBuffer::isEmptyBand(uint32_t /*bandIndex*/, const PrintLayoutInfo& layout, uint32_t bandTop,
                              uint32_t bandBottom) const {
    const uint32_t top =
        static_cast<uint32_t>(layout.GetDrawArea().y) + static_cast<uint32_t>(layout.GetStartPosOnArea().y);
    const uint32_t height = static_cast<uint32_t>(layout.GetSizeDestImage().height);
    return top >= bandBottom || top + height - 1 < bandTop;
}

void FrameBuffer::getImagePos(uint32_t /*bandIndex*/, const PrintLayoutInfo& layout, uint32_t bandTop,
                              uint32_t bandBottom, uint32_t& first, uint32_t& lines,
                              uint32_t& sourceLine) const {
    const uint32_t bandHeight = static_cast<uint32_t>(m_nBandHeight);
    const uint32_t y = static_cast<uint32_t>(layout.GetDrawArea().y);
    const uint32_t end = y + static_cast<uint32_t>(layout.GetDrawArea().height);
    const uint32_t firstRow = bandTop < y ? y - bandTop : 0;
    const uint32_t lastRow = end < bandBottom ? bandHeight - (bandBottom - end) : bandHeight;
    // A band row past the band, or an end before the start, can only come
    // from positions that wrapped; such an image covers no row of the band.
    if (lastRow <= firstRow || lastRow > bandHeight) {
        VPC_LOGE("ERROR uBandHeight == 0 \n");
        return;
    }
    first = firstRow;
    lines = lastRow - firstRow;
    sourceLine = static_cast<int32_t>(bandTop - y) >= 0 ? bandTop - y : 0;
}

void FrameBuffer::copyRows(const PrintLayoutInfo& layout, const unsigned char* scratch, uint32_t first,
                           uint32_t lines) {
    const int64_t width = layout.GetSizeDestImage().width;
    const int64_t x = layout.GetDrawArea().x;
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t right = std::min<int64_t>(x + width, m_nWidth);
    if (width <= 0 || right <= left) return;
    const uint64_t sourceStride = Row24Bytes(width);
    const uint64_t sourceOffset = uint64_t(left - x) * kBytesPerPixel;
    const uint64_t targetOffset = uint64_t(left) * kBytesPerPixel;
    const unsigned long bytes = static_cast<unsigned long>((right - left) * kBytesPerPixel);
    for (uint32_t j = 0; j < lines && first + j < static_cast<uint32_t>(m_nBandHeight); ++j) {
        unsigned char* target =
            m_pBandBuffer + uint64_t(first + j) * uint64_t(m_nBandWidthBytes) + targetOffset;
        Common::Util::MemCopy(target, static_cast<unsigned long>(uint64_t(m_nBandWidthBytes) - targetOffset),
                              scratch + j * sourceStride + sourceOffset, bytes);
    }
}

int FrameBuffer::draw(const Page* page) {
    if (m_fAllocBuffer == 0) {
        m_rNotifier.notifyErrorFB(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        VPC_LOGE("ERROR m_fAllocBuffer == VPC_TRUE => Out of memory \n");
        return 0;
    }
    if (page == nullptr) {
        m_rNotifier.notifyErrorFB(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
        VPC_LOGE("ERROR page == null \n");
        return 0;
    }

    uint64_t widestRow = 0;
    unsigned char* scratch = nullptr;
    uint64_t scratchBytes = 0;
    if (WidestImageRow(*page, widestRow)) {
        scratchBytes = std::max<uint64_t>(widestRow * uint64_t(m_nBandHeight), 1);
        if (scratchBytes <= kMaxBufferBytes) scratch = new (std::nothrow) unsigned char[scratchBytes];
    }
    if (scratch == nullptr) {
        m_rNotifier.notifyErrorFB(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        VPC_LOGE("ERROR VPC_BYTE * pTempBuffer = new VPC_BYTE[m_nBandHeight * m_nBandWidthBytes]; \n");
        return 0;
    }

    const uint32_t count = page->GetPageDataCount();
    PrintDataController** controllers = new (std::nothrow) PrintDataController*[count]();
    if (controllers == nullptr) {
        m_rNotifier.notifyErrorFB(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        delete[] scratch;
        VPC_LOGE("ERROR if( pPrintDataController == VPC_NULL ) \n");
        return 0;
    }

    const uint32_t bandHeight = static_cast<uint32_t>(m_nBandHeight);
    int result = 1;
    // A failure of the page: its one notification, then its log line.
    auto fail = [&](IPrintingStatusMonitor::Enum_PrintingErrorType code, const char* line) {
        m_rNotifier.notifyErrorFB(code);
        VPC_LOGE("%s", line);
        result = 0;
    };
    for (int32_t band = 0; band < m_nBandCount && result != 0; ++band) {
        const uint32_t bandTop = uint32_t(band) * bandHeight;
        const uint32_t bandBottom = bandTop + bandHeight;
        Common::Util::MemSet(m_pBandBuffer, kWhite, static_cast<unsigned long>(m_nBandBufferSize));
        int hasImage = 0;

        PageIterator* it = page->CreateIterator();
        if (it == nullptr) {
            fail(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY,
                 "ERROR if( pPrintDataController == VPC_NULL ) \n");
            break;
        }
        for (uint32_t index = 0; it->HasNext() && index < count && result != 0; ++index) {
            IPageData* data = it->Next();
            if (m_rfContinue.load(std::memory_order_relaxed) == 0) {
                m_rNotifier.notifyCanceledFB();
                VPC_LOGE("ERROR if( m_rfContinue == VPC_FALSE ) \n");
                result = 0;
                break;
            }
            if (data == nullptr || data->GetPageDataType() != IPageData::PAGEDATA_TYPE_IMAGE) continue;
            const ImageData& image = *static_cast<const ImageData*>(data);
            const PrintLayoutInfo* layout = image.GetPrintLayoutInfo();
            if (layout == nullptr) {
                fail(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL,
                     "ERROR pPrintLayoutInfo == error \n");
                break;
            }
            if (isEmptyBand(uint32_t(band), *layout, bandTop, bandBottom)) continue;
            uint32_t first = 0, lines = 0, sourceLine = 0;
            getImagePos(uint32_t(band), *layout, bandTop, bandBottom, first, lines, sourceLine);

            if (controllers[index] == nullptr) {
                controllers[index] = new (std::nothrow) PrintDataController();
                if (controllers[index] == nullptr) {
                    fail(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY,
                         "ERROR pTempBuffer == error \n");
                    break;
                }
                if (controllers[index]->OpenData(image, m_rOptionSet) != 0) {
                    fail(IPrintingStatusMonitor::PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE,
                         "ERROR pTempBuffer == error PRINTING_ERRORTYPE_CONTENTS_NOT_AVAILABLE \n");
                    break;
                }
                const int init = controllers[index]->InitData(image, 1, m_nColorOrder, 0);
                if (init == 1 || init == 2) {
                    fail(PrintDataController::ErrorTypeOf(init),
                         init == 2
                             ? "ERROR pTempBuffer == Out of memory \n"
                             : "ERROR pTempBuffer == error PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS \n");
                    break;
                }
            }

            // A custom source may answer success with fewer rows than asked:
            // the rows it leaves alone are painted white, not with what an
            // earlier image (or the heap) left in the scratch buffer.
            if (image.GetImageDataType() == ImageData::IMAGEDATA_TYPE_CUSTOM) {
                const uint64_t asked = uint64_t(lines) * Row24Bytes(layout->GetSizeDestImage().width);
                Common::Util::MemSet(scratch, kWhite,
                                     static_cast<unsigned long>(std::min(asked, scratchBytes)));
            }
            const int read = controllers[index]->GetScaledBandRaw24BitData(
                image, sourceLine, lines, bandHeight, scratch, static_cast<uint32_t>(scratchBytes));
            if (read == 1 || read == 2) {
                fail(PrintDataController::ErrorTypeOf(read),
                     read == 2 ? "ERROR pTempBuffer == Out of memory \n" : "ERROR pTempBuffer == error \n");
                break;
            }
            hasImage = 1;
            copyRows(*layout, scratch, first, lines);
        }
        DeleteIterator(it);
        if (result == 0) break;
        if (m_rNotifier.completedToMakeBandDataFB(band, m_pBandBuffer, m_nWidth, m_nBandHeight,
                                                  m_nBandWidthBytes, hasImage) == 0) {
            result = 0;
        }
    }

    for (uint32_t i = 0; i < count; ++i) delete controllers[i];
    delete[] controllers;
    delete[] scratch;
    return result;
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
