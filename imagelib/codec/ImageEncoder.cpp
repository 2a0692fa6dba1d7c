/*
 * Guards an encoder's hooks with a state check, so that a derived class is called only in a legal
 * order. Configuration comes first: the source description yields a suggested destination, a later
 * call may replace its pixel format, and both rebuild the changer that turns source rows into
 * destination rows. Start, page and row calls then move the shared state along. callFinish is the
 * one way into the finished state, for a normal finish as well as for a failing start or write.
 */
#include "imagelib/codec/ImageEncoder.h"

namespace LumImgLib {

ImageEncoder::ImageEncoder(bool multi) : state(StateCreated), multiPage(multi) {}

ImageEncoder::~ImageEncoder() {}

Status ImageEncoder::doStartPage() {
    return StatusNotSupported;
}
Status ImageEncoder::doFinishPage() {
    return StatusNotSupported;
}

bool ImageEncoder::canConfigure() const {
    return state == StateCreated || (state == StateStarted && multiPage);
}

bool ImageEncoder::convertible(const PixelFormat& dest) const {
    // The format changer makes BW only from BW; the encoders that write BW
    // from gray or colour rows binarise them with their own error diffusion.
    // Before a source is known there is nothing to judge; setSourceImageInfo
    // replaces the destination with its own suggestion anyway.
    if (dest.colorSpace == ColorSpaceBW || sourceInfo.colorSpace == ColorSpaceUnknown) return true;
    return ImageFormatChanger(sourceInfo, ImageFormat(dest, 1)).hasKernel();
}

Status ImageEncoder::setSourceImageInfo(const ImageInfo& info) {
    if (!canConfigure() || info.colorSpace == ColorSpaceUnknown) return StatusMisuse;
    ImageFormat suggested;
    if (!doSetSourceImageInfo(info, suggested)) return StatusNotSupported;
    if (getSupportedDestPixelFormats().count(suggested) == 0) return StatusUnknownError;
    // convertible() judges against sourceInfo, so the new description must be in place before the
    // test, and the old one is put back on refusal. destInfo and changer are still untouched at
    // that point, so the base keeps its earlier configuration whole.
    const ImageInfo previous = sourceInfo;
    sourceInfo = info;
    if (!convertible(suggested)) {
        sourceInfo = previous;
        return StatusNotSupported;
    }
    destInfo = ImageInfo(suggested, info.width, info.height, info.xResolution, info.yResolution);
    changer = ImageFormatChanger(sourceInfo, destInfo);
    return StatusOk;
}

Status ImageEncoder::setDestPixelFormat(const PixelFormat& pixelFormat) {
    if (!canConfigure()) return StatusMisuse;
    if (getSupportedDestPixelFormats().count(pixelFormat) == 0 || !convertible(pixelFormat))
        return StatusNotSupported;
    destInfo.colorSpace = pixelFormat.colorSpace;
    destInfo.bitsPerChannel = pixelFormat.bitsPerChannel;
    changer = ImageFormatChanger(sourceInfo, destInfo);
    return StatusOk;
}

ImageEncoder::PixelFormatSet ImageEncoder::getSupportedDestPixelFormats() {
    return doGetSupportedDestPixelFormats();
}

Status ImageEncoder::start() {
    if (state != StateCreated || sourceInfo.colorSpace == ColorSpaceUnknown) return StatusMisuse;
    const Status st = doStart();
    if (st != StatusOk) {
        // doFinish runs here with state still at created. The caller gets doStart's status; that
        // of the clean-up is dropped.
        callFinish(true);
        return st;
    }
    state = StateStarted;
    return StatusOk;
}

Status ImageEncoder::startPage() {
    if (state != StateStarted || !multiPage) return StatusMisuse;
    const Status st = doStartPage();
    // Unlike a failing start or write, a failing page start does not finish the encoder: state
    // stays at started, and finish can still be called.
    if (st == StatusOk) state = StateInPage;
    return st;
}

Status ImageEncoder::finishPage() {
    if (state != StateInPage || !multiPage) return StatusMisuse;
    const Status st = doFinishPage();
    if (st == StatusOk) state = StateStarted;
    return st;
}

Status ImageEncoder::writeScanlines(const uint8_t* rows, uint32_t count) {
    const bool writing = multiPage ? state == StateInPage : state == StateStarted;
    if (!writing) return StatusMisuse;
    if (count == 0) return StatusOk;
    // Tested after the zero count, so an empty write with a null pointer is Ok.
    if (rows == nullptr) return StatusMisuse;
    const Status st = doWriteScanlines(rows, count);
    if (st != StatusOk) callFinish(true);
    return st;
}

Status ImageEncoder::finish() {
    return callFinish(false);
}

Status ImageEncoder::callFinish(bool aborted) {
    if (state == StateFinished) return StatusOk;
    const Status st = doFinish(aborted);
    // Set after doFinish, which can therefore still read from state where the encoder stopped,
    // such as inside an open page.
    state = StateFinished;
    return st;
}

}  // namespace LumImgLib
