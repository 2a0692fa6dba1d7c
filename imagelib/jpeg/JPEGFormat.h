// The JPEG library's colour spaces and densities in the image library's
// vocabulary.
#pragma once

#include <cstdint>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/jpeg/JPEGLib.h"

namespace LumImgLib {

// YCbCr, CMYK and YCCK are asked for as RGB; any other value stays. The
// library has no conversion from CMYK or YCCK to RGB, so such files fail
// when decoding starts.
void AdjustColorSpace(J_COLOR_SPACE& colorSpace);

// {Gray, 8, 1} for grayscale, {RGB, 8, 1} for RGB, {Unknown, 8, 1} otherwise.
ImageFormat ToImageFormat(J_COLOR_SPACE colorSpace);

// Dots per inch of a JFIF density: unit 1 is dots per inch, unit 2 dots per
// centimetre (x 254 / 100, truncated); any other unit gives 0 (unknown).
unsigned JPEGDensityToDPI(uint8_t unit, uint16_t density);

}  // namespace LumImgLib
