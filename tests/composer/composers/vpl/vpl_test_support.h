// Shared by the VPL tests: options, a data output that can fail from a
// chosen write call on, and byte helpers.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "composer/options/Media.h"
#include "composer/options/PDLTypeInfos.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/stream/OutputDataStreamBigEndian.h"
#include "memory_output_stream.h"

namespace vpl_test {

using Bytes = std::vector<uint8_t>;
using VelmoraPDLComposer::PrintOptionAttribute::PrintOptionSet;

inline void PutU16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

inline void PutU32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The memory a FailingDataOutput writes to, made before and destroyed after
// the data stream (which closes it when destroyed).
struct MemoryStreamHolder {
    vpc_test::MemoryOutputStream m_stream;
};

// A big-endian data output over memory whose write calls can be made to
// fail: `count` of them from the `first`-th on, counting from the call to
// FailCalls (and all later ones when no count is given).
class FailingDataOutput : private MemoryStreamHolder,
                          public VelmoraPDLComposer::DataStream::OutputDataStreamBigEndian {
  public:
    using Base = VelmoraPDLComposer::DataStream::OutputDataStreamBigEndian;
    using Base::Write;

    FailingDataOutput() : Base(m_stream) { Open(); }

    void FailCalls(int first, int count = INT_MAX) {
        m_nFailFirst = first;
        m_nFailCount = count;
        m_nCalls = 0;
    }
    void FailNothing() { m_nFailCount = 0; }
    int Calls() const { return m_nCalls; }
    // What reached the stream, the buffered bytes included.
    Bytes Written() {
        m_stream.Flush();
        return m_stream.Bytes();
    }

    bool Write(const unsigned char* data, unsigned long length) override {
        return Pass() && Base::Write(data, length);
    }
    bool Write(const char* text) override { return Pass() && Base::Write(text); }
    bool Write(unsigned char value) override { return Pass() && Base::Write(value); }
    bool Write(signed char value) override { return Pass() && Base::Write(value); }
    bool Write(short value) override { return Pass() && Base::Write(value); }
    bool Write(unsigned short value) override { return Pass() && Base::Write(value); }
    bool Write(long value) override { return Pass() && Base::Write(value); }
    bool Write(unsigned long value) override { return Pass() && Base::Write(value); }
    bool Write(float value) override { return Pass() && Base::Write(value); }

  private:
    bool Pass() {
        ++m_nCalls;
        return m_nFailCount == 0 || m_nCalls < m_nFailFirst || m_nCalls - m_nFailFirst >= m_nFailCount;
    }

    int m_nFailFirst = 0;
    int m_nFailCount = 0;
    int m_nCalls = 0;
};

}  // namespace vpl_test
