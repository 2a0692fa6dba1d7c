// One image's road to pixel rows, whatever its kind: file and buffer images
// (kinds 1 and 2) go through an ImageController and the image library's
// reader; custom images (kind 4) through the IImageDataController the
// embedding application gave them. The frame buffer keeps one per image of
// a page for all of its bands, the PCL XL composer one per image it writes.
//
// Calling order: OpenData, InitData once, one read per band, destructor.
// Results: 0 success; 1 the image cannot be opened, set up or read as asked;
// 2 out of memory, or custom image data without a controller. A custom
// controller's own answers are passed on unchanged, whatever their value.
// Until OpenData has stored a kind (and after an OpenData on kind 3, which
// has nothing to open) the reading operations answer 1.
#pragma once

#include <cstdint>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/IImageDataController.h"
#include "composer/pagedata/ImageData.h"
#include "composer/raster/ImageController.h"
#include "composer/stream/IPrintingStatusMonitor.h"

namespace VelmoraPDLComposer {
namespace PageData {

class PrintDataController {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;

    PrintDataController();
    // Deletes the ImageController of a file or buffer image (closing its
    // reader); the application's controller of a custom image is left alone.
    ~PrintDataController();
    PrintDataController(const PrintDataController&) = delete;
    PrintDataController& operator=(const PrintDataController&) = delete;

    // Kinds 1 and 2: a new ImageController's OpenImage (2 when it cannot be
    // made). Kind 4: the image's controller (2 without one). Kind 3: 0,
    // nothing opened. Any other kind: 1.
    int OpenData(const ImageData& image, PrintOptionSet& options);
    // scaled 1: rows at the layout's destination size, turned and cropped,
    // 3 bytes a pixel in the order colorOrder asks (1 R, G, B; else B, G, R).
    // Any other value: the raw delivery (gray 1: one byte a pixel). A custom
    // image needs a layout for the scaled delivery (1 without).
    int InitData(const ImageData& image, int scaled, int colorOrder, int gray);
    // The next `rows` rows of the scaled delivery into `buffer` of
    // `bufferSize` bytes; 1, reading nothing, when the rows at their row size
    // ((destination width x 24 + 31) / 32 x 4 bytes) do not fit. File and
    // buffer images deliver strictly in order and ignore `sourceRow`; custom
    // images receive it.
    int GetScaledBandRaw24BitData(const ImageData& image, uint32_t sourceRow, uint32_t rows,
                                  uint32_t bandHeight, unsigned char* buffer, uint32_t bufferSize);
    // The next `rows` rows of the raw delivery; `rowsRead` says how many came.
    int ExtractImageToRGBRawData(const ImageData& image, uint32_t startRow, uint32_t rows,
                                 unsigned char* buffer, uint32_t& rowsRead);

    // The width and height of the rows the raw delivery really gives, for
    // the PCL XL composer to declare: after InitData, the reader's own
    // answer for file and buffer images; for any other kind, what the layout
    // and ImageController::IsRawDeliveryScaled make of the image (the
    // destination size when scaled, else its crop or source size). False
    // when neither is known.
    bool GetRawDeliverySize(const ImageData& image, uint32_t& width, uint32_t& height) const;

    // Whether a file image is a JPEG that can be read row by row; false for
    // every other kind.
    static bool IsJPGFile(const ImageData& image);
    // Asked once per job by the layout step: for a custom image, its
    // controller's SetPrintQuality(quality, width, height, wholeScale) and
    // that answer (2 without a controller); for any other kind `wholeScale`
    // is left alone and the answer is the kind.
    static int SetDocumentQuality(const ImageData& image, int quality, uint32_t width, uint32_t height,
                                  int& wholeScale, PrintOptionSet& options);

    // The error a composer notifies for a failed answer of InitData or of a
    // read: 2 is out of memory, any other failure contents not supported.
    static DataStream::IPrintingStatusMonitor::Enum_PrintingErrorType ErrorTypeOf(int answer) {
        return answer == 2 ? DataStream::IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY
                           : DataStream::IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS;
    }

  private:
    int32_t m_nImageDataType;  // the kind OpenData opened; 0 until then
    // The controller of the opened kind: owned for kinds 1 and 2, the
    // application's (borrowed) for kind 4.
    PageDataController::ImageController* m_pImageController;
    IImageDataController* m_pCustomController;
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
