// Block-mode engine over the AES cipher: ECB or CBC over whole 16-byte
// blocks (NIST SP 800-38A sections 6.1 and 6.2), no padding.
#ifndef COMPRESSION_CRYPTO_AESBLOCKMODE_H
#define COMPRESSION_CRYPTO_AESBLOCKMODE_H

#include <cstdint>

enum AesDirection { AES_DIRECTION_ENCRYPT = 0, AES_DIRECTION_DECRYPT = 1 };

// Block modes: 1 is CBC; 0, 2, 3 and 4 are ECB; others are refused.
enum AesBlockMode { AES_MODE_ECB = 0, AES_MODE_CBC = 1, AES_MODE_LAST = 4 };

// Encrypts (direction 0) or decrypts (direction 1) `length` bytes of `in`
// into `out` with a key of keyBits / 8 bytes (keyBits 128, 192 or 256).
// in and out may be the same buffer. iv is 16 bytes, or null for an
// all-zero IV; ECB does not read it.
// Returns 0 on success (a length of 0 writes nothing) and -1, writing
// nothing, when in, out or key is null, length is negative or not a
// multiple of 16, keyBits is not one of the three sizes, or direction or
// mode is outside its range.
int AesBlockModeHelper(int direction, const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out,
                       int length, int mode, const uint8_t* iv);

#endif  // COMPRESSION_CRYPTO_AESBLOCKMODE_H
