// A compressor that keeps state from call to call, so that one compressed
// stream spans many bands: a JBIG image of a whole page plane (VPL version
// 2), or run-length and delta-row streams whose seed row carries over.
#ifndef COMPRESSION_STREAMCOMPRESSOR_H
#define COMPRESSION_STREAMCOMPRESSOR_H

#include <cstddef>

#include "compression/CompressedOutput.h"
#include "compression/ICompressor.h"
#include "compression/jbig/JBIGEncoder.h"

// Streams modes 19 (JBIG), 80 (run length) and 81 (delta row); init answers
// false for the others. Properties taken: COMPPROP_STREAM_VALUE0,
// COMPPROP_STREAM_VALUE1, COMPPROP_LINES (all kept, not read) and
// COMPPROP_JBIG_NO_TP (read by init).
//
// JBIG: init opens one image of `lines` lines, one stripe, and leaves its
// 20-byte header in the output; the compress calls must together supply
// its lines in order, each with the width given to init (lines past the
// image are ignored); finalize codes any missing lines as white and puts
// the image's last bytes in the output. An image still open when init is
// called again or the compressor is deleted is released without being
// completed. A JBIG compress call that fails leaves the image broken, and
// finalize then answers false.
class StreamCompressor : public ICompressor {
  public:
    static constexpr int kDefaultCapacity = 524288;

    StreamCompressor(CompMode mode, int bitsPerPixel);
    ~StreamCompressor() override;
    StreamCompressor(const StreamCompressor&) = delete;
    StreamCompressor& operator=(const StreamCompressor&) = delete;

    bool init(int width, int lines, int capacity) override;
    bool finalize() override;
    int compress(const unsigned char* rows, int width, int lines) override;
    unsigned char* getCompressedBuf() override { return m_output.buffer; }
    int getCompressedSize() override { return m_output.size; }
    bool clearCompressedBuf() override;
    bool setProperty(enumCompProperty property, int value) override;
    int getBitsPerPixel() override { return m_nBitsPerPixel; }

  private:
    bool initJBIG(int width, int lines, int capacity);
    void releaseSeedRow();

    CompMode m_eMode;
    tJBIG_EncStateRec m_jbigState;
    bool m_fJBIGOpen = false;
    bool m_fJBIGLostBytes = false;  // a compress call of the open image failed: finalize reports it
    tCompressedOutput m_output;
    unsigned char* m_pSeedRow = nullptr;  // delta-row seed, malloc
    size_t m_nSeedRowBytes = 0;
    int m_nBitsPerPixel;
    int m_nLines = 0;          // property 2
    int m_nStreamValue1 = 2;   // property 1
    int m_nStreamValue0 = 75;  // property 0
    int m_nJBIGNoTP = 0;       // property 7
};

#endif  // COMPRESSION_STREAMCOMPRESSOR_H
