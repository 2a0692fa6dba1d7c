// The image library's front door. Given an encoded image in an IOStream the
// reader finds the decoder that understands it (DecoderProbe.h), and then
// delivers the image cropped to a window, rotated by 0, 90, 180 or 270
// degrees, scaled to a given size and converted to a chosen destination
// format: band by band as scanlines into the caller's buffer, or whole into
// a stream or buffer.
//
//   created (0) -init-> initialised (1): setters allowed
//   -startReadScanlines-> reading (2) -readScanlines...-> finish -> finished (4)
//   states 1, 2, 3 -getWholeImage-> whole image delivered (3)
//
// The scanline path does crop and destination format (inside the decoder),
// then rotation, then scaling; the whole-image path does crop and format,
// then scaling, then rotation. The reader's own buffers are bounded by
// `workingBudget` through GetBufferNumScanlines, which may pass it by one
// row. A quarter turn cannot be delivered row by row; the transformation
// policy chooses how it is done: not at all, once into a temporary stream,
// or by decoding the input again from the top for every band.
//
// Misuse (wrong state, bad argument) answers 2 and changes nothing. Every
// other failure of a start, read or whole-image call finishes the reader
// and its decoder, and a finished reader answers 2. Decoder failures pass
// through unchanged; temporary-stream and rotater-stream failures are 4;
// rows a decoder promised but did not deliver, and scaler or in-memory
// rotater refusals, are 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/core/Status.h"
#include "imagelib/io/IOStream.h"
#include "imagelib/rotater/InMemoryRotater.h"
#include "imagelib/scaler/Scaler.h"

namespace LumImgLib {

class ImageReader {
  public:
    // How a rotation that cannot be read row by row is done.
    enum ImageTransformationPolicy : int32_t {
        // Not at all: with a rotation set, scanlines cannot be read.
        ImageTransformationPolicyDisabled = 0,
        // Rotated once into the caller's temporary stream, then read from it.
        ImageTransformationPolicyTmpStream = 1,
        // Rotated in memory band by band, decoding the input again for each band.
        ImageTransformationPolicyRereadInput = 2,
    };

    enum Enum_State : uint32_t {
        StateCreated = 0,
        StateInitialized = 1,
        StateReading = 2,
        StateWholeImageDelivered = 3,
        StateFinished = 4,
    };

    // The decoder is found by init() among the file decoders.
    explicit ImageReader(const SharedPtr<IOStream>& stream);
    // Uses the given decoder (not yet initialised); there is no input stream.
    explicit ImageReader(const SharedPtr<ImageDecoder>& decoder);
    // Finishes the reader and its decoder.
    ~ImageReader();

    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    // State 0 only. Initialises the given decoder, or probes the file
    // decoders on the input stream. On success the crop becomes the whole
    // image; a failure finishes the reader and is returned.
    Status init();

    // State 1 only. Policy 1 needs a non-empty stream, the others an empty
    // one; values other than 0, 1 and 2 are refused.
    Status setImageTransformationPolicy(ImageTransformationPolicy policy, const SharedPtr<IOStream>& stream);
    ImageTransformationPolicy getImageTransformationPolicy() const { return policy; }
    // The decoder's temporary stream for images stored in passes.
    Status setInterleavedTmpStream(const SharedPtr<IOStream>& stream);
    SharedPtr<IOStream> getInterleavedTmpStream() const;
    bool isInterleaved() const;
    // State 1 only. A temporary stream for a rotation read as scanlines
    // under "Reread input": the decoder may keep what it decodes of the
    // image there (a baseline JPEG file its coefficients; a TIFF, PNG, GIF
    // or BMP image its decoded rows, before their conversion into the
    // destination format), so that the walk over the image for each band
    // after the first starts from what was kept instead of decoding the
    // input again. It may grow to tens of megabytes for a phone photo, so it
    // should be a file. Without it, or for a decoder that has no use for it
    // (raw rows, which lie in memory already), every walk reads the input
    // again. The reader lets go of it when it finishes.
    Status setRereadTmpStream(const SharedPtr<IOStream>& stream);

    // State 1 only; passed to the decoder.
    Status setDestImageFormat(const ImageFormat& format);
    // State 1 only. Stored unchanged and clamped to the image where it is
    // used (getFixedCropWindow).
    Status setImageCrop(const Window& window);
    // State 1 only; 0, 90, 180 or 270.
    Status setRotation(Rotation rotation);
    // State 1 only. The size of the delivered image, in output (rotated)
    // orientation.
    Status setScale(uint32_t width, uint32_t height);
    Status resetScale();
    // State 1 only; an empty scaler is refused.
    Status setScaler(const SharedPtr<Scaler>& scaler);

    // The decoder's buffer limit; without a decoder 2 and 0.
    Status setDecoderBufferMaxSize(uint32_t bytes);
    uint32_t getDecoderBufferMaxSize() const;
    // Passed to the decoder in any state; the crop set from the first page
    // is kept (and clamped to the new page where it is used). Without a
    // decoder 2, 0 and 0.
    Status setPageNumber(uint16_t page);
    uint16_t getPageNumber() const;
    uint16_t getNumberOfPages() const;

    // The decoder's MIME type in state 1; the empty string in every other
    // state. The reference stays valid while the reader lives.
    const std::string& getMimeType() const;

    // The decoder's description of the image as found; the default
    // ImageInfo without a decoder.
    ImageInfo getSourceImageInfo() const;
    // What will really be delivered: the destination format, the size of the
    // clamped crop window rotated (or the scale size when a scale is set),
    // and the decoder's resolutions, exchanged for 90 and 270. The default
    // ImageInfo without a decoder.
    ImageInfo getDestImageInfo() const;
    // The crop clamped to the decoder's destination image of width W and
    // height H: x at most W, y at most H, width at most W - x, height at
    // most H - y. Every path of the reader uses this window.
    Window getFixedCropWindow() const;

    bool canReadScanlines() const;
    bool hasTransformations() const;
    bool canGetWholeImage() const;

    // Prepares delivery from the first row (states 1, 2 and 3); a second
    // call restarts there. Policy 1 rotates into the temporary stream once
    // per page.
    Status startReadScanlines();
    // State 2 only. Reads up to `rows` rows of the destination image into
    // `buffer`, rowBytes of getDestImageInfo() apart; `rowsRead` says how
    // many. Fewer rows with Ok means the image ended. The buffer must hold
    // `rows` such rows.
    Status readScanlines(uint8_t* buffer, uint32_t rows, uint32_t& rowsRead);
    // States 1, 2 and 3, and canGetWholeImage(). Writes the whole
    // destination image into `stream` (which must be seekable for a
    // rotation), rows padded to the destination row alignment.
    Status getWholeImage(const SharedPtr<IOStream>& stream);
    // The same into `buffer` of `bufferSize` bytes, which must hold at least
    // rowBytes x height of getDestImageInfo() (else 2, nothing written).
    Status getWholeImage(uint8_t* buffer, uint64_t bufferSize);

    // Finishes the decoder, empties the buffers and lets go of the reread
    // stream; state 4.
    void finish();

    uint32_t getState() const { return state; }

    // Bytes the reader may use for its own buffers. Written directly by the
    // composers' image set-up (half the image memory budget). 0 means no
    // limit: one band for everything.
    uint32_t workingBudget;

  private:
    // Either an input stream to probe or a given decoder.
    ImageReader(const SharedPtr<IOStream>& stream, const SharedPtr<ImageDecoder>& decoder);
    // Runs `status`-returning work and finishes the reader on failure.
    Status fail(Status status);
    Status prepareDecoder();
    Status checkScaleSource(uint32_t sourceWidth, uint32_t sourceHeight) const;
    Status rotateIntoTmpStream(const Window& window);
    Status readStep(uint8_t* dest, uint32_t n, uint32_t& produced);
    Status readSourceRowsUnrotated(uint8_t* target, uint32_t m, uint32_t& got);
    Status readSourceRowsFromTmpStream(uint8_t* target, uint32_t m, uint64_t rowBytes, uint32_t& got);
    Status readSourceRowsRereading(uint8_t* target, uint32_t m, uint32_t& got);
    uint32_t rotatedCacheCapacity(uint64_t rowBytes, uint32_t height) const;
    Status refillRotatedCache(uint32_t minRows, uint64_t rowBytes, uint32_t height);
    Status readStepFromCache(uint8_t* dest, uint32_t n, uint64_t rowBytes, uint32_t height,
                             uint32_t& produced);
    Status restartDecoderAtWindow(uint32_t extraRowsToPass);
    Status readDecoderRows(uint8_t* target, uint32_t rows, uint32_t x, uint32_t columns);
    void chooseGrayScaling();
    bool scaleRows(const uint8_t* source, uint32_t sourceRows, uint32_t destRows, uint8_t* dest,
                   uint32_t& produced);
    void clearBuffers();
    void getRotatedDimensions(uint32_t& width, uint32_t& height) const;
    bool isRotated() const { return rotation != Rotation0; }

    uint32_t state;  // Enum_State
    ImageTransformationPolicy policy;
    SharedPtr<IOStream> tmpStream;        // the temporary stream of policy 1
    SharedPtr<IOStream> rereadTmpStream;  // given to the decoder for a rotation under policy 2
    Window crop;                          // as set; clamped where used
    Rotation rotation;
    bool scaleSet;
    uint32_t scaleWidth;  // requested output size, in output orientation
    uint32_t scaleHeight;
    bool rotatedIntoTmpStream;  // policy 1: tmpStream holds the rotated image
    SharedPtr<ImageDecoder> decoder;
    SharedPtr<IOStream> input;  // the encoded image; empty when made from a decoder
    SharedPtr<Scaler> scaler;
    SharedPtr<InMemoryRotater> rotater;  // policy 2
    uint32_t rowsRead;  // source rows taken: from the decoder unrotated, from tmpStream for policy 1
    // Policy 2: the decoder has been read since the last restart and must
    // go back to the window's first row before the next band. The restart
    // is done when the next band needs it, so that the band's rows to skip
    // are passed in the same walk and a read that ends restarts nothing.
    bool decoderNeedsRestart;
    std::vector<uint8_t> scaleBuffer;   // the source rows of a scaling step
    std::vector<uint8_t> rotateBuffer;  // a band of source rows for a rotation
    // Policy 2: rotated rows made by the last walk over the input and not
    // yet delivered. A walk costs a whole decode, so each one makes as many
    // rotated rows as two thirds of the budget hold (the whole image when
    // there is no budget), whatever the caller asks for at a time, and the
    // scaler takes its rows from here. The cache takes the place of the
    // scaling buffer: the rotation band of a walk gets what the cache
    // leaves of the budget, so the reader's buffers stay within it.
    std::vector<uint8_t> rotatedCache;
    uint32_t cacheFirst;       // first undelivered row in rotatedCache
    uint32_t cacheRows;        // undelivered rows from cacheFirst on
    uint32_t rotatedRowsDone;  // rotated rows made by walks since the start
    // An 8-bit gray source scaled by the bilinear scaler into RGB or BGR
    // rows is decoded, turned and scaled as gray, one channel instead of
    // three, and each scaled row is spread into the destination format
    // afterwards. The bytes are those of scaling the spread rows: every
    // channel of a spread pixel holds the gray value, and the scaler
    // treats each channel alike. Chosen when the decoder first starts;
    // `spreadFormat` is then the destination format asked for.
    bool scaleAsGray;
    ImageFormat spreadFormat;
};

// "Disabled", "Temporary stream", "Reread input"; "Undefined" for any other value.
const char* ImageTransformationPolicyToString(ImageReader::ImageTransformationPolicy policy);

}  // namespace LumImgLib
