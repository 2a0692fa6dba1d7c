// Row and buffer sizes of the pipeline's pixel formats, and the check that a
// band record really holds what a stage is about to read or write.
#pragma once

#include <cstdint>

#include "colour/VCMSTypes.h"

// Bytes per row of `format` at `width` pixels (0 for an unknown format or a
// negative width).
int64_t VCMSWidthBytes(int32_t format, int64_t width);

// Buffer size of a band of `format` with `height` rows of `rowBytes` bytes,
// planes and trailing planes included (0 for an unknown format).
int64_t VCMSBufferSize(int32_t format, int64_t width, int64_t height, int64_t rowBytes);

// True when `record` has data, a positive width and height, at least
// `minRowBytes` bytes per row and room for `planes` planes of its height, so
// that a stage can touch every row it describes.
bool VCMSRecordHolds(const TVCMSImageDataInfo* record, int64_t minRowBytes, int planes);
