// Builds the output rows of a rotated image one band at a time in the
// caller's memory, from source rows the caller feeds it. For a quarter turn a
// band of output rows is a strip of columns of every source row, so the
// reader decodes the input again for each band ("Reread input" policy): it
// asks getSourceInputs which rows and columns the band needs, starts the step
// on its target, passes the rows, and finishes the step.
//
// Rotation sense and pixel map as for StreamingRotater. Output rows are
// rowBytes(outWidth) apart in the target; their padding bytes are not
// written. Only the caller's buffers are used.
#pragma once

#include <cstdint>

#include "imagelib/core/ImageInfo.h"

namespace LumImgLib {

class InMemoryRotater {
  public:
    InMemoryRotater(const ImageFormat& format, uint32_t width, uint32_t height, Rotation rotation);

    // Which source input the next n output rows need: rows to skip from the
    // top of the source, rows to read after them, and the first and number
    // of columns of each row. False (outputs untouched) for a rotation other
    // than 0, 90, 180 and 270.
    bool getSourceInputs(uint32_t n, uint32_t& rowsToSkip, uint32_t& rowsToRead, uint32_t& firstColumn,
                         uint32_t& columns) const;

    // Begins a step writing min(n, output rows left) rows to `target`.
    // Refused while a step is started, for a rotation the rotater does not
    // know, and for quarter and half turns of pixels of less than a byte.
    bool startRotateScanlines(uint8_t* target, uint32_t n);
    // The step's next `count` source rows, each holding the step's columns
    // (rows rowBytes(columns) apart). Refused, taking none of them, when no
    // step is started or the rows pass the step's count.
    bool rotateScanlines(const uint8_t* rows, uint32_t count);
    // Ends the step once all its source rows were passed; `produced` is its
    // output rows.
    bool finishRotateScanlines(uint32_t& produced);

    uint32_t getOutWidth() const { return outWidth; }
    uint32_t getOutHeight() const { return outHeight; }

  private:
    ImageFormat format;
    uint32_t sourceWidth;
    uint32_t sourceHeight;
    Rotation rotation;
    uint32_t outWidth;
    uint32_t outHeight;
    uint32_t outRowsDone;  // output rows completed by earlier steps

    // The current step.
    bool started;
    uint8_t* target;
    uint32_t sourceRowsTaken;
    uint32_t sourceRowsExpected;
    uint32_t stepRows;     // output rows of the step
    uint32_t stepColumns;  // source columns of the step
};

}  // namespace LumImgLib
