// Every byte of a PCL3GUI job: the zero padding and printer reset in front
// of the job, the PCL3GUI lines of the PJL header, the page set-up escape
// sequences, the raster rows (Mode 10) and vertical offsets of a page, and
// the page and job ends.
//
// In the escape sequences ESC is 0x1B and numbers are ASCII decimal; 16-bit
// values inside binary data go high byte first. A page's raster opens with
// ESC*r1A and ESC*b, and the combined ESC*b sequence stays open for the
// whole page: each row is "<n>w" and its n coded bytes, each vertical
// offset "<rows>y", until ESC*rC ends the raster.
//
// Every writer answers true only when all its writes succeeded, and stops
// at the first that failed.
#pragma once

#include <cstdint>

#include "composer/composers/pcl3gui/Mode10.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/stream/IDataOutput.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL3GUIComposer {

class PCL3GUICommandUtil {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;

    // Bytes of zero padding in front of the job.
    static constexpr uint32_t kNullPaddingSize = 10240;

    // `output` is borrowed; with a null output every writer answers false.
    explicit PCL3GUICommandUtil(DataStream::IDataOutput* output);
    virtual ~PCL3GUICommandUtil();
    PCL3GUICommandUtil(const PCL3GUICommandUtil&) = delete;
    PCL3GUICommandUtil& operator=(const PCL3GUICommandUtil&) = delete;

    // --- Job framing. ---

    // 10240 bytes 0x00.
    bool WriteNullPadding();
    // ESC E (printer reset), then the universal exit language.
    bool WriteEscUEL();
    // "@PJL EOJ\n".
    bool WriteEOJ();
    // Nothing; answers true.
    bool CmdStartVLMPrinter();
    // DUPLEX and BINDING (none for Duplex 3 or no Duplex option), then the
    // switch into PCL3GUI.
    bool WritePJL(const PrintOptionSet& options);

    // --- Escape sequence pieces. ---

    // ESC, c.
    bool writeEscCmd(char c);
    // ESC, then `text` (at most 31 characters; a longer text is refused).
    bool writeEscCmd(const char* text);
    // ESC, text, n in decimal, the terminator c.
    bool writeEscCmd(const char* text, int32_t n, char c);
    // `length` bytes, then v as 2 bytes high byte first.
    bool writeCmd(const unsigned char* bytes, uint32_t length, uint16_t v);
    // n in decimal, then c: a parameter inside an open combined sequence.
    bool writeCmd(int32_t n, char c);

    // --- Page. ---

    // Stores the borderless flag that the page set-up reads.
    void setBoarderless(int32_t flag) { m_nBoarderless = flag; }
    // Raster width and resolutions from the options: the resolutions of the
    // Resolution option (600 each without one); the raster width is the
    // paper width x 2 at 600 dpi and x 1 at 300 dpi, and stays as it was at
    // any other X resolution.
    void setInitValue(const PrintOptionSet& options);
    // The page set-up, ending in the start of raster graphics and the open
    // row-transfer sequence. Fails without a Media or Chromaticity option
    // and for a media type outside the table of getPCLPaperTypeInfo.
    bool CmdBeginPage(const PrintOptionSet& options);
    // ESC&l#A with the page size code.
    bool writeMediaSize(const PrintOptionSet& options);
    // ESC&l#M with the media type code, then the media index.
    bool writeMediaType(const PrintOptionSet& options);
    // Raster width, resolution and print quality.
    bool writePrintQuality(const PrintOptionSet& options);
    // The two borderless extension sequences.
    bool writeBoarderless(const PrintOptionSet& options);
    // The monochrome sequence, when the job is not colour.
    bool writeMonoMode(const PrintOptionSet& options);
    // The raster data configuration (resolutions, compression mode 10),
    // ESC*r1A and ESC*b. The printer codes the first row of each page's
    // raster against white, so the compressor's seed row is reset here. The
    // argument is not used.
    bool writeBandHeader(int32_t unused);

    // Creates the row compressor for rows of `rowBytes` bytes, when there is
    // none yet.
    void setWidthByte(uint32_t rowBytes);
    // Whether the row compressor exists with its buffers.
    bool isCompressorReady() const { return m_pMode10 != nullptr && !m_pMode10->IsAllocFailed(); }
    // The `rows` rows of a band, `rowBytes` apart, each coded as the raster
    // width's pixels: "<n>w" and the n coded bytes (a row equal to the one
    // above it is "0w" alone). Fails, writing nothing, when the compressor
    // has no buffers or the raster width does not fit the rows. The last
    // pixel of each row is handed back with blue's lowest bit cleared.
    bool sendRGBBand(unsigned char* band, uint32_t rowBytes, uint32_t rows);
    // A vertical offset of `rows` rows ("<rows>y"), after which the next row
    // is coded against white; nothing for 0 rows or fewer.
    bool skipBand(int32_t rows);
    // ESC*rC (end of raster graphics), then a form feed. `copies` is not
    // used: the frame repeats pages itself.
    bool CmdEndPage(uint16_t copies);

    // The PCL page size code of a media size (101 for a size outside the
    // table).
    int32_t getPCLPaperSizeID(int32_t mediaSize);
    // The media type code and media index of a media type; false for a type
    // outside the table.
    bool getPCLPaperTypeInfo(int32_t mediaType, int32_t& command, uint16_t& index);

    int32_t GetRasterWidth() const { return m_nRasterWidth; }
    int32_t GetXResolution() const { return m_nXResolution; }
    int32_t GetYResolution() const { return m_nYResolution; }

  private:
    // The bytes, unchanged.
    bool writeBytes(const unsigned char* bytes, uint32_t length);
    // ESC*o#W and its `length` data bytes.
    bool writeDriverConfig(const unsigned char* data, uint32_t length);

    DataStream::IDataOutput* m_pDataOutput;  // the composer's data output, borrowed
    int32_t m_nRasterWidth;                  // pixels per raster row
    int32_t m_nXResolution;                  // dots per inch across
    int32_t m_nYResolution;                  // dots per inch down
    int32_t m_nBoarderless;                  // 1 for borderless printing
    Mode10* m_pMode10;                       // owned row compressor, or null
};

}  // namespace PCL3GUIComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
