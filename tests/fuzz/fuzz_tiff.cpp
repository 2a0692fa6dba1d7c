// Fuzzes the TIFF decoder: the input is a TIFF file in memory. Up to four
// pages are decoded, each into a destination format and a column window
// chosen from the input's last bytes, with rows read in bands and passed in
// between, and every delivered byte is read. Pages larger than the cap are
// skipped: their size is looked up with libtiff first, because a page change
// sizes the decoder's row buffers before the new size can be seen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/tiff/TIFFClientIO.h"
#include "imagelib/tiff/TIFFDecoder.h"

using namespace LumImgLib;

namespace {

const size_t kMaxInput = 1u << 18;
const uint32_t kMaxWidth = 1u << 14;
const uint64_t kMaxPixels = 1u << 22;
const uint16_t kMaxPages = 4;

volatile uint32_t g_sink;

bool Fits(uint32_t width, uint32_t height) {
    return width <= kMaxWidth && uint64_t{width} * height <= kMaxPixels;
}

// Which of the first pages are small enough to decode.
std::vector<bool> SmallPages(const uint8_t* data, size_t size) {
    std::vector<bool> small;
    MemoryIOStream stream(const_cast<uint8_t*>(data), static_cast<uint32_t>(size), true, false, true);
    TIFF* tif = OpenTIFFStream("fuzz", "r", static_cast<IOStream*>(&stream));
    if (tif == nullptr) return small;
    for (uint16_t page = 0; page < kMaxPages; ++page) {
        uint32_t width = 0, height = 0;
        const bool ok = TIFFSetDirectory(tif, page) && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) &&
                        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        small.push_back(ok && Fits(width, height));
    }
    TIFFClose(tif);
    return small;
}

ImageFormat Destination(uint8_t choice, const ImageFormat& proposed) {
    switch (choice % 5) {
        case 1:
            return ImageFormat(ColorSpaceRGBA, 8, 1);
        case 2:
            return ImageFormat(ColorSpaceGray, 8, 4);
        case 3:
            return ImageFormat(ColorSpaceBGR, 16, 1);
        case 4:
            return ImageFormat(ColorSpaceRGB, 8, 1);
        default:
            return proposed;
    }
}

void Consume(const std::vector<uint8_t>& band, size_t bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += band[i];
    g_sink = g_sink + sum;
}

// Reads the current page in bands of up to 16 rows, passing a few rows
// between bands; stops at the first failure.
bool ReadPage(TIFFDecoder& decoder, uint8_t shape) {
    const ImageInfo& dest = decoder.getDestImageInfo();
    if (!Fits(dest.width, dest.height) || dest.width == 0) return false;
    const uint32_t x = (shape * 7u) % dest.width;
    const uint32_t columns = dest.width - x;
    const uint32_t bandRows = 1 + shape % 16;
    const size_t stride = static_cast<size_t>(dest.rowBytes(columns));
    std::vector<uint8_t> band(stride * bandRows);
    for (uint32_t turn = 0;; ++turn) {
        uint32_t n = 0;
        if (decoder.readScanlines(band.data(), bandRows, x, columns, n) != StatusOk) return false;
        Consume(band, n * stride);
        if (n < bandRows) return true;
        if (turn % 3 == 2 && decoder.passScanlines(shape % 5 + 1, n) != StatusOk) return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput || size < 8) return 0;
    InstallSilentTIFFHandlers();
    const std::vector<bool> small = SmallPages(data, size);
    if (small.empty()) return 0;
    const uint8_t choice = data[size - 1];
    const uint8_t shape = data[size - 2];

    std::vector<uint8_t> copy(data, data + size);
    SharedPtr<IOStream> stream(
        new MemoryIOStream(copy.data(), static_cast<uint32_t>(copy.size()), true, false, true));
    TIFFDecoder decoder(stream);
    if (decoder.init() != StatusOk || !small[0]) return 0;
    decoder.setDestImageFormat(Destination(choice, decoder.getDestImageInfo()));
    if (decoder.startReadScanlines() != StatusOk) return 0;
    const uint16_t pages = decoder.getNumberOfPages();
    for (uint16_t page = 0; page < pages && page < kMaxPages; ++page) {
        if (!small[page]) continue;
        if (decoder.setPageNumber(page) != StatusOk) {
            if (decoder.getState() == ImageDecoder::StateFinished) break;
            continue;
        }
        if (decoder.startReadScanlines() != StatusOk) break;
        if (!ReadPage(decoder, static_cast<uint8_t>(shape + page)) &&
            decoder.getState() == ImageDecoder::StateFinished)
            break;
    }
    return 0;
}
