#include "composer/stream/OutputDataStreamBigEndian.h"

namespace VelmoraPDLComposer {
namespace DataStream {

OutputDataStreamBigEndian::OutputDataStreamBigEndian(IOutputStream& stream)
    : OutputDataStream(stream, ByteOrder::BigEndian) {}

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
