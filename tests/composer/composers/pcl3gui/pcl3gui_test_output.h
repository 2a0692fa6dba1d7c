// A data output for the PCL3GUI tests that keeps every byte written and can
// fail its Nth write call, counting the calls made; and the byte helpers
// the tests compare with.
#pragma once

#include <string>
#include <vector>

#include "composer/stream/IDataOutput.h"

namespace pcl3gui_test {

using Bytes = std::vector<unsigned char>;

class RecordingOutput : public VelmoraPDLComposer::DataStream::IDataOutput {
  public:
    // `failAt`: the call (from 1) that fails and every later one; 0 never.
    explicit RecordingOutput(int failAt = 0) : m_nFailAt(failAt) {}
    using IDataOutput::Write;

    bool Open() override { return true; }
    bool IsConnect() const override { return true; }
    bool Close() override { return true; }
    bool Write(const unsigned char* data, unsigned long length) override {
        if (!Count()) return false;
        m_bytes.insert(m_bytes.end(), data, data + length);
        return true;
    }
    bool Write(const char* text) override {
        return text != nullptr &&
               Write(reinterpret_cast<const unsigned char*>(text), std::string(text).size());
    }
    bool Write(unsigned char v) override { return Write(&v, 1); }
    bool Write(signed char v) override { return Write(reinterpret_cast<unsigned char*>(&v), 1); }
    // The PCL3GUI writers send bytes and text only; a number in the byte
    // order of the data output would be a fault.
    bool Write(short) override { return false; }
    bool Write(unsigned short) override { return false; }
    bool Write(long) override { return false; }
    bool Write(unsigned long) override { return false; }
    bool Write(float) override { return false; }

    const Bytes& Data() const { return m_bytes; }
    std::string Text() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    int Calls() const { return m_nCalls; }
    void Clear() { m_bytes.clear(); }

  private:
    bool Count() {
        ++m_nCalls;
        return m_nFailAt == 0 || m_nCalls < m_nFailAt;
    }
    int m_nFailAt;
    int m_nCalls = 0;
    Bytes m_bytes;
};

// The bytes of a text with ESC written as "\x1B".
inline Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace pcl3gui_test
