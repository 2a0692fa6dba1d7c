// The JPEG data of a PCL XL job: the whole-image JPEG of compression 3, and
// the per-band JPEG of compression 2.
//
// A whole-image JPEG goes out as one ReadImage block whose length comes
// before its bytes. A JPEG file is sent as it is, in blocks, without being
// decoded. Any other file or buffer image is encoded twice with the same
// reader set-up and encoder settings: once into a stream that only counts,
// for the length, and once straight into the data output, so the JPEG is
// never held in memory. Should the second pass (or a JPEG file that changed
// meanwhile) send another number of bytes than the length announced, the
// image fails: the stream that follows would be read wrongly.
#include <memory>
#include <new>

#include "composer/common/FileUtil.h"
#include "composer/common/NativeLog.h"
#include "composer/composers/pclxl/CalcTotalSize_IOStream.h"
#include "composer/composers/pclxl/PCL6Composer.h"
#include "composer/composers/pclxl/SendToBuffer_IOStream.h"
#include "composer/job/ImageMemoryBudget.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/raster/ImageController.h"
#include "composer/raster/PrintDataController.h"
#include "composer/raster/TemporaryImageStream.h"
#include "imagelib/core/Log.h"
#include "imagelib/io/MemoryIOStream.h"
#include "imagelib/jpeg/JPEGEncoder.h"
#include "imagelib/reader/ImageReader.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

using DataStream::IPrintingStatusMonitor;
using LumImgLib::ImageEncoder;
using LumImgLib::ImageFormat;
using LumImgLib::ImageInfo;
using LumImgLib::ImageReader;
using LumImgLib::IOStream;
using LumImgLib::JPEGEncoder;
using LumImgLib::SharedPtr;
using LumImgLib::StatusOk;
using PageData::FileImageData;
using PageData::PrintDataController;
using PageDataController::ImageController;

namespace {

// The composer's quantisation tables, in natural (row-major) order.
constexpr unsigned kLumaTable[64] = {
    1, 1,  1,  2, 2, 4, 5, 6, 1,  1,  1,  2,  3, 6, 6,  6,  1,  1,  2,  2,  4, 6,
    7, 6,  1,  2, 2, 3, 5, 9, 8,  6,  2,  2,  4, 6, 7,  11, 10, 8,  2,  4,  6, 6,
    8, 10, 11, 9, 5, 6, 8, 9, 10, 12, 12, 10, 7, 9, 10, 10, 11, 10, 10, 10,
};
constexpr unsigned kChromaTable[64] = {
    1,  1,  2,  5,  10, 10, 10, 10, 1,  1,  3,  7,  10, 10, 10, 10, 2,  3,  6,  10, 10, 10,
    10, 10, 5,  7,  10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10,
};

// Image data kind that has nothing to open.
constexpr int32_t kImageDataTypeNone = 3;
// Shared by the format the reader is told to deliver and the format the encoder is told to expect,
// so both assume the same row padding. Five RGB pixels fill 15 bytes and their row takes 16.
constexpr uint32_t kRowAlignment = 4;

// Lowers the image library's init count on every way out of saveJPGFile.
struct LibraryInitScope {
    ~LibraryInitScope() { LumImgLib::Deinit(); }
};

// The type test comes first, so IsJPGFile is asked only about file images. A true answer is also
// what lets getJPGFileSize and sendJPGData cast the image to FileImageData.
bool IsJPEGFile(const PageData::ImageData& image) {
    return image.GetImageDataType() == PageData::ImageData::IMAGEDATA_TYPE_FILE &&
           PrintDataController::IsJPGFile(image);
}

}  // namespace

// Both the whole-image and the banded path get their encoder here, so they share tables and
// sampling. A refused setting and a lack of memory both come back as an empty pointer, which
// callers must test.
SharedPtr<ImageEncoder> PCL6Composer::CreateJPEGEncoder(const SharedPtr<IOStream>& stream) {
    try {
        SharedPtr<JPEGEncoder> encoder(new JPEGEncoder(stream));
        // 1x1 sampling keeps the chroma at full resolution. The tables are handed over before any
        // caller can start the encoder.
        if (encoder->setQuantizationTable(kLumaTable, kChromaTable) != StatusOk ||
            encoder->setSamplingRatio(JPEGEncoder::SamplingRatio1x1) != StatusOk)
            return SharedPtr<ImageEncoder>();
        return SharedPtr<ImageEncoder>(encoder);
    } catch (const std::bad_alloc&) {
        return SharedPtr<ImageEncoder>();
    }
}

// Builds a fresh reader on each call, because a pass reads its reader to the end; the counting
// pass and the sending pass each ask for their own. Empty when no reader can be made.
SharedPtr<ImageReader> PCL6Composer::createJPGSourceReader(const ImageData& image) const {
    try {
        std::unique_ptr<ImageReader> reader = ImageController::CreateReader(image);
        if (reader == nullptr) return SharedPtr<ImageReader>();
        SharedPtr<ImageReader> shared(reader.release());
        // No scale is set, so the scaler leaves the image at its size; it is
        // set all the same so that both passes read alike.
        shared->setScaler(ImageController::CreateScaler(m_printOptionSet));
        return shared;
    } catch (const std::bad_alloc&) {
        return SharedPtr<ImageReader>();
    }
}

// Settles the length first and only then writes, so an image that cannot be measured fails before
// any of its records go out. Failures found here before or after the sending are notified as
// unsupported contents.
bool PCL6Composer::writeFullImageJPG(const ImageData& image, uint32_t sourceHeight) {
    if (static_cast<int32_t>(image.GetImageDataType()) == kImageDataTypeNone ||
        image.getNumberOfPages() >= 2) {
        VPC_LOGE("writeFullImageJPG : the image has no single page to send as one JPEG\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return false;
    }
    uint32_t size = 0;
    if (!getJPGFileSize(image, size)) {
        VPC_LOGE("writeFullImageJPG : getJPGFileSize failed\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return false;
    }
    // The counters must be reset before the send, since NotifyWriteStatus adds to them while it
    // runs. A next-notify size of 0 makes the very first block report progress.
    m_nJPGWrittenSize = 0;
    m_nJPGTotalSize = size;
    m_nNextNotifySize = 0;
    // The && chain fixes the order of header, length and data, and stops at the first failure: no
    // JPEG byte goes out without its announced length ahead of it.
    if (written(
            m_pDataOutput != nullptr &&
            m_util.CmdReadImage1(0, static_cast<uint16_t>(sourceHeight), PCL6CommandUtil::eJPEGCompression) &&
            m_util.WriteEmbeddedDataLength(size) && sendJPGData(*m_pDataOutput, image)) == 0)
        return false;
    // This count alone does not prove success, because SendToBuffer_IOStream reports a block's
    // size even when its write failed. The results of the writes are therefore tested first,
    // above.
    if (m_nJPGWrittenSize != m_nJPGTotalSize) {
        VPC_LOGE("writeFullImageJPG : %u bytes sent for a JPEG of %u\n", m_nJPGWrittenSize, m_nJPGTotalSize);
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
        return false;
    }
    return true;
}

// Takes the same branch as sendJPGData for a given image: file size for a JPEG file, a counting
// encode for the rest. The two must stay in step or the announced length no longer matches. On
// false, size is left as it was.
bool PCL6Composer::getJPGFileSize(const ImageData& image, uint32_t& size) {
    if (IsJPEGFile(image)) {
        const unsigned long fileSize =
            PlatformDependent::GetFileSize_VPC(static_cast<const FileImageData&>(image).GetFileFullPath());
        // The length goes out as a 32-bit field.
        if (fileSize == 0 || fileSize > UINT32_MAX) return false;
        size = static_cast<uint32_t>(fileSize);
        return true;
    }
    SharedPtr<ImageReader> reader = createJPGSourceReader(image);
    if (!reader) return false;
    try {
        // The plain pointer is kept because GetTotalSize is called on the concrete type; the
        // shared stream owns the object and must outlive that call.
        auto* counter = new CalcTotalSize_IOStream();
        SharedPtr<IOStream> stream(counter);
        // The flush has to succeed before the total is read, so a failed flush never yields a
        // length.
        if (!saveJPGFile(reader, CreateJPEGEncoder(stream)) || !stream->flush()) return false;
        size = counter->GetTotalSize();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PCL6Composer::sendJPGData(DataStream::IDataOutput& output, const ImageData& image) {
    if (IsJPEGFile(image)) {
        // Passing the composer as notifier feeds m_nJPGWrittenSize on this path too, which the
        // final length comparison depends on.
        return PlatformDependent::WriteFileToStream_Use_Notifier_VPC(
            output, static_cast<const FileImageData&>(image).GetFileFullPath(), *this);
    }
    SharedPtr<ImageReader> reader = createJPGSourceReader(image);
    if (!reader) return false;
    try {
        // The stream only borrows the output and this composer; it is local, as is the encoder
        // that uses it.
        SharedPtr<IOStream> stream(new SendToBuffer_IOStream(output, *this));
        return saveJPGFile(reader, CreateJPEGEncoder(stream));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Pulls rows from the reader and pushes them to the encoder in chunks of m_nMinBandHeight, so only
// one chunk of pixels is held here. The stream behind the encoder decides whether the bytes are
// counted or sent. An empty reader or encoder is accepted and answered with false.
bool PCL6Composer::saveJPGFile(const SharedPtr<ImageReader>& reader, const SharedPtr<ImageEncoder>& encoder) {
    if (!LumImgLib::Init("", false)) return false;
    // Declared only after Init succeeded, so a failed Init is not paired with a Deinit.
    const LibraryInitScope deinit;
    if (!reader) {
        VPC_LOGE("\np_image_reader == VPC_NULL\n");
        return false;
    }
    // Half goes to each of the two limits set below, the working budget and the decoder buffer,
    // which together make up the whole budget.
    const uint32_t budget = GetImageMemoryBudget() / 2;
    if (reader->init() != StatusOk ||
        reader->setDestImageFormat(ImageFormat(LumImgLib::ColorSpaceRGB, 8, kRowAlignment)) != StatusOk)
        return false;
    reader->workingBudget = budget;
    reader->setDecoderBufferMaxSize(budget);
    if (reader->isInterleaved()) {
        SharedPtr<IOStream> tmp = CreateTemporaryImageStream(m_printOptionSet);
        // Without a temporary stream the reader goes on with its own handling; this is not treated
        // as a failure.
        if (tmp) reader->setInterleavedTmpStream(tmp);
    }
    if (reader->setImageTransformationPolicy(ImageReader::ImageTransformationPolicyRereadInput,
                                             SharedPtr<IOStream>()) != StatusOk)
        return false;
    if (!reader->canReadScanlines()) {
        VPC_LOGE("\n saveJPGFile :  p_image_reader->canReadScanlines() != true \n");
        return false;
    }
    if (reader->startReadScanlines() != StatusOk) {
        VPC_LOGE("\n saveJPGFile :  p_image_reader->startReadScanlines() != LumImgLib::StatusOk\n");
        return false;
    }
    if (!encoder) {
        VPC_LOGE("\n saveJPGFile :  !image_encoder\n");
        return false;
    }
    // Asked for once reading has started, with all settings made. Only width and height are taken
    // from it; the pixel format is the one requested above.
    const ImageInfo dest = reader->getDestImageInfo();
    const ImageInfo source(ImageFormat(LumImgLib::ColorSpaceRGB, 8, kRowAlignment), dest.width, dest.height,
                           0, 0);
    if (encoder->setSourceImageInfo(source) != StatusOk) {
        VPC_LOGE("\n saveJPGFile :  image_encoder->setSourceImageInfo(imageInfo)  != LumImgLib::StatusOk\n");
        return false;
    }
    if (encoder->start() != StatusOk) {
        VPC_LOGE("\n saveJPGFile :  image_encoder->start()  != LumImgLib::StatusOk\n");
        return false;
    }
    const uint64_t chunkBytes = source.rowBytes() * m_nMinBandHeight;
    // A chunk of 0 bytes, as from a zero band height, or one beyond 32 bits gets no buffer and
    // ends in the failure below. At 1000 pixels a row is 3000 bytes, so 128 rows need 384000.
    std::unique_ptr<uint8_t[]> rows(
        chunkBytes > 0 && chunkBytes <= UINT32_MAX ? new (std::nothrow) uint8_t[chunkBytes] : nullptr);
    if (rows == nullptr) {
        VPC_LOGE("\n saveJPGFile :  row buffer of %llu bytes == Out of memory\n",
                 static_cast<unsigned long long>(chunkBytes));
        return false;
    }
    uint32_t done = 0;
    while (done < source.height) {
        uint32_t got = 0;
        if (reader->readScanlines(rows.get(), m_nMinBandHeight, got) != StatusOk) {
            VPC_LOGE("\n saveJPGFile :  p_image_reader->readScanlines != LumImgLib::StatusOk\n");
            return false;
        }
        // A read that delivers nothing before the last row would repeat for ever.
        if (got == 0 || got > m_nMinBandHeight) {
            VPC_LOGE("\n saveJPGFile :  p_image_reader->readScanlines gave %u rows at row %u of %u\n", got,
                     done, source.height);
            return false;
        }
        // The last read may report more rows than the image has left. With 1000 rows in chunks of
        // 128, seven reads give 896, and an eighth reporting 128 is cut to 104.
        if (got > source.height - done) got = source.height - done;
        if (encoder->writeScanlines(rows.get(), got) != StatusOk) {
            VPC_LOGE("\n saveJPGFile :  image_encoder->writeScanlines != LumImgLib::StatusOk\n");
            return false;
        }
        done += got;
    }
    if (encoder->finish() != StatusOk) {
        VPC_LOGE("\n saveJPGFile : image_encoder->finish() != LumImgLib::StatusOk\n");
        return false;
    }
    return true;
}

// Encodes one band as a complete JPEG in memory, because the block writer needs its length along
// with the data. The rows must be 8-bit RGB, padded to kRowAlignment. Answers 0 on failure, after
// notifying the error.
int PCL6Composer::writeBandedJPG(const unsigned char* rows, uint32_t, uint32_t width, uint32_t rowCount,
                                 uint32_t startLine) {
    uint32_t length = 0;
    // Declared outside the try block because it owns the buffer that getData hands to
    // writeBandBlock at the end.
    SharedPtr<IOStream> stream;
    LumImgLib::MemoryIOStream* memory = nullptr;
    try {
        memory = new LumImgLib::MemoryIOStream(true, true, true);
        stream = SharedPtr<IOStream>(memory);
        SharedPtr<ImageEncoder> encoder = CreateJPEGEncoder(stream);
        const ImageInfo source(ImageFormat(LumImgLib::ColorSpaceRGB, 8, kRowAlignment), width, rowCount, 0,
                               0);
        // tell comes after finish, when the whole JPEG has been written from the start of the
        // stream, so the position is its length.
        if (!encoder || encoder->setSourceImageInfo(source) != StatusOk || encoder->start() != StatusOk ||
            encoder->writeScanlines(rows, rowCount) != StatusOk || encoder->finish() != StatusOk ||
            !stream->tell(length)) {
            VPC_LOGE("ERROR writeBandedJPG : the band's JPEG could not be made\n");
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_NOT_SUPPORTED_CONTENTS);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        VPC_LOGE("ERROR writeBandedJPG : Out of memory\n");
        notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_OUT_OF_MEMORY);
        return 0;
    }
    return writeBandBlock(startLine, rowCount, PCL6CommandUtil::eJPEGCompression, memory->getData(), length);
}

// Called for each block sent. With a step of 1000 and a total of 4000, a first block of 500
// reports 12 and moves the threshold to 1000; the next 500 reach it and report 25. One call
// reports at most once, however large its block.
void PCL6Composer::NotifyWriteStatus(unsigned long bytes) {
    m_nJPGWrittenSize += static_cast<uint32_t>(bytes);
    if (m_nJPGWrittenSize < m_nNextNotifySize) return;
    m_nNextNotifySize += m_nNotifyStep;
    // Keeps the division below from running on a zero total.
    if (m_nJPGTotalSize == 0) return;
    // The division is done in double, so no 32-bit product with 100 can overflow.
    notifyImageProgress(
        static_cast<uint32_t>(static_cast<double>(m_nJPGWrittenSize) / m_nJPGTotalSize * 100.0));
}

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
