// The two line-by-line run-length methods of VPL bands.
//
// Both code each line of a band on its own and append the lines without
// separators; the printer knows the line count and bytes per line from the
// band header. The band is padded with zero bytes to a multiple of 4.
//
// FrameTiffComp (compression mode 14) uses records with one- or two-byte
// headers (the first byte h, the second b):
//   0x00-0x3F      literal of h + 1 bytes (1-64), the bytes follow
//   0x40-0x7F      repeat of 129 - h bytes (2-65), the byte follows
//   0x80-0xBF b    literal of ((h << 8 | b) & 0x3FFF) + 1 bytes (65-16384)
//   0xC0-0xFF b    repeat of 65537 - (h << 8 | b) bytes (66-16385)
// The short form is used whenever the count fits it.
//
// FrameByteTiffComp (compression mode 71) codes the same way with PackBits
// records (compression/PackBitsRecords.h), limited to 128 bytes each.
//
// Runs and literals longer than a record holds are split over several
// records.
#ifndef COMPRESSION_FRAMETIFFCOMP_H
#define COMPRESSION_FRAMETIFFCOMP_H

#include <cstdint>

// Flag bit of FrameTiffComp and FrameByteTiffComp: measure only, write
// nothing (dst may then be null).
constexpr uint8_t kFrameTiffSizeOnly = 0x02;

// Largest band FrameTiffComp / FrameByteTiffComp can write for `lines`
// lines of `rowBytes` bytes: lines x (rowBytes + floor(rowBytes / 64) + 3) + 3
// and lines x (rowBytes + floor(rowBytes / 128) + 2) + 3, or 0 without
// lines. Size the output buffer with these.
int64_t FrameTiffCompWorstCaseSize(uint16_t lines, uint16_t rowBytes);
int64_t FrameByteTiffCompWorstCaseSize(uint16_t lines, uint16_t rowBytes);

// Codes `lines` lines of rowBytes bytes each, one after the other from
// `band`, into dst, pads with zero bytes to a multiple of 4 and returns the
// total size. With kFrameTiffSizeOnly set in flags, returns the same size
// and writes nothing. dst must hold the matching *WorstCaseSize bytes.
// Zero lines give 0. Returns -1, writing nothing, when band is null (with
// lines to code), dst is null without the size-only flag, or the band's
// worst case does not fit an int.
int FrameTiffComp(uint8_t* dst, const uint8_t* band, uint16_t lines, uint16_t rowBytes, uint8_t flags);
int FrameByteTiffComp(uint8_t* dst, const uint8_t* band, uint16_t lines, uint16_t rowBytes, uint8_t flags);

// Code one line of rowBytes bytes into dst and return its size; dst must
// hold rowBytes + floor(rowBytes / 64) + 3 bytes (FrameTiff_Comp) or
// rowBytes + floor(rowBytes / 128) + 2 bytes (FrameByteTiff_Comp).
uint32_t FrameTiff_Comp(const uint8_t* line, uint8_t* dst, uint16_t rowBytes);
uint32_t FrameByteTiff_Comp(const uint8_t* line, uint8_t* dst, uint16_t rowBytes);

// The size that FrameTiff_Comp / FrameByteTiff_Comp would write for a line.
uint32_t PreTiffComp(const uint8_t* line, uint16_t rowBytes);
uint32_t PreByteTiffComp(const uint8_t* line, uint16_t rowBytes);

#endif  // COMPRESSION_FRAMETIFFCOMP_H
