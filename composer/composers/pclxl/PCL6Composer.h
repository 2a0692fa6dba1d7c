// The PCL XL composer (PDL type 1). It paints no page bitmap: every image of
// a page becomes one PCL XL image of its own, placed by the page origin and
// page rotation at its draw area, and the printer turns it and scales it to
// its destination size. The pixels go out as the PCL XL type info's
// compression asks:
//
//   1 banded, delta-row coded rows (8-bit gray for monochrome, else RGB)
//   2 banded, one JPEG per band (always RGB)
//   3 the whole image as one JPEG: a JPEG file as it is, any other source
//     encoded twice (once to measure its length, once into the output), so
//     that the JPEG is never held in memory
//   4 banded, run-length coded rows (gray or RGB as for 1)
//
// A band holds at most 256 KiB of 24-bit rows of the source width and at
// least 64 rows, so the memory an image takes does not grow with its height.
// The rows come from the image controller's raw delivery (cropped, not
// rotated, scaled down only when the layout shrinks the image both ways);
// the image declares the size the controller will really deliver.
//
// The job: UEL, the shared PJL header and the PCL XL lines, the stream
// header, BeginSession and OpenDataSource; per page BeginPage, per image
// SetPageDefaultCTM, SetPageOrigin, SetPageRotation, SetROP, SetCursor,
// SetColorSpace, then the clip (whole-image path only), BeginImage, the
// ReadImage blocks and EndImage; EndPage; at the end CloseDataSource,
// EndSession and UEL.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "composer/common/IWriteStreamNotifier.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/composers/pclxl/FilePathMappingTable.h"
#include "composer/composers/pclxl/PCL6CommandUtil.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/pagedata/ImageData.h"
#include "composer/stream/IOutputStream.h"
#include "imagelib/core/SharedPtr.h"

namespace LumImgLib {
class ImageReader;
class ImageEncoder;
class IOStream;
}  // namespace LumImgLib

namespace VelmoraPDLComposer {
namespace PageData {
class Page;
class PrintDataController;
}  // namespace PageData

namespace PDLComposer {
namespace PCL6Composer {

class PCL6Composer : public IPDLComposer, public IWriteStreamNotifier {
  public:
    using ImageData = PageData::ImageData;
    using CompressionType = PrintOptionAttribute::PCL6TypeInfo::Enum_CompressionType;

    // Makes its own little-endian data output on `stream` (borrowed); the
    // other arguments are those of IPDLComposer.
    PCL6Composer(PrintOptionSet& options, DataStream::IOutputStream& stream,
                 const std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& statusMonitor);
    // Deletes the data output (closing the stream) and every file the
    // temporary-file table lists.
    ~PCL6Composer() override;

    // The base step; then a job without a Media or Chromaticity option, or
    // whose paper type has no PJL word, is refused with error 99 before the
    // output is opened.
    int prepareToPrint() override;
    // UEL, the PJL header with the PCL XL lines, the stream header,
    // BeginSession (the Resolution option's units per inch, 600 without
    // one) and OpenDataSource.
    int beginJob(uint32_t totalPageCount) override;
    // CloseDataSource, EndSession, UEL.
    int endJob(uint32_t totalPageCount) override;
    // BeginPage for the job's media and duplex.
    int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // EndPage with PageCopies = `copies`.
    int endPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override;
    // BeginPage and EndPage with one copy, nothing between.
    int printBlankPage() override;
    // Every image of the page, in order.
    int printPage(const IDocument* document) override;

    // Progress while a whole-image JPEG goes out: once at the first block,
    // then every 100000 bytes.
    void NotifyWriteStatus(unsigned long bytes) override;

    // The PCL XL type info's compression; 1 without a PDL type option or
    // without PCL XL type info.
    int getCompType() const;
    // Whether the Chromaticity option asks for colour.
    bool isColorPrint() const;

    // --- One image. Each answers 1 (true) for success, 0 (false) for
    // failure, after the notification its failure calls for. ---

    int writeImageData(const ImageData& image);
    // Page origin, rotation, ROP, cursor and colour space of the image.
    int writeInitImageInfo(const ImageData& image);
    // The draw area's corner that the image's rotation puts its first
    // pixel on.
    VPC_POSITION getPosition(const ImageData& image) const;
    int writeCompressedImageData(int type, const ImageData& image);
    // The band loop of the banded types; `width` x `height` is the size of
    // the rows the controller delivers.
    int writeDataUsingBanded(int type, const ImageData& image, uint32_t width, uint32_t height,
                             PageData::PrintDataController& controller);
    int writeBandedRLE(const unsigned char* rows, uint32_t rowBytes, uint32_t rowCount, uint32_t startLine);
    int writeBandedDeltaRow(const unsigned char* rows, uint32_t rowBytes, uint32_t rowCount,
                            uint32_t startLine);
    int writeBandedJPG(const unsigned char* rows, uint32_t rowBytes, uint32_t width, uint32_t rowCount,
                       uint32_t startLine);
    void notifyCurPageStatus(uint32_t rowsDone, uint32_t rowsTotal);

    // --- The whole-image JPEG. ---

    // The ReadImage block: its length from a measuring pass, then the bytes.
    bool writeFullImageJPG(const ImageData& image, uint32_t sourceHeight);
    // The byte count of the image's JPEG: a JPEG file's size, or the length
    // of the encoding of any other file or buffer image.
    bool getJPGFileSize(const ImageData& image, uint32_t& size);
    // The image's JPEG bytes into `output`.
    bool sendJPGData(DataStream::IDataOutput& output, const ImageData& image);
    // Reads every row of `reader` as RGB and writes it through `encoder`.
    bool saveJPGFile(const LumImgLib::SharedPtr<LumImgLib::ImageReader>& reader,
                     const LumImgLib::SharedPtr<LumImgLib::ImageEncoder>& encoder);

    // The composer's encoder settings: its own quantisation tables and 1 x 1
    // sampling. Null when memory ran out.
    static LumImgLib::SharedPtr<LumImgLib::ImageEncoder> CreateJPEGEncoder(
        const LumImgLib::SharedPtr<LumImgLib::IOStream>& stream);

  private:
    // The reader of a whole-image JPEG's source (file or buffer image),
    // with the scaler the options ask for; empty for other kinds or when
    // the file does not open. Both passes use it, so they encode alike.
    LumImgLib::SharedPtr<LumImgLib::ImageReader> createJPGSourceReader(const ImageData& image) const;
    // 1 when `ok`; else the output-stream notification (or the cancel
    // notification) and 0.
    int written(bool ok);
    // BeginImage of 8-bit direct pixels; an image whose sizes the 16-bit
    // fields cannot hold is refused with 3 instead of being cut.
    int beginImage(uint32_t sourceWidth, uint32_t sourceHeight, int64_t destWidth, int64_t destHeight);
    // The clip, BeginImage, the whole-image JPEG and EndImage (type 3).
    int writeWholeImage(const ImageData& image);
    // BeginImage, the bands and EndImage (types 1, 2 and 4).
    int writeBandedImage(int type, const ImageData& image);
    // Progress of the current image at `percent` of it, as a share of the
    // page's images.
    void notifyImageProgress(uint32_t percent);
    // Writes the compressed bytes of one band as a ReadImage block.
    int writeBandBlock(uint32_t startLine, uint32_t rowCount, PCL6CommandUtil::enumCompressMode compression,
                       const unsigned char* data, uint32_t length);
    // Makes the scratch buffer at least `size` bytes long; false when memory ran out.
    bool reserveScratch(std::unique_ptr<unsigned char[]>& buffer, uint64_t& capacity, uint64_t size);
    // The document as a page; for another kind null, after the log line
    // and error 99.
    const PageData::Page* requirePage(const IDocument* document);

    PCL6CommandUtil m_util;                // command writer over the data output
    FilePathMappingTable m_filePathTable;  // temporary files of the job, deleted with the composer
    uint32_t m_nMinBandHeight;             // smallest band height, and rows per JPEG read: 64
    uint32_t m_nBandHeight;                // rows per band of the current image
    uint32_t m_nJPGTotalSize;              // bytes of the whole-image JPEG being sent
    uint32_t m_nJPGWrittenSize;            // bytes of it sent so far
    uint32_t m_nNextNotifySize;            // sent bytes at which the next progress report is due
    uint32_t m_nNotifyStep;                // bytes between two reports of a whole-image JPEG: 100000
    uint32_t m_nCurImageIndex;             // 1-based number of the image being written on its page
    uint32_t m_nImageCount;                // page data of the current page

    // Working memory of the band coders, made at the first band and reused
    // for the image's later bands and later images.
    std::unique_ptr<unsigned char[]> m_pCodedBand;
    uint64_t m_nCodedBandCapacity;
    std::unique_ptr<unsigned char[]> m_pSeedRow;
    uint64_t m_nSeedRowCapacity;
};

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
