// Plain geometry records shared by the options, the layout and the
// composers. Every number is a signed 32-bit value in device dots or pixels:
// signed so that positions made relative to a start point, and differences
// of sizes, stay meaningful when they fall below zero.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {

struct VPC_SIZE {
    int32_t width;   // horizontal extent
    int32_t height;  // vertical extent
};

struct VPC_MARGIN {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

struct VPC_POSITION {
    int32_t x;  // from the left edge
    int32_t y;  // from the top edge
};

struct VPC_AREA {
    int32_t x;  // left edge
    int32_t y;  // top edge
    int32_t width;
    int32_t height;
};

}  // namespace VelmoraPDLComposer
