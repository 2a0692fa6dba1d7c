// LumImgLib, the image library: decodes the page images (JPEG, PNG, GIF,
// BMP, TIFF, raw rows), crops, rotates, scales and converts them into the
// pixel format a composer asks for, and encodes JPEG, TIFF, bi-level and FAX
// images. Every operation that can fail answers a Status; nothing throws out
// of the library, and the C libraries' error exits are caught in the codec
// that armed them.
//
// Module layout (headers are included by their path from the project root):
//   core/    Status, the pixel vocabulary (ColorSpace, PixelFormat,
//            ImageFormat with the row size rule, ImageInfo, Window, Rotation,
//            GetBufferNumScanlines), Noncopyable, SharedPtr and the log
//            (Init, Deinit, Log).
//   io/      IOStream and its file and memory kinds, and StreamRows (64-bit
//            forward seeks and one-row column reads shared by row decoders).
//   format/  ImageFormatChanger: one kernel per pair of pixel formats.
//   codec/   ImageDecoder and ImageEncoder, the bases every codec derives
//            from through their do-hooks, RereadRowStore (the decoded rows
//            a decoder keeps in a temporary file for a turned image's
//            later walks), and RawDecoder.
//   The codecs (JPEG, PNG, GIF, BMP, TIFF, bi-level and FAX), the image
//   reader, the scalers and the rotaters each live in a folder of their own
//   beside these.
//
// This header gathers the core for callers that want all of it.
#pragma once

#include "imagelib/codec/ImageDecoder.h"
#include "imagelib/codec/ImageEncoder.h"
#include "imagelib/codec/RawDecoder.h"
#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/Log.h"
#include "imagelib/core/Noncopyable.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/core/Status.h"
#include "imagelib/format/ImageFormatChanger.h"
#include "imagelib/io/FileIOStream.h"
#include "imagelib/io/IOStream.h"
#include "imagelib/io/MemoryIOStream.h"
