#include "composer/stream/OutputDataStreamLittleEndian.h"

namespace VelmoraPDLComposer {
namespace DataStream {

OutputDataStreamLittleEndian::OutputDataStreamLittleEndian(IOutputStream& stream)
    : OutputDataStream(stream, ByteOrder::LittleEndian) {}

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
