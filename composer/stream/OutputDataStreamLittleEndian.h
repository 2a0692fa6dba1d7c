// Data output that writes multi-byte values least significant byte first (the
// PCL XL stream).
#pragma once

#include "composer/stream/OutputDataStream.h"

namespace VelmoraPDLComposer {
namespace DataStream {

class OutputDataStreamLittleEndian : public OutputDataStream {
  public:
    // `stream` is borrowed; destroying this object closes it.
    explicit OutputDataStreamLittleEndian(IOutputStream& stream);
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
