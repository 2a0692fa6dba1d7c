// A compressor that codes each call's rows as a self-contained unit: one
// band in, one complete compressed band out. Used by the VPL version 1 and 3
// filters.
#ifndef COMPRESSION_BUFFEREDCOMPRESSOR_H
#define COMPRESSION_BUFFEREDCOMPRESSOR_H

#include <cstdint>

#include "compression/CompressedOutput.h"
#include "compression/ICompressor.h"
#include "compression/fbb/XORFBB.h"

// Properties taken: COMPPROP_BAND_INDEX, COMPPROP_BAND_COUNT,
// COMPPROP_RESOLUTION, COMPPROP_AUTO_ALLOWS_LZW, COMPPROP_JBIG_NO_TP.
//
// compress answers the mode used: 0, 14, 17, 18, 19, 71, 80 or 81, or 10
// for a raw copy (modes outside the table). Modes 0 and 101 to 103 give an
// empty output. Buffers stay allocated between calls and only grow, so a
// page of equal bands allocates once.
class BufferedCompressor : public ICompressor {
  public:
    BufferedCompressor(CompMode mode, int bitsPerPixel);
    ~BufferedCompressor() override;
    BufferedCompressor(const BufferedCompressor&) = delete;
    BufferedCompressor& operator=(const BufferedCompressor&) = delete;

    bool init(int width, int lines, int capacity) override;
    bool finalize() override;
    int compress(const unsigned char* rows, int width, int lines) override;
    unsigned char* getCompressedBuf() override { return m_output.buffer; }
    int getCompressedSize() override { return m_output.size; }
    bool clearCompressedBuf() override;
    bool setProperty(enumCompProperty property, int value) override;
    int getBitsPerPixel() override { return m_nBitsPerPixel; }

  private:
    int decideCompMode(const unsigned char* rows, int width, int lines, int bitsPerPixel, int rowBytes) const;
    bool updateLocalBuffer(int mode, int width, int lines, int rowBytes);
    int fbbLevel() const;
    int compressJBIG(const unsigned char* rows, int width, int lines);
    int compressDeltaRow(const unsigned char* rows, int64_t raw, int rowBytes);

    CompMode m_eMode;
    unsigned char* m_pWorkPool = nullptr;  // FBB / LZW work area, malloc
    int m_nWorkPoolCapacity = 0;
    tCompressedOutput m_output;
    int m_nLines = 0;     // of the last call
    int m_nRowBytes = 0;  // of the last call
    int m_nBandIndex = 0;
    int m_nBandCount = 1;
    int m_nResolution = 600;
    int m_nAutoAllowsLZW = 0;
    int m_nBitsPerPixel;
    int m_nJBIGNoTP = 0;
    // Distances of the page's last FBB analysis, reused by bands coded at
    // level 0.
    XORFBB_SearchTables m_fbbTables;
};

#endif  // COMPRESSION_BUFFEREDCOMPRESSOR_H
