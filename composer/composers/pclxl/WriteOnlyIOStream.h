// The base of the PCL XL composer's two output streams for the image
// library: streams that are only ever written, whose reads, seeks and tells
// answer false.
#pragma once

#include <cstdint>

#include "imagelib/io/IOStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

class WriteOnlyIOStream : public LumImgLib::IOStream {
  protected:
    WriteOnlyIOStream(bool readable, bool writable, bool seekable)
        : LumImgLib::IOStream(readable, writable, seekable) {}

    bool doRead(uint8_t*, uint32_t, uint32_t&) override { return false; }
    bool doSeek(LumImgLib::SeekPivot, int32_t) override { return false; }
    bool doTell(uint32_t&) override { return false; }
};

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
