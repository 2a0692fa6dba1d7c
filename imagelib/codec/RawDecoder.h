// Decodes uncompressed rows whose description the caller supplies: rows
// start at offset 0 of the stream, one after another, each rowBytes(width)
// of the description long. Only the bytes of the requested columns are read;
// the rest of each row is sought over. The PCL XL path uses it to feed
// already decoded pixels through the scalers and encoders.
#pragma once

#include <cstdint>
#include <vector>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

class RawDecoder : public ImageDecoder, private Noncopyable {
  public:
    RawDecoder(const SharedPtr<IOStream>& stream, const ImageInfo& info);
    ~RawDecoder() override;

  protected:
    Status doInit(ImageInfo& info, ImageFormat& format, bool& interleavedImage, bool& canGetInterleavedImage,
                  std::string& mime) override;
    bool doSetDestImageFormat(const ImageFormat& format) override;
    void doFinish() override;
    Status doGetInterleavedImage(const SharedPtr<IOStream>& stream) override;
    Status doStartReadScanlines() override;
    Status doReset() override;
    Status doReadScanlines(uint8_t* buffer, uint32_t rows, uint32_t x, uint32_t columns,
                           uint32_t& rowsRead) override;
    Status doPassScanlines(uint32_t rows, uint32_t& rowsPassed) override;

  private:
    Status seekToStart();

    SharedPtr<IOStream> stream;
    ImageInfo info;                  // the rows as stored
    uint32_t rowsDone;               // rows read or passed since the start
    std::vector<uint8_t> rowBuffer;  // the requested columns of one source row
};

}  // namespace LumImgLib
