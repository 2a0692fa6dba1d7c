// PCL3GUI compression mode 10: a near-lossless coding of 24-bit RGB rows
// against the previous row (the seed row). Each command of a coded row
// first copies a stretch of pixels from the seed row, then replaces the
// pixels that follow with a run of one colour or a literal of pixels. The
// first pixel of a replacement may come from its west neighbour, from the
// seed-row pixel to the north-east or from a one-colour cache instead of
// being sent; a sent pixel goes as a 2-byte delta to the pixel above when
// the difference is small, else as 15 + 8 bits of its colour. Blue loses
// its lowest bit throughout, which is what makes the coding near-lossless.
//
// Byte format of one command:
//   command byte  bit 7: 0 literal, 1 run
//                 bits 6-5: first pixel from 0 new data, 1 west, 2 north-east,
//                           3 the cached colour
//                 bits 4-3: seed-copy count 0 to 2; 3 means 3 plus extension
//                 bits 2-0: literal pixels - 1 (7: 8 or more),
//                           run length - 2 (7: 9 or more)
//   seed-copy extension  bytes added to 3; a 255 means another byte follows
//   run           the first pixel's data when new, then for count 7 an
//                 extension added to 9, built like the seed-copy extension
//   literal       the data of each pixel but a first one not sent; for count
//                 7 a byte after the 8th pixel gives the pixels still to come
//                 (at most 255); after a 255, another such byte follows 255
//                 pixels later
//   pixel data    2 bytes 1rrrrrgggggbbbbb: deltas red and green -16..15,
//                 blue -32..30 in steps of 2; or 3 bytes 0 R(8) G(8) B(7)
// Pixels after the last command are seed-row copies.
//
// The compressor owns its output, seed-row and working buffers, allocated
// once for the job's row size; coding a row allocates nothing.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

class Mode10 {
  public:
    // Allocates the output buffer (rowBytes + rowBytes / 2 bytes, the worst
    // case of a row of sent pixels, and a few bytes of slack), the seed row,
    // white, and the working buffers. A failed allocation is recorded in
    // IsAllocFailed, and Process then refuses every row.
    explicit Mode10(uint32_t rowBytes);
    virtual ~Mode10();
    Mode10(const Mode10&) = delete;
    Mode10& operator=(const Mode10&) = delete;

    // Bytes of the output buffer for rows of `rowBytes`: 1.5 row sizes and
    // a few bytes of slack for stores of several bytes at a time.
    static uint64_t OutputBufferSize(uint32_t rowBytes);
    // Whether a buffer could not be allocated.
    bool IsAllocFailed() const { return m_nAllocFailed != 0; }
    // Sets the seed row to white, unless it is white already.
    void initSeedRowBuffer();
    // Codes the rowBytes / 3 pixels of `row` against the seed row, then the
    // row becomes the seed row. The row's last pixel is changed while the
    // row is coded and handed back with its own colour, blue's lowest bit
    // cleared. False, coding nothing, when the buffers are missing or
    // rowBytes is more than the size given at construction.
    bool Process(unsigned char* row, uint32_t rowBytes);
    // The coded bytes of the last row and how many there are; a row equal
    // to the seed row codes to 0 bytes.
    const unsigned char* getCompressedBuffer() const { return m_pCompressedBuffer; }
    uint32_t getCompressedSize() const { return m_nCompressedSize; }

    // Stores a pixel value (R x 65536 + G x 256 + B) as R, G, B at pixel
    // `index`, blue's lowest bit cleared.
    static void put3Pixel(unsigned char* row, uint32_t index, uint32_t value);
    // The 2-byte delta code of `pixel` against `above` (both pixel values),
    // or 0 when the difference does not fit it.
    static uint32_t ShortDelta(uint32_t pixel, uint32_t above);

  private:
    unsigned char* m_pCompressedBuffer;  // output of the last row, 1.5 row sizes
    unsigned char* m_pSeedRow;           // the previous row, as planes (Mode10RowFacts.h)
    uint32_t m_nCompressedSize;          // bytes of output of the last row
    uint32_t m_nRowBytes;                // bytes per row, given at construction
    int32_t m_nAllocFailed;              // 1 when a buffer allocation failed
    uint32_t m_nBytesPerPixel;           // 3
    int32_t m_nSeedRowDirty;             // 0 only while the seed row is known white
    unsigned char* m_pNextSeedRow;       // the planes of the row being coded
    // Working buffers of the row's facts (Mode10RowFacts.h), for rowBytes / 3
    // pixels: its bit arrays and its delta codes.
    uint64_t* m_pRowBits;
    uint16_t* m_pDeltaCodes;
};

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
