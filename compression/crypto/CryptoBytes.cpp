/*
 * Plain front-to-back byte loops: a count of zero touches nothing, and the XOR reads both inputs
 * at an index before writing there, which permits in-place use.
 */
#include "compression/crypto/CryptoBytes.h"

void crypto_memcpy(uint8_t* dst, const uint8_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
}

void crypto_memset(void* dst, uint8_t value, size_t n) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i) p[i] = value;
}

void crypto_xor(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(a[i] ^ b[i]);
}
