// Byte helpers of the AES routine: plain loops, so that the cipher needs
// nothing from the C library and so that clearing key material is never
// optimised away.
#ifndef COMPRESSION_CRYPTO_CRYPTOBYTES_H
#define COMPRESSION_CRYPTO_CRYPTOBYTES_H

#include <cstddef>
#include <cstdint>

// Copies n bytes; the ranges must not overlap unless dst == src.
void crypto_memcpy(uint8_t* dst, const uint8_t* src, size_t n);

// Sets n bytes to value. The stores go through a volatile pointer, so this
// also serves to wipe keys and round keys before their memory is released.
void crypto_memset(void* dst, uint8_t value, size_t n);

// out[i] = a[i] ^ b[i] for i < n; out may be a or b.
void crypto_xor(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n);

#endif  // COMPRESSION_CRYPTO_CRYPTOBYTES_H
