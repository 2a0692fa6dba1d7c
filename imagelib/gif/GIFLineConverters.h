// Row converters of the GIF decoder: palette indices straight into the
// destination pixel format, one function per (colour space, bits), chosen
// once when reading starts.
//
// `colours` always holds 256 entries: the decoder copies the image's colour
// map and pads it with black, so every byte value is a valid index whatever
// the file's map size. Gray is the library's rule
// (77 R + 150 G + 29 B + 128) >> 8, under which white stays 255 and black 0.
// 16-bit samples are the 8-bit value times 256, low byte first; every alpha
// sample written is 0, as for alpha the format changer adds.
#pragma once

#include <gif_lib.h>

#include <cstdint>

#include "imagelib/core/ImageInfo.h"

namespace LumImgLib {

typedef void (*GIFLineConvertFunc)(const uint8_t* indices, uint8_t* dest, uint32_t count,
                                   const GifColorType* colours);

// The converter for the format's colour space and bits; null for unknown,
// indexed or BW, and for bits other than 8 and 16.
GIFLineConvertFunc GetGIFLineConvertFunc(const ImageFormat& format);

// The gray value of one colour-map entry.
inline uint8_t GIFGray(const GifColorType& c) {
    return static_cast<uint8_t>((77u * c.Red + 150u * c.Green + 29u * c.Blue + 128u) >> 8);
}

}  // namespace LumImgLib
