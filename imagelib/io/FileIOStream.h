// IOStream over a file of the C library.
#pragma once

#include <cstdio>
#include <string>

#include "imagelib/io/IOStream.h"

namespace LumImgLib {

class FileIOStream : public IOStream {
  public:
    // Open modes: bit 0 read, bit 1 write.
    enum Mode {
        ModeRead = 1,       // "rb"
        ModeWrite = 2,      // "wb"
        ModeReadWrite = 3,  // "w+b", also used for any other value
    };

    // Uses an open file without owning it: destruction leaves it open.
    FileIOStream(FILE* file, bool readable, bool writable, bool seekable);
    // Opens and owns the file. A failed open is logged once and leaves a
    // stream on which every operation fails.
    FileIOStream(const std::string& path, Mode mode, bool seekable);
    ~FileIOStream() override;

    // Closes the file when one is open (owned or not) and forgets it; later
    // operations fail. True when there was nothing to close or fclose succeeded.
    bool close();
    bool isOpen() const { return file != nullptr; }

  protected:
    bool doRead(uint8_t* buffer, uint32_t length, uint32_t& bytesRead) override;
    bool doWrite(const uint8_t* data, uint32_t length) override;
    bool doSeek(SeekPivot pivot, int32_t offset) override;
    bool doTell(uint32_t& position) override;
    bool doFlush() override;

  private:
    FILE* file;  // null when the open failed or after close()
    bool ownsFile;
};

}  // namespace LumImgLib
