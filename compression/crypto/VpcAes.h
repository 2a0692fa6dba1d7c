// The AES wrappers that the rest of the library calls. All return the
// block-mode engine's result (compression/crypto/AesBlockMode.h): 0 on
// success, -1 for refused arguments, with nothing written on a refusal.
// Lengths are whole 16-byte blocks; no padding is added.
#ifndef COMPRESSION_CRYPTO_VPCAES_H
#define COMPRESSION_CRYPTO_VPCAES_H

#include <cstdint>

// Any key size and block mode, all-zero IV for CBC.
int VPC_aes_encrypt(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode);
int VPC_aes_decrypt(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode);

// AES-128 in CBC mode with an all-zero IV: the form of the PJL secure-print
// fields. key is 16 bytes.
int VPC_aes128_encrypt(const uint8_t* key, const uint8_t* in, uint8_t* out, int length);
int VPC_aes128_decrypt(const uint8_t* key, const uint8_t* in, uint8_t* out, int length);

// Any key size and block mode with a caller's 16-byte IV (null: all zero).
int VPC_aes_encrypt_iv(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode,
                       const uint8_t* iv);
int VPC_aes_decrypt_iv(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode,
                       const uint8_t* iv);

#endif  // COMPRESSION_CRYPTO_VPCAES_H
