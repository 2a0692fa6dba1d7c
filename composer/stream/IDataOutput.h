// Typed writer over an IOutputStream in a fixed byte order. Each writer
// turns its value into bytes and hands them to the stream in one Write.
//
// Write(long) and Write(unsigned long) write exactly four bytes (the low 32
// bits), whatever the width of long on the build machine: the printer
// formats have 32-bit fields; int and unsigned int go to the same writers.
// Calls with a char or a bool are refused at compile time, so that neither
// picks a multi-byte writer by promotion.
#pragma once

namespace VelmoraPDLComposer {
namespace DataStream {

class IDataOutput {
  public:
    IDataOutput() = default;
    virtual ~IDataOutput() = default;
    IDataOutput(const IDataOutput&) = delete;
    IDataOutput& operator=(const IDataOutput&) = delete;

    virtual bool Open() = 0;
    virtual bool IsConnect() const = 0;
    virtual bool Close() = 0;

    // The given bytes, unchanged.
    virtual bool Write(const unsigned char* data, unsigned long length) = 0;
    // The string's bytes without its NUL; false for a null pointer.
    virtual bool Write(const char* text) = 0;
    virtual bool Write(unsigned char value) = 0;   // 1 byte
    virtual bool Write(signed char value) = 0;     // 1 byte
    virtual bool Write(short value) = 0;           // 2 bytes
    virtual bool Write(unsigned short value) = 0;  // 2 bytes
    virtual bool Write(long value) = 0;            // 4 bytes
    virtual bool Write(unsigned long value) = 0;   // 4 bytes
    virtual bool Write(float value) = 0;           // 4 bytes, IEEE 754 single

    // 32-bit integers are four-byte values, as long was on the platform the
    // formats were laid down for.
    bool Write(int value) { return Write(static_cast<long>(value)); }
    bool Write(unsigned int value) { return Write(static_cast<unsigned long>(value)); }

    // Say which width is meant: cast to unsigned char, short or long.
    bool Write(char) = delete;
    bool Write(bool) = delete;
};

}  // namespace DataStream
}  // namespace VelmoraPDLComposer
