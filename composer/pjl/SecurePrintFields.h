// The secure-print fields of the PJL header: the key-seed table index, the
// golden key and the AES-encrypted identifiers and passwords. The printer
// holds the same key-seed table (composer/pjl/SecurePrintSettings.h): from
// the index and the golden key it finds the key row, and with it decrypts
// the fields.
//
// Encrypted field of a text p: a 48-byte block, zero-filled, holding the
// length of p as an unsigned 32-bit little-endian word in bytes 0 to 3 and p
// with its NUL from byte 4; encrypted with AES-128 in CBC mode under the key
// row with an all-zero IV (three blocks, no padding); sent as 96 upper-case
// hexadecimal digits. So p may have at most 43 bytes; a longer text is
// refused rather than cut, since a cut identifier or password would only
// fail at the printer.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PDLComposer {

constexpr uint32_t kGoldenKeyDigits = 32;         // 16 bytes as hexadecimal text
constexpr uint32_t kEncryptedFieldBytes = 48;     // three AES blocks
constexpr uint32_t kEncryptedFieldDigits = 96;    // the 48 bytes as hexadecimal text
constexpr uint32_t kEncryptedTextMaxLength = 43;  // bytes of text that fit with their NUL
// Buffer size that every caller of the two field makers gives.
constexpr uint32_t kSecureFieldBufferSize = 128;

// A row index of the key-seed table, 0 to 99, drawn from the C library's
// 48-bit generator seeded with the current time in seconds. The index is
// sent in clear beside the golden key; it is no secret.
int32_t DrawSeedTableIndex();

// The golden key of row `index`: each byte of the row XOR the same byte of
// the key row, as 32 hexadecimal digits and a NUL in `out`. False, with
// `out` left empty when it has room for a NUL, for a null `out`, a buffer
// under 33 bytes or an index outside the table.
bool MakeGoldenKeyString(uint32_t index, char* out, unsigned long size);

// The encrypted field of `plain` (above) as 96 hexadecimal digits and a NUL
// in `out`. False, with `out` left empty when it has room for a NUL, for a
// null pointer, a text of more than 43 bytes, a buffer under 97 bytes or a
// failed encryption.
bool MakeEncryptedField(const char* plain, char* out, unsigned long size);

// Whether `text` fits an encrypted field.
bool FitsEncryptedField(const char* text);

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
