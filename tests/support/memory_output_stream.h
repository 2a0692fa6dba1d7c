// An IOutputStream that keeps in memory what a job sends, counts the calls
// made on it, and can be told to fail: from its Nth sent buffer on, on
// open, on close, or on the connection test.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "composer/stream/IOutputStream.h"

namespace vpc_test {

class MemoryOutputStream : public VelmoraPDLComposer::DataStream::IOutputStream {
  public:
    // Failure switches. `FailWritesFrom(n)`: the nth buffer sent (from 1)
    // and every later one fail, and keep their bytes buffered.
    void FailWritesFrom(int n) { m_nFailFrom = n; }
    void FailOpen(bool fail = true) { m_fFailOpen = fail; }
    void FailClose(bool fail = true) { m_fFailClose = fail; }
    void SetConnected(bool connected) { m_fConnected = connected; }

    bool Open() override {
        ++m_nOpenCalls;
        if (m_fFailOpen) return false;
        m_fOpen = true;
        return true;
    }
    bool IsConnect() const override {
        ++m_nIsConnectCalls;
        return m_fConnected;
    }
    bool Flush() override {
        if (m_nBufferCount == 0) return true;
        ++m_nWriteAttempts;
        if (m_nFailFrom > 0 && m_nWriteAttempts >= m_nFailFrom) return false;
        m_bytes.insert(m_bytes.end(), m_buffer, m_buffer + m_nBufferCount);
        m_writeSizes.push_back(m_nBufferCount);
        m_nBufferCount = 0;
        return true;
    }
    bool Close() override {
        ++m_nCloseCalls;
        if (!Flush()) return false;
        m_fOpen = false;
        return !m_fFailClose;
    }
    bool Cancel() override {
        ++m_nCancelCalls;
        return true;
    }

    // What was sent, buffer by buffer, and the bytes still buffered.
    const std::vector<unsigned char>& Bytes() const { return m_bytes; }
    std::string Text() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    const std::vector<uint32_t>& WriteSizes() const { return m_writeSizes; }
    uint32_t Buffered() const { return m_nBufferCount; }

    bool IsOpen() const { return m_fOpen; }
    int OpenCalls() const { return m_nOpenCalls; }
    int CloseCalls() const { return m_nCloseCalls; }
    int IsConnectCalls() const { return m_nIsConnectCalls; }
    int CancelCalls() const { return m_nCancelCalls.load(); }

  private:
    std::vector<unsigned char> m_bytes;
    std::vector<uint32_t> m_writeSizes;
    int m_nFailFrom = 0;
    int m_nWriteAttempts = 0;
    bool m_fFailOpen = false;
    bool m_fFailClose = false;
    bool m_fConnected = true;
    bool m_fOpen = false;
    int m_nOpenCalls = 0;
    int m_nCloseCalls = 0;
    mutable int m_nIsConnectCalls = 0;
    std::atomic<int> m_nCancelCalls{0};  // Cancel may come from another thread
};

}  // namespace vpc_test
