// The road from a file or buffer image to pixel rows: the controller opens
// the image through the image library's reader, sets the reader up for one
// of two deliveries and then hands out rows band by band.
//
//   scaled (frame buffer): 24-bit RGB or BGR rows, cropped, rotated and
//     scaled to exactly the destination size of the image's layout;
//   raw (PCL XL): 24-bit RGB or 8-bit gray rows, cropped but not rotated,
//     and scaled down only when IsRawDeliveryScaled says so (the printer
//     turns and scales them).
//
// Rows are 4-byte aligned. Both deliveries decode again from the top for
// each band of a rotated image ("Reread input") and give the reader half of
// the job's image memory budget. Calling order: OpenImage, InitData once,
// the reads in order, then CloseImage or the destructor. Results: 0
// success, 1 the image cannot be opened, set up or read as asked.
//
// The class-wide questions open a short-lived reader of their own, with the
// reader's defaults, and close it before they answer.
#pragma once

#include <cstdint>
#include <memory>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/ImageData.h"
#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/SharedPtr.h"

namespace LumImgLib {
class ImageReader;
class Scaler;
}  // namespace LumImgLib

namespace VelmoraPDLComposer {
namespace PageDataController {

class ImageController {
  public:
    using ImageData = PageData::ImageData;
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;

    // Reads the ColorScaleMode and TempFolder options of `options`.
    explicit ImageController(PrintOptionSet& options);
    // Closes the image, and lowers the image library's init count when this
    // controller raised it.
    ~ImageController();
    ImageController(const ImageController&) = delete;
    ImageController& operator=(const ImageController&) = delete;

    // Opens a file (kind 1) or buffer (kind 2) image: a reader with the
    // image's page and the scaler the options ask for. 1 when the file does
    // not open, no decoder takes the image, or for any other kind.
    int OpenImage(const ImageData& image);
    // scaled 1: initDataToGetScaled24BitData(image, colorOrder); any other
    // value: initDataToGetRAWRGB24Data(image, gray).
    int InitData(const ImageData& image, int scaled, int colorOrder, int gray);
    // R, G, B bytes for colorOrder 1, else B, G, R; at the layout's
    // destination size, turned by the image's rotation and cut to its crop.
    // 1 without a layout.
    int initDataToGetScaled24BitData(const ImageData& image, int colorOrder);
    // One gray byte a pixel for gray 1, else R, G, B; unrotated.
    int initDataToGetRAWRGB24Data(const ImageData& image, int gray);
    // The next `rows` rows into `buffer`, which must hold them at the
    // delivered row size. Rows come strictly in order from the first:
    // `sourceRow` and `bandHeight` are not used.
    int GetScaledBandRaw24BitData(const ImageData& image, uint32_t sourceRow, uint32_t rows,
                                  uint32_t bandHeight, unsigned char* buffer);
    // The next `rows` rows of the raw delivery; `rowsRead` (written on
    // success only) is smaller at the end of the image. `startRow` is not used.
    int ExtractImageToRGBRawData(uint32_t startRow, uint32_t rows, unsigned char* buffer, uint32_t& rowsRead);
    // Finishes and deletes the reader.
    void CloseImage();

    // What the reader will really deliver once InitData succeeded: format,
    // width and height of its rows. False without a reader.
    bool GetDestImageInfo(LumImgLib::ImageInfo& info) const;

    // Width, height and bits per pixel (8 x channels of the decoded colour
    // space) of a file or buffer image; written only when true.
    static bool GetImageInfo(const ImageData& image, uint32_t& width, uint32_t& height,
                             uint32_t& bitsPerPixel);
    // Pages of a file image (cut to 16 bits); 0 when it cannot be read or
    // for any other kind.
    static int getNumberOfPages(const ImageData& image);
    // Whether a file image is a JPEG that can be read row by row.
    static bool IsJPGFile(const ImageData& image);

    // A reader over a file or buffer image, not yet initialised, as every
    // controller makes it (the PCL XL composer's whole-image JPEG reads its
    // source through one too). Null for any other kind, for a file that
    // does not open, and when memory ran out.
    static std::unique_ptr<LumImgLib::ImageReader> CreateReader(const ImageData& image);
    // The scaler the options ask for: adaptive for ColorScaleMode 1, else
    // bilinear. Empty when memory ran out.
    static LumImgLib::SharedPtr<LumImgLib::Scaler> CreateScaler(const PrintOptionSet& options);

    // The raw delivery's one scale decision, shared with the PCL XL
    // composer, which declares the size of the rows it will receive by it:
    // the rows come at the layout's destination size exactly when the
    // destination is smaller than the source in both directions (strictly)
    // and, for a cropped image, the crop's width is above the destination
    // height and its height above the destination width (crossed, as the
    // printer turns the rows afterwards). False without a layout.
    static bool IsRawDeliveryScaled(const ImageData& image);

  private:
    // The reader's set-up shared by both deliveries: destination format,
    // budget, the temporary stream of an image stored in passes, and the
    // "Reread input" policy. 0 or 1.
    int prepareReader(const LumImgLib::ImageFormat& format);
    // startReadScanlines when the reader can read scanlines; 0 or 1.
    int startReading(bool scaled);

    LumImgLib::ImageReader* m_pImageReader;  // owned; null until OpenImage and after CloseImage
    bool* m_pImageLibInit;                   // owned; the answer of this controller's LumImgLib::Init
    PrintOptionSet& m_rOptionSet;            // borrowed
};

}  // namespace PageDataController
}  // namespace VelmoraPDLComposer
