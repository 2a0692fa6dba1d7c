/*
 * Fixes the direction, and in some wrappers the key size, mode or IV, then passes the rest to the
 * block-mode engine and returns its result unchanged. No wrapper checks arguments or keeps state
 * between calls. In CBC mode each call therefore starts a new chain from its IV, and data split
 * over two calls does not encrypt as it would in one.
 */
#include "compression/crypto/VpcAes.h"

#include "compression/crypto/AesBlockMode.h"

int VPC_aes_encrypt(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode) {
    return AesBlockModeHelper(AES_DIRECTION_ENCRYPT, key, keyBits, in, out, length, mode, nullptr);
}

int VPC_aes_decrypt(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode) {
    return AesBlockModeHelper(AES_DIRECTION_DECRYPT, key, keyBits, in, out, length, mode, nullptr);
}

int VPC_aes128_encrypt(const uint8_t* key, const uint8_t* in, uint8_t* out, int length) {
    return AesBlockModeHelper(AES_DIRECTION_ENCRYPT, key, 128, in, out, length, AES_MODE_CBC, nullptr);
}

int VPC_aes128_decrypt(const uint8_t* key, const uint8_t* in, uint8_t* out, int length) {
    return AesBlockModeHelper(AES_DIRECTION_DECRYPT, key, 128, in, out, length, AES_MODE_CBC, nullptr);
}

int VPC_aes_encrypt_iv(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode,
                       const uint8_t* iv) {
    return AesBlockModeHelper(AES_DIRECTION_ENCRYPT, key, keyBits, in, out, length, mode, iv);
}

// The IV must match the encrypting call's. In CBC a different one garbles only the first 16 bytes,
// since later blocks chain from the ciphertext.
int VPC_aes_decrypt_iv(const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out, int length, int mode,
                       const uint8_t* iv) {
    return AesBlockModeHelper(AES_DIRECTION_DECRYPT, key, keyBits, in, out, length, mode, iv);
}
