// The one implementation of IDataOutput behind both byte orders: the order
// is the only difference between the big- and little-endian streams, so it
// is a constructor argument here and the two named classes only choose it.
#pragma once

#include <cstdint>

#include "composer/stream/IDataOutput.h"
#include "composer/stream/IOutputStream.h"

namespace VelmoraPDLComposer {
namespace DataStream {

class OutputDataStream : public IDataOutput {
  public:
    using IDataOutput::Write;

    // Destroying the data stream closes the output stream it writes to.
    ~OutputDataStream() override;

    bool Open() override;
    bool IsConnect() const override;
    bool Close() override;

    bool Write(const unsigned char* data, unsigned long length) override;
    bool Write(const char* text) override;
    bool Write(unsigned char value) override;
    bool Write(signed char value) override;
    bool Write(short value) override;
    bool Write(unsigned short value) override;
    bool Write(long value) override;
    bool Write(unsigned long value) override;
    bool Write(float value) override;

  protected:
    enum class ByteOrder { BigEndian, LittleEndian };
    // `stream` is borrowed and must outlive this object.
    OutputDataStream(IOutputStream& stream, ByteOrder order);

  private:
    // Writes the low `size` bytes of `value` (size 1 to 4) in the order.
    bool WriteNumber(uint32_t value, unsigned size);

    IOutputStream& m_rOutputStream;  // the byte sink, borrowed
    ByteOrder m_order;
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
