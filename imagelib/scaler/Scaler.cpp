// The scaler base: records the geometry of a successful reset.
#include "imagelib/scaler/Scaler.h"

namespace LumImgLib {

// Runs the subclass's doReset before touching any field, so during that call the getters still
// answer the previous image's geometry; an override must work from its arguments.
Status Scaler::reset(const ImageFormat& newFormat, uint32_t newSourceWidth, uint32_t newSourceHeight,
                     uint32_t newDestWidth, uint32_t newDestHeight) {
    const Status status = doReset(newFormat, newSourceWidth, newSourceHeight, newDestWidth, newDestHeight);
    if (status != StatusOk) {
        // A refused reset also drops the geometry of an earlier successful one.
        initialised = false;
        format = ImageFormat();
        sourceWidth = sourceHeight = destWidth = destHeight = 0;
        return status;
    }
    format = newFormat;
    sourceWidth = newSourceWidth;
    sourceHeight = newSourceHeight;
    destWidth = newDestWidth;
    destHeight = newDestHeight;
    initialised = true;
    return StatusOk;
}

}  // namespace LumImgLib
