/*
 * Stateless mappings from libjpeg values to the image library's terms, where an unlisted input
 * gets a fallback result, not an error.
 */
#include "imagelib/jpeg/JPEGFormat.h"

namespace LumImgLib {

void AdjustColorSpace(J_COLOR_SPACE& colorSpace) {
    if (colorSpace == JCS_YCbCr || colorSpace == JCS_CMYK || colorSpace == JCS_YCCK) colorSpace = JCS_RGB;
}

// YCbCr, CMYK and YCCK reach the default case unless AdjustColorSpace has first turned them into
// RGB.
ImageFormat ToImageFormat(J_COLOR_SPACE colorSpace) {
    switch (colorSpace) {
        case JCS_GRAYSCALE:
            return ImageFormat(ColorSpaceGray, 8, 1);
        case JCS_RGB:
            return ImageFormat(ColorSpaceRGB, 8, 1);
        default:
            return ImageFormat(ColorSpaceUnknown, 8, 1);
    }
}

unsigned JPEGDensityToDPI(uint8_t unit, uint16_t density) {
    switch (unit) {
        case 1:
            return density;
        case 2:
            // Multiplying first keeps precision: 118 gives 29972 / 100 = 299. Even 65535 yields
            // only 16645890, so nothing overflows.
            return unsigned{density} * 254u / 100u;
        default:
            return 0;
    }
}

}  // namespace LumImgLib
