#include "composer/stream/OutputDataStream.h"

#include <cstring>

namespace VelmoraPDLComposer {
namespace DataStream {

OutputDataStream::OutputDataStream(IOutputStream& stream, ByteOrder order)
    : m_rOutputStream(stream), m_order(order) {}

OutputDataStream::~OutputDataStream() {
    m_rOutputStream.Close();
}

bool OutputDataStream::Open() {
    return m_rOutputStream.Open();
}

bool OutputDataStream::IsConnect() const {
    return m_rOutputStream.IsConnect();
}

bool OutputDataStream::Close() {
    return m_rOutputStream.Close();
}

bool OutputDataStream::Write(const unsigned char* data, unsigned long length) {
    return m_rOutputStream.Write(data, length);
}

bool OutputDataStream::Write(const char* text) {
    if (text == nullptr) return false;
    return m_rOutputStream.Write(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

bool OutputDataStream::Write(unsigned char value) {
    return WriteNumber(value, 1);
}

bool OutputDataStream::Write(signed char value) {
    return WriteNumber(static_cast<unsigned char>(value), 1);
}

bool OutputDataStream::Write(short value) {
    return WriteNumber(static_cast<uint16_t>(value), 2);
}

bool OutputDataStream::Write(unsigned short value) {
    return WriteNumber(value, 2);
}

bool OutputDataStream::Write(long value) {
    return WriteNumber(static_cast<uint32_t>(value), 4);
}

bool OutputDataStream::Write(unsigned long value) {
    return WriteNumber(static_cast<uint32_t>(value), 4);
}

bool OutputDataStream::Write(float value) {
    static_assert(sizeof(float) == sizeof(uint32_t), "IEEE 754 single precision expected");
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteNumber(bits, 4);
}

bool OutputDataStream::WriteNumber(uint32_t value, unsigned size) {
    unsigned char bytes[4];
    for (unsigned i = 0; i < size; ++i) {
        const unsigned shift = m_order == ByteOrder::BigEndian ? 8 * (size - 1 - i) : 8 * i;
        bytes[i] = static_cast<unsigned char>(value >> shift);
    }
    return m_rOutputStream.Write(bytes, size);
}

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
