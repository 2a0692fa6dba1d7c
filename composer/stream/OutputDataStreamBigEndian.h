// Data output that writes multi-byte values most significant byte first (the
// VPL stream, PCL3GUI's binary fields).
#pragma once

#include "composer/stream/OutputDataStream.h"

namespace VelmoraPDLComposer {
namespace DataStream {

class OutputDataStreamBigEndian : public OutputDataStream {
  public:
    // `stream` is borrowed; destroying this object closes it.
    explicit OutputDataStreamBigEndian(IOutputStream& stream);
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
