// The PJL lines of a direct-print document: colour mode, print quality,
// paper, orientation, duplex, the job attributes (zoom, page range, file
// size) and the language the printer enters to read the file. Each writer
// answers true when all its writes succeeded and stops at the first that
// failed; a piece, a line and the lines after it go out only while every
// write before them succeeded.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/stream/IDataOutput.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace DirectPrintComposer {

class DirectPrintCommandUtil {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;
    using DirectPrintDoc = PageData::DirectPrintDoc;

    // `output` is borrowed; with a null output every writer answers false.
    explicit DirectPrintCommandUtil(DataStream::IDataOutput* output);
    virtual ~DirectPrintCommandUtil() = default;
    DirectPrintCommandUtil(const DirectPrintCommandUtil&) = delete;
    DirectPrintCommandUtil& operator=(const DirectPrintCommandUtil&) = delete;

    // The universal exit language that opens and closes the document's job.
    bool WriteUEL() const;
    // All the direct-print lines, in order; `fileSize` is the size of the
    // document's file as the composer measured it.
    bool WritePJL(const PrintOptionSet& options, const DirectPrintDoc* document, uint32_t fileSize) const;

    // COLORMODE from the Chromaticity option; false, writing nothing,
    // without one.
    bool writeColorModePJL(const PrintOptionSet& options) const;
    // PRINTQUALITY=NORMAL, always.
    bool writePrintQualityPJL(const PrintOptionSet& options) const;
    // PAPER and PAPERTYPE from the Media option; false, writing nothing,
    // without one. A size or type without a PJL word fails after the name.
    bool writeMediaInfoPJL(const PrintOptionSet& options) const;
    // ORIENTATION: LANDSCAPE for Orientation 2, else PORTRAIT.
    bool writeOrientationPJL(const PrintOptionSet& options) const;
    // DUPLEX and BINDING; nothing for no Duplex option or Duplex 3.
    bool writeDuplexPJL(const PrintOptionSet& options) const;
    // The zoom, page range and file size attributes; false for null.
    bool writeJobAttrPJL(const DirectPrintDoc* document, uint32_t fileSize) const;
    // ENTER LANGUAGE with the word of the document's direct-print type
    // (none for an unknown type); false for null.
    bool writeEnterLanguagePJL(const DirectPrintDoc* document) const;

  private:
    // Writes the pieces in order, stopping at the first failed write.
    bool writePieces(std::initializer_list<const char*> pieces) const;

    DataStream::IDataOutput* m_pDataOutput;  // the composer's data output, borrowed
};

}  // namespace DirectPrintComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
