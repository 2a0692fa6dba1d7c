// Numbers of the 12-bit LZW code shared by its coder and decoder.
#ifndef COMPRESSION_LZW_LZW77CODE_H
#define COMPRESSION_LZW_LZW77CODE_H

#include <cstddef>

constexpr size_t kLZW77DictionaryBytes = 45200;  // pool bytes reserved for the dictionary
constexpr unsigned kLZW77FirstCode = 256;        // first code of a string longer than one byte
constexpr unsigned kLZW77CodeLimit = 4096;       // codes are 12 bits; none is assigned from here on

#endif  // COMPRESSION_LZW_LZW77CODE_H
