// Packing of libjpeg's coefficient blocks for the backing store. A block of
// 64 16-bit coefficients is 16 words of four; a packed block is a 16-bit
// mask of its words that are not all zero (bit w for word w) followed by
// those words, all in the host's byte order (the store lives only as long
// as the decoder that wrote it). The quantised coefficients of a photo are
// mostly zero, so a packed block takes about half its 128 bytes or less,
// and packing or unpacking it is a pass over its 16 words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace LumImgLib {

constexpr size_t kBlockBytes = 128;
constexpr size_t kMaxPackedBlockBytes = 2 + kBlockBytes;
// Bytes packing may write past the end of what it packed (and unpacking
// may read past the end of what it unpacks), inside the caller's buffer.
constexpr size_t kPackingSlack = 8;

// Packs `blocks` blocks from `in` to `out`, which has room for blocks x
// kMaxPackedBlockBytes + kPackingSlack bytes; answers the packed size.
size_t PackBlocks(const uint8_t* in, size_t blocks, uint8_t* out);

// Unpacks `blocks` blocks from the `size` bytes at `in` (followed by
// kPackingSlack readable bytes) into `out`. False, with `out` partly
// written, when the bytes are not exactly `blocks` packed blocks.
bool UnpackBlocks(const uint8_t* in, size_t size, size_t blocks, uint8_t* out);

// The same with the words of each mask counted by PortableWordCount: the
// form UnpackBlocks takes where the processor has no population count, and
// the twin the tests compare it with.
bool UnpackBlocksPortable(const uint8_t* in, size_t size, size_t blocks, uint8_t* out);

// The bits set in `mask`, with shifts and masks.
constexpr unsigned PortableWordCount(uint16_t mask) {
    unsigned v = mask;
    v = v - ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v + (v >> 4)) & 0x0F0Fu;
    return (v + (v >> 8)) & 0x1Fu;
}

}  // namespace LumImgLib
